// The volume's map sets: loading both generations of .vmp files and
// resampling newer-format maps onto the volume's voxels for display.
#include "docvmp.h"
#include "docvmpv6.h"
#include "docvmr.h"
#include "vectorloops.h"
#include "vmpmap.h"
#include "vmpv6map.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

// A zeroed block of n elements on the C heap; memory that cannot be had
// ends the process with exit code 1, as for every map.
template <typename T> struct Block
{
    explicit Block(qint64 n)
        : data(static_cast<T *>(std::calloc(size_t(qMax<qint64>(n, 1)), sizeof(T))))
    {
        if (!data) std::exit(1);
    }
    ~Block() { std::free(data); }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    T *data;
};

// One quantity of the source grid with a layer after the last map voxel on
// each axis, so that every sample beyond the grid reads the layer without a
// test.
template <typename T> struct PaddedGrid
{
    PaddedGrid(qint64 ex, qint64 ey, qint64 ez)
        : px(ex + 1), py(ey + 1), pz(ez + 1), block(px * py * pz)
    {
    }
    T *row(qint64 j, qint64 k) const { return block.data + (k * py + j) * px; }

    // Fills the grid with f(value) and the layer with pad.
    template <typename F> void fill(const float *values, T pad, F f)
    {
        const qint64 ex = px - 1, ey = py - 1, ez = pz - 1;
        for (qint64 k = 0; k < pz; ++k) {
            for (qint64 j = 0; j < py; ++j) {
                T *dst = row(j, k);
                if (k == ez || j == ey) {
                    std::fill(dst, dst + px, pad);
                    continue;
                }
                const float *src = values + (k * ey + j) * ex;
                for (qint64 i = 0; i < ex; ++i)
                    dst[i] = f(src[i]);
                dst[ex] = pad;
            }
        }
    }

    qint64 px, py, pz;
    Block<T> block;
};

// Where the display voxels of one axis sample the source grid, for the
// voxels `first` to `first + count - 1` counted from the box's start. Voxel
// a lies m = a mod r of r steps past source voxel i = a / r: its nearest
// source voxel is trunc(a / r + 1/2) (halves round up), and its two corners
// i and i + 1 weigh 1 - m / r and m / r. The values are blended with these
// weights; the rules' sums of weights take them in units of 1 / r, r - m and
// m, so that the weight of a corner of a cell is an integer in units of
// 1 / r^3 and every such sum is exact. Indices beyond the grid point at the
// pad layer; a corner of weight 0 is its partner again, so that nothing it
// holds counts.
struct AxisSamples
{
    AxisSamples(qint64 first, qint64 count, qint64 extent, qint32 r)
    {
        for (qint64 a = first; a < first + count; ++a) {
            const qint64 i = a / r, m = a % r;
            const qint32 lo = qint32(qMin(i, extent));
            nearest.push_back(qint32(qMin((2 * a + r) / (2 * qint64(r)), extent)));
            lower.push_back(lo);
            upper.push_back(m == 0 ? lo : qint32(qMin(i + 1, extent)));
            // As a / r - i from a / r in double: the weights of 1 / r steps
            // added up would drift.
            const double d = double(a) / r - double(i);
            lowerWeight.push_back(float(1.0 - d));
            upperWeight.push_back(float(d));
            lowerCount.push_back(float(r - m));
            upperCount.push_back(float(m));
        }
    }
    // The source indices from the lowest one read to the highest: the
    // indices only grow with a.
    qint32 firstIndex() const { return lower.empty() ? 0 : lower.front(); }
    qint32 lastIndex() const { return upper.empty() ? -1 : upper.back(); }
    // Makes lower and upper count from base.
    void shiftIndices(qint32 base)
    {
        for (qint32 &i : lower)
            i -= base;
        for (qint32 &i : upper)
            i -= base;
    }
    const float *lowerWeights(bool counts) const
    {
        return counts ? lowerCount.data() : lowerWeight.data();
    }
    const float *upperWeights(bool counts) const
    {
        return counts ? upperCount.data() : upperWeight.data();
    }

    std::vector<qint32> nearest, lower, upper;
    std::vector<float> lowerWeight, upperWeight; // 1 - m / r and m / r
    std::vector<float> lowerCount, upperCount;   // r - m and m, whole numbers
};

