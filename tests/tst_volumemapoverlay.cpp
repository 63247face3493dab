// The volume view's map overlay without a window: the colour of one voxel
// from the selected display maps, the planes painted at once against that
// colour voxel by voxel, and the cluster verdicts remembered within a
// picture against the cluster check itself.

#include "guitestmain.h"
#include "tst_volumemapfixtures.h"

#include "docvmp.h"
#include "docvmr.h"
#include "lxstcore.h"
#include "viewers/sliceclusterverdicts.h"
#include "viewers/slicepicture.h"
#include "viewers/slicetilelayout.h"
#include "viewers/volumecolortable.h"
#include "viewers/volumemapoverlay.h"
#include "vmpmap.h"

#include <QColor>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// A volume with a display set over the box [lo, hi] on every axis; the maps
// added hold 0 everywhere until set.
struct MappedVolume
{
    MappedVolume(int dimX, int dimY, int dimZ, int lo, int hi, unsigned char fill = 110)
    {
        setUpVolume(volume, dimX, dimY, dimZ, fill);
        set = new DocVMP(&volume);
        set->xStart = set->yStart = set->zStart = lo;
        set->xEnd = set->yEnd = set->zEnd = hi;
        volume.displayMaps = set;
    }
    VMPMap *addMap(bool selected = true)
    {
        auto *map = new VMPMap(set);
        map->values = static_cast<float *>(std::calloc(size_t(set->valueCount()), sizeof(float)));
        set->maps.append(map);
        if (selected) {
            set->selectedMaps.append(qint32(set->maps.size() - 1));
            set->selectedCount = qint32(set->selectedMaps.size());
        }
        return map;
    }
    float &value(VMPMap *map, int x, int y, int z) { return map->values[set->valueIndex(x, y, z)]; }

    LXSTCore core;
    DocVMR volume{&core};
    DocVMP *set = nullptr;
};

// Applies "key=value" settings (separated by blanks) to a map.
void applySettings(StatMapSettings &m, const QString &settings)
{
    for (const QString &item : settings.split(' ', Qt::SkipEmptyParts)) {
        const QString key = item.section('=', 0, 0);
        const double v = item.section('=', 1).toDouble();
        if (key == "lower")
            m.lowerThreshold = float(v);
        else if (key == "upper")
            m.upperThreshold = float(v);
        else if (key == "signs")
            m.signMode = int(v);
        else if (key == "above")
            m.showAboveUpper = v != 0;
        else if (key == "opacity")
            m.opacity = float(v);
        else if (key == "type")
            m.mapType = int(v);
        else if (key == "lags")
            m.lagCount = int(v);
        else if (key == "minLag")
            m.minLag = int(v);
        else if (key == "maxLag")
            m.maxLag = int(v);
        else if (key == "lagValues")
            m.showLagValues = v != 0;
        else if (key == "own")
            m.useOwnColors = v != 0;
        else
            qFatal("unknown setting %s", qPrintable(key));
    }
}

// The overlay's colour at one voxel over the grey (own, own, own); an
// invalid colour for none.
QColor colourAt(VolumeMapOverlay &overlay, DocVMR &volume, int x, int y, int z, int own)
{
    const VolumeColorTable table;
    if (!overlay.beginPicture(&volume, table, x, y, z)) return QColor();
    int r = own, g = own, b = own;
    overlay.mapColorsAtVoxel(x, y, z, r, g, b);
    return r < 0 ? QColor() : QColor(r, g, b);
}

// The three planes with the overlay painted at once.
QImage paintedPicture(VolumeMapOverlay &overlay, DocVMR &volume, const int cross[3])
{
    const SliceTileLayout layout(volume.dimX, volume.dimY, volume.dimZ);
    const VolumeColorTable table;
    QImage picture;
    SlicePicture::build(picture, layout, volume.voxels, cross[0], cross[1], cross[2], table);
    if (overlay.beginPicture(&volume, table, cross[0], cross[1], cross[2]))
        overlay.paintPlanes(picture, layout);
    return picture;
}

// The same with every voxel coloured by mapColorsAtVoxel of a new overlay.
QImage voxelByVoxelPicture(DocVMR &volume, const int cross[3], bool rememberVerdicts)
{
    const SliceTileLayout layout(volume.dimX, volume.dimY, volume.dimZ);
    const VolumeColorTable table;
    VolumeMapOverlay overlay;
    overlay.rememberClusterVerdicts = rememberVerdicts;
    QImage picture;
    if (!overlay.beginPicture(&volume, table, cross[0], cross[1], cross[2])) return picture;
    SlicePicture::build(picture, layout, volume.voxels, cross[0], cross[1], cross[2], table,
                        [&](int x, int y, int z, int &r, int &g, int &b) {
                            overlay.mapColorsAtVoxel(x, y, z, r, g, b);
                        });
    return picture;
}

