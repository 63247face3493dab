// The cover-flow strip as a widget: its store, the signals it emits and
// when, its input by mouse, keys, touch and gestures, and a rendered frame.

#include "guitestmain.h"

#include "coverflowbrowser.h"
#include "coverflowpictures.h"
#include "lumiviewer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimeLine>
#include <QTimer>

namespace {

enum class Action
{
    NewIndex,
    SameIndex,
    IndexBelowZero,
    IndexPastEnd,
    StepNext,
    KeyRight,
    KeyMinus,
    KeyReturn,
    KeyEnter,
    DragTwoStepsAndRelease,
    Flick,
    SwipeRight,
    SwipeLeft,
    ClickOtherCover,
    ClickCurrentCover,
    DoubleClick,
};

} // namespace

Q_DECLARE_METATYPE(Action)

class TestCoverFlowBrowser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void placeholders();
    void placeholdersShareOnePicture();
    void framesCoverEverySide_data();
    void framesCoverEverySide();
    void modeChoosesTheSignal_data();
    void modeChoosesTheSignal();
    void emitTable_data();
    void emitTable();
    void wrapAroundSettlesWithOneInspection();
    void atRestSignalComesAfterThePaint();
    void emptiedDuringSettleEndsAfterRefill();
    void drag_data();
    void drag();
    void releaseTiming_data();
    void releaseTiming();
    void flickFrames();
    void rightClickPicks_data();
    void rightClickPicks();
    void fullScreenCornerTogglesWithoutDrag();
    void keysOnEmptyStrip();
    void toggleKeys();
    void touchDeviceChoosesOverlay();
    void multiTouchRules();
    void pinchResizesSplitter();
    void swipeUpCollapsesStrip();
    void panSetsCursor();
    void renderedFrame();
    void fullScreenShowsIconInsteadOfCounter();

private:
    void fill(int count, int current);
    void waitForRest();
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons);
    void press(QPoint pos) { mouse(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    void move(QPoint pos) { mouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint pos) { mouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, {}); }
    void key(int code);

    QTemporaryDir m_workDir;
    LumiViewer *m_window = nullptr;
    // A strip of its own, top level at a known size, reading the window's
    // mode flags; the window's own strip stays connected to the window.
    CoverFlowBrowser *m_strip = nullptr;
    qint64 m_now = 0;
};

void TestCoverFlowBrowser::initTestCase()
{
    // The window lists the current directory at construction: keep it
    // empty so its own strip holds nothing.
    QVERIFY(m_workDir.isValid());
    QVERIFY(QDir::setCurrent(m_workDir.path()));
    m_window = new LumiViewer;
    m_window->resize(1200, 750);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestCoverFlowBrowser::cleanupTestCase()
{
    delete m_window;
}

void TestCoverFlowBrowser::init()
{
    m_window->showBitmaps = false;
    m_window->showRawMRIData = false;
    m_window->showLXFiles = true;
    m_window->fullScreen = false;
    m_window->inputDeviceMode = 0;

    m_strip = new CoverFlowBrowser(m_window);
    m_strip->setParent(nullptr);
    m_strip->resize(700, 356);
    m_strip->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_strip));
    QCOMPARE(m_strip->dragStep, 356 / 30 + 10);
    m_now = 100000;
    m_strip->clock = [this] { return m_now; };
    m_strip->dragClock = 0;
}

void TestCoverFlowBrowser::cleanup()
{
    delete m_strip;
    m_strip = nullptr;
}

void TestCoverFlowBrowser::fill(int count, int current)
{
    for (int i = 0; i < count; ++i)
        m_strip->addEmptyCover(QStringLiteral("/data/f%1.vmr").arg(i));
    m_strip->setCurrentCoverIndex(current);
}

void TestCoverFlowBrowser::waitForRest()
{
    QTRY_VERIFY(!m_strip->animating);
    // Let the queued at-rest signal and a few more timer periods pass.
    QTest::qWait(100);
}

void TestCoverFlowBrowser::mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button,
                                 Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, m_strip->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(m_strip, &event);
}

void TestCoverFlowBrowser::key(int code)
{
    // Straight to the handler, as the views forward their browse keys; the
    // window's key filter is not part of the strip.
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    m_strip->keyPressEvent(&event);
}

