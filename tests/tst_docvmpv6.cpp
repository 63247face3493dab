#include "docvmp.h"
#include "docvmpv6.h"
#include "docvmr.h"
#include "fixturefolder.h"
#include "heapmeter.h"
#include "lxstcore.h"
#include "tst_volumemapfixtures.h"
#include "vmpmap.h"
#include "vmpv6map.h"
#include "vmpv6writer.h"
#include "vmpwriter.h"
#include "vmrwriter.h"

#include <QRandomGenerator>
#include <QTest>

#include <climits>
#include <cmath>

namespace {

// The volume of the reader tests: 100^3 voxels at offsets (10, 20, 30) in a
// framing cube of 256, which holds the box of twoComponents.
void setUpOffsetVolume(DocVMR &volume)
{
    setUpVolume(volume, 100, 100, 100);
    volume.offsetX = 10, volume.offsetY = 20, volume.offsetZ = 30;
}

// Two maps with 3 time points and 2 parameters over a box stored from
// (100, 100, 100) to (106, 109, 103) at resolution 3: 2 x 3 x 1 map voxels.
// Every field is set away from its default. A newer-format file needs the
// magic number from version 5 on, as only those are read from a .vmp file.
VmpV6Content twoComponents(int version)
{
    VmpV6Content v;
    v.version = version;
    v.withMagic = version >= 5;
    v.timePointCount = 3;
    v.parameterCount = 2;
    const qint32 ranges[4] = {1, 2, 3, 4};
    std::copy(ranges, ranges + 4, v.parameterRanges);
    const qint32 box[7] = {100, 106, 100, 109, 100, 103, 3};
    std::copy(box, box + 7, v.box);
    v.linkedFiles[0] = "run1.vtc";
    v.linkedFiles[2] = "mask.msk";
    v.parameterNames = {"Onset", "Width"};

    VmpV6MapContent a;
    a.mapType = 3;
    a.lowerThreshold = 0.3f, a.upperThreshold = 0.8f;
    a.name = "lags";
    const quint8 colors[4][3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    std::memcpy(a.colors, colors, sizeof colors);
    a.useOwnColors = 1;
    a.furtherName = "skipped";
    a.opacity = 0.5f;
    a.lagCount = 5, a.minLag = 1, a.maxLag = 4, a.showLagValues = 1;
    a.clusterSize = 50;
    a.clusterCheck = 1;
    a.showAboveUpper = 0;
    a.df1 = 11, a.df2 = 22;
    a.signMode = 2;
    a.auxiliaryCount = 9;
    a.fdrTable = {0.01f, 3.5f, 4.5f, 0.05f, 2.5f, 3.0f};
    a.fdrTrailingValue = 77;
    a.timeCourse = {1, 2, 3};
    a.parameterValues = {0.5f, 0.25f};
    a.values = {1, 2, 3, 4, 5, 6};

    VmpV6MapContent b;
    b.lowerThreshold = 2.0f, b.upperThreshold = 5.0f;
    b.name = QByteArray(300, 'p'); // cut at 259, read to its NUL
    b.timeCourse = {7, 8, 9};
    b.parameterValues = {-1, -2};
    b.values = {-1, -2, -3, -4, -5, -6};
    v.maps = {a, b};
    return v;
}

// An older-format file for the reader tests' volume: two maps over a
// 2 x 2 x 2 box.
VmpContent olderMaps()
{
    VmpContent v;
    v.volumeDim[0] = v.volumeDim[1] = v.volumeDim[2] = 100;
    const qint32 box[7] = {0, 1, 0, 1, 0, 1, 1};
    std::copy(box, box + 7, v.box);
    for (int m = 0; m < 2; ++m) {
        VmpMapContent map;
        map.name = "older " + QByteArray::number(m);
        map.values = QVector<float>(8, float(m + 5));
        v.maps.append(map);
    }
    return v;
}

// A set of one map over the box from 0 to span on every axis at resolution r
// on a 40^3 volume: source value (i, j, k) is xs[i] (0 beyond xs), or
// 1 + i + 10 j + 100 k when xs is empty.
void setUpSource(DocVMR &volume, int r, int span, int mapType, const QVector<float> &xs)
{
    setUpVolume(volume, 40, 40, 40);
    auto *set = new DocVMPv6(&volume);
    volume.v6Maps = set;
    set->xStart = set->yStart = set->zStart = 0;
    set->xEnd = set->yEnd = set->zEnd = span;
    set->resolution = r;
    set->createMaps(1, 0, 0);
    VMPv6Map *m = set->maps[0];
    m->mapType = mapType;
    const qint64 e = set->extentX();
    for (qint64 k = 0; k < e; ++k)
        for (qint64 j = 0; j < e; ++j)
            for (qint64 i = 0; i < e; ++i)
                m->values[(k * e + j) * e + i] =
                    xs.isEmpty() ? float(1 + i + 10 * j + 100 * k) : xs.value(i, 0.0f);
    set->selectedCount = 1;
}

// A set of one map over the box from 0 to e * r on each axis at resolution
// r, on a volume just large enough for the box with its end planes.
void setUpGrid(DocVMR &volume, int r, const QVector<int> &e, const QVector<float> &values,
               int mapType)
{
    setUpVolume(volume, e[0] * r + 1, e[1] * r + 1, e[2] * r + 1);
    auto *set = new DocVMPv6(&volume);
    volume.v6Maps = set;
    set->xStart = set->yStart = set->zStart = 0;
    set->xEnd = e[0] * r, set->yEnd = e[1] * r, set->zEnd = e[2] * r;
    set->resolution = r;
    set->createMaps(1, 0, 0);
    set->maps[0]->mapType = mapType;
    std::copy(values.begin(), values.end(), set->maps[0]->values);
    set->selectedCount = 1;
}

// What the resampling rules give at a volume voxel, computed voxel by voxel
// with a corner's weight an integer in units of 1 / r^3, so that every tie
// falls where the rules put it. `ruleZero` marks the voxels the rules make
// 0 (end planes, beyond the grid, zero corners weighing half or more).
struct RuleValue
{
    double value;
    bool ruleZero;
};

RuleValue ruleValue(const DocVMPv6 &set, const float *values, int interpolate, int mapType,
                    qint64 x, qint64 y, qint64 z)
{
    const qint64 r = set.resolution;
    const qint64 e[3] = {set.extentX(), set.extentY(), set.extentZ()};
    const qint64 p[3] = {x - set.xStart, y - set.yStart, z - set.zStart};
    const qint64 spans[3] = {qint64(set.xEnd) - set.xStart, qint64(set.yEnd) - set.yStart,
                             qint64(set.zEnd) - set.zStart};
    for (int axis = 0; axis < 3; ++axis) {
        if (p[axis] < 0 || p[axis] >= spans[axis]) return {0, true};
    }
    const auto source = [&](const qint64(&at)[3]) {
        return at[0] < e[0] && at[1] < e[1] && at[2] < e[2]
                   ? values[(at[2] * e[1] + at[1]) * e[0] + at[0]]
                   : 0.0f;
    };
    const bool lags = mapType == 3;
    if (interpolate == 0) {
        qint64 at[3];
        for (int axis = 0; axis < 3; ++axis)
            at[axis] = (2 * p[axis] + r) / (2 * r); // trunc(p / r + 1/2)
        const float v = source(at);
        const double kept = lags ? v - std::trunc(v) : v;
        return {kept, kept == 0};
    }
    qint64 zeroWeight = 0, lagSum = 0;
    double valueSum = 0, fractionSum = 0;
    for (int corner = 0; corner < 8; ++corner) {
        qint64 w = 1, at[3];
        for (int axis = 0; axis < 3; ++axis) {
            const bool upper = corner >> axis & 1;
            const qint64 m = p[axis] % r;
            at[axis] = p[axis] / r + upper;
            w *= upper ? m : r - m;
        }
        if (w == 0) continue;
        const float v = source(at);
        if (v == 0.0f) {
            zeroWeight += w;
            continue;
        }
        valueSum += double(w) * v;
        lagSum += w * qint64(std::fabs(std::trunc(v)));
        fractionSum += double(w) * (v - std::trunc(v));
    }
    const qint64 total = r * r * r;
    if (2 * zeroWeight >= total) return {0, true};
    const qint64 rest = total - zeroWeight;
    if (!lags) return {valueSum / double(rest), false};
    const qint64 lag = (2 * lagSum + rest) / (2 * rest); // rounded half up
    const double f = fractionSum / double(rest);
    return {f >= 0 ? double(lag) + f : f - double(lag), false};
}

// The voxels of the display set whose values differ from the rules'
// (rule zeros exactly, other values to float precision), listed for a
// message; empty when all agree.
QStringList differingVoxels(const DocVMR &volume, int interpolate, int mapType)
{
    const DocVMPv6 &set = *volume.v6Maps;
    const DocVMP &display = *volume.displayMaps;
    const float *got = display.maps[0]->values;
    const float *values = set.maps[set.selectedMaps[0]]->values;
    QStringList differing;
    for (qint32 z = display.zStart; z <= display.zEnd; ++z)
        for (qint32 y = display.yStart; y <= display.yEnd; ++y)
            for (qint32 x = display.xStart; x <= display.xEnd; ++x) {
                const RuleValue want = ruleValue(set, values, interpolate, mapType, x, y, z);
                const float v = got[display.valueIndex(x, y, z)];
                const bool same = want.ruleZero
                                      ? v == 0.0f
                                      : qAbs(v - want.value) <= 1e-5 * qMax(1.0, qAbs(want.value));
                if (!same && differing.size() < 8)
                    differing << QStringLiteral("(%1, %2, %3): %4 instead of %5")
                                     .arg(x)
                                     .arg(y)
                                     .arg(z)
                                     .arg(double(v))
                                     .arg(want.value);
            }
    return differing;
}

// Values of a brain-masked map: many exactly 0, the others of either sign;
// for lag maps a lag of 0 to 6 with a fraction in sixteenths, the sign on
// the whole value.
QVector<float> maskedValues(qint64 n, bool lags, quint32 seed)
{
    QRandomGenerator random(seed);
    QVector<float> v(n);
    for (float &value : v) {
        if (random.bounded(100) < 40) {
            value = 0.0f;
            continue;
        }
        const float sign = random.bounded(2) ? 1.0f : -1.0f;
        value = lags ? sign * (float(random.bounded(7)) + float(random.bounded(16)) / 16.0f)
                     : sign * float(0.5 + 9.5 * random.generateDouble());
    }
    return v;
}

} // namespace

class TestDocVMPv6 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readerFields_data();
    void readerFields();
    void loadResults_data();
    void loadResults();
    void truncatedValues();
    void failedLoadKeepsBothSets_data();
    void failedLoadKeepsBothSets();
    void successfulLoadReplacesTheOtherGeneration();
    void createMaps();
    void resampling_data();
    void resampling();
    void exactResampling_data();
    void exactResampling();
    void displayBoxes_data();
    void displayBoxes();
    void hostileFilesTakeLittleMemory_data();
    void hostileFilesTakeLittleMemory();
    void displaySettings();
    void displaySelection();
    void sampleFolderMaps();

private:
    QString write(const QByteArray &bytes, const QString &name = "t.vmp");
    FixtureFolder m_dir;
};

