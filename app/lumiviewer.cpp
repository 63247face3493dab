// Construction and destruction of the main window.

#include "lumiviewer.h"

#include "coverflowbrowser.h"
#include "lxpropertybrowser.h"
#include "lxstinterfaces.h"
#include "repaintcoalescer.h"
#include "viewers/imageoglviewer.h"
#include "viewers/meshoglviewer.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/volumeoglviewer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPluginLoader>
#include <QSpacerItem>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {

// Applied once to the whole window in the constructor, so it cascades to the toolbar, dock titles,
// lists, trees, splitters and scroll bars inside the window.
const char *const kMainStyleSheet =
    "QToolBar { border-width: 0px; margin: 0px; padding 0px; background: rgb(19, 20, 21) "
    "url(:/resources/toolbar_48.png); }QDockWidget::title { color: #C8C8C8; background: rgb(110, "
    "150, 190); padding-left: 10px; padding-top: 5px; }QListView { background-color: #272730; "
    "alternate-background-color: #464646; selection-color: #0a214c; selection-background-color: "
    "#B5B5B0; color: #FFFFFF; border: 0px; margin: 0px; padding 0px;}QTreeView { "
    "background-color: #272730; alternate-background-color: #464646; selection-color: #0a214c; "
    "selection-background-color: #B5B5B0; color: #FFFFFF; border: 0px; margin: 0px; padding "
    "0px;}QMainWindow::separator {background: rgb(70, 70, 70); width: 2px; height: "
    "2px;}QMainWindow::separator:hover {background: rgb(200, 200, 190);}QSplitter {border: 0px "
    "solid rgb(70, 70, 70); padding: 0px; margin: 0px;}QSplitter::handle {background: rgb(70, 70, "
    "70);}QSplitter::handle:vertical {height: 0px;}QSplitter::handle:horizontal {width: "
    "0px;}QSplitter::handle:hover {background: rgb(200, 200, 190);}QScrollBar:vertical "
    "{background: rgb(60, 120, 190);}QScrollBar:horizontal {background: rgb(60, 120, 190);}";

// The default handler for a missing core: a modal critical message box that returns once the user
// presses OK.
void showCoreMissingBox(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text, QMessageBox::Ok);
}

// The handler that findCore calls before ending the process. setCoreMissingHandler can replace it.
LumiViewer::CoreMissingHandler coreMissingHandler = &showCoreMissingBox;

// One DICOM header row for each label, in this order. dicomHeaderProperties is filled in the same
// order, so an index into it names the same row as the same index here.
const char *const kDicomRowLabels[] = {
    "No. of rows", "No. of columns", "Pixel spacing", "Slice thickness", "Spacing bw slices",
    "Bits allocated", "Repetition time", "Series number", "Acquisition number",
    "Instance number", "Patient position", "Image position patient",
    "Image orientation patient", "Image type", "Modality", "Manufacturer",
    "Manufacturers model name", "Magnetic field strength", "Institution name",
    "Study description", "Series description", "Patients name", "Byte order"};

} // namespace

void LumiViewer::setCoreMissingHandler(CoreMissingHandler handler)
{
    // A null handler restores the message box, so coreMissingHandler is never null when findCore
    // calls it.
    coreMissingHandler = handler ? handler : &showCoreMissingBox;
}

