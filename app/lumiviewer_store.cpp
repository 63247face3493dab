// Store files: favourites, visited folders and per-folder thumbnails, kept
// in storeFolder. Nothing is read, written or deleted outside that folder,
// and no file is written while the store folder is not set.
//
// Every file is replaced only after its new contents reached the disk; a
// thumbnail file becomes the folder's file (and its predecessor is deleted)
// only once both it and the visited-folders file naming it are written.
// A favourites or visited-folders file that did not read cleanly is copied
// aside (name + ".damaged") before it is rewritten from what could be read.
//
// Several viewers may share the store folder. Each read-modify-write of it
// holds the store's lock file, and the visited maps are merged with the file
// on disk before they are written, so that no viewer drops the entries of
// another or deletes a thumbnail file that an entry still names. Reading
// needs no lock: files are only ever replaced whole.

#include "lumiviewer.h"

#include "coverflowbrowser.h"
#include "pathhelpers.h"
#include "storedthumbnails.h"
#include "storefiles.h"

#include <QAbstractFileIconProvider>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QListWidget>
#include <QLockFile>

#include <utility>

namespace {

const char *const kFavoritesFile = "FavoriteFolders.lxf";
const char *const kVisitedFile = "VisitedFolders.lxv";
const char *const kLockFile = "Store.lock";

// Item data of the favourites list: what a row stands for, so the lists can
// follow the rows when the user drags them into another order.
constexpr int kPathRole = Qt::UserRole;
constexpr int kModeRole = Qt::UserRole + 1;

// Reads the visited-folders file of the store into maps, keeping only the
// entries that name a plain thumbnail file of the store itself: nothing else
// may be opened or deleted later.
storefiles::StoredFile readVisitedFile(const QString &store, QMap<QString, QString> maps[3])
{
    for (int m = 0; m < 3; ++m)
        maps[m].clear();
    const storefiles::StoredFile read = storefiles::readStoredFile(
        joinPath(store, QLatin1String(kVisitedFile)),
        [maps](QIODevice *in) { return storefiles::readVisitedFolders(in, maps); });
    for (int m = 0; m < 3; ++m) {
        for (auto it = maps[m].begin(); it != maps[m].end();) {
            const QFileInfo info(joinPath(store, it.value()));
            if (storefiles::isThumbnailFileName(it.value()) && !info.isSymLink())
                ++it;
            else
                it = maps[m].erase(it);
        }
    }
    return read;
}

} // namespace

void LumiViewer::loadFavoriteFolders()
{
    favoriteFolders.clear();
    favoriteFolderModes.clear();
    favoritesChanged = false;
    if (storeFolder.isEmpty()) return;
    const QString path = joinPath(storeFolder, QLatin1String(kFavoritesFile));
    if (!QFileInfo::exists(path)) {
        favoriteFolders.append(defaultFavoriteFolder);
        favoriteFolderModes.append(PicturesMode);
        return;
    }
    // Whatever was read before a fault stays.
    storefiles::readStoredFile(path, [this](QIODevice *in) {
        return storefiles::readFavorites(in, &favoriteFolders, &favoriteFolderModes);
    });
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
    QLockFile lock(joinPath(storeFolder, QLatin1String(kLockFile)));
    if (!lock.tryLock(storeLockTimeout)) return;
    // The favourites are the user's list as this window shows it: the last
    // window to close writes its own, nothing is merged.
    const QString path = joinPath(storeFolder, QLatin1String(kFavoritesFile));
    QStringList folders;
    QList<int> modes;
    const storefiles::StoredFile onDisk =
        storefiles::readStoredFile(path, [&folders, &modes](QIODevice *in) {
            return storefiles::readFavorites(in, &folders, &modes);
        });
    if (onDisk == storefiles::StoredFile::Damaged && !storefiles::keepDamagedCopy(path)) return;
    storefiles::saveFileSafely(path, [this](QIODevice *out) {
        return storefiles::writeFavorites(out, favoriteFolders, favoriteFolderModes);
    });
}

void LumiViewer::loadVisitedFolders()
{
    for (auto &map : visitedFolders)
        map.clear();
    if (storeFolder.isEmpty()) return;
    readVisitedFile(storeFolder, visitedFolders);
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
    CoverFlowBrowser *strip = coverFlowBrowser;
    StoredThumbnails *stored = strip->storedThumbnails.get();
    const qsizetype count = qMin(strip->coverFilePaths.size(),
                                 qMin(strip->coverImages.size(), strip->thumbnailState.size()));
    QList<storefiles::ThumbnailEntry> entries;
    for (qsizetype i = 0; i < count; ++i) {
        // Placeholders are not stored; the count and the entries written
        // always agree.
        if (strip->thumbnailState.at(i) <= 0) continue;
        storefiles::ThumbnailEntry entry{
            fileNameOfPath(strip->coverFilePaths.at(i)), strip->coverImages.at(i), {}};
        // A thumbnail still undecoded goes back as it was stored, unless its
        // file can no longer give it.
        if (stored && stored->waits(i, entry.picture)) {
            entry.png = stored->png(i);
            if (entry.png.isEmpty()) continue;
        }
        entries.append(entry);
    }
    return storefiles::saveFileSafely(
        path, [&entries](QIODevice *out) { return storefiles::writeThumbnails(out, entries); });
}