void TestDocVMPv6::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestDocVMPv6::write(const QByteArray &bytes, const QString &name)
{
    return m_dir.write(name, bytes);
}

void TestDocVMPv6::readerFields_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<Fields>("first");
    QTest::addColumn<Fields>("second");

    const double negMin = 0x646432, negMax = 0xc8c864;
    const Fields carried3 = {3, 0, 0, 0, 0,        0,        0,        0.3f,     0.8f, 1,
                             0, 0, 3, 0, 0x0a141e, 0x28323c, 0x46505a, 0x646e78, 1,    0.5};
    const Fields plain3 = {1, 0, 0, 0, 0,    0,    0,        2,        5, 1,
                           0, 0, 3, 0, 0x64, 0xff, 0x646432, 0xc8c864, 0, 1};
    // Without the map type, thresholds, negative colours, flag and opacity:
    // the values createMaps gave.
    QTest::newRow("version 2") << 2 << Fields{1, 0, 0, 0, 0,        0,        0,      4,      8, 1,
                                              0, 0, 3, 0, 0x0a141e, 0x28323c, negMin, negMax, 0, 1}
                               << Fields{1, 0, 0, 0, 0,    0,    0,      4,      8, 1,
                                         0, 0, 3, 0, 0x64, 0xff, negMin, negMax, 0, 1};
    // Sign mode 3, cluster size 0 and the check off until version 5.
    QTest::newRow("version 3") << 3 << carried3 << plain3;
    QTest::newRow("version 4") << 4 << carried3 << plain3;
    // The lag fields only for the map of type 3.
    const Fields full = {3,  5,  1, 4, 1,        50,       1,        0.3f,     0.8f, 0,
                         11, 22, 2, 9, 0x0a141e, 0x28323c, 0x46505a, 0x646e78, 1,    0.5};
    const Fields plain5 = {1, 0, 0, 0, 0,    50,   0,      2,      5, 1,
                           0, 0, 3, 0, 0x64, 0xff, negMin, negMax, 0, 1};
    QTest::newRow("version 5") << 5 << full << plain5;
    // A further name after the own-colour flag, skipped.
    QTest::newRow("version 6") << 6 << full << plain5;
}

