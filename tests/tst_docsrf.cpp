#include "docsrf.h"
#include "fixturefolder.h"
#include "largeblock.h"
#include "lxstcore.h"
#include "srfneighbors.h"
#include "srfwriter.h"
#include "vmrwriter.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A tetrahedron with edges 1, 2, 3, sqrt 5, sqrt 10 and sqrt 13, its faces
// wound counter-clockwise seen from outside, and one vertex (4) without
// neighbours. File normals are (9, 9, 9) so that replacing them shows.
SrfContent tetrahedron(float scale = 1.0f)
{
    SrfContent s;
    s.version = 4.0f;
    s.x = {0, scale, 0, 0, 5};
    s.y = {0, 0, 2 * scale, 0, 5};
    s.z = {0, 0, 0, 3 * scale, 5};
    s.nx = s.ny = s.nz = QVector<float>(5, 9.0f);
    s.colorCodes = {0, 1, 0, 1, 0};
    s.triangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    s.rings = ringsFromTriangles(5, s.triangles);
    s.strips = {0, 2, 1, 3, -1};
    return s;
}

bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-5;
}

} // namespace

class TestDocSRF : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void versions_data();
    void versions();
    void arraysAndRings_data();
    void arraysAndRings();
    void normals();
    void hiddenVertices();
    void edgeStatistics_data();
    void edgeStatistics();
    void colourDecoder_data();
    void colourDecoder();
    void fileColoursLimitedToUnit();
    void saveAndRestoreColours();
    void secondVertexSet_data();
    void secondVertexSet();
    void negativeRingCount();
    void cutShort_data();
    void cutShort();
    void countsTakeNoMoreMemoryThanTheFile_data();
    void countsTakeNoMoreMemoryThanTheFile();
    void failures_data();
    void failures();
    void coreReplacesMesh();
    void browsingReadsEveryMeshAlike();
    void writtenMeshIsTheSameEveryRun();

private:
    QString write(const QByteArray &bytes, const QString &name = "t.srf");
    FixtureFolder m_dir;
};

void TestDocSRF::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestDocSRF::write(const QByteArray &bytes, const QString &name)
{
    return m_dir.write(name, bytes);
}

void TestDocSRF::versions_data()
{
    QTest::addColumn<float>("version");
    QTest::addColumn<int>("meshType");
    QTest::addColumn<bool>("fileColours");
    QTest::addColumn<bool>("strips");
    QTest::newRow("0.5: no colours, no strips") << 0.5f << 0 << false << false;
    QTest::newRow("2: colours, no strips") << 2.0f << 0 << true << false;
    QTest::newRow("3: strips") << 3.0f << 0 << true << true;
    QTest::newRow("4: second-surface name") << 4.0f << 7 << true << true;
    QTest::newRow("mesh type -1: nothing further") << 4.0f << -1 << false << false;
}

// Each version carries its own blocks; a mesh type below 0 loads with no
// geometry and the core's colours.
void TestDocSRF::versions()
{
    QFETCH(float, version);
    QFETCH(int, meshType);
    QFETCH(bool, fileColours);
    QFETCH(bool, strips);
    SrfContent s = tetrahedron();
    s.version = version;
    s.meshType = meshType;
    s.secondSurfaceName = "missing\\second.srf";
    LXSTCore core;
    DocSRF doc(&core);
    const QString path = write(writeSrf(s));
    QVERIFY(doc.load(path));
    QCOMPARE(doc.fileName, path);
    QCOMPARE(doc.meshType, meshType);
    QCOMPARE(doc.vertexCount, meshType < 0 ? 0 : 5);
    QCOMPARE(doc.triangleCount, meshType < 0 ? 0 : 4);
    QCOMPARE(doc.hasStrips, strips);
    QCOMPARE(doc.stripLength, strips ? 5 : 0);
    QCOMPARE(doc.hasSecondVertexSet, false);
    QCOMPARE(doc.drawStyle, 1);
    const float *convex = fileColours ? s.convexColor : core.defaultConvexColor;
    const float *concave = fileColours ? s.concaveColor : core.defaultConcaveColor;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(doc.convexColor[i], convex[i]);
        QCOMPARE(doc.concaveColor[i], concave[i]);
    }
    QCOMPARE(doc.convexColor[3], 1.0f);
    if (meshType < 0) {
        QVERIFY(!doc.vertexX && !doc.neighbors && !doc.triangles);
        QVERIFY(std::isnan(doc.meanNumberOfNeighbors()));
    }
}

