#pragma once

#include "largeblockallocator.h"
#include "vertexcolorcode.h"

#include <QtGlobal>

#include <vector>

class DocSRF;

// The mesh as the view's vertex arrays draw it: the same vertices,
// normals, colours and triangles that MeshEmitter sends, laid out for
// glDrawElements. Positions and normals are computed once per mesh; the
// colours and the list of visible triangles are rebuilt only when the colour
// codes (or the colours they decode to) change.
//
// Both index lists are plain triangle lists with the corners in the order
// the emitter sends them, so a GL_FLAT shaded triangle takes the colour of
// the same corner: the strips give (s0, s2, s1) and then the triangles of the
// strip s1..sn-1 in GL's strip order; the triangle list gives (a, c, b) for
// every triangle without a hidden corner.
class MeshVertexArrays
{
public:
    // The arrays are large blocks (LargeBlock), freed by the vector.
    template <typename T> using Array = std::vector<T, LargeBlockAllocator<T>>;

    // Positions and normals, 3 floats per vertex, and the strip triangles.
    void buildGeometry(const DocSRF &mesh);
    // Whether the colours built last still hold for the mesh's codes and
    // colours; cheap enough for every frame.
    bool colorsCurrent(const DocSRF &mesh, const float *hiddenColor, float alpha) const;
    // Colours (RGBA per vertex) and the visible triangles.
    void buildColors(const DocSRF &mesh, const float *hiddenColor, float alpha);
    void clear();

    // Appends the triangles of a strip array (negative elements end strips;
    // the end of the array ends the last one) in the emitter's order.
    static void appendStripTriangles(const qint32 *strips, int length, Array<quint32> &out);

    Array<float> positions;
    Array<float> normals;
    Array<float> colors;
    Array<quint32> stripTriangles;
    Array<quint32> visibleTriangles;
    // Some code keeps the colour of the vertex sent before it: the colours
    // depend on the order of emission and the arrays cannot hold them.
    bool orderDependentColors = false;

private:
    Array<VertexColorCode> m_codes;
    float m_colorKey[14] = {};
    bool m_haveColors = false;
};
