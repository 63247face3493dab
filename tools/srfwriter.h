#pragma once

#include <QByteArray>
#include <QVector>

// What a .srf file holds, for the writer below. Arrays left empty are written
// as zeros of the vertex count; ringCounts, when given, are written in place of
// the rings' own lengths (for damaged-file tests).
struct SrfContent
{
    float version = 4.0f;
    qint32 meshType = 0;
    float center[3] = {128.0f, 128.0f, 128.0f};
    QVector<float> x, y, z;
    QVector<float> nx, ny, nz;
    float convexColor[4] = {0.3f, 0.5f, 0.8f, 1.0f};
    float concaveColor[4] = {0.2f, 0.2f, 0.3f, 1.0f};
    QVector<qint32> colorCodes;
    QVector<QVector<qint32>> rings;
    QVector<qint32> ringCounts;
    QVector<qint32> triangles;    // 3 per triangle
    QVector<qint32> strips;       // version 3 and up; -1 ends a strip
    QByteArray secondSurfaceName; // version 4

    int vertexCount() const { return int(x.size()); }
};

QByteArray writeSrf(const SrfContent &srf);

// Orders each vertex's neighbours into its ring from the triangles of a
// closed mesh (every vertex surrounded by triangles of one orientation).
QVector<QVector<qint32>> ringsFromTriangles(int vertexCount, const QVector<qint32> &triangles);

// A closed brain-like surface: a latitude-longitude sphere of about
// latitudes * longitudes vertices, stretched to a hemisphere's proportions and
// folded into gyri, with rings, one strip per band and curvature codes.
SrfContent syntheticBrainMesh(int latitudes, int longitudes);