// A placeholder is a 256 x 256 picture labelled with the suffix; in picture
// mode the cover also gets an unknown size and orientation 0.
void TestCoverFlowBrowser::placeholders()
{
    m_strip->addEmptyCover(QStringLiteral("/data/a.vmr"));
    QCOMPARE(m_strip->coverCount(), 1);
    QCOMPARE(m_strip->coverImages[0].size(), QSize(256, 256));
    QCOMPARE(m_strip->coverFilePaths, QStringList{"/data/a.vmr"});
    QCOMPARE(m_strip->thumbnailState, QVector<int>{0});
    QVERIFY(m_strip->imageWidths.isEmpty() && m_strip->imageFlags.isEmpty());
    QCOMPARE(m_strip->currentCoverIndex, -1);
    // Black at the top, dark grey at the bottom, grey frame.
    const QImage &p = m_strip->coverImages[0];
    QVERIFY(p.pixelColor(128, 5).red() <= 1);
    QVERIFY(qAbs(p.pixelColor(128, 250).red() - 32) <= 2);
    QCOMPARE(p.pixelColor(2, 128), QColor(128, 128, 128));

    m_strip->clearCoverStore();
    m_window->showBitmaps = true;
    m_window->showLXFiles = false;
    m_strip->addEmptyCover(QStringLiteral("/data/photo.jpeg"));
    QCOMPARE(m_strip->imageWidths, QVector<int>{-1});
    QCOMPARE(m_strip->imageHeights, QVector<int>{-1});
    QCOMPARE(m_strip->imageFlags, QVector<quint8>{0});
    // The label differs: JPEG is yellow text over the gradient.
    QVERIFY(m_strip->coverImages[0] != m_strip->placeholderPictures.value("VMR"));
}

// Covers of one suffix share one picture and so one reflection: a folder of
// thousands of files costs one placeholder.
void TestCoverFlowBrowser::placeholdersShareOnePicture()
{
    fill(1000, 500);
    m_strip->addEmptyCover(QStringLiteral("/data/x.srf"));
    QCOMPARE(m_strip->coverImages[0].cacheKey(), m_strip->coverImages[999].cacheKey());
    QVERIFY(m_strip->coverImages[0].cacheKey() != m_strip->coverImages[1000].cacheKey());
    m_strip->update();
    QTRY_COMPARE(m_strip->reflectionCache.size(), 1);
    m_strip->clearCoverStore();
    QVERIFY(m_strip->reflectionCache.isEmpty());
    QCOMPARE(m_strip->currentCoverIndex, -1);
}

// A frame is as wide as asked, in whole pixels, on all four sides: the
// placeholder's grey frame is four pixels, and so is any picture's frame
// drawn by the same helper.
void TestCoverFlowBrowser::framesCoverEverySide_data()
{
    QTest::addColumn<QSize>("size"); // empty: a placeholder cover
    QTest::addColumn<int>("width");
    QTest::newRow("placeholder") << QSize() << 4;
    QTest::newRow("thumbnail") << QSize(256, 256) << 4;
    QTest::newRow("odd picture") << QSize(11, 7) << 2;
    QTest::newRow("one pixel") << QSize(5, 4) << 1;
}

void TestCoverFlowBrowser::framesCoverEverySide()
{
    QFETCH(QSize, size);
    QFETCH(int, width);
    const QColor grey(128, 128, 128);
    QImage picture;
    if (size.isEmpty()) {
        m_strip->addEmptyCover(QStringLiteral("/data/a.vmr"));
        picture = m_strip->coverImages[0];
    } else {
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        CoverFlowPictures::drawFrame(picture, grey, width);
    }
    const int w = picture.width(), h = picture.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int depth = qMin(qMin(x, w - 1 - x), qMin(y, h - 1 - y));
            if (depth > width) continue; // the placeholder's inside has its label
            QVERIFY2((picture.pixelColor(x, y) == grey) == (depth < width),
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
    }
}

// Only the signals of the browsing mode go out; in picture mode the current
// signal carries the unknown size and orientation.
void TestCoverFlowBrowser::modeChoosesTheSignal_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("pictures") << 1;
    QTest::newRow("raw MRI") << 2;
    QTest::newRow("suite files") << 3;
}

