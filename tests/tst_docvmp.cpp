#include "docvmp.h"
#include "docvmr.h"
#include "fixturefolder.h"
#include "heapmeter.h"
#include "lxstcore.h"
#include "tst_volumemapfixtures.h"
#include "vmpmap.h"
#include "vmpwriter.h"
#include "vmrwriter.h"

#include <QBuffer>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace {

// The blue of a freshly made map, which every map keeps where its version
// carries no colours.
const double Blue[4] = {0x000064, 0x0000ff, 0x646432, 0xc8c864};

// Two maps over a 4 x 3 x 2 box of a 12 x 10 x 8 volume, every field set
// away from its default.
VmpContent twoMaps(int version)
{
    VmpContent v;
    v.version = version;
    v.headerMapType = 3;
    v.headerLagCount = 6;
    v.volumeDim[0] = 12, v.volumeDim[1] = 10, v.volumeDim[2] = 8;
    const qint32 box[7] = {2, 5, 1, 3, 0, 1, 1};
    std::copy(box, box + 7, v.box);
    VmpMapContent a;
    a.mapType = 3;
    a.lagCount = 10, a.minLag = 2, a.maxLag = 7, a.showLagValues = 1;
    a.clusterSize = 300;
    a.clusterCheck = 1;
    a.lowerThreshold = 2.5f, a.upperThreshold = 9.5f;
    a.showAboveUpper = 0;
    a.df1 = 30, a.df2 = 40;
    a.signMode = 2;
    a.auxiliaryCount = 7;
    const quint8 colors[4][3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    std::memcpy(a.colors, colors, sizeof colors);
    a.useOwnColors = 1;
    a.opacity = 0.5f;
    a.name = QByteArray(300, 'n'); // cut at 255, read to its NUL
    VmpMapContent b;
    b.clusterSize = 5;
    b.name = "second";
    for (int i = 0; i < 24; ++i) {
        a.values.append(0.5f * i);
        b.values.append(-float(i));
    }
    v.maps = {a, b};
    return v;
}

// A version 0 file (the fewest bytes a map) of twenty maps with no name
// over a box of one voxel, recorded for a 12 x 10 x 8 volume: 408 bytes.
VmpContent twentySmallMaps()
{
    VmpContent v;
    v.version = 0;
    v.volumeDim[0] = 12, v.volumeDim[1] = 10, v.volumeDim[2] = 8;
    VmpMapContent m;
    m.name = "";
    m.values = {6.0f};
    v.maps = QList<VmpMapContent>(20, m);
    return v;
}

struct Block
{
    int x0, x1, y0, y1, z0, z1;
    float value;
};

// One cluster check: the map's values (0 where no block lies), the voxels
// whose anatomical byte is 255, the map's settings and the call.
struct ClusterCase
{
    QList<Block> blocks;
    QList<Block> walls;
    bool smallBox = false; // the map box covers 5..7 on every axis, else the volume
    bool checkOn = true;
    int signMode = 3;
    float lower = 4.0f;
    int mapType = 1;
    int size = 50;
    int seed[3] = {6, 6, 6};
    bool collectAll = false;
    bool restrictToBox = false;
};

} // namespace

Q_DECLARE_METATYPE(ClusterCase)

class TestDocVMP : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readerFields_data();
    void readerFields();
    void loadResults_data();
    void loadResults();
    void boxMovesToVolumeDepth_data();
    void boxMovesToVolumeDepth();
    void truncatedValues();
    void refusedFilesMakeNoMaps_data();
    void refusedFilesMakeNoMaps();
    void loadThroughVolume();
    void clusterCheck_data();
    void clusterCheck();
    void clusterBuffersKeepTheirOwnCapacity();
    void clusterBuffersGrowInProportion();

private:
    QString write(const QByteArray &bytes, const QString &name = "t.vmp");
    FixtureFolder m_dir;
};

void TestDocVMP::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestDocVMP::write(const QByteArray &bytes, const QString &name)
{
    return m_dir.write(name, bytes);
}

