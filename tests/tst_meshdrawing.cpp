// The pure parts of the mesh view: colour decoding, the order in which
// strips and triangles are sent, the vertex arrays built from the same mesh,
// and the view-point file.

#include "docsrf.h"
#include "lxstcore.h"
#include "meshemitter.h"
#include "meshvertexarrays.h"
#include "srfwriter.h"
#include "tst_meshfixtures.h"
#include "viewpoint.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Codes = QVector<qint32>;
using Floats = QVector<float>;

// Records the emitter's calls as text: "T(" or "S(" opens a triangle batch
// or a strip, each vertex is its index with "*" when a colour call came just
// before it. It also keeps the colour in effect at every vertex and the
// triangles GL would assemble.
struct RecordingSink
{
    QStringList batches;
    QString current;
    QList<int> order;
    QList<Floats> colours; // in effect at each vertex sent
    QVector<quint32> triangles;
    Floats colour{1, 1, 1, 1};
    bool colourPending = false;
    MeshPrimitive primitive = MeshPrimitive::Triangles;
    QList<int> batch;

    void begin(MeshPrimitive p)
    {
        primitive = p;
        current = p == MeshPrimitive::Triangles ? "T(" : "S(";
        batch.clear();
    }
    void end()
    {
        batches << current.trimmed() + ")";
        if (primitive == MeshPrimitive::Triangles) {
            for (int k = 0; k + 2 < batch.size(); k += 3)
                triangles << batch[k] << batch[k + 1] << batch[k + 2];
        } else {
            for (int k = 0; k + 2 < batch.size(); ++k) {
                const bool odd = k % 2 == 1;
                triangles << batch[odd ? k + 1 : k] << batch[odd ? k : k + 1] << batch[k + 2];
            }
        }
    }
    void color(const float *rgba)
    {
        colour = Floats{rgba[0], rgba[1], rgba[2], rgba[3]};
        colourPending = true;
    }
    void normal(float, float, float) {}
    void vertex(int index, float, float, float)
    {
        current += QString::number(index) + (colourPending ? "* " : " ");
        colourPending = false;
        order << index;
        batch << index;
        colours << colour;
    }
    QString text() const { return batches.join(' '); }
};

const float hiddenColour[4] = {0.8f, 0.1f, 0.1f, 1.0f};
const float alpha = 0.4f;

// Six vertices in a zigzag band, triangles (0 1 2) (2 1 3) (2 3 4) (4 3 5).
// Tests set the codes after loading (the normal pass would hide the
// neighbours of a hidden vertex in so small a mesh).
SrfContent bandContent(const QVector<qint32> &strips)
{
    SrfContent s;
    s.x = {0, 0, 1, 1, 2, 2};
    s.y = {0, 1, 0, 1, 0, 1};
    s.z = {0, 0, 0, 0, 0, 0};
    s.colorCodes = Codes(6, 0);
    s.triangles = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
    s.rings = ringsFromTriangles(6, s.triangles);
    s.strips = strips;
    return s;
}

} // namespace

class TestMeshDrawing : public QObject
{
    Q_OBJECT
private slots:
    void colourDecoding_data();
    void colourDecoding();
    void stripEmission_data();
    void stripEmission();
    void triangleEmission_data();
    void triangleEmission();
    void flatColourIsTheMeanOfTheCorners();
    void pathChoice();
    void arraysMatchTheEmission_data();
    void arraysMatchTheEmission();
    void arraysFollowColourChanges();
    void viewPointValues_data();
    void viewPointValues();
    void viewPointUsable_data();
    void viewPointUsable();
    void viewPointFileBesideTheMesh();

private:
    std::unique_ptr<DocSRF> mesh(const SrfContent &content);
    std::unique_ptr<DocSRF> band(const QVector<qint32> &strips, const Codes &codes);
    LXSTCore m_core;
};

std::unique_ptr<DocSRF> TestMeshDrawing::mesh(const SrfContent &content)
{
    QByteArray bytes = writeSrf(content);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto doc = std::make_unique<DocSRF>(&m_core);
    if (!doc->read(&buffer, QStringLiteral("t.srf"))) return nullptr;
    return doc;
}

std::unique_ptr<DocSRF> TestMeshDrawing::band(const QVector<qint32> &strips, const Codes &codes)
{
    auto doc = mesh(bandContent(strips));
    if (doc) std::copy(codes.begin(), codes.end(), doc->colorCodes);
    return doc;
}