void TestCoverFlowBrowser::modeChoosesTheSignal()
{
    QFETCH(int, mode);
    m_window->showBitmaps = mode == 1;
    m_window->showRawMRIData = mode == 2;
    m_window->showLXFiles = mode == 3;
    QSignalSpy picture(m_strip, &CoverFlowBrowser::currentItemChanged);
    QSignalSpy lx(m_strip, &CoverFlowBrowser::currentLXItemChanged);
    QSignalSpy raw(m_strip, &CoverFlowBrowser::currentRawMRIItemChanged);
    QSignalSpy pictureShow(m_strip, &CoverFlowBrowser::imageForInspectionChanged);
    QSignalSpy lxShow(m_strip, &CoverFlowBrowser::LXFileForInspectionChanged);
    QSignalSpy rawShow(m_strip, &CoverFlowBrowser::rawMRIFileForInspectionChanged);
    fill(3, 1);
    m_strip->emitCurrentItemChangedForInspection();
    QCOMPARE(picture.count(), mode == 1 ? 1 : 0);
    QCOMPARE(raw.count(), mode == 2 ? 1 : 0);
    QCOMPARE(lx.count(), mode == 3 ? 1 : 0);
    QCOMPARE(pictureShow.count(), mode == 1 ? 1 : 0);
    QCOMPARE(rawShow.count(), mode == 2 ? 1 : 0);
    QCOMPARE(lxShow.count(), mode == 3 ? 1 : 0);
    const QList<QVariant> args = mode == 1 ? picture.at(0) : mode == 2 ? raw.at(0) : lx.at(0);
    QCOMPARE(args.at(0).toInt(), 1);
    QCOMPARE(args.at(1).toString(), QStringLiteral("/data/f1.vmr"));
    if (mode == 1) {
        QCOMPARE(args.at(2).toInt(), -1);
        QCOMPARE(args.at(3).toInt(), -1);
        QCOMPARE(args.at(4).toInt(), 0);
    }
}

// Which signal goes out when, and how often: five covers, cover 2 current,
// counted after the strip has come to rest.
void TestCoverFlowBrowser::emitTable_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("inspected");
    QTest::newRow("new index") << Action::NewIndex << 4 << 1 << 0;
    QTest::newRow("same index") << Action::SameIndex << 2 << 0 << 0;
    QTest::newRow("index -1") << Action::IndexBelowZero << 2 << 0 << 0;
    QTest::newRow("index = count") << Action::IndexPastEnd << 2 << 0 << 0;
    QTest::newRow("step, settle at rest") << Action::StepNext << 3 << 0 << 1;
    QTest::newRow("key Right") << Action::KeyRight << 3 << 1 << 2;
    QTest::newRow("key Minus") << Action::KeyMinus << 1 << 1 << 2;
    QTest::newRow("key Return") << Action::KeyReturn << 2 << 0 << 1;
    QTest::newRow("keypad Enter") << Action::KeyEnter << 2 << 0 << 0;
    QTest::newRow("drag two steps, release") << Action::DragTwoStepsAndRelease << 4 << 2 << 1;
    QTest::newRow("flick") << Action::Flick << 4 << 2 << 0;
    QTest::newRow("swipe right") << Action::SwipeRight << 3 << 1 << 1;
    QTest::newRow("swipe left") << Action::SwipeLeft << 1 << 1 << 1;
    QTest::newRow("click other cover") << Action::ClickOtherCover << 3 << 1 << 1;
    QTest::newRow("click current cover") << Action::ClickCurrentCover << 2 << 0 << 1;
    QTest::newRow("double-click") << Action::DoubleClick << 2 << 0 << 2;
}