// Every version fills exactly the fields it carries; the box is moved by the
// volume's offsets, and time courses, parameter names and values and the
// linked names are kept.
void TestDocVMPv6::readerFields()
{
    QFETCH(int, version);
    QFETCH(Fields, first);
    QFETCH(Fields, second);
    LXSTCore core;
    DocVMR volume(&core);
    setUpOffsetVolume(volume);
    DocVMPv6 set(&volume);
    // Files of versions below 5 are read only under another suffix.
    const QString path = write(writeVmpV6(twoComponents(version)), version < 5 ? "t.map" : "t.vmp");
    QCOMPARE(set.load(path), 1);
    QCOMPARE(set.fileName, path);
    QCOMPARE(set.version, version);
    QCOMPARE(set.maps.size(), 2);
    QCOMPARE(fieldsOf(*set.maps[0]), first);
    QCOMPARE(fieldsOf(*set.maps[1]), second);
    QCOMPARE(set.maps[0]->name, QStringLiteral("lags"));
    QCOMPARE(set.maps[1]->name, QString(259, 'p'));

    QCOMPARE((QList<qint32>{set.xStart, set.xEnd, set.yStart, set.yEnd, set.zStart, set.zEnd,
                            set.resolution}),
             (QList<qint32>{90, 96, 80, 89, 70, 73, 3}));
    QCOMPARE((QList<qint64>{set.extentX(), set.extentY(), set.extentZ()}),
             (QList<qint64>{2, 3, 1}));
    QCOMPARE((QList<qint32>{set.mapCount, set.timePointCount, set.parameterCount}),
             (QList<qint32>{2, 3, 2}));
    QCOMPARE(set.parameterNames, (QStringList{"Onset", "Width"}));
    const QList<qint32> ranges(set.parameterRanges, set.parameterRanges + 4);
    QCOMPARE(ranges, version >= 4 ? (QList<qint32>{1, 2, 3, 4}) : (QList<qint32>{0, 2, 0, 0}));
    QCOMPARE((QStringList{set.linkedFileNames[0], set.linkedFileNames[1], set.linkedFileNames[2]}),
             (QStringList{"run1.vtc", "", "mask.msk"}));
    QCOMPARE(set.maps[0]->timeCourse, (QVector<float>{1, 2, 3}));
    QCOMPARE(set.maps[1]->timeCourse, (QVector<float>{7, 8, 9}));
    QCOMPARE(set.maps[0]->parameterValues, (QVector<float>{0.5f, 0.25f}));
    QCOMPARE(set.maps[1]->parameterValues, (QVector<float>{-1, -2}));
    QCOMPARE(QVector<float>(set.maps[1]->values, set.maps[1]->values + 6),
             (QVector<float>{-1, -2, -3, -4, -5, -6}));
    if (version >= 5) {
        QCOMPARE(set.maps[0]->fdrCount, 2);
        QCOMPARE(set.maps[0]->fdrTable, (QVector<float>{0.01f, 3.5f, 4.5f, 0.05f, 2.5f, 3.0f}));
        QCOMPARE(set.maps[0]->fdrTrailingValue, 77);
        QCOMPARE(set.maps[1]->fdrCount, 0);
    } else {
        QCOMPARE(set.maps[0]->fdrCount, 0);
        QCOMPARE(set.maps[0]->fdrTrailingValue, -1);
    }
}

void TestDocVMPv6::loadResults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");

    const QByteArray good = writeVmpV6(twoComponents(6));
    auto patched = [](QByteArray b, int at, const QByteArray &with) {
        return b.replace(at, with.size(), with);
    };
    auto changed = [](auto change) {
        VmpV6Content v = twoComponents(6);
        change(v);
        return writeVmpV6(v);
    };
    const QString vmp = "t.vmp", other = "t.map";
    QTest::newRow("good") << good << vmp << 1;
    QTest::newRow(".vmp without the magic number")
        << changed([](VmpV6Content &v) { v.withMagic = false; }) << vmp << 2;
    QTest::newRow("older .vmp without the magic number") << writeVmp(VmpContent()) << vmp << 2;
    QTest::newRow(".vmp of version 4 with the magic number")
        << changed([](VmpV6Content &v) { v.version = 4; }) << vmp << 2;
    QTest::newRow("version 7") << patched(good, 4, le16(7)) << vmp << 0;
    QTest::newRow("version 1 under another name") << changed([](VmpV6Content &v) {
        v.version = 1;
        v.withMagic = false;
    }) << other << 0;
    QTest::newRow("version 3 from the first byte") << changed([](VmpV6Content &v) {
        v.version = 3;
        v.withMagic = false;
    }) << other << 1;
    QTest::newRow("version 3 with the magic number under another name")
        << changed([](VmpV6Content &v) { v.version = 3; }) << other << 1;
    QTest::newRow("empty file") << QByteArray() << vmp << 2;
    QTest::newRow("empty file under another name") << QByteArray() << other << 0;

    // Counts, boxes and resolutions that no file of this volume can hold.
    QTest::newRow("negative map count") << patched(good, 8, le32(-1)) << vmp << 0;
    QTest::newRow("map count beyond the file") << patched(good, 8, le32(1 << 26)) << vmp << 0;
    QTest::newRow("negative time-point count") << patched(good, 12, le32(-3)) << vmp << 0;
    QTest::newRow("time points beyond the file") << patched(good, 12, le32(1 << 24)) << vmp << 0;
    QTest::newRow("negative parameter count") << patched(good, 16, le32(-2)) << vmp << 0;
    QTest::newRow("resolution 0") << changed([](VmpV6Content &v) { v.box[6] = 0; }) << vmp << 0;
    QTest::newRow("negative resolution")
        << changed([](VmpV6Content &v) { v.box[6] = -3; }) << vmp << 0;
    QTest::newRow("box ending before its start")
        << changed([](VmpV6Content &v) { v.box[1] = 90; }) << vmp << 0;
    QTest::newRow("box longer than the framing cube")
        << changed([](VmpV6Content &v) { v.box[0] = 0, v.box[1] = 300, v.box[6] = 300; }) << vmp
        << 0;
    // The end lies outside the maps: a box over the whole framing cube of
    // 256 spans 256 voxels, 257 with its end, at every resolution; one
    // voxel more is beyond the cube.
    auto spanningX = [&](qint32 end, qint32 r, bool allAxes = false) {
        return changed([=](VmpV6Content &v) {
            const qint32 box[7] = {0, end, 100, 100 + 2 * r, 100, 100 + r, r};
            std::copy(box, box + 7, v.box);
            if (allAxes) v.box[2] = v.box[4] = 0, v.box[3] = v.box[5] = end;
            for (VmpV6MapContent &m : v.maps)
                m.values.clear(); // zeros of the box
        });
    };
    for (int r : {1, 2, 3, 4, 16})
        QTest::addRow("box over the whole framing cube along x, resolution %d", r)
            << spanningX(256, r) << vmp << 1;
    QTest::newRow("box over the whole framing cube, resolution 16")
        << spanningX(256, 16, true) << vmp << 1;
    QTest::newRow("box one voxel beyond the framing cube") << spanningX(257, 1) << vmp << 0;
    QTest::newRow("box start leaving 32 bits")
        << changed([](VmpV6Content &v) { v.box[0] = INT_MIN, v.box[1] = INT_MIN + 6; }) << vmp << 0;
    {
        VmpV6Content v = twoComponents(6);
        v.maps[1].fdrTrailingValue = 0x7e7e7e7e;
        const QByteArray b = writeVmpV6(v);
        const int fdrCount = int(b.indexOf(le32(0x7e7e7e7e))) - 4;
        QTest::newRow("negative FDR count") << patched(b, fdrCount, le32(-1)) << vmp << 0;
        QTest::newRow("FDR rows beyond the file")
            << patched(b, fdrCount, le32(1 << 20)) << vmp << 0;
    }
}

