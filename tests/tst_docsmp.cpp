/*
 * Checks that DocSMP reads surface-map files of every version onto one mesh and refuses damaged
 * files without disturbing the mesh's current map set. It also tests the selection helpers and
 * SMPMap::fixThresholds. A 3 x 2 grid mesh is made once in initTestCase and handed to the core,
 * and every case then reads maps onto that same mesh with readMaps or loadSMP, each success
 * replacing its surfaceMaps. File bytes come from writeSmp over SmpContent values built by
 * sevenMaps and oneMap, which tests alter field by field to produce each variant.
 */
#include "lxstcore.h"
#include "smpmap.h"
#include "tst_smpfixtures.h"
#include "vmrwriter.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

constexpr int GridColumns = 3, GridRows = 2; // a mesh of 6 vertices

// Seven maps whose every field differs from its default; map 2 is a lag map
// storing (10, 2, 7, 0).
SmpContent sevenMaps(int version)
{
    SmpContent smp;
    smp.version = qint16(version);
    smp.vertexCount = GridColumns * GridRows;
    // Type 3 with 5 lags in the header is what versions below 3 give every map, which have no
    // per-map type; the last lag shown becomes 5 - 1 = 4.
    smp.headerMapType = 3;
    smp.headerLagCount = 5;
    smp.meshFileName = "grid.srf";
    for (int i = 0; i < 7; ++i) {
        SmpMapContent m;
        m.mapType = i == 2 ? 3 : 2;
        // Every map carries these lags, yet in versions 3 and 4 only the lag map, map 2, reads
        // them back; the others read 0.
        m.lagCount = 10, m.minLag = 2, m.maxLag = 7, m.showLagValues = 0;
        m.clusterSize = 30 + i;
        // 0 here is the opposite of the value a version without the field reads, which the
        // versions test relies on to tell them apart.
        m.clusterCheck = 0;
        m.lowerThreshold = 2.5f;
        m.upperThreshold = 6.5f;
        m.showAboveUpper = 0;
        m.df1 = 3, m.df2 = 4, m.auxiliaryCount = 5;
        // Twelve bytes cut into four RGB triples: positive min and max, then negative min and max.
        const quint8 colours[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 11, 12, 13};
        std::copy(colours, colours + 3, m.positiveMin);
        std::copy(colours + 3, colours + 6, m.positiveMax);
        std::copy(colours + 6, colours + 9, m.negativeMin);
        std::copy(colours + 9, colours + 12, m.negativeMax);
        m.useOwnColors = 1;
        m.opacity = 0.5f;
        m.name = "Map " + QByteArray::number(i);
        // Each value i*10 + v is distinct across maps and vertices, so a misplaced block shows.
        for (int v = 0; v < smp.vertexCount; ++v)
            m.values.append(float(i * 10 + v));
        smp.maps.append(m);
    }
    return smp;
}

SmpContent oneMap(int vertexCount)
{
    SmpContent smp;
    smp.vertexCount = vertexCount;
    SmpMapContent m;
    m.name = "only";
    for (int v = 0; v < vertexCount; ++v)
        m.values.append(1.0f + float(v));
    smp.maps.append(m);
    return smp;
}

MapColor rgb(int r, int g, int b)
{
    return MapColor{quint8(r), quint8(g), quint8(b)};
}

} // namespace

class TestDocSMP : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void versions_data();
    void versions();
    void refused_data();
    void refused();
    void oddButLoadable();
    void loadSMPKeepsTheSetOfAMissingFile();
    void selectedMapsStayInTheList();
    void fixThresholds_data();
    void fixThresholds();

private:
    // The core owns the mesh, and every case loads onto the same mesh, so the map set from one
    // case is what the next one replaces.
    LXSTCore m_core;
    DocSRF *m_mesh = nullptr;
    QTemporaryDir m_dir;
};

void TestDocSMP::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_mesh = new DocSRF(&m_core);
    QVERIFY(readMesh(*m_mesh, flatGrid(GridColumns, GridRows, 1.0f, 1.0f)));
    m_core.srfList.append(m_mesh); // the core deletes it
}

void TestDocSMP::versions_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("perMapType"); // types and lags per map, else from the header
    QTest::addColumn<bool>("clusterCheckAndColours");
    QTest::addColumn<bool>("negativeColoursAndAboveUpper");
    QTest::newRow("4") << 4 << true << true << true;
    QTest::newRow("3") << 3 << true << true << false;
    QTest::newRow("2") << 2 << false << true << false;
    QTest::newRow("1") << 1 << false << false << false;
    // Versions below 1 are read with the layout of version 1.
    QTest::newRow("0 reads as 1") << 0 << false << false << false;
    QTest::newRow("-3 reads as 1") << -3 << false << false << false;
}