void TestCoverFlowBrowser::emitTable()
{
    QFETCH(Action, action);
    QFETCH(int, index);
    QFETCH(int, changed);
    QFETCH(int, inspected);
    fill(5, 2);
    QSignalSpy changedSpy(m_strip, &CoverFlowBrowser::currentLXItemChanged);
    QSignalSpy inspectedSpy(m_strip, &CoverFlowBrowser::LXFileForInspectionChanged);
    const QPoint middle(350, 148);
    switch (action) {
    case Action::NewIndex:
        m_strip->setCurrentCoverIndex(4);
        break;
    case Action::SameIndex:
        m_strip->setCurrentCoverIndex(2);
        break;
    case Action::IndexBelowZero:
        m_strip->setCurrentCoverIndex(-1);
        break;
    case Action::IndexPastEnd:
        m_strip->setCurrentCoverIndex(5);
        break;
    case Action::StepNext:
        m_strip->stepToNextCover();
        QCOMPARE(inspectedSpy.count(), 0);
        break;
    case Action::KeyRight:
        key(Qt::Key_Right);
        QCOMPARE(inspectedSpy.count(), 1); // at once, before settling
        break;
    case Action::KeyMinus:
        key(Qt::Key_Minus);
        break;
    case Action::KeyReturn:
        key(Qt::Key_Return);
        break;
    case Action::KeyEnter:
        key(Qt::Key_Enter);
        break;
    case Action::DragTwoStepsAndRelease:
        press(middle);
        move(middle + QPoint(30, 0));
        move(middle + QPoint(60, 0));
        m_now += 400;
        release(middle + QPoint(60, 0));
        break;
    case Action::Flick:
        // Two quick steps of 30 pixels, released at once: the flick goes on
        // until the last cover and ends without an inspection signal.
        press(middle);
        move(middle + QPoint(30, 0));
        move(middle + QPoint(60, 0));
        m_now += 100;
        release(middle + QPoint(60, 0));
        QVERIFY(m_strip->flickTimeLine->state() == QTimeLine::Running);
        QTRY_VERIFY(m_strip->flickTimeLine->state() == QTimeLine::NotRunning);
        break;
    case Action::SwipeRight:
    case Action::SwipeLeft:
        m_strip->multiTouch = 1;
        m_strip->swipeTriggered(Qt::GestureFinished,
                                action == Action::SwipeRight ? QSwipeGesture::Right
                                                             : QSwipeGesture::Left,
                                QSwipeGesture::NoDirection);
        break;
    case Action::ClickOtherCover:
        press(middle + QPoint(200, 0));
        release(middle + QPoint(200, 0));
        break;
    case Action::ClickCurrentCover:
        press(middle);
        release(middle);
        break;
    case Action::DoubleClick:
        press(middle);
        release(middle);
        mouse(QEvent::MouseButtonDblClick, middle, Qt::LeftButton, Qt::LeftButton);
        release(middle);
        break;
    }
    waitForRest();
    QCOMPARE(m_strip->currentCoverIndex, index);
    QCOMPARE(changedSpy.count(), changed);
    QCOMPARE(inspectedSpy.count(), inspected);
    for (const QList<QVariant> &args : changedSpy + inspectedSpy)
        QCOMPARE(args.at(1).toString(), m_strip->coverFilePaths.at(args.at(0).toInt()));
    if (inspected > 0) QCOMPARE(inspectedSpy.last().at(0).toInt(), index);
}

// With three covers and the last current, a step wraps to cover 0, starts
// from position 100 and ends with exactly one inspection signal for cover 0.
void TestCoverFlowBrowser::wrapAroundSettlesWithOneInspection()
{
    fill(3, 2);
    QSignalSpy inspected(m_strip, &CoverFlowBrowser::LXFileForInspectionChanged);
    m_strip->instructionVisible = true;
    m_strip->stepToNextCover();
    QCOMPARE(m_strip->currentCoverIndex, 0);
    QCOMPARE(m_strip->animationPosition, 100);
    QVERIFY(!m_strip->animationIncreasing);
    QVERIFY(m_strip->repaintTimer->isActive());
    waitForRest();
    QTest::qWait(200);
    QCOMPARE(inspected.count(), 1);
    QCOMPARE(inspected.at(0).at(0).toInt(), 0);
    QCOMPARE(inspected.at(0).at(1).toString(), QStringLiteral("/data/f0.vmr"));
    QCOMPARE(m_strip->animationPosition, 50);
    QVERIFY(!m_strip->repaintTimer->isActive());
    QVERIFY(!m_strip->instructionVisible);

    m_strip->stepToPreviousCover();
    QCOMPARE(m_strip->currentCoverIndex, 2);
    QCOMPARE(m_strip->animationPosition, 0);
    waitForRest();
    QCOMPARE(inspected.count(), 2);
}

