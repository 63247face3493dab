#pragma once

#include "browsingmode.h"
#include "showncover.h"

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QSet>
#include <QString>

#include <functional>

class CoverFlowBrowser;
class ImageOGLViewer;
class MeshOGLViewer;
class VolumeOGLViewer;
class RawMRIDataOGLViewer;
class LxTreePropertyBrowser;
class LxProperty;
class LxBrowserItem;
class RepaintCoalescer;
class QAction;
class QCheckBox;
class QDockWidget;
class QDoubleSpinBox;
class QFileSystemModel;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolBar;
class QTreeView;
struct StatMapSettings;

// The main window and hub of the viewer: the cover-flow strip above a stack
// of the four views, the folder and favourites docks, the property panel and
// the map panel. It owns the document core it found among the static
// plug-ins and deletes it when it closes (the window deletes itself on
// close).
//
// The class is large; its work is split by concern over several files:
// lumiviewer.cpp (construction), lumiviewer_browsing.cpp (modes and
// folders), lumiviewer_store.cpp (store files), lumiviewer_properties.cpp,
// lumiviewer_maps.cpp, lumiviewer_thumbnails.cpp, lumiviewer_handoff.cpp and
// lumiviewer_keys.cpp.
class LumiViewer : public QMainWindow
{
    Q_OBJECT

public:
    LumiViewer();
    ~LumiViewer() override;

    // Shown when no document core is linked in; the process then ends with
    // exit code 1. Tests replace it so that no modal box blocks them.
    using CoreMissingHandler = void (*)(QWidget *parent, const QString &title, const QString &text);
    static void setCoreMissingHandler(CoreMissingHandler handler);

    BrowsingMode currentBrowsingMode() const;

    // Store files.
    void loadFavoriteFolders();
    void fillFavoriteFoldersList();
    void saveFavoriteFolders();
    void loadVisitedFolders();
    bool saveVisitedFolders();
    bool saveFolderThumbnails(const QString &path);
    void loadFolderThumbnails(const QString &path);
    void thumbnailFileForCurrentFolder();
    // Removes the favourite of a row of the list (Delete in the list).
    void removeFavoriteFolder(int row);

    // Property panel and map panel.
    void setPropertyFontSize(float pointSize);
    void fillVolumeMapLists();
    void fillMeshMapLists();
    // Whether a surface-map file is made for a mesh of vertexCount vertices,
    // from its first 6 bytes; false for anything but a regular file.
    static bool isMapFileForMesh(const QString &path, int vertexCount);
    // Sets the five map controls from a map just selected, without reaching
    // the panel's slots. A value a spin box cannot hold goes back to the map
    // as the box holds it, as if typed in (the threshold rounded to the
    // box's decimals or clamped to its range, then the threshold rule; the
    // cluster size clamped), so that the map is drawn with what the panel
    // shows. Without withClusterSize the cluster size box stays.
    void showMapSettings(StatMapSettings &map, bool withClusterSize = true);

    // Thumbnails made from the views, for the cover a view shows: from the
    // picture of the picture, volume or raw slice view (by browsing mode), or
    // from the mesh view's rendered frame. Nothing happens unless the cover
    // still holds the view's file in the current mode; an existing thumbnail
    // stays unless force is set.
    void setCoverThumbnailFromViewer(const ShownCover &cover, bool force);
    void addThumbnailFromMeshViewer(const ShownCover &cover, bool force = false);

