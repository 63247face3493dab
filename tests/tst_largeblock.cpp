#include "largeblock.h"
#include "largeblockallocator.h"

#include <QFile>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LX_ASAN 1
#endif
#endif

#ifdef LX_ASAN
// A request the allocator cannot serve must come back as null here, as it
// does from the C heap, rather than end the run.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

namespace {

constexpr size_t MB = size_t(1) << 20;

// The VmFlags of the mapping that holds the address, from /proc/self/smaps;
// empty when none holds it.
QByteArray mappingFlags(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return {};
    const auto a = std::uintptr_t(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        // A mapping's first line starts with its range ("lo-hi perms ...");
        // its other lines with a key ("Size:").
        if (dash > 0 && space > dash && line[space - 1] != ':') {
            bool ok1 = false, ok2 = false;
            const auto lo = std::uintptr_t(line.left(dash).toULongLong(&ok1, 16));
            const auto hi =
                std::uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16));
            inside = ok1 && ok2 && a >= lo && a < hi;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line.mid(8).simplified();
        }
    }
    return {};
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // Counted in pages of the machine's size.
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

class TestLargeBlock : public QObject
{
    Q_OBJECT

private slots:
    void blocksOfEverySize_data();
    void blocksOfEverySize();
    void hugePagesAreAsked_data();
    void hugePagesAreAsked();
    void sizesThatCannotBeHadGiveNull();
    void releaseGivesBigBlocksBack();
    void containersKeepTheirValues();
};

void TestLargeBlock::blocksOfEverySize_data()
{
    QTest::addColumn<size_t>("bytes");
    QTest::addColumn<bool>("aligned");
    QTest::newRow("one byte") << size_t(1) << false;
    QTest::newRow("a page") << size_t(4096) << false;
    QTest::newRow("just below a huge page") << LargeBlock::HugePageSize - 1 << false;
    QTest::newRow("a huge page") << LargeBlock::HugePageSize << true;
    QTest::newRow("a 256^3 volume") << 16 * MB << true;
    QTest::newRow("a 512^3 volume and a bit") << 128 * MB + 3 << true;
}

// Every size gives a block that can be written from its first byte to its
// last and released; it starts on 16 bytes, and from one huge page on, on a
// huge page.
void TestLargeBlock::blocksOfEverySize()
{
    QFETCH(size_t, bytes);
    QFETCH(bool, aligned);
    auto *block = static_cast<unsigned char *>(LargeBlock::allocate(bytes));
    QVERIFY(block);
    const std::uintptr_t alignment = aligned ? LargeBlock::HugePageSize : 16;
    QCOMPARE(std::uintptr_t(block) % alignment, std::uintptr_t(0));
    std::memset(block, 0xa5, bytes);
    QCOMPARE(block[0], 0xa5);
    QCOMPARE(block[bytes - 1], 0xa5);
    LargeBlock::release(block);
}

void TestLargeBlock::hugePagesAreAsked_data()
{
    QTest::addColumn<size_t>("bytes");
    QTest::newRow("kept by the heap for reuse") << 16 * MB;
    QTest::newRow("given back at once") << 64 * MB + 5;
}