void TestDocSRF::arraysAndRings_data()
{
    QTest::addColumn<int>("latitudes");
    QTest::addColumn<int>("longitudes");
    QTest::newRow("small mesh") << 12 << 16;
    QTest::newRow("rings across the reader's windows") << 60 << 80;
    // The poles' rings, 17 000 neighbours each, hold more than a window.
    QTest::newRow("rings longer than a window") << 3 << 17000;
}

// Arrays, rings, triangles and strips arrive as written, however the rings
// fall in the reader's windows.
void TestDocSRF::arraysAndRings()
{
    QFETCH(int, latitudes);
    QFETCH(int, longitudes);
    SrfContent s = syntheticBrainMesh(latitudes, longitudes);
    LXSTCore core;
    DocSRF doc(&core);
    QVERIFY(doc.load(write(writeSrf(s))));
    QCOMPARE(doc.vertexCount, s.vertexCount());
    QCOMPARE(doc.triangleCount, int(s.triangles.size() / 3));
    for (int i = 0; i < doc.vertexCount; ++i) {
        QCOMPARE(doc.vertexX[i], s.x[i]);
        QCOMPARE(doc.vertexZ[i], s.z[i]);
        QCOMPARE(doc.colorCodes[i], s.colorCodes[i]);
        QCOMPARE(int(doc.neighbors->counts[i]), int(s.rings[i].size()));
        QCOMPARE(QVector<qint32>(doc.neighbors->lists[i].begin(), doc.neighbors->lists[i].end()),
                 s.rings[i]);
    }
    QCOMPARE(QVector<qint32>(doc.triangles, doc.triangles + 3 * doc.triangleCount), s.triangles);
    QCOMPARE(QVector<qint32>(doc.strips, doc.strips + doc.stripLength), s.strips);
    QVERIFY(doc.allVerticesVisible);
    // A closed mesh wound clockwise seen from outside, as the suite's meshes
    // are: every vertex has a unit normal, pointing toward the centre.
    for (int i = 0; i < doc.vertexCount; ++i) {
        const float n[3] = {doc.normalX[i], doc.normalY[i], doc.normalZ[i]};
        QVERIFY(near(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0));
        const float out = n[0] * (doc.vertexX[i] - 128) + n[1] * (doc.vertexY[i] - 128) +
                          n[2] * (doc.vertexZ[i] - 128);
        QVERIFY(out < 0);
    }
}

// Normals are the normalised mean of the unit face normals around a vertex;
// a vertex without neighbours gets (0, 0, 0) and code -10000, while
// allVerticesVisible keeps the value read from the codes.
void TestDocSRF::normals()
{
    LXSTCore core;
    DocSRF doc(&core);
    QVERIFY(doc.load(write(writeSrf(tetrahedron()))));
    const double r3 = 1.0 / std::sqrt(3.0), r21 = 1.0 / std::sqrt(21.0);
    QVERIFY(near(doc.normalX[0], -r3) && near(doc.normalY[0], -r3) && near(doc.normalZ[0], -r3));
    QVERIFY(near(doc.normalX[3], -r21) && near(doc.normalY[3], -4 * r21) &&
            near(doc.normalZ[3], 2 * r21));
    QCOMPARE(doc.colorCodes[4], -10000);
    QCOMPARE(doc.normalX[4], 0.0f);
    QCOMPARE(doc.normalZ[4], 0.0f);
    QVERIFY(doc.allVerticesVisible);
    QCOMPARE(doc.meanNumberOfNeighbors(), 2.4f);

    // A vertex marked -10000 counts as hidden at once for the vertices after
    // it: with vertex 0 without a ring, the others keep only face (1, 2, 3).
    SrfContent s = tetrahedron();
    s.rings[0].clear();
    DocSRF marked(&core);
    QVERIFY(marked.load(write(writeSrf(s))));
    QCOMPARE(marked.colorCodes[0], -10000);
    for (int v = 1; v <= 3; ++v) {
        QVERIFY(near(marked.normalX[v], 6.0 / 7) && near(marked.normalY[v], 3.0 / 7) &&
                near(marked.normalZ[v], 2.0 / 7));
    }
}

