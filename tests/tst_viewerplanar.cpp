#include "viewers/planarviewstate.h"

#include <QTest>

#include <cmath>

namespace {

// A 400 x 300 picture in a 200 x 100 widget: fit ratio 2 (the width is the
// longer side), projection ratio 3 (the picture is narrower than the widget).
PlanarViewState pictureInWidget()
{
    PlanarViewState s;
    s.imageWidth = 400;
    s.imageHeight = 300;
    s.widgetWidth = 200;
    s.widgetHeight = 100;
    s.aspect = 2.0;
    return s;
}

} // namespace

class TestViewerPlanar : public QObject
{
    Q_OBJECT
private slots:
    void wheel_data();
    void wheel();
    void drag_data();
    void drag();
    void ratios_data();
    void ratios();
    void pinch_data();
    void pinch();
    void inertiaFrames();
    void zoomToPointKeepsThePoint();
    void zoomBackToRest();
};

// Ten steps a notch; deltas below a notch add up to whole notches (touch
// pads and fine wheels); the zoom stays in [0.1, 10] while the steps go on
// counting.
void TestViewerPlanar::wheel_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<double>("steps");
    QTest::addColumn<double>("zoom");

    QTest::newRow("half a notch") << QList<int>{60, -119} << 0.0 << 1.0;
    QTest::newRow("two notches toward the user") << QList<int>{-240} << 20.0 << 1.2;
    QTest::newRow("one notch away") << QList<int>{120} << -10.0 << 1.0 / 1.1;
    QTest::newRow("notch and a half") << QList<int>{-180} << 10.0 << 1.1;
    QTest::newRow("far in") << QList<int>(100, -120) << 1000.0 << 10.0;
    QTest::newRow("far in and back ten notches")
        << QList<int>(100, -120) + QList<int>(10, 120) << 900.0 << 10.0;
    QTest::newRow("far in and back eleven notches")
        << QList<int>(100, -120) + QList<int>(11, 120) << 890.0 << 9.9;
    QTest::newRow("far out") << QList<int>(100, 120) << -1000.0 << 0.1;
    QTest::newRow("exactly 0.1") << QList<int>(90, 120) << -900.0 << 0.1;
    QTest::newRow("two half notches") << QList<int>{-60, -60} << 10.0 << 1.1;
    QTest::newRow("touch-pad deltas") << QList<int>(17, -15) << 20.0 << 1.2;
    QTest::newRow("half notches both ways") << QList<int>{60, -60, 60} << 0.0 << 1.0;
    QTest::newRow("rest of a notch and a half") << QList<int>{-180, -60} << 20.0 << 1.2;
}

void TestViewerPlanar::wheel()
{
    QFETCH(QList<int>, deltas);
    QFETCH(double, steps);
    QFETCH(double, zoom);
    PlanarViewState s;
    for (int d : deltas)
        s.wheel(d);
    QCOMPARE(s.zoomSteps, steps);
    QVERIFY2(std::abs(s.zoom - zoom) < 1e-12, qPrintable(QString::number(s.zoom)));
}

// One button (or Shift with the left) pans by the movement over the zoom
// times the fit ratio; both buttons or Shift+Ctrl zoom by the vertical
// movement; Ctrl with the left button alone does nothing.
void TestViewerPlanar::drag_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("pan");
    QTest::addColumn<double>("steps");

    QTest::newRow("left pans") << true << false << false << false << 1.0 << QPointF(10, 20) << 0.0;
    QTest::newRow("left pans less when zoomed")
        << true << false << false << false << 2.0 << QPointF(5, 10) << 0.0;
    QTest::newRow("shift left pans")
        << true << false << true << false << 1.0 << QPointF(10, 20) << 0.0;
    QTest::newRow("right pans") << false << true << false << false << 1.0 << QPointF(10, 20) << 0.0;
    QTest::newRow("ctrl right pans")
        << false << true << false << true << 1.0 << QPointF(10, 20) << 0.0;
    QTest::newRow("both zoom") << true << true << false << false << 1.0 << QPointF() << 10.0;
    QTest::newRow("shift ctrl zoom") << false << false << true << true << 1.0 << QPointF() << 10.0;
    QTest::newRow("ctrl left nothing") << true << false << false << true << 1.0 << QPointF() << 0.0;
    QTest::newRow("no button nothing")
        << false << false << false << false << 1.0 << QPointF() << 0.0;
}