LumiViewer::LumiViewer() : QMainWindow(nullptr)
{
    // currentDir must never hold a relative path: covers built from it are
    // handed to other processes and outlive a change of the current folder.
    currentDir = QDir(QDir::currentPath());

    // The window deletes itself when it is closed, which runs the destructor and its saving steps.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/resources/lxviewer_icon_32x32.png")));

    mainSplitter = new QSplitter;
    mainSplitter->setObjectName(QStringLiteral("mainWindowSplitter"));
    mainSplitter->setOrientation(Qt::Vertical);
    mainSplitter->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setCentralWidget(mainSplitter);
    // The splitter takes focus from both Tab and clicks.
    mainSplitter->setFocusPolicy(Qt::StrongFocus);

    // The start mode is LX files. The three flags are set here and copied into the checkable
    // actions once createActions has built them.
    showBitmaps = false;
    showRawMRIData = false;
    showLXFiles = true;

    // The browser is the splitter's first pane and the viewer stack its second. This order is what
    // the sizes and stretch factors below refer to.
    coverFlowBrowser = new CoverFlowBrowser(this);
    mainSplitter->addWidget(coverFlowBrowser);

    imageViewer = new ImageOGLViewer;
    // Each viewer gets plain pointers back to the window and the browser, set right after
    // construction and before the viewers are shown.
    imageViewer->mainWindow = this;
    imageViewer->browser = coverFlowBrowser;
    meshViewer = new MeshOGLViewer;
    meshViewer->mainWindow = this;
    meshViewer->browser = coverFlowBrowser;
    volumeViewer = new VolumeOGLViewer;
    volumeViewer->mainWindow = this;
    volumeViewer->browser = coverFlowBrowser;
    rawMRIViewer = new RawMRIDataOGLViewer;
    rawMRIViewer->mainWindow = this;
    rawMRIViewer->browser = coverFlowBrowser;

    // The stack holds the image, mesh, volume and raw MRI viewers at indexes 0 to 3, and the image
    // viewer shows first.
    viewerStack = new QStackedWidget;
    viewerStack->addWidget(imageViewer);
    viewerStack->addWidget(meshViewer);
    viewerStack->addWidget(volumeViewer);
    viewerStack->addWidget(rawMRIViewer);
    viewerStack->setCurrentIndex(0);
    mainSplitter->addWidget(viewerStack);

    mainSplitter->setHandleWidth(3);
    // The browser gets one fifth of the height at the start. The stretch factors set later share
    // any extra height 1 to 3.
    mainSplitter->setSizes({100, 400});

    fullScreen = false;

    // findCore runs before the actions and docks are built. When no core is found it ends the
    // process, so nothing below runs.
    findCore();

    setIconSize(QSize(42, 42));
    setStyleSheet(QLatin1String(kMainStyleSheet));

    createActions();
    createToolBar();
    // createDocks must follow the viewers' creation, because createMapPanel connects the map lists
    // to meshViewer. The actions must exist before the toolbar that adds them.
    createDocks();

    // Makes the checked state of the three mode actions match the flags set above.
    imagesAction->setChecked(showBitmaps);
    mriDataAction->setChecked(showRawMRIData);
    lxDataAction->setChecked(showLXFiles);

    setWindowTitle(QStringLiteral("Lumivox Viewer"));

    mainSplitter->setStretchFactor(0, 1);
    mainSplitter->setStretchFactor(1, 3);

    // The instruction overlay goes after five seconds. The browser is the context object, so the
    // call is dropped if the browser is destroyed first.
    QTimer::singleShot(5000, coverFlowBrowser, &CoverFlowBrowser::hideInstruction);

    // The thumbnail timer is created and connected here but not started.
    thumbnailTimer = new QTimer(this);
    connect(thumbnailTimer, &QTimer::timeout, this,
            &LumiViewer::cycleThroughImagesToGetThumbnails);

    coverFlowBrowser->setFocus(Qt::OtherFocusReason);

    // Runs the LX files toggle once, after every widget, action and the thumbnail timer above
    // exist.
    toggleShowLXFiles();

    // The input device starts as the mouse.
    inputDeviceMode = MouseInput;

    // The filter sees events for every object in the application. The destructor removes it first,
    // so that no event reaches a window that is being torn down.
    qApp->installEventFilter(this);
}

LumiViewer::~LumiViewer()
{
    qApp->removeEventFilter(this);
    // The favourites and the current folder's thumbnail file are saved while the widgets and the
    // core still exist.
    saveFavoriteFolders();
    thumbnailFileForCurrentFolder();
    if (coreObject) {
        delete coreObject;
        coreObject = nullptr;
    }
}

void LumiViewer::findCore()
{
    // The program links its image-format readers as shared plug-ins, so the
    // static instances hold the core alone; take the first object that
    // answers to the document interfaces.
    const QObjectList instances = QPluginLoader::staticInstances();
    for (QObject *instance : instances) {
        // All three document interfaces must be present on the same object. qobject_cast returns
        // null for any interface it lacks, so one missing interface skips the instance.
        if (qobject_cast<DocVMRInterface *>(instance) && qobject_cast<DocSRFInterface *>(instance)
            && qobject_cast<DocRawDataInterface *>(instance)) {
            coreObject = instance;
            return;
        }
    }
    // The handler gets the window as its parent. Once it returns, the process ends at once.
    coreMissingHandler(this, QStringLiteral("LX Viewer"),
                       QStringLiteral("Error - can not access LXSTCore"));
    // std::_Exit runs no atexit handlers or static destructors and does not flush C streams, so
    // fflush(nullptr) flushes every output stream first.
    std::fflush(nullptr);
    std::_Exit(1);
}