// Hidden vertices keep their file normal and take no part in their
// neighbours' normals or in the edges.
void TestDocSRF::hiddenVertices()
{
    SrfContent s = tetrahedron();
    s.colorCodes[3] = -1;
    LXSTCore core;
    DocSRF doc(&core);
    QVERIFY(doc.load(write(writeSrf(s))));
    QVERIFY(!doc.allVerticesVisible);
    QCOMPARE(doc.normalX[3], 9.0f);
    QCOMPARE(doc.colorCodes[3], -1);
    QVERIFY(near(doc.normalX[0], 0) && near(doc.normalY[0], 0) && near(doc.normalZ[0], -1));
    int count = 0;
    float minimum = 0, maximum = 0;
    const float mean = doc.edgeStatistics(count, minimum, maximum);
    QCOMPARE(count, 3);
    QCOMPARE(minimum, 1.0f);
    QCOMPARE(maximum, float(std::sqrt(5.0)));
    QVERIFY(near(mean, (3 + std::sqrt(5.0)) / 3));
    QCOMPARE(doc.meanNumberOfNeighbors(), 2.4f);

    // With every other corner hidden a vertex has no usable pair.
    s.colorCodes = {0, -1, -1, -1, 0};
    DocSRF alone(&core);
    QVERIFY(alone.load(write(writeSrf(s))));
    QCOMPARE(alone.colorCodes[0], -10000);
    QCOMPARE(alone.normalY[0], 0.0f);
}

void TestDocSRF::edgeStatistics_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("mean");
    auto tetrahedronWith = [](float scale, const QVector<qint32> &codes) {
        SrfContent s = tetrahedron(scale);
        s.colorCodes = codes;
        return writeSrf(s);
    };
    const double s5 = std::sqrt(5.0), s10 = std::sqrt(10.0), s13 = std::sqrt(13.0);
    QTest::newRow("tetrahedron") << tetrahedronWith(1.0f, {0, 1, 0, 1, 0}) << 6 << 1.0 << s13
                                 << (6 + s5 + s10 + s13) / 6;
    QTest::newRow("all edges above 1000")
        << tetrahedronWith(2000.0f, {0, 0, 0, 0, 0}) << 6 << 1000.0 << 2000 * s13
        << 2000 * (6 + s5 + s10 + s13) / 6;
    QTest::newRow("no visible edge")
        << tetrahedronWith(1.0f, {-1, -1, -1, -1, 0}) << 0 << 1000.0 << 0.0 << qQNaN();
    {
        // Rings that are not symmetric: vertex 0 lists 1 and 2, which list
        // only each other. Edges count from their lower-numbered end: 0-1,
        // 0-2 and 1-2, but not 2-1. (Rings of one entry keep 1 and 2 visible
        // through the normal pass.)
        SrfContent s;
        s.x = {0, 3, 0};
        s.y = {0, 0, 4};
        s.z = {0, 0, 0};
        s.colorCodes = {0, 0, 0};
        s.rings = {{1, 2}, {2}, {1}};
        QTest::newRow("one-sided rings") << writeSrf(s) << 3 << 3.0 << 5.0 << 4.0;
    }
    {
        // Vertex 1 is hidden; 0 lists 1, 3 and 4, 2 lists 0 and 3, 3 lists 2
        // and 4, 4 lists 2 and 0, and hidden 1 lists 2 and 4. Counted: 0-3,
        // 0-4, 2-3 and 3-4 (lengths 3, 7, sqrt 13, sqrt 58). Not counted: the
        // edges with the hidden end, those of the hidden vertex's own ring,
        // and 2-0 and 4-2, listed only at their higher end.
        SrfContent s;
        s.x = {0, 1, 0, 3, 0};
        s.y = {0, 0, 2, 0, 0};
        s.z = {0, 0, 0, 0, 7};
        s.colorCodes = {0, -1, 0, 0, 0};
        s.rings = {{1, 3, 4}, {2, 4}, {0, 3}, {2, 4}, {2, 0}};
        QTest::newRow("hidden vertex and one-sided rings")
            << writeSrf(s) << 4 << 3.0 << std::sqrt(58.0)
            << (3 + 7 + std::sqrt(13.0) + std::sqrt(58.0)) / 4;
    }
}