// Blocks of at least one huge page are offered huge pages: their first and
// last whole huge pages lie in mappings marked for them ("hg"). A released
// block takes the advice back, so that memory the C heap keeps for small
// blocks does not fault in 2 MB at a time.
void TestLargeBlock::hugePagesAreAsked()
{
    QFETCH(size_t, bytes);
    if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        QSKIP("this kernel has no transparent huge pages");
    auto *block = static_cast<unsigned char *>(LargeBlock::allocate(bytes));
    QVERIFY(block);
    const std::uintptr_t huge = LargeBlock::HugePageSize;
    const auto first = (std::uintptr_t(block) + huge - 1) & ~(huge - 1);
    const auto last = ((std::uintptr_t(block) + bytes) & ~(huge - 1)) - huge;
    QVERIFY(last >= first);
    const QByteArray firstFlags = mappingFlags(reinterpret_cast<void *>(first));
    const QByteArray lastFlags = mappingFlags(reinterpret_cast<void *>(last + huge - 1));
    LargeBlock::release(block);
    const QByteArray releasedFlags = mappingFlags(reinterpret_cast<void *>(first));
    QVERIFY2(!firstFlags.isEmpty() && !lastFlags.isEmpty(), "no mapping holds the block");
    QVERIFY2(firstFlags.split(' ').contains("hg"), firstFlags.constData());
    QVERIFY2(lastFlags.split(' ').contains("hg"), lastFlags.constData());
    QVERIFY2(!releasedFlags.split(' ').contains("hg"), releasedFlags.constData());
}

// A size that no allocator can serve, or whose byte count overflows, gives
// null rather than a block or the end of the program; releasing null does
// nothing.
void TestLargeBlock::sizesThatCannotBeHadGiveNull()
{
    QVERIFY(!LargeBlock::allocate(0));
    QVERIFY(!LargeBlock::allocate(SIZE_MAX));
    QVERIFY(!LargeBlock::allocate(size_t(PTRDIFF_MAX)));
    // Passes every check of its own; the C heap refuses it.
    QVERIFY(!LargeBlock::allocate(size_t(1) << 62));
    QVERIFY(!LargeBlock::allocateArray<double>(SIZE_MAX / 4));
    // Its byte count wraps to 8, a size any allocator serves.
    QVERIFY(!LargeBlock::allocateArray<double>(SIZE_MAX / 8 + 2));
    QVERIFY(!LargeBlock::allocateArray<float>(0));
    LargeBlock::release(nullptr);

    LargeBlockAllocator<double> allocator;
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, allocator.allocate(SIZE_MAX / 4));
    QVERIFY(!allocator.allocate(0));
}

// A released block of 32 MB or more goes back to the system at once, so that the
// resident memory of a viewer that replaces one big volume by another holds
// no more than the two.
void TestLargeBlock::releaseGivesBigBlocksBack()
{
#ifdef LX_ASAN
    QSKIP("the sanitizer keeps released blocks in quarantine");
#endif
    const size_t bytes = 64 * MB;
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    auto *block = static_cast<unsigned char *>(LargeBlock::allocate(bytes));
    QVERIFY(block);
    std::memset(block, 1, bytes);
    const qint64 written = residentBytes();
    QVERIFY2(
        written - before >= qint64(bytes) - qint64(4 * MB),
        qPrintable(QStringLiteral("resident grew by %1 MB").arg((written - before) / qint64(MB))));
    LargeBlock::release(block);
    const qint64 after = residentBytes();
    QVERIFY2(
        written - after >= qint64(bytes) - qint64(4 * MB),
        qPrintable(QStringLiteral("resident fell by %1 MB").arg((written - after) / qint64(MB))));
}

// Containers over the allocator grow through small, huge-page and aligned
// sizes and keep their values; their blocks go back through release (a
// mismatched free shows in the sanitizer build).
void TestLargeBlock::containersKeepTheirValues()
{
    std::vector<quint32, LargeBlockAllocator<quint32>> values;
    const quint32 count = quint32(40 * MB / sizeof(quint32));
    for (quint32 k = 0; k < count; ++k)
        values.push_back(k * 2654435761u);
    QCOMPARE(values.size(), size_t(count));
    bool same = true;
    for (quint32 k = 0; k < count && same; ++k)
        same = values[k] == k * 2654435761u;
    QVERIFY(same);
    auto copy = values;
    values.clear();
    values.shrink_to_fit();
    QVERIFY(values.empty());
    QCOMPARE(copy.back(), (count - 1) * 2654435761u);
}

QTEST_GUILESS_MAIN(TestLargeBlock)
#include "tst_largeblock.moc"
