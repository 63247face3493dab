#include "srfwriter.h"

#include "bytewriter.h"

#include <QHash>

#include <algorithm>
#include <cmath>

QByteArray writeSrf(const SrfContent &srf)
{
    ByteWriter out;
    out.f32(srf.version);
    out.i32(srf.meshType);
    if (srf.meshType < 0) return out.bytes();
    const int n = srf.vertexCount();
    out.i32(n);
    out.i32(qint32(srf.triangles.size() / 3));
    for (float c : srf.center)
        out.f32(c);
    for (const QVector<float> *a : {&srf.x, &srf.y, &srf.z, &srf.nx, &srf.ny, &srf.nz}) {
        for (int i = 0; i < n; ++i)
            out.f32(i < a->size() ? a->at(i) : 0.0f);
    }
    if (srf.version >= 1.0f) {
        for (float c : srf.convexColor)
            out.f32(c);
        for (float c : srf.concaveColor)
            out.f32(c);
    }
    for (int i = 0; i < n; ++i)
        out.i32(i < srf.colorCodes.size() ? srf.colorCodes[i] : 0);
    for (int i = 0; i < n; ++i) {
        const QVector<qint32> ring = i < srf.rings.size() ? srf.rings[i] : QVector<qint32>();
        out.i32(i < srf.ringCounts.size() ? srf.ringCounts[i] : qint32(ring.size()));
        for (qint32 v : ring)
            out.i32(v);
    }
    for (qint32 v : srf.triangles)
        out.i32(v);
    if (srf.version >= 3.0f) {
        out.i32(qint32(srf.strips.size()));
        for (qint32 v : srf.strips)
            out.i32(v);
    }
    if (srf.version >= 4.0f) out.cString(srf.secondSurfaceName);
    return out.bytes();
}

QVector<QVector<qint32>> ringsFromTriangles(int vertexCount, const QVector<qint32> &triangles)
{
    // For each vertex, the corner that follows each neighbour going round it.
    QVector<QHash<qint32, qint32>> next(vertexCount);
    for (int t = 0; t + 2 < triangles.size(); t += 3) {
        for (int c = 0; c < 3; ++c) {
            const qint32 v = triangles[t + c];
            next[v].insert(triangles[t + (c + 1) % 3], triangles[t + (c + 2) % 3]);
        }
    }
    QVector<QVector<qint32>> rings(vertexCount);
    for (int v = 0; v < vertexCount; ++v) {
        if (next[v].isEmpty()) continue;
        // Each ring starts at its smallest neighbour: the hash's own order
        // changes from run to run, and the file must not.
        const QList<qint32> neighbours = next[v].keys();
        const qint32 start = *std::min_element(neighbours.begin(), neighbours.end());
        qint32 k = start;
        do {
            rings[v].append(k);
            k = next[v].value(k, start);
        } while (k != start && rings[v].size() <= next[v].size());
    }
    return rings;
}

SrfContent syntheticBrainMesh(int latitudes, int longitudes)
{
    SrfContent srf;
    const int bands = qMax(latitudes, 3);
    const int around = qMax(longitudes, 3);
    auto add = [&srf](double theta, double phi) {
        const double st = std::sin(theta), ct = std::cos(theta);
        const double sp = std::sin(phi), cp = std::cos(phi);
        // Folds: gyri running roughly front to back, stronger at the sides.
        const double fold = 1.0 + 0.045 * std::sin(9.0 * theta + 2.0 * std::sin(3.0 * phi)) *
                                      std::sin(7.0 * phi) * st;
        srf.x.append(float(128.0 + 62.0 * st * cp * fold));
        srf.y.append(float(128.0 + 82.0 * st * sp * fold));
        srf.z.append(float(128.0 + 60.0 * ct * fold));
        srf.colorCodes.append(fold >= 1.0 ? 0 : 1);
    };
    const double pi = 3.14159265358979323846;
    add(0.0, 0.0); // north pole: vertex 0
    for (int b = 1; b < bands; ++b)
        for (int a = 0; a < around; ++a)
            add(pi * b / bands, 2.0 * pi * a / around);
    add(pi, 0.0); // south pole: last vertex
    const int south = srf.vertexCount() - 1;
    auto ring = [around](int b, int a) { return 1 + (b - 1) * around + (a % around); };

    // Triangles wound clockwise seen from outside, as the suite's meshes are
    // (the mesh view shows faces wound that way from the outside).
    for (int a = 0; a < around; ++a)
        srf.triangles << 0 << ring(1, a + 1) << ring(1, a);
    for (int b = 1; b + 1 < bands; ++b) {
        for (int a = 0; a < around; ++a) {
            srf.triangles << ring(b, a) << ring(b + 1, a + 1) << ring(b + 1, a);
            srf.triangles << ring(b, a) << ring(b, a + 1) << ring(b + 1, a + 1);
        }
    }
    for (int a = 0; a < around; ++a)
        srf.triangles << south << ring(bands - 1, a) << ring(bands - 1, a + 1);

    // One strip per band between latitudes, wound as the triangles, and one
    // three-vertex strip per cap triangle, so that the strips cover the
    // whole surface.
    for (int a = 0; a < around; ++a)
        srf.strips << 0 << ring(1, a + 1) << ring(1, a) << -1;
    for (int b = 1; b + 1 < bands; ++b) {
        for (int a = 0; a <= around; ++a)
            srf.strips << ring(b + 1, a) << ring(b, a);
        srf.strips << -1;
    }
    for (int a = 0; a < around; ++a)
        srf.strips << south << ring(bands - 1, a) << ring(bands - 1, a + 1) << -1;

    srf.rings = ringsFromTriangles(srf.vertexCount(), srf.triangles);
    srf.center[0] = srf.center[1] = srf.center[2] = 128.0f;
    return srf;
}
