/*
 * Drives the shared viewer base through synthetic Qt input and checks what reaches a recording
 * subclass. initTestCase makes a temporary directory current, builds one LumiViewer window and two
 * touch devices (screen and pad) that every test reuses; makeView attaches a fresh RecordingView
 * to that window and its cover strip, shows it and resets the window's input mode. Tests then send
 * touch, mouse, key and gesture events, or call the view's hooks directly, and compare what the
 * view recorded with the expected emulated mouse events, gesture steps, strip positions and
 * overlay state. Because the window and its strip persist between tests, tests that fill the strip
 * clear its cover store. doubleTap swaps ViewClock's time source for manualNow so that timing is
 * exact.
 */
#include "guitestmain.h"

#include "browsingmode.h"
#include "coverflowbrowser.h"
#include "guichecks.h"
#include "lumiviewer.h"
#include "lxpiemenu.h"
#include "viewers/oglviewerbase.h"
#include "viewers/viewclock.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <memory>

namespace {

// The clock value manualNow returns once doubleTap installs it with ViewClock::setTimeSource; the
// test advances it by exactly the row's delay, so interval checks do not depend on how fast the
// test runs.
qint64 manualTime = 0;
qint64 manualNow()
{
    return manualTime;
}

// A view that records what reaches its hooks and mouse handlers; it shows a
// document unless told otherwise.
class RecordingView : public OGLViewerBase
{
public:
    // With a document shown, hasDocument-dependent paths behave as after a successful load;
    // nothingOnShowLeavesInputAlone switches to the nothing-on-show state through loadFailed.
    explicit RecordingView(bool withDocument = true)
    {
        if (withDocument) showDocument();
    }
    void loaded() { showDocument(); }
    // Passes the path on to showNothing; the test expects the file name alone in the shown text,
    // e.g. "bad.vmr could not be read".
    void loadFailed(const QString &path) { showNothing(path); }

    // A copy of the fields the tests compare, taken inside the handler, so no pointer to the event
    // object is kept.
    struct Mouse
    {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        QPoint pos;
    };

    QList<PinchStep> pinches;
    QList<PanStep> pans;
    QList<QSwipeGesture::SwipeDirection> verticalSwipes;
    QList<Mouse> mouse;
    // Counts calls to swipeTriggered, whichever gesture or test produced them.
    int swipes = 0;
    // Counts extraTouchStep calls; touchBookkeeping expects one per committed touch event.
    int touchEvents = 0;
    int resets = 0;
    int keys = 0;
    // Counts dropDocument calls; a failed load is expected to drop the document exactly once.
    int drops = 0;

