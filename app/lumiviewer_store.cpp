// Store files: favourites, visited folders and per-folder thumbnails.

#include "lumiviewer.h"

#include "pathhelpers.h"

#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QListWidget>

void LumiViewer::loadFavoriteFolders()
{
    favoriteFolders.clear();
    favoriteFolderModes.clear();
    favoriteFolders.append(defaultFavoriteFolder);
    favoriteFolderModes.append(PicturesMode);
}

void LumiViewer::fillFavoriteFoldersList()
{
    favoritesList->clear();
    for (const QString &path : std::as_const(favoriteFolders)) {
        QString s = path;
        if (s.endsWith(QLatin1Char('/')))
            s.chop(1);
        auto *item = new QListWidgetItem(fileNameOfPath(s));
        item->setData(Qt::ToolTipRole, path);
        item->setData(Qt::DecorationRole, fileSystemModel->iconProvider()
                                              ? fileSystemModel->iconProvider()->icon(QFileInfo(s))
                                              : QIcon());
        favoritesList->addItem(item);
    }
}

void LumiViewer::saveFavoriteFolders() {}

void LumiViewer::loadVisitedFolders()
{
    for (auto &map : visitedFolders)
        map.clear();
}

void LumiViewer::saveVisitedFolders() {}

void LumiViewer::saveFolderThumbnails(const QString &path)
{
    Q_UNUSED(path);
}

void LumiViewer::loadFolderThumbnails(const QString &path)
{
    Q_UNUSED(path);
}

void LumiViewer::thumbnailFileForCurrentFolder() {}
