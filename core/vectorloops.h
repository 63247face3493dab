#pragma once

#include <QtGlobal>

#include <cstddef>

// The long arithmetic loops of the readers and views (mesh normals and edge
// lengths, the checks of a mesh's indices and codes, the pixels of a DICOM
// slice, the rows of a volume map resampled for display, the threshold tests
// of a volume map over the slices), each built twice from one body: a plain
// version for any processor and, on x86-64, one compiled for AVX2. The two
// give the same results bit for bit. `active()` chooses once, at its first call, the
// AVX2 set where the processor has it and the plain set elsewhere; the
// readers call through it, and a test can call either set on its own.
class VectorLoops
{
public:
    // The smallest and largest of some 32-bit values; for none, lowest is the
    // largest 32-bit value and highest the smallest, so that any bound holds.
    struct ValueRange
    {
        qint32 lowest;
        qint32 highest;
    };
    // Sums of one block of pixels (see finishPixelBlock).
    struct PixelBlockSums
    {
        qint64 sum = 0;
        qint64 counted = 0;
        qint64 sumOfSquares = 0;
    };
    // What decides the colour-table entry of a volume map's value where the
    // map colours by its value with the table's ramps alone: the thresholds
    // and which signs are shown (each 0 or 1), and whether values above the
    // upper threshold are.
    struct RampTest
    {
        float lower;
        float upper;
        qint32 positive;
        qint32 negative;
        qint32 aboveUpper;
    };

    // Per pair q: the cross product e1 x e2, divided by its length (a length
    // of 0 counts as 1), into t.
    void (*triangleNormals)(const float *e1x, const float *e1y, const float *e1z, const float *e2x,
                            const float *e2y, const float *e2z, float *tx, float *ty, float *tz,
                            size_t m);
    // Per vertex v: the sum (x, y, z) divided by pairs[v], then normalised
    // (a length of 0 counts as 1), in place.
    void (*meanNormals)(float *x, float *y, float *z, const float *pairs, size_t n);
    // Per edge e: the length of (dx, dy, dz).
    void (*edgeLengths)(const double *dx, const double *dy, const double *dz, double *length,
                        int m);
    // The range of n values (indices or colour codes checked in one pass).
    ValueRange (*valueRange)(const qint32 *v, size_t n);
    // One display row of a volume map blended along x, per voxel a: the
    // values value[lower[a]] and value[upper[a]] blended with the weights,
    // and zero[] (the weight of the corners that are 0, in whole numbers
    // that sum to `total` over a cell's corners) blended with the
    // whole-number weights into w. Below 2^24, w is exact: from w = total / 2
    // on the voxel is 0, below it the blend is divided by 1 - w / total.
    void (*blendValueRow)(const float *value, const float *zero, const qint32 *lower,
                          const qint32 *upper, const float *lowerWeight, const float *upperWeight,
                          const float *lowerCount, const float *upperCount, float total, float *dst,
                          size_t n);
    // Copies n <= 1024 16-bit pixels from the file's bytes into dst, their
    // bytes swapped when asked, with negative values stored as 0; sums the
    // values of 100 and more, counts them and sums their squares. (At most
    // 1024 values keep the sum within the 32-bit lanes the loop runs in.)
    PixelBlockSums (*finishPixelBlock)(const char *src, qint16 *dst, int n, bool swap);
    // The ramp entries of a row of n map values: for each value that is
    // shown, its place in the row (0..n-1) into places and its entry into
    // entries (0..9 the positive ramp from the lower threshold to the upper
    // one, 10..19 the negative one); returns how many. A value passes from
    // the lower threshold on (a negative one beyond it) up to the upper one
    // or, with aboveUpper, on; thresholds of no width put every passing
    // value on the last entry. A value that is not a number is not shown.
    // Both arrays take up to n entries, all of which may be written.
    size_t (*rampEntries)(const float *values, size_t n, const RampTest &test, quint32 *places,
                          qint32 *entries);

    static const VectorLoops &plain();
    // The AVX2 set, or null where this build has none or the processor
    // lacks AVX2.
    static const VectorLoops *avx2();
    static const VectorLoops &active();
};