    // The application-wide keys (the window filters every object's events).
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void updateImageFileProperties(int index, QString path, int width, int height, int flags);
    void updateImageDimsProperties(int width, int height);
    void updateLXFileProperties(int index, QString path);
    void updateCrossCoords();
    void updateHeaderOfLoadedVMR();
    void updateHeaderOfLoadedSRF();
    void updateRawMRIFileProperties(int index, QString path);
    void updateHeaderOfLoadedDICOM();
    void autoSelectFirstFavFolder();
    void slotChangeThreshold();
    void slotChangeClusterSize();
    void slotEnableClusterSize();
    void slotShowPosNegMapValues();
    void slotToggleFullScreen();

private slots:
    void clickedFolder(const QModelIndex &index);
    void doubleClickedFolder(const QModelIndex &index);
    void clickedFavoriteFolder(QListWidgetItem *item);
    void toggleShowBitmaps();
    void toggleShowRawMRIData();
    void toggleShowLXFiles();
    void loadFileIntoLXST();
    void newMeshOrVolumeForInspection(int index, QString path);
    void cycleThroughImagesToGetThumbnails();
    void treeFolderLoaded(const QString &folder);

public:
    // Fields are public: the strip and the views read and write them
    // directly, and tests inspect them.
    QObject *coreObject = nullptr;
    QString applicationFolder;
    QString defaultFavoriteFolder;
    QString storeFolder;

    CoverFlowBrowser *coverFlowBrowser = nullptr;
    QStackedWidget *viewerStack = nullptr;
    ImageOGLViewer *imageViewer = nullptr;
    MeshOGLViewer *meshViewer = nullptr;
    VolumeOGLViewer *volumeViewer = nullptr;
    RawMRIDataOGLViewer *rawMRIViewer = nullptr;
    QSplitter *mainSplitter = nullptr;

    QDockWidget *favoritesDock = nullptr;
    QDockWidget *directoryTreeDock = nullptr;
    QDockWidget *propertiesDock = nullptr;
    QDockWidget *mapsDock = nullptr;
    QListWidget *favoritesList = nullptr;
    QTreeView *directoryTree = nullptr;
    QFileSystemModel *fileSystemModel = nullptr;
    QListWidget *mapsList = nullptr;
    QListWidget *subMapsList = nullptr;

    QString currentFolder;
    QDir currentDir;

    QToolBar *viewModeToolBar = nullptr;
    QAction *imagesAction = nullptr;
    QAction *mriDataAction = nullptr;
    QAction *lxDataAction = nullptr;
    QAction *loadInLXAction = nullptr;
    QAction *fullScreenAction = nullptr;

    bool showBitmaps = false;
    bool showRawMRIData = false;
    bool showLXFiles = true;

    LxTreePropertyBrowser *picturePropertyBrowser = nullptr;
    LxTreePropertyBrowser *lxPropertyBrowser = nullptr;
    LxTreePropertyBrowser *dicomPropertyBrowser = nullptr;

    // Rows of the picture browser.
    LxProperty *imageNameProperty = nullptr;
    LxProperty *imageFolderProperty = nullptr;
    LxProperty *imageSizeProperty = nullptr;
    LxProperty *imageWidthProperty = nullptr;
    LxProperty *imageHeightProperty = nullptr;
    // Rows of the suite-file browser.
    LxProperty *lxNameProperty = nullptr;
    LxProperty *lxFolderProperty = nullptr;
    LxProperty *lxSizeProperty = nullptr;
    LxProperty *vmrDimsProperty = nullptr;
    LxProperty *vmrXProperty = nullptr;
    LxProperty *vmrYProperty = nullptr;
    LxProperty *vmrZProperty = nullptr;
    LxProperty *srfTypeProperty = nullptr;
    LxProperty *srfVerticesProperty = nullptr;
    LxProperty *srfMeanNeighborsProperty = nullptr;
    LxProperty *srfTrianglesProperty = nullptr;
    LxProperty *srfEdgesProperty = nullptr;
    LxProperty *srfMeanEdgeLengthProperty = nullptr;
    // Rows of the DICOM browser; dicomHeaderProperties in row order.
    LxProperty *dicomNameProperty = nullptr;
    LxProperty *dicomFolderProperty = nullptr;
    LxProperty *dicomSizeProperty = nullptr;
    QList<LxProperty *> dicomHeaderProperties;
    LxBrowserItem *vmrGroupItem = nullptr;
    LxBrowserItem *srfGroupItem = nullptr;
    // Repaints of the suite-file browser while the cross-hair moves.
    RepaintCoalescer *crossRowsRepaint = nullptr;

