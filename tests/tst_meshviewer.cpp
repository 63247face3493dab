// The mesh view in a real widget under Xvfb: mouse, keys, gestures, time
// lines, loading with view-point files, and rendered frames read back.

#include "guitestmain.h"

#include "browsingmode.h"
#include "coverflowbrowser.h"
#include "docsrf.h"
#include "fixturefolder.h"
#include "lumiviewer.h"
#include "lxstinterfaces.h"
#include "tst_meshfixtures.h"
#include "viewers/meshoglviewer.h"
#include "viewers/viewclock.h"

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimeLine>

#include <memory>

namespace {

qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}

struct ViewState
{
    double rotationX, rotationY, translationX, translationY, distance;
};

ViewState stateOf(const MeshOGLViewer &v)
{
    return {v.rotationX, v.rotationY, v.translationX, v.translationY, v.distance};
}

// Mean brightness (sum of red, green, blue) of the non-black pixels in a
// rectangle.
double litBrightness(const QImage &frame, const QRect &area)
{
    double sum = 0.0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = frame.pixel(x, y);
            const int b = qRed(p) + qGreen(p) + qBlue(p);
            if (b == 0) continue;
            sum += b;
            ++count;
        }
    }
    return count ? sum / count : 0.0;
}

bool allBlack(const QImage &frame, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((frame.pixel(x, y) & 0xffffff) != 0) return false;
    return true;
}

} // namespace

class TestMeshViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void mouseDrags_data();
    void mouseDrags();
    void releaseStartsInertia_data();
    void releaseStartsInertia();
    void rotationInertiaIsCapped();
    void modeButtonsTakeTouchTaps_data();
    void modeButtonsTakeTouchTaps();
    void gestures();
    void oneFingerDragFollowsTheDragMode();
    void keyW_data();
    void keyW();
    void keysSpinProjectAndReset();
    void loadAppliesViewPoint();
    void degenerateViewPointIsNotApplied_data();
    void degenerateViewPointIsNotApplied();
    void litSphereKeepsItsLightSide_data();
    void litSphereKeepsItsLightSide();
    void arraysDrawLikeImmediateMode_data();
    void arraysDrawLikeImmediateMode();
    void thumbnailFrameHasNoOverlays();

private:
    QString writeMesh(const QString &name, const SrfContent &content);
    void writeViewPoint(const QString &name, const QByteArray &text);
    void sendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers mods = Qt::NoModifier);
    DocSRF *mesh() const { return m_view->currentMesh(); }

    FixtureFolder m_dir;
    LumiViewer *m_window = nullptr;
    std::unique_ptr<MeshOGLViewer> m_view;
    QString m_sphere;
};

void TestMeshViewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_window = new LumiViewer;
    QVERIFY(m_window->coreObject);
    m_sphere = writeMesh("sphere.srf", viewerSphere(24, 32, 50.0f));
}

void TestMeshViewer::cleanupTestCase()
{
    delete m_window;
}

void TestMeshViewer::init()
{
    ViewClock::setTimeSource(nullptr);
    m_window->inputDeviceMode = MouseInput;
    m_view = std::make_unique<MeshOGLViewer>();
    m_view->mainWindow = m_window;
    m_view->browser = m_window->coverFlowBrowser;
    m_view->resize(400, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // The input acts on a mesh on show.
    m_view->newMeshItemForInspection(0, m_sphere);
    m_view->delayedCheckAddingThumbnail();
    QVERIFY(m_view->hasDocument());
}

void TestMeshViewer::cleanup()
{
    m_view.reset();
    ViewClock::setTimeSource(nullptr);
}

QString TestMeshViewer::writeMesh(const QString &name, const SrfContent &content)
{
    return m_dir.write(name, writeSrf(content));
}

void TestMeshViewer::writeViewPoint(const QString &name, const QByteArray &text)
{
    m_dir.write(name, text);
}

void TestMeshViewer::sendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button,
                               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, QPointF(pos), m_view->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QCoreApplication::sendEvent(m_view.get(), &e);
}