void LumiViewer::createActions()
{
    // Images, MRI Data and LX Data are checkable, so they can show the current mode. Their
    // triggered signals go to the matching toggles.
    imagesAction = new QAction(QIcon(QStringLiteral(":/resources/images_icon_32x32.png")),
                               tr("Images"), this);
    imagesAction->setStatusTip(tr("Show images"));
    imagesAction->setCheckable(true);
    connect(imagesAction, &QAction::triggered, this, &LumiViewer::toggleShowBitmaps);

    mriDataAction = new QAction(QIcon(QStringLiteral(":/resources/rawdata_icon_32x32.png")),
                                tr("MRI Data"), this);
    mriDataAction->setStatusTip(tr("Show raw MRI data files"));
    mriDataAction->setCheckable(true);
    connect(mriDataAction, &QAction::triggered, this, &LumiViewer::toggleShowRawMRIData);

    lxDataAction = new QAction(QIcon(QStringLiteral(":/resources/lxdata_icon_32x32.png")),
                               tr("LX Data"), this);
    lxDataAction->setStatusTip(tr("Show Lumivox data"));
    lxDataAction->setCheckable(true);
    connect(lxDataAction, &QAction::triggered, this, &LumiViewer::toggleShowLXFiles);

    // Load in LX is a plain action without a checked state.
    loadInLXAction = new QAction(QIcon(QStringLiteral(":/resources/lxst_icon_32x32.png")),
                                 tr("Load in LX"), this);
    loadInLXAction->setStatusTip(tr("Load in Lumivox Studio"));
    connect(loadInLXAction, &QAction::triggered, this, &LumiViewer::loadFileIntoLXST);

    fullScreenAction = new QAction(QIcon(QStringLiteral(":/resources/Fullscreen3_48.png")),
                                   QStringLiteral("Full Screen"), this);
    fullScreenAction->setIconText(QStringLiteral("Full Screen"));
    // With WindowShortcut, Ctrl+F works whenever this window is active, whichever child has focus.
    fullScreenAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    fullScreenAction->setShortcutContext(Qt::WindowShortcut);
    connect(fullScreenAction, &QAction::triggered, this, &LumiViewer::slotToggleFullScreen);
}

void LumiViewer::createToolBar()
{
    viewModeToolBar = addToolBar(tr("View Mode Toolbar"));
    viewModeToolBar->addAction(lxDataAction);
    viewModeToolBar->addAction(mriDataAction);
    viewModeToolBar->addAction(imagesAction);
    viewModeToolBar->addSeparator();
    viewModeToolBar->addAction(loadInLXAction);
    // The expanding spacer pushes the full-screen action to the toolbar's far right.
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    viewModeToolBar->addWidget(spacer);
    viewModeToolBar->addAction(fullScreenAction);
    // The toolbar is pinned to the top area. It can neither float nor be moved.
    viewModeToolBar->setAllowedAreas(Qt::TopToolBarArea);
    viewModeToolBar->setFloatable(false);
    viewModeToolBar->setMovable(false);
    viewModeToolBar->setContentsMargins(0, 0, 0, 0);
}

