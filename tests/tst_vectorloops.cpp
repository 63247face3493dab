#include "vectorloops.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Lengths around the vector widths, with tails, and a whole pixel block.
const int Lengths[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 1000, 1024};

std::vector<float> randomFloats(QRandomGenerator &random, size_t n, double scale)
{
    std::vector<float> v(n);
    for (float &f : v)
        f = float((random.generateDouble() * 2.0 - 1.0) * scale);
    return v;
}

bool sameBits(const void *a, const void *b, size_t bytes)
{
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

} // namespace

class TestVectorLoops : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void activeSetIsChosenOnce();
    void normalsAgreeBitForBit();
    void edgeLengthsAgreeBitForBit();
    void valueRangesAgree();
    void mapRowBlendsAgreeBitForBit();
    void pixelBlocksAgree();
    void rampEntriesAgree_data();
    void rampEntriesAgree();

private:
    const VectorLoops *m_avx2 = nullptr;
};

void TestVectorLoops::initTestCase()
{
    m_avx2 = VectorLoops::avx2();
    if (!m_avx2) qWarning("no AVX2 set here: only the plain loops are compared with themselves");
}

// The readers use the AVX2 set wherever the processor has it, the plain set
// elsewhere, and always the same one.
void TestVectorLoops::activeSetIsChosenOnce()
{
    const VectorLoops *expected = m_avx2 ? m_avx2 : &VectorLoops::plain();
    QCOMPARE(&VectorLoops::active(), expected);
    QCOMPARE(&VectorLoops::active(), &VectorLoops::active());
    QVERIFY(&VectorLoops::plain() != m_avx2);
}

// Triangle and vertex normals come out the same to the bit from both sets,
// for degenerate pairs (length 0) and every tail length.
void TestVectorLoops::normalsAgreeBitForBit()
{
    if (!m_avx2) QSKIP("this processor has no AVX2");
    QRandomGenerator random(1234);
    for (int n : Lengths) {
        const size_t m = size_t(n);
        std::vector<std::vector<float>> e;
        for (int k = 0; k < 6; ++k)
            e.push_back(randomFloats(random, m, k % 2 ? 1e-3 : 300.0));
        for (size_t q = 0; q < m; q += 5) // parallel edges: a cross product of 0
            for (int k = 0; k < 3; ++k)
                e[k + 3][q] = e[k][q];
        std::vector<float> plain(3 * m + 1, -1.0f), avx2(3 * m + 1, -1.0f);
        VectorLoops::plain().triangleNormals(e[0].data(), e[1].data(), e[2].data(), e[3].data(),
                                             e[4].data(), e[5].data(), plain.data(),
                                             plain.data() + m, plain.data() + 2 * m, m);
        m_avx2->triangleNormals(e[0].data(), e[1].data(), e[2].data(), e[3].data(), e[4].data(),
                                e[5].data(), avx2.data(), avx2.data() + m, avx2.data() + 2 * m, m);
        QVERIFY2(sameBits(plain.data(), avx2.data(), plain.size() * sizeof(float)),
                 qPrintable(QStringLiteral("triangle normals, %1 pairs").arg(n)));

        // Sums of up to 12 pairs; some are 0.
        std::vector<float> sums = randomFloats(random, 3 * m, 12.0);
        std::vector<float> pairs(m);
        for (size_t v = 0; v < m; ++v) {
            pairs[v] = float(1 + random.bounded(12));
            if (v % 7 == 3) sums[v] = sums[v + m] = sums[v + 2 * m] = 0.0f;
        }
        std::vector<float> a = sums, b = sums;
        VectorLoops::plain().meanNormals(a.data(), a.data() + m, a.data() + 2 * m, pairs.data(), m);
        m_avx2->meanNormals(b.data(), b.data() + m, b.data() + 2 * m, pairs.data(), m);
        QVERIFY2(sameBits(a.data(), b.data(), a.size() * sizeof(float)),
                 qPrintable(QStringLiteral("vertex normals, %1 vertices").arg(n)));
    }
}