// Left drags turn the mesh (0.2 degrees per pixel), Shift+left or right
// drags move it, both buttons (or the middle one, or Shift+Ctrl) move it
// along the view axis by the vertical movement; Ctrl+left and Alt drags do
// nothing.
void TestMeshViewer::mouseDrags_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("move");
    // Changes of rotation x, rotation y, translation x, translation y, distance.
    QTest::addColumn<QVector<double>>("change");

    const int left = Qt::LeftButton, right = Qt::RightButton;
    QTest::newRow("left right") << left << 0 << QPoint(10, 0) << QVector<double>{0, -2, 0, 0, 0};
    QTest::newRow("left down") << left << 0 << QPoint(0, 10) << QVector<double>{2, 0, 0, 0, 0};
    QTest::newRow("shift left") << left << int(Qt::ShiftModifier) << QPoint(10, 4)
                                << QVector<double>{0, 0, 10, -4, 0};
    QTest::newRow("right") << right << 0 << QPoint(10, 4) << QVector<double>{0, 0, 10, -4, 0};
    QTest::newRow("ctrl right") << right << int(Qt::ControlModifier) << QPoint(10, 4)
                                << QVector<double>{0, 0, 10, -4, 0};
    QTest::newRow("both") << (left | right) << 0 << QPoint(10, 6) << QVector<double>{0, 0, 0, 0, 6};
    QTest::newRow("middle") << int(Qt::MiddleButton) << 0 << QPoint(10, -6)
                            << QVector<double>{0, 0, 0, 0, -6};
    QTest::newRow("shift ctrl left") << left << int(Qt::ShiftModifier | Qt::ControlModifier)
                                     << QPoint(10, 6) << QVector<double>{0, 0, 0, 0, 6};
    QTest::newRow("ctrl left") << left << int(Qt::ControlModifier) << QPoint(10, 6)
                               << QVector<double>{0, 0, 0, 0, 0};
    QTest::newRow("alt left") << left << int(Qt::AltModifier) << QPoint(10, 6)
                              << QVector<double>{0, 0, 0, 0, 0};
}

void TestMeshViewer::mouseDrags()
{
    QFETCH(int, buttons);
    QFETCH(int, modifiers);
    QFETCH(QPoint, move);
    QFETCH(QVector<double>, change);

    const auto held = Qt::MouseButtons(buttons);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    const Qt::MouseButton first =
        held & Qt::LeftButton ? Qt::LeftButton : Qt::MouseButton(int(held & -int(held)));
    const QPoint start(100, 100);
    const ViewState before = stateOf(*m_view);
    sendMouse(QEvent::MouseButtonPress, start, first, first, mods);
    if (held != first) sendMouse(QEvent::MouseButtonPress, start, Qt::RightButton, held, mods);
    QVERIFY(m_view->dragging);
    sendMouse(QEvent::MouseMove, start + move, Qt::NoButton, held, mods);
    const ViewState after = stateOf(*m_view);
    QCOMPARE(after.rotationX - before.rotationX, change[0]);
    QCOMPARE(after.rotationY - before.rotationY, change[1]);
    QCOMPARE(after.translationX - before.translationX, change[2]);
    QCOMPARE(after.translationY - before.translationY, change[3]);
    QCOMPARE(after.distance - before.distance, change[4]);
    sendMouse(QEvent::MouseButtonRelease, start + move, first, Qt::NoButton, mods);
    QVERIFY(!m_view->dragging);
}

// A release less than 100 ms after the last move glides on with the time
// line of that movement; a later release stops.
void TestMeshViewer::releaseStartsInertia_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("running");
    QTest::newRow("rotation") << int(Qt::LeftButton) << 0 << 50 << "rotation";
    QTest::newRow("translation") << int(Qt::RightButton) << 0 << 99 << "translation";
    QTest::newRow("zoom") << int(Qt::LeftButton) << int(Qt::ShiftModifier | Qt::ControlModifier)
                          << 10 << "zoom";
    QTest::newRow("too late") << int(Qt::LeftButton) << 0 << 100 << "";
}

void TestMeshViewer::releaseStartsInertia()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(int, delay);
    QFETCH(QString, running);

    fakeNow = 10000;
    ViewClock::setTimeSource(&fakeClock);
    const auto b = Qt::MouseButton(button);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    sendMouse(QEvent::MouseButtonPress, {100, 100}, b, b, mods);
    sendMouse(QEvent::MouseMove, {110, 108}, Qt::NoButton, b, mods);
    fakeNow += delay;
    sendMouse(QEvent::MouseButtonRelease, {110, 108}, b, Qt::NoButton, mods);

    QStringList actual;
    if (m_view->rotationTimeLine->state() == QTimeLine::Running) actual << "rotation";
    if (m_view->translationTimeLine->state() == QTimeLine::Running) actual << "translation";
    if (m_view->zoomTimeLine->state() == QTimeLine::Running) actual << "zoom";
    QCOMPARE(actual.join(' '), running);
}