void LumiViewer::createDocks()
{
    const Qt::DockWidgetAreas sides = Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea;

    favoritesDock = new QDockWidget(tr("Favorite Folders"), this);
    favoritesDock->setAllowedAreas(sides);
    favoritesList = new QListWidget(favoritesDock);
    favoritesList->setObjectName(QStringLiteral("FavoriteFoldersLsWdg"));
    favoritesList->setAttribute(Qt::WA_MacShowFocusRect, false);
    favoritesList->setFocusPolicy(Qt::StrongFocus);
    // The window also filters this list's own events.
    favoritesList->installEventFilter(this);
    favoritesList->setSelectionMode(QAbstractItemView::SingleSelection);
    favoritesList->setDragEnabled(true);
    favoritesList->setAcceptDrops(true);
    favoritesList->setDropIndicatorShown(true);
    // InternalMove lets the user reorder the favourites by dragging within the list. Drops from
    // elsewhere are not taken.
    favoritesList->setDragDropMode(QAbstractItemView::InternalMove);
    connect(favoritesList, &QListWidget::itemClicked, this, &LumiViewer::clickedFavoriteFolder);
    favoritesDock->setWidget(favoritesList);
    addDockWidget(Qt::LeftDockWidgetArea, favoritesDock);
    favoritesDock->setFocusPolicy(Qt::StrongFocus);

    directoryTreeDock = new QDockWidget(tr("Directory Tree"), this);
    directoryTreeDock->setAllowedAreas(sides);
    fileSystemModel = new QFileSystemModel(this);
    // The model lists folders and drives only: no files, and no . or .. entries.
    fileSystemModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    // Rooting the model at the file system root lets the tree reach every folder.
    fileSystemModel->setRootPath(QDir::rootPath());
    directoryTree = new QTreeView(directoryTreeDock);
    directoryTree->setModel(fileSystemModel);
    directoryTree->setFocusPolicy(Qt::StrongFocus);
    directoryTree->installEventFilter(this);
    directoryTree->setAnimated(true);
    directoryTree->setAttribute(Qt::WA_MacShowFocusRect, false);
    directoryTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Columns 1 to 3 of QFileSystemModel hold size, type and modification date. Hiding them leaves
    // only the names.
    directoryTree->hideColumn(1);
    directoryTree->hideColumn(2);
    directoryTree->hideColumn(3);
    directoryTree->setHeaderHidden(true);
    connect(directoryTree, &QTreeView::clicked, this, &LumiViewer::clickedFolder);
    connect(directoryTree, &QTreeView::doubleClicked, this, &LumiViewer::doubleClickedFolder);
    // directoryLoaded fires when the model has finished reading a folder in the background.
    connect(fileSystemModel, &QFileSystemModel::directoryLoaded, this,
            &LumiViewer::treeFolderLoaded);
    directoryTreeDock->setWidget(directoryTree);
    addDockWidget(Qt::LeftDockWidgetArea, directoryTreeDock);

    propertiesDock = new QDockWidget(tr("Properties"), this);
    propertiesDock->setAllowedAreas(sides);
    // createPropertyBrowsers fills propertiesDock and adds it to the window itself.
    createPropertyBrowsers();

    mapsDock = new QDockWidget(tr("Available Maps"), this);
    mapsDock->setAllowedAreas(sides);
    createMapPanel();
    // The maps dock is added and then removed and hidden at once. It stays a child of the window
    // but is out of the layout until it is added again.
    addDockWidget(Qt::RightDockWidgetArea, mapsDock);
    removeDockWidget(mapsDock);
    mapsDock->hide();
}

