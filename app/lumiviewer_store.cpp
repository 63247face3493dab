// Store files: favourites, visited folders and per-folder thumbnails, kept
// in storeFolder. Nothing is read, written or deleted outside that folder,
// and no file is written while the store folder is not set.
//
// Every file is replaced only after its new contents reached the disk; a
// thumbnail file becomes the folder's file (and its predecessor is deleted)
// only once both it and the visited-folders file naming it are written.

#include "lumiviewer.h"

#include "coverflowbrowser.h"
#include "pathhelpers.h"
#include "storefiles.h"

#include <QAbstractFileIconProvider>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QListWidget>

namespace {

const char *const kFavoritesFile = "FavoriteFolders.lxf";
const char *const kVisitedFile = "VisitedFolders.lxv";

// Item data of the favourites list: what a row stands for, so the lists can
// follow the rows when the user drags them into another order.
constexpr int kPathRole = Qt::UserRole;
constexpr int kModeRole = Qt::UserRole + 1;

} // namespace

void LumiViewer::loadFavoriteFolders()
{
    favoriteFolders.clear();
    favoriteFolderModes.clear();
    favoritesChanged = false;
    if (storeFolder.isEmpty()) return;
    QFile file(joinPath(storeFolder, QLatin1String(kFavoritesFile)));
    if (!file.exists()) {
        favoriteFolders.append(defaultFavoriteFolder);
        favoriteFolderModes.append(PicturesMode);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) return;
    storefiles::readFavorites(&file, &favoriteFolders, &favoriteFolderModes);
}

void LumiViewer::fillFavoriteFoldersList()
{
    connect(favoritesList->model(), &QAbstractItemModel::rowsMoved, this,
            &LumiViewer::takeFavoritesFromList, Qt::UniqueConnection);
    connect(favoritesList->model(), &QAbstractItemModel::rowsInserted, this,
            &LumiViewer::takeFavoritesFromList, Qt::UniqueConnection);
    connect(favoritesList->model(), &QAbstractItemModel::rowsRemoved, this,
            &LumiViewer::takeFavoritesFromList, Qt::UniqueConnection);
    connect(favoritesList->model(), &QAbstractItemModel::dataChanged, this,
            &LumiViewer::takeFavoritesFromList, Qt::UniqueConnection);

    fillingFavoritesList = true;
    favoritesList->clear();
    QAbstractFileIconProvider *icons = fileSystemModel->iconProvider();
    for (qsizetype i = 0; i < favoriteFolders.size(); ++i) {
        const QString &path = favoriteFolders.at(i);
        QString s = path;
        if (s.endsWith(QLatin1Char('/'))) s.chop(1);
        auto *item = new QListWidgetItem(fileNameOfPath(s));
        item->setData(Qt::ToolTipRole, path);
        item->setData(Qt::DecorationRole, icons ? icons->icon(QFileInfo(s)) : QIcon());
        item->setData(kPathRole, path);
        item->setData(kModeRole, favoriteFolderModes.value(i, LXFilesMode));
        favoritesList->addItem(item);
    }
    fillingFavoritesList = false;
}

// The list moves rows itself (internal drag and drop, as a move or as an
// insert followed by a removal); the favourites follow its order.
void LumiViewer::takeFavoritesFromList()
{
    if (fillingFavoritesList) return;
    QStringList folders;
    QList<int> modes;
    for (int row = 0; row < favoritesList->count(); ++row) {
        const QListWidgetItem *item = favoritesList->item(row);
        folders.append(item->data(kPathRole).toString());
        modes.append(item->data(kModeRole).toInt());
    }
    if (folders == favoriteFolders && modes == favoriteFolderModes) return;
    favoriteFolders = folders;
    favoriteFolderModes = modes;
    favoritesChanged = true;
}

void LumiViewer::removeFavoriteFolder(int row)
{
    if (row < 0 || row >= favoriteFolders.size()) return;
    favoriteFolders.removeAt(row);
    if (row < favoriteFolderModes.size()) favoriteFolderModes.removeAt(row);
    favoritesChanged = true;
    fillFavoriteFoldersList();
}

void LumiViewer::saveFavoriteFolders()
{
    // An empty list is written only when the user emptied it, so that the
    // removed favourites stay removed; a window that never had favourites
    // writes nothing.
    if (storeFolder.isEmpty() || (favoriteFolders.isEmpty() && !favoritesChanged)) return;
    storefiles::saveFileSafely(
        joinPath(storeFolder, QLatin1String(kFavoritesFile)), [this](QIODevice *out) {
            return storefiles::writeFavorites(out, favoriteFolders, favoriteFolderModes);
        });
}