// The rotation glide keeps to one axis for a mostly straight movement and
// turns by at most 10 degrees per step, less as it slows down.
void TestMeshViewer::rotationInertiaIsCapped()
{
    m_view->rotationX = m_view->rotationY = 0.0;
    m_view->velocityX = 12;
    m_view->velocityY = 1;
    m_view->animateRotation(0);
    QCOMPARE(m_view->velocityY, 0);
    QCOMPARE(m_view->rotationY, -10.0);
    QCOMPARE(m_view->rotationX, 0.0);
    m_view->animateRotation(100);
    QCOMPARE(m_view->rotationY, -15.0);

    m_view->velocityX = -3;
    m_view->velocityY = 40;
    m_view->animateRotation(150);
    QCOMPARE(m_view->velocityX, 0);
    QCOMPARE(m_view->rotationX, 2.5);
}

// Once touch input was seen, the top-left corner holds the rotation and
// translation buttons: a tap there switches the drag mode, elsewhere it
// starts a drag.
void TestMeshViewer::modeButtonsTakeTouchTaps_data()
{
    QTest::addColumn<QPoint>("tap");
    QTest::addColumn<int>("dragMode");
    QTest::addColumn<bool>("dragging");
    QTest::newRow("translation button") << QPoint(40, 10) << 1 << false;
    QTest::newRow("rotation button") << QPoint(10, 10) << 0 << false;
    QTest::newRow("beside the buttons") << QPoint(80, 10) << 1 << true;
    QTest::newRow("below the buttons") << QPoint(10, 40) << 1 << true;
}

void TestMeshViewer::modeButtonsTakeTouchTaps()
{
    QFETCH(QPoint, tap);
    QFETCH(int, dragMode);
    QFETCH(bool, dragging);
    m_view->touchEventSeen(true, 1);
    m_view->dragMode = 1 - dragMode;
    if (dragging) m_view->dragMode = dragMode;
    sendMouse(QEvent::MouseButtonPress, tap, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(m_view->dragMode, dragMode);
    QCOMPARE(m_view->dragging, dragging);
}

// Pinch zooms with a gain that grows with the width, a pan right after it is
// ignored, a later pan turns or moves the mesh by the drag mode, and a
// vertical swipe cycles the drag mode.
void TestMeshViewer::gestures()
{
    fakeNow = 5000;
    ViewClock::setTimeSource(&fakeClock);
    m_view->resize(900, 300);
    m_view->twoFingerTouch = 1;

    PinchStep pinch;
    pinch.changeFlags = QPinchGesture::ScaleFactorChanged;
    pinch.scaleFactor = 1.1;
    pinch.lastScaleFactor = 1.0;
    const double distance = m_view->distance;
    m_view->pinchTriggered(pinch);
    QVERIFY(qAbs(m_view->distance - (distance + 30.0)) < 1e-4);

    PanStep pan;
    pan.delta = QPointF(3, 5);
    const double rotationX = m_view->rotationX, rotationY = m_view->rotationY;
    fakeNow += 299;
    m_view->panTriggered(pan);
    QCOMPARE(m_view->rotationX, rotationX);
    fakeNow += 1;
    m_view->panTriggered(pan);
    QCOMPARE(m_view->rotationX, rotationX + 2.5);
    QCOMPARE(m_view->rotationY, rotationY - 1.5);
    QCOMPARE(m_view->velocityX, 2); // 1.5 rounds up
    QCOMPARE(m_view->velocityY, 3);

    m_view->dragMode = 1;
    pan.state = Qt::GestureFinished;
    m_view->panTriggered(pan);
    QCOMPARE(m_view->translationX, 3.0);
    QCOMPARE(m_view->translationY, -5.0);
    QCOMPARE(m_view->translationTimeLine->state(), QTimeLine::Running);

    SwipeStep swipe;
    swipe.vertical = QSwipeGesture::Down;
    m_view->swipeTriggered(swipe);
    QCOMPARE(m_view->dragMode, 0);
    swipe.vertical = QSwipeGesture::Up;
    m_view->swipeTriggered(swipe);
    QCOMPARE(m_view->dragMode, 1);

    // Nothing without a two-finger touch.
    m_view->twoFingerTouch = 0;
    const double before = m_view->distance;
    m_view->pinchTriggered(pinch);
    QCOMPARE(m_view->distance, before);
}

// On a touch screen one finger turns the mesh, or moves it once the
// translation button was tapped.
void TestMeshViewer::oneFingerDragFollowsTheDragMode()
{
    QPointingDevice *screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    fakeNow = 1000;
    ViewClock::setTimeSource(&fakeClock);
    auto drag = [&](QPoint from, QPoint to) {
        QTest::touchEvent(m_view.get(), screen).press(0, from);
        QTest::touchEvent(m_view.get(), screen).move(0, to);
        fakeNow += 500; // released at rest: no glide
        QTest::touchEvent(m_view.get(), screen).release(0, to);
    };
    const double rotationY = m_view->rotationY;
    drag({200, 150}, {220, 150});
    QCOMPARE(m_view->seenInputDeviceMode, int(TouchScreenInput));
    QCOMPARE(m_view->rotationY, rotationY - 4.0);
    QCOMPARE(m_view->translationX, 0.0);

    drag({40, 10}, {40, 10}); // the translation button
    QCOMPARE(m_view->dragMode, 1);
    drag({200, 150}, {220, 140});
    QCOMPARE(m_view->translationX, 20.0);
    QCOMPARE(m_view->translationY, 10.0);
    QCOMPARE(m_view->rotationY, rotationY - 4.0);
}

// W switches between filled and line drawing, keeping the transparency.
void TestMeshViewer::keyW_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("next");
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("3") << 3 << 1;
    QTest::newRow("4") << 4 << 1;
    QTest::newRow("100") << 100 << 1;
    QTest::newRow("101") << 101 << 102;
    QTest::newRow("102") << 102 << 101;
    QTest::newRow("103") << 103 << 101;
    QTest::newRow("-7") << -7 << 1;
}