// Each version carries its own fields; a field a version lacks keeps the
// default, and colours it lacks follow the map's index.
void TestDocSMP::versions()
{
    QFETCH(int, version);
    QFETCH(bool, perMapType);
    QFETCH(bool, clusterCheckAndColours);
    QFETCH(bool, negativeColoursAndAboveUpper);
    QVERIFY(readMaps(*m_mesh, writeSmp(sevenMaps(version))));
    const DocSMP &set = *m_mesh->surfaceMaps;
    QCOMPARE(set.fileName, QStringLiteral("fixture.smp"));
    QCOMPARE(set.meshFileName, QStringLiteral("grid.srf"));
    QCOMPARE(set.vertexCount, GridColumns * GridRows);
    QCOMPARE(set.maps.size(), 7);
    QCOMPARE(set.selectedCount, 0);
    QCOMPARE(set.selectedMaps, std::vector<qint32>(7, 0));

    // Fallback colours follow the map's index and repeat after five: maps 5 and 6 get those of
    // maps 0 and 1.
    const MapColor indexColours[7][2] = {
        {rgb(0, 0, 100), rgb(0, 0, 255)},     {rgb(0, 100, 0), rgb(0, 255, 0)},
        {rgb(100, 0, 0), rgb(255, 0, 0)},     {rgb(100, 0, 100), rgb(255, 0, 255)},
        {rgb(0, 100, 100), rgb(0, 255, 255)}, {rgb(0, 0, 100), rgb(0, 0, 255)},
        {rgb(0, 100, 0), rgb(0, 255, 0)}};
    for (int i = 0; i < 7; ++i) {
        const SMPMap &m = *set.maps[i];
        // Each map points back at the set that holds it.
        QCOMPARE(m.mapSet, &set);
        QCOMPARE(m.name, QStringLiteral("Map %1").arg(i));
        for (int v = 0; v < set.vertexCount; ++v)
            QCOMPARE(m.values[v], float(i * 10 + v));
        QCOMPARE(m.clusterSize, 30 + i);
        QCOMPARE(m.lowerThreshold, 2.5f);
        QCOMPARE(m.upperThreshold, 6.5f);
        QCOMPARE(m.df1, 3);
        QCOMPARE(m.df2, 4);
        QCOMPARE(m.auxiliaryCount, 5);
        if (perMapType) {
            QCOMPARE(m.mapType, i == 2 ? 3 : 2);
            QCOMPARE(m.lagCount, i == 2 ? 10 : 0);
            QCOMPARE(m.minLag, i == 2 ? 2 : 0);
            QCOMPARE(m.maxLag, i == 2 ? 7 : 0);
        } else {
            // Header type 3 with 5 lags: the last lag shown is 4.
            QCOMPARE(m.mapType, 3);
            QCOMPARE(m.lagCount, 0);
            QCOMPARE(m.minLag, 0);
            QCOMPARE(m.maxLag, 4);
        }
        QCOMPARE(m.showLagValues, false);
        // A version without the field reads cluster checking as on, the opposite of the 0 written.
        QCOMPARE(m.clusterCheck, !clusterCheckAndColours);
        QCOMPARE(m.useOwnColors, clusterCheckAndColours);
        QCOMPARE(m.opacity, clusterCheckAndColours ? 0.5f : 1.0f);
        QCOMPARE(m.positiveMinColor, clusterCheckAndColours ? rgb(10, 20, 30) : indexColours[i][0]);
        QCOMPARE(m.positiveMaxColor, clusterCheckAndColours ? rgb(40, 50, 60) : indexColours[i][1]);
        // Negative colours the file lacks take a fixed pair, not one that depends on the index.
        QCOMPARE(m.negativeMinColor,
                 negativeColoursAndAboveUpper ? rgb(70, 80, 90) : rgb(100, 100, 50));
        QCOMPARE(m.negativeMaxColor,
                 negativeColoursAndAboveUpper ? rgb(11, 12, 13) : rgb(200, 200, 100));
        QCOMPARE(m.showAboveUpper, !negativeColoursAndAboveUpper);
        QCOMPARE(m.signMode, 3);
    }
}