// The at-rest signal goes out after the paint that reached rest, never from
// inside it, so a view's file load does not run inside the strip's paint.
void TestCoverFlowBrowser::atRestSignalComesAfterThePaint()
{
    fill(3, 1);
    QSignalSpy inspected(m_strip, &CoverFlowBrowser::LXFileForInspectionChanged);
    m_strip->animationPosition = 53;
    m_strip->animationIncreasing = false;
    m_strip->animating = true;
    QImage image(700, 356, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        QVERIFY(m_strip->paintStrip(painter, 700, 356));
    }
    QVERIFY(!m_strip->animating);
    QCOMPARE(m_strip->animationPosition, 50);
    QCOMPARE(inspected.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(inspected.count(), 1);
}

// Emptying the strip while it settles keeps the animation waiting; after
// the next fill it ends with one inspection signal, for the new cover.
void TestCoverFlowBrowser::emptiedDuringSettleEndsAfterRefill()
{
    fill(3, 1);
    QSignalSpy inspected(m_strip, &CoverFlowBrowser::LXFileForInspectionChanged);
    m_strip->stepToNextCover();
    m_strip->clearCoverStore();
    QTest::qWait(600);
    QVERIFY(m_strip->animating);
    QVERIFY(m_strip->repaintTimer->isActive());
    QCOMPARE(inspected.count(), 0);
    m_strip->addEmptyCover(QStringLiteral("/other/new.srf"));
    m_strip->setCurrentCoverIndex(0);
    waitForRest();
    QCOMPARE(inspected.count(), 1);
    QCOMPARE(inspected.at(0).at(1).toString(), QStringLiteral("/other/new.srf"));
}

// One move event with dragStep 10 and a cover on each side.
void TestCoverFlowBrowser::drag_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("anchorMoved");
    QTest::newRow("+10 steps") << 1 << 10 << 2 << true;
    QTest::newRow("-10 does not") << 1 << -10 << 1 << false;
    QTest::newRow("-11 steps") << 1 << -11 << 0 << true;
    QTest::newRow("+35 steps once") << 1 << 35 << 2 << true;
    // Past the last cover the anchor still moves; before the first it does
    // not.
    QTest::newRow("past the last") << 2 << 20 << 2 << true;
    QTest::newRow("before the first") << 0 << -20 << 0 << false;
}

void TestCoverFlowBrowser::drag()
{
    QFETCH(int, current);
    QFETCH(int, dx);
    QFETCH(int, index);
    QFETCH(bool, anchorMoved);
    fill(3, current);
    m_strip->dragStep = 10;
    QSignalSpy changed(m_strip, &CoverFlowBrowser::currentLXItemChanged);
    const QPoint start(350, 148);
    press(start);
    move(start + QPoint(dx, 0));
    QCOMPARE(m_strip->currentCoverIndex, index);
    QCOMPARE(changed.count(), index != current ? 1 : 0);
    QCOMPARE(m_strip->flickVelocity, dx);
    QVERIFY(m_strip->dragged);
    QCOMPARE(m_strip->lastMousePos, anchorMoved ? start + QPoint(dx, 0) : start);
}

// A release sooner than 300 ms after the drag's first move flicks and shows
// nothing; a later one shows the cover reached.
void TestCoverFlowBrowser::releaseTiming_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("flicks");
    QTest::newRow("250 ms") << 250 << true;
    QTest::newRow("400 ms") << 400 << false;
}

void TestCoverFlowBrowser::releaseTiming()
{
    QFETCH(int, ms);
    QFETCH(bool, flicks);
    fill(5, 1);
    QSignalSpy inspected(m_strip, &CoverFlowBrowser::LXFileForInspectionChanged);
    const QPoint start(350, 148);
    press(start);
    move(start + QPoint(30, 0));
    m_now += 100;
    move(start + QPoint(35, 0));
    m_now += ms - 100;
    release(start + QPoint(35, 0));
    QCOMPARE(m_strip->flickTimeLine->state() == QTimeLine::Running, flicks);
    QCOMPARE(inspected.count(), flicks ? 0 : 1);
    if (!flicks) QCOMPARE(inspected.at(0).at(0).toInt(), 2);
    m_strip->flickTimeLine->stop();
}

// Flick frames step by the decaying velocity: +1 steps on the early frames,
// -1 never; each frame steps at most one cover and stops at the ends.
void TestCoverFlowBrowser::flickFrames()
{
    fill(20, 10);
    const auto frame = [this](int f) {
        QMetaObject::invokeMethod(m_strip, "animateCoverTranslation", Q_ARG(int, f));
    };
    m_strip->flickVelocity = 1;
    for (int f : {0, 30, 50, 51, 80})
        frame(f);
    QCOMPARE(m_strip->currentCoverIndex, 13);
    m_strip->flickVelocity = -1;
    for (int f : {0, 30, 50})
        frame(f);
    QCOMPARE(m_strip->currentCoverIndex, 13);
    m_strip->flickVelocity = -3;
    for (int f : {0, 49, 50, 90})
        frame(f);
    QCOMPARE(m_strip->currentCoverIndex, 11);
    m_strip->setCurrentCoverIndex(19);
    m_strip->flickVelocity = 40;
    frame(0);
    QCOMPARE(m_strip->currentCoverIndex, 19);
    // Leftward, the first cover is reached and never passed.
    m_strip->setCurrentCoverIndex(2);
    m_strip->flickVelocity = -40;
    for (int f : {0, 10, 20})
        frame(f);
    QCOMPARE(m_strip->currentCoverIndex, 0);
}