// The result codes: 2 hands an older .vmp file on, 0 refuses what is not a
// newer-format file for this volume; a refused file leaves no maps.
void TestDocVMPv6::loadResults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(int, result);
    LXSTCore core;
    DocVMR volume(&core);
    setUpOffsetVolume(volume);
    DocVMPv6 set(&volume);
    QCOMPARE(set.load(write(bytes, name)), result);
    QCOMPARE(set.maps.size(), result == 1 ? 2 : 0);
}

// Map values cut short load with the missing ones 0 while at least half of
// them are in the file.
void TestDocVMPv6::truncatedValues()
{
    const QByteArray bytes = writeVmpV6(twoComponents(6));
    const int half = 6 * 4; // two maps of six values
    LXSTCore core;
    DocVMR volume(&core);
    setUpOffsetVolume(volume);
    DocVMPv6 set(&volume);
    QCOMPARE(set.load(write(bytes.left(bytes.size() - half))), 1);
    QCOMPARE(set.maps[0]->values[5], 6.0f);
    QCOMPARE(QVector<float>(set.maps[1]->values, set.maps[1]->values + 6), QVector<float>(6, 0.0f));
    QCOMPARE(set.load(write(bytes.left(bytes.size() - half - 1))), 0);
    QVERIFY(set.maps.isEmpty());
}

void TestDocVMPv6::failedLoadKeepsBothSets_data()
{
    QTest::addColumn<bool>("newerBefore"); // the maps on show came from a newer-format file
    QTest::addColumn<QByteArray>("bytes"); // null: no such file
    QTest::addColumn<int>("newerResult");
    QTest::addColumn<int>("olderResult"); // asked only when the newer reader answers 2

    VmpV6Content seven = twoComponents(6);
    seven.version = 7;
    VmpV6Content four = twoComponents(4);
    four.withMagic = true;
    QByteArray tooMany = writeVmpV6(twoComponents(6));
    tooMany.replace(8, 4, le32(1000)); // the map count, after magic and versions
    VmpContent otherVolume = olderMaps();
    otherVolume.volumeDim[0] = 64;
    VmpContent noMaps = olderMaps();
    noMaps.maps.clear();
    const struct
    {
        const char *name;
        QByteArray bytes;
        int newer, older;
    } files[] = {{"missing", QByteArray(), 0, -1},
                 {"newer format of version 7", writeVmpV6(seven), 0, -1},
                 {"more maps than the file holds", tooMany, 0, -1},
                 {"newer format of version 4", writeVmpV6(four), 2, 2},
                 {"older format for another volume", writeVmp(otherVolume), 2, 0},
                 {"older format without maps", writeVmp(noMaps), 2, 0},
                 {"neither format", QByteArray(100, 'x'), 2, 0}};
    for (bool newerBefore : {false, true}) {
        for (const auto &f : files)
            QTest::addRow("%s after %s maps", f.name, newerBefore ? "newer" : "older")
                << newerBefore << f.bytes << f.newer << f.older;
    }
}

// A map file that the volume's loaders do not read leaves both sets as they
// were: the maps on show, the selection and the display maps drawn from
// them.
void TestDocVMPv6::failedLoadKeepsBothSets()
{
    QFETCH(bool, newerBefore);
    QFETCH(QByteArray, bytes);
    QFETCH(int, newerResult);
    QFETCH(int, olderResult);
    LXSTCore core;
    DocVMR volume(&core);
    setUpOffsetVolume(volume);
    if (newerBefore) {
        QCOMPARE(volume.loadVMPv6(write(writeVmpV6(twoComponents(6)), "a.vmp")), 1);
        volume.v6Maps->selectedCount = 1;
        volume.v6Maps->selectedMaps[0] = 1;
        volume.prepareDisplayMaps(1);
    } else {
        QCOMPARE(volume.loadVMP(write(writeVmp(olderMaps()), "a.vmp")), 1);
        volume.displayMaps->selectedCount = 1;
        volume.displayMaps->selectedMaps[0] = 1;
    }
    // What the view shows, by content: a set deleted and made again may
    // come back at the same address.
    const auto state = [&volume] {
        QStringList s;
        if (const DocVMPv6 *set = volume.v6Maps) {
            s << set->fileName << QString::number(set->selectedCount);
            for (const VMPv6Map *m : set->maps)
                s << m->name;
            for (qint32 i : set->selectedMaps)
                s << QString::number(i);
        }
        s << QStringLiteral("display");
        if (const DocVMP *set = volume.displayMaps) {
            s << set->fileName << QString::number(set->selectedCount);
            for (const VMPMap *m : set->maps)
                s << m->name << QString::number(m->values[0]);
            for (qint32 i : set->selectedMaps)
                s << QString::number(i);
        }
        return s;
    };
    const QStringList before = state();
    QCOMPARE(before.size(), newerBefore ? 12 : 9);

    const QString path = bytes.isNull() ? m_dir.filePath("missing.vmp") : write(bytes, "b.vmp");
    QCOMPARE(volume.loadVMPv6(path), newerResult);
    if (newerResult == 2) QCOMPARE(volume.loadVMP(path), olderResult);
    QCOMPARE(state(), before);
}