void TestDocVMP::readerFields_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<Fields>("first");
    QTest::addColumn<Fields>("second");

    const Fields headerOnly = {3,  6,  0, 0, 0,       300,     0,       2.5,     9.5, 1,
                               30, 40, 3, 0, Blue[0], Blue[1], Blue[2], Blue[3], 0,   1};
    const Fields headerOnlySecond = {3, 6, 0, 0, 0,       5,       0,       4,       8, 1,
                                     0, 0, 3, 0, Blue[0], Blue[1], Blue[2], Blue[3], 0, 1};
    // 16-bit counts, sizes, degrees of freedom, dimensions and box; the
    // header's map type and lags for every map; no colours: all blue.
    QTest::newRow("version 0") << 0 << headerOnly << headerOnlySecond;
    QTest::newRow("version 1") << 1 << headerOnly << headerOnlySecond;
    QTest::newRow("version 2") << 2 << Fields{3,        6,        0,       0,       0,  300, 1,
                                              2.5,      9.5,      1,       30,      40, 3,   7,
                                              0x0a141e, 0x28323c, Blue[2], Blue[3], 1,  0.5}
                               << Fields{3, 6, 0, 0, 0,       5,       0,       4,       8, 1,
                                         0, 0, 3, 0, Blue[0], Blue[1], Blue[2], Blue[3], 0, 1};
    // Each map's own type; lag fields only for type 3.
    QTest::newRow("version 3") << 3 << Fields{3,        10,       2,        7,        1,  300, 1,
                                              2.5,      9.5,      0,        30,       40, 3,   7,
                                              0x0a141e, 0x28323c, 0x46505a, 0x646e78, 1,  0.5}
                               << Fields{1, 0, 0, 0, 0,       5,       0,       4,       8, 1,
                                         0, 0, 3, 0, Blue[0], Blue[1], Blue[2], Blue[3], 0, 1};
    QTest::newRow("version 4 with sign modes")
        << 4 << Fields{3,  10, 2, 7, 1,        300,      1,        2.5,      9.5, 0,
                       30, 40, 2, 7, 0x0a141e, 0x28323c, 0x46505a, 0x646e78, 1,   0.5}
        << Fields{1, 0, 0, 0, 0,       5,       0,       4,       8, 1,
                  0, 0, 3, 0, Blue[0], Blue[1], Blue[2], Blue[3], 0, 1};
}

// Every version fills exactly the fields it carries, with "int" fields of 16
// bits up to version 1; the rest keep a new map's defaults (all blue, cluster
// check off). Names are cut at 255 characters but read to their NUL.
void TestDocVMP::readerFields()
{
    QFETCH(int, version);
    QFETCH(Fields, first);
    QFETCH(Fields, second);
    LXSTCore core;
    DocVMR volume(&core);
    setUpVolume(volume, 12, 10, 8);
    DocVMP set(&volume);
    const QString path = write(writeVmp(twoMaps(version)));
    QCOMPARE(set.load(path), 1);
    QCOMPARE(set.fileName, path);
    QCOMPARE(set.maps.size(), 2);
    QCOMPARE(set.selectedMaps, (QVector<qint32>{0, 0}));
    QCOMPARE(set.selectedCount, 0);
    QCOMPARE(fieldsOf(*set.maps[0]), first);
    QCOMPARE(fieldsOf(*set.maps[1]), second);
    QCOMPARE(set.maps[0]->name, QString(255, 'n'));
    QCOMPARE(set.maps[1]->name, QStringLiteral("second"));
    QCOMPARE((QList<qint32>{set.volumeDimX, set.volumeDimY, set.volumeDimZ}),
             (QList<qint32>{12, 10, 8}));
    QCOMPARE((QList<qint32>{set.xStart, set.xEnd, set.yStart, set.yEnd, set.zStart, set.zEnd,
                            set.resolution}),
             (QList<qint32>{2, 5, 1, 3, 0, 1, 1}));
    QCOMPARE(set.valueCount(), 24);
    // Volume voxel (4, 2, 1) is value (1 * 3 + 1) * 4 + 2 = 18 of the box.
    QCOMPARE(set.valueIndex(4, 2, 1), 18);
    QCOMPARE(set.valueIndex(6, 2, 1), -1);
    QCOMPARE(set.maps[0]->values[18], 9.0f);
    QCOMPARE(set.maps[1]->values[23], -23.0f);
}