// At scale 1 a right press 50 pixels beside the middle keeps the current
// cover; 200 pixels picks the neighbour on that side.
void TestCoverFlowBrowser::rightClickPicks_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("index");
    QTest::newRow("+50") << 50 << 2;
    QTest::newRow("+200") << 200 << 3;
    QTest::newRow("-50") << -50 << 2;
    QTest::newRow("-200") << -200 << 1;
    QTest::newRow("-340") << -340 << 0;
}

void TestCoverFlowBrowser::rightClickPicks()
{
    QFETCH(int, dx);
    QFETCH(int, index);
    fill(5, 2);
    QSignalSpy inspected(m_strip, &CoverFlowBrowser::LXFileForInspectionChanged);
    mouse(QEvent::MouseButtonPress, QPoint(350 + dx, 148), Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, QPoint(350 + dx, 148), Qt::RightButton, {});
    QCOMPARE(m_strip->currentCoverIndex, index);
    QCOMPARE(inspected.count(), 0);
}

// In full screen the press on the icon corner leaves full screen and starts
// no drag.
void TestCoverFlowBrowser::fullScreenCornerTogglesWithoutDrag()
{
    fill(3, 1);
    m_window->fullScreen = true;
    press(QPoint(690, 5));
    QCOMPARE(m_strip->lastMousePos, QPoint());
    m_window->fullScreen = false;
    press(QPoint(690, 5));
    QCOMPARE(m_strip->lastMousePos, QPoint(690, 5));
}

// On an empty strip no key does anything, and the event goes on.
void TestCoverFlowBrowser::keysOnEmptyStrip()
{
    QSignalSpy inspected(m_strip, &CoverFlowBrowser::LXFileForInspectionChanged);
    m_strip->instructionVisible = false;
    for (int code : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp,
                     Qt::Key_PageDown, Qt::Key_I, Qt::Key_N, Qt::Key_F, Qt::Key_Return}) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        m_strip->keyPressEvent(&event);
        QVERIFY(!event.isAccepted());
    }
    QCOMPARE(m_strip->currentCoverIndex, -1);
    QVERIFY(!m_strip->animating);
    QVERIFY(!m_strip->repaintTimer->isActive());
    QVERIFY(!m_strip->instructionVisible);
    QVERIFY(m_strip->showFileNameForSelectedItem);
    QVERIFY(m_strip->drawThumbnailFrame);
    QCOMPARE(inspected.count(), 0);
}

// I shows the overlay again, N the file name, F the thumbnail frame; a
// step key hides the overlay; modifiers do not matter.
void TestCoverFlowBrowser::toggleKeys()
{
    fill(3, 1);
    m_strip->instructionVisible = false;
    key(Qt::Key_I);
    QVERIFY(m_strip->instructionVisible);
    key(Qt::Key_N);
    QVERIFY(!m_strip->showFileNameForSelectedItem);
    key(Qt::Key_F);
    QVERIFY(!m_strip->drawThumbnailFrame);
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_PageDown, Qt::ShiftModifier);
    m_strip->keyPressEvent(&shifted);
    QVERIFY(shifted.isAccepted());
    QCOMPARE(m_strip->currentCoverIndex, 2);
    QVERIFY(!m_strip->instructionVisible);
    waitForRest();
}