    QStringList favoriteFolders;
    QList<int> favoriteFolderModes;
    // Index 0, 1, 2 for BrowsingMode 1, 2, 3: folder path -> thumbnail file.
    QMap<QString, QString> visitedFolders[3];
    // Set when the user added, removed or reordered favourites.
    bool favoritesChanged = false;
    // Time stamp of new thumbnail files; the current time when empty.
    std::function<QDateTime()> storeClock;
    // How long a write to the store waits for another viewer's lock, in
    // milliseconds; a write that gets no lock is not made.
    int storeLockTimeout = 5000;

    bool thumbnailFileMissing = true;
    QTimer *thumbnailTimer = nullptr;

    QDoubleSpinBox *thresholdSpinBox = nullptr;
    QCheckBox *clusterSizeCheckBox = nullptr;
    QSpinBox *clusterSizeSpinBox = nullptr;
    QCheckBox *showPositiveCheckBox = nullptr;
    QCheckBox *showNegativeCheckBox = nullptr;

    int inputDeviceMode = MouseInput;
    bool fullScreen = false;
    // What was visible when full screen began; leaving it shows these again.
    bool viewModeToolBarWasVisible = false;
    bool directoryTreeDockWasVisible = false;
    bool favoritesDockWasVisible = false;
    bool propertiesDockWasVisible = false;
    bool mapsDockWasVisible = false;

    // How long the hand-off waits for the full application to take the
    // paths before it gives up.
    int handOffTimeoutMs = 5000;

private:
    void findCore();
    void createActions();
    void createToolBar();
    void createDocks();
    void createPropertyBrowsers();
    void createMapPanel();

    // Browsing.
    void setImagesMode();
    void setRawMRIDataMode();
    void setLXFilesMode();
    void applyBrowsingMode(BrowsingMode mode);
    void fillCoverFlowWithFolderFiles();
    // The folder holds no file of the mode: the mode's views show nothing.
    void showNoFilesOfMode();
    void loadThumbnailsOfVisitedFolder();
    // Expands the directory tree to a folder and scrolls it into the middle;
    // again as the folders of its branch load for the first time, since rows
    // that arrive later push it out of view, until the user touches the tree.
    void bringTreeToFolder(const QString &path);
    void showTreeFolder(const QModelIndex &index, bool makeCurrent);
    void stopFollowingTreeFolder();
    // Any press, wheel turn or key that reaches the tree ends the following.
    void treeTouched(QObject *watched, const QEvent *event);
    QString treeFolderToShow;
    QSet<QString> treeBranchToLoad;
    // Every folder whose listing the tree's model has delivered.
    QSet<QString> loadedTreeFolders;

    // Store.
    void takeFavoritesFromList();
    bool fillingFavoritesList = false;

    // Thumbnails.
    bool coverHolds(const ShownCover &cover) const;
    bool coverTakesThumbnail(const ShownCover &cover, bool force);
    void setCoverThumbnail(qsizetype index, const QImage &thumbnail);

    // Hand-off: the full application's window, topmost first.
    bool findLXSTWindow(quintptr *window);
    // The paths the page on show hands on: from the volume page the
    // volume's, from the mesh page the volume's and the mesh's; none from
    // the other pages or while a view the page needs shows nothing.
    QStringList pathsOnShowForLXST() const;
    // Sends the paths to the window, or ends the hand-off when there is
    // nothing to send.
    void handOffTo(quintptr window, const QStringList &paths);
    void endHandOff();
    // The hand-off under way, from the click until the paths are taken or
    // it gives up; null when none is.
    QObject *handOff = nullptr;
};