void TestDocVMP::loadResults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");

    const QByteArray good = writeVmp(twoMaps(4));
    auto patched = [](QByteArray b, int at, const QByteArray &with) {
        return b.replace(at, with.size(), with);
    };
    auto changed = [](auto change) {
        VmpContent v = twoMaps(4);
        change(v);
        return writeVmp(v);
    };
    QTest::newRow("good") << good << 1;
    QTest::newRow("newer format's magic number")
        << (le32(qint32(0xa1b2c3d4)) + QByteArray(100, '\0')) << 2;
    QTest::newRow("version 7 without the magic number") << patched(good, 0, le16(7)) << 0;
    QTest::newRow("no maps") << changed([](VmpContent &v) { v.maps.clear(); }) << 0;
    QTest::newRow("other x dimension") << changed([](VmpContent &v) { v.volumeDim[0] = 13; }) << 0;
    QTest::newRow("other y dimension") << changed([](VmpContent &v) { v.volumeDim[1] = 9; }) << 0;
    QTest::newRow("resolution 2") << changed([](VmpContent &v) { v.box[6] = 2; }) << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
    // Counts and extents the file cannot hold.
    QTest::newRow("negative map count") << patched(good, 2, le32(-2)) << 0;
    QTest::newRow("map count beyond the file") << patched(good, 2, le32(1 << 28)) << 0;
    QTest::newRow("box ending before its start")
        << changed([](VmpContent &v) { v.box[0] = 5, v.box[1] = 2; }) << 0;
    QTest::newRow("extents beyond 64 bits") << changed([](VmpContent &v) {
        for (int axis = 0; axis < 3; ++axis)
            v.box[2 * axis] = INT_MIN, v.box[2 * axis + 1] = INT_MAX;
    }) << 0;
    QTest::newRow("values far beyond the file")
        << changed([](VmpContent &v) { v.box[1] = 20000, v.box[3] = 20000; }) << 0;
}

// The result codes: 2 hands a newer-format file on, 0 refuses a file that
// does not fit the volume or that claims more than it holds, with no maps
// left behind.
void TestDocVMP::loadResults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    LXSTCore core;
    DocVMR volume(&core);
    setUpVolume(volume, 12, 10, 8);
    DocVMP set(&volume);
    QCOMPARE(set.load(write(bytes)), result);
    QCOMPARE(set.maps.size(), result == 1 ? 2 : 0);
    if (result != 1) QCOMPARE(set.fileName, QStringLiteral("untitled.vmp"));
}

void TestDocVMP::boxMovesToVolumeDepth_data()
{
    QTest::addColumn<int>("recordedDepth");
    QTest::addColumn<int>("volumeDepth");
    QTest::addColumn<int>("zStart");
    QTest::addColumn<int>("movedStart"); // -1: the load fails

    QTest::newRow("same depth") << 8 << 8 << 0 << 0;
    QTest::newRow("10 deeper") << 8 << 18 << 2 << 7;
    QTest::newRow("11 deeper") << 8 << 19 << 2 << 7;
    QTest::newRow("11 shallower") << 19 << 8 << 6 << 1;
    QTest::newRow("11 shallower, below 0") << 19 << 8 << 4 << -1;
}

// A file recorded for a volume of another depth moves its box along z by
// half the difference, rounded toward zero; a box that would start below 0
// fails.
void TestDocVMP::boxMovesToVolumeDepth()
{
    QFETCH(int, recordedDepth);
    QFETCH(int, volumeDepth);
    QFETCH(int, zStart);
    QFETCH(int, movedStart);
    VmpContent v = twoMaps(4);
    v.volumeDim[2] = recordedDepth;
    v.box[4] = zStart, v.box[5] = zStart + 1;
    LXSTCore core;
    DocVMR volume(&core);
    setUpVolume(volume, 12, 10, volumeDepth);
    DocVMP set(&volume);
    QCOMPARE(set.load(write(writeVmp(v))), movedStart < 0 ? 0 : 1);
    if (movedStart < 0) {
        QVERIFY(set.maps.isEmpty());
        return;
    }
    QCOMPARE(set.zStart, movedStart);
    QCOMPARE(set.zEnd, movedStart + 1);
    QCOMPARE(set.volumeDimZ, recordedDepth);
}

// Values cut short load with the missing ones 0 while at least half of them
// are in the file.
void TestDocVMP::truncatedValues()
{
    const QByteArray bytes = writeVmp(twoMaps(4));
    const int values = 2 * 24 * 4;
    LXSTCore core;
    DocVMR volume(&core);
    setUpVolume(volume, 12, 10, 8);
    DocVMP half(&volume);
    QCOMPARE(half.load(write(bytes.left(bytes.size() - values / 2))), 1);
    QCOMPARE(half.maps[0]->values[23], 11.5f);
    QCOMPARE(half.maps[1]->values[0], 0.0f);
    QCOMPARE(half.maps[1]->values[23], 0.0f);
    DocVMP less(&volume);
    QCOMPARE(less.load(write(bytes.left(bytes.size() - values / 2 - 4))), 0);
}

