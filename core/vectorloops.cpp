/*
 * Builds the two function tables that VectorLoops declares from shared always-inlined bodies. One
 * is a plain set compiled for the build's baseline. The other, with GCC-compatible compilers on
 * x86-64, is a set whose functions carry the avx2 target attribute, so that each copy is
 * vectorised for its own instruction set. avx2() queries the processor once and active() fixes its
 * choice at its first call, so callers pay one indirect call per loop.
 */
#include "vectorloops.h"

#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
// Marks single functions for AVX2 while the rest of the file keeps the baseline, so the plain set
// still runs on processors without it.
#define LX_HAVE_AVX2_LOOPS 1
#define LX_AVX2 __attribute__((target("avx2")))
#endif

// For loops whose selects GCC would otherwise turn into branches around a
// conversion that might trap, which keeps them from vector code. Values
// are the same: only the order of operations that cannot change a result
// is freed.
#if defined(__GNUC__) && !defined(__clang__)
#define LX_NO_TRAPS __attribute__((optimize("no-trapping-math")))
#else
#define LX_NO_TRAPS
#endif

namespace {

// The bodies, inlined into each version so that the compiler vectorises them
// for that version's instruction set. Every operation is exact or correctly
// rounded and nothing is contracted into a fused multiply-add (AVX2 alone
// has none), so the versions agree bit for bit.

__attribute__((always_inline)) inline void
triangleNormalsBody(const float *__restrict e1x, const float *__restrict e1y,
                    const float *__restrict e1z, const float *__restrict e2x,
                    const float *__restrict e2y, const float *__restrict e2z, float *__restrict tx,
                    float *__restrict ty, float *__restrict tz, size_t m)
{
    for (size_t q = 0; q < m; ++q) {
        const float cx = e1y[q] * e2z[q] - e1z[q] * e2y[q];
        const float cy = e1z[q] * e2x[q] - e1x[q] * e2z[q];
        const float cz = e1x[q] * e2y[q] - e1y[q] * e2x[q];
        const float length = std::sqrt(cx * cx + cy * cy + cz * cz);
        // Adding the comparison as 0 or 1 keeps the loop free of branches; a degenerate triangle's
        // zero cross product then gives (0, 0, 0) rather than 0/0, which is NaN.
        const float divisor = length + float(length == 0.0f); // a length of 0 counts as 1
        tx[q] = cx / divisor;
        ty[q] = cy / divisor;
        tz[q] = cz / divisor;
    }
}

__attribute__((always_inline)) inline void meanNormalsBody(float *__restrict x, float *__restrict y,
                                                           float *__restrict z,
                                                           const float *__restrict pairs, size_t n)
{
    // The sum is divided by its pair count before normalising; for example, (2, 0, 0) over 2 pairs
    // gives (1, 0, 0), of length 1, which is left as it is.
    for (size_t v = 0; v < n; ++v) {
        const float sx = x[v] / pairs[v], sy = y[v] / pairs[v], sz = z[v] / pairs[v];
        const float length = std::sqrt(sx * sx + sy * sy + sz * sz);
        const float divisor = length + float(length == 0.0f);
        x[v] = sx / divisor;
        y[v] = sy / divisor;
        z[v] = sz / divisor;
    }
}

__attribute__((always_inline)) inline void edgeLengthsBody(const double *__restrict dx,
                                                           const double *__restrict dy,
                                                           const double *__restrict dz,
                                                           double *__restrict length, int m)
{
    for (int e = 0; e < m; ++e)
        length[e] = std::sqrt(dx[e] * dx[e] + dy[e] * dy[e] + dz[e] * dz[e]);
}

__attribute__((always_inline)) inline VectorLoops::ValueRange
valueRangeBody(const qint32 *__restrict v, size_t n)
{
    // The start values are the opposite extremes, so the first value replaces both and an n of 0
    // returns them unchanged.
    qint32 lowest = std::numeric_limits<qint32>::max();
    qint32 highest = std::numeric_limits<qint32>::min();
    for (size_t i = 0; i < n; ++i) {
        lowest = v[i] < lowest ? v[i] : lowest;
        highest = v[i] > highest ? v[i] : highest;
    }
    return {lowest, highest};
}

__attribute__((always_inline)) inline void
blendValueRowBody(const float *__restrict value, const float *__restrict zero,
                  const qint32 *__restrict lower, const qint32 *__restrict upper,
                  const float *__restrict w0, const float *__restrict w1,
                  const float *__restrict c0, const float *__restrict c1, float total,
                  float *__restrict dst, size_t n)
{
    const float inverse = 1.0f / total;
    for (size_t a = 0; a < n; ++a) {
        const float s = w0[a] * value[lower[a]] + w1[a] * value[upper[a]];
        const float w = c0[a] * zero[lower[a]] + c1[a] * zero[upper[a]];
        // w + w >= total is w >= total / 2 without a division; with total 8, w 4 gives 0, and w 2
        // gives s / (1 - 2 * 0.125) = s / 0.75.
        dst[a] = w + w >= total ? 0.0f : s / (1.0f - w * inverse);
    }
}

__attribute__((always_inline)) inline VectorLoops::PixelBlockSums
finishPixelBlockBody(const char *__restrict src, qint16 *__restrict dst, int n, bool swap)
{
    // sum and counted stay 32-bit to match the lanes; with n <= 1024 and values up to 32767, the
    // sum stays below about 3.4e7.
    qint32 sum = 0, counted = 0;
    qint64 squares = 0;
    for (int i = 0; i < n; ++i) {
        quint16 raw;
        std::memcpy(&raw, src + 2 * i, 2);
        // A swap exchanges the two bytes, so 0x3412 becomes 0x1234.
        raw = swap ? quint16(raw << 8 | raw >> 8) : raw;
        // Read as signed: a raw 0xFFFF is -1, which is stored as 0 below and is not counted.
        const qint32 v = qint16(raw);
        const bool keep = v >= 100;
        sum += keep ? v : 0;
        counted += keep ? 1 : 0;
        // v * v is formed in 32 bits; even -32768 squared, 2^30, fits, and only kept values are
        // added.
        squares += keep ? qint64(v * v) : 0;
        dst[i] = qint16(v < 0 ? 0 : v);
    }
    VectorLoops::PixelBlockSums sums;
    sums.sum = sum;
    sums.counted = counted;
    sums.sumOfSquares = squares;
    return sums;
}

// The ramp entry of one value, -1 for none: the tests as selects instead of
// branches (a negative colour replaces a positive one), so that a loop over
// it becomes vector code. The position between the thresholds is clamped to
// 0..1 (a value that is not a number gives 0) and truncated to nine steps.
LX_NO_TRAPS __attribute__((always_inline)) inline qint32
rampEntry(const VectorLoops::RampTest &test, float v)
{
    const float lower = test.lower, upper = test.upper;
    const float nv = -v;
    // Each test is a 0 or 1 integer masked with the sign flags; without aboveUpper, a value must
    // also be at most upper.
    const qint32 positive =
        test.positive & qint32(v >= lower) & (test.aboveUpper | qint32(v <= upper));
    // The test is strict here where the positive test is not: with lower 4, the value 4 passes but
    // -4 does not.
    const qint32 negative =
        test.negative & qint32(nv > lower) & (test.aboveUpper | qint32(nv <= upper));
    const float x = negative ? nv : v;
    // byRange is computed even when the thresholds meet, as a division by 0, and is then discarded
    // in favour of atTop, which is 1 at or above upper and 0 otherwise.
    const float byRange = (x - lower) / (upper - lower);
    const float atTop = x >= upper ? 1.0f : 0.0f;
    float t = upper == lower ? atTop : byRange;
    t = t > 0.0f ? t : 0.0f;
    t = t > 1.0f ? 1.0f : t;
    // The position is truncated: lower 4, upper 8 and value 6 give t 0.5 and entry 4 (from 4.5),
    // and t 1 gives entry 9.
    const qint32 k = qint32(t * 9.0f);
    // Negative entries are offset by 10, so -6 with the same thresholds gives entry 14.
    return negative ? 10 + k : (positive ? k : -1);
}

LX_NO_TRAPS __attribute__((always_inline)) inline size_t
rampEntriesBody(const float *__restrict values, size_t n, const VectorLoops::RampTest &rampTest,
                quint32 *__restrict places, qint32 *__restrict entries)
{
    // Every value's entry first, in one vector loop; then the shown ones
    // moved to the front, where blocks that show nothing (most of a map)
    // cost one test and the others are moved without branches. An entry is
    // read before its place can be written.
    const VectorLoops::RampTest test = rampTest; // not read again after every store
    // entries serves twice, first as each value's entry at its own place and then as the compacted
    // list; the second pass never writes ahead of what it reads, because count is at most a + k.
    for (size_t a = 0; a < n; ++a)
        entries[a] = rampEntry(test, values[a]);
    constexpr size_t Block = 16;
    size_t count = 0, a = 0;
    for (; a + Block <= n; a += Block) {
        qint32 top = -1;
        for (size_t k = 0; k < Block; ++k)
            top = entries[a + k] > top ? entries[a + k] : top;
        if (top < 0) continue;
        // Each place is written to slot count, which advances only for a shown entry, so a hidden
        // one is overwritten by the next. For example, entries -1, 3, -1, 7 leave places 1, 3,
        // entries 3, 7 and count 2. This is why both arrays need room for n.
        for (size_t k = 0; k < Block; ++k) {
            const qint32 e = entries[a + k];
            places[count] = quint32(a + k);
            entries[count] = e;
            count += size_t(e >= 0);
        }
    }
    // The fewer than 16 values left over go through the same compaction without the block test.
    for (; a < n; ++a) {
        const qint32 e = entries[a];
        places[count] = quint32(a);
        entries[count] = e;
        count += size_t(e >= 0);
    }
    return count;
}

// The plain set only forwards to the bodies, so that each body is inlined and vectorised here for
// the baseline.
void plainTriangleNormals(const float *e1x, const float *e1y, const float *e1z, const float *e2x,
                          const float *e2y, const float *e2z, float *tx, float *ty, float *tz,
                          size_t m)
{
    triangleNormalsBody(e1x, e1y, e1z, e2x, e2y, e2z, tx, ty, tz, m);
}
void plainMeanNormals(float *x, float *y, float *z, const float *pairs, size_t n)
{
    meanNormalsBody(x, y, z, pairs, n);
}
void plainEdgeLengths(const double *dx, const double *dy, const double *dz, double *length, int m)
{
    edgeLengthsBody(dx, dy, dz, length, m);
}
VectorLoops::ValueRange plainValueRange(const qint32 *v, size_t n)
{
    return valueRangeBody(v, n);
}
void plainBlendValueRow(const float *value, const float *zero, const qint32 *lower,
                        const qint32 *upper, const float *w0, const float *w1, const float *c0,
                        const float *c1, float total, float *dst, size_t n)
{
    blendValueRowBody(value, zero, lower, upper, w0, w1, c0, c1, total, dst, n);
}
VectorLoops::PixelBlockSums plainFinishPixelBlock(const char *src, qint16 *dst, int n, bool swap)
{
    return finishPixelBlockBody(src, dst, n, swap);
}
// LX_NO_TRAPS is repeated on the wrapper because the body is compiled as part of it.
LX_NO_TRAPS size_t plainRampEntries(const float *values, size_t n,
                                    const VectorLoops::RampTest &test, quint32 *places,
                                    qint32 *entries)
{
    return rampEntriesBody(values, n, test, places, entries);
}
// The table is filled by aggregate initialisation, so its order has to follow the declaration
// order of the function pointers in VectorLoops.
const VectorLoops plainLoops = {plainTriangleNormals, plainMeanNormals,   plainEdgeLengths,
                                plainValueRange,      plainBlendValueRow, plainFinishPixelBlock,
                                plainRampEntries};

#ifdef LX_HAVE_AVX2_LOOPS
// The same bodies are compiled under the avx2 target; call them only where avx2() has found
// processor support.
LX_AVX2 void avx2TriangleNormals(const float *e1x, const float *e1y, const float *e1z,
                                 const float *e2x, const float *e2y, const float *e2z, float *tx,
                                 float *ty, float *tz, size_t m)
{
    triangleNormalsBody(e1x, e1y, e1z, e2x, e2y, e2z, tx, ty, tz, m);
}
LX_AVX2 void avx2MeanNormals(float *x, float *y, float *z, const float *pairs, size_t n)
{
    meanNormalsBody(x, y, z, pairs, n);
}
LX_AVX2 void avx2EdgeLengths(const double *dx, const double *dy, const double *dz, double *length,
                             int m)
{
    edgeLengthsBody(dx, dy, dz, length, m);
}
LX_AVX2 VectorLoops::ValueRange avx2ValueRange(const qint32 *v, size_t n)
{
    return valueRangeBody(v, n);
}
LX_AVX2 void avx2BlendValueRow(const float *value, const float *zero, const qint32 *lower,
                               const qint32 *upper, const float *w0, const float *w1,
                               const float *c0, const float *c1, float total, float *dst, size_t n)
{
    blendValueRowBody(value, zero, lower, upper, w0, w1, c0, c1, total, dst, n);
}
LX_AVX2 VectorLoops::PixelBlockSums avx2FinishPixelBlock(const char *src, qint16 *dst, int n,
                                                         bool swap)
{
    return finishPixelBlockBody(src, dst, n, swap);
}
LX_AVX2 LX_NO_TRAPS size_t avx2RampEntries(const float *values, size_t n,
                                           const VectorLoops::RampTest &test, quint32 *places,
                                           qint32 *entries)
{
    return rampEntriesBody(values, n, test, places, entries);
}
const VectorLoops avx2Loops = {avx2TriangleNormals, avx2MeanNormals,   avx2EdgeLengths,
                               avx2ValueRange,      avx2BlendValueRow, avx2FinishPixelBlock,
                               avx2RampEntries};
#endif

} // namespace

const VectorLoops &VectorLoops::plain()
{
    return plainLoops;
}

const VectorLoops *VectorLoops::avx2()
{
#ifdef LX_HAVE_AVX2_LOOPS
    // The processor is queried once, at the first call; the static local is initialised once even
    // when first calls run concurrently.
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported ? &avx2Loops : nullptr;
#else
    return nullptr;
#endif
}

const VectorLoops &VectorLoops::active()
{
    static const VectorLoops &chosen = avx2() ? *avx2() : plain();
    return chosen;
}