// The display voxels of one axis: the box's start..end clipped to the
// volume's voxels 0..dim - 1 (ends included) is the display map's extent;
// of them the `count` voxels from `first` on (counted from the box's start)
// get a value, and the end plane, where it lies in the volume, stays 0.
struct DisplayAxis
{
    DisplayAxis(qint32 start, qint32 end, qint32 dim)
        : from(qMax(start, 0)), to(qMin(qint64(end), qint64(dim) - 1)), first(from - qint64(start)),
          count(qMax<qint64>(0, qMin(qint64(end) - 1, to) - from + 1))
    {
    }
    bool empty() const { return from > to; }
    qint64 extent() const { return to - from + 1; }

    qint64 from, to;
    qint64 first, count;
};

// Everything a resampling pass needs about the box and the display map.
struct DisplayGeometry
{
    DisplayGeometry(const DocVMPv6 &set, const DocVMR &volume)
        : x(set.xStart, set.xEnd, volume.dimX), y(set.yStart, set.yEnd, volume.dimY),
          z(set.zStart, set.zEnd, volume.dimZ), ex(set.extentX()), ey(set.extentY()),
          ez(set.extentZ()), dx(x.extent()), dy(y.extent()), resolution(set.resolution)
    {
    }
    bool empty() const { return x.empty() || y.empty() || z.empty(); }
    // The sum of a cell's eight corner weights, r^3.
    qint64 total() const { return qint64(resolution) * resolution * resolution; }

    DisplayAxis x, y, z;
    qint64 ex, ey, ez; // source extents
    qint64 dx, dy;     // display extents of the first two axes
    qint32 resolution;
};

void resampleNearest(const DisplayGeometry &g, const PaddedGrid<float> &grid, float *out)
{
    const AxisSamples sx(g.x.first, g.x.count, g.ex, g.resolution);
    const AxisSamples sy(g.y.first, g.y.count, g.ey, g.resolution);
    const AxisSamples sz(g.z.first, g.z.count, g.ez, g.resolution);
    const qint32 *ix = sx.nearest.data();
    for (qint64 c = 0; c < g.z.count; ++c) {
        if (sz.nearest[c] == g.ez) continue; // beyond the grid: stays 0
        for (qint64 b = 0; b < g.y.count; ++b) {
            if (sy.nearest[b] == g.ey) continue;
            const float *src = grid.row(sy.nearest[b], sz.nearest[c]);
            float *dst = out + (c * g.dy + b) * g.dx;
            for (qint64 a = 0; a < g.x.count; ++a)
                dst[a] = src[ix[a]];
        }
    }
}

// The separable blend of trilinear resampling: the source rows of each
// display plane are blended along z into a plane, the plane's rows along y
// into one row per display row, and that row along x into the display
// voxels. Only the source rows and columns that the display voxels sample
// are blended: rows from rowBase, `rows` of them, and columns from
// columnBase, `columns` of them.
struct SeparablePlan
{
    SeparablePlan(const DisplayGeometry &g, AxisSamples &sx)
        : sy(g.y.first, g.y.count, g.ey, g.resolution),
          sz(g.z.first, g.z.count, g.ez, g.resolution), rowBase(sy.firstIndex()),
          rows(qint64(sy.lastIndex()) - rowBase + 1), columnBase(sx.firstIndex()),
          columns(qint64(sx.lastIndex()) - columnBase + 1)
    {
        sy.shiftIndices(rowBase);
        sx.shiftIndices(columnBase);
    }

    // One quantity of display plane c blended along z in P, with the
    // weights or (counts) the whole-number weights.
    template <typename P, typename G>
    void blendPlane(const PaddedGrid<G> &grid, qint64 c, bool counts, P *plane) const
    {
        const qint64 k0 = sz.lower[c], k1 = sz.upper[c];
        const P w0 = P(sz.lowerWeights(counts)[c]), w1 = P(sz.upperWeights(counts)[c]);
        for (qint64 j = 0; j < rows; ++j) {
            const G *r0 = grid.row(rowBase + j, k0) + columnBase;
            const G *r1 = grid.row(rowBase + j, k1) + columnBase;
            P *dst = plane + j * columns;
            for (qint64 i = 0; i < columns; ++i)
                dst[i] = w0 * P(r0[i]) + w1 * P(r1[i]);
        }
    }