void TestMeshViewer::keyW()
{
    QFETCH(int, style);
    QFETCH(int, next);
    m_view->newMeshItemForInspection(0, m_sphere);
    QVERIFY(mesh());
    mesh()->drawStyle = style;
    QTest::keyClick(m_view.get(), Qt::Key_W);
    QCOMPARE(mesh()->drawStyle, next);
}

// The arrow keys spin the mesh for 10 s, Space stops it; P switches the
// projection (orthographic follows the distance); a double-click resets.
void TestMeshViewer::keysSpinProjectAndReset()
{
    m_view->rotationY = 0.0;
    QTest::keyClick(m_view.get(), Qt::Key_Left);
    QCOMPARE(m_view->velocityX, -2);
    QCOMPARE(m_view->longRotationTimeLine->state(), QTimeLine::Running);
    QTRY_VERIFY(m_view->rotationY >= 4.0);
    QTest::keyClick(m_view.get(), Qt::Key_Space);
    QCOMPARE(m_view->longRotationTimeLine->state(), QTimeLine::NotRunning);
    const double stopped = m_view->rotationY;
    QTest::qWait(50);
    QCOMPARE(m_view->rotationY, stopped);

    m_view->rotationX = 0.0;
    QTest::keyClick(m_view.get(), Qt::Key_Up);
    QTRY_VERIFY(m_view->rotationX <= -4.0);
    QTest::keyClick(m_view.get(), Qt::Key_Space);

    QVERIFY(m_view->perspective);
    QTest::keyClick(m_view.get(), Qt::Key_P);
    QVERIFY(!m_view->perspective);
    QVERIFY(qAbs(m_view->orthoHalfWidth - 350.0 / 3.0) < 1e-9);
    m_view->distance = -600.0;
    m_view->resetViewParameters();
    QVERIFY(qAbs(m_view->orthoHalfWidth - 350.0 / 3.0) < 1e-9);
    QTest::keyClick(m_view.get(), Qt::Key_P);
    QVERIFY(m_view->perspective);

    m_view->translationX = 40.0;
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(m_view->translationX, 0.0);
    QCOMPARE(m_view->rotationX, 187.0);
    QCOMPARE(m_view->rotationY, -35.0);
    QCOMPARE(m_view->distance, -350.0);
}

