#include "volumemapoverlay.h"

#include "docvmp.h"
#include "docvmr.h"
#include "lxmath.h"
#include "slicetilelayout.h"
#include "vectorloops.h"
#include "vmpmap.h"
#include "volumecolortable.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// The positive ramp of the table starts here, the negative one 10 further.
constexpr int PositiveRamp = 226;

// Each channel from a to b at t, truncated.
void lerp(const MapColor &a, const MapColor &b, float t, int out[3])
{
    out[0] = int(float(b.red) * t + float(a.red) * (1.0f - t));
    out[1] = int(float(b.green) * t + float(a.green) * (1.0f - t));
    out[2] = int(float(b.blue) * t + float(a.blue) * (1.0f - t));
}

// c with weight w over the voxel's own colour, truncated.
void blend(int c[3], float w, const int own[3])
{
    for (int k = 0; k < 3; ++k)
        c[k] = int(float(c[k]) * w + float(own[k]) * (1.0f - w));
}

// A map colour as an opaque pixel, channels kept in 0..255; 0 is no colour.
inline QRgb packed(const int c[3])
{
    return qRgb(std::clamp(c[0], 0, 255), std::clamp(c[1], 0, 255), std::clamp(c[2], 0, 255));
}

inline QRgb packed(const unsigned char *entry)
{
    return qRgb(entry[0], entry[1], entry[2]);
}

constexpr QRgb NoColor = 0;

// Per tile (sagittal, coronal, transversal): the axis through the cross,
// then the axis along the tile's rows of values and the axis across them.
constexpr int TileAxes[3][3] = {{2, 0, 1}, {0, 1, 2}, {1, 0, 2}};

} // namespace

bool VolumeMapOverlay::beginPicture(DocVMR *volume, const VolumeColorTable &table, int crossX,
                                    int crossY, int crossZ)
{
    m_layers.clear();
    DocVMP *set = volume ? volume->displayMaps : nullptr;
    if (!set || set->maps.isEmpty() || set->selectedCount <= 0) return false;
    m_dim[0] = volume->dimX, m_dim[1] = volume->dimY, m_dim[2] = volume->dimZ;
    m_cross[0] = crossX, m_cross[1] = crossY, m_cross[2] = crossZ;

    // Entries beyond the list of selected maps select nothing.
    const int selected = qMin(set->selectedCount, qint32(set->selectedMaps.size()));
    if (selected <= 0) return false;
    for (int k = 0; k < 3; ++k) {
        QVector<int> &buffer = mapColorBuffers[k];
        if (buffer.isEmpty()) buffer.resize(10);
        if (selected > buffer.size()) buffer.resize(selected);
        m_buffers[k] = buffer.data();
    }
    m_start[0] = set->xStart, m_end[0] = set->xEnd;
    m_start[1] = set->yStart, m_end[1] = set->yEnd;
    m_start[2] = set->zStart, m_end[2] = set->zEnd;
    m_stride[1] = qint64(m_end[0]) - m_start[0] + 1;
    m_stride[2] = m_stride[1] * (qint64(m_end[1]) - m_start[1] + 1);

    // Buffer entry i belongs to the i-th map taken; an entry that names no
    // map, or a map without values, colours nothing.
    for (int i = 0; i < selected; ++i) {
        const qint32 index = set->selectedMaps.at(i);
        VMPMap *m = index >= 0 && index < set->maps.size() ? set->maps.at(index) : nullptr;
        if (!m || !m->values) continue;
        Layer l;
        l.map = m;
        l.values = m->values;
        l.lower = m->lowerThreshold;
        l.upper = m->upperThreshold;
        l.positive = m->signMode == 1 || m->signMode == 3;
        l.negative = m->signMode == 2 || m->signMode == 3;
        l.aboveUpper = m->showAboveUpper;
        l.lagMap = m->mapType == 3;
        l.byLag = l.lagMap && !m->showLagValues;
        l.ownColors = m->useOwnColors;
        l.lagDiv = qMax<qint64>(qint64(m->lagCount) - 1, 1);
        l.minLag = m->minLag;
        l.maxLag = m->maxLag;
        l.opacity = m->opacity;
        l.clusterCheck = m->clusterCheck;
        l.clusterSize = m->clusterSize;
        l.positiveMin = m->positiveMinColor;
        l.positiveMax = m->positiveMaxColor;
        l.negativeMin = m->negativeMinColor;
        l.negativeMax = m->negativeMaxColor;
        for (int k = 0; k < 20; ++k)
            l.ramp[k] = packed(table.entries[PositiveRamp + k]);
        m_layers.push_back(l);
    }
    m_voxelValues.resize(m_layers.size());
    m_rowBases.resize(m_layers.size());
    m_verdicts.resize(m_layers.size());
    for (SliceClusterVerdicts &v : m_verdicts)
        v.reset(volume->dimX, volume->dimY, volume->dimZ, crossX, crossY, crossZ);

    // Slabs read from other maps, another box or another volume are of no use.
    std::vector<const float *> maps;
    for (const Layer &l : m_layers)
        maps.push_back(l.values);
    const qint32 box[6] = {m_start[0], m_end[0], m_start[1], m_end[1], m_start[2], m_end[2]};
    if (maps != m_slabMaps || !std::equal(box, box + 6, m_slabBox) ||
        !std::equal(m_dim, m_dim + 3, m_slabDim)) {
        forgetMaps();
        m_slabMaps = maps;
        std::copy(box, box + 6, m_slabBox);
        std::copy(m_dim, m_dim + 3, m_slabDim);
    }
    return true;
}