// Edge lengths in double precision agree to the bit, tiny and huge ones too.
void TestVectorLoops::edgeLengthsAgreeBitForBit()
{
    if (!m_avx2) QSKIP("this processor has no AVX2");
    QRandomGenerator random(99);
    for (int n : Lengths) {
        std::vector<double> d(3 * size_t(n));
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = (random.generateDouble() - 0.5) * (i % 3 == 0   ? 1e-150
                                                      : i % 3 == 1 ? 1e3
                                                                   : 1e150);
        std::vector<double> plain(size_t(n) + 1, -1.0), avx2(size_t(n) + 1, -1.0);
        VectorLoops::plain().edgeLengths(d.data(), d.data() + n, d.data() + 2 * n, plain.data(), n);
        m_avx2->edgeLengths(d.data(), d.data() + n, d.data() + 2 * n, avx2.data(), n);
        QVERIFY2(sameBits(plain.data(), avx2.data(), plain.size() * sizeof(double)),
                 qPrintable(QStringLiteral("%1 edges").arg(n)));
    }
}

// Both sets find the smallest and largest value wherever they lie, the 32-bit
// extremes included; no values give the empty range that every bound passes.
void TestVectorLoops::valueRangesAgree()
{
    std::vector<const VectorLoops *> sets = {&VectorLoops::plain()};
    if (m_avx2) sets.push_back(m_avx2);
    for (const VectorLoops *set : sets) {
        const VectorLoops::ValueRange none = set->valueRange(nullptr, 0);
        QCOMPARE(none.lowest, std::numeric_limits<qint32>::max());
        QCOMPARE(none.highest, std::numeric_limits<qint32>::min());
    }
    QRandomGenerator random(5);
    for (int n : Lengths) {
        if (n == 0) continue;
        std::vector<qint32> v(static_cast<size_t>(n));
        for (qint32 &x : v)
            x = qint32(random.bounded(2000)) - 1000;
        // The extremes at a place of their own in each round: the first, the
        // last, and somewhere in the middle (in a vector's tail or body).
        for (int round = 0; round < 3; ++round) {
            std::vector<qint32> w = v;
            const size_t low = round == 0 ? 0 : round == 1 ? w.size() - 1 : w.size() / 2;
            const size_t high = round == 0 ? w.size() - 1 : round == 1 ? 0 : w.size() / 3;
            w[low] = round == 2 ? std::numeric_limits<qint32>::min() : -5000;
            w[high] = round == 2 ? std::numeric_limits<qint32>::max() : 5000;
            if (low == high) w[low] = 7;
            const qint32 lowest = *std::min_element(w.begin(), w.end());
            const qint32 highest = *std::max_element(w.begin(), w.end());
            for (const VectorLoops *set : sets) {
                const VectorLoops::ValueRange r = set->valueRange(w.data(), w.size());
                const QString where = QStringLiteral("%1 values, round %2, %3 set")
                                          .arg(n)
                                          .arg(round)
                                          .arg(set == m_avx2 ? "AVX2" : "plain");
                QVERIFY2(r.lowest == lowest && r.highest == highest, qPrintable(where));
            }
        }
    }
}