void TestDocSMP::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const int n = GridColumns * GridRows;
    SmpContent smp = sevenMaps(4);
    const QByteArray whole = writeSmp(smp);
    // Each lambda runs at once and returns the altered file bytes for its row.
    QTest::newRow("version 5") << [&] {
        SmpContent s = smp;
        s.version = 5;
        return writeSmp(s);
    }();
    QTest::newRow("another vertex count") << [&] {
        SmpContent s = smp;
        s.vertexCount = n + 1;
        return writeSmp(s);
    }();
    // 32767 is the largest qint16; that many maps cannot fit in the file.
    QTest::newRow("map count the file cannot hold") << [&] {
        SmpContent s = smp;
        s.mapCount = 32767;
        return writeSmp(s);
    }();
    QTest::newRow("map count one more than written") << [&] {
        SmpContent s = smp;
        s.mapCount = 8;
        return writeSmp(s);
    }();
    // Half of the last map's values less one byte.
    QTest::newRow("values less than half there") << whole.left(whole.size() - 4 * n / 2 - 1);
    QTest::newRow("cut in a header") << whole.left(40);
    QTest::newRow("empty file") << QByteArray();
}

// A file that is refused or whose counts it cannot hold is not loaded: the
// reader itself keeps no part of it, and the mesh keeps its previous set
// with its maps and selection.
void TestDocSMP::refused()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath("refused.smp");
    QVERIFY(writeFileBytes(path, bytes));
    // A DocSMP built on the mesh but not attached to it, to show that a failed load leaves the
    // reader empty.
    DocSMP fresh(m_mesh);
    QVERIFY(!fresh.load(path));
    QVERIFY(fresh.maps.isEmpty());
    QCOMPARE(fresh.selectedSlots(), 0);

    QVERIFY(readMaps(*m_mesh, writeSmp(sevenMaps(4))));
    DocSMP *before = m_mesh->surfaceMaps;
    before->selectedCount = 1;
    before->selectedMaps[0] = 3;
    // The pointer to map 3's values is kept to check that the failed load neither frees nor
    // replaces them.
    const float *values = before->maps[3]->values;
    QVERIFY(!m_mesh->loadSMP(path));
    QCOMPARE(m_mesh->surfaceMaps, before);
    QCOMPARE(before->maps.size(), 7);
    QCOMPARE(before->selectedMap(0), before->maps[3]);
    QCOMPARE(before->maps[3]->values, values);
    QCOMPARE(before->fileName, QStringLiteral("fixture.smp"));
}

// A file with no maps loads, a values block cut short within its second
// half reads as 0, and names keep their lengths (the mesh name up to 1023).
void TestDocSMP::oddButLoadable()
{
    const int n = GridColumns * GridRows;
    // Both a zero and a negative map count read as a set with no maps.
    for (qint16 count : {qint16(0), qint16(-4)}) {
        SmpContent none = oneMap(n);
        none.mapCount = count;
        QVERIFY(readMaps(*m_mesh, writeSmp(none)));
        QVERIFY(m_mesh->surfaceMaps->maps.isEmpty());
    }

    const QByteArray whole = writeSmp(oneMap(n));
    // Exactly half of the values block is removed, so the last 3 of the 6 values read as 0.
    QVERIFY(readMaps(*m_mesh, whole.left(whole.size() - 4 * n / 2)));
    const SMPMap &cut = *m_mesh->surfaceMaps->maps.at(0);
    for (int v = 0; v < n; ++v)
        QCOMPARE(cut.values[v], v < n / 2 ? 1.0f + float(v) : 0.0f);

    SmpContent named = oneMap(n);
    // The 2000-byte mesh name is cut to 1023 characters, while the 5000-byte map name is kept in
    // full.
    named.meshFileName = QByteArray(2000, 'm');
    named.maps[0].name = QByteArray(5000, 'a');
    QVERIFY(readMaps(*m_mesh, writeSmp(named)));
    QCOMPARE(m_mesh->surfaceMaps->meshFileName, QString(1023, 'm'));
    QCOMPARE(m_mesh->surfaceMaps->maps.at(0)->name, QString(5000, 'a'));
    QCOMPARE(m_mesh->surfaceMaps->maps.at(0)->values[n - 1], float(n));
}