void VolumeMapOverlay::forgetMaps()
{
    m_slab = PlaneSlab();
    for (TileColors &kept : m_tileColors)
        kept.plane = -1;
    m_slabMaps.clear();
}

bool VolumeMapOverlay::sameColors(const std::vector<Layer> &a, const std::vector<Layer> &b)
{
    const auto same = [](const Layer &p, const Layer &q) {
        return p.map == q.map && p.values == q.values && p.lower == q.lower && p.upper == q.upper &&
               p.positive == q.positive && p.negative == q.negative &&
               p.aboveUpper == q.aboveUpper && p.lagMap == q.lagMap && p.byLag == q.byLag &&
               p.ownColors == q.ownColors && p.lagDiv == q.lagDiv && p.minLag == q.minLag &&
               p.maxLag == q.maxLag && p.opacity == q.opacity && p.clusterCheck == q.clusterCheck &&
               p.clusterSize == q.clusterSize && p.positiveMin == q.positiveMin &&
               p.positiveMax == q.positiveMax && p.negativeMin == q.negativeMin &&
               p.negativeMax == q.negativeMax && std::equal(p.ramp, p.ramp + 20, q.ramp);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

void VolumeMapOverlay::mapColorsAtVoxel(int x, int y, int z, int &red, int &green, int &blue)
{
    if (mapColorBuffers[0].isEmpty() || m_layers.empty() || x < m_start[0] || x > m_end[0] ||
        y < m_start[1] || y > m_end[1] || z < m_start[2] || z > m_end[2]) {
        red = -1;
        return;
    }
    const qint64 index = (qint64(x) - m_start[0]) + (qint64(y) - m_start[1]) * m_stride[1] +
                         (qint64(z) - m_start[2]) * m_stride[2];
    for (size_t i = 0; i < m_layers.size(); ++i)
        m_voxelValues[i] = m_layers[i].values[index];
    colorsOfValues(m_voxelValues.data(), x, y, z, red, green, blue);
}

Q_ALWAYS_INLINE void VolumeMapOverlay::colorsOfValues(const float *values, int x, int y, int z,
                                                      int &red, int &green, int &blue)
{
    const int own[3] = {red, green, blue};
    int sum[3] = {0, 0, 0}, count = 0;
    int *const *buffers = m_buffers;
    const int layers = int(m_layers.size());
    for (int i = 0; i < layers; ++i) {
        const QRgb c = colorFromLayer(i, m_layers[size_t(i)], values[i], x, y, z, own);
        if (c == NoColor) {
            buffers[0][i] = -1;
            continue;
        }
        buffers[0][i] = qRed(c), buffers[1][i] = qGreen(c), buffers[2][i] = qBlue(c);
        sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c);
        ++count;
    }
    if (count == 0) {
        red = -1;
    } else if (count == 1) {
        red = sum[0], green = sum[1], blue = sum[2];
    } else {
        // The rounded mean; channels of 0..255 stay there.
        red = int(double(sum[0]) / count + 0.5);
        green = int(double(sum[1]) / count + 0.5);
        blue = int(double(sum[2]) / count + 0.5);
    }
}

Q_ALWAYS_INLINE bool VolumeMapOverlay::mayColor(const Layer &layer, float v)
{
    // A lag map's value loses its lag before the tests.
    return layer.lagMap || (layer.positive && v >= layer.lower) ||
           (layer.negative && -v > layer.lower);
}

Q_ALWAYS_INLINE int VolumeMapOverlay::mayColorCount(const Layer &layer, const float *v, size_t n)
{
    // The tests of mayColor as limits, so that a full block becomes a
    // vector loop: a sign that is not shown has a limit no number passes
    // (but infinity, which then only costs the exact test).
    const float infinity = std::numeric_limits<float>::infinity();
    const float positive = layer.lagMap ? -infinity : (layer.positive ? layer.lower : infinity);
    const float negative = layer.negative ? layer.lower : infinity;
    int count = 0;
    if (n == ScanBlock) {
        for (size_t k = 0; k < ScanBlock; ++k)
            count += int(v[k] >= positive) | int(-v[k] > negative);
    } else {
        for (size_t k = 0; k < n; ++k)
            count += int(v[k] >= positive) | int(-v[k] > negative);
    }
    return count;
}

void VolumeMapOverlay::paintPlanes(QImage &picture, const SliceTileLayout &layout)
{
    if (m_layers.empty() || mapColorBuffers[0].isEmpty() || layout.isEmpty() ||
        picture.width() != layout.pictureSize() || picture.height() != layout.pictureSize() ||
        picture.format() != QImage::Format_RGB32 || layout.dimX != m_dim[0] ||
        layout.dimY != m_dim[1] || layout.dimZ != m_dim[2])
        return;
    // The voxels of the box inside the volume.
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = qMax(m_start[axis], 0);
        hi[axis] = qMin(m_end[axis], m_dim[axis] - 1);
    }
    QRgb *pixels = reinterpret_cast<QRgb *>(picture.bits());
    const qsizetype pixelsPerLine = picture.bytesPerLine() / qsizetype(sizeof(QRgb));
    const auto pixelOffset = [&](int tile, const int at[3]) {
        int ix, iy;
        layout.pixelOfVoxel(tile, at[0], at[1], at[2], ix, iy);
        return iy * pixelsPerLine + ix;
    };
    const size_t layers = m_layers.size();
    float *voxelValues = m_voxelValues.data();
    // One map of table colours, without blending, cluster check or lags:
    // its colour follows from the value alone.
    const Layer &first = m_layers.front();
    const bool plain = layers == 1 && !first.lagMap && !first.ownColors &&
                       !(first.opacity < 1.0f) && !first.clusterCheck;
    const VectorLoops::RampTest test{first.lower, first.upper, first.positive, first.negative,
                                     first.aboveUpper};
    const VectorLoops &loops = VectorLoops::active();

    for (int tile = 0; tile < 3; ++tile) {
        const int f = TileAxes[tile][0], u = TileAxes[tile][1], v = TileAxes[tile][2];
        const int c = m_cross[f];
        if (c < lo[f] || c > hi[f] || lo[u] > hi[u] || lo[v] > hi[v]) continue;
        // A plane that did not move, under maps that did not change, takes
        // the colours it had.
        TileColors &kept = m_tileColors[tile];
        if (kept.plane == c && sameColors(kept.layers, m_layers)) {
            kept.paint(pixels);
            continue;
        }
        kept.plane = -1;
        kept.count = 0;

        // The tile's rows of values: straight from the maps where they run
        // along the maps' rows, else from the slab of planes read for them.
        const size_t length = size_t(hi[u] - lo[u] + 1);
        const size_t area = length * size_t(hi[v] - lo[v] + 1);
        const float **bases = m_rowBases.data();
        qint64 rowStride;
        if (u == 0) {
            const qint64 start = (qint64(c) - m_start[f]) * m_stride[f] +
                                 (qint64(lo[v]) - m_start[v]) * m_stride[v] + (lo[0] - m_start[0]);
            for (size_t i = 0; i < layers; ++i)
                bases[i] = m_layers[i].values + start;
            rowStride = m_stride[v];
        } else {
            if ((c < m_slab.first || c > m_slab.last) && !fillSlab(c, lo, hi)) {
                paintPlaneDirectly(picture, layout, tile, lo, hi);
                continue;
            }
            for (size_t i = 0; i < layers; ++i)
                bases[i] = m_slab.plane(i, c);
            rowStride = qint64(length);
        }
        // The colours are gathered in the order the values are read and
        // kept in picture order; table colours alone are painted from there.
        TileColors &fresh = m_freshColors;
        fresh.count = 0;
        if (fresh.offsets.size() < area) {
            fresh.offsets.resize(area);
            fresh.colors.resize(area);
            fresh.alongs.resize(area);
        }
        if (m_entries.size() < length) m_entries.resize(length);
        quint32 *keptOffsets = fresh.offsets.data();
        QRgb *keptColors = fresh.colors.data();
        quint32 *keptAlongs = fresh.alongs.data();

        // Where the tile's voxels land in the picture: its first voxel, and
        // a step along and across its rows.
        int at[3];
        at[f] = c, at[u] = lo[u], at[v] = lo[v];
        const qsizetype origin = pixelOffset(tile, at);
        ++at[u];
        const qsizetype along = pixelOffset(tile, at) - origin;
        --at[u], ++at[v];
        const qsizetype across = pixelOffset(tile, at) - origin;

        for (int b = lo[v]; b <= hi[v]; ++b) {
            at[v] = b;
            const qint64 row = (b - lo[v]) * rowStride;
            const qsizetype rowPixel = origin + (b - lo[v]) * across;
            // Rows far apart in the maps are asked for a few rows ahead.
            if (b + 4 <= hi[v] && rowStride > qint64(length)) {
                for (size_t i = 0; i < layers; ++i)
                    for (size_t k = 0; k < length; k += 16)
                        __builtin_prefetch(bases[i] + row + 4 * rowStride + qint64(k));
            }
            if (plain) {
                // The table entries of the row's shown values at once.
                quint32 *places = keptAlongs + fresh.count;
                const size_t shown =
                    loops.rampEntries(bases[0] + row, length, test, places, m_entries.data());
                for (size_t k = 0; k < shown; ++k) {
                    keptOffsets[fresh.count + k] = quint32(rowPixel + qsizetype(places[k]) * along);
                    keptColors[fresh.count + k] = first.ramp[m_entries[k]];
                }
                fresh.count += shown;
                continue;
            }
            for (size_t a0 = 0; a0 < length; a0 += ScanBlock) {
                // Runs of values that no map lets through are passed over
                // a block at a time.
                const size_t n = qMin(ScanBlock, length - a0);
                int candidates = 0;
                for (size_t i = 0; i < layers && candidates == 0; ++i)
                    candidates = mayColorCount(m_layers[i], bases[i] + row + a0, n);
                if (candidates == 0) continue;
                for (size_t a = a0; a < a0 + n; ++a) {
                    bool may = false;
                    for (size_t i = 0; i < layers; ++i) {
                        voxelValues[i] = bases[i][row + qint64(a)];
                        may = may || mayColor(m_layers[i], voxelValues[i]);
                    }
                    if (!may) continue;
                    at[u] = lo[u] + int(a);
                    const qsizetype offset = rowPixel + qsizetype(a) * along;
                    const QRgb own = pixels[offset];
                    int red = qRed(own), green = qGreen(own), blue = qBlue(own);
                    colorsOfValues(voxelValues, at[0], at[1], at[2], red, green, blue);
                    if (red < 0) continue;
                    // Painted at once: the pixel was just read.
                    pixels[offset] = qRgb(red, green, blue);
                    keptOffsets[fresh.count] = quint32(offset);
                    keptColors[fresh.count] = pixels[offset];
                    keptAlongs[fresh.count] = quint32(a);
                    ++fresh.count;
                }
            }
        }
        if (along < across) {
            std::swap(kept, fresh);
        } else {
            fresh.sortAlong(length, kept);
        }
        if (plain) kept.paint(pixels);
        kept.plane = c;
        kept.layers = m_layers;
    }
}