// Each visible edge counts once, at its lower-numbered end; the minimum
// starts at 1000.
void TestDocSRF::edgeStatistics()
{
    QFETCH(QByteArray, file);
    QFETCH(int, count);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, mean);
    LXSTCore core;
    DocSRF doc(&core);
    QVERIFY(doc.load(write(file)));
    int n = -1;
    float lo = -1, hi = -1;
    const float m = doc.edgeStatistics(n, lo, hi);
    QCOMPARE(n, count);
    QCOMPARE(lo, float(minimum));
    QCOMPARE(hi, float(maximum));
    if (std::isnan(mean))
        QVERIFY(std::isnan(m));
    else
        QVERIFY(std::fabs(m - mean) < 1e-6 * mean);

    // Without geometry the outputs stay as the caller set them.
    SrfContent none;
    none.meshType = -1;
    DocSRF empty(&core);
    QVERIFY(empty.load(write(writeSrf(none))));
    n = -7, lo = -7, hi = -7;
    QCOMPARE(empty.edgeStatistics(n, lo, hi), 0.0f);
    QCOMPARE(n, -7);
    QCOMPARE(lo, -7.0f);
}

void TestDocSRF::colourDecoder_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<float>>("convex");
    QTest::addColumn<QList<int>>("rgb");
    const QList<float> core{1.0f, 0.7f, 0.3f};
    QTest::newRow("packed") << (0x3f000000 + 18 * 65536 + 52 * 256 + 86) << core
                            << QList<int>{18, 52, 86};
    QTest::newRow("packed white") << VertexColor::packed(255, 255, 255) << core
                                  << QList<int>{255, 255, 255};
    QTest::newRow("convex") << 0 << core << QList<int>{255, 178, 76};
    QTest::newRow("concave 5") << 5 << core << QList<int>{76, 76, 76};
    QTest::newRow("concave 1000") << 1000 << core << QList<int>{76, 76, 76};
    QTest::newRow("below packed") << 0x3effffff << core << QList<int>{76, 76, 76};
    QTest::newRow("hidden") << -10000 << core << QList<int>{76, 76, 76};
    // Colours come from the file: channels outside 0..1 are limited.
    QTest::newRow("convex colour beyond 0..1")
        << 0 << QList<float>{1.5f, -0.5f, float(qQNaN())} << QList<int>{255, 0, 0};
    QTest::newRow("convex colour far beyond")
        << 0 << QList<float>{1e30f, -1e30f, float(qInf())} << QList<int>{255, 0, 255};
}

// Packed codes carry their colour; 0 is the convex colour, everything else
// the concave one, each channel times 255 truncated (and limited to 0..255).
void TestDocSRF::colourDecoder()
{
    QFETCH(int, code);
    QFETCH(QList<float>, convex);
    QFETCH(QList<int>, rgb);
    LXSTCore core;
    DocSRF doc(&core);
    for (int i = 0; i < 3; ++i)
        doc.convexColor[i] = convex[i];
    int r = -1, g = -1, b = -1;
    doc.getVertexColorRGB(code, r, g, b);
    QCOMPARE((QList<int>{r, g, b}), rgb);
}