// The view's own reading of colour codes: packed bytes / 255, 0 convex,
// 1..999 concave, negative the hidden colour, and 1000..0x3effffff the
// colour decoded before.
void TestMeshDrawing::colourDecoding_data()
{
    QTest::addColumn<qint32>("code");
    QTest::addColumn<Floats>("expected");
    const Floats previous{0.25f, 0.5f, 0.75f};
    QTest::newRow("packed") << qint32(0x3f123456)
                            << Floats{0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f};
    QTest::newRow("packed black") << qint32(0x3f000000) << Floats{0, 0, 0};
    QTest::newRow("convex") << qint32(0) << Floats{0.3f, 0.5f, 0.8f};
    QTest::newRow("concave 5") << qint32(5) << Floats{0.2f, 0.2f, 0.3f};
    QTest::newRow("concave 999") << qint32(999) << Floats{0.2f, 0.2f, 0.3f};
    QTest::newRow("1000 keeps") << qint32(1000) << previous;
    QTest::newRow("1500 keeps") << qint32(1500) << previous;
    QTest::newRow("0x3effffff keeps") << qint32(0x3effffff) << previous;
    QTest::newRow("hidden") << qint32(-1) << Floats{0.8f, 0.1f, 0.1f};
    QTest::newRow("no neighbours") << qint32(-10000) << Floats{0.8f, 0.1f, 0.1f};
}

void TestMeshDrawing::colourDecoding()
{
    QFETCH(qint32, code);
    QFETCH(Floats, expected);
    auto doc = band({}, Codes(6, 0));
    QVERIFY(doc);
    float rgb[3] = {0.25f, 0.5f, 0.75f};
    MeshEmitter::decodeColor(code, *doc, hiddenColour, rgb);
    QCOMPARE(Floats(rgb, rgb + 3), expected);
}

// Each strip s0..sn-1 goes out as the triangle (s0 s2 s1) and, when longer,
// the strip s1..sn-1; strips shorter than three send nothing and the end of
// the array ends the last strip. A colour goes out only when the code changes,
// across strips too ("*" marks a colour call).
void TestMeshDrawing::stripEmission_data()
{
    QTest::addColumn<QVector<qint32>>("strips");
    QTest::addColumn<Codes>("codes");
    QTest::addColumn<QString>("expected");
    const Codes convex(6, 0);
    QTest::newRow("five") << QVector<qint32>{0, 1, 2, 3, 4, -1} << convex << "T(0* 2 1) S(1 2 3 4)";
    QTest::newRow("exactly three") << QVector<qint32>{0, 1, 2, -1} << convex << "T(0* 2 1)";
    QTest::newRow("short strips") << QVector<qint32>{0, 1, -1, 2, -1, -1, 3, 4, 5, -1} << convex
                                  << "T(3* 5 4)";
    QTest::newRow("short at the end")
        << QVector<qint32>{0, 1, 2, -1, 4, 5} << convex << "T(0* 2 1)";
    QTest::newRow("no terminator") << QVector<qint32>{0, 1, 2, 3} << convex << "T(0* 2 1) S(1 2 3)";
    QTest::newRow("colour changes")
        << QVector<qint32>{0, 1, 2, -1, 2, 3, 4, 5, -1} << Codes{0, 0, 1, 1, 0, 0}
        << "T(0* 2* 1*) T(2* 4* 3*) S(3 4* 5)";
    QTest::newRow("same code everywhere")
        << QVector<qint32>{0, 1, 2, -1, 3, 4, 5, -1} << Codes(6, 7) << "T(0* 2 1) T(3 5 4)";
}

void TestMeshDrawing::stripEmission()
{
    QFETCH(QVector<qint32>, strips);
    QFETCH(Codes, codes);
    QFETCH(QString, expected);
    auto doc = band(strips, codes);
    QVERIFY(doc);
    RecordingSink sink;
    MeshEmitter(*doc, hiddenColour, alpha).emitStrips(sink);
    QCOMPARE(sink.text(), expected);
}

// The triangle list goes out as one batch, each triangle (a b c) as a c b,
// triangles with a hidden corner left out; without flat colouring every
// corner gets a colour call, with it only the last corner.
void TestMeshDrawing::triangleEmission_data()
{
    QTest::addColumn<Codes>("codes");
    QTest::addColumn<bool>("flat");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reversed corners")
        << Codes(6, 0) << false << "T(0* 2* 1* 2* 3* 1* 2* 4* 3* 4* 5* 3*)";
    QTest::newRow("hidden corner") << Codes{0, 0, 0, 0, -1, 0} << false << "T(0* 2* 1* 2* 3* 1*)";
    QTest::newRow("flat") << Codes{0, 0, 0, 0, 0, -1} << true << "T(0 2 1* 2 3 1* 2 4 3*)";
    QTest::newRow("all hidden") << Codes(6, -1) << false << "T()";
}