void VolumeMapOverlay::TileColors::paint(QRgb *pixels) const
{
    const quint32 *at = offsets.data();
    const QRgb *c = colors.data();
    for (size_t k = 0; k < count; ++k)
        pixels[at[k]] = c[k];
}

void VolumeMapOverlay::TileColors::sortAlong(size_t length, TileColors &out)
{
    // Picture rows are written one after the other rather than a pixel of
    // each in turn, which costs a cache line per pixel.
    starts.assign(length + 1, 0);
    quint32 *start = starts.data();
    const quint32 *along = alongs.data();
    for (size_t k = 0; k < count; ++k)
        ++start[along[k] + 1];
    for (size_t a = 1; a <= length; ++a)
        start[a] += start[a - 1];
    if (out.offsets.size() < count) {
        out.offsets.resize(count);
        out.colors.resize(count);
    }
    quint32 *outOffsets = out.offsets.data();
    QRgb *outColors = out.colors.data();
    for (size_t k = 0; k < count; ++k) {
        const quint32 to = start[along[k]]++;
        outOffsets[to] = offsets[k];
        outColors[to] = colors[k];
    }
    out.count = count;
}

bool VolumeMapOverlay::fillSlab(int x, const int lo[3], const int hi[3])
{
    // Each value read along x brings the next ones in x with it: keep the
    // planes of up to 16 of them, within 4 M values in all. The planes lie
    // a little more than a plane apart, so that the 16 written side by side
    // do not share cache sets.
    const size_t length = size_t(hi[1] - lo[1] + 1);
    const size_t area = length * size_t(hi[2] - lo[2] + 1);
    const size_t spacing = area + 16;
    const int width = int(qBound<size_t>(1, (size_t(1) << 22) / (spacing * m_layers.size()), 16));
    PlaneSlab &slab = m_slab;
    slab.first = lo[0] + (x - lo[0]) / width * width;
    slab.last = qMin(slab.first + width - 1, hi[0]);
    slab.spacing = spacing;
    slab.planes = size_t(slab.last - slab.first + 1);
    try {
        slab.values.resize(m_layers.size() * slab.planes * spacing);
    } catch (const std::bad_alloc &) {
        slab = PlaneSlab();
        return false;
    }
    // Read in the values' own order, written plane by plane (y along the
    // rows, z across them).
    for (size_t i = 0; i < m_layers.size(); ++i) {
        const float *values = m_layers[i].values;
        float *out = slab.values.data() + i * slab.planes * spacing;
        for (int z = lo[2]; z <= hi[2]; ++z) {
            for (int y = lo[1]; y <= hi[1]; ++y) {
                const float *src = values + (qint64(z) - m_start[2]) * m_stride[2] +
                                   (qint64(y) - m_start[1]) * m_stride[1] +
                                   (qint64(slab.first) - m_start[0]);
                float *dst = out + size_t(z - lo[2]) * length + size_t(y - lo[1]);
                // The rows lie far apart: ask for the row some rows ahead.
                __builtin_prefetch(src + 16 * m_stride[1]);
                for (size_t p = 0; p < slab.planes; ++p)
                    dst[p * spacing] = src[p];
            }
        }
    }
    return true;
}

