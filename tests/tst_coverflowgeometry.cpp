// The strip's layout and motion arithmetic, without widgets.

#include "coverflowgeometry.h"
#include "coverflowmotion.h"

#include <QTest>

Q_DECLARE_METATYPE(CoverPlacement)

namespace {

CoverFlowGeometry stripOf(int width, int height)
{
    CoverFlowGeometry g;
    g.width = width;
    g.height = height;
    return g;
}

} // namespace

class TestCoverFlowGeometry : public QObject
{
    Q_OBJECT
private slots:
    void stripScale_data();
    void stripScale();
    void currentCover_data();
    void currentCover();
    void sideCovers_data();
    void sideCovers();
    void sideCoverPlacement();
    void pick_data();
    void pick();
    void dragDirection_data();
    void dragDirection();
    void flickDirection_data();
    void flickDirection();
    void releaseTiming();
    void settleTakesSeventeenPaints();
};

// The strip grows with the widget's height: 1 at 356 pixels.
void TestCoverFlowGeometry::stripScale_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("perspective");
    QTest::addColumn<float>("scale");
    QTest::newRow("356") << 356 << true << 1.0f;
    QTest::newRow("712") << 712 << true << 2.0f;
    QTest::newRow("178") << 178 << true << 0.5f;
    QTest::newRow("no perspective") << 712 << false << 1.0f;
}

void TestCoverFlowGeometry::stripScale()
{
    QFETCH(int, height);
    QFETCH(bool, perspective);
    QFETCH(float, scale);
    CoverFlowGeometry g = stripOf(700, height);
    g.usePerspective = perspective;
    QCOMPARE(g.stripScale(), scale);
}

// At rest the current cover stands upright and full size in the middle, 30
// pixels above centre; at the ends of the settle animation it stands 95
// pixels aside, 64 pixels smaller and turned by 60 degrees.
void TestCoverFlowGeometry::currentCover_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("angle");
    QTest::newRow("rest") << 50 << QPoint(350, 148) << QSize(256, 256) << 0;
    QTest::newRow("100") << 100 << QPoint(445, 148) << QSize(192, 192) << 60;
    QTest::newRow("0") << 0 << QPoint(255, 148) << QSize(192, 192) << -60;
    // x = 0.94: offsets truncate toward zero.
    QTest::newRow("97") << 97 << QPoint(350 + 89, 148) << QSize(196, 196) << 56;
    QTest::newRow("3") << 3 << QPoint(350 - 89, 148) << QSize(196, 196) << -56;
}

void TestCoverFlowGeometry::currentCover()
{
    QFETCH(int, position);
    QFETCH(QPoint, centre);
    QFETCH(QSize, size);
    QFETCH(int, angle);
    const CoverPlacement p = stripOf(700, 356).currentCover(position, QSize(256, 256));
    QCOMPARE(p.centre, centre);
    QCOMPARE(p.size, size);
    QCOMPARE(p.angle, angle);
}

// Only the side covers that fit into the strip's width (scaled) are drawn.
void TestCoverFlowGeometry::sideCovers_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // (350 - 128) / 95 = 2.34: two on each side.
    QTest::newRow("700x356") << 700 << 356 << 5 << 11 << 3 << 7;
    // Twice the scale: one on each side.
    QTest::newRow("700x712") << 700 << 712 << 5 << 11 << 4 << 6;
    // 4.97 rounds to 5, limited by the ends of the strip.
    QTest::newRow("1200 wide") << 1200 << 356 << 5 << 11 << 0 << 10;
    QTest::newRow("first cover") << 700 << 356 << 0 << 11 << 0 << 2;
    QTest::newRow("last cover") << 700 << 356 << 10 << 11 << 8 << 10;
    QTest::newRow("single cover") << 700 << 356 << 0 << 1 << 0 << 0;
    QTest::newRow("narrower than a cover") << 100 << 356 << 5 << 11 << 5 << 5;
    QTest::newRow("collapsed strip") << 700 << 0 << 5 << 11 << 5 << 5;
}

void TestCoverFlowGeometry::sideCovers()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, current);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(int, last);
    const CoverFlowGeometry g = stripOf(width, height);
    QCOMPARE(g.firstLeftCover(current, 256), first);
    QCOMPARE(g.lastRightCover(current, count, 256), last);
}

// Side covers line up beside the current cover's edges, 95 pixels apart,
// 64 pixels smaller, turned away from the middle.
void TestCoverFlowGeometry::sideCoverPlacement()
{
    const CoverFlowGeometry g = stripOf(700, 356);
    const CoverPlacement left = g.sideCover(5, 4, 256, QSize(256, 256));
    QCOMPARE(left.centre, QPoint(222 - 95, 148));
    QCOMPARE(left.size, QSize(192, 192));
    QCOMPARE(left.angle, -60);
    const CoverPlacement right = g.sideCover(5, 7, 256, QSize(256, 256));
    QCOMPARE(right.centre, QPoint(478 + 2 * 95, 148));
    QCOMPARE(right.angle, 60);
}

