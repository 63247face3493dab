// The application-wide keys and full screen, in a real main window under
// Xvfb: keys are typed into the window as the window system delivers them,
// so they take the same way through the filter as a user's keys.

#include "guitestmain.h"

#include "coverflowbrowser.h"
#include "docvmp.h"
#include "docvmr.h"
#include "fixturefolder.h"
#include "lumiviewer.h"
#include "lxstinterfaces.h"
#include "viewers/meshoglviewer.h"
#include "viewers/volumeoglviewer.h"
#include "vmpwriter.h"
#include "vmrwriter.h"

#include <QAction>
#include <QDockWidget>
#include <QFileSystemModel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPointingDevice>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>

#include <memory>

namespace {

// Where the keyboard focus is when a key is typed.
enum Focus
{
    FavouriteWithRow,
    FavouriteWithoutRow,
    Tree,
    Strip,
    View,
};

// Records the key presses that reach a widget, the modifier keys' own
// presses left out.
struct KeySpy : QObject
{
    QList<int> keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt) keys.append(key);
        return false;
    }
};

// Pixels of a and b (same size) whose red or green differ by more than 8.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 8 || qAbs(qGreen(p) - qGreen(q)) > 8) ++count;
        }
    return count;
}

} // namespace

class TestKeyFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void keyTable_data();
    void keyTable();
    void removedFavouriteOnShow();
    void fontKeyUndoesTouchFont_data();
    void fontKeyUndoesTouchFont();
    void fullScreenRoundTrip_data();
    void fullScreenRoundTrip();
    void stripIconOnlyLeavesFullScreen();

private:
    std::unique_ptr<LumiViewer> openWindow(const QString &store = {});
    void type(LumiViewer &w, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    QString path(const char *relative) const { return m_root.filePath(relative); }

    FixtureFolder m_root;
};

void TestKeyFilter::initTestCase()
{
    QVERIFY(m_root.isValid());
    QDir root(m_root.path());
    for (const char *dir : {"strip", "fav1", "fav2", "tree", "head"})
        QVERIFY(root.mkpath(dir));
    // The picture gives the strip a cover in picture mode too.
    for (const char *file : {"strip/s1.vmr", "strip/s2.vmr", "strip/s3.vmr", "strip/s4.vmr",
                             "strip/p.png", "fav1/f.vmr", "fav2/g.vmr", "fav2/h.vmr", "tree/t.vmr"})
        m_root.write(file, QByteArray());
    // A head and a map file over it, which the view can show.
    m_root.write("head/head.vmr", writeVmr(syntheticHeadVolume(64)));
    m_root.write("head/head.vmp", writeVmp(sampleHeadVmp(64)));
}

// A shown, active window on the folder "strip" with its second cover
// current, favourites fav1 and fav2 (suite files) and the tree on "tree".
std::unique_ptr<LumiViewer> TestKeyFilter::openWindow(const QString &store)
{
    QDir::setCurrent(path("strip"));
    auto w = std::make_unique<LumiViewer>();
    w->storeFolder = store;
    w->favoriteFolders = {path("fav1"), path("fav2")};
    w->favoriteFolderModes = {3, 3};
    w->fillFavoriteFoldersList();
    w->currentFolder = path("strip");
    w->coverFlowBrowser->setCurrentCoverIndex(1);
    w->coverFlowBrowser->instructionVisible = false;
    w->directoryTree->setCurrentIndex(w->fileSystemModel->index(path("tree")));
    w->resize(1200, 750);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) return {};
    return w;
}

void TestKeyFilter::type(LumiViewer &w, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(w.windowHandle(), key, modifiers);
}

