#pragma once

#include "vertexcolorcode.h"

#include <QString>

#include <vector>

class DocSMP;
class LXSTCore;
class QIODevice;
class SRFNeighbors;

// One triangle mesh (.srf): per-vertex arrays (one plain heap array per
// quantity, indexed directly by the drawing and the map colouring), triangles,
// optional strips, neighbour rings, colour codes with a saved copy, an
// optional second vertex set and the mesh's surface-map set. Created by the
// core, filled once by load() and owned by the core from then on.
//
// Invariants after a successful load: every per-vertex array has vertexCount
// elements; every index in triangles, in strips (non-negative elements) and in
// the rings lies in 0..vertexCount-1; the second vertex set exists only while
// hasSecondVertexSet is true. A meshType below 0 means a file without
// geometry: no arrays, no rings, and the normals, statistics and colouring do
// nothing.
//
// Every count is checked against the bytes the file must hold for it before
// anything is allocated for it, so a mesh's blocks never take much more than
// its file. Memory for a size that the file was checked to hold but that
// cannot be had ends the process with exit code 1. The blocks of a mesh that
// is deleted are kept for the next mesh to be read (one mesh's worth at most).
class DocSRF
{
public:
    explicit DocSRF(LXSTCore *owner);
    ~DocSRF();
    DocSRF(const DocSRF &) = delete;
    DocSRF &operator=(const DocSRF &) = delete;

    // Reads a .srf file. False when it cannot be opened, when a count in it
    // is more than the file could hold, when its geometry (the counts, the
    // vertices, normals, colours, colour codes, rings and triangles) is not
    // all in the file, or when an index lies outside the mesh. What follows
    // the triangles (strips, the second surface's name) may be missing.
    bool load(const QString &path);
    // The same over an open device positioned at the start of the mesh; path
    // becomes fileName.
    bool read(QIODevice *device, const QString &path);

    // Decodes a VertexColorCode with this mesh's curvature colours.
    void getVertexColorRGB(VertexColorCode code, int &red, int &green, int &blue) const;
    void saveVertexColors();
    void restoreVertexColors();
    // Restores the saved codes, or saves them on the first call: the mesh view
    // calls it before every colouring so that each starts from the codes as read.
    void restoreOrSaveVertexColors();
    // Sum of the ring counts (hidden vertices included) over vertexCount; not
    // a number for a mesh without vertices.
    float meanNumberOfNeighbors() const;
    // Counts every edge between visible vertices once, at its lower-numbered
    // end; returns the mean length (not a number without edges). For a mesh
    // without geometry returns 0 and leaves the outputs untouched.
    float edgeStatistics(int &edgeCount, float &minLength, float &maxLength) const;
    // Recomputes the normal of every visible vertex from its ring; a vertex
    // without a pair of visible neighbours gets (0, 0, 0) and code -10000.
    void computeVertexNormals();
    static void normalizeVector(float *v);
    // (p - p1) x (p1 - p2), normalised.
    static void triangleNormal(const float *p, const float *p1, const float *p2, float *normal);
    // Reads the X, Y and Z arrays of another .srf file with this mesh's type
    // and vertex count, all three of which must be in that file; returns
    // name on success, else an empty string (a file refused keeps the set
    // there was).
    QString loadSecondVertexSet(const QString &name);

    // Surface maps (docsmp.cpp, docsrf_colouring.cpp).
    // Replaces the map set with a new one read from path; false, with the
    // old set kept as it was, when no such file exists or it cannot be read.
    bool loadSMP(const QString &path);
    // Colours the vertices from the selected maps of the set: the caller
    // restores the codes as read first (restoreOrSaveVertexColors). Leaves
    // the codes as they are without a set, maps, selection or geometry, or
    // when the memory for the colouring cannot be had.
    void applySMPColors();
    // Resets the entries of codes (one per vertex, -1 for "not coloured") of
    // every cluster of coloured neighbours whose area is not above minArea to
    // the vertex's saved code; areas are measured on the second vertex set
    // when there is one. False, with codes untouched, when the memory for the
    // filter cannot be had.
    bool removeSmallClusters(VertexColorCode *codes, int minArea);

    LXSTCore *core;
    qint32 vertexCount = 0;
    qint32 triangleCount = 0;
    qint32 stripLength = 0;
    float *vertexX = nullptr;
    float *vertexY = nullptr;
    float *vertexZ = nullptr;
    float *normalX = nullptr;
    float *normalY = nullptr;
    float *normalZ = nullptr;
    VertexColorCode *colorCodes = nullptr;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float centerZ = 0.0f;
    qint32 meshType = -1;
    qint32 *triangles = nullptr; // 3 corner indices per triangle
    SRFNeighbors *neighbors = nullptr;
    qint32 drawStyle = 1;
    float convexColor[4];
    float concaveColor[4];
    bool hasStrips = false;
    qint32 *strips = nullptr; // a negative element ends a strip
    bool allVerticesVisible = true;
    VertexColorCode *savedColorCodes = nullptr;
    QString fileName = QStringLiteral("untitled.srf");
    DocSMP *surfaceMaps = nullptr;
    bool hasSecondVertexSet = false;
    float *secondVertexX = nullptr;
    float *secondVertexY = nullptr;
    float *secondVertexZ = nullptr;

private:
    // computeVertexNormals() with room for 3 * vertexCount floats to work in,
    // or null for its own.
    void computeVertexNormals(float *coordinates);
    void dropSecondVertexSet();
    // The triangles around each vertex as one table: vertex v's are
    // incidentTriangleList[incidentTriangleStarts[v] ..
    // incidentTriangleStarts[v + 1] - 1]. Built by the cluster filter on first
    // use and kept, since the triangles never change after the load.
    bool buildIncidentTriangles();
    std::vector<qint64> incidentTriangleStarts;
    std::vector<qint32> incidentTriangleList;
};