    void pinchTriggered(const PinchStep &step) override { pinches << step; }
    void panTriggered(const PanStep &step) override { pans << step; }
    // Counts the step and then runs the base handler, so the strip stepping and vertical-swipe
    // routing under test still happen.
    void swipeTriggered(const SwipeStep &step) override
    {
        ++swipes;
        OGLViewerBase::swipeTriggered(step);
    }
    void resetView() override { ++resets; }
    void dropDocument() override { ++drops; }

protected:
    // Only keys that reach the view's own handler are counted; the strip's step keys (Key_Right)
    // are expected not to arrive here, since the check after loading finds exactly one key.
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    // With no document, paints the nothing-on-show background in the same grey that
    // nothingOnShowLeavesInputAlone looks for in the grabbed frame.
    void paintGL() override
    {
        if (!hasDocument())
            paintNothingOnShow(QColor(12, 12, 12));
        else
            OGLViewerBase::paintGL();
    }
    void verticalSwipe(QSwipeGesture::SwipeDirection d) override { verticalSwipes << d; }
    void extraTouchStep(bool) override { ++touchEvents; }
    // Records first, then lets the base decide on the pie menu, so a right press is visible in
    // mouse whether or not a menu opens.
    void mousePressEvent(QMouseEvent *e) override
    {
        record(e);
        popupTouchPieMenuOnRightPress(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override { record(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { record(e); }

private:
    void record(QMouseEvent *e)
    {
        mouse << Mouse{e->type(), e->button(), e->buttons(), e->position().toPoint()};
    }
};

} // namespace

// QTest runs the private slots in declaration order, all against the one window built in
// initTestCase.
class TestViewerBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void touchBookkeeping_data();
    void touchBookkeeping();
    void oneFingerTouchDrivesTheMouse();
    void touchHoldOpensTheMenu();
    void doubleTap_data();
    void doubleTap();
    void gestureDispatch();
    void gesturePick_data();
    void gesturePick();
    void swipeStepsTheStrip_data();
    void swipeStepsTheStrip();
    void pieMenuLifecycle();
    void nothingOnShowLeavesInputAlone();
    void instructionImage();
    void instructionHidesAfterDelay();

private:
    RecordingView *makeView();

    // Made the current directory in initTestCase; the strip tests build their cover file paths
    // inside it.
    QTemporaryDir m_dir;
    LumiViewer *m_window = nullptr;
    // Touch devices created once; which of the two sends an event decides the input mode the
    // window and view are expected to report.
    QPointingDevice *m_screen = nullptr;
    QPointingDevice *m_pad = nullptr;
};

void TestViewerBase::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // One window for the whole run, deleted in cleanupTestCase; each view points at it and at its
    // cover strip.
    m_window = new LumiViewer;
    m_screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    m_pad = QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad);
}

void TestViewerBase::cleanupTestCase()
{
    delete m_window;
}

RecordingView *TestViewerBase::makeView()
{
    auto *view = new RecordingView;
    view->mainWindow = m_window;
    view->browser = m_window->coverFlowBrowser;
    view->resize(400, 300);
    view->show();
    // An unexposed view is deleted and nullptr returned; callers QVERIFY the result, so the test
    // fails instead of dereferencing it.
    if (!QTest::qWaitForWindowExposed(view)) {
        delete view;
        return nullptr;
    }
    // Set after showing, because the window persists and an earlier touch test may have left a
    // touch mode; touchBookkeeping compares this field afterwards.
    m_window->inputDeviceMode = MouseInput;
    return view;
}

// Every touch event records the device kind and the touch; twoFingerTouch
// follows each touch-screen event (exactly two points) and, on a touch pad,
// sticks once two points were seen. Every event of a sequence arrives.
void TestViewerBase::touchBookkeeping_data()
{
    QTest::addColumn<bool>("screen");
    // P<n> presses n more fingers, R<n> lifts n, M moves all: one event each.
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<int>("twoFingerTouch");

    QTest::newRow("screen one finger") << true << "P1 M R1" << 0;
    QTest::newRow("screen two fingers") << true << "P2 M" << 1;
    QTest::newRow("screen three fingers") << true << "P3" << 0;
    QTest::newRow("screen second finger lifted") << true << "P2 R1 M" << 0;
    QTest::newRow("screen one then two") << true << "P1 P1" << 1;
    QTest::newRow("pad one finger") << false << "P1 M" << 0;
    QTest::newRow("pad two fingers") << false << "P2" << 1;
    QTest::newRow("pad three fingers") << false << "P3" << 1;
    // Trace for "P2 R1 M": the second event still holds two points (one released), the third holds
    // one; on a screen that ends at 0, on a pad it stays 1.
    QTest::newRow("pad one after two") << false << "P2 R1 M" << 1;
    QTest::newRow("pad new touch after two") << false << "P2 R2 P1 M" << 1;
}

void TestViewerBase::touchBookkeeping()
{
    QFETCH(bool, screen);
    QFETCH(QString, sequence);
    QFETCH(int, twoFingerTouch);

    QScopedPointer<RecordingView> view(makeView());
    QVERIFY(view);
    QVERIFY(!view->touchUsed);
    QPointingDevice *device = screen ? m_screen : m_pad;

    QList<int> active;
    int nextId = 0;
    int events = 0;
    for (const QString &op : sequence.split(' ')) {
        // The digits after the letter: "P2" gives 2, a bare "M" gives 0.
        const int n = op.size() > 1 ? op.mid(1).toInt() : 0;
        auto touch = QTest::touchEvent(view.data(), device);
        QList<int> lifted;
        // R<n> lifts the n fingers pressed last: with active {0, 1}, "R1" lifts finger 1.
        if (op.startsWith('R')) lifted = active.mid(active.size() - n);
        for (int id : active) {
            // y shifts 5 pixels per event, so every existing finger really moves in each event.
            const QPoint p(100 + 20 * id, 100 + 5 * events);
            if (lifted.contains(id))
                touch.release(id, p);
            else
                touch.move(id, p);
        }
        // New fingers are pressed after the moves, getting fresh ids from nextId, so ids are never
        // reused within a sequence.
        if (op.startsWith('P'))
            for (int k = 0; k < n; ++k) {
                touch.press(nextId, QPoint(100 + 20 * nextId, 100));
                active << nextId++;
            }
        touch.commit();
        // Lifted ids leave the list only after commit, because the committed event must still
        // carry their release points.
        for (int id : lifted)
            active.removeOne(id);
        ++events;
    }

    QCOMPARE(view->twoFingerTouch, twoFingerTouch);
    // Every event of the sequence must have reached extraTouchStep, none merged or dropped.
    QCOMPARE(view->touchEvents, events);
    QVERIFY(view->touchUsed);
    const int mode = screen ? TouchScreenInput : TouchPadInput;
    QCOMPARE(m_window->inputDeviceMode, mode);
    QCOMPARE(view->seenInputDeviceMode, mode);
    // The first touch shows the instruction overlay, built at the view's full width.
    QVERIFY(view->instructionVisible);
    QCOMPARE(view->instructionImage.width(), view->width());
}

// A one-finger touch-screen drag arrives as a left-button press, moves and a
// release at the finger's positions.
void TestViewerBase::oneFingerTouchDrivesTheMouse()
{
    QScopedPointer<RecordingView> view(makeView());
    QVERIFY(view);
    QTest::touchEvent(view.data(), m_screen).press(0, QPoint(50, 60));
    QTest::touchEvent(view.data(), m_screen).move(0, QPoint(70, 65));
    QTest::touchEvent(view.data(), m_screen).release(0, QPoint(70, 65));

    QCOMPARE(view->mouse.size(), 3);
    QCOMPARE(view->mouse[0].type, QEvent::MouseButtonPress);
    QCOMPARE(view->mouse[0].button, Qt::LeftButton);
    QCOMPARE(view->mouse[0].pos, QPoint(50, 60));
    QCOMPARE(view->mouse[1].type, QEvent::MouseMove);
    QCOMPARE(view->mouse[1].buttons, Qt::MouseButtons(Qt::LeftButton));
    QCOMPARE(view->mouse[1].pos, QPoint(70, 65));
    QCOMPARE(view->mouse[2].type, QEvent::MouseButtonRelease);
    QCOMPARE(view->mouse[2].button, Qt::LeftButton);

    // A second finger ends the emulated drag; the pinch is for the gestures.
    view->mouse.clear();
    // The finger goes down first as an emulated left press; the next event adds a second finger.
    QTest::touchEvent(view.data(), m_screen).press(0, QPoint(50, 60));
    QTest::touchEvent(view.data(), m_screen).move(0, QPoint(50, 60)).press(1, QPoint(90, 60));
    QTest::touchEvent(view.data(), m_screen).move(0, QPoint(40, 60)).move(1, QPoint(99, 60));
    // Only the press and the release that ended it arrive: once two fingers are down, their moves
    // produce no mouse events.
    QCOMPARE(view->mouse.size(), 2);
    QCOMPARE(view->mouse[1].type, QEvent::MouseButtonRelease);
    QCOMPARE(view->twoFingerTouch, 1);
}

// A finger held still gives a right-button press, which opens the menu.
void TestViewerBase::touchHoldOpensTheMenu()
{
    QScopedPointer<RecordingView> view(makeView());
    QVERIFY(view);
    // Shortened hold time so that QTRY_VERIFY's polling covers it.
    view->touchHoldDelay = 30;
    QTest::touchEvent(view.data(), m_screen).press(0, QPoint(200, 150));
    QTRY_VERIFY(view->touchPieMenu && view->touchPieMenu->isVisible());
    QCOMPARE(view->mouse.last().type, QEvent::MouseButtonPress);
    QCOMPARE(view->mouse.last().button, Qt::RightButton);
    const QRect menu = view->touchPieMenu->geometry();
    // The menu is centred on the touch point, compared in global coordinates because the menu is a
    // separate window.
    QCOMPARE(menu.center(), view->mapToGlobal(QPoint(200, 150)));
    view->touchPieMenu->hide();

    // A finger that moves away does not.
    view->mouse.clear();
    QTest::touchEvent(view.data(), m_screen).press(0, QPoint(100, 100));
    QTest::touchEvent(view.data(), m_screen).move(0, QPoint(160, 100));
    // Waits well past the 30 ms hold delay after the finger moved 60 pixels, so a right press
    // would have arrived by now.
    QTest::qWait(80);
    for (const RecordingView::Mouse &m : view->mouse)
        QVERIFY(m.button != Qt::RightButton);
    // Lifts the finger so no touch point stays down.
    QTest::touchEvent(view.data(), m_screen).release(0, QPoint(160, 100));
}

// A second one-finger tap on a touch screen within the double-click interval
// and the double-tap distance of the first press is a double click in place
// of its press, as a mouse gives it; a third tap starts anew.
void TestViewerBase::doubleTap_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("twoFingersBetween");
    QTest::addColumn<bool>("doubleClick");