void TestKeyFilter::keyTable_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("reaches");   // the press arrives at the focus widget
    QTest::addColumn<int>("stripStep");  // change of the strip's current cover
    QTest::addColumn<int>("removed");    // favourite removed (row), or -1
    QTest::addColumn<QString>("opened"); // folder now on show, or empty

    const int none = Qt::NoModifier, shift = Qt::ShiftModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("favourites: Delete")
        << int(FavouriteWithRow) << int(Qt::Key_Delete) << none << false << 0 << 1 << QString();
    QTest::newRow("favourites: Backspace")
        << int(FavouriteWithRow) << int(Qt::Key_Backspace) << none << false << 0 << 1 << QString();
    QTest::newRow("favourites, no row: Delete")
        << int(FavouriteWithoutRow) << int(Qt::Key_Delete) << none << true << 0 << -1 << QString();
    QTest::newRow("favourites: Return")
        << int(FavouriteWithRow) << int(Qt::Key_Return) << none << false << 0 << -1 << "fav2";
    QTest::newRow("favourites, no row: Return")
        << int(FavouriteWithoutRow) << int(Qt::Key_Return) << none << true << 0 << -1 << QString();
    QTest::newRow("favourites: keypad Enter")
        << int(FavouriteWithRow) << int(Qt::Key_Enter) << keypad << true << 0 << -1 << QString();
    QTest::newRow("favourites: Shift+Left")
        << int(FavouriteWithRow) << int(Qt::Key_Left) << shift << false << -1 << -1 << QString();
    QTest::newRow("favourites: Shift+Plus")
        << int(FavouriteWithRow) << int(Qt::Key_Plus) << shift << false << 1 << -1 << QString();
    QTest::newRow("favourites, no row: Shift+PageDown")
        << int(FavouriteWithoutRow) << int(Qt::Key_PageDown) << shift << false << 1 << -1
        << QString();
    QTest::newRow("favourites: Down")
        << int(FavouriteWithRow) << int(Qt::Key_Down) << none << true << 0 << -1 << QString();
    QTest::newRow("favourites: Escape")
        << int(FavouriteWithRow) << int(Qt::Key_Escape) << none << true << 0 << -1 << QString();
    QTest::newRow("tree: Return") << int(Tree) << int(Qt::Key_Return) << none << false << 0 << -1
                                  << "tree";
    QTest::newRow("tree: keypad Enter")
        << int(Tree) << int(Qt::Key_Enter) << keypad << true << 0 << -1 << QString();
    QTest::newRow("tree: Shift+Right")
        << int(Tree) << int(Qt::Key_Right) << shift << false << 1 << -1 << QString();
    QTest::newRow("tree: Shift+PageUp")
        << int(Tree) << int(Qt::Key_PageUp) << shift << false << -1 << -1 << QString();
    QTest::newRow("tree: Shift+Minus")
        << int(Tree) << int(Qt::Key_Minus) << shift << false << -1 << -1 << QString();
    // Shift turns the main keyboard's "-" into "_".
    QTest::newRow("tree: Shift+Underscore")
        << int(Tree) << int(Qt::Key_Underscore) << shift << false << -1 << -1 << QString();
    QTest::newRow("favourites: Shift+Underscore")
        << int(FavouriteWithRow) << int(Qt::Key_Underscore) << shift << false << -1 << -1
        << QString();
    QTest::newRow("tree: Right") << int(Tree) << int(Qt::Key_Right) << none << true << 0 << -1
                                 << QString();
    QTest::newRow("tree: Delete") << int(Tree) << int(Qt::Key_Delete) << none << true << 0 << -1
                                  << QString();
    QTest::newRow("strip: Shift+Right")
        << int(Strip) << int(Qt::Key_Right) << shift << true << 1 << -1 << QString();
    QTest::newRow("strip: Return")
        << int(Strip) << int(Qt::Key_Return) << none << true << 0 << -1 << QString();
    QTest::newRow("strip: Delete")
        << int(Strip) << int(Qt::Key_Delete) << none << true << 0 << -1 << QString();
    // The view hands it on to the strip itself.
    QTest::newRow("view: Shift+Right")
        << int(View) << int(Qt::Key_Right) << shift << true << 1 << -1 << QString();
    QTest::newRow("view: Escape") << int(View) << int(Qt::Key_Escape) << none << true << 0 << -1
                                  << QString();
    // F resets the list font wherever the focus is and reaches no widget
    // (the strip's own F, the thumbnail frame, is thus never reached).
    QTest::newRow("favourites: F")
        << int(FavouriteWithRow) << int(Qt::Key_F) << none << false << 0 << -1 << QString();
    QTest::newRow("tree: Shift+F")
        << int(Tree) << int(Qt::Key_F) << shift << false << 0 << -1 << QString();
    QTest::newRow("strip: F") << int(Strip) << int(Qt::Key_F) << none << false << 0 << -1
                              << QString();
    QTest::newRow("view: Alt+F") << int(View) << int(Qt::Key_F) << int(Qt::AltModifier) << false
                                 << 0 << -1 << QString();
}