// Pseudo-random numbers of a fixed sequence.
struct Random
{
    quint32 seed;
    int below(int n)
    {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(n));
    }
};

} // namespace

class TestVolumeMapOverlay : public QObject
{
    Q_OBJECT
private slots:
    void voxelColour_data();
    void voxelColour();
    void twoMapsAverage();
    void buffersFollowTheSelection();
    void planesPaintedAsVoxelByVoxel_data();
    void planesPaintedAsVoxelByVoxel();
    void clusterVerdictsEqualTheCheck_data();
    void clusterVerdictsEqualTheCheck();
};

void TestVolumeMapOverlay::voxelColour_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("own");
    QTest::addColumn<QColor>("colour"); // invalid: the voxel keeps its own

    const QColor none;
    // Default settings: lower 4, upper 8, both signs, above the upper shown.
    QTest::newRow("4.0 bottom of the positive ramp") << "" << 4.0f << 100 << QColor(255, 75, 0);
    QTest::newRow("6.0 entry 230") << "" << 6.0f << 100 << QColor(255, 155, 0);
    QTest::newRow("8.0 top") << "" << 8.0f << 100 << QColor(255, 255, 0);
    QTest::newRow("12 beyond the top") << "" << 12.0f << 100 << QColor(255, 255, 0);
    QTest::newRow("3.9 below") << "" << 3.9f << 100 << none;
    QTest::newRow("-4.0 negative bound exclusive") << "" << -4.0f << 100 << none;
    QTest::newRow("-4.4 entry 236") << "" << -4.4f << 100 << QColor(0, 75, 255);
    QTest::newRow("-4.5 entry 237") << "" << -4.5f << 100 << QColor(0, 95, 235);
    QTest::newRow("-8.0 entry 245") << "" << -8.0f << 100 << QColor(0, 255, 75);
    QTest::newRow("upper off: 8.5 not shown") << "above=0" << 8.5f << 100 << none;
    QTest::newRow("upper off: 8.0 shown") << "above=0" << 8.0f << 100 << QColor(255, 255, 0);
    QTest::newRow("positive only") << "signs=1" << -6.0f << 100 << none;
    QTest::newRow("negative only") << "signs=2" << 6.0f << 100 << none;
    QTest::newRow("no signs") << "signs=0" << 6.0f << 100 << none;
    QTest::newRow("opacity 0.5 over grey 100")
        << "opacity=0.5" << 4.0f << 100 << QColor(177, 87, 50);
    QTest::newRow("opacity -1 at the lower threshold")
        << "opacity=-1" << 4.0f << 100 << QColor(100, 100, 100);
    QTest::newRow("opacity -1 at the upper threshold")
        << "opacity=-1" << 8.0f << 100 << QColor(255, 255, 0);
    QTest::newRow("opacity 0 keeps the voxel's own")
        << "opacity=0" << 6.0f << 100 << QColor(100, 100, 100);
    QTest::newRow("own colours halfway") << "own=1" << 6.0f << 100 << QColor(0, 0, 177);
    QTest::newRow("own negative colours at the top")
        << "own=1" << -8.0f << 100 << QColor(200, 200, 100);
    // Lag maps: 5 lags, thresholds 0.3 and 0.8 on the fraction.
    const QString lags = "type=3 lags=5 minLag=0 maxLag=4 lower=0.3 upper=0.8";
    QTest::newRow("lag 2 fraction 0.4") << lags << 2.4f << 100 << QColor(255, 255, 0);
    QTest::newRow("lag 2 below minLag 3") << lags + " minLag=3" << 2.4f << 100 << none;
    QTest::newRow("lag 2 fraction 0.2") << lags << 2.2f << 100 << none;
    QTest::newRow("lag 0") << lags << 0.5f << 100 << QColor(255, 75, 0);
    QTest::newRow("lag map has no negative colour") << lags + " signs=2" << -2.5f << 100 << none;
    QTest::newRow("lag values coloured by value")
        << lags + " lagValues=1" << 2.55f << 100 << QColor(255, 155, 0);
    // Mends: every index within the ramps, nothing for what is no number.
    QTest::newRow("lag beyond lagCount stays on 245")
        << lags + " maxLag=100" << 50.5f << 100 << QColor(0, 255, 75);
    QTest::newRow("lag beyond an int") << lags + " maxLag=2147483647" << 3e9f << 100 << none;
    QTest::newRow("not a number") << "" << std::numeric_limits<float>::quiet_NaN() << 100 << none;
    QTest::newRow("lag map, not a number")
        << lags << std::numeric_limits<float>::quiet_NaN() << 100 << none;
    QTest::newRow("infinity at the top")
        << "" << std::numeric_limits<float>::infinity() << 100 << QColor(255, 255, 0);
    QTest::newRow("no width: at the threshold, top")
        << "lower=5 upper=5" << 5.0f << 100 << QColor(255, 255, 0);
    QTest::newRow("no width: below, not shown") << "lower=5 upper=5" << 4.9f << 100 << none;
    QTest::newRow("no width: negative beyond, top")
        << "lower=5 upper=5" << -6.0f << 100 << QColor(0, 255, 75);
    QTest::newRow("no width, opacity -1: full colour")
        << "lower=5 upper=5 opacity=-1" << 5.0f << 100 << QColor(255, 255, 0);
}