// A map file that is read replaces what the file before left: after an
// older-format file the volume has no newer-format set (which is how the
// view tells the generations apart), and after a newer-format file no
// display maps until one of its maps is selected, also when it has none.
void TestDocVMPv6::successfulLoadReplacesTheOtherGeneration()
{
    LXSTCore core;
    DocVMR volume(&core);
    setUpOffsetVolume(volume);
    const QString older = write(writeVmp(olderMaps()), "older.vmp");
    const QString newer = write(writeVmpV6(twoComponents(6)), "newer.vmp");
    VmpV6Content empty = twoComponents(6);
    empty.maps.clear();
    const QString none = write(writeVmpV6(empty), "none.vmp");

    QCOMPARE(volume.loadVMP(older), 1);
    QCOMPARE(volume.loadVMPv6(newer), 1);
    QCOMPARE(volume.v6Maps->fileName, newer);
    QCOMPARE(volume.v6Maps->maps[0]->mapSet, volume.v6Maps);
    QCOMPARE(volume.displayMaps, nullptr);
    volume.v6Maps->selectedCount = 1;
    volume.prepareDisplayMaps(1);
    QVERIFY(volume.displayMaps);

    QCOMPARE(volume.loadVMP(older), 1);
    QCOMPARE(volume.v6Maps, nullptr);
    QCOMPARE(volume.displayMaps->fileName, older);
    QCOMPARE(volume.displayMaps->maps.size(), 2);

    QCOMPARE(volume.loadVMPv6(none), 1);
    QVERIFY(volume.v6Maps);
    QVERIFY(volume.v6Maps->maps.isEmpty());
    QCOMPARE(volume.displayMaps, nullptr);
}

// createMaps names the maps "Component n" and the parameters "Param n",
// colours the maps by their index modulo 5 and gives them zeros.
void TestDocVMPv6::createMaps()
{
    LXSTCore core;
    DocVMR volume(&core);
    DocVMPv6 set(&volume);
    set.xStart = set.yStart = set.zStart = 10;
    set.xEnd = set.yEnd = set.zEnd = 16;
    set.createMaps(7, 4, 2);
    QCOMPARE(set.maps.size(), 7);
    QCOMPARE(set.valueCount(), 8);
    QCOMPARE(set.selectedMaps, QVector<qint32>(7, 0));
    QCOMPARE(set.selectedCount, 0);
    QCOMPARE((QList<qint32>{set.mapCount, set.timePointCount, set.parameterCount}),
             (QList<qint32>{7, 4, 2}));
    QCOMPARE(set.parameterNames, (QStringList{"Param 1", "Param 2"}));
    QCOMPARE(QList<qint32>(set.parameterRanges, set.parameterRanges + 4),
             (QList<qint32>{0, 2, 0, 0}));
    const double positiveMax[7] = {0x0000ff, 0x00ff00, 0xff0000, 0xff00ff,
                                   0x00ffff, 0x0000ff, 0x00ff00};
    for (int i = 0; i < 7; ++i) {
        const VMPv6Map &m = *set.maps[i];
        QCOMPARE(m.name, QStringLiteral("Component %1").arg(i + 1));
        QCOMPARE(packedColor(m.positiveMaxColor), positiveMax[i]);
        QCOMPARE(packedColor(m.negativeMinColor), double(0x646432));
        QCOMPARE(m.timeCourse, QVector<float>(4, 0.0f));
        QCOMPARE(m.parameterValues, QVector<float>(2, 0.0f));
        QCOMPARE(QVector<float>(m.values, m.values + 8), QVector<float>(8, 0.0f));
        QCOMPARE(m.clusterSize, 0);
        QVERIFY(!m.clusterCheck);
    }
    set.clearMaps();
    QVERIFY(set.parameterNames.isEmpty());
    QVERIFY(set.selectedMaps.isEmpty());
}

void TestDocVMPv6::resampling_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("interpolate");
    QTest::addColumn<int>("mapType");
    QTest::addColumn<QVector<float>>("xs");
    QTest::addColumn<QVector<int>>("voxel");
    QTest::addColumn<float>("expected"); // not a number: not a number

    const QVector<float> ramp = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const QVector<float> step = {4, 0};
    const QVector<float> linear; // 1 + i + 10 j + 100 k
    const QVector<float> lag(10, 2.3f), negativeLag(10, -2.3f), hugeLag(10, 3.0e9f);
    const float nan = std::nanf("");

    QTest::newRow("nearest r3, voxel 0")
        << 3 << 30 << 0 << 1 << ramp << QVector<int>{0, 0, 0} << 1.0f;
    QTest::newRow("nearest r3, voxel 1")
        << 3 << 30 << 0 << 1 << ramp << QVector<int>{1, 0, 0} << 1.0f;
    QTest::newRow("nearest r3, voxel 2")
        << 3 << 30 << 0 << 1 << ramp << QVector<int>{2, 0, 0} << 2.0f;
    QTest::newRow("nearest r3, voxel 29 beyond the grid")
        << 3 << 30 << 0 << 1 << ramp << QVector<int>{29, 0, 0} << 0.0f;
    QTest::newRow("nearest r2, an exact half rounds up")
        << 2 << 20 << 0 << 1 << ramp << QVector<int>{3, 0, 0} << 3.0f;
    QTest::newRow("nearest r3, inside")
        << 3 << 30 << 0 << 1 << linear << QVector<int>{5, 7, 4} << float(1 + 2 + 10 * 2 + 100 * 1);
    QTest::newRow("nearest r3, lag fraction")
        << 3 << 30 << 0 << 3 << lag << QVector<int>{4, 4, 4} << 2.3f - 2.0f;

    QTest::newRow("trilinear r3, a third toward 0")
        << 3 << 30 << 1 << 1 << step << QVector<int>{1, 0, 0} << 4.0f;
    QTest::newRow("trilinear r3, two thirds toward 0")
        << 3 << 30 << 1 << 1 << step << QVector<int>{2, 0, 0} << 0.0f;
    QTest::newRow("trilinear r2, halfway to 0")
        << 2 << 20 << 1 << 1 << step << QVector<int>{1, 0, 0} << 0.0f;
    QTest::newRow("trilinear r2, cell centre")
        << 2 << 20 << 1 << 1 << linear << QVector<int>{1, 1, 1} << 56.5f;
    QTest::newRow("trilinear r3, inside a cell")
        << 3 << 30 << 1 << 1 << linear << QVector<int>{4, 5, 7} << float(1 + 754.0 / 3);
    QTest::newRow("trilinear r3, last voxel before the grid's end")
        << 3 << 30 << 1 << 1 << ramp << QVector<int>{28, 0, 0} << 10.0f;
    QTest::newRow("trilinear r3, beyond the grid")
        << 3 << 30 << 1 << 1 << ramp << QVector<int>{29, 0, 0} << 0.0f;
    QTest::newRow("trilinear r2, lag map halfway to an empty voxel")
        << 2 << 20 << 1 << 3 << QVector<float>{2.3f, 0} << QVector<int>{1, 0, 0} << 0.0f;
    QTest::newRow("trilinear lag 2.3") << 3 << 30 << 1 << 3 << lag << QVector<int>{4, 5, 7} << 2.3f;
    QTest::newRow("trilinear lag -2.3")
        << 3 << 30 << 1 << 3 << negativeLag << QVector<int>{4, 5, 7} << -2.3f;
    QTest::newRow("trilinear lag beyond an int")
        << 3 << 30 << 1 << 3 << hugeLag << QVector<int>{4, 5, 7} << nan;
}

