/*
 * Checks how DocVMR loads volume files built by writeVmr from VmrContent descriptions and written
 * into a shared FixtureFolder. Each case builds content with small(), serialises it, writes it to
 * disk, loads it into a DocVMR tied to an LXSTCore and compares the result. Header checks flatten
 * the loaded fields with fieldsOf and compare them against rows of expected numbers. Failure rows
 * patch a valid file at a byte offset before loading. The last case goes through LXSTCore::loadVMR
 * to show that a failed load leaves the earlier volume in the core.
 */
#include "docvmr.h"
#include "lxstcore.h"
#include "vmrwriter.h"
#include "fixturefolder.h"

#include <QDir>
#include <QTest>

#include <cstring>

// Fields compared by the header table, in this order.
using Fields = QList<double>;

namespace {

// Turns the loaded header into 18 doubles so a single QCOMPARE checks them all. The order must
// match the columns of every Fields row in headerForms_data: dims 0-2, offsets 3-5, framing cube
// 6, conventions 7-8, voxel sizes 9-11, flags 12-13, trailing integers 14-16, transformation count
// 17.
Fields fieldsOf(const DocVMR &d)
{
    return {double(d.dimX),
            double(d.dimY),
            double(d.dimZ),
            double(d.offsetX),
            double(d.offsetY),
            double(d.offsetZ),
            double(d.framingCubeDim),
            double(d.leftRightConvention),
            double(d.referenceSpace),
            d.voxelSizeX,
            d.voxelSizeY,
            d.voxelSizeZ,
            double(d.voxelSizeFlag),
            double(d.talairachSpace),
            double(d.trailingIntegers[0]),
            double(d.trailingIntegers[1]),
            double(d.trailingIntegers[2]),
            double(d.transformationCount)};
}

// Fills every voxel with 7 so a test can confirm voxel data was found after any header form. The
// voxel block holds x * y * z bytes, for example 4 * 3 * 2 = 24 with the defaults.
VmrContent small(int version, qint16 x = 4, qint16 y = 3, qint16 z = 2)
{
    VmrContent v;
    v.version = version;
    v.dimX = x;
    v.dimY = y;
    v.dimZ = z;
    v.voxels = QByteArray(x * y * z, char(7));
    return v;
}

} // namespace

// All slots share m_dir, so every file written by a case lands in the same folder.
class TestDocVMR : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void headerForms_data();
    void headerForms();
    void voxelLayoutAndCentres();
    void transformationsAndNames();
    void pathSplitting();
    void truncatedVoxelBlock_data();
    void truncatedVoxelBlock();
    void failures_data();
    void failures();
    void coreKeepsVolumeOnFailure();

private:
    // Rows that pass no name all write to "t.vmr".
    QString write(const QByteArray &bytes, const QString &name = "t.vmr");
    FixtureFolder m_dir;
};

void TestDocVMR::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestDocVMR::write(const QByteArray &bytes, const QString &name)
{
    return m_dir.write(name, bytes);
}