    // Limits taken from the platform's style hints; rows probe each limit and one step past it.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const int distance = QGuiApplication::styleHints()->touchDoubleTapDistance();
    QTest::newRow("quick and close") << QPoint(3, 4) << 0 << false << true;
    // At exactly the double-tap distance it still counts; one pixel more does not.
    QTest::newRow("at the distance") << QPoint(distance, 0) << 0 << false << true;
    QTest::newRow("too far") << QPoint(distance + 1, 0) << 0 << false << false;
    QTest::newRow("just in time") << QPoint(0, 2) << interval - 1 << false << true;
    // A delay equal to the interval is too late; one millisecond less is in time.
    QTest::newRow("too late") << QPoint(0, 2) << interval << false << false;
    QTest::newRow("two fingers between") << QPoint(0, 0) << 0 << true << false;
}

void TestViewerBase::doubleTap()
{
    QFETCH(QPoint, offset);
    QFETCH(int, delay);
    QFETCH(bool, twoFingersBetween);
    QFETCH(bool, doubleClick);

    QScopedPointer<RecordingView> view(makeView());
    QVERIFY(view);
    manualTime = 1'000'000'000;
    ViewClock::setTimeSource(&manualNow);
    const QPoint first(100, 100);
    auto tap = [&](QPoint at) {
        QTest::touchEvent(view.data(), m_screen).press(0, at);
        QTest::touchEvent(view.data(), m_screen).release(0, at);
    };
    tap(first);
    if (twoFingersBetween) {
        QTest::touchEvent(view.data(), m_screen).press(0, first).press(1, first + QPoint(50, 0));
        QTest::touchEvent(view.data(), m_screen)
            .release(0, first)
            .release(1, first + QPoint(50, 0));
    }
    // Only the gap between the first tap and the second is advanced; the second and third taps
    // share one clock value.
    manualTime += delay;
    view->mouse.clear();
    tap(first + offset);
    tap(first + offset);
    // Restored before the checks, because a failed comparison returns from the test and would
    // otherwise leave the manual clock installed for later tests.
    ViewClock::setTimeSource(nullptr);

    // Two taps give press and release each; the first tap happened before the list was cleared.
    QCOMPARE(view->mouse.size(), 4);
    QCOMPARE(view->mouse[0].type,
             doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress);
    QCOMPARE(view->mouse[0].button, Qt::LeftButton);
    QCOMPARE(view->mouse[0].pos, first + offset);
    QCOMPARE(view->mouse[1].type, QEvent::MouseButtonRelease);
    // After a double click the next tap is a press; otherwise it completes the
    // double click the second tap began.
    QCOMPARE(view->mouse[2].type,
             doubleClick ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick);
}