// The curvature colours come from the file: each channel is kept within
// 0..1, so that the decoder and the view draw the same colour.
void TestDocSRF::fileColoursLimitedToUnit()
{
    SrfContent s = tetrahedron();
    const float convex[3] = {1.5f, -0.5f, float(qQNaN())};
    const float concave[3] = {1e30f, -float(qInf()), 0.25f};
    std::copy(convex, convex + 3, s.convexColor);
    std::copy(concave, concave + 3, s.concaveColor);
    LXSTCore core;
    DocSRF doc(&core);
    QVERIFY(doc.load(write(writeSrf(s))));
    QCOMPARE((QList<float>{doc.convexColor[0], doc.convexColor[1], doc.convexColor[2]}),
             (QList<float>{1.0f, 0.0f, 0.0f}));
    QCOMPARE((QList<float>{doc.concaveColor[0], doc.concaveColor[1], doc.concaveColor[2]}),
             (QList<float>{1.0f, 0.0f, 0.25f}));
}

// The first call saves the codes as read, every later call restores them.
void TestDocSRF::saveAndRestoreColours()
{
    SrfContent s = tetrahedron();
    s.rings[4] = {0, 1}; // neighbours, so that no code is negative after the normal pass
    LXSTCore core;
    DocSRF doc(&core);
    QVERIFY(doc.load(write(writeSrf(s))));
    QVERIFY(!doc.savedColorCodes);
    doc.restoreOrSaveVertexColors();
    QVERIFY(doc.savedColorCodes);
    doc.colorCodes[1] = VertexColor::packed(1, 2, 3);
    doc.colorCodes[2] = -1;
    doc.allVerticesVisible = false;
    doc.restoreOrSaveVertexColors();
    QCOMPARE(QVector<qint32>(doc.colorCodes, doc.colorCodes + 5), (QVector<qint32>{0, 1, 0, 1, 0}));
    QVERIFY(doc.allVerticesVisible);
    QVERIFY(doc.savedColorCodes);

    SrfContent none;
    none.x.clear();
    DocSRF empty(&core);
    QVERIFY(empty.load(write(writeSrf(none))));
    empty.restoreOrSaveVertexColors();
    empty.restoreOrSaveVertexColors();
    QVERIFY(empty.allVerticesVisible);
}

void TestDocSRF::secondVertexSet_data()
{
    QTest::addColumn<int>("meshType");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("length"); // of the second file, -1 whole
    QTest::addColumn<bool>("loaded");
    QTest::newRow("same type and count") << 0 << 5 << -1 << true;
    QTest::newRow("other vertex count") << 0 << 4 << -1 << false;
    QTest::newRow("other mesh type") << 3 << 5 << -1 << false;
    // 28 bytes of header, then 20 bytes each of x, y and z.
    QTest::newRow("cut in its z coordinates") << 0 << 5 << 28 + 60 - 2 << false;
    QTest::newRow("ending after its z coordinates") << 0 << 5 << 28 + 60 << true;
}

// The name is read from the file with backslashes turned to slashes; the
// second surface needs the mesh's type and vertex count, and its x, y and z
// coordinates all in its file.
void TestDocSRF::secondVertexSet()
{
    QFETCH(int, meshType);
    QFETCH(int, vertices);
    QFETCH(int, length);
    QFETCH(bool, loaded);
    SrfContent second = tetrahedron(3.0f);
    second.meshType = meshType;
    second.x.resize(vertices);
    second.y.resize(vertices);
    second.z.resize(vertices);
    const QByteArray bytes = writeSrf(second);
    QVERIFY(QDir(m_dir.path()).mkpath("surfaces"));
    write(length < 0 ? bytes : bytes.left(length), "surfaces/second.srf");

    // Named from the current folder: a name of the temporary folder's path
    // would hold whatever that path holds (more than 255 bytes, letters
    // outside Latin-1).
    const QString before = QDir::currentPath();
    const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(m_dir.path()));
    SrfContent s = tetrahedron();
    s.secondSurfaceName = "surfaces\\second.srf";
    LXSTCore core;
    DocSRF doc(&core);
    QVERIFY(doc.load(write(writeSrf(s))));
    QCOMPARE(doc.hasSecondVertexSet, loaded);
    QCOMPARE(doc.secondVertexX != nullptr, loaded);
    if (loaded) {
        QCOMPARE(doc.secondVertexX[1], 3.0f);
        QCOMPARE(doc.secondVertexZ[3], 9.0f);
        QCOMPARE(doc.vertexX[1], 1.0f);
    }
}