void TestMeshDrawing::triangleEmission()
{
    QFETCH(Codes, codes);
    QFETCH(bool, flat);
    QFETCH(QString, expected);
    auto doc = band({}, codes);
    QVERIFY(doc);
    RecordingSink sink;
    MeshEmitter(*doc, hiddenColour, alpha).emitTriangles(sink, flat);
    QCOMPARE(sink.text(), expected);
}

// With flat colouring a triangle shows the mean of its three corners'
// colours, with the view's alpha.
void TestMeshDrawing::flatColourIsTheMeanOfTheCorners()
{
    auto doc =
        band({}, {0, VertexColor::packed(255, 0, 0), VertexColor::packed(0, 0, 255), 0, 0, 0});
    QVERIFY(doc);
    doc->triangleCount = 1;
    RecordingSink sink;
    MeshEmitter(*doc, hiddenColour, alpha).emitTriangles(sink, true);
    QCOMPARE(sink.order, (QList<int>{0, 2, 1}));
    const Floats c = sink.colours.last();
    QVERIFY(qAbs(c[0] - (0.3f + 1.0f) / 3) < 1e-6f);
    QVERIFY(qAbs(c[1] - 0.5f / 3) < 1e-6f);
    QVERIFY(qAbs(c[2] - (0.8f + 1.0f) / 3) < 1e-6f);
    QCOMPARE(c[3], alpha);
}

// Strips are used when the mesh has them and every vertex was visible at
// load, or with flat colouring.
void TestMeshDrawing::pathChoice()
{
    SrfContent withHidden = bandContent({0, 1, 2, -1});
    withHidden.colorCodes[5] = -1; // as read: allVerticesVisible is false
    auto visible = mesh(bandContent({0, 1, 2, -1}));
    auto hidden = mesh(withHidden);
    auto none = mesh(bandContent({}));
    QVERIFY(visible && hidden && none);
    QVERIFY(MeshEmitter::drawsStrips(*visible, false));
    QVERIFY(!MeshEmitter::drawsStrips(*hidden, false));
    QVERIFY(MeshEmitter::drawsStrips(*hidden, true));
    QVERIFY(!MeshEmitter::drawsStrips(*none, true));
}

// The vertex arrays hold exactly what the emitter sends: the same
// triangles with the same corner order, and every vertex's colour.
void TestMeshDrawing::arraysMatchTheEmission_data()
{
    QTest::addColumn<bool>("strips");
    QTest::addColumn<int>("hiddenVertex");
    QTest::newRow("strips") << true << -1;
    QTest::newRow("strips, vertex hidden by the normal pass") << true << 7;
    QTest::newRow("triangles") << false << -1;
    QTest::newRow("triangles, a hidden vertex") << false << 7;
}

void TestMeshDrawing::arraysMatchTheEmission()
{
    QFETCH(bool, strips);
    QFETCH(int, hiddenVertex);
    SrfContent s = viewerSphere(6, 8, 50.0f);
    for (int v = 0; v < s.vertexCount(); ++v)
        s.colorCodes[v] = v % 3 == 0 ? 0 : v % 3 == 1 ? 200 : VertexColor::packed(v, 2 * v, 9);
    auto doc = mesh(s);
    QVERIFY(doc);
    if (hiddenVertex >= 0) doc->colorCodes[hiddenVertex] = -10000;

    RecordingSink sink;
    MeshEmitter emitter(*doc, hiddenColour, alpha);
    if (strips)
        emitter.emitStrips(sink);
    else
        emitter.emitTriangles(sink, false);

    MeshVertexArrays arrays;
    arrays.buildGeometry(*doc);
    arrays.buildColors(*doc, hiddenColour, alpha);
    QVERIFY(!arrays.orderDependentColors);
    const auto &indices = strips ? arrays.stripTriangles : arrays.visibleTriangles;
    QCOMPARE(QVector<quint32>(indices.begin(), indices.end()), sink.triangles);
    QVERIFY(!sink.triangles.isEmpty());
    for (int k = 0; k < sink.order.size(); ++k) {
        const int v = sink.order[k];
        QCOMPARE(Floats(&arrays.colors[4 * v], &arrays.colors[4 * v] + 4), sink.colours[k]);
    }
    // Centred on the mesh centre and mirrored in z.
    QCOMPARE(arrays.positions[2], 128.0f - doc->vertexZ[0]);
    QCOMPARE(arrays.normals[0], -doc->normalX[0]);
}