    // One quantity of display row b of a plane blended along y.
    template <typename P> void blendRow(const P *plane, qint64 b, bool counts, P *row) const
    {
        const P *r0 = plane + sy.lower[b] * columns;
        const P *r1 = plane + sy.upper[b] * columns;
        const P w0 = P(sy.lowerWeights(counts)[b]), w1 = P(sy.upperWeights(counts)[b]);
        for (qint64 i = 0; i < columns; ++i)
            row[i] = w0 * r0[i] + w1 * r1[i];
    }

    AxisSamples sy, sz;
    qint32 rowBase;
    qint64 rows;
    qint32 columnBase;
    qint64 columns;
};

// Value maps. The weight of the corners that hold 0 (or lie beyond the
// grid) is exact: from half the cell's weight on the voxel is 0, otherwise
// the other corners' blend is divided by their share of it. In float these
// weights stay exact while the cell's weight r^3 is below 2^24 (r up to
// 255); beyond, the blend runs in double, exact for every resolution that
// 16-bit volume dimensions and framing cubes allow.
template <typename T> void resampleValues(const DisplayGeometry &g, const float *values, float *out)
{
    AxisSamples sx(g.x.first, g.x.count, g.ex, g.resolution);
    const SeparablePlan plan(g, sx);
    PaddedGrid<T> value(g.ex, g.ey, g.ez);
    value.fill(values, T(0), [](float v) { return T(v); });
    PaddedGrid<T> zero(g.ex, g.ey, g.ez);
    zero.fill(values, T(1), [](float v) { return T(v == 0.0f); }); // beyond the grid: 0
    const qint64 columns = plan.columns, planeSize = plan.rows * columns;
    Block<T> planes(2 * planeSize);
    Block<T> rows(2 * columns);
    const T total = T(g.total());
    const qint64 n = g.x.count;
    for (qint64 c = 0; c < g.z.count; ++c) {
        plan.blendPlane(value, c, false, planes.data);
        plan.blendPlane(zero, c, true, planes.data + planeSize);
        for (qint64 b = 0; b < g.y.count; ++b) {
            plan.blendRow(planes.data, b, false, rows.data);
            plan.blendRow(planes.data + planeSize, b, true, rows.data + columns);
            float *dst = out + (c * g.dy + b) * g.dx;
            if constexpr (std::is_same_v<T, float>) {
                VectorLoops::active().blendValueRow(rows.data, rows.data + columns, sx.lower.data(),
                                                    sx.upper.data(), sx.lowerWeight.data(),
                                                    sx.upperWeight.data(), sx.lowerCount.data(),
                                                    sx.upperCount.data(), total, dst, size_t(n));
            } else {
                const T *v = rows.data, *z = rows.data + columns;
                for (qint64 a = 0; a < n; ++a) {
                    const qint32 lo = sx.lower[a], up = sx.upper[a];
                    const T zw = T(sx.lowerCount[a]) * z[lo] + T(sx.upperCount[a]) * z[up];
                    const T s = T(sx.lowerWeight[a]) * v[lo] + T(sx.upperWeight[a]) * v[up];
                    dst[a] = zw + zw >= total ? 0.0f : float(s / (T(1) - zw / total));
                }
            }
        }
    }
}

