#include "lxstcore.h"
#include "smpmap.h"
#include "tst_smpfixtures.h"
#include "vmrwriter.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(StatMapSettings)

namespace {

// The colour a vertex shows after a colouring: packed codes decoded, -1 for
// a vertex that kept its curvature code.
QVector<int> colourOf(const DocSRF &mesh, int v)
{
    const VertexColorCode code = mesh.colorCodes[v];
    if (code < VertexColor::PackedBase) return {};
    return {(code >> 16) & 0xff, (code >> 8) & 0xff, code & 0xff};
}

QVector<int> tableEntry(const LXSTCore &core, int entry)
{
    const unsigned char *c = core.mapColorTable[entry];
    return {c[0], c[1], c[2]};
}

// A map of vertexCount zeros, value at the listed vertices, no cluster check.
SmpMapContent mapWith(const StatMapSettings &s, int vertexCount, const QVector<int> &vertices,
                      float value)
{
    SmpMapContent m;
    m.mapType = s.mapType;
    m.lagCount = s.lagCount, m.minLag = s.minLag, m.maxLag = s.maxLag;
    m.showLagValues = s.showLagValues;
    m.clusterSize = s.clusterSize;
    m.clusterCheck = s.clusterCheck;
    m.lowerThreshold = s.lowerThreshold;
    m.upperThreshold = s.upperThreshold;
    m.showAboveUpper = s.showAboveUpper;
    const MapColor *colours[4] = {&s.positiveMinColor, &s.positiveMaxColor, &s.negativeMinColor,
                                  &s.negativeMaxColor};
    quint8 *out[4] = {m.positiveMin, m.positiveMax, m.negativeMin, m.negativeMax};
    for (int k = 0; k < 4; ++k) {
        out[k][0] = colours[k]->red;
        out[k][1] = colours[k]->green;
        out[k][2] = colours[k]->blue;
    }
    m.useOwnColors = s.useOwnColors;
    m.opacity = s.opacity;
    m.name = "map";
    m.values = QVector<float>(vertexCount, 0.0f);
    for (int v : vertices)
        m.values[v] = value;
    return m;
}

// Loads the maps for the mesh, selects the given ones and colours.
void colour(DocSRF &mesh, const QVector<SmpMapContent> &maps, const std::vector<qint32> &selected,
            int signMode = 3)
{
    SmpContent smp;
    smp.vertexCount = mesh.vertexCount;
    smp.maps = maps;
    if (!readMaps(mesh, writeSmp(smp))) qFatal("fixture maps not read");
    for (SMPMap *m : std::as_const(mesh.surfaceMaps->maps))
        m->signMode = signMode;
    mesh.surfaceMaps->selectedCount = qint32(selected.size());
    mesh.surfaceMaps->selectedMaps = selected;
    mesh.restoreOrSaveVertexColors();
    mesh.applySMPColors();
}

StatMapSettings noClusters()
{
    StatMapSettings s;
    s.clusterCheck = false;
    return s;
}

// Grid vertices (i, j) for i in columns i0..i1 and rows j0..j1.
QVector<int> block(int columns, int i0, int i1, int j0, int j1)
{
    QVector<int> v;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            v.append(j * columns + i);
    return v;
}

} // namespace

class TestSMPColouring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oneVertex_data();
    void oneVertex();
    void averaging();
    void clusters_data();
    void clusters();
    void vertexWithThirtyTriangles();

private:
    LXSTCore m_core;
    QTemporaryDir m_dir;
};