void LumiViewer::createPropertyBrowsers()
{
    // The rows belong to the manager; the window owns the manager so that
    // the rows go with it.
    auto *manager = new LxPropertyManager(this);
    // The group type makes a property a heading that holds sub-rows but no value of its own.
    const int group = LxPropertyManager::groupTypeId();
    // row adds one string row with an empty value under parent and returns it, so each field keeps
    // a handle for later updates.
    auto row = [manager](LxProperty *parent, const char *label) {
        LxProperty *p = manager->addProperty(QMetaType::QString, QLatin1String(label));
        p->setValue(QString());
        parent->addSubProperty(p);
        return p;
    };
    // The browsers live as children of the window while they are not in
    // the Properties dock, so that none is left without an owner.
    auto newBrowser = [this](const char *styleSheet) {
        auto *b = new LxTreePropertyBrowser(this);
        b->setAttribute(Qt::WA_MacShowFocusRect, false);
        b->setStyleSheet(QLatin1String(styleSheet));
        b->hide();
        return b;
    };

    // The picture browser is the dock's first widget and the only browser shown now. The LX and
    // DICOM browsers stay hidden children of the window.
    LxProperty *fileGroup = manager->addProperty(group, QStringLiteral("File Properties"));
    imageNameProperty = row(fileGroup, "Name");
    imageFolderProperty = row(fileGroup, "Folder");
    imageSizeProperty = row(fileGroup, "Size");
    LxProperty *imageGroup = manager->addProperty(group, QStringLiteral("Image Properties"));
    imageWidthProperty = row(imageGroup, "Width:");
    imageHeightProperty = row(imageGroup, "Height:");
    picturePropertyBrowser = newBrowser(
        "alternate-background-color: rgb(50, 50, 50); background: rgb(39, 39, 39); color: "
        "rgb(200, 200, 200); selection-background-color: rgb(120, 120, 120); selection-color: "
        "rgb(255, 255, 255);");
    picturePropertyBrowser->addProperty(fileGroup);
    picturePropertyBrowser->addProperty(imageGroup);
    picturePropertyBrowser->setHeaderVisible(false);
    propertiesDock->setWidget(picturePropertyBrowser);
    picturePropertyBrowser->show();
    // The dock is added to the window only after its widget is set.
    addDockWidget(Qt::RightDockWidgetArea, propertiesDock);

    // Each browser gets its own File Properties group, so the same labels lead to separate rows
    // with separate handles.
    fileGroup = manager->addProperty(group, QStringLiteral("File Properties"));
    lxNameProperty = row(fileGroup, "Name");
    lxFolderProperty = row(fileGroup, "Folder");
    lxSizeProperty = row(fileGroup, "Size");
    LxProperty *vmrGroup =
        manager->addProperty(group, QStringLiteral("VMR Info / Talairach Coords"));
    vmrDimsProperty = row(vmrGroup, "Dims X/Y/Z");
    vmrXProperty = row(vmrGroup, "X");
    vmrYProperty = row(vmrGroup, "Y");
    vmrZProperty = row(vmrGroup, "Z");
    LxProperty *srfGroup = manager->addProperty(group, QStringLiteral("SRF Header"));
    srfTypeProperty = row(srfGroup, "Type");
    srfVerticesProperty = row(srfGroup, "No. of vertices");
    srfMeanNeighborsProperty = row(srfGroup, "Mean no. of neighbors");
    srfTrianglesProperty = row(srfGroup, "No. of triangles");
    srfEdgesProperty = row(srfGroup, "No. of edges");
    srfMeanEdgeLengthProperty = row(srfGroup, "Mean edge length");
    lxPropertyBrowser = newBrowser("alternate-background-color: rgb(50, 50, 60);");
    lxPropertyBrowser->addProperty(fileGroup);
    // The items for the VMR and SRF groups are kept, because collapsing or expanding a group needs
    // its browser item rather than its property.
    vmrGroupItem = lxPropertyBrowser->addProperty(vmrGroup);
    srfGroupItem = lxPropertyBrowser->addProperty(srfGroup);
    lxPropertyBrowser->setHeaderVisible(false);
    lxPropertyBrowser->setResizeMode(LxTreePropertyBrowser::Stretch);
    // The VMR and SRF groups start collapsed.
    lxPropertyBrowser->setExpanded(vmrGroupItem, false);
    lxPropertyBrowser->setExpanded(srfGroupItem, false);
    // A held arrow key moves the cross many times a second.
    crossRowsRepaint = new RepaintCoalescer(lxPropertyBrowser->treeWidget(), 100, this);

    fileGroup = manager->addProperty(group, QStringLiteral("File Properties"));
    dicomNameProperty = row(fileGroup, "Name");
    dicomFolderProperty = row(fileGroup, "Folder");
    dicomSizeProperty = row(fileGroup, "Size");
    LxProperty *dicomGroup = manager->addProperty(group, QStringLiteral("DICOM Header"));
    // One row per label, appended in array order.
    for (const char *label : kDicomRowLabels)
        dicomHeaderProperties.append(row(dicomGroup, label));
    dicomPropertyBrowser = newBrowser(
        "background: rgb(39, 39, 39); alternate-background-color: rgb(50, 55, 50);");
    dicomPropertyBrowser->addProperty(fileGroup);
    dicomPropertyBrowser->addProperty(dicomGroup);
    dicomPropertyBrowser->setHeaderVisible(false);
    // Unlike the picture browser, the LX and DICOM browsers stretch their columns to fill the
    // width.
    dicomPropertyBrowser->setResizeMode(LxTreePropertyBrowser::Stretch);
}