// A name that is no file leaves the mesh its maps; an existing file
// replaces them.
void TestDocSMP::loadSMPKeepsTheSetOfAMissingFile()
{
    QVERIFY(readMaps(*m_mesh, writeSmp(sevenMaps(4))));
    DocSMP *before = m_mesh->surfaceMaps;
    QVERIFY(!m_mesh->loadSMP(m_dir.filePath("missing.smp")));
    QCOMPARE(m_mesh->surfaceMaps, before);
    QCOMPARE(before->maps.size(), 7);

    const QString path = m_dir.filePath("one.smp");
    QVERIFY(writeFileBytes(path, writeSmp(oneMap(GridColumns * GridRows))));
    QVERIFY(m_mesh->loadSMP(path));
    QCOMPARE(m_mesh->surfaceMaps->maps.size(), 1);
    QCOMPARE(m_mesh->surfaceMaps->fileName, path);
}

// Selection entries outside the list stand for map 0, and no more slots
// count than the list holds.
void TestDocSMP::selectedMapsStayInTheList()
{
    QVERIFY(readMaps(*m_mesh, writeSmp(sevenMaps(4))));
    DocSMP &set = *m_mesh->surfaceMaps;
    set.selectedCount = 3;
    // 4 is inside the seven maps, while -2 and 7 are outside them and resolve to map 0.
    set.selectedMaps = {4, -2, 7};
    QCOMPARE(set.selectedSlots(), 3);
    QCOMPARE(set.selectedMap(0), set.maps[4]);
    QCOMPARE(set.selectedMap(1), set.maps[0]);
    QCOMPARE(set.selectedMap(2), set.maps[0]);
    // There are only three selection entries, so slot 3 has no map.
    QCOMPARE(set.selectedMap(3), nullptr);
    set.selectedCount = 100;
    // A selected count above the entries held is capped at 3, and a negative one counts as 0.
    QCOMPARE(set.selectedSlots(), 3);
    set.selectedCount = -1;
    QCOMPARE(set.selectedSlots(), 0);
}

void TestDocSMP::fixThresholds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("lower");
    QTest::addColumn<float>("upper");
    QTest::addColumn<float>("fixedLower");
    QTest::addColumn<float>("fixedUpper");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For type 1 an upper not above the lower becomes lower + 2: 9 gives 11.
    QTest::newRow("type 1, lower above upper") << 1 << 9.0f << 8.0f << 9.0f << 11.0f;
    QTest::newRow("type 1, in order") << 1 << 3.0f << 8.0f << 3.0f << 8.0f;
    QTest::newRow("type 5") << 5 << 2.0f << 2.0f << 2.0f << 4.0f;
    QTest::newRow("type 14") << 14 << 6.0f << 1.0f << 6.0f << 8.0f;
    // Type 2 caps the lower threshold at 0.999 and raises the upper to at least 1.0.
    QTest::newRow("type 2, both too high") << 2 << 1.5f << 0.5f << 0.999f << 1.0f;
    QTest::newRow("type 2, upper kept") << 2 << 1.5f << 8.0f << 0.999f << 8.0f;
    // Type 3 steps by 0.2 (0.3 gives 0.5) and caps like type 2.
    QTest::newRow("type 3") << 3 << 0.3f << 0.2f << 0.3f << 0.5f;
    QTest::newRow("type 3, both too high") << 3 << 1.5f << 0.5f << 0.999f << 1.0f;
    // Type 4 steps by 4: 3 gives 7.
    QTest::newRow("type 4") << 4 << 3.0f << 3.0f << 3.0f << 7.0f;
    QTest::newRow("type 7 keeps upper") << 7 << 5.0f << 2.0f << 5.0f << 2.0f;
    QTest::newRow("negative lower") << 1 << -2.0f << 8.0f << 0.0f << 8.0f;
    // NaN thresholds become 0 and 2, as if the lower were 0 and the type 1 step applied.
    QTest::newRow("not a number") << 1 << nan << nan << 0.0f << 2.0f;
}

// The threshold rule keeps both thresholds at 0 or above and the upper
// above the lower by a step of the map's type.
void TestDocSMP::fixThresholds()
{
    QFETCH(int, type);
    QFETCH(float, lower);
    QFETCH(float, upper);
    QFETCH(float, fixedLower);
    QFETCH(float, fixedUpper);
    // A map with no set, since fixThresholds needs only the type and the two thresholds.
    SMPMap map(nullptr);
    map.mapType = type;
    map.lowerThreshold = lower;
    map.upperThreshold = upper;
    map.fixThresholds();
    QCOMPARE(map.lowerThreshold, fixedLower);
    QCOMPARE(map.upperThreshold, fixedUpper);
}

QTEST_GUILESS_MAIN(TestDocSMP)
#include "tst_docsmp.moc"
