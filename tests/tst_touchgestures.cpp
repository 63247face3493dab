// Touch input through Qt's own gesture recognisers, in a shown main window:
// touch events sent as a touch pad or a touch screen sends them become pinch,
// pan and swipe gestures that reach the strip and every view, and a double
// tap on a touch screen acts as a double click.

#include "guitestmain.h"
#include "stdoutcapture.h"

#include "browsingmode.h"
#include "coverflowbrowser.h"
#include "dicomwriter.h"
#include "lumiviewer.h"
#include "lxmath.h"
#include "tst_meshfixtures.h"
#include "viewers/imageoglviewer.h"
#include "viewers/meshoglviewer.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/viewclock.h"
#include "viewers/volumeoglviewer.h"
#include "vmrwriter.h"

#include <QCursor>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeLine>

#include <cmath>

namespace {

qint64 manualTime = 0;
qint64 manualNow()
{
    return manualTime;
}

// Sends one touch sequence: the fingers press at their start points, move
// `steps` times by their own step each, and lift where they are.
void touchSequence(QWidget *widget, QPointingDevice *device, const QList<QPoint> &start,
                   const QList<QPoint> &step, int steps)
{
    auto at = [&](int finger, int k) { return start[finger] + step[finger] * k; };
    {
        auto touch = QTest::touchEvent(widget, device);
        for (int f = 0; f < start.size(); ++f)
            touch.press(f, at(f, 0));
    }
    for (int k = 1; k <= steps; ++k) {
        auto touch = QTest::touchEvent(widget, device);
        for (int f = 0; f < start.size(); ++f)
            touch.move(f, at(f, k));
    }
    auto touch = QTest::touchEvent(widget, device);
    for (int f = 0; f < start.size(); ++f)
        touch.release(f, at(f, steps));
}

// Two fingers 40 pixels apart moving together.
void twoFingerPan(QWidget *widget, QPointingDevice *device, QPoint at, QPoint step, int steps)
{
    touchSequence(widget, device, {at, at + QPoint(40, 0)}, {step, step}, steps);
}

// Three fingers moving together, 5 steps of 40 pixels.
void threeFingerSwipe(QWidget *widget, QPointingDevice *device, QPoint at, QPoint direction)
{
    const QPoint step = direction * 40;
    touchSequence(widget, device, {at, at + QPoint(30, 0), at + QPoint(60, 0)}, {step, step, step},
                  5);
}

// Two fingers on a horizontal line spreading apart by 2 * spread a step.
// Returns the scale Qt reports in total: it counts from the first move.
double spreadFingers(QWidget *widget, QPointingDevice *device, QPoint centre, int halfGap,
                     int spread, int steps)
{
    touchSequence(widget, device, {centre - QPoint(halfGap, 0), centre + QPoint(halfGap, 0)},
                  {QPoint(-spread, 0), QPoint(spread, 0)}, steps);
    return double(halfGap + steps * spread) / double(halfGap + spread);
}

} // namespace

class TestTouchGestures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void swipeStepsTheStrip_data();
    void swipeStepsTheStrip();
    void stripPinchPanAndSwipeUp();
    void pictureGestures();
    void meshGestures();
    void volumeGestures();
    void rawSliceGestures();
    void doubleTapIsADoubleClick_data();
    void doubleTapIsADoubleClick();

private:
    QWidget *showPage(int page);
    QPoint middleOf(QWidget *w) const { return QPoint(w->width() / 2, w->height() / 2); }

    QTemporaryDir m_dir;
    LumiViewer *m_window = nullptr;
    CoverFlowBrowser *m_strip = nullptr;
    QPointingDevice *m_pad = nullptr;
    QPointingDevice *m_screen = nullptr;
    QString m_picture;
    QString m_mesh;
    QString m_volume;
    QString m_slice;
};