void TestViewerPlanar::drag()
{
    QFETCH(bool, left);
    QFETCH(bool, right);
    QFETCH(bool, shift);
    QFETCH(bool, ctrl);
    QFETCH(double, zoom);
    QFETCH(QPointF, pan);
    QFETCH(double, steps);

    PlanarViewState s = pictureInWidget();
    s.zoom = zoom;
    s.zoomSteps = 0;
    s.press(10, 10);
    const auto done = s.drag(15, 20, left, right, shift, ctrl);
    QCOMPARE(QPointF(s.panX, s.panY), pan);
    QCOMPARE(s.zoomSteps, steps);
    if (steps != 0.0) QCOMPARE(s.zoom, 1.1);
    QCOMPARE(done, pan.isNull()
                       ? (steps != 0.0 ? PlanarViewState::Drag::Zoom : PlanarViewState::Drag::None)
                       : PlanarViewState::Drag::Pan);
    if (done == PlanarViewState::Drag::Pan)
        QCOMPARE(QPoint(s.velocityX, s.velocityY), QPoint(5, 10));
    // The next move starts from here, whatever was done.
    QCOMPARE(QPoint(s.lastMouseX, s.lastMouseY), QPoint(15, 20));
}

// The fit ratio follows the picture's longer side, the projection ratio its
// fitting side; native pixel size maps one world unit to one pixel.
void TestViewerPlanar::ratios_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<bool>("native");
    QTest::addColumn<double>("fit");
    QTest::addColumn<double>("projection");
    QTest::addColumn<double>("projectionWidth"); // at zoom 2

    QTest::newRow("wide picture, wider widget")
        << QSize(400, 300) << QSize(200, 100) << false << 2.0 << 3.0 << 300.0;
    QTest::newRow("wide picture, narrower widget")
        << QSize(400, 100) << QSize(200, 100) << false << 2.0 << 2.0 << 200.0;
    QTest::newRow("tall picture") << QSize(100, 400) << QSize(200, 100) << false << 4.0 << 4.0
                                  << 400.0;
    QTest::newRow("square picture, tall widget")
        << QSize(300, 300) << QSize(100, 200) << false << 3.0 << 3.0 << 150.0;
    QTest::newRow("native") << QSize(400, 300) << QSize(200, 100) << true << 1.0 << 3.0 << 200.0;
    QTest::newRow("collapsed widget")
        << QSize(400, 300) << QSize(0, 0) << false << 1.0 << 1.0 << 300.0;
}

void TestViewerPlanar::ratios()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, widget);
    QFETCH(bool, native);
    QFETCH(double, fit);
    QFETCH(double, projection);
    QFETCH(double, projectionWidth);

    PlanarViewState s;
    s.imageWidth = picture.width();
    s.imageHeight = picture.height();
    s.widgetWidth = widget.width();
    s.widgetHeight = widget.height();
    s.aspect = widget.height() > 0 ? double(widget.width()) / widget.height() : 2.0;
    s.nativePixelSize = native;
    s.zoom = 2.0;
    QCOMPARE(s.fitRatio(), fit);
    QCOMPARE(s.projectionRatio(), projection);
    QCOMPARE(s.projectionWidth(true), projectionWidth);
}

// Pinch: zoom in every mode (scaled by the view's gain, kept in range),
// rotation at half the fingers' turn in modes 2 and 3, pan in modes 1 and 3;
// only zoom and rotation restart the gesture clock.
void TestViewerPlanar::pinch_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("scale");
    QTest::addColumn<bool>("rotation");
    QTest::addColumn<bool>("center");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("pan");
    QTest::addColumn<bool>("restart");

    QTest::newRow("zoom only mode")
        << 0 << true << true << true << 1.0 << 1.1 << 0.0 << QPointF() << true;
    QTest::newRow("zoom pan mode") << 1 << true << true << true << 1.0 << 1.1 << 0.0
                                   << QPointF(8 / 1.1 * 2, -4 / 1.1 * 2) << true;
    QTest::newRow("zoom rotate mode")
        << 2 << true << true << true << 1.0 << 1.1 << 15.0 << QPointF() << true;
    QTest::newRow("all three") << 3 << true << true << true << 1.0 << 1.1 << 15.0
                               << QPointF(8 / 1.1 * 2, -4 / 1.1 * 2) << true;
    QTest::newRow("gain 2") << 0 << true << false << false << 2.0 << 1.2 << 0.0 << QPointF()
                            << true;
    QTest::newRow("rotation alone")
        << 2 << false << true << false << 1.0 << 1.0 << 15.0 << QPointF() << true;
    QTest::newRow("pan alone") << 1 << false << false << true << 1.0 << 1.0 << 0.0
                               << QPointF(16, -8) << false;
    QTest::newRow("zoom clamped") << 0 << true << false << false << 100.0 << 10.0 << 0.0
                                  << QPointF() << true;
}