void VolumeMapOverlay::paintPlaneDirectly(QImage &picture, const SliceTileLayout &layout, int tile,
                                          const int lo[3], const int hi[3])
{
    const int f = TileAxes[tile][0], u = TileAxes[tile][1], v = TileAxes[tile][2];
    uchar *bits = picture.bits();
    int at[3];
    at[f] = m_cross[f];
    // Colours made here are not kept.
    for (at[v] = lo[v]; at[v] <= hi[v]; ++at[v]) {
        for (at[u] = lo[u]; at[u] <= hi[u]; ++at[u]) {
            int ix, iy;
            layout.pixelOfVoxel(tile, at[0], at[1], at[2], ix, iy);
            QRgb &pixel = reinterpret_cast<QRgb *>(bits + iy * picture.bytesPerLine())[ix];
            int red = qRed(pixel), green = qGreen(pixel), blue = qBlue(pixel);
            mapColorsAtVoxel(at[0], at[1], at[2], red, green, blue);
            if (red >= 0) pixel = qRgb(red, green, blue);
        }
    }
}

Q_ALWAYS_INLINE float VolumeMapOverlay::position(const Layer &layer, float value)
{
    // Thresholds of no width: at or above them is the top of the range.
    if (layer.upper == layer.lower) return value >= layer.upper ? 1.0f : 0.0f;
    return (value - layer.lower) / (layer.upper - layer.lower);
}