// A touch-screen touch after mouse use switches the overlay to the
// touch-screen text once; a touch pad switches it again.
void TestCoverFlowBrowser::touchDeviceChoosesOverlay()
{
    // The tap also arrives as a click, left of the first cover: it picks
    // nothing, so it does not hide the overlay again.
    fill(3, 0);
    const QImage mouseOverlay = m_strip->instructionImage;
    QVERIFY(!mouseOverlay.isNull());
    QCOMPARE(mouseOverlay.width(), 700);
    QCOMPARE(mouseOverlay.pixel(0, 0), 0xC81E1E1Eu);
    m_strip->instructionVisible = false;

    QPointingDevice *screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    QTest::touchEvent(m_strip, screen).press(0, QPoint(100, 300));
    QTest::touchEvent(m_strip, screen).release(0, QPoint(100, 300));
    QCOMPARE(m_strip->inputDeviceMode, 1);
    QCOMPARE(m_window->inputDeviceMode, 1);
    QVERIFY(m_strip->instructionVisible);
    QVERIFY(m_strip->instructionImage != mouseOverlay);

    m_strip->instructionVisible = false;
    QTest::touchEvent(m_strip, screen).press(0, QPoint(100, 300));
    QTest::touchEvent(m_strip, screen).release(0, QPoint(100, 300));
    QVERIFY(!m_strip->instructionVisible);

    m_strip->touchSeen(false, 1);
    QCOMPARE(m_strip->inputDeviceMode, 2);
    QCOMPARE(m_window->inputDeviceMode, 2);
    QVERIFY(m_strip->instructionVisible);
}

// Touch screen: multi-finger only with exactly two points. Touch pad: two
// or more set it and nothing clears it.
void TestCoverFlowBrowser::multiTouchRules()
{
    m_strip->touchSeen(true, 2);
    QCOMPARE(m_strip->multiTouch, 1);
    m_strip->touchSeen(true, 3);
    QCOMPARE(m_strip->multiTouch, 0);
    m_strip->touchSeen(true, 2);
    m_strip->touchSeen(true, 1);
    QCOMPARE(m_strip->multiTouch, 0);
    m_strip->touchSeen(false, 1);
    QCOMPARE(m_strip->multiTouch, 0);
    m_strip->touchSeen(false, 3);
    QCOMPARE(m_strip->multiTouch, 1);
    m_strip->touchSeen(false, 1);
    QCOMPARE(m_strip->multiTouch, 1);

    // A simulated two-finger touch on a touch screen arrives as such.
    CoverFlowBrowser *strip = m_strip;
    QPointingDevice *screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    QTest::touchEvent(strip, screen).press(0, QPoint(100, 100)).press(1, QPoint(200, 100));
    QCOMPARE(strip->multiTouch, 1);
    QTest::touchEvent(strip, screen).release(0, QPoint(100, 100)).release(1, QPoint(200, 100));
}

// A pinch from 1.00 to 1.10 makes the window's strip 15 pixels taller and
// the views 15 pixels lower; without a multi-finger touch it does nothing.
void TestCoverFlowBrowser::pinchResizesSplitter()
{
    CoverFlowBrowser *strip = m_window->coverFlowBrowser;
    QSplitter *splitter = m_window->mainSplitter;
    const QList<int> before = splitter->sizes();
    strip->multiTouch = 0;
    strip->pinchTriggered(QPinchGesture::ScaleFactorChanged, 1.10, 1.00);
    QCOMPARE(splitter->sizes(), before);
    strip->multiTouch = 1;
    strip->pinchTriggered(QPinchGesture::ScaleFactorChanged, 1.10, 1.00);
    QCOMPARE(splitter->sizes(), QList<int>({before[0] + 15, before[1] - 15}));
    strip->pinchTriggered(QPinchGesture::CenterPointChanged, 1.30, 1.10);
    QCOMPARE(splitter->sizes(), QList<int>({before[0] + 15, before[1] - 15}));
    strip->pinchTriggered(QPinchGesture::ScaleFactorChanged, 1.00, 1.10);
    QCOMPARE(splitter->sizes(), before);
    strip->multiTouch = 0;
}

// A swipe up collapses the strip; the views take its room. An empty strip
// ignores swipes.
void TestCoverFlowBrowser::swipeUpCollapsesStrip()
{
    CoverFlowBrowser *strip = m_window->coverFlowBrowser;
    QSplitter *splitter = m_window->mainSplitter;
    const QList<int> before = splitter->sizes();
    strip->multiTouch = 1;
    strip->swipeTriggered(Qt::GestureFinished, QSwipeGesture::NoDirection, QSwipeGesture::Up);
    QCOMPARE(splitter->sizes(), before); // no covers
    strip->addEmptyCover(QStringLiteral("/data/a.vmr"));
    strip->swipeTriggered(Qt::GestureUpdated, QSwipeGesture::NoDirection, QSwipeGesture::Up);
    QCOMPARE(splitter->sizes(), before);
    strip->swipeTriggered(Qt::GestureFinished, QSwipeGesture::NoDirection, QSwipeGesture::Up);
    QCOMPARE(splitter->sizes(), QList<int>({0, before[0] + before[1]}));
    splitter->setSizes(before);
    strip->clearCoverStore();
    strip->multiTouch = 0;
}