// A load applies the view point beside the mesh; a mesh without one keeps
// the view of the one before; a file that cannot be read leaves no mesh on
// show (the core keeps its mesh) and the view as it was.
void TestMeshViewer::loadAppliesViewPoint()
{
    const QString first = writeMesh("first.srf", viewerSphere(8, 8, 30.0f));
    const QString second = writeMesh("second.srf", viewerSphere(8, 8, 40.0f));
    writeViewPoint("first.vwp", "FileVersion 3 10 20 30 4 5 -400 0 1 -0.8 -0.2 0.5 0.7 0.7 0.7 "
                                "0 -0.8 -0.2 -0.5 0.7 0.7 0.7 0 0 1 1 35 100 1 1000");
    m_view->newMeshItemForInspection(0, first);
    QCOMPARE(m_view->rotationX, 10.0);
    QCOMPARE(m_view->rotationZ, 30.0);
    QCOMPARE(m_view->distance, -400.0);
    QVERIFY(m_view->light0On && !m_view->light1On);
    QCOMPARE(m_view->fieldOfView, 35.0f);
    QVERIFY(m_view->grabbingThumbnail);

    m_view->rotationY = 77.0;
    m_view->newMeshItemForInspection(1, second);
    QCOMPARE(mesh()->fileName, second);
    QCOMPARE(m_view->rotationX, 10.0);
    QCOMPARE(m_view->rotationY, 77.0);
    QCOMPARE(m_view->distance, -400.0);

    m_view->newMeshItemForInspection(2, m_dir.filePath("missing.srf"));
    QVERIFY(!m_view->hasDocument());
    QVERIFY(!mesh());
    QCOMPARE(m_view->srfInterface()->getSRF(0)->fileName, second);
    QCOMPARE(m_view->rotationY, 77.0);
}

// A view point whose projection would show nothing (zeros or words where
// numbers belong, an empty file, a field of view of 180, a far plane not
// beyond the near one, a value that is not finite) is not applied: the view
// keeps its values and the mesh stays lit and in sight, as does the next
// mesh. A sound orthographic view point is applied.
void TestMeshViewer::degenerateViewPointIsNotApplied_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("applied");

    const QByteArray lights = " 0 1 -0.8 -0.2 0.5 0.7 0.7 0.7 1 -0.8 -0.2 -0.5 0.7 0.7 0.7 0 0 1";
    QTest::newRow("zeros") << QByteArray(29 * 2, ' ').replace(' ', "0 ") << false;
    QTest::newRow("words") << QByteArray("FileVersion: 4\nRotationX: 10 RotationY: 20") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("field of view 180")
        << "10 20 30 0 0 -300" + lights + " 1 180 100 1 1000" << false;
    QTest::newRow("far at near") << "10 20 30 0 0 -300" + lights + " 1 30 100 5 5" << false;
    QTest::newRow("not finite") << "nan 20 30 0 0 -300" + lights + " 1 30 100 1 1000" << false;
    QTest::newRow("orthographic") << "10 20 30 0 0 -300" + lights + " 0 0 0 1 1000" << true;
}

void TestMeshViewer::degenerateViewPointIsNotApplied()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, applied);

    const QString withViewPoint = writeMesh("viewed.srf", viewerSphere(16, 24, 50.0f));
    writeViewPoint("viewed.vwp", file);
    const QString plain = writeMesh("plain.srf", viewerSphere(16, 24, 50.0f));
    m_view->rotationX = 5.0;
    m_view->newMeshItemForInspection(0, withViewPoint);
    QCOMPARE(m_view->rotationX, applied ? 10.0 : 5.0);
    QCOMPARE(m_view->perspective, !applied);
    QVERIFY(m_view->light0On && m_view->light1On);

    for (const QString &mesh : {withViewPoint, plain}) {
        if (mesh == plain) m_view->newMeshItemForInspection(1, plain);
        const QImage frame = m_view->grabFramebuffer();
        const QRect middle(150, 100, 100, 100);
        QVERIFY2(litBrightness(frame, middle) > 200,
                 qPrintable(QString::number(litBrightness(frame, middle))));
        QVERIFY(!allBlack(frame, QRect(190, 140, 20, 20)));
    }
    m_view->perspective = true;
    QFile::remove(m_dir.filePath("viewed.vwp"));
}

// A lit sphere with light 0 alone (from the left, slightly above, toward the
// viewer) is brighter on its left at every rotation: the lights stay with
// the viewer and the outside faces are the ones drawn.
void TestMeshViewer::litSphereKeepsItsLightSide_data()
{
    QTest::addColumn<QVector<double>>("rotation");
    QTest::addColumn<int>("style");
    QTest::newRow("unturned") << QVector<double>{0, 0, 0} << 1;
    QTest::newRow("half turn about y") << QVector<double>{0, 180, 0} << 1;
    QTest::newRow("default view") << QVector<double>{187, -35, 0} << 1;
    QTest::newRow("tilted") << QVector<double>{90, 45, 30} << 1;
    QTest::newRow("flat style") << QVector<double>{0, 180, 0} << 3;
    QTest::newRow("transparent") << QVector<double>{0, 180, 0} << 101;
}