// Colours are rebuilt when a code or a curvature colour changes; a code that
// keeps the colour before it makes the colours order-dependent.
void TestMeshDrawing::arraysFollowColourChanges()
{
    auto doc = band({}, Codes(6, 0));
    QVERIFY(doc);
    MeshVertexArrays arrays;
    arrays.buildGeometry(*doc);
    arrays.buildColors(*doc, hiddenColour, alpha);
    QVERIFY(arrays.colorsCurrent(*doc, hiddenColour, alpha));
    QCOMPARE(arrays.visibleTriangles.size(), size_t(12));

    doc->colorCodes[5] = -1;
    QVERIFY(!arrays.colorsCurrent(*doc, hiddenColour, alpha));
    arrays.buildColors(*doc, hiddenColour, alpha);
    QCOMPARE(arrays.visibleTriangles.size(), size_t(9));

    doc->convexColor[1] = 0.9f;
    QVERIFY(!arrays.colorsCurrent(*doc, hiddenColour, alpha));
    arrays.buildColors(*doc, hiddenColour, alpha);
    QVERIFY(arrays.colorsCurrent(*doc, hiddenColour, alpha));
    QVERIFY(!arrays.colorsCurrent(*doc, hiddenColour, 1.0f));

    doc->colorCodes[2] = 1500;
    arrays.buildColors(*doc, hiddenColour, alpha);
    QVERIFY(arrays.orderDependentColors);
}

namespace {

// The view point as a flat list, in file order without the unused values.
QVector<double> values(const ViewPoint &vp)
{
    QVector<double> v{vp.rotationX,    vp.rotationY, vp.rotationZ,       vp.translationX,
                      vp.translationY, vp.distance,  double(vp.light0On)};
    for (float f : vp.light0Position)
        v << f;
    for (float f : vp.light0Diffuse)
        v << f;
    v << double(vp.light1On);
    for (float f : vp.light1Position)
        v << f;
    for (float f : vp.light1Diffuse)
        v << f;
    v << double(vp.cullBackFaces) << double(vp.perspective) << vp.fieldOfView << vp.orthoHalfWidth
      << vp.nearPlane << vp.farPlane;
    return v;
}

QVector<double> parse(const QString &numbers)
{
    QVector<double> v;
    for (const QString &word : numbers.split(' ', Qt::SkipEmptyParts))
        v << float(word.toDouble()); // the light values are floats
    return v;
}

} // namespace

// The 29 values in order, optionally after a word beginning with "F" and an
// unused number; missing or unreadable values read as 0 and so does every
// value after an unreadable one; values 7, 22 and 23 are not used. A value
// that is not finite reads as 0 and marks the view point.
void TestMeshDrawing::viewPointValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QVector<double>>("expected");

    const QByteArray plain = "10 20 30 1.5 -2 -300 7 1 -0.8 -0.2 0.5 0.7 0.6 0.5 0\n"
                             "-0.8 -0.2 -0.5 0.4 0.3 0.2 9 9 1 0 45 100 2 900";
    const QVector<double> all = parse("10 20 30 1.5 -2 -300 1 -0.8 -0.2 0.5 0.7 0.6 0.5 0 "
                                      "-0.8 -0.2 -0.5 0.4 0.3 0.2 1 0 45 100 2 900");
    const QVector<double> zeros(26, 0.0);
    QTest::newRow("plain") << plain << all;
    QTest::newRow("label") << "FileVersion: 3\n" + plain << all;
    QTest::newRow("unused values differ")
        << QByteArray("10 20 30 1.5 -2 -300 -5 1 -0.8 -0.2 0.5 0.7 0.6 0.5 0 "
                      "-0.8 -0.2 -0.5 0.4 0.3 0.2 1234 -1 1 0 45 100 2 900")
        << all;
    QTest::newRow("more than 29") << plain + " 77 88 99" << all;
    QTest::newRow("empty") << QByteArray() << zeros;
    QTest::newRow("white space only") << QByteArray(" \n\t ") << zeros;
    QTest::newRow("lower-case label is a number")
        << QByteArray("fileversion 3 10 20 30")
        << QVector<double>{0, 3, 10, 20, 30} + QVector<double>(21, 0.0);
    QTest::newRow("truncated") << QByteArray("10 20 30 1.5")
                               << QVector<double>{10, 20, 30, 1.5} + QVector<double>(22, 0.0);
    QTest::newRow("unreadable token stops the rest")
        << QByteArray("10 20 30 oops -2 -300 7 1 -0.8 -0.2 0.5")
        << QVector<double>{10, 20, 30} + QVector<double>(23, 0.0);
    QTest::newRow("not finite reads as 0")
        << QByteArray("nan 20 inf 1.5 -2 -300 7 1 -0.8 -0.2 0.5 0.7 0.6 0.5 0 "
                      "-0.8 -0.2 -0.5 0.4 0.3 0.2 9 9 1 0 45 100 2 900")
        << QVector<double>{0, 20, 0} + all.mid(3);
}