// Gestures reach the handlers only during a two-finger touch, the first of
// pinch, swipe and pan; the pinch scale arrives as totals.
void TestViewerBase::gestureDispatch()
{
    // Built directly, not shown, and without twoFingerTouch, so gestureEvent can be called without
    // any touch sequence.
    RecordingView view;
    QPinchGesture pinch;
    pinch.setChangeFlags(QPinchGesture::ScaleFactorChanged);
    pinch.setScaleFactor(1.1);
    pinch.setTotalScaleFactor(1.32);
    pinch.setRotationAngle(12);
    pinch.setLastRotationAngle(10);
    pinch.setCenterPoint(QPointF(5, 6));
    pinch.setLastCenterPoint(QPointF(3, 2));
    QSwipeGesture swipe;
    swipe.setSwipeAngle(180);
    QPanGesture pan;
    pan.setLastOffset(QPointF(1, 1));
    pan.setOffset(QPointF(4, -1));

    QGestureEvent all({&pinch, &swipe, &pan});
    // Accepted even with no two-finger touch, yet nothing is dispatched.
    QVERIFY(view.gestureEvent(&all));
    QVERIFY(view.pinches.isEmpty() && view.swipes == 0 && view.pans.isEmpty());

    // Set directly to stand for an ongoing two-finger touch.
    view.twoFingerTouch = 1;
    QVERIFY(view.gestureEvent(&all));
    QCOMPARE(view.pinches.size(), 1);
    QCOMPARE(view.swipes, 0);
    const PinchStep &p = view.pinches.first();
    QCOMPARE(p.changeFlags, QPinchGesture::ChangeFlags(QPinchGesture::ScaleFactorChanged));
    QCOMPARE(p.scaleFactor, 1.32);
    // The previous total is the total divided by this step's factor: 1.32 / 1.1 = 1.2.
    QCOMPARE(p.lastScaleFactor, 1.2);
    // Angle and centre checked as differences: 12 - 10 = 2 and (5, 6) - (3, 2) = (2, 4).
    QCOMPARE(p.rotationAngle - p.lastRotationAngle, 2.0);
    QCOMPARE(p.centerPoint - p.lastCenterPoint, QPointF(2, 4));

    QGestureEvent swipeAndPan({&swipe, &pan});
    view.gestureEvent(&swipeAndPan);
    // With no pinch the swipe wins over the pan.
    QCOMPARE(view.swipes, 1);
    QVERIFY(view.pans.isEmpty());

    QGestureEvent panOnly({&pan});
    view.gestureEvent(&panOnly);
    QCOMPARE(view.pans.size(), 1);
    // The pan delta is offset minus last offset: (4, -1) - (1, 1) = (3, -2).
    QCOMPARE(view.pans.first().delta, QPointF(3, -2));
}