// Resampling onto the display voxels: nearest with halves rounded up,
// trilinear with zero corners dropping out until they weigh a half, lag maps
// blended as lag and fraction; the box's end planes stay 0.
void TestDocVMPv6::resampling()
{
    QFETCH(int, r);
    QFETCH(int, span);
    QFETCH(int, interpolate);
    QFETCH(int, mapType);
    QFETCH(QVector<float>, xs);
    QFETCH(QVector<int>, voxel);
    QFETCH(float, expected);
    LXSTCore core;
    DocVMR volume(&core);
    setUpSource(volume, r, span, mapType, xs);
    QCOMPARE(volume.v6Maps->extentX(), span / r);
    volume.prepareDisplayMaps(interpolate);

    const DocVMP *display = volume.displayMaps;
    QVERIFY(display);
    QCOMPARE(display->maps.size(), 1);
    QCOMPARE((QList<qint32>{display->xStart, display->xEnd, display->zEnd, display->resolution}),
             (QList<qint32>{0, span, span, 1}));
    QCOMPARE(display->valueCount(), qint64(span + 1) * (span + 1) * (span + 1));
    const float *values = display->maps[0]->values;
    const float got = values[display->valueIndex(voxel[0], voxel[1], voxel[2])];
    if (std::isnan(expected))
        QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
    else
        QVERIFY2(qAbs(got - expected) <= 1e-5f * qMax(1.0f, qAbs(expected)),
                 qPrintable(QStringLiteral("%1 instead of %2").arg(got).arg(expected)));
    for (int a = 0; a <= span; ++a)
        for (int b = 0; b <= span; ++b) {
            QCOMPARE(values[display->valueIndex(span, a, b)], 0.0f);
            QCOMPARE(values[display->valueIndex(a, span, b)], 0.0f);
            QCOMPARE(values[display->valueIndex(a, b, span)], 0.0f);
        }
}

void TestDocVMPv6::exactResampling_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("mapType");
    QTest::addColumn<QVector<int>>("extents");
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<QVector<int>>("voxel"); // a voxel whose trilinear value is given, or none
    QTest::addColumn<float>("expected");

    const QVector<int> e = {5, 4, 4};
    for (int r = 2; r <= 7; ++r) {
        QTest::addRow("masked values, resolution %d", r)
            << r << 1 << e << maskedValues(5 * 4 * 4, false, quint32(r)) << QVector<int>() << 0.0f;
        QTest::addRow("lag map, resolution %d", r)
            << r << 3 << e << maskedValues(5 * 4 * 4, true, quint32(r)) << QVector<int>() << 0.0f;
    }
    // Two thirds along x and y from a zero corner: the lag's weighted mean
    // is 4.5 exactly, which rounds up to lag 5, with the fraction 0.0625.
    QTest::newRow("lag map, a lag of exactly 4.5")
        << 3 << 3 << QVector<int>{2, 2, 1} << QVector<float>{0.0f, -8.5f, 0.25f, 5.25f}
        << QVector<int>{2, 2, 0} << 5.0625f;
}

// Nearest and trilinear resampling give, over whole grids with many zeros
// and over lag maps, every voxel the value of the rules computed with exact
// weights: the zero corners' share and the lag's rounding decide as the
// rules do at every tie.
void TestDocVMPv6::exactResampling()
{
    QFETCH(int, r);
    QFETCH(int, mapType);
    QFETCH(QVector<int>, extents);
    QFETCH(QVector<float>, values);
    QFETCH(QVector<int>, voxel);
    QFETCH(float, expected);
    for (int interpolate : {0, 1}) {
        LXSTCore core;
        DocVMR volume(&core);
        setUpGrid(volume, r, extents, values, mapType);
        volume.prepareDisplayMaps(interpolate);
        QVERIFY(volume.displayMaps);
        QCOMPARE(volume.displayMaps->valueCount(), qint64(volume.dimX) * volume.dimY * volume.dimZ);
        const QStringList differing = differingVoxels(volume, interpolate, mapType);
        QVERIFY2(differing.isEmpty(), qPrintable((interpolate ? QStringLiteral("trilinear: ")
                                                              : QStringLiteral("nearest: ")) +
                                                 differing.join(QStringLiteral("; "))));
        if (interpolate && !voxel.isEmpty()) {
            const DocVMP &display = *volume.displayMaps;
            QCOMPARE(display.maps[0]->values[display.valueIndex(voxel[0], voxel[1], voxel[2])],
                     expected);
        }
    }
}

void TestDocVMPv6::displayBoxes_data()
{
    QTest::addColumn<QVector<int>>("offsets");
    QTest::addColumn<int>("cube");
    QTest::addColumn<QVector<int>>("box");      // as stored, with the resolution
    QTest::addColumn<QVector<int>>("expected"); // the display box, or none

    const QVector<int> none, atZero = {0, 0, 0}, whole = {0, 15, 0, 15, 0, 15};
    for (int r : {1, 2, 3, 4, 16})
        QTest::addRow("whole framing cube of 16, resolution %d", r)
            << atZero << 16 << QVector<int>{0, 16, 0, 16, 0, 16, r} << whole;
    QTest::newRow("whole framing cube at offsets (4, 5, 6)")
        << QVector<int>{4, 5, 6} << 24 << QVector<int>{0, 24, 0, 24, 0, 24, 3} << whole;
    QTest::newRow("box partly beyond the volume")
        << atZero << 32 << QVector<int>{8, 24, 2, 26, 0, 32, 4}
        << QVector<int>{8, 15, 2, 15, 0, 15};
    QTest::newRow("box inside the volume, its end planes too")
        << atZero << 16 << QVector<int>{3, 12, 3, 12, 3, 12, 3}
        << QVector<int>{3, 12, 3, 12, 3, 12};
    QTest::newRow("only the end planes in the volume")
        << QVector<int>{8, 8, 8} << 64 << QVector<int>{0, 8, 0, 8, 0, 8, 4}
        << QVector<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("box wholly beyond the volume")
        << atZero << 64 << QVector<int>{20, 44, 0, 16, 0, 16, 4} << none;
    QTest::newRow("box wholly before the volume")
        << QVector<int>{40, 0, 0} << 64 << QVector<int>{0, 32, 0, 16, 0, 16, 4} << none;
}