// Each key, typed with the focus in one place, is either taken by the window
// (and then reaches no widget) or left to the focused widget, and the window
// acts exactly once on what it takes: a favourite removed or opened, the
// tree's folder opened, the strip moved by one cover.
void TestKeyFilter::keyTable()
{
    QFETCH(int, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, reaches);
    QFETCH(int, stripStep);
    QFETCH(int, removed);
    QFETCH(QString, opened);

    auto w = openWindow();
    QVERIFY(w);
    QWidget *target = nullptr;
    switch (focus) {
    case FavouriteWithRow:
        w->favoritesList->setCurrentRow(1);
        target = w->favoritesList;
        break;
    case FavouriteWithoutRow:
        target = w->favoritesList;
        break;
    case Tree:
        target = w->directoryTree;
        break;
    case Strip:
        target = w->coverFlowBrowser;
        break;
    case View:
        // The strip's current volume is on show.
        target = w->volumeViewer;
        QCOMPARE(w->viewerStack->currentWidget(), target);
        break;
    }
    target->setFocus(Qt::OtherFocusReason);
    // A list that gets the focus makes its first row current.
    if (focus == FavouriteWithoutRow) w->favoritesList->setCurrentRow(-1);
    QVERIFY(target->hasFocus());
    if (focus == FavouriteWithoutRow) QCOMPARE(w->favoritesList->currentRow(), -1);
    const QStringList favourites = w->favoriteFolders;
    KeySpy spy;
    target->installEventFilter(&spy);

    type(*w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(spy.keys, reaches ? QList<int>{key} : QList<int>{});
    QStringList expected = favourites;
    if (removed >= 0) expected.removeAt(removed);
    QCOMPARE(w->favoriteFolders, expected);
    QCOMPARE(w->favoritesList->count(), expected.size());
    const QString folder = path(qPrintable(opened.isEmpty() ? QStringLiteral("strip") : opened));
    QCOMPARE(w->currentFolder, folder);
    QCOMPARE(w->coverFlowBrowser->coverCount(),
             int(QDir(folder).entryList({"*.vmr"}, QDir::Files).size()));
    QCOMPARE(w->coverFlowBrowser->currentCoverIndex, opened.isEmpty() ? 1 + stripStep : 0);
    QVERIFY(!w->fullScreen);
    QVERIFY(w->coverFlowBrowser->drawThumbnailFrame);
}

// Deleting the favourite whose folder is on show leaves the strip as it is;
// deleting the last favourite stores an empty list, so the removed
// favourites do not come back at the next start.
void TestKeyFilter::removedFavouriteOnShow()
{
    QTemporaryDir store;
    QVERIFY(store.isValid());
    auto w = openWindow(store.path());
    QVERIFY(w);
    w->favoritesList->setFocus(Qt::OtherFocusReason);
    w->favoritesList->setCurrentRow(0);
    type(*w, Qt::Key_Return);
    QCOMPARE(w->currentFolder, path("fav1"));
    const QStringList covers = w->coverFlowBrowser->coverFilePaths;

    type(*w, Qt::Key_Delete);
    QCOMPARE(w->favoriteFolders, QStringList{path("fav2")});
    QCOMPARE(w->currentFolder, path("fav1"));
    QCOMPARE(w->coverFlowBrowser->coverFilePaths, covers);

    w->favoritesList->setCurrentRow(0);
    type(*w, Qt::Key_Backspace);
    QCOMPARE(w->favoritesList->count(), 0);
    w.reset();

    LumiViewer next;
    next.storeFolder = store.path();
    next.defaultFavoriteFolder = path("fav1");
    next.loadFavoriteFolders();
    QVERIFY(next.favoriteFolders.isEmpty());
}

void TestKeyFilter::fontKeyUndoesTouchFont_data()
{
    QTest::addColumn<double>("points"); // the application font's size; 0: 13 pixels
    QTest::addColumn<QString>("sheet");
    QTest::newRow("10 points") << 10.0 << "font-size: 10pt;";
    QTest::newRow("9.5 points") << 9.5 << "font-size: 9.5pt;";
    QTest::newRow("4 points") << 4.0 << "font-size: 4pt;";
    QTest::newRow("3.5 points") << 3.5 << "font-size: 8.25pt;";
    QTest::newRow("13 pixels") << 0.0 << "font-size: 8.25pt;";
}

// A touch on the mesh view enlarges the side lists' font for fingers; F,
// typed wherever the focus is, sets it back to the application font's size
// (8.25 points when that font has no point size worth the name).
void TestKeyFilter::fontKeyUndoesTouchFont()
{
    QFETCH(double, points);
    QFETCH(QString, sheet);
    const QFont saved = QApplication::font();
    const auto restore = qScopeGuard([&saved] { QApplication::setFont(saved); });
    QFont font = saved;
    if (points > 0)
        font.setPointSizeF(points);
    else
        font.setPixelSize(13);
    QApplication::setFont(font);

    auto w = openWindow();
    QVERIFY(w);
    w->viewerStack->setCurrentWidget(w->meshViewer);
    static QPointingDevice *screen =
        QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    QTest::touchEvent(w->meshViewer, screen).press(0, QPoint(50, 50));
    QTest::touchEvent(w->meshViewer, screen).release(0, QPoint(50, 50));
    QWidget *lists[] = {w->favoritesList, w->directoryTree, w->mapsList, w->subMapsList};
    for (QWidget *list : lists)
        QCOMPARE(list->styleSheet(), QStringLiteral("font-size: 11pt;"));

    w->meshViewer->setFocus(Qt::OtherFocusReason);
    type(*w, Qt::Key_F);
    for (QWidget *list : lists)
        QCOMPARE(list->styleSheet(), sheet);
}

void TestKeyFilter::fullScreenRoundTrip_data()
{
    QTest::addColumn<bool>("pictureMode");   // the map dock is then out of the window
    QTest::addColumn<bool>("treeClosed");    // closed by the user beforehand
    QTest::addColumn<bool>("toolBarHidden"); // hidden by the user beforehand
    QTest::addColumn<QString>("leaveBy");

    QTest::newRow("Escape") << false << false << false << "Escape";
    QTest::newRow("Ctrl+F, tree closed") << false << true << false << "Ctrl+F";
    QTest::newRow("pictures, Escape") << true << false << false << "Escape";
    QTest::newRow("pictures, strip icon") << true << true << false << "icon";
    QTest::newRow("tool bar hidden, Escape") << false << false << true << "Escape";
    QTest::newRow("tool bar hidden, strip icon") << false << true << true << "icon";
    QTest::newRow("tool bar hidden, Ctrl+F") << false << false << true << "Ctrl+F";
}

// Ctrl+F (the action's shortcut) enters full screen: tool bar, docks and
// menu bar go, the strip shows its full-screen icon instead of the counter.
// Escape, Ctrl+F (now the filter's, the action being hidden) and a click on
// the strip's icon each leave it, bringing back exactly what was visible
// and the menu bar.
void TestKeyFilter::fullScreenRoundTrip()
{
    QFETCH(bool, pictureMode);
    QFETCH(bool, treeClosed);
    QFETCH(bool, toolBarHidden);
    QFETCH(QString, leaveBy);

    auto w = openWindow();
    QVERIFY(w);
    if (pictureMode) w->imagesAction->trigger();
    if (treeClosed) w->directoryTreeDock->close();
    if (toolBarHidden) w->viewModeToolBar->toggleViewAction()->trigger();
    QCOMPARE(w->viewModeToolBar->isVisible(), !toolBarHidden);
    QDockWidget *docks[] = {w->favoritesDock, w->directoryTreeDock, w->propertiesDock, w->mapsDock};
    QList<bool> visible;
    for (QDockWidget *dock : docks)
        visible.append(dock->isVisible());
    QCOMPARE(visible, (QList<bool>{true, !treeClosed, true, !pictureMode}));
    CoverFlowBrowser *strip = w->coverFlowBrowser;
    strip->setFocus(Qt::OtherFocusReason);
    strip->instructionVisible = false;

    // Escape outside full screen is the strip's.
    KeySpy spy;
    strip->installEventFilter(&spy);
    type(*w, Qt::Key_Escape);
    QCOMPARE(spy.keys, QList<int>{Qt::Key_Escape});
    QVERIFY(!w->fullScreen);

    // With the tool bar hidden its action's shortcut is off: the filter
    // takes Ctrl+F.
    type(*w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->fullScreen);
    QVERIFY(w->windowState() & Qt::WindowFullScreen);
    QVERIFY(w->viewModeToolBar->isHidden());
    for (QDockWidget *dock : docks)
        QVERIFY(dock->isHidden());
    QVERIFY(w->menuBar()->isHidden());
    // The top right corner of the strip holds the icon, drawn over black.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QImage frame = strip->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QImage icon(33, 33, QImage::Format_RGB32);
    icon.fill(Qt::black);
    {
        QPainter painter(&icon);
        painter.drawImage(QPoint(0, 1), QImage(QStringLiteral(":/resources/Fullscreen3_32.png")));
    }
    QCOMPARE(differingPixels(frame.copy(frame.width() - 33, 0, 33, 33), icon), 0);

    if (leaveBy == QLatin1String("Escape")) {
        type(*w, Qt::Key_Escape);
    } else if (leaveBy == QLatin1String("Ctrl+F")) {
        type(*w, Qt::Key_F, Qt::ControlModifier);
    } else {
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 10, 5));
    }
    QVERIFY(!w->fullScreen);
    QVERIFY(!(w->windowState() & Qt::WindowFullScreen));
    QCOMPARE(w->viewModeToolBar->isVisible(), !toolBarHidden);
    QVERIFY(w->menuBar()->isVisible());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(docks[i]->isVisible(), visible.at(i));
    QVERIFY(w->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), w.get());
    // Neither way of leaving went on to the strip.
    QCOMPARE(spy.keys, QList<int>{Qt::Key_Escape});
}