void TestSMPColouring::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestSMPColouring::oneVertex_data()
{
    QTest::addColumn<StatMapSettings>("map");
    QTest::addColumn<float>("value");
    // A table entry, an RGB colour, or nothing for "not coloured".
    QTest::addColumn<QVector<int>>("expected");
    const StatMapSettings plain = noClusters();
    const QVector<int> none;
    QTest::newRow("4: first entry") << plain << 4.0f << QVector<int>{0};
    QTest::newRow("6: entry 4") << plain << 6.0f << QVector<int>{4};
    QTest::newRow("8: entry 9") << plain << 8.0f << QVector<int>{9};
    QTest::newRow("100: entry 9") << plain << 100.0f << QVector<int>{9};
    QTest::newRow("3.99: below") << plain << 3.99f << none;
    QTest::newRow("-5: entry 12") << plain << -5.0f << QVector<int>{12};
    QTest::newRow("-4: the negative test is strict") << plain << -4.0f << none;
    QTest::newRow("not a number") << plain << std::numeric_limits<float>::quiet_NaN() << none;

    StatMapSettings s = plain;
    s.signMode = 0;
    QTest::newRow("sign mode 0") << s << 6.0f << none;
    s.signMode = 1;
    QTest::newRow("positive only: -5") << s << -5.0f << none;
    s.signMode = 2;
    QTest::newRow("negative only: 6") << s << 6.0f << none;
    QTest::newRow("negative only: -5") << s << -5.0f << QVector<int>{12};

    s = plain;
    s.showAboveUpper = false;
    QTest::newRow("above upper hidden: 8") << s << 8.0f << QVector<int>{9};
    QTest::newRow("above upper hidden: 8.5") << s << 8.5f << none;
    QTest::newRow("above upper hidden: -8.5") << s << -8.5f << none;

    s = plain;
    s.opacity = 0.5f;
    QTest::newRow("table colours ignore the opacity") << s << 6.0f << QVector<int>{4};
    s.useOwnColors = true;
    s.opacity = 1.0f;
    QTest::newRow("own colours: 6 gives blue 177") << s << 6.0f << QVector<int>{0, 0, 177};
    QTest::newRow("own colours: 1e30 at the top") << s << 1e30f << QVector<int>{0, 0, 255};
    // The convex colour (0.3, 0.5, 0.8) decodes to (76, 127, 204).
    s.opacity = 0.5f;
    QTest::newRow("opacity 0.5 over convex") << s << 6.0f << QVector<int>{38, 63, 190};
    s.opacity = 0.0f;
    QTest::newRow("opacity 0: weight is the position") << s << 7.0f << QVector<int>{19, 31, 213};
    s.opacity = 1.0f;
    QTest::newRow("own colours, negative: the negative pair")
        << s << -6.0f << QVector<int>{150, 150, 75};

    StatMapSettings lag = plain;
    lag.mapType = 3;
    lag.lagCount = 10;
    lag.maxLag = 9;
    lag.lowerThreshold = 0.5f;
    lag.upperThreshold = 1.0f;
    QTest::newRow("lag 3 of 10: entry 6") << lag << 3000.6f << QVector<int>{6};
    // 4 / 9 * 19 = 8.44
    QTest::newRow("lag 3.5 rounds up to 4: entry 8") << lag << 3500.75f << QVector<int>{8};
    QTest::newRow("lag 3.6 rounds to 4: entry 8") << lag << 3600.6f << QVector<int>{8};
    QTest::newRow("lag 12 beyond the last lag") << lag << 12000.7f << none;
    QTest::newRow("lag fraction below the threshold") << lag << 3000.4f << none;
    QTest::newRow("lag map has no negative side") << lag << -3000.6f << none;
    QTest::newRow("lag not a number") << lag << std::numeric_limits<float>::quiet_NaN() << none;
    QTest::newRow("lag infinite") << lag << std::numeric_limits<float>::infinity() << none;
    QTest::newRow("lag beyond an int") << lag << 1e30f << none;
    StatMapSettings oneLag = lag;
    oneLag.lagCount = 1;
    QTest::newRow("one lag: the first entry") << oneLag << 3000.6f << QVector<int>{0};
    oneLag.lagCount = 0;
    oneLag.useOwnColors = true;
    QTest::newRow("no lags, own colours: the first colour")
        << oneLag << 3000.6f << QVector<int>{0, 0, 100};
    StatMapSettings ownLag = lag;
    ownLag.useOwnColors = true;
    ownLag.opacity = 0.0f;
    // Lag 3 of 10 gives blue 151; the fraction 0.75 lies halfway between the
    // thresholds, so the weight is 0.5 over the convex (76, 127, 204).
    QTest::newRow("lag, own colours at opacity 0: weight is the fraction's position")
        << ownLag << 3000.75f << QVector<int>{38, 63, 177};
    lag.showLagValues = true;
    QTest::newRow("lag map by value") << lag << 3000.6f << QVector<int>{1};
    QTest::newRow("lag map by value, negative") << lag << -3000.7f << QVector<int>{13};
    QTest::newRow("lag map by value, lag beyond the last: no negative side")
        << lag << -12000.7f << none;

    s = plain;
    s.upperThreshold = 4.0f;
    QTest::newRow("equal thresholds: at them") << s << 4.0f << QVector<int>{9};
    QTest::newRow("equal thresholds: below") << s << 3.99f << none;
    QTest::newRow("equal thresholds: negative") << s << -5.0f << QVector<int>{19};
    s.useOwnColors = true;
    QTest::newRow("equal thresholds: own colours") << s << 5.0f << QVector<int>{0, 0, 255};
    s = plain;
    s.mapType = 7;
    s.lowerThreshold = 5.0f;
    s.upperThreshold = 2.0f;
    QTest::newRow("upper below lower") << s << 6.0f << QVector<int>{0};
}