// Display maps cover the part of the box inside the volume, whatever
// framing cube the volume claims, with the values the rules give there; a
// box wholly outside the volume loads but gives no display map.
void TestDocVMPv6::displayBoxes()
{
    QFETCH(QVector<int>, offsets);
    QFETCH(int, cube);
    QFETCH(QVector<int>, box);
    QFETCH(QVector<int>, expected);
    LXSTCore core;
    DocVMR volume(&core);
    setUpVolume(volume, 16, 16, 16);
    volume.offsetX = offsets[0], volume.offsetY = offsets[1], volume.offsetZ = offsets[2];
    volume.framingCubeDim = cube;
    VmpV6Content v;
    std::copy(box.begin(), box.end(), v.box);
    for (int type : {1, 3}) {
        VmpV6MapContent m;
        m.mapType = type;
        m.values = maskedValues(v.valueCount(), type == 3, quint32(v.valueCount()));
        v.maps.append(m);
    }
    QCOMPARE(volume.loadVMPv6(write(writeVmpV6(v))), 1);
    for (int map = 0; map < 2; ++map) {
        for (int interpolate : {0, 1}) {
            volume.v6Maps->selectedCount = 1;
            volume.v6Maps->selectedMaps[0] = map;
            volume.prepareDisplayMaps(interpolate);
            const DocVMP *display = volume.displayMaps;
            if (expected.isEmpty()) {
                QCOMPARE(display, nullptr);
                continue;
            }
            QVERIFY(display);
            QCOMPARE((QVector<int>{display->xStart, display->xEnd, display->yStart, display->yEnd,
                                   display->zStart, display->zEnd}),
                     expected);
            const QStringList differing = differingVoxels(volume, interpolate, map ? 3 : 1);
            QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral("; "))));
        }
    }
}

void TestDocVMPv6::hostileFilesTakeLittleMemory_data()
{
    QTest::addColumn<QByteArray>("volume");
    QTest::addColumn<QByteArray>("maps");
    QTest::addColumn<bool>("displayed");

    VmrContent cube512;
    cube512.version = 3;
    cube512.dimX = cube512.dimY = cube512.dimZ = 16;
    cube512.voxels = QByteArray(16 * 16 * 16, char(100));
    cube512.framingCubeDim = 512;
    cube512.withPositionBlock = false;
    // 17 bytes: a header, one voxel, offsets and a framing cube of 32767.
    VmrContent oneVoxel = cube512;
    oneVoxel.dimX = oneVoxel.dimY = oneVoxel.dimZ = 1;
    oneVoxel.voxels = QByteArray(1, char(100));
    oneVoxel.framingCubeDim = 32767;
    VmrContent farOffsets = cube512;
    farOffsets.offsetX = 1000;

    // One map of one value over a box as long as the claimed cube allows
    // (145 bytes).
    auto oneValue = [](qint32 from, qint32 to) {
        VmpV6Content v;
        const qint32 box[7] = {from, to, from, to, from, to, to - from};
        std::copy(box, box + 7, v.box);
        VmpV6MapContent m;
        m.name = "C";
        m.clusterSize = 0;
        m.values = {5.0f};
        v.maps.append(m);
        return writeVmpV6(v);
    };
    QTest::newRow("box in a framing cube of 512 on 16^3 voxels")
        << writeVmr(cube512) << oneValue(0, 511) << true;
    QTest::newRow("box in a framing cube of 32767 on one voxel")
        << writeVmr(oneVoxel) << oneValue(0, 600) << true;
    QTest::newRow("box in the framing cube wholly beyond the volume")
        << writeVmr(cube512) << oneValue(100, 611) << false;
    QTest::newRow("box in the framing cube wholly before the volume")
        << writeVmr(farOffsets) << oneValue(0, 511) << false;
    // No maps, and as many parameters as the file has bytes left, each
    // named by its NUL alone.
    VmpV6Content names;
    names.box[1] = names.box[3] = names.box[5] = names.box[6] = 1;
    names.parameterCount = 600;
    QTest::newRow("no maps and a parameter per byte")
        << writeVmr(cube512) << writeVmpV6(names) << false;
}

// A hostile map file of a few hundred bytes takes no more heap to load than
// a file without maps and 32 bytes per byte of the file (a parameter's
// name takes one byte there and a list entry of 24 here); preparing the
// display maps of its first map both ways takes at most one float per
// volume voxel, the tables of the volume's three edges and the display
// set's objects.
void TestDocVMPv6::hostileFilesTakeLittleMemory()
{
    QFETCH(QByteArray, volume);
    QFETCH(QByteArray, maps);
    QFETCH(bool, displayed);
    LXSTCore core;
    QVERIFY(core.loadVMR(write(volume, QStringLiteral("v.vmr"))));
    DocVMR &vol = *core.getVMR(0);
    const auto peakOfLoading = [&vol](const QString &path) {
        const qint64 start = HeapMeter::startPeak();
        return vol.loadVMPv6(path) == 1 ? HeapMeter::peakSince(start) : qint64(-1);
    };
    VmpV6Content empty;
    empty.box[1] = empty.box[3] = empty.box[5] = empty.box[6] = 1;
    const qint64 baseline = peakOfLoading(write(writeVmpV6(empty), QStringLiteral("empty.vmp")));
    QVERIFY(baseline > 0);
    const qint64 loading = peakOfLoading(write(maps, QStringLiteral("hostile.vmp")));
    QVERIFY(loading >= 0);
    const qint64 start = HeapMeter::startPeak();
    if (!vol.v6Maps->maps.isEmpty()) {
        vol.v6Maps->selectedCount = 1;
        vol.prepareDisplayMaps(1);
        vol.prepareDisplayMaps(0);
    }
    const qint64 display = HeapMeter::peakSince(start);
    QCOMPARE(vol.displayMaps != nullptr, displayed);

    const qint64 voxels = qint64(vol.dimX) * vol.dimY * vol.dimZ;
    const qint64 loadingLimit = baseline + 32 * maps.size();
    const qint64 displayLimit = 4 * voxels + 64 * (qint64(vol.dimX) + vol.dimY + vol.dimZ) + 4096;
    qInfo("%lld bytes of file: loading takes %lld bytes (without maps %lld, limit %lld), "
          "display maps %lld (limit %lld)",
          qint64(maps.size()), loading, baseline, loadingLimit, display, displayLimit);
    QVERIFY2(loading <= loadingLimit, qPrintable(QStringLiteral("loading: %1").arg(loading)));
    QVERIFY2(display <= displayLimit, qPrintable(QStringLiteral("display: %1").arg(display)));
}