void TestDocVMP::refusedFilesMakeNoMaps_data()
{
    QTest::addColumn<QByteArray>("bytes");
    auto changed = [](auto change) {
        VmpContent v = twentySmallMaps();
        change(v);
        return writeVmp(v);
    };
    QTest::newRow("other x dimension") << changed([](VmpContent &v) { v.volumeDim[0] = 13; });
    QTest::newRow("resolution 2") << changed([](VmpContent &v) { v.box[6] = 2; });
    QTest::newRow("values far beyond the file")
        << changed([](VmpContent &v) { v.box[1] = v.box[3] = v.box[5] = 999; });
    QTest::newRow("box below 0 after the move along z")
        << changed([](VmpContent &v) { v.volumeDim[2] = 30; });
    QByteArray manyMaps = writeVmp(twentySmallMaps());
    manyMaps.replace(2, 2, le16(32767));
    QTest::newRow("map count beyond the file") << manyMaps;
}

// A file that is refused costs no more than its bytes: its counts are
// checked against what the file holds, and the whole file against the
// volume, before anything the count implies is made (twenty maps, their
// list and selection and their values take many times the 408 bytes of the
// file). Every heap block counts, whoever asks for it; what any read takes
// (the cursor's window, the device's buffer) is measured on the same bytes
// with no maps, which are refused at the first check after the version.
void TestDocVMP::refusedFilesMakeNoMaps()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(bytes.size() < 500);
    LXSTCore core;
    DocVMR volume(&core);
    setUpVolume(volume, 12, 10, 8);
    // Reads the bytes from memory into a new set; the heap's peak during the
    // read, the result and the maps left.
    struct Read
    {
        qint64 peak = -1;
        int result = -1;
        qsizetype maps = -1;
    };
    auto read = [&volume](QByteArray file) {
        Read r;
        DocVMP set(&volume);
        QBuffer buffer(&file);
        if (!buffer.open(QIODevice::ReadOnly)) return r;
        const qint64 start = HeapMeter::startPeak();
        r.result = set.read(&buffer, QStringLiteral("hostile.vmp"));
        r.peak = HeapMeter::peakSince(start);
        r.maps = set.maps.size();
        return r;
    };
    QByteArray noMaps = bytes;
    noMaps.replace(2, 2, le16(0));
    read(noMaps); // what the program's first read sets up for good is left out
    const Read baseline = read(noMaps);
    QCOMPARE(baseline.result, 0);
    QCOMPARE(baseline.maps, 0);
    const qint64 bound = baseline.peak + bytes.size();

    const Read refused = read(bytes);
    QCOMPARE(refused.result, 0);
    QCOMPARE(refused.maps, 0);
    QVERIFY2(refused.peak <= bound,
             qPrintable(QStringLiteral("%1 bytes at the peak for a file of %2, %3 without maps")
                            .arg(refused.peak)
                            .arg(bytes.size())
                            .arg(baseline.peak)));

    // The same file for the volume it fits loads all its maps, and what they
    // take is beyond the bound: a reader that made them before its checks
    // would be caught.
    const Read accepted = read(writeVmp(twentySmallMaps()));
    QCOMPARE(accepted.result, 1);
    QCOMPARE(accepted.maps, 20);
    QVERIFY2(accepted.peak > bound, qPrintable(QString::number(accepted.peak)));
}