// Of the gestures Qt delivers together, the pinch counts only when it
// changed its scale or angle (it comes with every two-finger move) or comes
// alone, and then with the flags of what changed; else the swipe, else the
// pan.
void TestViewerBase::gesturePick_data()
{
    QTest::addColumn<double>("scale"); // of this step; 0: no pinch
    QTest::addColumn<double>("angle"); // change of this step
    QTest::addColumn<QPointF>("centreMove");
    QTest::addColumn<bool>("swipe");
    QTest::addColumn<bool>("pan");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("flags");

    // Expected flags keep only what this step actually changed, although gesturePick sets all
    // three on the gesture.
    const int scaled = QPinchGesture::ScaleFactorChanged;
    const int turned = QPinchGesture::RotationAngleChanged;
    const int moved = QPinchGesture::CenterPointChanged;
    const QPointF still, move(3, 0);
    QTest::newRow("zooming pinch with pan")
        << 1.1 << 0.0 << move << false << true << int(GestureStep::Pinch) << (scaled | moved);
    QTest::newRow("turning pinch with swipe")
        << 1.0 << 5.0 << still << true << false << int(GestureStep::Pinch) << turned;
    // Scale and angle unchanged and not alone: the pinch is passed over and the pan is picked,
    // even though the centre moved.
    QTest::newRow("moving pinch with pan")
        << 1.0 << 0.0 << move << false << true << int(GestureStep::Pan) << moved;
    QTest::newRow("moving pinch alone")
        << 1.0 << 0.0 << move << false << false << int(GestureStep::Pinch) << moved;
    QTest::newRow("idle pinch alone")
        << 1.0 << 0.0 << still << false << false << int(GestureStep::Pinch) << 0;
    QTest::newRow("swipe with pan and idle pinch")
        << 1.0 << 0.0 << still << true << true << int(GestureStep::Swipe) << 0;
    QTest::newRow("pan alone") << 0.0 << 0.0 << still << false << true << int(GestureStep::Pan)
                               << 0;
    QTest::newRow("nothing") << 0.0 << 0.0 << still << false << false << int(GestureStep::None)
                             << 0;
}

void TestViewerBase::gesturePick()
{
    QFETCH(double, scale);
    QFETCH(double, angle);
    QFETCH(QPointF, centreMove);
    QFETCH(bool, swipe);
    QFETCH(bool, pan);
    QFETCH(int, kind);
    QFETCH(int, flags);

    QList<QGesture *> gestures;
    QPinchGesture pinchGesture;
    // Qt sets all three flags on every step.
    pinchGesture.setChangeFlags(QPinchGesture::ScaleFactorChanged |
                                QPinchGesture::RotationAngleChanged |
                                QPinchGesture::CenterPointChanged);
    pinchGesture.setScaleFactor(scale);
    // The total is 1.5 times this step's factor, so the derived previous total is always 1.5: for
    // scale 1.1, 1.65 / 1.1 = 1.5.
    pinchGesture.setTotalScaleFactor(1.5 * scale);
    pinchGesture.setLastRotationAngle(10);
    pinchGesture.setRotationAngle(10 + angle);
    pinchGesture.setLastCenterPoint(QPointF(50, 50));
    pinchGesture.setCenterPoint(QPointF(50, 50) + centreMove);
    // A scale of 0 in the row means the event carries no pinch at all.
    if (scale > 0) gestures << &pinchGesture;
    QSwipeGesture swipeGesture;
    if (swipe) gestures << &swipeGesture;
    QPanGesture panGesture;
    panGesture.setOffset(QPointF(7, 0));
    if (pan) gestures << &panGesture;

    QGestureEvent event(gestures);
    const GestureStep step = GestureStep::fromEvent(&event);
    QCOMPARE(int(step.kind), kind);
    if (kind == GestureStep::Pinch) {
        QCOMPARE(int(step.pinch.changeFlags), flags);
        QCOMPARE(step.pinch.scaleFactor, 1.5 * scale);
        QCOMPARE(step.pinch.lastScaleFactor, 1.5);
    }
    if (kind == GestureStep::Pan) QCOMPARE(step.pan.delta, QPointF(7, 0));
}