void TestDocVMR::headerForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Fields>("expected");

    {
        VmrContent v = small(4);
        v.offsetX = 10, v.offsetY = 20, v.offsetZ = 30, v.framingCubeDim = 256;
        v.leftRightConvention = 2, v.referenceSpace = 1;
        v.voxelSize[0] = 0.5f, v.voxelSize[1] = 0.75f, v.voxelSize[2] = 2.0f;
        v.voxelSizeFlag = 1, v.talairachSpace = 1;
        v.trailingIntegers[0] = 7, v.trailingIntegers[1] = -8, v.trailingIntegers[2] = 9;
        // The reference space 1 set here is expected back unchanged. The count is 0 because no
        // transformation was added.
        QTest::newRow("v4 complete, stored reference space kept")
            << writeVmr(v)
            << Fields{4, 3, 2, 10, 20, 30, 256, 2, 1, 0.5, 0.75, 2, 1, 1, 7, -8, 9, 0};
    }
    {
        VmrContent v = small(3);
        v.offsetX = 1, v.offsetY = 2, v.offsetZ = 3, v.framingCubeDim = 512;
        v.withPositionBlock = false;
        // Without the position block, the expected row shows the defaults: conventions 0, voxel
        // sizes -1 and trailing integers -1.
        QTest::newRow("v3 ending after the offsets")
            << writeVmr(v) << Fields{4, 3, 2, 1, 2, 3, 512, 0, 0, -1, -1, -1, 0, 0, -1, -1, -1, 0};
    }
    {
        VmrContent v = small(3);
        v.talairachSpace = 1;
        // Nothing sets the reference space here, yet the expected value is 3 alongside
        // talairachSpace 1. The v4 row above keeps its stored 1.
        QTest::newRow("v3 in Talairach space")
            << writeVmr(v) << Fields{4, 3, 2, 0, 0, 0, 256, 1, 3, 1, 1, 1, 0, 1, 0, 0, 0, 0};
    }
    {
        VmrContent v = small(2);
        v.withTransformations = false;
        // The 6 extra bytes must not be read as conventions or voxel sizes; the expected row
        // matches a file that ends at the position block.
        QByteArray b = writeVmr(v) + QByteArray(6, '\x05');
        QTest::newRow("v2 with 6 bytes after the position block")
            << b << Fields{4, 3, 2, 0, 0, 0, 256, 0, 0, -1, -1, -1, 0, 0, -1, -1, -1, 0};
    }
    {
        VmrContent v = small(2);
        v.withVoxelSize = false;
        v.transformations = {VmrContent::Transformation()};
        // The expected row reads the conventions and one transformation, while voxel sizes and
        // trailing integers stay at -1.
        QTest::newRow("v2 ending after the conventions")
            << writeVmr(v) << Fields{4, 3, 2, 0, 0, 0, 256, 1, 0, -1, -1, -1, 0, 0, -1, -1, -1, 1};
        // The same content without the transformation. Now conventions are expected at 0 too, so
        // the 5 remaining bytes are ignored.
        v.transformations.clear();
        QTest::newRow("v2 with 5 bytes after the position block")
            << writeVmr(v) << Fields{4, 3, 2, 0, 0, 0, 256, 0, 0, -1, -1, -1, 0, 0, -1, -1, -1, 0};
    }
    {
        VmrContent v = small(2);
        v.withTrailingIntegers = false;
        // Voxel sizes 1 are read, but the trailing integers keep their default of -1.
        QTest::newRow("v2 without the trailing integers")
            << writeVmr(v) << Fields{4, 3, 2, 0, 0, 0, 256, 1, 0, 1, 1, 1, 0, 0, -1, -1, -1, 0};
    }
    // Version 1 has no version field: the dimensions 12, 4, 3 come first and the framing cube
    // defaults to 256.
    QTest::newRow("old header") << writeVmr(small(1, 12, 4, 3))
                                << Fields{12, 4,  3,  0, 0, 0,  256, 0,  0,
                                          -1, -1, -1, 0, 0, -1, -1,  -1, 0};
    {
        VmrContent v = small(1, 5, 4, 3);
        v.leadingZero = true;
        QTest::newRow("old header with leading 0")
            << writeVmr(v) << Fields{5, 4, 3, 0, 0, 0, 256, 0, 0, -1, -1, -1, 0, 0, -1, -1, -1, 0};
    }
    // A dimension of 300 is above 256, so the framing cube is expected to be 512. Rows 153 and 156
    // show that exactly 256 keeps it at 256.
    QTest::newRow("old header, dimension above 256")
        << writeVmr(small(1, 300, 2, 2))
        << Fields{300, 2, 2, 0, 0, 0, 512, 0, 0, -1, -1, -1, 0, 0, -1, -1, -1, 0};
    QTest::newRow("old header, first value 11 is dimX")
        << writeVmr(small(1, 11, 2, 2))
        << Fields{11, 2, 2, 0, 0, 0, 256, 0, 0, -1, -1, -1, 0, 0, -1, -1, -1, 0};
    QTest::newRow("v2 with a dimension above 256")
        << writeVmr(small(2, 257, 1, 1))
        << Fields{257, 1, 1, 0, 0, 0, 512, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    QTest::newRow("old header, dimension of exactly 256")
        << writeVmr(small(1, 256, 2, 2))
        << Fields{256, 2, 2, 0, 0, 0, 256, 0, 0, -1, -1, -1, 0, 0, -1, -1, -1, 0};
    QTest::newRow("v2 with a dimension of exactly 256")
        << writeVmr(small(2, 1, 1, 256))
        << Fields{1, 1, 256, 0, 0, 0, 256, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
}

// Every version and header form fills exactly the fields it carries; the
// rest keep their defaults.
void TestDocVMR::headerForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Fields, expected);
    LXSTCore core;
    DocVMR doc(&core);
    QVERIFY(doc.load(write(bytes)));
    QCOMPARE(fieldsOf(doc), expected);
    // voxels[0] == 7 confirms the voxel block began where each header form ends.
    QCOMPARE(doc.voxels[0], 7);
}