// A negative ring count is an empty ring.
void TestDocSRF::negativeRingCount()
{
    SrfContent s = tetrahedron();
    s.ringCounts = {3, 3, 3, 3, -5};
    LXSTCore core;
    DocSRF doc(&core);
    QVERIFY(doc.load(write(writeSrf(s))));
    QCOMPARE(doc.neighbors->counts[4], qint16(0));
    QCOMPARE(doc.colorCodes[4], -10000);
}

void TestDocSRF::cutShort_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("strips");
    // Where the blocks of the tetrahedron's file start: 5 vertices, 4
    // triangles, rings of 3, 3, 3, 3 and 0 entries, a strip of 5.
    const int coordinates = 28, normals = coordinates + 60, colours = normals + 60;
    const int codes = colours + 32, rings = codes + 20, triangles = rings + 4 * 16 + 4;
    const int strips = triangles + 48, name = strips + 4 + 20;
    QTest::newRow("empty file") << 0 << false << false;
    QTest::newRow("in the mesh type") << 6 << false << false;
    QTest::newRow("in the counts") << 10 << false << false;
    QTest::newRow("in the centre") << 24 << false << false;
    QTest::newRow("in the x coordinates") << coordinates + 8 << false << false;
    QTest::newRow("in the z coordinates") << coordinates + 40 + 6 << false << false;
    QTest::newRow("in the normals") << normals + 30 << false << false;
    QTest::newRow("a byte short of the normals") << colours - 1 << false << false;
    QTest::newRow("in the colours") << colours + 12 << false << false;
    QTest::newRow("in the colour codes") << codes + 10 << false << false;
    QTest::newRow("in a ring count") << rings + 2 << false << false;
    QTest::newRow("in a ring") << rings + 4 + 6 << false << false;
    QTest::newRow("before the last ring count") << triangles - 4 << false << false;
    QTest::newRow("in the triangles") << triangles + 20 << false << false;
    QTest::newRow("a byte short of the triangles") << strips - 1 << false << false;
    QTest::newRow("after the triangles") << strips << true << false;
    QTest::newRow("in the strip length") << strips + 2 << true << false;
    QTest::newRow("before the name's end") << name << true << true;
}

// Only what follows the geometry may be missing: a file cut anywhere up to
// the end of its triangles fails to load, and through the core the mesh on
// show stays current; cut after the triangles, it loads all of them.
void TestDocSRF::cutShort()
{
    QFETCH(int, length);
    QFETCH(bool, loads);
    QFETCH(bool, strips);
    const QByteArray whole = writeSrf(tetrahedron());
    QCOMPARE(whole.size(), 341); // the layout the rows count on
    const QString path = write(whole.left(length), "cut.srf");
    LXSTCore core;
    DocSRF doc(&core);
    QCOMPARE(doc.load(path), loads);
    if (loads) {
        QCOMPARE(doc.vertexCount, 5);
        QCOMPARE(QVector<qint32>(doc.triangles, doc.triangles + 12), tetrahedron().triangles);
        QCOMPARE(doc.hasStrips, strips);
        int edges = 0;
        float lo = 0, hi = 0;
        QVERIFY(near(doc.edgeStatistics(edges, lo, hi),
                     (6 + std::sqrt(5.0) + std::sqrt(10.0) + std::sqrt(13.0)) / 6));
        QCOMPARE(edges, 6);
    }

    QVERIFY(core.loadSRF(write(whole, "whole.srf")));
    DocSRF *before = core.getSRF(0);
    QCOMPARE(core.loadSRF(path), loads);
    QCOMPARE(core.numberOfSRFs(), 1);
    QCOMPARE(core.getSRF(0) == before, !loads);
    QCOMPARE(core.getSRF(0)->fileName, loads ? path : m_dir.filePath("whole.srf"));
}