// One map colours one vertex by its thresholds, signs, lags and colours;
// positions stay within the table and the colour range whatever the value.
void TestSMPColouring::oneVertex()
{
    QFETCH(StatMapSettings, map);
    QFETCH(float, value);
    QFETCH(QVector<int>, expected);
    DocSRF mesh(&m_core);
    QVERIFY(readMesh(mesh, flatGrid(5, 5, 1.0f, 1.0f)));
    colour(mesh, {mapWith(map, 25, {12}, value)}, {0}, map.signMode);
    const QVector<int> shown = colourOf(mesh, 12);
    if (expected.size() == 1)
        QCOMPARE(shown, tableEntry(m_core, expected[0]));
    else
        QCOMPARE(shown, expected);
    QCOMPARE(mesh.colorCodes[11], VertexColor::Convex);
}

// Selected maps are averaged: red and blue make (128, 0, 128); a vertex one
// map colours takes its colour; hidden vertices and selection entries past
// the list change nothing.
void TestSMPColouring::averaging()
{
    DocSRF mesh(&m_core);
    SrfContent grid = flatGrid(5, 5, 1.0f, 1.0f);
    grid.colorCodes[3] = -1; // hidden
    QVERIFY(readMesh(mesh, grid));
    StatMapSettings red = noClusters();
    red.useOwnColors = true;
    red.positiveMinColor = red.positiveMaxColor = MapColor{255, 0, 0};
    StatMapSettings blue = red;
    blue.positiveMinColor = blue.positiveMaxColor = MapColor{0, 0, 255};
    const QVector<SmpMapContent> maps = {mapWith(red, 25, {3, 12, 13}, 6.0f),
                                         mapWith(blue, 25, {3, 12, 14}, 6.0f)};
    colour(mesh, maps, {0, 1});
    QCOMPARE(colourOf(mesh, 12), (QVector<int>{128, 0, 128}));
    QCOMPARE(colourOf(mesh, 13), (QVector<int>{255, 0, 0}));
    QCOMPARE(colourOf(mesh, 14), (QVector<int>{0, 0, 255}));
    QCOMPARE(mesh.colorCodes[3], -1);
    QCOMPARE(mesh.colorCodes[15], VertexColor::Convex);

    // Two slots, both past the list: map 0 twice.
    colour(mesh, maps, {5, -1});
    QCOMPARE(colourOf(mesh, 12), (QVector<int>{255, 0, 0}));
    QCOMPARE(colourOf(mesh, 14), QVector<int>());
    // More slots than entries: only the entries count.
    mesh.surfaceMaps->selectedCount = 9;
    mesh.restoreOrSaveVertexColors();
    mesh.applySMPColors();
    QCOMPARE(colourOf(mesh, 12), (QVector<int>{255, 0, 0}));
}

void TestSMPColouring::clusters_data()
{
    QTest::addColumn<float>("dy");
    QTest::addColumn<float>("secondDx");
    QTest::addColumn<float>("secondDy"); // 0: no second vertex set
    QTest::addColumn<bool>("clusterCheck");
    QTest::addColumn<int>("clusterSize");
    QTest::addColumn<QVector<int>>("coloured");
    QTest::addColumn<int>("curvature"); // the code of the coloured vertices
    QTest::addColumn<bool>("kept");
    // Columns 10 apart; a 2 x 2 block of vertices holds two triangles of
    // area 10 * dy / 2.
    const QVector<int> square = block(6, 1, 2, 1, 2);
    QTest::newRow("area 50 is removed")
        << 5.0f << 0.0f << 0.0f << true << 50 << square << 0 << false;
    QTest::newRow("area 50.5 stays") << 5.05f << 0.0f << 0.0f << true << 50 << square << 0 << true;
    QTest::newRow("check off") << 5.0f << 0.0f << 0.0f << false << 50 << square << 0 << true;
    QTest::newRow("second surface: 50 there")
        << 10.0f << 10.0f << 5.0f << true << 50 << square << 0 << false;
    QTest::newRow("second surface: 100 there")
        << 5.0f << 10.0f << 10.0f << true << 50 << square << 0 << true;
    QTest::newRow("second surface narrower in x: 50 there")
        << 10.0f << 5.0f << 10.0f << true << 50 << square << 0 << false;
    QTest::newRow("lone vertex, size 0")
        << 5.0f << 0.0f << 0.0f << true << 0 << QVector<int>{14} << 0 << false;
    QTest::newRow("lone concave vertex, size 0: its own code")
        << 5.0f << 0.0f << 0.0f << true << 0 << QVector<int>{14} << 500 << false;
    QTest::newRow("line of vertices, size 0")
        << 5.0f << 0.0f << 0.0f << true << 0 << block(6, 1, 4, 2, 2) << 0 << false;
    QTest::newRow("3 x 3 block, size 150")
        << 5.0f << 0.0f << 0.0f << true << 150 << block(6, 1, 3, 1, 3) << 0 << true;
}

