#include "bytecursor.h"

#include <QBuffer>
#include <QTest>

#include <memory>

namespace {

// The reads a table row can ask for; widths 1, 2 and 4 in both byte orders.
enum class Read
{
    U8,
    U16,
    U16Big,
    U32,
    U32Big
};

int widthOf(Read read)
{
    return read == Read::U8 ? 1 : (read == Read::U16 || read == Read::U16Big) ? 2 : 4;
}

quint32 readValue(ByteCursor &in, Read read)
{
    switch (read) {
    case Read::U8:
        return in.u8();
    case Read::U16:
        return in.u16(false);
    case Read::U16Big:
        return in.u16(true);
    case Read::U32:
        return in.u32(false);
    case Read::U32Big:
        return in.u32(true);
    }
    return 0;
}

// A cursor over the bytes, from memory or through a device; the device (a
// buffer) is kept beside it.
struct Source
{
    Source(const QByteArray &data, bool device) : bytes(data)
    {
        if (device) {
            buffer.setBuffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            cursor = std::make_unique<ByteCursor>(&buffer);
        } else {
            cursor = std::make_unique<ByteCursor>(bytes);
        }
    }
    QByteArray bytes;
    QBuffer buffer;
    std::unique_ptr<ByteCursor> cursor;
};

} // namespace

Q_DECLARE_METATYPE(Read)

class TestByteCursor : public QObject
{
    Q_OBJECT
private slots:
    void valueCutShort_data();
    void valueCutShort();
    void deviceWindowsAgreeWithMemory();
    void fitsAtItsBoundary();
    void skipAndSeekStayInTheFile_data();
    void skipAndSeekStayInTheFile();
    void blockReadFillsWithZeros_data();
    void blockReadFillsWithZeros();
    void takeGivesRunsInPlace_data();
    void takeGivesRunsInPlace();
};

void TestByteCursor::valueCutShort_data()
{
    QTest::addColumn<bool>("device");
    QTest::addColumn<int>("before"); // bytes read one by one before the value
    QTest::addColumn<Read>("read");
    QTest::addColumn<int>("present"); // bytes of the value in the file
    QTest::addColumn<quint32>("whole");

    const struct
    {
        Read read;
        const char *name;
        quint32 whole;
    } reads[] = {{Read::U8, "u8", 0x11},
                 {Read::U16, "u16 little-endian", 0x2211},
                 {Read::U16Big, "u16 big-endian", 0x1122},
                 {Read::U32, "u32 little-endian", 0x44332211},
                 {Read::U32Big, "u32 big-endian", 0x11223344}};
    for (bool device : {false, true})
        for (int before : {0, 1})
            for (const auto &r : reads)
                for (int present = 0; present <= widthOf(r.read); ++present)
                    QTest::addRow("%s, %s, %d of %d bytes, after %d", device ? "device" : "memory",
                                  r.name, present, widthOf(r.read), before)
                        << device << before << r.read << present << r.whole;
}

// A value wholly in the file reads as stored; one cut short by even a byte
// reads as 0 and leaves the cursor at the end, where every further read is 0
// and moves nothing.
void TestByteCursor::valueCutShort()
{
    QFETCH(bool, device);
    QFETCH(int, before);
    QFETCH(Read, read);
    QFETCH(int, present);
    QFETCH(quint32, whole);
    const QByteArray file = QByteArray(before, '\x7f') + QByteArray("\x11\x22\x33\x44", present);
    Source source(file, device);
    ByteCursor &in = *source.cursor;
    QCOMPARE(in.size(), qint64(file.size()));
    for (int i = 0; i < before; ++i)
        QCOMPARE(in.u8(), quint8(0x7f));

    QCOMPARE(readValue(in, read), present == widthOf(read) ? whole : 0u);
    QCOMPARE(in.pos(), qint64(file.size()));
    QVERIFY(in.atEnd());
    QCOMPARE(in.remaining(), qint64(0));

    QCOMPARE(in.u8(), quint8(0));
    QCOMPARE(in.u32(), 0u);
    QCOMPARE(in.i16(), qint16(0));
    QCOMPARE(in.f32(), 0.0f);
    QCOMPARE(in.pos(), qint64(file.size()));
}

// Through a device the bytes come in windows; values that straddle a
// window's end read the same as from memory, up to a last value cut short.
void TestByteCursor::deviceWindowsAgreeWithMemory()
{
    QByteArray file(200 * 1024 + 3, Qt::Uninitialized);
    for (int i = 0; i < file.size(); ++i)
        file[i] = char((i * 131 + i / 251) & 0xff);
    Source memory(file, false);
    Source device(file, true);
    ByteCursor &a = *memory.cursor;
    ByteCursor &b = *device.cursor;
    QCOMPARE(a.u8(), b.u8());
    qint64 values = 0;
    while (!a.atEnd()) {
        const quint32 expected = a.u32();
        const quint32 got = b.u32();
        if (got != expected) QFAIL(qPrintable(QStringLiteral("value %1 differs").arg(values)));
        QCOMPARE(b.pos(), a.pos());
        ++values;
    }
    QVERIFY(b.atEnd());
    // 1 + 4 * 51 200 bytes read whole, then 2 bytes left: one value read as 0.
    QCOMPARE(values, qint64(51201));
}