void TestDocSRF::countsTakeNoMoreMemoryThanTheFile_data()
{
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<bool>("loads");
    // Files of 300 bytes: 28 of header, the rest zeros.
    QTest::newRow("4 bytes a vertex") << 68 << 0 << false;
    QTest::newRow("vertices and triangles, each alone within the file") << 68 << 22 << false;
    QTest::newRow("as many vertices as the file holds") << 7 << 0 << true;
}

// A count is checked against what the file must hold for it before anything
// is allocated for it: the memory a load asks for, at its peak, stays below
// twice the file's size, whatever the counts claim.
void TestDocSRF::countsTakeNoMoreMemoryThanTheFile()
{
    QFETCH(int, vertices);
    QFETCH(int, triangles);
    QFETCH(bool, loads);
    QByteArray bytes(300, 0);
    const qint32 header[4] = {0x40800000 /* 4.0f */, 0, vertices, triangles};
    std::memcpy(bytes.data(), header, sizeof(header));
    const QString path = write(bytes, "counts.srf");
    LXSTCore core;
    const size_t inUse = LargeBlock::bytesInUse();
    LargeBlock::restartPeak();
    bool loaded = false;
    {
        DocSRF doc(&core);
        loaded = doc.load(path);
    }
    const size_t asked = LargeBlock::peakBytesInUse() - inUse;
    QVERIFY2(asked < 2 * size_t(bytes.size()),
             qPrintable(QStringLiteral("%1 bytes asked for").arg(asked)));
    QCOMPARE(loaded, loads);
    QCOMPARE(asked > 0, loads);
}

void TestDocSRF::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    auto patched = [](QByteArray b, int at, qint32 v) {
        b.replace(at, 4, QByteArray(reinterpret_cast<const char *>(&v), 4));
        return b;
    };
    const QByteArray good = writeSrf(tetrahedron());
    QTest::newRow("vertex count beyond the file") << patched(good, 8, 1 << 28);
    QTest::newRow("negative vertex count") << patched(good, 8, -1);
    QTest::newRow("triangle count beyond the file") << patched(good, 12, 1 << 27);
    QTest::newRow("negative triangle count") << patched(good, 12, -3);
    {
        SrfContent s = tetrahedron();
        s.ringCounts = {1 << 28, 3, 3, 3, 0};
        QTest::newRow("ring count beyond the file") << writeSrf(s);
    }
    {
        SrfContent s = tetrahedron();
        s.rings[2][1] = 5;
        QTest::newRow("ring index past the vertices") << writeSrf(s);
        s.rings[2][1] = -1;
        QTest::newRow("negative ring index") << writeSrf(s);
    }
    {
        SrfContent s = tetrahedron();
        s.triangles[7] = 5;
        QTest::newRow("triangle index past the vertices") << writeSrf(s);
        s.triangles[7] = -2;
        QTest::newRow("negative triangle index") << writeSrf(s);
    }
    {
        SrfContent s = tetrahedron();
        s.strips = {0, 1, 5, -1};
        QTest::newRow("strip index past the vertices") << writeSrf(s);
        s.version = 3.0f;
        s.strips.clear();
        const QByteArray b = writeSrf(s);
        QTest::newRow("strip length beyond the file") << patched(b, int(b.size()) - 4, 1 << 26);
    }
    {
        SrfContent s;
        s.version = 2.0f;
        s.triangles = {0, 0, 0};
        QTest::newRow("triangles of a mesh without vertices") << writeSrf(s);
    }
    QTest::newRow("missing file") << QByteArray(); // no file is written for it
}