void TestTouchGestures::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // The views' clocks started on the monotonic clock; the manual one runs
    // ahead of it.
    manualTime = ViewClock::now() + 1000000;
    m_pad = QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad);
    m_screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);

    m_picture = m_dir.filePath("wide.png");
    QImage picture(60, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_picture));
    m_mesh = m_dir.filePath("sphere.srf");
    QVERIFY(writeFileBytes(m_mesh, writeSrf(viewerSphere(12, 16, 50.0f))));
    m_volume = m_dir.filePath("cube.vmr");
    VmrContent vmr;
    vmr.dimX = vmr.dimY = vmr.dimZ = 10;
    vmr.voxels = QByteArray(1000, char(100));
    QVERIFY(writeFileBytes(m_volume, writeVmr(vmr)));
    m_slice = m_dir.filePath("slice.dcm");
    QVERIFY(writeFileBytes(m_slice,
                           writeDicom(dicomSlice(32, 48, syntheticHeadSlice(48, 3).mid(0, 32 * 48),
                                                 false, true, true))));

    m_window = new LumiViewer;
    m_window->resize(1200, 750);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_strip = m_window->coverFlowBrowser;
    // The strip's reports would load its covers into the views; the gestures
    // are what is looked at here.
    m_strip->disconnect();
    m_strip->clearCoverStore();
    for (int i = 0; i < 7; ++i)
        m_strip->addEmptyCover(m_dir.filePath(QStringLiteral("c%1.vmr").arg(i)));
    m_strip->setCurrentCoverIndex(3);

    m_window->imageViewer->newImageForInspection(0, m_picture);
    m_window->meshViewer->newMeshItemForInspection(0, m_mesh);
    m_window->volumeViewer->newVolumeItemForInspection(0, m_volume);
    QVERIFY(m_window->volumeViewer->hasVolume());
    m_window->rawMRIViewer->newRawMRIFileForInspection(0, m_slice);
    QCOMPARE(m_window->rawMRIViewer->image.size(), QSize(48, 32));
}

void TestTouchGestures::cleanupTestCase()
{
    ViewClock::setTimeSource(nullptr);
    delete m_window;
}

void TestTouchGestures::init()
{
    // No pan is taken for the end of an earlier pinch.
    ViewClock::setTimeSource(&manualNow);
    manualTime += 10000;
}

QWidget *TestTouchGestures::showPage(int page)
{
    m_window->viewerStack->setCurrentIndex(page);
    QWidget *view = m_window->viewerStack->currentWidget();
    view->grab(); // laid out and painted once
    return view;
}

// A three-finger swipe to the right on a touch pad steps the strip one cover
// on, to the left one back, whether it is made on the strip or on a view.
void TestTouchGestures::swipeStepsTheStrip_data()
{
    QTest::addColumn<int>("page"); // -1: the strip itself
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("expected");

    const char *names[] = {"picture", "mesh", "volume", "raw slice"};
    QTest::newRow("strip right") << -1 << 1 << 4;
    QTest::newRow("strip left") << -1 << -1 << 2;
    for (int page = 0; page < 4; ++page) {
        QTest::addRow("%s right", names[page]) << page << 1 << 4;
        QTest::addRow("%s left", names[page]) << page << -1 << 2;
    }
}

void TestTouchGestures::swipeStepsTheStrip()
{
    QFETCH(int, page);
    QFETCH(int, direction);
    QFETCH(int, expected);

    QWidget *target = page < 0 ? static_cast<QWidget *>(m_strip) : showPage(page);
    QTRY_VERIFY(!m_strip->animating && m_strip->flickTimeLine->state() == QTimeLine::NotRunning);
    m_strip->setCurrentCoverIndex(3);
    QSignalSpy reported(m_strip, &CoverFlowBrowser::currentLXItemChanged);
    const QList<int> splitterSizes = m_window->mainSplitter->sizes();

    threeFingerSwipe(target, m_pad, QPoint(100, target->height() / 2), QPoint(direction, 0));
    QCOMPARE(m_strip->currentCoverIndex, expected);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.first().at(0).toInt(), expected);
    QCOMPARE(m_window->mainSplitter->sizes(), splitterSizes);
    // One step, not a drag of the strip by the first finger as well.
    QTest::qWait(100);
    QCOMPARE(m_strip->currentCoverIndex, expected);
}

