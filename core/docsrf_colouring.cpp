// Colouring a mesh from its selected surface maps, and the filter that
// removes small clusters of coloured vertices.

#include "docsrf.h"

#include "docsmp.h"
#include "lxmath.h"
#include "lxstcore.h"
#include "smpmap.h"
#include "srfneighbors.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

// Marks a working-array entry of a vertex that a map does not colour.
constexpr VertexColorCode NotColored = -1;

using lx::clampUnit;
using lx::tableIndex;

// The colouring of one map: its settings, read once per call.
class MapColoring
{
public:
    MapColoring(const SMPMap &map, const DocSRF &mesh)
        : m_map(map), m_mesh(mesh), m_table(mesh.core->mapColorTable), m_lower(map.lowerThreshold),
          m_upper(map.upperThreshold), m_range(map.upperThreshold - map.lowerThreshold),
          m_blend(map.useOwnColors && map.opacity < 1.0f && mesh.savedColorCodes),
          m_weight(clampUnit(map.opacity))
    {
    }

    // Where a value lies between the thresholds: 0 at the lower, 1 at the
    // upper one. With equal thresholds a value at or above them is at 1.
    float position(float x) const
    {
        if (m_range == 0.0f) return x >= m_upper ? 1.0f : 0.0f;
        return (x - m_lower) / m_range;
    }

    VertexColorCode byValue(qint32 v, float x, bool negative) const
    {
        const float p = position(x);
        if (!m_map.useOwnColors) {
            const unsigned char *c = m_table[(negative ? 10 : 0) + tableIndex(p, 9)];
            return VertexColor::packed(c[0], c[1], c[2]);
        }
        const MapColor &lo = negative ? m_map.negativeMinColor : m_map.positiveMinColor;
        const MapColor &hi = negative ? m_map.negativeMaxColor : m_map.positiveMaxColor;
        return ownColor(v, lo, hi, clampUnit(p), p);
    }

    // A lag map's colour by the lag; fraction is the value without its lag.
    VertexColorCode byLag(qint32 v, int lag, float fraction) const
    {
        // With fewer than two lags there is no range: every lag is at its start.
        const float q = m_map.lagCount > 1 ? float(lag) / float(m_map.lagCount - 1) : 0.0f;
        if (!m_map.useOwnColors) {
            const unsigned char *c = m_table[tableIndex(q, 19)];
            return VertexColor::packed(c[0], c[1], c[2]);
        }
        return ownColor(v, m_map.positiveMinColor, m_map.positiveMaxColor, clampUnit(q),
                        position(fraction));
    }

private:
    // Between the map's two colours at t (0..1), blended with the vertex's
    // saved colour; an opacity of 0 or less blends by the value's position.
    VertexColorCode ownColor(qint32 v, const MapColor &lo, const MapColor &hi, float t,
                             float valuePosition) const
    {
        int rgb[3] = {int(float(lo.red) * (1.0f - t) + float(hi.red) * t),
                      int(float(lo.green) * (1.0f - t) + float(hi.green) * t),
                      int(float(lo.blue) * (1.0f - t) + float(hi.blue) * t)};
        if (m_blend) {
            float a = m_weight;
            if (a == 0.0f) a = clampUnit(valuePosition);
            int own[3];
            m_mesh.getVertexColorRGB(m_mesh.savedColorCodes[v], own[0], own[1], own[2]);
            for (int k = 0; k < 3; ++k)
                rgb[k] = qBound(0, int(float(rgb[k]) * a + float(own[k]) * (1.0f - a)), 255);
        }
        return VertexColor::packed(rgb[0], rgb[1], rgb[2]);
    }

    const SMPMap &m_map;
    const DocSRF &m_mesh;
    const unsigned char (*m_table)[3];
    float m_lower, m_upper, m_range;
    bool m_blend;
    float m_weight;
};

// One map's pass over the vertices into its working array.
void colorFromMap(const DocSRF &mesh, const SMPMap &map, VertexColorCode *out)
{
    const bool positive = map.signMode == 1 || map.signMode == 3;
    const bool negative = map.signMode == 2 || map.signMode == 3;
    if (!positive && !negative) return;
    const bool lagMap = map.mapType == 3;
    const bool byLag = lagMap && !map.showLagValues;
    // A map coloured by lag has no negative side.
    const bool negativePass = negative && !byLag;
    const float lower = map.lowerThreshold;
    const float upper = map.upperThreshold;
    const bool aboveUpper = map.showAboveUpper;
    const MapColoring coloring(map, mesh);
    const VertexColorCode *codes = mesh.colorCodes;
    const float *values = map.values;

    for (qint32 v = 0; v < mesh.vertexCount; ++v) {
        if (codes[v] < 0) continue;
        float x = values[v];
        if (positive) {
            int lag = 0;
            if (lagMap) {
                // The lag is the integer part over 1000, rounded half up; a
                // value whose integer part is not an int has none.
                if (!(std::fabs(x) < 2147483648.0f)) continue;
                const qint32 k = qint32(x);
                lag = int(std::abs(k) / 1000.0 + 0.5);
                x -= float(k);
                if (lag < map.minLag || lag > map.maxLag) continue;
            }
            if (x >= lower && (aboveUpper || x <= upper))
                out[v] = byLag ? coloring.byLag(v, lag, x) : coloring.byValue(v, x, false);
        }
        if (negativePass) {
            const float y = -x;
            if (y > lower && (aboveUpper || y <= upper)) out[v] = coloring.byValue(v, y, true);
        }
    }
}