// Lag maps: the lag (the integer part's size) and the fraction are blended
// apart and the sign travels with the fraction. The weight of the zero
// corners and the weighted sum of the lags are integers, summed exactly in
// Acc (64 bits while r^3 * 2^31 fits them, else 128), and the lag rounds
// half up from them exactly. The fractions are blended in double with the
// whole-number weights too, so that fractions that cancel give +0, not a
// rounding error's sign (exact while a cell's fractions and weights need
// no more than 53 bits together). A corner whose integer part does not fit
// an int, or that is not a number, makes every voxel it weighs in not a
// number, which no threshold passes.
template <typename Acc> void resampleLags(const DisplayGeometry &g, const float *values, float *out)
{
    const auto usable = [](float v) { return std::fabs(v) < 2147483648.0f; };
    AxisSamples sx(g.x.first, g.x.count, g.ex, g.resolution);
    const SeparablePlan plan(g, sx);
    PaddedGrid<qint32> lag(g.ex, g.ey, g.ez);
    lag.fill(values, 0, [&](float v) { return usable(v) ? qint32(std::fabs(std::trunc(v))) : 0; });
    PaddedGrid<qint32> zero(g.ex, g.ey, g.ez);
    zero.fill(values, 1, [](float v) { return qint32(v == 0.0f); });
    PaddedGrid<double> fraction(g.ex, g.ey, g.ez);
    fraction.fill(values, 0.0, [&](float v) {
        return usable(v) ? double(v - std::trunc(v)) : std::numeric_limits<double>::quiet_NaN();
    });
    const qint64 columns = plan.columns, planeSize = plan.rows * columns;
    Block<Acc> integerPlanes(2 * planeSize);
    Block<Acc> integerRows(2 * columns);
    Block<double> fractionPlane(planeSize);
    Block<double> fractionRow(columns);
    const Acc total = Acc(g.total());
    const qint64 n = g.x.count;
    for (qint64 c = 0; c < g.z.count; ++c) {
        plan.blendPlane(lag, c, true, integerPlanes.data);
        plan.blendPlane(zero, c, true, integerPlanes.data + planeSize);
        plan.blendPlane(fraction, c, true, fractionPlane.data);
        for (qint64 b = 0; b < g.y.count; ++b) {
            plan.blendRow(integerPlanes.data, b, true, integerRows.data);
            plan.blendRow(integerPlanes.data + planeSize, b, true, integerRows.data + columns);
            plan.blendRow(fractionPlane.data, b, true, fractionRow.data);
            const Acc *lags = integerRows.data, *zeros = integerRows.data + columns;
            const double *fractions = fractionRow.data;
            float *dst = out + (c * g.dy + b) * g.dx;
            for (qint64 a = 0; a < n; ++a) {
                const qint32 lo = sx.lower[a], up = sx.upper[a];
                const Acc w0 = Acc(sx.lowerCount[a]), w1 = Acc(sx.upperCount[a]);
                const Acc zw = w0 * zeros[lo] + w1 * zeros[up];
                if (zw + zw >= total) {
                    dst[a] = 0.0f;
                    continue;
                }
                const Acc rest = total - zw;
                const Acc sum = w0 * lags[lo] + w1 * lags[up];
                // trunc(sum / rest + 1/2) of a weighted mean of lags below
                // 2^31, which fits an int.
                const double whole = double(qint64((sum + sum + rest) / (rest + rest)));
                const double f = (double(sx.lowerCount[a]) * fractions[lo] +
                                  double(sx.upperCount[a]) * fractions[up]) /
                                 double(rest);
                dst[a] = float(f >= 0.0 ? whole + f : f - whole);
            }
        }
    }
}

// Reads a map file into a set of its own, which replaces `kept` and drops
// `dropped` only when it was read: a file that is missing or cannot be read
// leaves the volume's maps as they were.
template <typename Set, typename Other>
int loadMapSet(DocVMR *volume, const QString &path, Set *&kept, Other *&dropped)
{
    if (!QFileInfo::exists(path)) return 0;
    auto *set = new Set(volume);
    const int result = set->load(path);
    if (result != 1) {
        delete set;
        return result;
    }
    delete kept;
    kept = set;
    delete dropped;
    dropped = nullptr;
    return 1;
}

} // namespace

int DocVMR::loadVMP(const QString &path)
{
    // The maps of a newer-format file loaded before are no longer the
    // volume's: the view tells the generation by v6Maps.
    return loadMapSet(this, path, displayMaps, v6Maps);
}

int DocVMR::loadVMPv6(const QString &path)
{
    // The display set came from the previous map file; it is built again
    // from the maps of this one when one is selected.
    return loadMapSet(this, path, v6Maps, displayMaps);
}