// On the strip, spreading two fingers makes it taller by 150 pixels a unit
// of scale, a two-finger pan shows the move cursor while it lasts, and a
// three-finger swipe up collapses the strip.
void TestTouchGestures::stripPinchPanAndSwipeUp()
{
    QSplitter *splitter = m_window->mainSplitter;
    const QList<int> before = splitter->sizes();
    // 50, 70, 90, 110 pixels apart: Qt counts the scale from the first move,
    // so three steps of 0.4, 60 pixels each.
    const int y = m_strip->height() / 2;
    spreadFingers(m_strip, m_pad, QPoint(300, y), 15, 10, 4);
    QCOMPARE(splitter->sizes(), QList<int>({before[0] + 180, before[1] - 180}));
    splitter->setSizes(before);

    QList<Qt::CursorShape> shapes;
    QTest::touchEvent(m_strip, m_pad).press(0, {300, y}).press(1, {340, y});
    for (int k = 1; k <= 3; ++k) {
        QTest::touchEvent(m_strip, m_pad).move(0, {300 + 15 * k, y}).move(1, {340 + 15 * k, y});
        shapes << m_strip->cursor().shape();
    }
    QTest::touchEvent(m_strip, m_pad).release(0, {345, y}).release(1, {385, y});
    QCOMPARE(shapes, QList<Qt::CursorShape>(3, Qt::SizeAllCursor));
    QCOMPARE(m_strip->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(splitter->sizes(), before);

    // Qt gives the swipe to the widget under the first finger when it has
    // travelled 50 pixels: the swipe starts low on the strip.
    threeFingerSwipe(m_strip, m_pad, QPoint(300, m_strip->height() - 10), QPoint(0, -1));
    QCOMPARE(splitter->sizes(), QList<int>({0, before[0] + before[1]}));
    splitter->setSizes(before);
}

// On the picture view a two-finger pan moves the picture by the fingers'
// travel and glides on when they lift; spreading the fingers zooms by the
// scale change times the pinch gain, once; a three-finger swipe up zooms
// back to rest.
void TestTouchGestures::pictureGestures()
{
    auto *view = static_cast<ImageOGLViewer *>(showPage(0));
    view->resetView();
    QTRY_VERIFY(view->atRest());
    const double fit = view->fitRatio();

    const QPoint at = middleOf(view);
    QTest::touchEvent(view, m_pad).press(0, at).press(1, at + QPoint(40, 0));
    for (int k = 1; k <= 4; ++k)
        QTest::touchEvent(view, m_pad)
            .move(0, at + QPoint(15 * k, 0))
            .move(1, at + QPoint(40 + 15 * k, 0));
    QVERIFY(std::abs(view->panX - 60 * fit) < 1e-9);
    QCOMPARE(view->panY, 0.0);
    QTest::touchEvent(view, m_pad).release(0, at + QPoint(60, 0)).release(1, at + QPoint(100, 0));
    QCOMPARE(view->translationTimeLine->state(), QTimeLine::Running);
    QTRY_COMPARE(view->translationTimeLine->state(), QTimeLine::NotRunning);
    QVERIFY(view->panX > 60 * fit + 1);

    view->resetPose();
    const double gain = qMax(1.0, view->width() / 500.0);
    const double scale = spreadFingers(view, m_pad, middleOf(view), 30, 10, 3);
    QVERIFY(std::abs(view->zoom - (1.0 + (scale - 1.0) * gain)) < 1e-6);

    threeFingerSwipe(view, m_pad, QPoint(100, 200), QPoint(0, -1));
    QVERIFY(view->zoomBackToRest);
    QTRY_COMPARE(view->zoomTimeLine->state(), QTimeLine::NotRunning);
    QVERIFY(view->atRest());
}

// On the mesh view a two-finger pan turns the mesh (half a degree a pixel)
// and lets it turn on when the fingers lift;
// spreading the fingers brings it closer by the scale change times 100 times
// the gain, and a three-finger swipe down switches to moving it.
void TestTouchGestures::meshGestures()
{
    auto *view = static_cast<MeshOGLViewer *>(showPage(1));
    view->resetView();
    view->dragMode = 0;
    view->interactionMode = 0;

    const QPoint at = middleOf(view);
    QTest::touchEvent(view, m_pad).press(0, at).press(1, at + QPoint(40, 0));
    for (int k = 1; k <= 4; ++k)
        QTest::touchEvent(view, m_pad)
            .move(0, at + QPoint(0, 15 * k))
            .move(1, at + QPoint(40, 15 * k));
    QCOMPARE(view->rotationX, 187.0 + 30.0);
    QCOMPARE(view->rotationY, -35.0);
    // Lifting the fingers lets the mesh turn on.
    QTest::touchEvent(view, m_pad).release(0, at + QPoint(0, 60)).release(1, at + QPoint(40, 60));
    QCOMPARE(view->rotationTimeLine->state(), QTimeLine::Running);

    view->stopAnimations();
    const double distance = view->distance;
    const double gain = qMax(1.0f, float(view->width()) / 300.0f);
    const double scale = spreadFingers(view, m_pad, middleOf(view), 30, 10, 3);
    QVERIFY(std::abs(view->distance - (distance + gain * (scale - 1.0) * 100.0)) < 1e-4);

    threeFingerSwipe(view, m_pad, QPoint(100, 60), QPoint(0, 1));
    QCOMPARE(view->dragMode, 1);
    view->stopAnimations();
    view->dragMode = 0;
}

// On the volume view a two-finger pan in red-cross mode carries the pointer
// and the cross with it; spreading the fingers zooms by the scale change
// times width / 500; a three-finger swipe down switches the panning mode.
void TestTouchGestures::volumeGestures()
{
    auto *view = static_cast<VolumeOGLViewer *>(showPage(2));
    view->resetPose();
    view->panningMode = 0;
    view->crossX = view->crossY = view->crossZ = 5;

    // Voxel (5, 5) of the sagittal tile (top left of the fitted square, the
    // cube's 10 voxels across half its side), at the voxel's centre: the
    // view's size comes from the window's layout, and a point on the border
    // between two voxels would pick either.
    const int side = qMin(view->width(), view->height());
    const QPoint tile((view->width() - side) / 2 + side * 11 / 40,
                      (view->height() - side) / 2 + side * 11 / 40);
    QCursor::setPos(view->mapToGlobal(tile));
    QTRY_COMPARE(QCursor::pos(), view->mapToGlobal(tile));
    const int step = qMax(15, side / 20);
    twoFingerPan(view, m_pad, middleOf(view), QPoint(step, 0), 4);
    QCOMPARE(QCursor::pos(), view->mapToGlobal(tile + QPoint(4 * step, 0)));
    QVERIFY2(view->crossX >= 6, qPrintable(QString::number(view->crossX)));
    QCOMPARE(view->crossY, 5);
    QCOMPARE(view->crossZ, 5);

    const double scale = spreadFingers(view, m_pad, middleOf(view), 30, 10, 3);
    QVERIFY(std::abs(view->zoom - (1.0 + (scale - 1.0) * view->width() / 500.0)) < 1e-6);

    threeFingerSwipe(view, m_pad, QPoint(100, 60), QPoint(0, 1));
    QCOMPARE(view->panningMode, 1);
    view->panningMode = 0;
    view->resetPose();
}

// On the raw slice view a two-finger pan moves the slice by the fingers'
// travel in widget pixels, whatever the zoom, without a glide, and reports
// its steps on standard output.
void TestTouchGestures::rawSliceGestures()
{
    auto *view = static_cast<RawMRIDataOGLViewer *>(showPage(3));
    view->resetPose();
    view->zoom = 2.0;

    StdoutCapture out;
    twoFingerPan(view, m_pad, middleOf(view), QPoint(15, -5), 4);
    const QList<QByteArray> lines = out.take().split('\n');
    QCOMPARE(view->panX, 60.0);
    QCOMPARE(view->panY, -20.0);
    QCOMPARE(view->translationTimeLine->state(), QTimeLine::NotRunning);
    QVERIFY(lines.size() >= 4);
    QCOMPARE(lines.first(), QByteArray("Pan started"));
    QCOMPARE(lines.at(1), QByteArray("Pan updated"));
    QCOMPARE(lines.at(lines.size() - 2), QByteArray("Pan finished"));
    view->resetPose();
}

// Two taps on a touch screen, close together in place and time, act as a
// double click: the planar and volume views zoom toward the point, the mesh
// view goes back to its default view. Taps far apart do not.
void TestTouchGestures::doubleTapIsADoubleClick_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QPoint>("secondTapOffset");
    QTest::addColumn<bool>("doubleClick");

    QTest::newRow("picture") << 0 << QPoint(3, 2) << true;
    QTest::newRow("mesh") << 1 << QPoint(0, 0) << true;
    QTest::newRow("volume") << 2 << QPoint(-2, 3) << true;
    QTest::newRow("raw slice") << 3 << QPoint(1, -3) << true;
    QTest::newRow("picture, taps apart") << 0 << QPoint(60, 0) << false;
    QTest::newRow("mesh, taps apart") << 1 << QPoint(0, 60) << false;
}

