/*
 * Pure string helpers for slash-separated paths; they touch no file except through QFileInfo's
 * suffix parsing.
 */
#include "pathhelpers.h"

#include <QFileInfo>

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString pathWithoutSuffix(const QString &path)
{
    // For example, "dir.v2/file" has no dot in its file name, yet it gives "dir".
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.left(dot);
}

QString lowerCaseSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

void toForwardSlashes(QString &path)
{
    if (!path.isNull())
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString folderOfPath(const QString &path)
{
    const int slashes = path.count(QLatin1Char('/'));
    if (slashes == 0)
        return QString();
    const int last = path.lastIndexOf(QLatin1Char('/'));
    // For example, "/file" gives "/" and "a/b" gives "a/", while "a/b/c" gives "a/b" without the
    // trailing slash.
    return slashes == 1 ? path.left(last + 1) : path.left(last);
}

QString fileNameOfPath(const QString &path)
{
    const int last = path.lastIndexOf(QLatin1Char('/'));
    return last < 0 ? path : path.mid(last + 1);
}