void TestMeshDrawing::viewPointValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QVector<double>, expected);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const ViewPoint vp = readViewPoint(&buffer);
    QCOMPARE(values(vp), expected);
    QCOMPARE(vp.allFinite, !QByteArray(QTest::currentDataTag()).contains("not finite"));
}

// A view point is used only when its projection can show something: a field
// of view strictly between 0 and 180 in perspective, a half width above 0 in
// orthographic projection (the distance must be negative), a near plane above
// 0 and a far plane beyond it, and no value that was not finite.
void TestMeshDrawing::viewPointUsable_data()
{
    QTest::addColumn<bool>("perspective");
    QTest::addColumn<double>("fieldOfView");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("nearPlane");
    QTest::addColumn<double>("farPlane");
    QTest::addColumn<bool>("allFinite");
    QTest::addColumn<bool>("usable");

    QTest::newRow("perspective") << true << 30.0 << -300.0 << 1.0 << 1000.0 << true << true;
    QTest::newRow("field of view 0") << true << 0.0 << -300.0 << 1.0 << 1000.0 << true << false;
    QTest::newRow("field of view 179.9")
        << true << 179.9 << -300.0 << 1.0 << 1000.0 << true << true;
    QTest::newRow("field of view 180") << true << 180.0 << -300.0 << 1.0 << 1000.0 << true << false;
    QTest::newRow("field of view -30") << true << -30.0 << -300.0 << 1.0 << 1000.0 << true << false;
    QTest::newRow("near 0") << true << 30.0 << -300.0 << 0.0 << 1000.0 << true << false;
    QTest::newRow("far at near") << true << 30.0 << -300.0 << 1.0 << 1.0 << true << false;
    QTest::newRow("far before near") << false << 0.0 << -300.0 << 10.0 << 5.0 << true << false;
    QTest::newRow("orthographic") << false << 0.0 << -300.0 << 1.0 << 1000.0 << true << true;
    QTest::newRow("orthographic at distance 0")
        << false << 30.0 << 0.0 << 1.0 << 1000.0 << true << false;
    QTest::newRow("orthographic behind the eye")
        << false << 30.0 << 300.0 << 1.0 << 1000.0 << true << false;
    QTest::newRow("a value not finite")
        << true << 30.0 << -300.0 << 1.0 << 1000.0 << false << false;
}

void TestMeshDrawing::viewPointUsable()
{
    QFETCH(bool, perspective);
    QFETCH(double, fieldOfView);
    QFETCH(double, distance);
    QFETCH(double, nearPlane);
    QFETCH(double, farPlane);
    QFETCH(bool, allFinite);
    QFETCH(bool, usable);
    ViewPoint vp;
    vp.perspective = perspective;
    vp.fieldOfView = float(fieldOfView);
    vp.distance = distance;
    vp.nearPlane = nearPlane;
    vp.farPlane = farPlane;
    vp.allFinite = allFinite;
    QCOMPARE(vp.isUsable(), usable);
}

// Beside a mesh "brain.srf" the view point is "brain.vwp", else "brain.VWP".
void TestMeshDrawing::viewPointFileBesideTheMesh()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mesh = dir.filePath("brain.srf");
    QCOMPARE(viewPointFileFor(mesh), QString());
    auto touch = [&dir](const char *name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly);
    };
    QVERIFY(touch("brain.VWP"));
    QCOMPARE(viewPointFileFor(mesh), dir.filePath("brain.VWP"));
    QVERIFY(touch("brain.vwp"));
    QCOMPARE(viewPointFileFor(mesh), dir.filePath("brain.vwp"));
}

QTEST_GUILESS_MAIN(TestMeshDrawing)
#include "tst_meshdrawing.moc"