// The volume's loader replaces the display set only with a file it reads:
// a missing, refused or newer-format file leaves the set, its maps and its
// selection as they were.
void TestDocVMP::loadThroughVolume()
{
    LXSTCore core;
    DocVMR volume(&core);
    setUpVolume(volume, 12, 10, 8);
    const QString first = write(writeVmp(twoMaps(2)), "a.vmp");
    QCOMPARE(volume.loadVMP(first), 1);
    DocVMP *set = volume.displayMaps;
    QVERIFY(set);
    QCOMPARE(set->volume, &volume);
    QCOMPARE(set->maps.size(), 2);
    QCOMPARE(set->maps[1]->mapSet, set);
    set->selectedCount = 1;
    set->selectedMaps[0] = 1;
    const float *values = set->maps[1]->values;

    VmpContent otherVolume = twoMaps(4);
    otherVolume.volumeDim[0] = 64;
    VmpContent coarse = twoMaps(4);
    coarse.box[6] = 2;
    QByteArray newer = le32(qint32(0xa1b2c3d4));
    newer.append(QByteArray(40, '\0'));
    const struct
    {
        QString path;
        int result;
    } failures[] = {{m_dir.filePath("missing.vmp"), 0},
                    {write(writeVmp(otherVolume), "b.vmp"), 0},
                    {write(writeVmp(coarse), "c.vmp"), 0},
                    {write(writeVmp(VmpContent()), "d.vmp"), 0}, // no maps
                    {write(newer, "e.vmp"), 2}};
    for (const auto &f : failures) {
        QCOMPARE(volume.loadVMP(f.path), f.result);
        QCOMPARE(volume.displayMaps, set);
        QCOMPARE(set->maps.size(), 2);
        QCOMPARE(set->selectedCount, 1);
        QCOMPARE(set->selectedMaps[0], 1);
        QCOMPARE(set->maps[1]->values, values);
        QCOMPARE(set->fileName, first);
    }
    QCOMPARE(volume.v6Maps, nullptr);

    const QString next = write(writeVmp(twoMaps(3)), "f.vmp");
    QCOMPARE(volume.loadVMP(next), 1);
    QCOMPARE(volume.displayMaps->fileName, next);
    QCOMPARE(volume.displayMaps->selectedCount, 0);
}

void TestDocVMP::clusterCheck_data()
{
    QTest::addColumn<ClusterCase>("c");
    QTest::addColumn<bool>("expected");

    const Block seedVoxel{6, 6, 6, 6, 6, 6, 5.0f};
    const Block cube{5, 7, 5, 7, 5, 7, 5.0f};
    auto with = [](QList<Block> blocks, auto change) {
        ClusterCase c;
        c.blocks = blocks;
        change(c);
        return c;
    };
    auto size = [](int n) { return [n](ClusterCase &c) { c.size = n; }; };

    QTest::newRow("check off") << with({}, [](ClusterCase &c) { c.checkOn = false; }) << true;
    QTest::newRow("lone voxel, size 1") << with({seedVoxel}, size(1)) << true;
    QTest::newRow("lone voxel, size 2") << with({seedVoxel}, size(2)) << false;
    QTest::newRow("lone voxel, collecting all")
        << with({seedVoxel}, [](ClusterCase &c) { c.collectAll = true; }) << true;
    QTest::newRow("cube of 27, size 27") << with({cube}, size(27)) << true;
    QTest::newRow("cube of 27, size 28") << with({cube}, size(28)) << false;
    QTest::newRow("cube of 27 restricted, size 27") << with({cube}, [](ClusterCase &c) {
        c.size = 27;
        c.restrictToBox = true;
    }) << true;

    const Block negativeCube{5, 7, 5, 7, 5, 7, -5.0f};
    QTest::newRow("negative cube, both signs") << with({negativeCube}, size(27)) << true;
    // Unlike the mesh colouring, a negative value at the threshold joins.
    const Block negativeAtThreshold{5, 7, 5, 7, 5, 7, -4.0f};
    QTest::newRow("negative cube at the threshold")
        << with({negativeAtThreshold}, size(27)) << true;
    QTest::newRow("negative cube, positive only") << with({negativeCube}, [](ClusterCase &c) {
        c.signMode = 1;
        c.size = 2;
    }) << false;
    QTest::newRow("negative cube, lower threshold 0") << with({negativeCube}, [](ClusterCase &c) {
        c.lower = 0.0f;
        c.signMode = 2;
        c.size = 2;
    }) << false;
    QTest::newRow("sign mode 2, threshold 0, zeros") << with({}, [](ClusterCase &c) {
        c.signMode = 2;
        c.lower = 0.0f;
        c.size = 2;
    }) << false;

    // With sign mode 1 and threshold 0 every 0 joins, also outside the map
    // box: all voxels from 1 to dim - 1, 23 * 11 * 11 of them.
    auto zerosJoin = [](int n) {
        ClusterCase c;
        c.smallBox = true;
        c.signMode = 1;
        c.lower = 0.0f;
        c.size = n;
        return c;
    };
    QTest::newRow("zeros join beyond the box, size 2783") << zerosJoin(2783) << true;
    QTest::newRow("zeros join beyond the box, size 2784") << zerosJoin(2784) << false;

    // A line along x from the seed (4, 6, 6) on, cut by a voxel of byte 255.
    auto cutLine = [](int n) {
        ClusterCase c;
        c.blocks = {{3, 9, 6, 6, 6, 6, 5.0f}};
        c.walls = {{7, 7, 6, 6, 6, 6, 0}};
        c.seed[0] = 4;
        c.size = n;
        return c;
    };
    QTest::newRow("line cut by byte 255, size 4") << cutLine(4) << true;
    QTest::newRow("line cut by byte 255, size 5") << cutLine(5) << false;

    // A line across the whole volume: voxel 0 is never reached, and the
    // seed's box reaches 5 voxels either way.
    auto fullLine = [](int n, bool restrictToBox) {
        ClusterCase c;
        c.blocks = {{0, 23, 6, 6, 6, 6, 5.0f}};
        c.seed[0] = 12;
        c.size = n;
        c.restrictToBox = restrictToBox;
        return c;
    };
    QTest::newRow("line across, size 23") << fullLine(23, false) << true;
    QTest::newRow("line across, size 24") << fullLine(24, false) << false;
    QTest::newRow("line across restricted, size 11") << fullLine(11, true) << true;
    QTest::newRow("line across restricted, size 12") << fullLine(12, true) << false;

    auto lagCube = [](float value, int n) {
        ClusterCase c;
        c.blocks = {{5, 7, 5, 7, 5, 7, value}};
        c.mapType = 3;
        c.lower = 0.5f;
        c.size = n;
        return c;
    };
    QTest::newRow("lag map, fraction 0.6 joins") << lagCube(2.6f, 27) << true;
    QTest::newRow("lag map, fraction 0.3 does not") << lagCube(2.3f, 2) << false;
    QTest::newRow("lag map, negative fraction") << lagCube(-2.6f, 27) << true;
    QTest::newRow("not a number") << lagCube(std::nanf(""), 2) << false;
    QTest::newRow("seed outside the volume") << with({seedVoxel}, [](ClusterCase &c) {
        c.size = 1;
        c.seed[0] = 24;
    }) << false;
}