// `fits` holds exactly while count elements fit the bytes left, and never
// for a negative count or one whose bytes overflow.
void TestByteCursor::fitsAtItsBoundary()
{
    for (bool device : {false, true}) {
        Source source(QByteArray(10, 'x'), device);
        ByteCursor &in = *source.cursor;
        in.u16();
        QCOMPARE(in.remaining(), qint64(8));
        QVERIFY(in.fits(2, 4));
        QVERIFY(!in.fits(3, 4));
        QVERIFY(in.fits(8, 1));
        QVERIFY(!in.fits(9, 1));
        QVERIFY(in.fits(0, 12));
        QVERIFY(!in.fits(1, 12));
        QVERIFY(!in.fits(-1, 1));
        QVERIFY(!in.fits(qint64(1) << 62, 4));
        in.skip(8);
        QVERIFY(in.fits(0, 4));
        QVERIFY(!in.fits(1, 1));
    }
}

void TestByteCursor::skipAndSeekStayInTheFile_data()
{
    QTest::addColumn<bool>("device");
    QTest::newRow("memory") << false;
    QTest::newRow("device") << true;
}

// Skips and seeks reach the end but never pass it; a refused move leaves the
// cursor where it was, and reading goes on from a seek anywhere in the file.
void TestByteCursor::skipAndSeekStayInTheFile()
{
    QFETCH(bool, device);
    // Past one device window, so that a seek back leaves the window.
    QByteArray file(70 * 1024, '\0');
    for (int i = 0; i < file.size(); i += 4)
        qToLittleEndian<quint32>(quint32(i), file.data() + i);
    Source source(file, device);
    ByteCursor &in = *source.cursor;
    const qint64 size = file.size();

    QVERIFY(in.skip(8));
    QCOMPARE(in.u32(), 8u);
    QVERIFY(!in.skip(-1));
    QVERIFY(!in.skip(size - 12 + 1));
    QCOMPARE(in.pos(), qint64(12));
    QVERIFY(in.skip(size - 16));
    QCOMPARE(in.u32(), quint32(size - 4));
    QVERIFY(in.skip(0));
    QVERIFY(!in.skip(1));
    QCOMPARE(in.pos(), size);

    QVERIFY(!in.seek(size + 1));
    QVERIFY(!in.seek(-1));
    QCOMPARE(in.pos(), size);
    QVERIFY(in.seek(4));
    QCOMPARE(in.u32(), 4u);
    QVERIFY(in.seek(size - 4));
    QCOMPARE(in.u32(), quint32(size - 4));
    QVERIFY(in.seek(size));
    QVERIFY(in.atEnd());
    QVERIFY(in.seek(0));
    QCOMPARE(in.u32(), 0u);
}

void TestByteCursor::blockReadFillsWithZeros_data()
{
    QTest::addColumn<bool>("device");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("missing"); // bytes asked for beyond the end
    QTest::newRow("memory, all there") << false << 16 << 0;
    QTest::newRow("memory, 3 bytes short") << false << 16 << 3;
    QTest::newRow("device, all there") << true << 16 << 0;
    QTest::newRow("device, 3 bytes short") << true << 16 << 3;
    QTest::newRow("device, beyond one window") << true << 100 * 1024 << 5;
}

// A block read copies the bytes that are there and zeros after them, and
// says how many came from the file; after the end it copies none.
void TestByteCursor::blockReadFillsWithZeros()
{
    QFETCH(bool, device);
    QFETCH(int, size);
    QFETCH(int, missing);
    QByteArray file(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        file[i] = char(1 + i % 251);
    Source source(file, device);
    ByteCursor &in = *source.cursor;
    in.u8();
    const int there = size - 1;
    QByteArray block(there + missing, '\xee');
    QCOMPARE(in.read(block.data(), block.size()), qint64(there));
    QCOMPARE(block.left(there), file.mid(1));
    QCOMPARE(block.mid(there), QByteArray(missing, '\0'));
    QVERIFY(in.atEnd());

    QByteArray after(4, '\xee');
    QCOMPARE(in.read(after.data(), 4), qint64(0));
    QCOMPARE(after, QByteArray(4, '\0'));
}

void TestByteCursor::takeGivesRunsInPlace_data()
{
    QTest::addColumn<bool>("device");
    QTest::newRow("memory") << false;
    QTest::newRow("device") << true;
}

// Runs taken in place hold the file's bytes, across the device's window ends
// too; a run longer than a window, or than the bytes left, is refused without
// moving the cursor, and the last bytes can still be taken exactly.
void TestByteCursor::takeGivesRunsInPlace()
{
    QFETCH(bool, device);
    QByteArray file(200 * 1024 + 3, Qt::Uninitialized);
    for (int i = 0; i < file.size(); ++i)
        file[i] = char((i * 7 + i / 253) & 0xff);
    Source source(file, device);
    ByteCursor &in = *source.cursor;
    const qint64 runs[] = {1, 28, 4096, 24, 30000, 7};
    qint64 at = 0;
    for (int k = 0; at + 30000 < file.size(); k = (k + 1) % 6) {
        const char *p = in.take(runs[k]);
        QVERIFY(p);
        if (QByteArray(p, int(runs[k])) != file.mid(int(at), int(runs[k])))
            QFAIL(qPrintable(QStringLiteral("run at %1 differs").arg(at)));
        at += runs[k];
        QCOMPARE(in.pos(), at);
    }
    if (device) {
        QVERIFY(!in.take(64 * 1024 + 1));
        QCOMPARE(in.pos(), at);
    }
    const qint64 left = file.size() - at;
    QVERIFY(!in.take(left + 1));
    QVERIFY(!in.take(-1));
    QCOMPARE(in.pos(), at);
    const char *last = in.take(left);
    QVERIFY(last);
    QCOMPARE(QByteArray(last, int(left)), file.mid(int(at)));
    QVERIFY(in.atEnd());
}

QTEST_GUILESS_MAIN(TestByteCursor)
#include "tst_bytecursor.moc"