// A volume map's display rows blend to the same bits in both sets: voxels at
// and beyond the half weight of zero corners (0), just below it (the largest
// divisions), and values tiny, huge and exactly 0.
void TestVectorLoops::mapRowBlendsAgreeBitForBit()
{
    if (!m_avx2) QSKIP("this processor has no AVX2");
    QRandomGenerator random(31);
    for (int r : {3, 7}) {
        // Weights in units of 1 / r per axis: a row blended along z and y
        // holds zero weights of 0..r^2, and a cell weighs r^3.
        const float total = float(r * r * r);
        for (int n : Lengths) {
            const size_t count = size_t(n);
            // A source row and its pad, sampled at r display voxels per
            // source voxel as the display does.
            const size_t px = count / size_t(r) + 2;
            std::vector<float> value = randomFloats(random, px, 1e4);
            std::vector<float> zero(px);
            const int half = r * r / 2;
            const float zeroWeights[] = {
                0.0f, float(r * r), float(half), float(half + 1), float(half - 1), 1.0f};
            for (size_t i = 0; i < px; ++i) {
                zero[i] =
                    i % 4 == 0 ? zeroWeights[random.bounded(6)] : float(random.bounded(r * r + 1));
                if (i % 5 == 1) value[i] = i % 2 ? 1e-30f : 0.0f;
            }
            value[px - 1] = 0.0f, zero[px - 1] = float(r * r); // the pad
            std::vector<qint32> lower(count), upper(count);
            std::vector<float> w0(count), w1(count), c0(count), c1(count);
            for (size_t a = 0; a < count; ++a) {
                const qint32 i = qint32(a) / r, m = qint32(a) % r;
                lower[a] = i;
                upper[a] = m == 0 ? i : i + 1;
                w0[a] = float(1.0 - double(m) / r);
                w1[a] = float(double(m) / r);
                c0[a] = float(r - m);
                c1[a] = float(m);
            }
            std::vector<float> plain(count + 1, -1.0f), avx2(count + 1, -1.0f);
            VectorLoops::plain().blendValueRow(value.data(), zero.data(), lower.data(),
                                               upper.data(), w0.data(), w1.data(), c0.data(),
                                               c1.data(), total, plain.data(), count);
            m_avx2->blendValueRow(value.data(), zero.data(), lower.data(), upper.data(), w0.data(),
                                  w1.data(), c0.data(), c1.data(), total, avx2.data(), count);
            QVERIFY2(sameBits(plain.data(), avx2.data(), plain.size() * sizeof(float)),
                     qPrintable(QStringLiteral("%1 voxels at resolution %2").arg(n).arg(r)));
        }
    }
}

// Pixel blocks: the same stored pixels and sums from both sets, in both byte
// orders, over every 16-bit value and at the block's largest size, where
// the sums come closest to their lanes' limits.
void TestVectorLoops::pixelBlocksAgree()
{
    if (!m_avx2) QSKIP("this processor has no AVX2");
    QRandomGenerator random(7);
    QByteArray bytes(2 * 1024, Qt::Uninitialized);
    for (int round = 0; round < 66; ++round) {
        // Rounds 0..63 walk through all 65 536 values; then the largest
        // positive and the most negative in a full block.
        for (int i = 0; i < 1024; ++i) {
            const quint16 v = round < 64    ? quint16(round * 1024 + i)
                              : round == 64 ? quint16(32767)
                                            : quint16(32768);
            std::memcpy(bytes.data() + 2 * i, &v, 2);
        }
        for (int n : Lengths) {
            const int start = n == 1024 ? 0 : int(random.bounded(1024 - n + 1));
            for (bool swap : {false, true}) {
                std::vector<qint16> plain(size_t(n) + 1, -7), avx2(size_t(n) + 1, -7);
                const VectorLoops::PixelBlockSums p = VectorLoops::plain().finishPixelBlock(
                    bytes.constData() + 2 * start, plain.data(), n, swap);
                const VectorLoops::PixelBlockSums a =
                    m_avx2->finishPixelBlock(bytes.constData() + 2 * start, avx2.data(), n, swap);
                const QString where = QStringLiteral("round %1, %2 pixels%3")
                                          .arg(round)
                                          .arg(n)
                                          .arg(swap ? ", swapped" : "");
                QVERIFY2(plain == avx2, qPrintable(where));
                QVERIFY2(p.sum == a.sum && p.counted == a.counted &&
                             p.sumOfSquares == a.sumOfSquares,
                         qPrintable(where));
            }
        }
    }
}