// The cluster check counts the joining voxels around the seed as the map's
// settings say, and gives every volume byte back.
void TestDocVMP::clusterCheck()
{
    QFETCH(ClusterCase, c);
    QFETCH(bool, expected);
    LXSTCore core;
    DocVMR volume(&core);
    setUpVolume(volume, 24, 12, 12);
    auto voxel = [&](int x, int y, int z) -> unsigned char & {
        return volume.voxels[x + 24 * (y + 12 * z)];
    };
    for (const Block &w : c.walls)
        voxel(w.x0, w.y0, w.z0) = 255;
    voxel(0, 2, 3) = 255; // a byte of 255 off the cluster stays 255
    const QByteArray before = voxelBytes(volume);

    DocVMP set(&volume);
    if (c.smallBox) {
        set.xStart = set.yStart = set.zStart = 5;
        set.xEnd = set.yEnd = set.zEnd = 7;
    } else {
        set.xStart = set.yStart = set.zStart = 0;
        set.xEnd = 23, set.yEnd = set.zEnd = 11;
    }
    auto *map = new VMPMap(&set);
    set.maps.append(map);
    map->values = static_cast<float *>(std::calloc(size_t(set.valueCount()), sizeof(float)));
    for (const Block &b : c.blocks)
        for (int z = b.z0; z <= b.z1; ++z)
            for (int y = b.y0; y <= b.y1; ++y)
                for (int x = b.x0; x <= b.x1; ++x)
                    map->values[set.valueIndex(x, y, z)] = b.value;
    map->clusterCheck = c.checkOn;
    map->signMode = c.signMode;
    map->lowerThreshold = c.lower;
    map->mapType = c.mapType;
    map->clusterSize = c.size;

    QCOMPARE(map->checkClusterSize(c.seed[0], c.seed[1], c.seed[2], c.collectAll, c.restrictToBox),
             expected);
    QVERIFY(voxelBytes(volume) == before);
}

