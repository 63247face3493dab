#pragma once

// The mesh of the surface-map fuzz target, made from the start of its input:
// a head of FuzzMeshHead::Size bytes, followed by the map file, whose vertex
// count gives the mesh's. The seeds in fuzz/corpus/smp are written with it.
//
// Head bytes:
//   0      vertices per row of the grid, 2 + h % 31
//   1      flags (below)
//   2      grid spacing, (1 + h) / 8 mesh units
//   3      with HideVertices: every (2 + h % 11)-th vertex is hidden
//   4      with SecondVertexSet: the second surface is the mesh scaled by
//          (1 + h) / 16 (cluster areas are measured on it)
//   5-10   with OwnCurvatureColours: convex and concave red, green, blue,
//          each curvatureValue(h)
//   11     the selection of the pass over all maps: selectionCount(h) slots,
//          slot k showing map selectionEntry(h, k) (outside the list too)
#include "srfwriter.h"

#include <QByteArray>
#include <QtGlobal>

#include <cmath>
#include <limits>

struct FuzzMeshHead
{
    static constexpr int Size = 12;
    // More vertices than this are not made (the map file is then refused).
    static constexpr int MaxVertices = 2048;

    enum Flag : quint8
    {
        NoGeometry = 1,          // mesh type -1, no vertices
        SecondVertexSet = 2,     // a second surface for the cluster areas
        HideVertices = 4,        // some vertices with code -1
        OneVertexMore = 8,       // a mesh of one vertex more than the file's
        Fan = 16,                // vertex 0 a corner of up to 60 more triangles
        OwnCurvatureColours = 32 // curvature colours from bytes 5-10
    };

    quint8 bytes[Size] = {4, 0, 8, 5, 24, 0, 0, 0, 0, 0, 0, 3};

    FuzzMeshHead() = default;
    explicit FuzzMeshHead(const char *data)
    {
        for (int i = 0; i < Size; ++i)
            bytes[i] = quint8(data[i]);
    }
    QByteArray toBytes() const { return QByteArray(reinterpret_cast<const char *>(bytes), Size); }
    bool has(Flag f) const { return bytes[1] & f; }

    // Curvature colour channels, hostile ones included.
    static float curvatureValue(quint8 h)
    {
        const float values[8] = {
            0.0f, 0.25f, 0.5f, 1.0f, 1.5f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 1e30f};
        return values[h % 8];
    }
    int selectionCount() const { return bytes[11] % 8; }
    qint32 selectionEntry(int slot) const { return qint32((bytes[11] / 8 + slot * 5) % 11) - 3; }

    // The vertex count of a map file of the given claim.
    int meshVertexCount(qint32 claimed) const
    {
        if (has(NoGeometry)) return 0;
        const int n = qBound(0, int(claimed), int(MaxVertices));
        return has(OneVertexMore) ? n + 1 : n;
    }

    // A bumpy grid of n vertices in rows of the head's width, triangulated
    // cell by cell, with curvature codes, and hidden vertices and a fan when
    // the head asks for them.
    SrfContent mesh(int n) const
    {
        SrfContent s;
        if (has(NoGeometry)) {
            s.meshType = -1;
            return s;
        }
        const int width = 2 + bytes[0] % 31;
        const float spacing = (1 + bytes[2]) / 8.0f;
        const int step = 2 + bytes[3] % 11;
        for (int k = 0; k < n; ++k) {
            const int col = k % width, row = k / width;
            s.x.append(spacing * float(col));
            s.y.append(spacing * float(row));
            s.z.append(spacing * 0.5f * float((col * 7 + row * 3) % 5));
            qint32 code = (col + row) % 3 == 0 ? 1 : 0;
            if (has(HideVertices) && k % step == step - 1) code = -1;
            s.colorCodes.append(code);
        }
        for (int k = 0; k + width + 1 < n; ++k) {
            if (k % width == width - 1) continue;
            s.triangles << k << k + width << k + 1;
            s.triangles << k + 1 << k + width << k + width + 1;
        }
        if (has(Fan)) {
            for (int k = 2; k < qMin(n, 62); ++k)
                s.triangles << 0 << k << k - 1;
        }
        s.rings = ringsFromTriangles(n, s.triangles);
        const int rows = (n + width - 1) / width;
        s.center[0] = spacing * float(width - 1) / 2;
        s.center[1] = spacing * float(qMax(rows - 1, 0)) / 2;
        s.center[2] = spacing;
        if (has(OwnCurvatureColours)) {
            for (int c = 0; c < 3; ++c) {
                s.convexColor[c] = curvatureValue(bytes[5 + c]);
                s.concaveColor[c] = curvatureValue(bytes[8 + c]);
            }
        }
        return s;
    }

    float secondSetScale() const { return (1 + bytes[4]) / 16.0f; }
};