// One voxel takes the colour of its map's value by the map's settings, over
// its own colour where the map blends.
void TestVolumeMapOverlay::voxelColour()
{
    QFETCH(QString, settings);
    QFETCH(float, value);
    QFETCH(int, own);
    QFETCH(QColor, colour);
    MappedVolume v(8, 8, 8, 2, 5);
    VMPMap *map = v.addMap();
    applySettings(*map, settings);
    v.value(map, 3, 4, 2) = value;
    VolumeMapOverlay overlay;
    QCOMPARE(colourAt(overlay, v.volume, 3, 4, 2, own), colour);
    // Outside the box nothing is coloured, whatever the settings.
    QCOMPARE(colourAt(overlay, v.volume, 6, 4, 2, own), QColor());
    QCOMPARE(colourAt(overlay, v.volume, 3, 1, 2, own), QColor());
}

// A voxel that two maps colour takes the rounded mean of their colours;
// one that only one colours takes that one's.
void TestVolumeMapOverlay::twoMapsAverage()
{
    MappedVolume v(6, 6, 6, 0, 5);
    VMPMap *a = v.addMap();
    VMPMap *b = v.addMap();
    v.value(a, 1, 1, 1) = 4.0f;  // (255, 75, 0)
    v.value(b, 1, 1, 1) = -8.0f; // (0, 255, 75)
    v.value(a, 2, 2, 2) = 4.0f;
    VolumeMapOverlay overlay;
    QCOMPARE(colourAt(overlay, v.volume, 1, 1, 1, 100), QColor(128, 165, 38));
    QCOMPARE(overlay.mapColorBuffers[0].mid(0, 2), (QVector<int>{255, 0}));
    QCOMPARE(colourAt(overlay, v.volume, 2, 2, 2, 100), QColor(255, 75, 0));
    QCOMPARE(overlay.mapColorBuffers[0].mid(0, 2), (QVector<int>{255, -1}));
    QCOMPARE(colourAt(overlay, v.volume, 3, 3, 3, 100), QColor());
}

// The colour buffers hold 10 entries at first and grow to the number of
// selected maps; with nothing selected there is no overlay at all.
void TestVolumeMapOverlay::buffersFollowTheSelection()
{
    MappedVolume v(4, 4, 4, 0, 3);
    const VolumeColorTable table;
    VolumeMapOverlay overlay;
    QVERIFY(!overlay.beginPicture(&v.volume, table, 1, 1, 1));
    QVERIFY(overlay.mapColorBuffers[0].isEmpty());
    int r = 100, g = 100, b = 100;
    overlay.mapColorsAtVoxel(1, 1, 1, r, g, b);
    QCOMPARE(r, -1);

    v.addMap();
    QVERIFY(overlay.beginPicture(&v.volume, table, 1, 1, 1));
    for (const QVector<int> &buffer : overlay.mapColorBuffers)
        QCOMPARE(buffer.size(), 10);
    for (int i = 0; i < 11; ++i)
        v.addMap();
    QVERIFY(overlay.beginPicture(&v.volume, table, 1, 1, 1));
    for (const QVector<int> &buffer : overlay.mapColorBuffers)
        QCOMPARE(buffer.size(), 12);
    VolumeMapOverlay nothing;
    QVERIFY(!nothing.beginPicture(nullptr, table, 0, 0, 0));
}