// Counts the file cannot hold and indices outside the mesh fail the load, as
// does a file that is not there.
void TestDocSRF::failures()
{
    QFETCH(QByteArray, bytes);
    LXSTCore core;
    DocSRF doc(&core);
    if (bytes.isEmpty()) {
        QVERIFY(!doc.load(m_dir.filePath("missing.srf")));
        return;
    }
    QVERIFY(!doc.load(write(bytes)));
}

// Each successful load makes a new mesh; a failed one keeps the current mesh.
void TestDocSRF::coreReplacesMesh()
{
    LXSTCore core;
    const QString path = write(writeSrf(tetrahedron()), "mesh.srf");
    QVERIFY(core.loadSRF(path));
    QVERIFY(core.loadSRF(path));
    QCOMPARE(core.numberOfSRFs(), 1);
    DocSRF *second = core.getSRF(0);
    QVERIFY(!core.loadSRF(m_dir.filePath("missing.srf")));
    QCOMPARE(core.getSRF(0), second);
    QCOMPARE(core.numberOfSRFs(), 1);
    QVERIFY(!core.getSRF(1));
}

// What a mesh holds after loading, byte for byte, with its statistics.
QByteArray meshBytes(DocSRF &doc)
{
    QByteArray b;
    auto add = [&b](const void *data, qint64 n) {
        if (n > 0) b.append(static_cast<const char *>(data), n);
    };
    const qint64 n = doc.vertexCount;
    for (const float *a :
         {doc.vertexX, doc.vertexY, doc.vertexZ, doc.normalX, doc.normalY, doc.normalZ})
        add(a, 4 * n);
    add(doc.colorCodes, 4 * n);
    add(doc.triangles, 12 * qint64(doc.triangleCount));
    add(doc.strips, 4 * qint64(doc.stripLength));
    for (qint64 i = 0; i < n; ++i) {
        add(&doc.neighbors->counts[size_t(i)], 2);
        add(doc.neighbors->lists[size_t(i)].data(), 4 * qint64(doc.neighbors->counts[size_t(i)]));
    }
    int edges = 0;
    float lo = 0, hi = 0;
    const float stats[4] = {doc.edgeStatistics(edges, lo, hi), lo, hi, doc.meanNumberOfNeighbors()};
    add(stats, sizeof(stats));
    add(&edges, sizeof(edges));
    doc.restoreOrSaveVertexColors();
    add(doc.savedColorCodes, 4 * n);
    return b;
}

// Meshes loaded one after another, each replacing the one before (whose
// memory the next one reuses), are read exactly as the first time.
void TestDocSRF::browsingReadsEveryMeshAlike()
{
    SrfContent hidden = syntheticBrainMesh(14, 15);
    for (int v = 0; v < hidden.vertexCount(); v += 7)
        hidden.colorCodes[v] = -1;
    const QString paths[3] = {write(writeSrf(syntheticBrainMesh(12, 16)), "a.srf"),
                              write(writeSrf(hidden), "b.srf"),
                              write(writeSrf(tetrahedron()), "c.srf")};
    LXSTCore core;
    QByteArray first[3];
    for (int k : {0, 1, 2, 1, 0, 2, 0, 0, 1}) {
        QVERIFY(core.loadSRF(paths[k]));
        const QByteArray bytes = meshBytes(*core.getSRF(0));
        if (first[k].isEmpty())
            first[k] = bytes;
        else
            QVERIFY(bytes == first[k]);
    }
}

// The sample mesh gives the same bytes in every run, whatever order the
// hashes of that run keep their keys in (seeds and sample files are
// committed and compared).
void TestDocSRF::writtenMeshIsTheSameEveryRun()
{
    QByteArray runs[3];
    for (QByteArray &bytes : runs) {
        QHashSeed::resetRandomGlobalSeed();
        bytes = writeSrf(syntheticBrainMesh(12, 16));
    }
    QHashSeed::setDeterministicGlobalSeed();
    const QByteArray fixed = writeSrf(syntheticBrainMesh(12, 16));
    for (const QByteArray &bytes : runs)
        QVERIFY(bytes == fixed);
}

QTEST_GUILESS_MAIN(TestDocSRF)
#include "tst_docsrf.moc"