void LumiViewer::loadFolderThumbnails(const QString &path)
{
    // The names and the heads of the pictures' chunks are read to find the
    // pictures, their pixels skipped; each is decoded when its cover is
    // first drawn.
    auto stored = std::make_unique<StoredThumbnails>();
    if (!stored->open(path)) return;
    QList<storefiles::ThumbnailPlace> places;
    storefiles::locateThumbnailsInParts(&stored->file, &places);
    if (places.isEmpty()) return;

    CoverFlowBrowser *strip = coverFlowBrowser;
    const qsizetype count = qMin(strip->coverFilePaths.size(),
                                 qMin(strip->coverImages.size(), strip->thumbnailState.size()));
    // File name -> the first cover of that name.
    QHash<QString, qsizetype> coverOfName;
    coverOfName.reserve(count);
    for (qsizetype i = count - 1; i >= 0; --i)
        coverOfName.insert(fileNameOfPath(strip->coverFilePaths.at(i)), i);
    for (const storefiles::ThumbnailPlace &place : std::as_const(places)) {
        const auto it = coverOfName.constFind(place.fileName);
        if (it == coverOfName.constEnd()) continue;
        if (place.length > 0) {
            stored->add(it.value(), strip->coverImages.at(it.value()), place.offset, place.length);
        } else {
            stored->forget(it.value());
            strip->coverImages[it.value()] = QImage();
        }
        strip->thumbnailState[it.value()] = 1;
    }
    strip->storedThumbnails = std::move(stored);
    strip->repaint();
}

void LumiViewer::thumbnailFileForCurrentFolder()
{
    if (storeFolder.isEmpty() || currentFolder.isEmpty()) return;
    const int mode = currentBrowsingMode();
    const bool known = visitedFolders[mode - 1].contains(currentFolder);
    if (!thumbnailFileMissing && known) return;
    if (coverFlowBrowser->coverImages.isEmpty()) return;

    QLockFile lock(joinPath(storeFolder, QLatin1String(kLockFile)));
    if (!lock.tryLock(storeLockTimeout)) return;

    // What other viewers wrote meanwhile joins this viewer's maps. For a
    // folder both know, the file's entry is as new as this viewer's or
    // newer; only the entry stored now overrides it.
    QMap<QString, QString> merged[3];
    const QString visitedPath = joinPath(storeFolder, QLatin1String(kVisitedFile));
    if (readVisitedFile(storeFolder, merged) == storefiles::StoredFile::Damaged &&
        !storefiles::keepDamagedCopy(visitedPath))
        return;
    for (int m = 0; m < 3; ++m)
        for (auto it = visitedFolders[m].cbegin(); it != visitedFolders[m].cend(); ++it)
            if (!merged[m].contains(it.key())) merged[m].insert(it.key(), it.value());
    // The folder's files so far, in this viewer's view and on disk.
    const QStringList oldNames{visitedFolders[mode - 1].value(currentFolder),
                               merged[mode - 1].value(currentFolder)};

    auto referenced = [](const QMap<QString, QString>(&maps)[3], const QString &name) {
        for (const auto &map : maps)
            for (const QString &used : map)
                if (used == name) return true;
        return false;
    };
    // Two folders of the same name left within one second would share a
    // name: count up until the name is free on disk and in the maps.
    const QDateTime now = storeClock ? storeClock() : QDateTime::currentDateTime();
    QString fileName;
    for (int serial = 1;; ++serial) {
        fileName = storefiles::thumbnailFileName(currentFolder, mode, now, serial);
        if (!QFileInfo::exists(joinPath(storeFolder, fileName)) && !referenced(merged, fileName))
            break;
    }
    const QString newPath = joinPath(storeFolder, fileName);
    if (!storefiles::isThumbnailFileName(fileName) || !saveFolderThumbnails(newPath)) return;

    merged[mode - 1].insert(currentFolder, fileName);
    std::swap(visitedFolders, merged);
    if (!saveVisitedFolders()) {
        // The store on disk still names the old file: keep to it.
        std::swap(visitedFolders, merged);
        QFile::remove(newPath);
        return;
    }
    for (const QString &oldName : oldNames) {
        if (storefiles::isThumbnailFileName(oldName) && !referenced(visitedFolders, oldName))
            QFile::remove(joinPath(storeFolder, oldName));
    }
}