// Voxel (x, y, z) is byte x + dimX * (y + dimY * z); the centre is each
// dimension halved toward zero.
void TestDocVMR::voxelLayoutAndCentres()
{
    // 255 * 3 * 5 = 3825 voxels. Each position gets its own pattern value, so any mix-up in the
    // layout breaks the memcmp.
    VmrContent v = small(4, 255, 3, 5);
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 255; ++x)
                v.voxels[x + 255 * (y + 3 * z)] = char((x * 7 + y * 31 + z * 101) & 0xff);
    LXSTCore core;
    DocVMR doc(&core);
    QVERIFY(doc.load(write(writeVmr(v))));
    QCOMPARE(std::memcmp(doc.voxels, v.voxels.constData(), size_t(v.voxels.size())), 0);
    // Index 254 + 255 * (2 + 3 * 4) = 3824 is the last voxel. Its value is (1778 + 62 + 404) &
    // 0xff = 2244 & 0xff = 196.
    QCOMPARE(doc.voxels[254 + 255 * (2 + 3 * 4)],
             (unsigned char)((254 * 7 + 2 * 31 + 4 * 101) & 0xff));
    // Halving toward zero gives 255 / 2 = 127, 3 / 2 = 1 and 5 / 2 = 2.
    QCOMPARE(doc.centerX, 127.0f);
    QCOMPARE(doc.centerY, 1.0f);
    QCOMPARE(doc.centerZ, 2.0f);
}

// Transformations keep names, types, values and their starts; source names
// get slashes, and a name longer than 255 characters is cut but read to its
// NUL so that what follows stays aligned.
void TestDocVMR::transformationsAndNames()
{
    VmrContent v = small(4);
    VmrContent::Transformation a;
    // The Latin-1 byte 0xE9 is expected back as the character é, not as a broken UTF-8 byte.
    a.name = "Iso\xe9voxel"; // Latin-1
    a.type = 2;
    // The backslashes are expected back as forward slashes.
    a.sourceFile = "C:\\data\\s01.vmr";
    a.values = {1.5f, 2.5f};
    VmrContent::Transformation b;
    // The 300-byte name and the 256-byte source path are both expected to be cut to 255
    // characters. The second transformation's values still read as 3, 4, 5.
    b.name = QByteArray(300, 'n');
    b.type = 5;
    b.sourceFile = QByteArray(256, 's');
    b.values = {3, 4, 5};
    v.transformations = {a, b};
    v.leftRightConvention = 2;
    LXSTCore core;
    DocVMR doc(&core);
    QVERIFY(doc.load(write(writeVmr(v))));
    QCOMPARE(doc.transformationCount, 2);
    QCOMPARE(doc.transformationNames,
             (QStringList{QString::fromUtf8("Iso\xc3\xa9voxel"), QString(255, 'n')}));
    QCOMPARE(doc.transformationSourceFiles,
             (QStringList{QStringLiteral("C:/data/s01.vmr"), QString(255, 's')}));
    QCOMPARE(doc.transformationTypes, (QVector<qint32>{2, 5}));
    QCOMPARE(doc.transformationValueCounts, (QVector<qint32>{2, 3}));
    // The second transformation starts at index 2 because the first one holds 2 values.
    QCOMPARE(doc.transformationValueStarts, (QVector<qint32>{0, 2}));
    QCOMPARE(doc.transformationValues, (QVector<float>{1.5f, 2.5f, 3, 4, 5}));
    QCOMPARE(doc.leftRightConvention, 2);
    QCOMPARE(doc.referenceSpace, 2);
}

// The path splits at its last "/"; a bare name is taken from the current
// directory, and a backslash is part of the name.
void TestDocVMR::pathSplitting()
{
    const QByteArray bytes = writeVmr(small(4));
    // The file name itself holds a backslash, which must not be treated as a folder separator.
    const QString path = write(bytes, "a\\b.vmr");
    LXSTCore core;
    DocVMR doc(&core);
    QVERIFY(doc.load(path));
    QCOMPARE(doc.filePath, path);
    QCOMPARE(doc.fileName, QStringLiteral("a\\b.vmr"));
    QCOMPARE(doc.folder, m_dir.path() + '/');

    const QString before = QDir::currentPath();
    // The bare-name load needs the fixture folder as the current directory.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    DocVMR bare(&core);
    const bool ok = bare.load("a\\b.vmr");
    // The directory is restored before QVERIFY, because a failing QVERIFY returns at once and
    // would leave it changed for later cases.
    QDir::setCurrent(before);
    QVERIFY(ok);
    QCOMPARE(bare.fileName, QStringLiteral("a\\b.vmr"));
    // A bare name's folder is expected in canonical form with a trailing slash.
    QCOMPARE(bare.folder, QDir(m_dir.path()).canonicalPath() + '/');
    QCOMPARE(bare.filePath, bare.folder + "a\\b.vmr");
}

void TestDocVMR::truncatedVoxelBlock_data()
{
    QTest::addColumn<int>("present"); // voxels of the 1000 in the file
    QTest::addColumn<bool>("loads");
    QTest::newRow("60 %") << 600 << true;
    QTest::newRow("exactly half") << 500 << true;
    QTest::newRow("one voxel short of half") << 499 << false;
    QTest::newRow("40 %") << 400 << false;
}