// A finished left or right swipe steps the strip one cover, wrapping at the
// ends, hides the overlay and has the strip report the new cover.
void TestViewerBase::swipeStepsTheStrip_data()
{
    QTest::addColumn<int>("covers");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("state");
    // -1 cannot mark "nothing reported" because it is the current index of an empty strip.
    QTest::addColumn<int>("expected"); // -2: nothing reported

    const int left = QSwipeGesture::Left, right = QSwipeGesture::Right;
    const int finished = Qt::GestureFinished, updated = Qt::GestureUpdated;
    QTest::newRow("left") << 3 << 1 << left << finished << 0;
    // Left moves to the lower index and wraps: 0 on three covers becomes 2; right wraps 2 to 0.
    QTest::newRow("left on the first wraps") << 3 << 0 << left << finished << 2;
    QTest::newRow("right") << 3 << 1 << right << finished << 2;
    QTest::newRow("right on the last wraps") << 3 << 2 << right << finished << 0;
    // A single cover steps to itself and still reports index 0 once.
    QTest::newRow("one cover") << 1 << 0 << right << finished << 0;
    QTest::newRow("not finished") << 3 << 1 << left << updated << -2;
    QTest::newRow("no covers") << 0 << -1 << left << finished << -2;
}

void TestViewerBase::swipeStepsTheStrip()
{
    QFETCH(int, covers);
    QFETCH(int, current);
    QFETCH(int, direction);
    QFETCH(int, state);
    QFETCH(int, expected);

    CoverFlowBrowser *strip = m_window->coverFlowBrowser;
    // The strip belongs to the shared window, so covers from earlier tests are cleared first and
    // again at the end.
    strip->clearCoverStore();
    for (int i = 0; i < covers; ++i)
        strip->addEmptyCover(m_dir.filePath(QStringLiteral("c%1.vmr").arg(i)));
    if (current >= 0) strip->setCurrentCoverIndex(current);
    QCOMPARE(strip->currentCoverIndex, current);

    RecordingView view;
    view.mainWindow = m_window;
    view.browser = strip;
    // Set beforehand so the test can see a finished step hide the overlay and other cases leave
    // it.
    view.instructionVisible = true;
    QSignalSpy reported(strip, &CoverFlowBrowser::currentLXItemChanged);
    SwipeStep step;
    step.state = Qt::GestureState(state);
    step.horizontal = QSwipeGesture::SwipeDirection(direction);
    view.swipeTriggered(step);

    if (expected == -2) {
        QCOMPARE(strip->currentCoverIndex, current);
        QVERIFY(reported.isEmpty());
        QVERIFY(view.instructionVisible);
    } else {
        QCOMPARE(strip->currentCoverIndex, expected);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.first().at(0).toInt(), expected);
        QVERIFY(!view.instructionVisible);
    }
    QVERIFY(view.verticalSwipes.isEmpty());

    // Any other finished swipe goes to the view's vertical handler.
    step.state = Qt::GestureFinished;
    // A finished swipe with no horizontal direction is passed to verticalSwipe, which
    // RecordingView records.
    step.horizontal = QSwipeGesture::NoDirection;
    step.vertical = QSwipeGesture::Up;
    view.swipeTriggered(step);
    QCOMPARE(view.verticalSwipes, QList<QSwipeGesture::SwipeDirection>{QSwipeGesture::Up});
    strip->clearCoverStore();
}