// A display map takes the settings of its map, its cluster size in volume
// voxels (64-bit, kept within 32 bits), and keeps its own opacity and
// showing of values above the upper threshold.
void TestDocVMPv6::displaySettings()
{
    LXSTCore core;
    DocVMR volume(&core);
    setUpSource(volume, 3, 30, 1, {});
    DocVMPv6 &set = *volume.v6Maps;
    VMPv6Map &m = *set.maps[0];
    m.mapType = 3;
    m.name = "Left > right";
    m.lowerThreshold = 0.4f, m.upperThreshold = 0.9f;
    m.df1 = 5, m.df2 = 6, m.auxiliaryCount = 7;
    m.signMode = 1;
    m.useOwnColors = true;
    m.clusterCheck = true;
    m.positiveMinColor = {1, 2, 3}, m.positiveMaxColor = {4, 5, 6};
    m.negativeMinColor = {7, 8, 9}, m.negativeMaxColor = {10, 11, 12};
    m.lagCount = 6, m.minLag = 1, m.maxLag = 4, m.showLagValues = true;
    m.fdrCount = 1, m.fdrTable = {0.1f, 0.2f, 0.3f}, m.fdrTrailingValue = 42;
    m.opacity = 0.25f;
    m.showAboveUpper = false;
    m.clusterSize = 50;
    set.selectedCount = 1;
    set.selectedMaps[0] = 0;
    volume.prepareDisplayMaps(1);

    QVERIFY(volume.displayMaps);
    QCOMPARE(volume.displayMaps->selectedCount, 1);
    QCOMPARE(volume.displayMaps->selectedMaps, QVector<qint32>{0});
    const VMPMap &d = *volume.displayMaps->maps[0];
    StatMapSettings expected = m;
    expected.clusterSize = 1350;
    expected.opacity = 1.0f;
    expected.showAboveUpper = true;
    QCOMPARE(fieldsOf(d), fieldsOf(expected));
    QCOMPARE(d.name, QStringLiteral("Left > right"));
    QCOMPARE(d.fdrCount, 1);
    QCOMPARE(d.fdrTable, (QVector<float>{0.1f, 0.2f, 0.3f}));
    QCOMPARE(d.fdrTrailingValue, 42);

    m.clusterSize = INT_MAX / 10;
    volume.prepareDisplayMaps(1);
    QCOMPARE(volume.displayMaps->maps[0]->clusterSize, INT_MAX);
    m.clusterSize = -100;
    volume.prepareDisplayMaps(0);
    QCOMPARE(volume.displayMaps->maps[0]->clusterSize, -2700);
}

// The display set holds one map per selected entry that names a map, built
// by appending; nothing selected leaves the volume without one, and without
// newer-format maps the display set stays as it was.
void TestDocVMPv6::displaySelection()
{
    LXSTCore core;
    DocVMR volume(&core);
    setUpSource(volume, 3, 30, 1, {});
    DocVMPv6 &set = *volume.v6Maps;
    set.clearMaps();
    set.createMaps(3, 0, 0);

    set.selectedCount = 3;
    set.selectedMaps = {2, 7, 0};
    volume.prepareDisplayMaps(1);
    QCOMPARE(volume.displayMaps->maps.size(), 2);
    QCOMPARE(volume.displayMaps->maps[0]->name, QStringLiteral("Component 3"));
    QCOMPARE(volume.displayMaps->maps[1]->name, QStringLiteral("Component 1"));
    QCOMPARE(volume.displayMaps->selectedMaps, (QVector<qint32>{0, 1}));
    QCOMPARE(volume.displayMaps->selectedCount, 2);

    set.selectedCount = 5; // more than there are entries
    set.selectedMaps = {-1, 1};
    volume.prepareDisplayMaps(0);
    QCOMPARE(volume.displayMaps->maps.size(), 1);
    QCOMPARE(volume.displayMaps->maps[0]->name, QStringLiteral("Component 2"));

    set.selectedCount = 0;
    volume.prepareDisplayMaps(1);
    QCOMPARE(volume.displayMaps, nullptr);

    delete volume.v6Maps;
    volume.v6Maps = nullptr;
    auto *older = new DocVMP(&volume);
    volume.displayMaps = older;
    volume.prepareDisplayMaps(1);
    QCOMPARE(volume.displayMaps, older);
    QCOMPARE(volume.resampleMapToDisplay(nullptr, 1, "x", 1), nullptr);

    // A display set of another box takes no map of this one.
    setUpSource(volume, 3, 30, 1, {});
    volume.displayMaps->xEnd = 12;
    QCOMPARE(volume.resampleMapToDisplay(volume.v6Maps->maps[0]->values, 1, "x", 1), nullptr);
    QVERIFY(volume.displayMaps->maps.isEmpty());
}

// The sample folder's two map files load for the sample head: the older one
// as written, the newer one into display maps equal to the written values
// at the voxels of its grid.
void TestDocVMPv6::sampleFolderMaps()
{
    LXSTCore core;
    QVERIFY(core.loadVMR(write(writeVmr(syntheticHeadVolume(256)), "head.vmr")));
    DocVMR &head = *core.getVMR(0);

    const VmpContent older = sampleHeadVmp(256);
    const QString olderPath = write(writeVmp(older), "contrasts.vmp");
    QCOMPARE(head.loadVMPv6(olderPath), 2);
    QCOMPARE(head.loadVMP(olderPath), 1);
    QCOMPARE(head.displayMaps->maps.size(), older.maps.size());
    for (int m = 0; m < older.maps.size(); ++m)
        QVERIFY(std::equal(older.maps[m].values.begin(), older.maps[m].values.end(),
                           head.displayMaps->maps[m]->values));

    const VmpV6Content newer = sampleHeadVmpV6(256);
    QCOMPARE(head.loadVMPv6(write(writeVmpV6(newer), "components.vmp")), 1);
    const DocVMPv6 &set = *head.v6Maps;
    QCOMPARE(set.maps.size(), newer.maps.size());
    const int r = set.resolution;
    const qint64 ex = set.extentX(), ey = set.extentY(), ez = set.extentZ();
    for (int m = 0; m < newer.maps.size(); ++m) {
        head.v6Maps->selectedCount = 1;
        head.v6Maps->selectedMaps[0] = m;
        head.prepareDisplayMaps(1);
        QCOMPARE(head.displayMaps->maps.size(), 1);
        const DocVMP &display = *head.displayMaps;
        const float *values = display.maps[0]->values;
        int differing = 0;
        for (qint64 k = 0; k < ez; ++k)
            for (qint64 j = 0; j < ey; ++j)
                for (qint64 i = 0; i < ex; ++i) {
                    const qint64 at = display.valueIndex(set.xStart + i * r, set.yStart + j * r,
                                                         set.zStart + k * r);
                    differing += values[at] != newer.maps[m].values[(k * ey + j) * ex + i];
                }
        QCOMPARE(differing, 0);
        QVERIFY(*std::max_element(values, values + display.valueCount()) > 5.0f);
        QVERIFY(*std::min_element(values, values + display.valueCount()) < -5.0f);
    }
}

QTEST_GUILESS_MAIN(TestDocVMPv6)
#include "tst_docvmpv6.moc"