bool VolumeMapOverlay::clusterLargeEnough(int i, const Layer &layer, int x, int y, int z)
{
    if (rememberClusterVerdicts) return m_verdicts[size_t(i)].verdict(*layer.map, x, y, z);
    return layer.map->checkClusterSize(x, y, z, false, false);
}

Q_ALWAYS_INLINE QRgb VolumeMapOverlay::colorFromLayer(int i, const Layer &layer, float v, int x,
                                                      int y, int z, const int own[3])
{
    // The cluster check is asked at most once per voxel: both signs would
    // get the same answer.
    int cluster = layer.clusterCheck ? -1 : 1;
    auto largeEnough = [&] {
        if (cluster < 0) cluster = clusterLargeEnough(i, layer, x, y, z) ? 1 : 0;
        return cluster == 1;
    };

    QRgb color = NoColor;
    if (layer.positive) {
        qint64 lag = 0;
        if (layer.lagMap) {
            // The lag is the integer part; one that does not fit an int
            // lies beyond every lag range.
            if (!(std::fabs(v) < 2147483648.0f)) return NoColor;
            const float whole = std::trunc(v);
            lag = qAbs(qint64(whole));
            v -= whole;
            if (lag < layer.minLag || lag > layer.maxLag) return NoColor;
        }
        const bool passes =
            layer.aboveUpper ? v >= layer.lower : v >= layer.lower && v <= layer.upper;
        if (passes) {
            if (!largeEnough()) return NoColor;
            if (!layer.byLag) {
                color = valueColor(layer, v, false, own);
            } else if (!layer.ownColors) {
                // A lag beyond lagCount - 1 stays on the last entry.
                const int k = int(qMin<qint64>(19, 19 * lag / layer.lagDiv));
                color = layer.ramp[k];
            } else {
                int c[3];
                lerp(layer.positiveMin, layer.positiveMax,
                     lx::clampUnit(float(lag) / float(layer.lagDiv)), c);
                if (layer.opacity < 1.0f) {
                    float w = lx::clampUnit(layer.opacity);
                    if (w == 0.0f) w = lx::clampUnit(position(layer, v));
                    blend(c, w, own);
                }
                color = packed(c);
            }
        }
    }

    if (layer.negative) {
        const float nv = -v;
        const bool passes =
            layer.aboveUpper ? nv > layer.lower : nv > layer.lower && nv <= layer.upper;
        // A map coloured by lag has no negative colours.
        if (passes && !layer.byLag && largeEnough()) color = valueColor(layer, nv, true, own);
    }
    return color;
}

Q_ALWAYS_INLINE QRgb VolumeMapOverlay::valueColor(const Layer &layer, float value, bool negative,
                                                  const int own[3])
{
    const float t = lx::clampUnit(position(layer, value));
    if (!layer.ownColors && !(layer.opacity < 1.0f))
        return layer.ramp[negative ? 10 + lx::tableIndex(t, 9) : lx::tableIndex(t, 9)];
    int c[3];
    if (!layer.ownColors) {
        const QRgb e = layer.ramp[negative ? 10 + lx::tableIndex(t, 9) : lx::tableIndex(t, 9)];
        c[0] = qRed(e), c[1] = qGreen(e), c[2] = qBlue(e);
    } else {
        lerp(negative ? layer.negativeMin : layer.positiveMin,
             negative ? layer.negativeMax : layer.positiveMax, t, c);
    }
    if (layer.opacity < 1.0f)
        blend(c, layer.opacity == -1.0f ? t : lx::clampUnit(layer.opacity), own);
    return packed(c);
}
