/*
 * Widget tests of the LumiViewer main window, built in the test process itself. At start the
 * constructor lists the current directory. So initTestCase fills a temporary folder with two suite
 * files, a picture and a folder that has a suite suffix, and makes it current. Each slot builds
 * its own window and reads its public members: tool bar, splitter and viewer stack, docks,
 * property rows, map controls, starting mode, store folders, and closing. A last slot runs a
 * separate program built without the core. The two helpers in the anonymous namespace read a
 * property browser's tree by item text.
 */
#include "guitestmain.h"

#include "coverflowbrowser.h"
#include "lumiviewer.h"
#include "lxpropertybrowser.h"
#include "lxstcore.h"
#include "viewers/imageoglviewer.h"
#include "viewers/meshoglviewer.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/volumeoglviewer.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLayout>
#include <QListWidget>
#include <QPluginLoader>
#include <QPointer>
#include <QProcess>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Labels of a browser's tree: "Group" for groups, "Group/Row" for rows.
QStringList rowsOf(LxTreePropertyBrowser *browser)
{
    // Groups are top-level items and rows are their children, with labels in column 0. Each
    // group's rows follow it, so the list order matches the tree order.
    QStringList rows;
    QTreeWidget *tree = browser->treeWidget();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = tree->topLevelItem(i);
        rows << group->text(0);
        for (int j = 0; j < group->childCount(); ++j)
            rows << group->text(0) + "/" + group->child(j)->text(0);
    }
    return rows;
}

bool groupExpanded(LxTreePropertyBrowser *browser, const QString &name)
{
    QTreeWidget *tree = browser->treeWidget();
    // The first group with that label decides the result. If no group has the label, the function
    // returns false, the same as a collapsed group.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == name)
            return tree->topLevelItem(i)->isExpanded();
    return false;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void coreIsTheStaticPlugin();
    void toolBar();
    void docksAndWidgets();
    void propertyRows();
    void mapPanel();
    void initialSuiteFileMode();
    void storeFolders_data();
    void storeFolders();
    void closeWithNothingToSaveWritesNothing();
    void missingCoreEndsWithExitCode1();

private:
    // Kept for the whole run, so the current directory set in initTestCase stays valid.
    // QTemporaryDir deletes the folder when the test object goes.
    QTemporaryDir m_workDir;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(m_workDir.isValid());
    // The first listing is of the current directory: give it a known
    // content (a mesh, a volume, a picture and a folder).
    QDir dir(m_workDir.path());
    // Empty files are enough, because the listing goes by name and suffix alone. The upper-case
    // .VMR checks that suffixes match in any case, and c.png must be left out in suite-file mode.
    for (const char *name : {"b.VMR", "a.srf", "c.png"}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A folder with a suite suffix, which a files-only listing must leave out.
    QVERIFY(dir.mkdir("sub.vmr"));
    QVERIFY(QDir::setCurrent(m_workDir.path()));
}

// The window finds the core among the static plug-ins and owns it.
void TestMainWindow::coreIsTheStaticPlugin()
{
    // staticInstances gives one object per linked static plug-in, and the core is expected first.
    const QObjectList instances = QPluginLoader::staticInstances();
    QVERIFY(!instances.isEmpty());
    QVERIFY(qobject_cast<LXSTCore *>(instances.first()));
    auto *w = new LumiViewer;
    // The window must use that same instance rather than make its own.
    QCOMPARE(w->coreObject, instances.first());
    QPointer<QObject> core = w->coreObject;
    delete w;
    // The core dies with the window, which shows the window owns it.
    QVERIFY(!core);
}

// Tool bar: LX Data, MRI Data, Images, separator, Load in LX, spacer, Full
// Screen; top area only, fixed.
void TestMainWindow::toolBar()
{
    LumiViewer w;
    QToolBar *bar = w.viewModeToolBar;
    QCOMPARE(bar->windowTitle(), QStringLiteral("View Mode Toolbar"));
    const QList<QAction *> actions = bar->actions();
    // Seven actions, because the spacer widget also counts as an action.
    QCOMPARE(actions.size(), 7);
    QCOMPARE(actions[0], w.lxDataAction);
    QCOMPARE(actions[1], w.mriDataAction);
    QCOMPARE(actions[2], w.imagesAction);
    QVERIFY(actions[3]->isSeparator());
    QCOMPARE(actions[4], w.loadInLXAction);
    // widgetForAction gives back the spacer widget. Its Expanding policy takes up the free width,
    // so Full Screen sits at the far right.
    QWidget *spacer = bar->widgetForAction(actions[5]);
    QVERIFY(spacer);
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(actions[6], w.fullScreenAction);
    QCOMPARE(bar->allowedAreas(), Qt::TopToolBarArea);
    QVERIFY(!bar->isFloatable());
    QVERIFY(!bar->isMovable());
    QCOMPARE(w.toolBarArea(bar), Qt::TopToolBarArea);
    QCOMPARE(w.iconSize(), QSize(42, 42));

    QCOMPARE(w.imagesAction->text(), QStringLiteral("Images"));
    QCOMPARE(w.imagesAction->statusTip(), QStringLiteral("Show images"));
    QCOMPARE(w.mriDataAction->statusTip(), QStringLiteral("Show raw MRI data files"));
    QCOMPARE(w.lxDataAction->statusTip(), QStringLiteral("Show Lumivox data"));
    QCOMPARE(w.loadInLXAction->statusTip(), QStringLiteral("Load in Lumivox Studio"));
    QVERIFY(w.imagesAction->isCheckable() && w.mriDataAction->isCheckable()
            && w.lxDataAction->isCheckable());
    // The three mode actions toggle; Load in LX is a one-shot command, so it does not.
    QVERIFY(!w.loadInLXAction->isCheckable());
    QCOMPARE(w.fullScreenAction->text(), QStringLiteral("Full Screen"));
    QCOMPARE(w.fullScreenAction->shortcut(), QKeySequence("Ctrl+F"));
    QVERIFY(!w.fullScreenAction->icon().isNull());
    QVERIFY(!w.windowIcon().isNull());
    QCOMPARE(w.windowTitle(), QStringLiteral("Lumivox Viewer"));
    // With WA_DeleteOnClose, close() deletes the window, which closeWithNothingToSaveWritesNothing
    // relies on.
    QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));
}

