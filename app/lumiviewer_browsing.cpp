// Browsing modes and folder navigation: the three mode slots, the mode
// switch that rewires the strip, the folder scan and the folder and
// favourite clicks.

#include "lumiviewer.h"

#include "coverflowbrowser.h"
#include "folderscan.h"
#include "lxpropertybrowser.h"
#include "pathhelpers.h"
#include "viewers/imageoglviewer.h"
#include "viewers/meshoglviewer.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/volumeoglviewer.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListWidget>
#include <QMetaMethod>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

void LumiViewer::setImagesMode()
{
    applyBrowsingMode(PicturesMode);
}

void LumiViewer::setRawMRIDataMode()
{
    applyBrowsingMode(RawMRIDataMode);
}

void LumiViewer::setLXFilesMode()
{
    applyBrowsingMode(LXFilesMode);
}

void LumiViewer::applyBrowsingMode(BrowsingMode mode)
{
    coverFlowBrowser->clearCoverStore();
    coverFlowBrowser->update();

    // Every connection of the strip's own signals goes, whatever its
    // receiver; the toolkit's signals (destroyed() and the like) stay, since
    // the toolkit relies on them for its own bookkeeping.
    const QMetaObject &strip = CoverFlowBrowser::staticMetaObject;
    for (int i = strip.methodOffset(); i < strip.methodCount(); ++i) {
        const QMetaMethod signal = strip.method(i);
        if (signal.methodType() == QMetaMethod::Signal)
            disconnect(coverFlowBrowser, signal, nullptr, QMetaMethod());
    }

    imagesAction->setChecked(mode == PicturesMode);
    mriDataAction->setChecked(mode == RawMRIDataMode);
    lxDataAction->setChecked(mode == LXFilesMode);

    showBitmaps = mode == PicturesMode;
    showRawMRIData = mode == RawMRIDataMode;
    showLXFiles = mode == LXFilesMode;

    LxTreePropertyBrowser *properties = nullptr;
    switch (mode) {
    case PicturesMode:
        viewerStack->setCurrentIndex(0);
        properties = picturePropertyBrowser;
        break;
    case RawMRIDataMode:
        viewerStack->setCurrentIndex(3);
        properties = dicomPropertyBrowser;
        break;
    case LXFilesMode:
        viewerStack->setCurrentIndex(1);
        properties = lxPropertyBrowser;
        break;
    }
    // The dock keeps a replaced widget as its child; park it hidden under
    // the window so the browsers never overlap.
    if (QWidget *old = propertiesDock->widget(); old != properties) {
        if (old) {
            old->hide();
            old->setParent(this);
            old->hide();
        }
        propertiesDock->setWidget(properties);
        properties->show();
    }

    switch (mode) {
    case PicturesMode:
        connect(coverFlowBrowser, &CoverFlowBrowser::currentItemChanged, this,
                &LumiViewer::updateImageFileProperties);
        connect(coverFlowBrowser, &CoverFlowBrowser::imageForInspectionChanged, imageViewer,
                &ImageOGLViewer::newImageForInspection);
        break;
    case RawMRIDataMode:
        connect(coverFlowBrowser, &CoverFlowBrowser::currentRawMRIItemChanged, this,
                &LumiViewer::updateRawMRIFileProperties);
        connect(coverFlowBrowser, &CoverFlowBrowser::rawMRIFileForInspectionChanged, rawMRIViewer,
                &RawMRIDataOGLViewer::newRawMRIFileForInspection);
        break;
    case LXFilesMode:
        connect(coverFlowBrowser, &CoverFlowBrowser::currentLXItemChanged, this,
                &LumiViewer::updateLXFileProperties);
        connect(coverFlowBrowser, &CoverFlowBrowser::LXFileForInspectionChanged, this,
                &LumiViewer::newMeshOrVolumeForInspection);
        break;
    }

    coverFlowBrowser->drawThumbnailFrame = mode != PicturesMode;

    if (mode == LXFilesMode) {
        addDockWidget(Qt::RightDockWidgetArea, mapsDock);
        mapsDock->show();
    } else {
        removeDockWidget(mapsDock);
        mapsDock->hide();
    }

    WaitCursor wait;
    fillCoverFlowWithFolderFiles();
}

void LumiViewer::fillCoverFlowWithFolderFiles()
{
    updateImageFileProperties(-1, QString(), 0, 0, 1);

    const QStringList paths = listFolderForMode(currentDir, currentBrowsingMode());
    for (const QString &path : paths)
        coverFlowBrowser->addEmptyCover(path);

    coverFlowBrowser->setCurrentCoverIndex(0);
    coverFlowBrowser->update();
    coverFlowBrowser->emitCurrentItemChangedForInspection();
}

void LumiViewer::loadThumbnailsOfVisitedFolder()
{
    const QMap<QString, QString> &visited = visitedFolders[currentBrowsingMode() - 1];
    const auto it = visited.constFind(currentFolder);
    if (it == visited.constEnd()) {
        thumbnailFileMissing = true;
        return;
    }
    loadFolderThumbnails(joinPath(storeFolder, it.value()));
    thumbnailFileMissing = false;
}

