#include "platformfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

bool userDocumentsFolder(QString *path)
{
    // XDG_DOCUMENTS_DIR, else ~/Documents. Qt names it even when it is
    // missing; a folder that isn't there counts as none.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty() || !QFileInfo(docs).isDir())
        return false;
    if (path)
        *path = QDir::fromNativeSeparators(docs);
    return true;
}

QString userApplicationDataFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share");
    dir += QStringLiteral("/LumivoxViewer");
    QDir().mkpath(dir);
    return dir;
}

} // namespace platform