// The menu exists from the start, opens on a right press once a touch was
// seen, calls the chosen slot and is deleted after every showing; the next
// right press builds a new one.
void TestViewerBase::pieMenuLifecycle()
{
    QScopedPointer<RecordingView> view(makeView());
    QVERIFY(view);
    QPointer<LxPieMenu> menu = view->touchPieMenu;
    QVERIFY(menu);
    QVERIFY(!menu->isVisible());
    QCOMPARE(menu->title(), QStringLiteral("Root menu"));
    QCOMPARE(menu->objectName(), QStringLiteral("Root menu"));
    QCOMPARE(menu->parentWidget(), view.data());
    QCOMPARE(menu->innerRadius(), 15);
    QCOMPARE(menu->outerRadius(), 90);
    QStringList texts;
    for (int i = 0; i < menu->count(); ++i)
        texts << menu->itemText(i);
    // Item order matters: the choices below address items by index.
    QCOMPARE(texts, QStringList({"Zoom-Rot Mode", "Reset View", "Zoom-Pan Mode", "Zoom Mode"}));

    // No touch seen yet: the right button is an ordinary press.
    QTest::mousePress(view.data(), Qt::RightButton, {}, QPoint(100, 100));
    QVERIFY(!menu->isVisible());
    QTest::mouseRelease(view.data(), Qt::RightButton, {}, QPoint(100, 100));

    // Set directly, standing for a touch seen earlier.
    view->touchUsed = true;
    struct Choice
    {
        int item;
        int interactionMode;
        int resets;
    };
    // Each entry gives the item, the mode expected after it and the running count of resets: item
    // 1 resets once and leaves the mode 2 that item 0 set.
    const Choice choices[] = {{2, 1, 0}, {3, 0, 0}, {0, 2, 0}, {1, 2, 1}};
    for (const Choice &c : choices) {
        QTest::mousePress(view.data(), Qt::RightButton, {}, QPoint(120, 110));
        QVERIFY(view->touchPieMenu);
        menu = view->touchPieMenu;
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->geometry().center(), view->mapToGlobal(QPoint(120, 110)));
        // The release that opened the menu leaves it open.
        QTest::mouseRelease(menu, Qt::RightButton, {}, menu->rect().center());
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->itemAt(menu->itemCenter(c.item)), c.item);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemCenter(c.item));
        QCOMPARE(view->interactionMode, c.interactionMode);
        QCOMPARE(view->resets, c.resets);
        // The QPointer becomes null once the menu object is destroyed; QTRY_VERIFY polls until
        // that happens.
        QTRY_VERIFY(!menu);
        QVERIFY(!view->touchPieMenu);
    }

    // Escape, and a click outside the menu, close it without a choice.
    for (int way = 0; way < 2; ++way) {
        QTest::mousePress(view.data(), Qt::RightButton, {}, QPoint(200, 150));
        menu = view->touchPieMenu;
        QTRY_VERIFY(menu && menu->isVisible());
        QSignalSpy hidden(menu.data(), &LxPieMenu::aboutToHide);
        if (way == 0)
            QTest::keyClick(menu, Qt::Key_Escape);
        else
            QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!menu->isVisible());
        QCOMPARE(hidden.size(), 1);
        QTRY_VERIFY(!menu);
        // Closing without a choice changes nothing: the mode and reset count stay as the last
        // choice left them.
        QCOMPARE(view->interactionMode, 2);
        QCOMPARE(view->resets, 1);
    }
}

// A load that fails leaves nothing on show: the view drops its document,
// forgets its cover and names the file over its background. The mouse, the
// wheel, keys, pinches, pans and vertical swipes then reach nothing, while
// the strip's step keys and a sideways swipe still step the strip; a load
// that succeeds takes the input back.
void TestViewerBase::nothingOnShowLeavesInputAlone()
{
    CoverFlowBrowser *strip = m_window->coverFlowBrowser;
    strip->clearCoverStore();
    for (int i = 0; i < 4; ++i)
        strip->addEmptyCover(m_dir.filePath(QStringLiteral("c%1.vmr").arg(i)));
    strip->setCurrentCoverIndex(1);
    std::unique_ptr<RecordingView> view(makeView());
    QVERIFY(view);
    // Points the view at cover 1 so the test can see a failed load forget it (index -1).
    view->inspectedCover = {1, strip->coverFilePaths.at(1), LXFilesMode};

    view->loadFailed(QStringLiteral("/some/folder/bad.vmr"));
    QVERIFY(!view->hasDocument());
    QCOMPARE(view->nothingOnShowText(), QStringLiteral("bad.vmr could not be read"));
    QCOMPARE(view->drops, 1);
    QCOMPARE(view->inspectedCover.index, -1);
    // An empty string means the frame holds only the expected background and text; otherwise the
    // text is the failure message.
    const QString shown = nothingOnShowIn(view->grabFramebuffer(), qRgb(12, 12, 12));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mousePress(view.get(), Qt::RightButton, {}, QPoint(60, 60));
    QTest::mouseMove(view.get(), QPoint(90, 80));
    QTest::mouseRelease(view.get(), Qt::RightButton, {}, QPoint(90, 80));
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(50, 50));
    QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    QTest::keyClick(view.get(), Qt::Key_A);
    QTest::keyClick(view.get(), Qt::Key_U);
    // Click, press, move, release, double click, wheel and keys left no record at all.
    QVERIFY(view->mouse.isEmpty());
    QCOMPARE(view->keys, 0);
    QTest::keyClick(view.get(), Qt::Key_Right);
    // The step key still moves the strip from cover 1 to 2 while nothing is on show.
    QCOMPARE(strip->currentCoverIndex, 2);

    // Raised so that the gestures below would be dispatched if a document were shown.
    view->twoFingerTouch = 1;
    QPinchGesture pinch;
    pinch.setChangeFlags(QPinchGesture::ScaleFactorChanged);
    pinch.setScaleFactor(1.1);
    QPanGesture pan;
    pan.setOffset(QPointF(4, -1));
    QSwipeGesture swipe;
    QGestureEvent pinchOnly({&pinch});
    QGestureEvent panOnly({&pan});
    QGestureEvent swipeOnly({&swipe});
    view->gestureEvent(&pinchOnly);
    view->gestureEvent(&panOnly);
    view->gestureEvent(&swipeOnly);
    QVERIFY(view->pinches.isEmpty() && view->pans.isEmpty());
    // The swipe still reaches swipeTriggered, while pinch and pan are not dispatched.
    QCOMPARE(view->swipes, 1);
    SwipeStep step;
    step.state = Qt::GestureFinished;
    step.vertical = QSwipeGesture::Up;
    view->swipeTriggered(step);
    QVERIFY(view->verticalSwipes.isEmpty());
    step.vertical = QSwipeGesture::NoDirection;
    step.horizontal = QSwipeGesture::Left;
    view->swipeTriggered(step);
    // A sideways swipe steps the strip back from 2 to 1.
    QCOMPARE(strip->currentCoverIndex, 1);

    view->loaded();
    QVERIFY(view->nothingOnShowText().isEmpty());
    view->twoFingerTouch = 0;
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::keyClick(view.get(), Qt::Key_A);
    // After loading, the click arrives as press and release, and the key reaches the handler.
    QCOMPARE(view->mouse.size(), 2);
    QCOMPARE(view->keys, 1);
    view->twoFingerTouch = 1;
    view->gestureEvent(&pinchOnly);
    QCOMPARE(view->pinches.size(), 1);
}

