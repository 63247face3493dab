#pragma once

// Meshes and map sets for the surface-map tests, written by the project's
// .srf and .smp writers and read back from memory.

#include "docsmp.h"
#include "docsrf.h"
#include "smpwriter.h"
#include "srfwriter.h"

#include <QBuffer>

#include <algorithm>

// Neighbours of every vertex from the triangles, in index order (the cluster
// filter needs who is next to whom, not the ring order).
inline QVector<QVector<qint32>> neighboursFromTriangles(int vertexCount,
                                                        const QVector<qint32> &triangles)
{
    QVector<QVector<qint32>> rings(vertexCount);
    for (int t = 0; t + 2 < triangles.size(); t += 3) {
        for (int c = 0; c < 3; ++c) {
            QVector<qint32> &ring = rings[triangles[t + c]];
            for (int o = 1; o < 3; ++o) {
                const qint32 other = triangles[t + (c + o) % 3];
                if (!ring.contains(other)) ring.append(other);
            }
        }
    }
    for (QVector<qint32> &ring : rings)
        std::sort(ring.begin(), ring.end());
    return rings;
}

// A flat grid of columns x rows vertices in the plane z = 0, dx and dy
// apart, two triangles per cell of area dx * dy / 2 each; vertex (i, j) is
// j * columns + i; every vertex convex (code 0).
inline SrfContent flatGrid(int columns, int rows, float dx, float dy)
{
    SrfContent s;
    s.version = 3.0f;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            s.x.append(float(i) * dx);
            s.y.append(float(j) * dy);
            s.z.append(0.0f);
            s.colorCodes.append(0);
        }
    }
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            const qint32 a = j * columns + i, b = a + 1, c = a + columns + 1, d = a + columns;
            s.triangles << a << b << c << a << c << d;
        }
    }
    s.rings = neighboursFromTriangles(s.vertexCount(), s.triangles);
    return s;
}

inline bool readMesh(DocSRF &mesh, const SrfContent &content)
{
    QByteArray bytes = writeSrf(content);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return mesh.read(&buffer, QStringLiteral("fixture.srf"));
}

// Gives the mesh a new map set read from the bytes of smp.
inline bool readMaps(DocSRF &mesh, const QByteArray &smp)
{
    delete mesh.surfaceMaps;
    mesh.surfaceMaps = new DocSMP(&mesh);
    QByteArray bytes = smp;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return mesh.surfaceMaps->read(&buffer, QStringLiteral("fixture.smp"));
}