// A two-finger pan shows the move cursor while it lasts.
void TestCoverFlowBrowser::panSetsCursor()
{
    m_strip->panTriggered(Qt::GestureStarted);
    QCOMPARE(m_strip->cursor().shape(), Qt::ArrowCursor);
    m_strip->multiTouch = 1;
    m_strip->panTriggered(Qt::GestureStarted);
    QCOMPARE(m_strip->cursor().shape(), Qt::SizeAllCursor);
    m_strip->panTriggered(Qt::GestureUpdated);
    QCOMPARE(m_strip->cursor().shape(), Qt::SizeAllCursor);
    m_strip->panTriggered(Qt::GestureFinished);
    QCOMPARE(m_strip->cursor().shape(), Qt::ArrowCursor);
}

// A frame at rest: black background, the current cover upright in the
// middle with its label, the neighbours beside it, a faded reflection below
// and the counter at the top right.
void TestCoverFlowBrowser::renderedFrame()
{
    fill(3, 1);
    m_strip->instructionVisible = false;
    const QImage frame = m_strip->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.size(), QSize(700, 356));
    if (qEnvironmentVariableIsSet("LX_SAVE_FRAMES"))
        frame.save(QDir::temp().filePath("coverflow-frame.png"));
    const auto grey = [&](int x, int y) { return qGray(frame.pixel(x, y)); };
    const auto isBlack = [&](int x, int y) { return (frame.pixel(x, y) & 0xffffff) == 0; };

    // The label's yellow pixels centre on the middle of the current cover.
    QRect yellow;
    for (int y = 20; y < 276; ++y)
        for (int x = 222; x < 478; ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (c.red() > 150 && c.green() > 150 && c.blue() < 110) yellow |= QRect(x, y, 1, 1);
        }
    QVERIFY(!yellow.isEmpty());
    QVERIFY2(qAbs(yellow.center().x() - 350) <= 4,
             qPrintable(QString::number(yellow.center().x())));
    QVERIFY(qAbs(yellow.center().y() - 148) <= 20);
    // Frame of the cover, left and right edges at x = 222 and 477.
    QVERIFY(grey(223, 148) > 90);
    QVERIFY(grey(476, 148) > 90);
    // Neighbours, turned, left and right.
    QVERIFY(!isBlack(127, 148));
    QVERIFY(!isBlack(573, 148));
    // Reflection below the cover: the mirrored frame first, then the faded
    // grey, darker than the cover above it.
    QVERIFY(grey(350, 274) > 110);
    QVERIFY(grey(350, 277) > 50);
    QVERIFY(grey(350, 277) < grey(350, 274) - 20);
    QVERIFY(grey(350, 300) > 5);
    QVERIFY(grey(350, 300) < grey(350, 252));
    // Background.
    QVERIFY(isBlack(5, 350));
    QVERIFY(isBlack(350, 5));
    QVERIFY(isBlack(5, 5));
    // Counter "2/3" in white at the top right.
    bool white = false;
    for (int y = 0; y < 25 && !white; ++y)
        for (int x = 640; x < 700 && !white; ++x)
            white = grey(x, y) > 200;
    QVERIFY(white);
}

// In full screen the top right corner holds the full-screen icon and no
// counter.
void TestCoverFlowBrowser::fullScreenShowsIconInsteadOfCounter()
{
    fill(3, 1);
    m_strip->instructionVisible = false;
    m_window->fullScreen = true;
    const QImage frame = m_strip->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QImage expected(33, 33, QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter painter(&expected);
        painter.drawImage(QPoint(0, 1), QImage(":/resources/Fullscreen3_32.png"));
    }
    int differing = 0;
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 33; ++x) {
            const QRgb a = frame.pixel(700 - 33 + x, y);
            const QRgb b = expected.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) > 8 || qAbs(qGreen(a) - qGreen(b)) > 8) ++differing;
        }
    QCOMPARE(differing, 0);
    // Nothing white left of the icon, where the counter's text would start.
    for (int y = 0; y < 25; ++y)
        for (int x = 620; x < 667; ++x)
            QVERIFY(qGray(frame.pixel(x, y)) < 100);
}

LX_GUI_TEST_MAIN(TestCoverFlowBrowser)
#include "tst_coverflowbrowser.moc"