// The overlay is a dark translucent band of the view's width holding the text
// for the device seen last; a touch text has a line more than the mouse text.
void TestViewerBase::instructionImage()
{
    RecordingView view;
    view.makeInstructionImage(600, 400);
    const QImage mouse = view.instructionImage;
    QCOMPARE(mouse.width(), 600);
    QCOMPARE(mouse.format(), QImage::Format_ARGB32_Premultiplied);
    // Both opposite corners hold the band colour, so the band fills the image to its edges.
    QCOMPARE(mouse.pixel(0, 0), 0xc81e1e1eu);
    QCOMPARE(mouse.pixel(599, mouse.height() - 1), 0xc81e1e1eu);
    int bright = 0;
    for (int y = 0; y < mouse.height(); ++y)
        for (int x = 0; x < mouse.width(); ++x)
            bright += qGray(mouse.pixel(x, y)) > 200;
    // Light pixels show that the instruction text was drawn on the dark band.
    QVERIFY(bright > 50);

    const QFontMetrics fm(view.font());
    view.seenInputDeviceMode = TouchScreenInput;
    view.makeInstructionImage(600, 400);
    // A touch device adds exactly one line of text, so the band grows by one font line height.
    QCOMPARE(view.instructionImage.height(), mouse.height() + fm.height());
    view.seenInputDeviceMode = TouchPadInput;
    view.makeInstructionImage(600, 400);
    QCOMPARE(view.instructionImage.height(), mouse.height() + fm.height());

    // A collapsed view gets no overlay, and no crash.
    view.makeInstructionImage(0, 0);
    // A view of zero size gets a null image.
    QVERIFY(view.instructionImage.isNull());
    view.makeInstructionImage(5, 0);
    // A zero height with a nonzero width still gives an image of that width.
    QCOMPARE(view.instructionImage.width(), 5);
}

// Each showing hides itself after the delay.
void TestViewerBase::instructionHidesAfterDelay()
{
    RecordingView view;
    // A short delay keeps QTRY_VERIFY's wait for the hide brief.
    view.instructionHideDelay = 40;
    view.touchEventSeen(false, 1);
    QVERIFY(view.instructionVisible);
    QTRY_VERIFY(!view.instructionVisible);
    // Showing again restarts the hide delay, so the overlay hides a second time.
    view.showInstruction();
    QVERIFY(view.instructionVisible);
    QTRY_VERIFY(!view.instructionVisible);
    // The same device again shows nothing.
    view.touchEventSeen(false, 1);
    QVERIFY(!view.instructionVisible);
}

LX_GUI_TEST_MAIN(TestViewerBase)
#include "tst_viewerbase.moc"