void TestMeshViewer::litSphereKeepsItsLightSide()
{
    QFETCH(QVector<double>, rotation);
    QFETCH(int, style);
    m_view->newMeshItemForInspection(0, m_sphere);
    mesh()->drawStyle = style;
    m_view->light1On = false;
    m_view->rotationX = rotation[0];
    m_view->rotationY = rotation[1];
    m_view->rotationZ = rotation[2];
    const QImage frame = m_view->grabFramebuffer();
    QCOMPARE(frame.size(), QSize(400, 300));

    QVERIFY(allBlack(frame, QRect(0, 0, 40, 40)));
    QVERIFY(qGray(frame.pixel(200, 150)) > 20);
    const double left = litBrightness(frame, QRect(130, 110, 50, 80));
    const double right = litBrightness(frame, QRect(220, 110, 50, 80));
    QVERIFY2(left > right + 30, qPrintable(QString("left %1, right %2").arg(left).arg(right)));

    // Light 1 alone comes from the right.
    m_view->light0On = false;
    m_view->light1On = true;
    const QImage mirrored = m_view->grabFramebuffer();
    QVERIFY(litBrightness(mirrored, QRect(220, 110, 50, 80)) >
            litBrightness(mirrored, QRect(130, 110, 50, 80)) + 30);
}

// Drawing from vertex arrays (the path checked to have run) gives the frame
// that immediate mode gives, for strips, for the triangle list with a hidden
// vertex, in lines and transparent.
void TestMeshViewer::arraysDrawLikeImmediateMode_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("strips") << 1 << false;
    QTest::newRow("triangles") << 1 << true;
    QTest::newRow("lines") << 2 << false;
    QTest::newRow("transparent triangles") << 101 << true;
    QTest::newRow("points") << 4 << true;
}

void TestMeshViewer::arraysDrawLikeImmediateMode()
{
    QFETCH(int, style);
    QFETCH(bool, hidden);
    SrfContent s = viewerBrainMesh(30, 40);
    for (int v = 0; v < s.vertexCount(); ++v)
        if (v % 7 == 0) s.colorCodes[v] = VertexColor::packed(200, v % 256, 40);
    if (hidden) s.colorCodes[200] = -1;
    m_view->newMeshItemForInspection(0, writeMesh("brain.srf", s));
    QVERIFY(mesh());
    QCOMPARE(mesh()->allVerticesVisible, !hidden);
    mesh()->drawStyle = style;
    m_view->useVertexArrays = true;
    const QImage arrays = m_view->grabFramebuffer();
    QVERIFY(m_view->lastFrameFromArrays);
    m_view->useVertexArrays = false;
    const QImage immediate = m_view->grabFramebuffer();
    QVERIFY(!m_view->lastFrameFromArrays);
    QVERIFY(!allBlack(arrays, arrays.rect()));
    int differing = 0;
    for (int y = 0; y < arrays.height(); ++y)
        for (int x = 0; x < arrays.width(); ++x)
            differing += arrays.pixel(x, y) != immediate.pixel(x, y);
    QCOMPARE(differing, 0);
}

// The frame rendered for the cover's thumbnail in the 150 ms after a load
// shows neither the mode buttons nor the instructions; both come back after.
void TestMeshViewer::thumbnailFrameHasNoOverlays()
{
    m_view->touchEventSeen(true, 1); // touch seen: buttons and instructions on
    QVERIFY(m_view->instructionVisible);
    m_view->newMeshItemForInspection(0, m_sphere);
    QVERIFY(m_view->grabbingThumbnail);
    QVERIFY(!m_view->instructionVisible);
    const QImage thumbnail = m_view->grabFramebuffer();
    QVERIFY(allBlack(thumbnail, QRect(0, 0, 70, 34)));
    QVERIFY(allBlack(thumbnail, QRect(0, 120, 40, 60))); // where the instructions go

    QTRY_VERIFY_WITH_TIMEOUT(!m_view->grabbingThumbnail, 2000);
    QVERIFY(m_view->instructionVisible);
    const QImage shown = m_view->grabFramebuffer();
    QVERIFY(!allBlack(shown, QRect(1, 1, 32, 32)));
    QVERIFY(!allBlack(shown, QRect(34, 1, 32, 32)));
    QVERIFY(!allBlack(shown, QRect(0, 120, 40, 60)));
}

LX_GUI_TEST_MAIN(TestMeshViewer)
#include "tst_meshviewer.moc"
