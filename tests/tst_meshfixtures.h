#pragma once

// Meshes for the mesh view's tests and benchmark, written with the project's
// .srf writer.
//
// The view mirrors a mesh in z and sends every triangle reversed, with GL's
// front faces clockwise: the faces it shows from outside are those stored
// clockwise seen from outside, and the normals the core computes from such
// rings point inward, which the view's normal (-nx, -ny, nz) turns outward.
// These fixtures are wound that way.

#include "srfwriter.h"

#include <cmath>

// Reverses the winding of every triangle and of strips made of vertex pairs
// (as the band strips of these fixtures are), and rebuilds the rings.
inline void reverseWinding(SrfContent &srf)
{
    for (int t = 0; t + 2 < srf.triangles.size(); t += 3)
        std::swap(srf.triangles[t + 1], srf.triangles[t + 2]);
    int start = 0;
    for (int i = 0; i <= srf.strips.size(); ++i) {
        if (i < srf.strips.size() && srf.strips[i] >= 0) continue;
        for (int k = start; k + 1 < i; k += 2)
            std::swap(srf.strips[k], srf.strips[k + 1]);
        start = i + 1;
    }
    srf.rings = ringsFromTriangles(srf.vertexCount(), srf.triangles);
}

// A folded brain-like surface; the writer winds it as the view expects.
inline SrfContent viewerBrainMesh(int latitudes, int longitudes)
{
    return syntheticBrainMesh(latitudes, longitudes);
}

// A plain sphere of the given radius about (128, 128, 128), wound for the
// view: poles on the z axis, one strip per band and one per cap triangle,
// every code convex (0).
inline SrfContent viewerSphere(int bands, int around, float radius)
{
    SrfContent srf;
    const double pi = 3.14159265358979323846;
    auto add = [&srf, radius](double theta, double phi) {
        srf.x.append(float(128.0 + radius * std::sin(theta) * std::cos(phi)));
        srf.y.append(float(128.0 + radius * std::sin(theta) * std::sin(phi)));
        srf.z.append(float(128.0 + radius * std::cos(theta)));
        srf.colorCodes.append(0);
    };
    add(0.0, 0.0);
    for (int b = 1; b < bands; ++b)
        for (int a = 0; a < around; ++a)
            add(pi * b / bands, 2.0 * pi * a / around);
    add(pi, 0.0);
    const int south = srf.vertexCount() - 1;
    auto ring = [around](int b, int a) { return 1 + (b - 1) * around + (a % around); };
    for (int a = 0; a < around; ++a)
        srf.triangles << 0 << ring(1, a) << ring(1, a + 1);
    for (int b = 1; b + 1 < bands; ++b) {
        for (int a = 0; a < around; ++a) {
            srf.triangles << ring(b, a) << ring(b + 1, a) << ring(b + 1, a + 1);
            srf.triangles << ring(b, a) << ring(b + 1, a + 1) << ring(b, a + 1);
        }
    }
    for (int a = 0; a < around; ++a)
        srf.triangles << south << ring(bands - 1, a + 1) << ring(bands - 1, a);
    for (int b = 1; b + 1 < bands; ++b) {
        for (int a = 0; a <= around; ++a)
            srf.strips << ring(b, a) << ring(b + 1, a);
        srf.strips << -1;
    }
    // The caps as strips of one triangle each.
    for (int a = 0; a < around; ++a) {
        srf.strips << 0 << ring(1, a) << ring(1, a + 1) << -1;
        srf.strips << south << ring(bands - 1, a + 1) << ring(bands - 1, a) << -1;
    }
    reverseWinding(srf); // built counter-clockwise above
    return srf;
}
