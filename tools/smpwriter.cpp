/*
 * Turns an SmpContent into the bytes of a .smp file, and builds a three-map sample for a given
 * mesh. writeSmp writes through one ByteWriter in file order: the header, then each map's
 * settings, then that map's per-vertex floats, with the version number deciding which fields
 * appear. sampleSurfaceMaps picks anchor vertices with vertexToward and spreads values out from
 * them by straight-line distance through squaredDistance, leaving the other map fields at their
 * defaults.
 */
#include "smpwriter.h"

#include "bytewriter.h"
#include "srfwriter.h"

#include <cmath>

QByteArray writeSmp(const SmpContent &smp)
{
    ByteWriter out;
    const int v = smp.version;
    out.i16(smp.version);
    out.i32(smp.vertexCount);
    // -1 writes the real number of maps. Any other value is written as is while all maps still
    // follow, so 5 here with 3 maps gives a header that claims two maps too many.
    out.i16(smp.mapCount != -1 ? smp.mapCount : qint16(smp.maps.size()));
    if (v <= 2) {
        out.i16(smp.headerMapType);
        out.i16(smp.headerLagCount);
    }
    out.cString(smp.meshFileName);
    for (const SmpMapContent &m : smp.maps) {
        if (v >= 3) {
            out.i32(m.mapType);
            if (m.mapType == 3) {
                out.i32(m.lagCount);
                out.i32(m.minLag);
                out.i32(m.maxLag);
                out.i32(m.showLagValues);
            }
        }
        out.i32(m.clusterSize);
        if (v >= 2) out.u8(m.clusterCheck);
        out.f32(m.lowerThreshold);
        out.f32(m.upperThreshold);
        if (v >= 4) out.i32(m.showAboveUpper);
        out.i32(m.df1);
        out.i32(m.df2);
        out.i32(m.auxiliaryCount);
        auto color = [&out](const quint8 *c) {
            for (int k = 0; k < 3; ++k)
                out.u8(c[k]);
        };
        if (v >= 2) {
            color(m.positiveMin);
            color(m.positiveMax);
        }
        if (v >= 4) {
            color(m.negativeMin);
            color(m.negativeMax);
        }
        if (v >= 2) {
            out.u8(m.useOwnColors);
            out.f32(m.opacity);
        }
        out.cString(m.name);
        // Each map writes exactly vertexCount floats. With 100 vertices and 60 values, 40 zeros
        // follow; values past the count are dropped.
        for (qint32 i = 0; i < smp.vertexCount; ++i)
            out.f32(i < m.values.size() ? m.values[i] : 0.0f);
    }
    return out.bytes();
}

namespace {

// The vertex farthest out from the mesh centre in a direction.
int vertexToward(const SrfContent &mesh, double dx, double dy, double dz)
{
    int best = 0;
    // Starts at -1e30 so that the first vertex's product replaces it; with no vertices the result
    // stays 0. Ties keep the earlier vertex, and only the ordering of the products matters, so the
    // direction need not be unit length.
    double bestDot = -1e30;
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        const double d = (mesh.x[i] - mesh.center[0]) * dx + (mesh.y[i] - mesh.center[1]) * dy +
                         (mesh.z[i] - mesh.center[2]) * dz;
        if (d > bestDot) bestDot = d, best = i;
    }
    return best;
}

double squaredDistance(const SrfContent &mesh, int a, int b)
{
    const double dx = mesh.x[a] - mesh.x[b], dy = mesh.y[a] - mesh.y[b], dz = mesh.z[a] - mesh.z[b];
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

SmpContent sampleSurfaceMaps(const SrfContent &mesh)
{
    SmpContent smp;
    smp.vertexCount = mesh.vertexCount();
    smp.meshFileName = "brain_synthetic.srf";
    const int n = mesh.vertexCount();

    // Blobs of about 20 mesh units across their thresholded part.
    const double sigma = 14.0;
    // A Gaussian in straight-line distance from the centre vertex, not distance along the surface.
    // At 14 units a peak of 12 falls to about 7.3, and at 28 units to about 1.6.
    auto blob = [&](int centre, double peak) {
        QVector<float> values(n);
        for (int i = 0; i < n; ++i)
            values[i] =
                float(peak * std::exp(-squaredDistance(mesh, i, centre) / (2.0 * sigma * sigma)));
        return values;
    };

    SmpMapContent positive;
    positive.name = "Positive blob";
    positive.df1 = 1;
    positive.df2 = 120;
    positive.values = blob(vertexToward(mesh, -0.84, -0.47, 0.58), 12.0);
    smp.maps.append(positive);

    SmpMapContent negative = positive;
    negative.name = "Negative blob";
    negative.positiveMin[0] = 0, negative.positiveMin[1] = 100, negative.positiveMin[2] = 0;
    negative.positiveMax[0] = 0, negative.positiveMax[1] = 255, negative.positiveMax[2] = 0;
    negative.values = blob(vertexToward(mesh, -0.26, 0.18, 1.0), -10.0);
    smp.maps.append(negative);

    // Lags rise along the long axis across a patch of the side the mesh view
    // shows first; the correlation falls off from the patch's middle.
    SmpMapContent lags;
    lags.name = "Lag map";
    lags.mapType = 3;
    lags.lagCount = 10;
    lags.minLag = 0;
    lags.maxLag = 9;
    lags.lowerThreshold = 0.3f;
    lags.upperThreshold = 0.8f;
    lags.values.resize(n);
    const int top = vertexToward(mesh, -0.57, -0.12, 0.81);
    for (int i = 0; i < n; ++i) {
        // A Gaussian of width 30 around the top vertex. Where it drops below 0.05, beyond about 73
        // units, the vertex is skipped and keeps its zero.
        const double r = std::exp(-squaredDistance(mesh, i, top) / (2.0 * 30.0 * 30.0));
        if (r < 0.05) continue;
        // One lag per 7 units front to back, lag 5 in the middle.
        const int lag = qBound(0, int(std::floor((mesh.y[i] - mesh.y[top]) / 7.0)) + 5, 9);
        // At top itself r is 1 and the lag is 5, so the stored value is 5000.95: the thousands
        // hold the lag and the fraction holds the correlation.
        lags.values[i] = float(lag * 1000 + 0.95 * r);
    }
    smp.maps.append(lags);
    return smp;
}