void LumiViewer::loadVisitedFolders()
{
    for (auto &map : visitedFolders)
        map.clear();
    if (storeFolder.isEmpty()) return;
    QFile file(joinPath(storeFolder, QLatin1String(kVisitedFile)));
    if (!file.open(QIODevice::ReadOnly)) return;
    storefiles::readVisitedFolders(&file, visitedFolders);

    // Only plain thumbnail files of the store itself may be opened or
    // deleted later; any other entry is forgotten.
    for (auto &map : visitedFolders) {
        for (auto it = map.begin(); it != map.end();) {
            const QFileInfo info(joinPath(storeFolder, it.value()));
            if (storefiles::isThumbnailFileName(it.value()) && !info.isSymLink())
                ++it;
            else
                it = map.erase(it);
        }
    }
}

bool LumiViewer::saveVisitedFolders()
{
    if (storeFolder.isEmpty()) return false;
    return storefiles::saveFileSafely(
        joinPath(storeFolder, QLatin1String(kVisitedFile)),
        [this](QIODevice *out) { return storefiles::writeVisitedFolders(out, visitedFolders); });
}

bool LumiViewer::saveFolderThumbnails(const QString &path)
{
    const CoverFlowBrowser *strip = coverFlowBrowser;
    const qsizetype count = qMin(strip->coverFilePaths.size(),
                                 qMin(strip->coverImages.size(), strip->thumbnailState.size()));
    QList<storefiles::ThumbnailEntry> entries;
    for (qsizetype i = 0; i < count; ++i) {
        // Placeholders are not stored; the count and the entries written
        // always agree.
        if (strip->thumbnailState.at(i) > 0)
            entries.append({fileNameOfPath(strip->coverFilePaths.at(i)), strip->coverImages.at(i)});
    }
    return storefiles::saveFileSafely(
        path, [&entries](QIODevice *out) { return storefiles::writeThumbnails(out, entries); });
}

void LumiViewer::loadFolderThumbnails(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    QList<storefiles::ThumbnailEntry> entries;
    storefiles::readThumbnails(&file, &entries);
    if (entries.isEmpty()) return;

    CoverFlowBrowser *strip = coverFlowBrowser;
    const qsizetype count = qMin(strip->coverFilePaths.size(),
                                 qMin(strip->coverImages.size(), strip->thumbnailState.size()));
    // File name -> the first cover of that name.
    QHash<QString, qsizetype> coverOfName;
    coverOfName.reserve(count);
    for (qsizetype i = count - 1; i >= 0; --i)
        coverOfName.insert(fileNameOfPath(strip->coverFilePaths.at(i)), i);
    for (const storefiles::ThumbnailEntry &entry : std::as_const(entries)) {
        const auto it = coverOfName.constFind(entry.fileName);
        if (it == coverOfName.constEnd()) continue;
        strip->coverImages[it.value()] = entry.picture;
        strip->thumbnailState[it.value()] = 1;
    }
    strip->repaint();
}

void LumiViewer::thumbnailFileForCurrentFolder()
{
    if (storeFolder.isEmpty() || currentFolder.isEmpty()) return;
    const int mode = currentBrowsingMode();
    QMap<QString, QString> &visited = visitedFolders[mode - 1];
    const bool known = visited.contains(currentFolder);
    if (!thumbnailFileMissing && known) return;
    if (coverFlowBrowser->coverImages.isEmpty()) return;

    // Two folders of the same name left within one second would share a
    // name: count up until the name is free on disk and in the maps.
    auto referenced = [this](const QString &name) {
        for (const auto &map : visitedFolders)
            for (const QString &used : map)
                if (used == name) return true;
        return false;
    };
    auto taken = [&](const QString &name) {
        return QFileInfo::exists(joinPath(storeFolder, name)) || referenced(name);
    };
    const QDateTime now = storeClock ? storeClock() : QDateTime::currentDateTime();
    QString fileName;
    for (int serial = 1;; ++serial) {
        fileName = storefiles::thumbnailFileName(currentFolder, mode, now, serial);
        if (!taken(fileName)) break;
    }
    const QString newPath = joinPath(storeFolder, fileName);
    if (!storefiles::isThumbnailFileName(fileName) || !saveFolderThumbnails(newPath)) return;

    const QString oldName = visited.value(currentFolder);
    visited.insert(currentFolder, fileName);
    if (!saveVisitedFolders()) {
        // The store on disk still names the old file: keep to it.
        if (known)
            visited.insert(currentFolder, oldName);
        else
            visited.remove(currentFolder);
        QFile::remove(newPath);
        return;
    }
    if (known && storefiles::isThumbnailFileName(oldName) && !referenced(oldName))
        QFile::remove(joinPath(storeFolder, oldName));
}