void LumiViewer::toggleShowBitmaps()
{
    if (thumbnailTimer->isActive()) thumbnailTimer->stop();
    WaitCursor wait;
    thumbnailFileForCurrentFolder();
    setImagesMode();
    loadThumbnailsOfVisitedFolder();
    thumbnailTimer->start(300);
}

void LumiViewer::toggleShowRawMRIData()
{
    if (thumbnailTimer->isActive()) thumbnailTimer->stop();
    WaitCursor wait;
    thumbnailFileForCurrentFolder();
    setRawMRIDataMode();
    loadThumbnailsOfVisitedFolder();
}

void LumiViewer::toggleShowLXFiles()
{
    if (thumbnailTimer && thumbnailTimer->isActive()) thumbnailTimer->stop();
    WaitCursor wait;
    thumbnailFileForCurrentFolder();
    setLXFilesMode();
    loadThumbnailsOfVisitedFolder();
}

void LumiViewer::clickedFolder(const QModelIndex &index)
{
    // The user chose in the tree: it stays where the user left it.
    treeFolderToShow.clear();
    if (thumbnailTimer->isActive()) thumbnailTimer->stop();
    WaitCursor wait;
    thumbnailFileForCurrentFolder();
    coverFlowBrowser->clearCoverStore();

    const QString path = fileSystemModel->filePath(index);
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir()) return;
    currentFolder = path;
    currentDir = QDir(folder.absoluteFilePath());
    QDir::setCurrent(path);
    fillCoverFlowWithFolderFiles();
    loadThumbnailsOfVisitedFolder();
    if (showBitmaps) thumbnailTimer->start(300);
}

void LumiViewer::doubleClickedFolder(const QModelIndex &index)
{
    const QString path = fileSystemModel->filePath(index);
    if (favoriteFolders.contains(path, Qt::CaseSensitive)) return;
    favoriteFolders.append(path);
    favoriteFolderModes.append(currentBrowsingMode());
    favoritesChanged = true;
    fillFavoriteFoldersList();
}

void LumiViewer::clickedFavoriteFolder(QListWidgetItem *item)
{
    Q_UNUSED(item);
    if (thumbnailTimer->isActive()) thumbnailTimer->stop();
    WaitCursor wait;
    thumbnailFileForCurrentFolder();

    const int row = favoritesList->currentRow();
    if (row < 0 || row >= favoriteFolders.size()) return;
    const QString path = favoriteFolders.at(row);
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir()) return;
    currentFolder = path;
    currentDir = QDir(folder.absoluteFilePath());
    QDir::setCurrent(path);

    const int mode = row < favoriteFolderModes.size() ? favoriteFolderModes.at(row) : LXFilesMode;
    if (mode == PicturesMode)
        setImagesMode();
    else if (mode == RawMRIDataMode)
        setRawMRIDataMode();
    else
        setLXFilesMode();

    bringTreeToFolder(path);

    loadThumbnailsOfVisitedFolder();
    if (showBitmaps) thumbnailTimer->start(300);
}

void LumiViewer::bringTreeToFolder(const QString &path)
{
    const QModelIndex treeIndex = fileSystemModel->index(path, 0);
    directoryTree->expand(treeIndex);
    directoryTree->scrollTo(treeIndex, QAbstractItemView::PositionAtCenter);
    directoryTree->setCurrentIndex(treeIndex);
    directoryTree->resizeColumnToContents(0);
    treeFolderToShow = fileSystemModel->filePath(treeIndex);
}

void LumiViewer::treeFolderLoaded(const QString &folder)
{
    // The model fills the tree on a thread of its own; rows that arrive above
    // the folder push it down, so it is brought back into view whenever a
    // folder on its branch has loaded.
    if (treeFolderToShow.isEmpty()) return;
    const QString loaded = QDir::cleanPath(folder);
    const bool onBranch =
        treeFolderToShow == loaded ||
        treeFolderToShow.startsWith(loaded.endsWith(QLatin1Char('/')) ? loaded
                                                                      : loaded + QLatin1Char('/'));
    if (!onBranch) return;
    const QModelIndex treeIndex = fileSystemModel->index(treeFolderToShow, 0);
    if (!treeIndex.isValid()) return;
    directoryTree->scrollTo(treeIndex, QAbstractItemView::PositionAtCenter);
    directoryTree->resizeColumnToContents(0);
}

void LumiViewer::autoSelectFirstFavFolder()
{
    if (favoritesList->count() < 1) return;
    favoritesList->setCurrentRow(0);
    clickedFavoriteFolder(favoritesList->item(0));
}

void LumiViewer::newMeshOrVolumeForInspection(int index, QString path)
{
    if (lowerCaseSuffix(path) == QLatin1String("srf")) {
        meshViewer->newMeshItemForInspection(index, path);
        viewerStack->setCurrentIndex(1);
    } else {
        volumeViewer->newVolumeItemForInspection(index, path);
        viewerStack->setCurrentIndex(2);
    }
}