void TestVolumeMapOverlay::planesPaintedAsVoxelByVoxel_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("maps");
    QTest::addColumn<bool>("clusterCheck");
    QTest::addColumn<int>("boxLo");
    QTest::addColumn<int>("boxHi");
    QTest::addColumn<int>("dimX");
    QTest::newRow("table colours") << "" << 1 << false << 0 << 23 << 24;
    QTest::newRow("upper threshold off")
        << "above=0 lower=3 upper=7" << 1 << false << 0 << 23 << 24;
    QTest::newRow("positive only") << "signs=1" << 1 << false << 0 << 23 << 24;
    QTest::newRow("own colours, half opacity")
        << "own=1 opacity=0.5" << 1 << false << 0 << 23 << 24;
    QTest::newRow("opacity -1") << "opacity=-1" << 1 << false << 0 << 23 << 24;
    QTest::newRow("no width") << "lower=5 upper=5" << 1 << false << 0 << 23 << 24;
    QTest::newRow("lag map") << "type=3 lags=4 maxLag=3 lower=0.2 upper=0.7" << 1 << false << 0
                             << 23 << 24;
    QTest::newRow("cluster check") << "" << 1 << true << 0 << 23 << 24;
    QTest::newRow("two maps") << "" << 2 << false << 0 << 23 << 24;
    QTest::newRow("two maps, cluster check") << "" << 2 << true << 0 << 23 << 24;
    QTest::newRow("box partly outside the volume") << "" << 1 << false << 5 << 30 << 24;
    // Table colours of a row come from a vector loop over blocks of values:
    // rows of several blocks and a tail, rows that start and end inside the
    // volume, and thresholds that only that loop could get wrong.
    QTest::newRow("long rows") << "" << 1 << false << 0 << 69 << 70;
    QTest::newRow("box inside the volume") << "" << 1 << false << 3 << 17 << 40;
    QTest::newRow("reversed thresholds") << "lower=7 upper=3" << 1 << false << 0 << 39 << 40;
    QTest::newRow("negative only, no width")
        << "signs=2 lower=5 upper=5" << 1 << false << 0 << 39 << 40;
    QTest::newRow("upper threshold off, positive only")
        << "above=0 signs=1 lower=0 upper=9.5" << 1 << false << 0 << 39 << 40;
}

// Painting the planes at once gives every pixel the colour that
// mapColorsAtVoxel gives its voxel, also when the cross moves one axis at a
// time (the colours of unmoved planes are kept) and when a setting changes
// between pictures.
void TestVolumeMapOverlay::planesPaintedAsVoxelByVoxel()
{
    QFETCH(QString, settings);
    QFETCH(int, maps);
    QFETCH(bool, clusterCheck);
    QFETCH(int, boxLo);
    QFETCH(int, boxHi);
    QFETCH(int, dimX);
    // Not cubic, so that every tile has margins; anatomy of varying grey
    // with a few bytes of 255.
    MappedVolume v(dimX, 20, 22, boxLo, boxHi);
    Random random{7};
    const qint64 voxelCount = qint64(v.volume.dimX) * v.volume.dimY * v.volume.dimZ;
    for (qint64 i = 0; i < voxelCount; ++i)
        v.volume.voxels[i] = uchar(random.below(50) == 0 ? 255 : 20 + random.below(200));
    for (int m = 0; m < maps; ++m) {
        VMPMap *map = v.addMap();
        applySettings(*map, settings);
        map->clusterCheck = clusterCheck;
        map->clusterSize = 6;
        const qint64 n = v.set->valueCount();
        for (qint64 i = 0; i < n; ++i) {
            const int roll = random.below(100);
            const float infinity = std::numeric_limits<float>::infinity();
            map->values[i] = roll < 4    ? std::numeric_limits<float>::quiet_NaN()
                             : roll < 5  ? (random.below(2) ? infinity : -infinity)
                             : roll < 60 ? 0.0f
                                         : float(random.below(2001) - 1000) / 100.0f;
        }
    }

    VolumeMapOverlay overlay;
    int cross[3] = {11, 9, 10};
    const auto compare = [&]() {
        const QImage painted = paintedPicture(overlay, v.volume, cross);
        const QImage expected = voxelByVoxelPicture(v.volume, cross, false);
        return painted == expected;
    };
    const auto where = [&cross]() {
        return QStringLiteral("cross %1 %2 %3").arg(cross[0]).arg(cross[1]).arg(cross[2]);
    };
    const int walk[][3] = {{0, 0, 1},  {1, 0, 0},   {0, 1, 0},  {0, 0, 0},  {1, 0, 0},
                           {0, 0, -3}, {-11, 0, 0}, {0, -9, 0}, {0, 0, 11}, {23, 19, 0}};
    int step = 0;
    for (const auto &move : walk) {
        for (int axis = 0; axis < 3; ++axis)
            cross[axis] += move[axis];
        if (step++ == 5) v.set->maps.first()->lowerThreshold += 0.5f;
        QVERIFY2(compare(), qPrintable(where()));
    }
    // On to the last plane of the box on each axis, then to the volume's.
    const int volumeLast[3] = {v.volume.dimX - 1, v.volume.dimY - 1, v.volume.dimZ - 1};
    const int boxLast[3] = {qMin(boxHi, volumeLast[0]), qMin(boxHi, volumeLast[1]),
                            qMin(boxHi, volumeLast[2])};
    for (const int *last : {boxLast, volumeLast}) {
        for (int axis = 0; axis < 3; ++axis) {
            cross[axis] = last[axis];
            QVERIFY2(compare(), qPrintable(where()));
        }
    }
    // A new map at the old address is known only after forgetMaps().
    std::fill(v.set->maps.first()->values, v.set->maps.first()->values + v.set->valueCount(), 9.0f);
    overlay.forgetMaps();
    QVERIFY(paintedPicture(overlay, v.volume, cross) ==
            voxelByVoxelPicture(v.volume, cross, false));
}