void TestMainWindow::docksAndWidgets()
{
    LumiViewer w;
    QCOMPARE(w.centralWidget(), w.mainSplitter);
    QCOMPARE(w.mainSplitter->objectName(), QStringLiteral("mainWindowSplitter"));
    // A vertical splitter puts the cover flow above the viewer stack.
    QCOMPARE(w.mainSplitter->orientation(), Qt::Vertical);
    QCOMPARE(w.mainSplitter->handleWidth(), 3);
    QCOMPARE(w.mainSplitter->widget(0), w.coverFlowBrowser);
    QCOMPARE(w.mainSplitter->widget(1), w.viewerStack);
    // Stack pages: 0 picture, 1 mesh, 2 volume, 3 raw data. initialSuiteFileMode expects page 1.
    QCOMPARE(w.viewerStack->widget(0), w.imageViewer);
    QCOMPARE(w.viewerStack->widget(1), w.meshViewer);
    QCOMPARE(w.viewerStack->widget(2), w.volumeViewer);
    QCOMPARE(w.viewerStack->widget(3), w.rawMRIViewer);
    // Every viewer points back to the window and to the shared cover-flow browser.
    for (OGLViewerBase *v : QList<OGLViewerBase *>{w.imageViewer, w.meshViewer, w.volumeViewer,
                                                   w.rawMRIViewer}) {
        QCOMPARE(v->mainWindow, &w);
        QCOMPARE(v->browser, w.coverFlowBrowser);
    }

    struct DockCase {
        QDockWidget *dock;
        const char *title;
        QWidget *content;
        Qt::DockWidgetArea area;
    };
    const DockCase docks[] = {
        {w.favoritesDock, "Favorite Folders", w.favoritesList, Qt::LeftDockWidgetArea},
        {w.directoryTreeDock, "Directory Tree", w.directoryTree, Qt::LeftDockWidgetArea},
        {w.propertiesDock, "Properties", w.lxPropertyBrowser, Qt::RightDockWidgetArea},
        {w.mapsDock, "Available Maps", w.mapsDock->widget(), Qt::RightDockWidgetArea},
    };
    for (const DockCase &c : docks) {
        QCOMPARE(c.dock->windowTitle(), QLatin1String(c.title));
        QCOMPARE(c.dock->widget(), c.content);
        // Every dock may move to either side, but each starts in the area listed.
        QCOMPARE(c.dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        QCOMPARE(w.dockWidgetArea(c.dock), c.area);
    }
    QCOMPARE(w.favoritesDock->focusPolicy(), Qt::StrongFocus);

    QCOMPARE(w.favoritesList->objectName(), QStringLiteral("FavoriteFoldersLsWdg"));
    QCOMPARE(w.favoritesList->dragDropMode(), QAbstractItemView::InternalMove);
    QCOMPARE(w.favoritesList->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(w.favoritesList->showDropIndicator());

    // Directories and drives only, without "." and ".."; files are left to the cover flow.
    QCOMPARE(w.fileSystemModel->filter(), QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    QCOMPARE(w.directoryTree->model(), w.fileSystemModel);
    QVERIFY(w.directoryTree->isHeaderHidden());
    QVERIFY(w.directoryTree->isAnimated());
    // Only the name column stays visible.
    for (int c : {1, 2, 3})
        QVERIFY(w.directoryTree->isColumnHidden(c));
    QVERIFY(!w.directoryTree->isColumnHidden(0));
    // Only the start and end of the window's style sheet are checked.
    QVERIFY(w.styleSheet().startsWith("QToolBar { border-width: 0px;"));
    QVERIFY(w.styleSheet().endsWith("QScrollBar:horizontal {background: rgb(60, 120, 190);}"));
}

// Three browsers, 7 groups and 44 rows, every value empty; the suite-file
// browser's header groups start collapsed. (Started in an empty folder: the
// start listing fills the rows of its first file.)
void TestMainWindow::propertyRows()
{
    // Nothing can be listed from an empty current folder, so no file fills the rows. The fixture
    // folder is made current again straight after construction for the later tests.
    QTemporaryDir empty;
    QVERIFY(QDir::setCurrent(empty.path()));
    LumiViewer w;
    QVERIFY(QDir::setCurrent(m_workDir.path()));
    QCOMPARE(rowsOf(w.picturePropertyBrowser),
             (QStringList{"File Properties", "File Properties/Name", "File Properties/Folder",
                          "File Properties/Size", "Image Properties", "Image Properties/Width:",
                          "Image Properties/Height:"}));
    QCOMPARE(rowsOf(w.lxPropertyBrowser),
             (QStringList{"File Properties", "File Properties/Name", "File Properties/Folder",
                          "File Properties/Size", "VMR Info / Talairach Coords",
                          "VMR Info / Talairach Coords/Dims X/Y/Z",
                          "VMR Info / Talairach Coords/X", "VMR Info / Talairach Coords/Y",
                          "VMR Info / Talairach Coords/Z", "SRF Header", "SRF Header/Type",
                          "SRF Header/No. of vertices", "SRF Header/Mean no. of neighbors",
                          "SRF Header/No. of triangles", "SRF Header/No. of edges",
                          "SRF Header/Mean edge length"}));
    const QStringList dicom = rowsOf(w.dicomPropertyBrowser);
    // The file group and its three rows give 4 entries, the DICOM group gives 1 more, and then
    // come 23 header rows. So index 5 is the first header row.
    QCOMPARE(dicom.size(), 4 + 1 + 23);
    QCOMPARE(dicom.at(5), QStringLiteral("DICOM Header/No. of rows"));
    QCOMPARE(dicom.last(), QStringLiteral("DICOM Header/Byte order"));
    // The window keeps one property per DICOM header row.
    QCOMPARE(w.dicomHeaderProperties.size(), 23);

    for (LxTreePropertyBrowser *b :
         {w.picturePropertyBrowser, w.lxPropertyBrowser, w.dicomPropertyBrowser}) {
        QVERIFY(!b->isHeaderVisible());
        QTreeWidget *tree = b->treeWidget();
        // Column 1 holds each row's value.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                QCOMPARE(tree->topLevelItem(i)->child(j)->text(1), QString());
    }
    QVERIFY(groupExpanded(w.lxPropertyBrowser, "File Properties"));
    QVERIFY(!groupExpanded(w.lxPropertyBrowser, "VMR Info / Talairach Coords"));
    QVERIFY(!groupExpanded(w.lxPropertyBrowser, "SRF Header"));
    // The two header groups are checked both by tree item and through the browser's own item
    // handles, and both must agree that the group is collapsed.
    QVERIFY(!w.lxPropertyBrowser->isExpanded(w.vmrGroupItem));
    QVERIFY(!w.lxPropertyBrowser->isExpanded(w.srfGroupItem));
    QCOMPARE(w.lxPropertyBrowser->resizeMode(), LxTreePropertyBrowser::Stretch);
    QCOMPARE(w.dicomPropertyBrowser->resizeMode(), LxTreePropertyBrowser::Stretch);
    QCOMPARE(w.lxPropertyBrowser->styleSheet(),
             QStringLiteral("alternate-background-color: rgb(50, 50, 60);"));

    // Rows show what is written into them.
    w.lxNameProperty->setValue(QStringLiteral("brain.vmr"));
    // Child 0 of group 0 is the Name row, and setValue shows in its value column.
    QCOMPARE(w.lxPropertyBrowser->treeWidget()->topLevelItem(0)->child(0)->text(1),
             QStringLiteral("brain.vmr"));
}

void TestMainWindow::mapPanel()
{
    LumiViewer w;
    // The maps dock's widget is the group box that holds both lists and all the controls.
    QWidget *box = w.mapsDock->widget();
    QCOMPARE(box->objectName(), QStringLiteral("AvailableMapsGrpBx"));
    QCOMPARE(box->layout()->objectName(), QStringLiteral("VBoxLayout"));
    QCOMPARE(w.mapsList->objectName(), QStringLiteral("AvailableMapsLsWdg"));
    QCOMPARE(w.subMapsList->objectName(), QStringLiteral("AvailableSubMapsLsWdg"));
    QCOMPARE(w.subMapsList->styleSheet(), QStringLiteral("background-color: #202225;"));
    // Layouts are found among the box's children by object name.
    QVERIFY(box->findChild<QGridLayout *>("GridForMapControls"));
    QVERIFY(box->findChild<QHBoxLayout *>("HBoxLyForThreshSpBx"));
    QVERIFY(box->findChild<QHBoxLayout *>("HBoxLyForClusterSpBx"));

    // The threshold box holds 0 to 1000 with two decimals, and the cluster box holds 0 to 10000.
    // Both start at 0.
    QCOMPARE(w.thresholdSpinBox->minimum(), 0.0);
    QCOMPARE(w.thresholdSpinBox->maximum(), 1000.0);
    QCOMPARE(w.thresholdSpinBox->decimals(), 2);
    QCOMPARE(w.thresholdSpinBox->value(), 0.0);
    QCOMPARE(w.clusterSizeSpinBox->minimum(), 0);
    QCOMPARE(w.clusterSizeSpinBox->maximum(), 10000);
    QCOMPARE(w.clusterSizeSpinBox->value(), 0);
    QVERIFY(!w.clusterSizeCheckBox->isChecked());
    QCOMPARE(w.clusterSizeCheckBox->text(), QStringLiteral("Cluster size:"));
    // Both sign boxes start checked.
    QVERIFY(w.showPositiveCheckBox->isChecked());
    QVERIFY(w.showNegativeCheckBox->isChecked());
    QCOMPARE(w.showPositiveCheckBox->text(), QStringLiteral("Show positive values"));
    QCOMPARE(w.showNegativeCheckBox->text(), QStringLiteral("Show negative values"));
}

// The constructor ends in suite-file mode with the current directory listed:
// files only, the two suites' suffixes in any case, sorted without regard to
// case.
void TestMainWindow::initialSuiteFileMode()
{
    LumiViewer w;
    QVERIFY(w.showLXFiles && !w.showBitmaps && !w.showRawMRIData);
    QVERIFY(w.lxDataAction->isChecked());
    QVERIFY(!w.imagesAction->isChecked() && !w.mriDataAction->isChecked());
    // Page 1 is the mesh viewer, as the stack order above gives.
    QCOMPARE(w.viewerStack->currentIndex(), 1);
    // In suite-file mode the properties dock shows the suite browser.
    QCOMPARE(w.propertiesDock->widget(), w.lxPropertyBrowser);
    QVERIFY(!w.mapsDock->isHidden());
    QVERIFY(!w.thumbnailTimer->isActive());
    QVERIFY(!w.fullScreen);
    QCOMPARE(w.inputDeviceMode, 0);
    QVERIFY(w.currentFolder.isEmpty());
    QVERIFY(w.favoriteFolders.isEmpty());
    QVERIFY(w.coverFlowBrowser->drawThumbnailFrame);
    QVERIFY(w.currentDir.isAbsolute());

    // Both sides are made canonical, because the temporary path may go through symbolic links or
    // be stored in another form.
    const QString dir = QDir(m_workDir.path()).canonicalPath();
    // Only the two suite files are listed, with a.srf before b.VMR because case is ignored in
    // sorting. The picture and the folder are left out.
    QStringList expected{dir + "/a.srf", dir + "/b.VMR"};
    QStringList actual;
    for (const QString &p : std::as_const(w.coverFlowBrowser->coverFilePaths))
        actual << QFileInfo(p).canonicalFilePath();
    QCOMPARE(actual, expected);
    QCOMPARE(w.coverFlowBrowser->currentCoverIndex, 0);
    // The first cover image is 256 by 256.
    QCOMPARE(w.coverFlowBrowser->coverImages.first().size(), QSize(256, 256));
}

void TestMainWindow::storeFolders_data()
{
    QTest::addColumn<bool>("withDocuments");
    QTest::newRow("documents folder") << true;
    QTest::newRow("no documents folder") << false;
}

// With a documents folder the store is <Documents>/LXViewerStore/
// LXViewerFolderData; without one it sits in the program's folder.
void TestMainWindow::storeFolders()
{
    QFETCH(bool, withDocuments);
    QTemporaryDir home;
    QTemporaryDir program;
    QVERIFY(home.isValid() && program.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    // Saved so they can be restored. With both variables pointing into the fresh home, the
    // documents folder is looked up under the temporary home.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    // Only the "documents folder" row creates Documents.
    if (withDocuments)
        QVERIFY(QDir(home.path()).mkdir("Documents"));

    LumiViewer w;
    // The program folder is passed in explicitly rather than taken from the running test binary.
    setUpViewerFolders(&w, program.path());
    // Restored before any compare, because a failing QCOMPARE returns at once and would otherwise
    // leave the environment changed.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);

    QCOMPARE(w.applicationFolder, program.path());
    QCOMPARE(w.defaultFavoriteFolder, program.path() + "/ViewerData");
    const QString expected = withDocuments
                                 ? home.path() + "/Documents/LXViewerStore/LXViewerFolderData"
                                 : program.path() + "/LXViewerFolderData";
    QCOMPARE(w.storeFolder, expected);
    QVERIFY(QFileInfo(expected).isDir());
    // The LXViewerStore level exists only when a documents folder does.
    QCOMPARE(QFileInfo(home.path() + "/Documents/LXViewerStore").isDir(), withDocuments);
    // The default favourite folder is named but not created.
    QVERIFY(!QFileInfo(program.path() + "/ViewerData").exists());
}

// Closing a window that never opened a folder and has no favourites writes
// no store file; the core is deleted all the same.
void TestMainWindow::closeWithNothingToSaveWritesNothing()
{
    QTemporaryDir store;
    auto *w = new LumiViewer;
    // Redirected to an empty folder, so any file written on close would show up below.
    w->storeFolder = store.path();
    QPointer<QObject> core = w->coreObject;
    // Becomes null once the window is deleted.
    QPointer<LumiViewer> guard = w;
    w->show();
    // Shown and exposed, so close() takes the path of a real window.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->close();
    // Deletion on close is deferred to the event loop, so QTRY_VERIFY runs events until the window
    // is gone.
    QTRY_VERIFY(!guard);
    QVERIFY(!core);
    // QDir::Hidden makes dot-files count too.
    QCOMPARE(QDir(store.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// Without the core the window says so and the process ends with exit code 1
// before any window is shown.
void TestMainWindow::missingCoreEndsWithExitCode1()
{
    QProcess p;
    // Separate channels, so standard output alone can be searched for the message.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // LX_NOCORE_PROGRAM names a separate build of the program that has no core plug-in.
    p.start(QStringLiteral(LX_NOCORE_PROGRAM), {});
    // Allows up to 60 seconds for start-up and exit.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QByteArray out = p.readAllStandardOutput();
    QVERIFY2(out.contains("LX Viewer|Error - can not access LXSTCore"), out.constData());
    // If the window-built line is absent, the program ended before it built a window.
    QVERIFY(!out.contains("window built"));
}

LX_GUI_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