// Each map's cluster buffers keep their own capacity: a check that grows one
// map's buffers raises the set's capacity for buffers made later, but
// another map's older buffers grow from their own size.
void TestDocVMP::clusterBuffersKeepTheirOwnCapacity()
{
    LXSTCore core;
    DocVMR volume(&core);
    setUpVolume(volume, 20, 20, 20);
    DocVMP set(&volume);
    set.xStart = set.yStart = set.zStart = 0;
    set.xEnd = set.yEnd = set.zEnd = 19;
    set.stackCapacity = 10;
    set.visitedCapacity = 20;
    auto newMap = [&set] {
        auto *m = new VMPMap(&set);
        set.maps.append(m);
        m->values = static_cast<float *>(std::malloc(size_t(set.valueCount()) * sizeof(float)));
        std::fill(m->values, m->values + set.valueCount(), 6.0f);
        m->clusterCheck = true;
        m->clusterSize = 1;
        return m;
    };
    VMPMap *a = newMap();
    VMPMap *b = newMap();
    const QByteArray before = voxelBytes(volume);

    QVERIFY(a->checkClusterSize(10, 10, 10, false, false));
    QCOMPARE(a->visitedVoxelsCapacity, 20);
    QCOMPARE(a->clusterStackCapacity, 10);

    // The whole cube from 1 to 19 joins.
    b->clusterSize = 19 * 19 * 19;
    QVERIFY(b->checkClusterSize(10, 10, 10, true, false));
    QVERIFY(b->visitedVoxelsCapacity > 19 * 19 * 19);
    QCOMPARE(set.visitedCapacity, b->visitedVoxelsCapacity);
    QCOMPARE(set.stackCapacity, b->clusterStackCapacity);

    a->clusterSize = 19 * 19 * 19;
    QVERIFY(a->checkClusterSize(3, 4, 5, false, false));
    QVERIFY(a->visitedVoxelsCapacity > 19 * 19 * 19);
    a->clusterSize = 19 * 19 * 19 + 1;
    QVERIFY(!a->checkClusterSize(3, 4, 5, false, false));
    QCOMPARE(set.visitedCapacity, qMax(a->visitedVoxelsCapacity, b->visitedVoxelsCapacity));

    VMPMap *c = newMap();
    QVERIFY(c->checkClusterSize(1, 1, 1, false, false));
    QCOMPARE(c->visitedVoxelsCapacity, set.visitedCapacity);
    QVERIFY(voxelBytes(volume) == before);
}

// A cluster buffer that fills up grows by at least half its size, so that a
// check over a large region reallocates a few times rather than once per
// thousand voxels, and never beyond what a check over the volume can hold;
// the verdicts and the bytes given back are those of any buffer size.
void TestDocVMP::clusterBuffersGrowInProportion()
{
    LXSTCore core;
    DocVMR volume(&core);
    setUpVolume(volume, 80, 80, 80);
    DocVMP set(&volume);
    set.xStart = set.yStart = set.zStart = 10;
    set.xEnd = set.yEnd = set.zEnd = 69;
    const qint32 firstCapacity = set.visitedCapacity;
    const qint64 region = 60 * 60 * 60;
    QVERIFY(region > firstCapacity);
    auto *map = new VMPMap(&set);
    set.maps.append(map);
    map->values = static_cast<float *>(std::malloc(size_t(set.valueCount()) * sizeof(float)));
    std::fill(map->values, map->values + set.valueCount(), 6.0f);
    map->clusterCheck = true;
    const QByteArray before = voxelBytes(volume);

    map->clusterSize = qint32(region);
    QVERIFY(map->checkClusterSize(40, 40, 40, false, false));
    QVERIFY2(map->visitedVoxelsCapacity >= firstCapacity + firstCapacity / 2,
             qPrintable(QString::number(map->visitedVoxelsCapacity)));
    QVERIFY(map->visitedVoxelsCapacity <= 80 * 80 * 80);
    QCOMPARE(set.visitedCapacity, map->visitedVoxelsCapacity);
    QVERIFY(voxelBytes(volume) == before);

    map->clusterSize = qint32(region) + 1;
    QVERIFY(!map->checkClusterSize(69, 10, 40, false, false));
    QVERIFY(map->checkClusterSize(69, 10, 40, true, false));
    QVERIFY(voxelBytes(volume) == before);
}

QTEST_GUILESS_MAIN(TestDocVMP)
#include "tst_docvmp.moc"