void TestViewerPlanar::pinch()
{
    QFETCH(int, mode);
    QFETCH(bool, scale);
    QFETCH(bool, rotation);
    QFETCH(bool, center);
    QFETCH(double, gain);
    QFETCH(double, zoom);
    QFETCH(double, angle);
    QFETCH(QPointF, pan);
    QFETCH(bool, restart);

    PlanarViewState s = pictureInWidget();
    const bool restarted = s.pinch(scale, 0.1, rotation, 30.0, center, 8.0f, -4.0f, mode, gain);
    QCOMPARE(restarted, restart);
    QVERIFY(std::abs(s.zoom - zoom) < 1e-9);
    QCOMPARE(s.rotationAngle, angle);
    QVERIFY(std::abs(s.panX - pan.x()) < 1e-9 && std::abs(s.panY - pan.y()) < 1e-9);
    QCOMPARE(s.zoomSteps, 0.0);
}

// The inertia adds the fading drag step plus 1.7 times the step over the zoom
// scaled by the picture's longer side over the widget width (for y too).
void TestViewerPlanar::inertiaFrames()
{
    PlanarViewState s = pictureInWidget(); // r = 400 / 200 = 2
    s.zoom = 2.0;
    s.velocityX = 10;
    s.velocityY = -4;
    s.translationFrame(50);
    QCOMPARE(s.panX, 0.5 * 10 + 0.5 * 5 * 2 * 1.7);
    QCOMPARE(s.panY, 0.5 * -4 + 0.5 * -2 * 2 * 1.7);
    s.translationFrame(100);
    QCOMPARE(s.panX, 0.5 * 10 + 0.5 * 5 * 2 * 1.7);
}

// Zooming to a point keeps the picture point under it in place (to the
// rounding of the pan) and ends at 2.5.
void TestViewerPlanar::zoomToPointKeepsThePoint()
{
    PlanarViewState s = pictureInWidget(); // projection ratio 3
    QVERIFY(s.atRest());
    s.startZoomToPoint(170, 20);
    const double sx = 170 - 100, sy = 20 - 50;
    for (int f = 0; f <= 100; f += 10) {
        s.zoomFrame(f);
        const double r = s.projectionRatio();
        // Picture point under the pointer: screen offset in world units
        // minus the pan.
        QVERIFY(std::abs(sx * r / s.zoom - s.panX - sx * r) <= 0.5);
        QVERIFY(std::abs(sy * r / s.zoom - s.panY - sy * r) <= 0.5);
        QCOMPARE(s.zoomSteps, (s.zoom - 1) * 100);
    }
    QCOMPARE(s.zoom, 2.5);
    QCOMPARE(s.panX, -126.0);
    QCOMPARE(s.panY, 54.0);
}

// The zoom back goes from the start pose to zoom 1, no pan and no rotation;
// the target is the start pan times the start zoom, rounded with halves up.
void TestViewerPlanar::zoomBackToRest()
{
    PlanarViewState s = pictureInWidget();
    s.zoom = 3.0;
    s.panX = -10.5;
    s.panY = 7.25;
    s.rotationAngle = 40;
    QVERIFY(!s.atRest());
    s.startZoomBack();
    QCOMPARE(s.zoomTargetX, -31); // -31.5 rounds up
    QCOMPARE(s.zoomTargetY, 22);  // 21.75
    QCOMPARE(s.zoomStart, 3.0);
    s.zoomFrame(50);
    QCOMPARE(s.zoom, 2.0);
    QCOMPARE(s.zoomSteps, 100.0);
    QCOMPARE(s.panX, -8.0); // -31 * 0.5 / 2 = -7.75
    QCOMPARE(s.panY, 6.0);  // 5.5 rounds up
    QCOMPARE(s.rotationAngle, 20.0);
    s.zoomFrame(100);
    QVERIFY(s.atRest());
    QCOMPARE(s.rotationAngle, 0.0);

    // Only rotated counts as at rest.
    s.rotationAngle = 30;
    QVERIFY(s.atRest());
}

QTEST_GUILESS_MAIN(TestViewerPlanar)
#include "tst_viewerplanar.moc"