inline float triangleArea(const float *x, const float *y, const float *z, const qint32 *corners)
{
    const qint32 a = corners[0], b = corners[1], c = corners[2];
    const float e1x = x[b] - x[a], e1y = y[b] - y[a], e1z = z[b] - z[a];
    const float e2x = x[c] - x[a], e2y = y[c] - y[a], e2z = z[c] - z[a];
    const float cx = e1y * e2z - e1z * e2y;
    const float cy = e1z * e2x - e1x * e2z;
    const float cz = e1x * e2y - e1y * e2x;
    return 0.5f * std::sqrt(cx * cx + cy * cy + cz * cz);
}

} // namespace

void DocSRF::applySMPColors()
{
    const DocSMP *set = surfaceMaps;
    if (!set || set->maps.isEmpty()) return;
    const int slotCount = set->selectedSlots();
    if (slotCount <= 0 || meshType < 0 || vertexCount <= 0 || set->vertexCount != vertexCount)
        return;
    const size_t n = size_t(vertexCount);

    std::vector<VertexColorCode> work;
    try {
        work.assign(size_t(slotCount) * n, NotColored);
    } catch (const std::bad_alloc &) {
        return; // the codes stay as the caller restored them
    }
    for (int s = 0; s < slotCount; ++s)
        colorFromMap(*this, *set->selectedMap(s), work.data() + size_t(s) * n);
    for (int s = 0; s < slotCount; ++s) {
        const SMPMap *map = set->selectedMap(s);
        if (map->clusterCheck &&
            !removeSmallClusters(work.data() + size_t(s) * n, map->clusterSize))
            return;
    }

    // The mean colour of the maps that colour a vertex.
    for (qint32 v = 0; v < vertexCount; ++v) {
        if (colorCodes[v] < 0) continue;
        int sum[3] = {0, 0, 0}, count = 0;
        for (int s = 0; s < slotCount; ++s) {
            const VertexColorCode code = work[size_t(s) * n + size_t(v)];
            if (code == NotColored) continue;
            int r, g, b;
            getVertexColorRGB(code, r, g, b);
            sum[0] += r;
            sum[1] += g;
            sum[2] += b;
            ++count;
        }
        if (count == 0) continue;
        colorCodes[v] = VertexColor::packed(int(double(sum[0]) / count + 0.5),
                                            int(double(sum[1]) / count + 0.5),
                                            int(double(sum[2]) / count + 0.5));
    }
}

bool DocSRF::buildIncidentTriangles()
{
    if (incidentTriangleStarts.size() == size_t(vertexCount) + 1) return true;
    try {
        std::vector<qint64> starts(size_t(vertexCount) + 1, 0);
        const qint64 corners = qint64(triangleCount) * 3;
        for (qint64 k = 0; k < corners; ++k)
            ++starts[size_t(triangles[k]) + 1];
        for (size_t v = 0; v < size_t(vertexCount); ++v)
            starts[v + 1] += starts[v];
        std::vector<qint32> list(static_cast<size_t>(corners));
        std::vector<qint64> next(starts.begin(), starts.end() - 1);
        // In triangle order, so each vertex lists its triangles in order.
        for (qint64 k = 0; k < corners; ++k)
            list[size_t(next[size_t(triangles[k])]++)] = qint32(k / 3);
        incidentTriangleStarts.swap(starts);
        incidentTriangleList.swap(list);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool DocSRF::removeSmallClusters(VertexColorCode *codes, int minArea)
{
    if (meshType < 0 || vertexCount <= 0 || !neighbors) return true;
    const float *x = hasSecondVertexSet ? secondVertexX : vertexX;
    const float *y = hasSecondVertexSet ? secondVertexY : vertexY;
    const float *z = hasSecondVertexSet ? secondVertexZ : vertexZ;
    if (!buildIncidentTriangles()) return false;

    std::vector<quint8> visited, cornerFlags;
    std::vector<qint32> stack, members;
    try {
        visited.assign(size_t(vertexCount), 0);
        cornerFlags.assign(size_t(triangleCount), 0); // bit c: corner c is in the cluster
        // A vertex joins once: neither list grows past the vertex count.
        stack.reserve(size_t(vertexCount));
        members.reserve(size_t(vertexCount));
    } catch (const std::bad_alloc &) {
        return false;
    }
    const qint64 *starts = incidentTriangleStarts.data();
    const qint32 *incident = incidentTriangleList.data();
    const float limit = float(minArea);

    for (qint32 s = 0; s < vertexCount; ++s) {
        if (visited[size_t(s)] || colorCodes[s] < 0 || codes[s] < 0) continue;
        float area = 0.0f;
        stack.clear();
        members.clear();
        // A vertex joins once; each triangle counts when its third corner
        // joins.
        auto join = [&](qint32 v) {
            visited[size_t(v)] = 1;
            members.push_back(v);
            stack.push_back(v);
            for (qint64 k = starts[v]; k < starts[v + 1]; ++k) {
                const qint32 t = incident[k];
                quint8 &flags = cornerFlags[size_t(t)];
                if (flags == 7) continue;
                const qint32 *corners = triangles + 3 * qint64(t);
                flags |=
                    quint8((corners[0] == v) | (corners[1] == v) << 1 | (corners[2] == v) << 2);
                if (flags == 7) area += triangleArea(x, y, z, corners);
            }
        };
        join(s);
        while (!stack.empty()) {
            const qint32 v = stack.back();
            stack.pop_back();
            const int count = neighbors->counts[size_t(v)];
            const qint32 *ring = neighbors->lists[size_t(v)].data();
            for (int k = 0; k < count; ++k) {
                const qint32 w = ring[k];
                if (!visited[size_t(w)] && codes[w] >= 0) join(w);
            }
        }
        if (!(area > limit)) {
            for (qint32 m : members)
                codes[m] = savedColorCodes ? savedColorCodes[m] : VertexColor::Convex;
        }
    }
    return true;
}
