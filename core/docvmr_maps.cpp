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
#include <vector>

namespace {

// A float block on the C heap; memory that cannot be had ends the process
// with exit code 1, as for every map.
struct FloatBlock
{
    explicit FloatBlock(qint64 n)
        : data(static_cast<float *>(std::calloc(size_t(qMax<qint64>(n, 1)), sizeof(float))))
    {
        if (!data) std::exit(1);
    }
    ~FloatBlock() { std::free(data); }
    FloatBlock(const FloatBlock &) = delete;
    FloatBlock &operator=(const FloatBlock &) = delete;
    float *data;
};

// One quantity of the source grid with a layer of `pad` after the last map
// voxel on each axis, so that every sample beyond the grid reads the pad
// without a test.
struct PaddedGrid
{
    PaddedGrid(qint64 ex, qint64 ey, qint64 ez)
        : px(ex + 1), py(ey + 1), pz(ez + 1), block(px * py * pz)
    {
    }
    float *row(qint64 j, qint64 k) const { return block.data + (k * py + j) * px; }

    // Fills the grid with f(value) and the pad layers with pad.
    template <typename F> void fill(const float *values, float pad, F f)
    {
        const qint64 ex = px - 1, ey = py - 1, ez = pz - 1;
        for (qint64 k = 0; k < pz; ++k) {
            for (qint64 j = 0; j < py; ++j) {
                float *dst = row(j, k);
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
    FloatBlock block;
};

// Where the display voxels along one axis sample the source grid: the
// source position of display voxel a is a / r, computed for each voxel (a
// step of 1 / r added up would drift). Indices beyond the grid point at the
// pad layer.
struct AxisSamples
{
    AxisSamples(qint64 span, qint64 extent, qint32 r)
        : nearest(size_t(span)), lower(size_t(span)), upper(size_t(span)),
          lowerWeight(size_t(span)), upperWeight(size_t(span))
    {
        for (qint64 a = 0; a < span; ++a) {
            const double f = double(a) / r;
            const qint64 i = qint64(f);
            const double d = f - double(i);
            nearest[a] = qint32(qMin(qint64(f + 0.5), extent)); // halves round up
            lower[a] = qint32(qMin(i, extent));
            upper[a] = qint32(qMin(i + 1, extent));
            lowerWeight[a] = float(1.0 - d);
            upperWeight[a] = float(d);
        }
    }
    std::vector<qint32> nearest, lower, upper;
    std::vector<float> lowerWeight, upperWeight;
};

// Everything a resampling pass needs about the box.
struct DisplayGeometry
{
    qint64 spanX, spanY, spanZ; // display voxels that get a value per axis
    qint64 ex, ey, ez;          // source extents
    qint64 dx, dy;              // display extents of the first two axes
    qint32 resolution;
};

void resampleNearest(const DisplayGeometry &g, const PaddedGrid &grid, float *out)
{
    const AxisSamples sx(g.spanX, g.ex, g.resolution);
    const AxisSamples sy(g.spanY, g.ey, g.resolution);
    const AxisSamples sz(g.spanZ, g.ez, g.resolution);
    const qint32 *ix = sx.nearest.data();
    for (qint64 c = 0; c < g.spanZ; ++c) {
        if (sz.nearest[c] == g.ez) continue; // beyond the grid: stays 0
        for (qint64 b = 0; b < g.spanY; ++b) {
            if (sy.nearest[b] == g.ey) continue;
            const float *src = grid.row(sy.nearest[b], sz.nearest[c]);
            float *dst = out + (c * g.dy + b) * g.dx;
            for (qint64 a = 0; a < g.spanX; ++a)
                dst[a] = src[ix[a]];
        }
    }
}

// Blends grid rows along z, then along y, into one row per display row of
// every quantity, and hands each row to voxels(rows, dst).
template <int N, typename Voxels>
void resampleTrilinear(const DisplayGeometry &g, const PaddedGrid *const (&grids)[N], float *out,
                       Voxels voxels)
{
    const AxisSamples sy(g.spanY, g.ey, g.resolution);
    const AxisSamples sz(g.spanZ, g.ez, g.resolution);
    const qint64 px = g.ex + 1, py = g.ey + 1;
    FloatBlock planes(N * px * py);
    FloatBlock rows(N * px);
    for (qint64 c = 0; c < g.spanZ; ++c) {
        const qint64 k0 = sz.lower[c], k1 = sz.upper[c];
        const float wz0 = sz.lowerWeight[c], wz1 = sz.upperWeight[c];
        for (int q = 0; q < N; ++q) {
            float *plane = planes.data + q * px * py;
            for (qint64 j = 0; j < py; ++j) {
                const float *r0 = grids[q]->row(j, k0);
                const float *r1 = grids[q]->row(j, k1);
                float *dst = plane + j * px;
                for (qint64 i = 0; i < px; ++i)
                    dst[i] = wz0 * r0[i] + wz1 * r1[i];
            }
        }
        for (qint64 b = 0; b < g.spanY; ++b) {
            const qint64 j0 = sy.lower[b], j1 = sy.upper[b];
            const float wy0 = sy.lowerWeight[b], wy1 = sy.upperWeight[b];
            for (int q = 0; q < N; ++q) {
                const float *r0 = planes.data + q * px * py + j0 * px;
                const float *r1 = planes.data + q * px * py + j1 * px;
                float *dst = rows.data + q * px;
                for (qint64 i = 0; i < px; ++i)
                    dst[i] = wy0 * r0[i] + wy1 * r1[i];
            }
            voxels(rows.data, out + (c * g.dy + b) * g.dx);
        }
    }
}

// W is the weight of the corners whose value is 0 (or that lie beyond the
// grid): from one half on the voxel is 0, otherwise the other corners'
// weights are renormalised.
void blendValueRow(const AxisSamples &sx, qint64 n, qint64 px, const float *rows, float *dst)
{
    VectorLoops::active().blendValueRow(rows, rows + px, sx.lower.data(), sx.upper.data(),
                                        sx.lowerWeight.data(), sx.upperWeight.data(), dst,
                                        size_t(n));
}

// Lag maps: the lag (the integer part's size) and the fraction are blended
// apart; the sign travels with the fraction. A lag that is not finite or
// does not fit an int gives a value that is not a number, which no
// threshold passes.
void blendLagRow(const AxisSamples &sx, qint64 n, qint64 px, const float *rows, float *dst)
{
    const float *lag = rows, *fraction = rows + px, *zero = rows + 2 * px;
    const qint32 *lo = sx.lower.data(), *up = sx.upper.data();
    const float *w0 = sx.lowerWeight.data(), *w1 = sx.upperWeight.data();
    for (qint64 a = 0; a < n; ++a) {
        const float w = w0[a] * zero[lo[a]] + w1[a] * zero[up[a]];
        if (w >= 0.5f) {
            dst[a] = 0.0f;
            continue;
        }
        const float rest = 1.0f - w;
        const double l = double(w0[a] * lag[lo[a]] + w1[a] * lag[up[a]]) / rest + 0.5;
        const float f = (w0[a] * fraction[lo[a]] + w1[a] * fraction[up[a]]) / rest;
        if (!(l < 2147483648.0)) {
            dst[a] = std::nanf("");
            continue;
        }
        const float whole = float(qint32(l)); // l >= 0.5: truncation rounds half up
        dst[a] = f >= 0.0f ? whole + f : f - whole;
    }
}

float isZero(float v)
{
    return v == 0.0f ? 1.0f : 0.0f;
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
    if (!v6Maps || !v6Maps->displayBoxFits()) return nullptr;
    const DocVMPv6 &set = *v6Maps;
    if (!displayMaps) {
        displayMaps = new DocVMP(this);
        displayMaps->xStart = set.xStart;
        displayMaps->xEnd = set.xEnd;
        displayMaps->yStart = set.yStart;
        displayMaps->yEnd = set.yEnd;
        displayMaps->zStart = set.zStart;
        displayMaps->zEnd = set.zEnd;
        displayMaps->resolution = 1;
    } else if (displayMaps->xStart != set.xStart || displayMaps->xEnd != set.xEnd ||
               displayMaps->yStart != set.yStart || displayMaps->yEnd != set.yEnd ||
               displayMaps->zStart != set.zStart || displayMaps->zEnd != set.zEnd ||
               displayMaps->resolution != 1) {
        // Its maps cover another box: a map of this one cannot join them.
        return nullptr;
    }

    DisplayGeometry g;
    g.spanX = qint64(set.xEnd) - set.xStart;
    g.spanY = qint64(set.yEnd) - set.yStart;
    g.spanZ = qint64(set.zEnd) - set.zStart;
    g.ex = set.extentX();
    g.ey = set.extentY();
    g.ez = set.extentZ();
    g.dx = g.spanX + 1;
    g.dy = g.spanY + 1;
    g.resolution = set.resolution;

    auto *map = new VMPMap(displayMaps);
    map->values =
        static_cast<float *>(std::calloc(size_t(g.dx * g.dy * (g.spanZ + 1)), sizeof(float)));
    if (!map->values) std::exit(1);
    map->name = name;
    map->mapType = mapType;
    displayMaps->maps.append(map);
    if (!values || g.ex == 0 || g.ey == 0 || g.ez == 0) return map;

    const bool lagMap = mapType == 3;
    if (interpolate == 0) {
        PaddedGrid grid(g.ex, g.ey, g.ez);
        if (lagMap)
            grid.fill(values, 0.0f, [](float v) { return v - std::trunc(v); });
        else
            grid.fill(values, 0.0f, [](float v) { return v; });
        resampleNearest(g, grid, map->values);
        return map;
    }

    const AxisSamples sx(g.spanX, g.ex, g.resolution);
    const qint64 px = g.ex + 1;
    PaddedGrid zero(g.ex, g.ey, g.ez);
    zero.fill(values, 1.0f, isZero); // corners beyond the grid count as 0
    if (!lagMap) {
        PaddedGrid value(g.ex, g.ey, g.ez);
        value.fill(values, 0.0f, [](float v) { return v; });
        const PaddedGrid *grids[2] = {&value, &zero};
        resampleTrilinear(g, grids, map->values, [&](const float *rows, float *dst) {
            blendValueRow(sx, g.spanX, px, rows, dst);
        });
    } else {
        PaddedGrid lag(g.ex, g.ey, g.ez);
        lag.fill(values, 0.0f, [](float v) { return std::fabs(std::trunc(v)); });
        PaddedGrid fraction(g.ex, g.ey, g.ez);
        fraction.fill(values, 0.0f, [](float v) { return v - std::trunc(v); });
        const PaddedGrid *grids[3] = {&lag, &fraction, &zero};
        resampleTrilinear(g, grids, map->values, [&](const float *rows, float *dst) {
            blendLagRow(sx, g.spanX, px, rows, dst);
        });
    }
    return map;
}