void DocVMR::prepareDisplayMaps(int interpolate)
{
    if (!v6Maps) return;
    delete displayMaps;
    displayMaps = nullptr;
    const DocVMPv6 &set = *v6Maps;
    const qint32 count = qMin<qint32>(set.selectedCount, qint32(set.selectedMaps.size()));
    for (qint32 i = 0; i < count; ++i) {
        const qint32 index = set.selectedMaps.at(i);
        if (index < 0 || index >= set.maps.size()) continue;
        const VMPv6Map &m = *set.maps.at(index);
        VMPMap *d = resampleMapToDisplay(m.values, interpolate, m.name, m.mapType);
        if (!d) return;
        displayMaps->selectedMaps.append(qint32(displayMaps->maps.size() - 1));
        displayMaps->selectedCount = qint32(displayMaps->selectedMaps.size());

        d->mapType = m.mapType;
        d->name = m.name;
        d->lowerThreshold = m.lowerThreshold;
        d->upperThreshold = m.upperThreshold;
        d->df1 = m.df1;
        d->df2 = m.df2;
        d->signMode = m.signMode;
        d->auxiliaryCount = m.auxiliaryCount;
        d->useOwnColors = m.useOwnColors;
        d->clusterCheck = m.clusterCheck;
        d->positiveMinColor = m.positiveMinColor;
        d->positiveMaxColor = m.positiveMaxColor;
        d->negativeMinColor = m.negativeMinColor;
        d->negativeMaxColor = m.negativeMaxColor;
        d->lagCount = m.lagCount;
        d->minLag = m.minLag;
        d->maxLag = m.maxLag;
        d->showLagValues = m.showLagValues;
        d->fdrCount = m.fdrCount;
        if (m.fdrCount > 0) d->fdrTable = m.fdrTable;
        d->fdrTrailingValue = m.fdrTrailingValue;
        // A cluster of map voxels in volume voxels: size * r^3, kept within
        // 32 bits at every step.
        qint64 size = m.clusterSize;
        for (int axis = 0; axis < 3; ++axis)
            size = qBound(qint64(INT_MIN), size * set.resolution, qint64(INT_MAX));
        d->clusterSize = qint32(size);
    }
}

VMPMap *DocVMR::resampleMapToDisplay(const float *values, int interpolate, const QString &name,
                                     qint32 mapType)
{
    if (!v6Maps || !v6Maps->boxFits()) return nullptr;
    const DocVMPv6 &set = *v6Maps;
    // Only voxels of the volume are ever drawn: the display map covers the
    // part of the box inside the volume, whatever framing cube the volume's
    // header claims, and a box wholly outside it gives none.
    const DisplayGeometry g(set, *this);
    if (g.empty()) return nullptr;
    const qint32 box[6] = {qint32(g.x.from), qint32(g.x.to),   qint32(g.y.from),
                           qint32(g.y.to),   qint32(g.z.from), qint32(g.z.to)};
    if (!displayMaps) {
        displayMaps = new DocVMP(this);
        displayMaps->xStart = box[0];
        displayMaps->xEnd = box[1];
        displayMaps->yStart = box[2];
        displayMaps->yEnd = box[3];
        displayMaps->zStart = box[4];
        displayMaps->zEnd = box[5];
        displayMaps->resolution = 1;
    } else if (displayMaps->xStart != box[0] || displayMaps->xEnd != box[1] ||
               displayMaps->yStart != box[2] || displayMaps->yEnd != box[3] ||
               displayMaps->zStart != box[4] || displayMaps->zEnd != box[5] ||
               displayMaps->resolution != 1) {
        // Its maps cover another box: a map of this one cannot join them.
        return nullptr;
    }

    auto *map = new VMPMap(displayMaps);
    map->values =
        static_cast<float *>(std::calloc(size_t(g.dx * g.dy * g.z.extent()), sizeof(float)));
    if (!map->values) std::exit(1);
    map->name = name;
    map->mapType = mapType;
    displayMaps->maps.append(map);
    // A map voxel wider than any 16-bit volume or framing cube is never in
    // a file's box; the exact sums below assume it.
    if (!values || g.ex == 0 || g.ey == 0 || g.ez == 0 || set.resolution > 65535) return map;

    const bool lagMap = mapType == 3;
    if (interpolate == 0) {
        PaddedGrid<float> grid(g.ex, g.ey, g.ez);
        if (lagMap)
            grid.fill(values, 0.0f, [](float v) { return v - std::trunc(v); });
        else
            grid.fill(values, 0.0f, [](float v) { return v; });
        resampleNearest(g, grid, map->values);
    } else if (lagMap) {
        if (set.resolution <= 1024)
            resampleLags<qint64>(g, values, map->values);
        else
            resampleLags<__int128>(g, values, map->values);
    } else if (set.resolution <= 255) {
        resampleValues<float>(g, values, map->values);
    } else {
        resampleValues<double>(g, values, map->values);
    }
    return map;
}
