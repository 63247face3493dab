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
#include <QScrollBar>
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
    if (paths.isEmpty())
        showNoFilesOfMode();
    else
        coverFlowBrowser->emitCurrentItemChangedForInspection();
}

void LumiViewer::showNoFilesOfMode()
{
    // No cover names a file, so nothing of the folder left behind stays on
    // show: neither its documents nor their rows and maps (whose names
    // would be read against this folder).
    switch (currentBrowsingMode()) {
    case PicturesMode:
        imageViewer->showNoFiles();
        break;
    case RawMRIDataMode:
        updateRawMRIFileProperties(-1, QString());
        rawMRIViewer->showNoFiles();
        break;
    case LXFilesMode: {
        // Both views of the mode, whichever page is on show: the mesh page
        // hands on the volume too. With no header to look at, the header
        // groups stay open or closed as they were.
        const bool volumeRowsOpen = lxPropertyBrowser->isExpanded(vmrGroupItem);
        const bool meshRowsOpen = lxPropertyBrowser->isExpanded(srfGroupItem);
        updateLXFileProperties(-1, QString());
        meshViewer->showNoFiles();
        volumeViewer->showNoFiles();
        lxPropertyBrowser->setExpanded(vmrGroupItem, volumeRowsOpen);
        lxPropertyBrowser->setExpanded(srfGroupItem, meshRowsOpen);
        break;
    }
    }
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
    stopFollowingTreeFolder();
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
    // Its parents too: the tree opens them by itself only while no other
    // folder is still opening with its animation.
    for (QModelIndex i = treeIndex; i.isValid(); i = i.parent())
        directoryTree->expand(i);
    showTreeFolder(treeIndex, true);

    // The model fills the tree on a thread of its own: rows that arrive
    // above the folder push it down. It is followed while the folders of
    // its branch load for the first time, no longer.
    treeFolderToShow = fileSystemModel->filePath(treeIndex);
    treeBranchToLoad.clear();
    for (QModelIndex i = treeIndex; i.isValid(); i = i.parent()) {
        const QString folder = fileSystemModel->filePath(i);
        if (!loadedTreeFolders.contains(folder)) treeBranchToLoad.insert(folder);
    }
    if (treeBranchToLoad.isEmpty()) stopFollowingTreeFolder();
}

void LumiViewer::showTreeFolder(const QModelIndex &index, bool makeCurrent)
{
    // Up and down only: a deep folder centred sideways would lose the
    // beginning of its name, and of its parents' names, at the left.
    QScrollBar *sideways = directoryTree->horizontalScrollBar();
    const int across = sideways->value();
    directoryTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // The tree scrolls to a new current row by itself, sideways too.
    if (makeCurrent) directoryTree->setCurrentIndex(index);
    directoryTree->resizeColumnToContents(0);
    sideways->setValue(across);
}

void LumiViewer::stopFollowingTreeFolder()
{
    treeFolderToShow.clear();
    treeBranchToLoad.clear();
}

void LumiViewer::treeTouched(QObject *watched, const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return;
    }
    // The scroll bars and the viewport are the tree's descendants; a key
    // reaches the tree only when it has the focus.
    const auto *widget = qobject_cast<const QWidget *>(watched);
    if (widget && (widget == directoryTree || directoryTree->isAncestorOf(widget)))
        stopFollowingTreeFolder();
}

void LumiViewer::treeFolderLoaded(const QString &folder)
{
    const QString loaded = QDir::cleanPath(folder);
    loadedTreeFolders.insert(loaded);
    if (treeFolderToShow.isEmpty() || !treeBranchToLoad.remove(loaded)) return;
    // The rows just added stand unsorted until the model sorts them on a
    // timer; sorted now, the folder's row is where it stays.
    fileSystemModel->sort(0, Qt::AscendingOrder);
    const QModelIndex treeIndex = fileSystemModel->index(treeFolderToShow, 0);
    if (treeIndex.isValid()) showTreeFolder(treeIndex, false);
    if (treeBranchToLoad.isEmpty()) stopFollowingTreeFolder();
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