void TestVectorLoops::rampEntriesAgree_data()
{
    QTest::addColumn<float>("lower");
    QTest::addColumn<float>("upper");
    QTest::addColumn<int>("positive");
    QTest::addColumn<int>("negative");
    QTest::addColumn<int>("aboveUpper");
    QTest::newRow("both signs") << 4.0f << 8.0f << 1 << 1 << 1;
    QTest::newRow("up to the upper threshold") << 4.0f << 8.0f << 1 << 1 << 0;
    QTest::newRow("positive only") << 4.0f << 8.0f << 1 << 0 << 1;
    QTest::newRow("negative only") << 4.0f << 8.0f << 0 << 1 << 0;
    QTest::newRow("no width") << 5.0f << 5.0f << 1 << 1 << 0;
    QTest::newRow("reversed") << 8.0f << 4.0f << 1 << 1 << 1;
    QTest::newRow("from 0") << 0.0f << 1e-30f << 1 << 1 << 1;
    QTest::newRow("widest") << -3e38f << 3e38f << 1 << 1 << 1;
}

// The table entries of a volume map's row are the same in both sets, in
// order, and each within its ramp: values at and next to the thresholds of
// either sign, 0 of both signs, not a number, infinities and the extremes.
void TestVectorLoops::rampEntriesAgree()
{
    QFETCH(float, lower);
    QFETCH(float, upper);
    QFETCH(int, positive);
    QFETCH(int, negative);
    QFETCH(int, aboveUpper);
    const VectorLoops::RampTest test{lower, upper, positive, negative, aboveUpper};
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<float> special;
    for (float t : {lower, upper}) {
        for (float s : {t, -t}) {
            special.push_back(s);
            special.push_back(std::nextafter(s, infinity));
            special.push_back(std::nextafter(s, -infinity));
        }
    }
    for (float f : {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), infinity, -infinity,
                    std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::denorm_min()})
        special.push_back(f);
    QRandomGenerator random(11);
    for (int n : Lengths) {
        const size_t count = size_t(n);
        // Runs that show nothing between the values, so that whole blocks
        // are passed over.
        std::vector<float> values = randomFloats(random, count, 2.0 * qMax(qAbs(upper), 10.0f));
        for (size_t a = 0; a < count; ++a) {
            if (a % 48 >= 32)
                values[a] = 0.5f * lower;
            else if (random.bounded(3) == 0)
                values[a] = special[random.bounded(int(special.size()))];
        }
        std::vector<quint32> plainPlaces(count + 1, 7u), avx2Places(count + 1, 7u);
        std::vector<qint32> plainEntries(count + 1, -7), avx2Entries(count + 1, -7);
        const size_t shown = VectorLoops::plain().rampEntries(
            values.data(), count, test, plainPlaces.data(), plainEntries.data());
        for (size_t k = 0; k < shown; ++k) {
            QVERIFY(k == 0 || plainPlaces[k] > plainPlaces[k - 1]);
            QVERIFY(plainPlaces[k] < count);
            QVERIFY(plainEntries[k] >= 0 && plainEntries[k] < 20);
            const float v = values[plainPlaces[k]];
            QVERIFY(!std::isnan(v) && (plainEntries[k] < 10 ? positive : negative));
        }
        QCOMPARE(plainPlaces[count], 7u); // nothing written beyond n
        if (!m_avx2) continue;
        QCOMPARE(
            m_avx2->rampEntries(values.data(), count, test, avx2Places.data(), avx2Entries.data()),
            shown);
        QVERIFY2(sameBits(plainPlaces.data(), avx2Places.data(), shown * sizeof(quint32)) &&
                     sameBits(plainEntries.data(), avx2Entries.data(), shown * sizeof(qint32)),
                 qPrintable(QStringLiteral("%1 values").arg(n)));
    }
}

QTEST_GUILESS_MAIN(TestVectorLoops)
#include "tst_vectorloops.moc"