void TestVolumeMapOverlay::clusterVerdictsEqualTheCheck_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("clusterSize");
    QTest::addColumn<bool>("someLargeEnough");
    QTest::addColumn<bool>("someTooSmall");
    QTest::newRow("both signs, size 8") << "" << 8 << true << true;
    QTest::newRow("positive, size 8") << "signs=1" << 8 << true << true;
    QTest::newRow("negative, size 5") << "signs=2" << 5 << true << true;
    QTest::newRow("lower 0: zeros join") << "signs=1 lower=0" << 40 << true << false;
    QTest::newRow("lower 0: no negative joins") << "signs=2 lower=0" << 3 << false << true;
    QTest::newRow("lag fractions") << "type=3 lower=0.4" << 6 << true << true;
    QTest::newRow("size 1") << "" << 1 << true << false;
}

// The verdicts remembered within a picture are the cluster check's own
// answers for every voxel of the three planes, whatever the order asked:
// clusters on both sides of the size limit, joined only outside the planes,
// cut by bytes of 255, and planes at coordinate 0 (which never join).
void TestVolumeMapOverlay::clusterVerdictsEqualTheCheck()
{
    QFETCH(QString, settings);
    QFETCH(int, clusterSize);
    QFETCH(bool, someLargeEnough);
    QFETCH(bool, someTooSmall);
    MappedVolume v(14, 12, 13, 1, 11, 100);
    VMPMap *map = v.addMap();
    applySettings(*map, settings);
    map->clusterCheck = true;
    map->clusterSize = clusterSize;
    Random random{11};
    const qint64 n = v.set->valueCount();
    for (qint64 i = 0; i < n; ++i) {
        const int roll = random.below(100);
        map->values[i] = roll < 35 ? 5.5f : roll < 55 ? -5.5f : roll < 58 ? 3.45f : 0.0f;
    }
    for (int i = 0; i < 40; ++i)
        v.volume.voxels[random.below(14 * 12 * 13)] = 255;
    const QByteArray bytes = voxelBytes(v.volume);

    const int crosses[][3] = {{6, 5, 6}, {0, 0, 0}, {13, 11, 12}, {1, 7, 0}, {5, 0, 12}};
    int large = 0, small = 0;
    for (const auto &cross : crosses) {
        for (bool reverse : {false, true}) {
            SliceClusterVerdicts verdicts;
            verdicts.reset(14, 12, 13, cross[0], cross[1], cross[2]);
            QList<QVector<int>> voxels;
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 14; ++x)
                    voxels.append({x, y, cross[2]});
            for (int z = 0; z < 13; ++z)
                for (int y = 0; y < 12; ++y)
                    voxels.append({cross[0], y, z});
            for (int z = 0; z < 13; ++z)
                for (int x = 0; x < 14; ++x)
                    voxels.append({x, cross[1], z});
            if (reverse) std::reverse(voxels.begin(), voxels.end());
            for (const QVector<int> &p : std::as_const(voxels)) {
                const bool direct = map->checkClusterSize(p[0], p[1], p[2], false, false);
                const bool remembered = verdicts.verdict(*map, p[0], p[1], p[2]);
                QVERIFY2(
                    remembered == direct,
                    qPrintable(QStringLiteral("voxel %1 %2 %3").arg(p[0]).arg(p[1]).arg(p[2])));
                ++(direct ? large : small);
            }
        }
    }
    QCOMPARE(voxelBytes(v.volume), bytes);
    QCOMPARE(large > 0, someLargeEnough);
    QCOMPARE(small > 0, someTooSmall);
}

LX_GUI_TEST_MAIN(TestVolumeMapOverlay)
#include "tst_volumemapoverlay.moc"