// A click or right press picks the cover under it: the current one within
// about 83 pixels (scaled) of the middle, then one cover per 95 pixels.
void TestCoverFlowGeometry::pick_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("offset");
    QTest::newRow("+50") << 356 << 50 << 0;
    QTest::newRow("-50") << 356 << -50 << 0;
    QTest::newRow("+200") << 356 << 200 << 1;
    QTest::newRow("-200") << 356 << -200 << -1;
    QTest::newRow("+178") << 356 << 178 << 0;
    QTest::newRow("+179") << 356 << 179 << 1;
    QTest::newRow("-300") << 356 << -300 << -2;
    QTest::newRow("scale 2, +200") << 712 << 200 << 0;
    QTest::newRow("scale 2, +400") << 712 << 400 << 1;
    QTest::newRow("collapsed") << 0 << 200 << 0;
}

void TestCoverFlowGeometry::pick()
{
    QFETCH(int, height);
    QFETCH(int, dx);
    QFETCH(int, offset);
    QCOMPARE(stripOf(700, height).pickOffset(350 + dx, 256), offset);
}

// One move event steps at most one cover; exactly dragStep pixels steps to
// the right but not to the left.
void TestCoverFlowGeometry::dragDirection_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("direction");
    QTest::newRow("+10") << 10 << 1;
    QTest::newRow("+9") << 9 << 0;
    QTest::newRow("-10") << -10 << 0;
    QTest::newRow("-11") << -11 << -1;
    QTest::newRow("+35") << 35 << 1;
    QTest::newRow("-300") << -300 << -1;
}

void TestCoverFlowGeometry::dragDirection()
{
    QFETCH(int, dx);
    QFETCH(int, direction);
    QCOMPARE(CoverFlowMotion::dragDirection(dx, 10), direction);
    QCOMPARE(CoverFlowMotion::dragStepForHeight(356), 21);
    QCOMPARE(CoverFlowMotion::dragStepForHeight(29), 10);
}

// The flick steps while the decaying velocity rounds (halves upward) to at
// least 1, or at most -2: a leftward flick of -1 never steps, and -1.5 does
// not step either.
void TestCoverFlowGeometry::flickDirection_data()
{
    QTest::addColumn<int>("velocity");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("direction");
    QTest::newRow("+1 frame 0") << 1 << 0 << 1;
    QTest::newRow("+1 frame 50") << 1 << 50 << 1;
    QTest::newRow("+1 frame 51") << 1 << 51 << 0;
    QTest::newRow("-1 frame 0") << -1 << 0 << 0;
    QTest::newRow("-1 frame 50") << -1 << 50 << 0;
    QTest::newRow("+3 frame 83") << 3 << 83 << 1;
    QTest::newRow("+3 frame 84") << 3 << 84 << 0;
    QTest::newRow("-3 frame 0") << -3 << 0 << -1;
    QTest::newRow("-3 frame 49") << -3 << 49 << -1;
    QTest::newRow("-3 frame 50 (-1.5)") << -3 << 50 << 0;
    QTest::newRow("-3 frame 100") << -3 << 100 << 0;
    QTest::newRow("0") << 0 << 0 << 0;
}

void TestCoverFlowGeometry::flickDirection()
{
    QFETCH(int, velocity);
    QFETCH(int, frame);
    QFETCH(int, direction);
    QCOMPARE(CoverFlowMotion::flickDirection(frame, velocity), direction);
}

void TestCoverFlowGeometry::releaseTiming()
{
    QVERIFY(CoverFlowMotion::releaseStartsFlick(250));
    QVERIFY(CoverFlowMotion::releaseStartsFlick(299));
    QVERIFY(!CoverFlowMotion::releaseStartsFlick(300));
    QVERIFY(!CoverFlowMotion::releaseStartsFlick(400));
}

// From either end the settle animation comes to rest at exactly 50 on the
// 17th paint.
void TestCoverFlowGeometry::settleTakesSeventeenPaints()
{
    for (const bool increasing : {true, false}) {
        int position = increasing ? 0 : 100;
        int paints = 0;
        CoverFlowMotion::SettleStep step{position, false};
        while (!step.atRest && paints < 100) {
            step = CoverFlowMotion::settleStep(position, increasing, 3);
            position = step.position;
            ++paints;
        }
        QCOMPARE(paints, 17);
        QCOMPARE(position, 50);
    }
}

QTEST_GUILESS_MAIN(TestCoverFlowGeometry)
#include "tst_coverflowgeometry.moc"
