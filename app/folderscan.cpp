#include "folderscan.h"

#include <QDirIterator>

#include <algorithm>
#include <vector>

namespace {

// The suffixes behind the patterns "*.<suffix>" of a mode.
QStringList suffixesForMode(BrowsingMode mode)
{
    switch (mode) {
    case PicturesMode:
        return {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                QStringLiteral(".gif")};
    case RawMRIDataMode:
        return {QStringLiteral(".dcm")};
    case LXFilesMode:
        break;
    }
    return {QStringLiteral(".srf"), QStringLiteral(".vmr")};
}

QStringList patternsOf(const QStringList &suffixes)
{
    QStringList patterns = suffixes;
    for (QString &p : patterns)
        p.prepend(QLatin1Char('*'));
    return patterns;
}

} // namespace

QStringList namePatternsForMode(BrowsingMode mode)
{
    return patternsOf(suffixesForMode(mode));
}

QStringList listFolderForMode(QDir &dir, BrowsingMode mode)
{
    return listFolderFiles(dir, suffixesForMode(mode));
}

QStringList listFolderFiles(QDir &dir, const QStringList &suffixes)
{
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    dir.setNameFilters(patternsOf(suffixes));

    // What dir.entryList() gives, joined to the folder's path, without its
    // per-name pattern matching and file-information copies, which cost
    // several times the listing itself in large folders: the patterns are
    // plain suffixes, and the order is that of the lower-case names, ties
    // kept in listing order. The iterator joins path and name as joinPath
    // does (the path of a QDir ends in a slash only at the root).
    struct Entry
    {
        QString key;
        QString path;
    };
    std::vector<Entry> entries;
    QDirIterator it(dir.path(), QDir::Files | QDir::NoSymLinks);
    while (it.hasNext()) {
        QString path = it.next();
        const QString name = it.fileName();
        for (const QString &suffix : suffixes) {
            if (name.endsWith(suffix, Qt::CaseInsensitive)) {
                entries.push_back({name.toLower(), std::move(path)});
                break;
            }
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.key < b.key; });

    QStringList paths;
    paths.reserve(qsizetype(entries.size()));
    for (Entry &e : entries)
        paths.append(std::move(e.path));
    return paths;
}