// A click on the strip's icon only leaves full screen: its release picks no
// cover, so the volume on show is not loaded again and keeps its chosen map,
// its cross and its zoom.
void TestKeyFilter::stripIconOnlyLeavesFullScreen()
{
    auto w = openWindow();
    QVERIFY(w);
    const QModelIndex folder = w->fileSystemModel->index(path("head"));
    QVERIFY(QMetaObject::invokeMethod(w.get(), "clickedFolder", Q_ARG(QModelIndex, folder)));
    VolumeOGLViewer *view = w->volumeViewer;
    QCOMPARE(w->viewerStack->currentWidget(), view);
    auto *volumes = qobject_cast<DocVMRInterface *>(w->coreObject);
    QVERIFY(volumes && volumes->numberOfVMRs() == 1);
    DocVMR *volume = volumes->getVMR(0);
    QCOMPARE(w->mapsList->count(), 1);
    QListWidget *maps = w->mapsList;
    QTest::mouseClick(maps->viewport(), Qt::LeftButton, {},
                      maps->visualItemRect(maps->item(0)).center());
    QVERIFY(volume->displayMaps);
    w->subMapsList->setCurrentRow(1);
    view->clickedSubMap(nullptr);
    QCOMPARE(volume->displayMaps->selectedMaps.first(), 1);
    view->crossX = 10;
    view->crossY = 20;
    view->crossZ = 30;
    view->zoom = 2.5;
    view->rebuildSliceView(true, view->showLabels, view->showCrossLines);

    CoverFlowBrowser *strip = w->coverFlowBrowser;
    QSignalSpy inspected(strip, &CoverFlowBrowser::LXFileForInspectionChanged);
    type(*w, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->fullScreen);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 10, 5));
    QVERIFY(!w->fullScreen);

    QCOMPARE(inspected.count(), 0);
    QCOMPARE(strip->currentCoverIndex, 0);
    QCOMPARE(volumes->getVMR(0), volume);
    QVERIFY(volume->displayMaps);
    QCOMPARE(volume->displayMaps->selectedCount, 1);
    QCOMPARE(volume->displayMaps->selectedMaps.first(), 1);
    QCOMPARE(w->subMapsList->currentRow(), 1);
    QCOMPARE(QList<int>({view->crossX, view->crossY, view->crossZ}), QList<int>({10, 20, 30}));
    QCOMPARE(view->zoom, 2.5);
}

LX_GUI_TEST_MAIN(TestKeyFilter)
#include "tst_keyfilter.moc"