void LumiViewer::createMapPanel()
{
    // The group box is a child of the maps dock and becomes its widget at the end.
    auto *box = new QGroupBox(mapsDock);
    box->setObjectName(QStringLiteral("AvailableMapsGrpBx"));
    box->setStyleSheet(QStringLiteral("border: 0px; margin: 0px; padding 0px;"));
    auto *vbox = new QVBoxLayout(box);
    vbox->setObjectName(QStringLiteral("VBoxLayout"));
    vbox->setContentsMargins(0, 0, 0, 0);
    vbox->setSpacing(0);

    mapsList = new QListWidget(box);
    mapsList->setObjectName(QStringLiteral("AvailableMapsLsWdg"));
    mapsList->setAlternatingRowColors(false);
    // String-based connections are resolved at run time. meshViewer must already exist, which the
    // constructor ensures by building the viewers before createDocks.
    connect(mapsList, SIGNAL(itemClicked(QListWidgetItem *)), meshViewer,
            SLOT(clickedMap(QListWidgetItem *)));
    vbox->addWidget(mapsList);

    subMapsList = new QListWidget(box);
    subMapsList->setObjectName(QStringLiteral("AvailableSubMapsLsWdg"));
    subMapsList->setAlternatingRowColors(false);
    subMapsList->setStyleSheet(QStringLiteral("background-color: #202225;"));
    connect(subMapsList, SIGNAL(itemClicked(QListWidgetItem *)), meshViewer,
            SLOT(clickedSubMap(QListWidgetItem *)));
    vbox->addWidget(subMapsList);

    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("GridForMapControls"));
    grid->setContentsMargins(9, 9, 9, 9);
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(9);

    showPositiveCheckBox = new QCheckBox(QStringLiteral("Show positive values"), box);
    // Both signs are shown at first.
    showPositiveCheckBox->setChecked(true);
    showNegativeCheckBox = new QCheckBox(QStringLiteral("Show negative values"), box);
    showNegativeCheckBox->setChecked(true);
    grid->addWidget(showPositiveCheckBox, 0, 0);
    grid->addWidget(showNegativeCheckBox, 0, 1);

    auto *threshBox = new QHBoxLayout;
    threshBox->setObjectName(QStringLiteral("HBoxLyForThreshSpBx"));
    threshBox->addWidget(new QLabel(QStringLiteral("Threshold: "), box));
    thresholdSpinBox = new QDoubleSpinBox(box);
    // The threshold runs from 0 to 1000, with the spin box's default of two decimals.
    thresholdSpinBox->setRange(0.0, 1000.0);
    threshBox->addWidget(thresholdSpinBox);
    threshBox->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Fixed));
    grid->addLayout(threshBox, 1, 0);

    auto *clusterBox = new QHBoxLayout;
    clusterBox->setObjectName(QStringLiteral("HBoxLyForClusterSpBx"));
    clusterSizeCheckBox = new QCheckBox(QStringLiteral("Cluster size:"), box);
    // Cluster size starts unchecked at 0, within a range of 0 to 10000.
    clusterSizeCheckBox->setChecked(false);
    clusterBox->addWidget(clusterSizeCheckBox);
    clusterSizeSpinBox = new QSpinBox(box);
    clusterSizeSpinBox->setRange(0, 10000);
    clusterSizeSpinBox->setSingleStep(1);
    clusterSizeSpinBox->setValue(0);
    clusterBox->addWidget(clusterSizeSpinBox);
    clusterBox->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Fixed));
    grid->addLayout(clusterBox, 1, 1);
    vbox->addLayout(grid);

    // The slots are connected only after the initial values are set, so setting those values fires
    // none of them.
    connect(thresholdSpinBox, &QDoubleSpinBox::valueChanged, this,
            &LumiViewer::slotChangeThreshold);
    connect(clusterSizeCheckBox, &QCheckBox::clicked, this, &LumiViewer::slotEnableClusterSize);
    connect(clusterSizeSpinBox, &QSpinBox::valueChanged, this,
            &LumiViewer::slotChangeClusterSize);
    // Both sign check boxes share one slot. clicked fires only on user action, not on setChecked.
    connect(showPositiveCheckBox, &QCheckBox::clicked, this,
            &LumiViewer::slotShowPosNegMapValues);
    connect(showNegativeCheckBox, &QCheckBox::clicked, this,
            &LumiViewer::slotShowPosNegMapValues);

    // The box goes into the dock last, once its layouts are complete.
    mapsDock->setWidget(box);
}

BrowsingMode LumiViewer::currentBrowsingMode() const
{
    // Pictures win when several flags are set, then raw MRI data. With neither set, the mode is LX
    // files.
    if (showBitmaps)
        return PicturesMode;
    if (showRawMRIData)
        return RawMRIDataMode;
    return LXFilesMode;
}