// A cluster whose triangles, measured on the second surface when there is
// one, cover no more than the cluster size goes back to its curvature
// colour; the test on the area is strict.
void TestSMPColouring::clusters()
{
    QFETCH(float, dy);
    QFETCH(float, secondDx);
    QFETCH(float, secondDy);
    QFETCH(bool, clusterCheck);
    QFETCH(int, clusterSize);
    QFETCH(QVector<int>, coloured);
    QFETCH(int, curvature);
    QFETCH(bool, kept);
    SrfContent grid = flatGrid(6, 6, 10.0f, dy);
    grid.version = 4.0f;
    for (int v : coloured)
        grid.colorCodes[v] = curvature;
    // The second surface is named from the current folder: a name of the
    // temporary folder's path would hold whatever that path holds (more than
    // 255 bytes, letters outside Latin-1).
    const QString before = QDir::currentPath();
    const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(m_dir.path()));
    if (secondDy > 0.0f) {
        QVERIFY(writeFileBytes(m_dir.filePath("second.srf"),
                               writeSrf(flatGrid(6, 6, secondDx, secondDy))));
        grid.secondSurfaceName = "second.srf";
    }
    DocSRF mesh(&m_core);
    QVERIFY(readMesh(mesh, grid));
    QCOMPARE(mesh.hasSecondVertexSet, secondDy > 0.0f);
    StatMapSettings s = noClusters();
    s.clusterCheck = clusterCheck;
    s.clusterSize = clusterSize;
    colour(mesh, {mapWith(s, 36, coloured, 10.0f)}, {0});
    // A removed vertex still counts once with its curvature colour: the
    // convex (76, 127, 204) or the concave colour.
    QVector<int> own(3);
    mesh.getVertexColorRGB(curvature, own[0], own[1], own[2]);
    QVERIFY(curvature == 0 || own != QVector<int>({76, 127, 204}));
    for (int v : coloured)
        QCOMPARE(colourOf(mesh, v), kept ? tableEntry(m_core, 9) : own);
    QCOMPARE(mesh.colorCodes[0], VertexColor::Convex);
}

// Every triangle around a vertex counts, however many there are: a disc of
// 30 triangles about its centre keeps its whole area.
void TestSMPColouring::vertexWithThirtyTriangles()
{
    SrfContent disc;
    disc.version = 3.0f;
    disc.x = {0.0f};
    disc.y = {0.0f};
    disc.z = {0.0f};
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < 30; ++k) {
        disc.x.append(float(3.0 * std::cos(2.0 * pi * k / 30)));
        disc.y.append(float(3.0 * std::sin(2.0 * pi * k / 30)));
        disc.z.append(0.0f);
        disc.triangles << 0 << 1 + k << 1 + (k + 1) % 30;
    }
    disc.colorCodes = QVector<qint32>(31, 0);
    disc.rings = neighboursFromTriangles(31, disc.triangles);
    DocSRF mesh(&m_core);
    QVERIFY(readMesh(mesh, disc));
    QVector<int> all;
    for (int v = 0; v < 31; ++v)
        all.append(v);
    // The disc's area is 28.07; two thirds of it would be 18.7.
    StatMapSettings s = noClusters();
    s.clusterCheck = true;
    s.clusterSize = 25;
    colour(mesh, {mapWith(s, 31, all, 10.0f)}, {0});
    QCOMPARE(colourOf(mesh, 0), tableEntry(m_core, 9));
    s.clusterSize = 29;
    colour(mesh, {mapWith(s, 31, all, 10.0f)}, {0});
    QCOMPARE(colourOf(mesh, 0), (QVector<int>{76, 127, 204}));
}

QTEST_GUILESS_MAIN(TestSMPColouring)
#include "tst_smpcolouring.moc"