// A voxel block cut short loads with its missing voxels 0 while at least half
// of it is in the file.
void TestDocVMR::truncatedVoxelBlock()
{
    QFETCH(int, present);
    QFETCH(bool, loads);
    // 10 * 10 * 10 = 1000 voxels, all set to 9, so zero-filled gaps are easy to tell apart.
    VmrContent v = small(4, 10, 10, 10);
    v.voxels.fill(char(9));
    LXSTCore core;
    DocVMR doc(&core);
    // Keeps the 8 leading bytes and the first `present` voxels; everything after the voxel block
    // is cut. 500 is the smallest count that loads and 499 fails.
    QCOMPARE(doc.load(write(writeVmr(v).left(8 + present))), loads);
    if (!loads) return;
    QCOMPARE(doc.voxels[present - 1], 9);
    for (int i = present; i < 1000; ++i)
        QCOMPARE(doc.voxels[i], 0);
    // Nothing after the voxels is read, so the offsets stay 0 and the voxel sizes stay -1.
    QCOMPARE(doc.offsetX, 0);
    QCOMPARE(doc.voxelSizeX, -1.0f);
}

void TestDocVMR::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("patch"); // replaces bytes from `at` on
    QTest::addColumn<int>("at");

    const QByteArray v4 = writeVmr(small(4));
    // The bytes are in host byte order, which is how these helpers encode patches.
    auto i16 = [](qint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    auto i32 = [](qint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    // 8 + 24 + 8 + 80 = 120, the offset where the patches replace the transformation count of a v4
    // file.
    const int afterPosition = 8 + 24 + 8 + 80;
    QTest::newRow("version 5") << v4 << i16(5) << 0;
    QTest::newRow("version 10") << v4 << i16(10) << 0;
    // Offset 4 patches dimY, and offset 2 patches dimX.
    QTest::newRow("dimension 0") << v4 << i16(0) << 4;
    QTest::newRow("negative dimension") << v4 << i16(-4) << 2;
    QTest::newRow("old header, negative dimension") << writeVmr(small(1)) << i16(-3) << 0;
    QTest::newRow("voxels far beyond the file")
        << v4 << (i16(32767) + i16(32767) + i16(32767)) << 2;
    // 2048 * 2048 * 1024 = 2^32, which does not fit in 32 bits.
    QTest::newRow("product above 32 bits") << v4 << (i16(2048) + i16(2048) + i16(1024)) << 2;
    // 0x10000000 = 268435456 transformations, far more than the file can hold.
    QTest::newRow("transformation count beyond the file") << v4 << i32(0x10000000) << afterPosition;
    QTest::newRow("negative transformation count") << v4 << i32(-1) << afterPosition;
    {
        VmrContent v = small(4);
        VmrContent::Transformation t;
        t.values = {1, 2};
        v.transformations = {t};
        const QByteArray b = writeVmr(v);
        // 120 + 4 + 1 + 4 + 1 = 130 is the patch offset for the value count of the single
        // transformation.
        const int valueCount = afterPosition + 4 + 1 + 4 + 1;
        QTest::newRow("value count beyond the file") << b << i32(1 << 29) << valueCount;
        QTest::newRow("negative value count") << b << i32(-2) << valueCount;
    }
    // An empty patch leaves the bytes unchanged, so these rows test the file as given.
    QTest::newRow("empty file") << QByteArray() << QByteArray() << 0;
    QTest::newRow("header only") << v4.left(8) << QByteArray() << 0;
}

// Damaged or hostile files fail cleanly instead of allocating what the file
// cannot hold.
void TestDocVMR::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, patch);
    QFETCH(int, at);
    // replace overwrites exactly patch.size() bytes, so the file keeps its length.
    bytes.replace(at, patch.size(), patch);
    LXSTCore core;
    DocVMR doc(&core);
    QVERIFY(!doc.load(write(bytes)));
    // Every row also checks a missing path and a folder path.
    DocVMR missing(&core);
    QVERIFY(!missing.load(m_dir.filePath("missing.vmr")));
    DocVMR folder(&core);
    QVERIFY(!folder.load(m_dir.path()));
}

// A volume that fails to load leaves the current one in place.
void TestDocVMR::coreKeepsVolumeOnFailure()
{
    LXSTCore core;
    QVERIFY(core.loadVMR(write(writeVmr(small(4)), "good.vmr")));
    DocVMR *good = core.getVMR(0);
    // Version 5 is one the failures rows reject.
    VmrContent bad = small(5);
    QVERIFY(!core.loadVMR(write(writeVmr(bad), "bad.vmr")));
    QCOMPARE(core.numberOfVMRs(), 1);
    // The pointer is unchanged, so the core kept the very same document, not a reload.
    QCOMPARE(core.getVMR(0), good);
    QCOMPARE(good->fileName, QStringLiteral("good.vmr"));
}

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(TestDocVMR)
#include "tst_docvmr.moc"
