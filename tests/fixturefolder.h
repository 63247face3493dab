#pragma once

#include "vmrwriter.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

// A test's temporary folder for the files it writes as fixtures.
class FixtureFolder : public QTemporaryDir
{
public:
    using QTemporaryDir::QTemporaryDir;

    // "Load in LX" hands a path on only in Latin-1 and within 512 bytes:
    // tests that hand their fixtures on keep them in a folder made from this
    // template, below the system's temporary folder where its path leaves
    // room for theirs, else below /tmp.
    static QString handOffTemplate()
    {
        QString base = QDir::tempPath();
        const bool fits =
            base.size() <= 200 &&
            std::all_of(base.cbegin(), base.cend(), [](QChar c) { return c.unicode() <= 0xff; });
        if (!fits) base = QStringLiteral("/tmp");
        return base + QStringLiteral("/lx-handoff-XXXXXX");
    }

    // Writes bytes to the file name in the folder and returns its path; a
    // fixture that cannot be written ends the run.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = filePath(name);
        if (!writeFileBytes(path, bytes)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};