void TestTouchGestures::doubleTapIsADoubleClick()
{
    QFETCH(int, page);
    QFETCH(QPoint, secondTapOffset);
    QFETCH(bool, doubleClick);

    QWidget *view = showPage(page);
    const QPoint at = middleOf(view) + QPoint(40, 20);
    const auto tapTwice = [&] {
        for (const QPoint &tap : {at, at + secondTapOffset}) {
            QTest::touchEvent(view, m_screen).press(0, tap);
            QTest::touchEvent(view, m_screen).release(0, tap);
        }
    };
    if (auto *mesh = qobject_cast<MeshOGLViewer *>(view)) {
        mesh->resetView();
        mesh->rotationY = 10.0;
        tapTwice();
        QCOMPARE(mesh->rotationY, doubleClick ? -35.0 : 10.0);
        return;
    }

    auto *planar = dynamic_cast<PlanarViewState *>(view);
    planar->resetPose();
    auto *planarView = qobject_cast<PlanarOGLViewer *>(view);
    QTimeLine *zoomTimeLine =
        planarView ? planarView->zoomTimeLine : static_cast<VolumeOGLViewer *>(view)->zoomTimeLine;
    // Every start of the zoom is seen: on a busy machine the taps' own events
    // can take longer than the zoom, which has then ended when they are done.
    QSignalSpy zoomStates(zoomTimeLine, &QTimeLine::stateChanged);
    tapTwice();
    bool zoomStarted = false;
    for (const QList<QVariant> &state : std::as_const(zoomStates))
        zoomStarted = zoomStarted || state.at(0).value<QTimeLine::State>() == QTimeLine::Running;
    QCOMPARE(zoomStarted, doubleClick);
    QTRY_COMPARE(zoomTimeLine->state(), QTimeLine::NotRunning);
    QCOMPARE(planar->zoom, doubleClick ? 2.5 : 1.0);
    planar->resetPose();
}

LX_GUI_TEST_MAIN(TestTouchGestures)
#include "tst_touchgestures.moc"
