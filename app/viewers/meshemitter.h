#pragma once

#include "docsrf.h"

// The order in which the mesh view sends a mesh's vertices, normals and
// colours, for any sink with the calls
//   begin(MeshPrimitive), end(), color(const float rgba[4]),
//   normal(float, float, float), vertex(int index, float, float, float).
// The GL drawing uses an immediate-mode sink; tests record the calls.
//
// Coordinates: a vertex is sent centred on the mesh's centre and mirrored in
// z, (x - cx, y - cy, cz - z), with the normal (-nx, -ny, nz). To keep the
// faces' orientation under the mirror every triangle is sent with its corners
// in reversed order. The colour of a vertex comes before its normal.
//
// Colours: decodeColor() reads a colour code the view's way, where codes 1000
// to 0x3effffff keep the colour decoded last. That colour carries over from
// vertex to vertex through a whole frame (one emitter) and starts as the
// mesh's concave colour.

enum class MeshPrimitive
{
    Triangles,
    TriangleStrip
};

class MeshEmitter
{
public:
    // hiddenColor: the colour of hidden vertices that are drawn (RGB);
    // alpha: the alpha of every colour sent.
    MeshEmitter(const DocSRF &mesh, const float *hiddenColor, float alpha);

    // The mesh view's reading of a colour code into rgb (0..1): 0 the
    // convex colour, 1..999 the concave colour, below 0 hiddenColor,
    // 0x3f000000 and above the packed bytes / 255; codes 1000..0x3effffff
    // leave rgb as it is.
    static void decodeColor(VertexColorCode code, const DocSRF &mesh, const float *hiddenColor,
                            float *rgb);
    // True for the codes whose colour depends on the vertices sent before.
    static bool keepsPreviousColor(VertexColorCode code)
    {
        return code >= 1000 && code < VertexColor::PackedBase;
    }

    // Strips are drawn when the mesh has a strip array and every vertex is
    // visible, or with flat colouring; otherwise the triangle list.
    static bool drawsStrips(const DocSRF &mesh, bool flat)
    {
        return mesh.hasStrips && mesh.strips && mesh.stripLength > 0 &&
               (mesh.allVerticesVisible || flat);
    }

    // Each strip s0..sn-1 (ended by a negative element or by the end of the
    // array) as the triangle (s0, s2, s1), then, for more than three
    // elements, s1..sn-1 as one triangle strip. A strip of fewer than three
    // elements sends nothing. A colour goes out only when a vertex's code
    // differs from the previous vertex's (across strips too); hidden
    // vertices are sent with hiddenColor.
    template <class Sink> void emitStrips(Sink &sink);

    // One triangle batch: every triangle (a, b, c) without a hidden corner as
    // a, c, b. Without flat colouring each corner gets its colour; with it,
    // the mean of the three corners' colours goes out once, before b (the
    // corner whose colour fills the triangle under flat shading).
    template <class Sink> void emitTriangles(Sink &sink, bool flat);

private:
    void decode(VertexColorCode code) { decodeColor(code, m_mesh, m_hidden, m_rgba); }
    template <class Sink> void sendColored(Sink &sink, int v)
    {
        decode(m_mesh.colorCodes[v]);
        sink.color(m_rgba);
        send(sink, v);
    }
    template <class Sink> void send(Sink &sink, int v)
    {
        const DocSRF &m = m_mesh;
        sink.normal(-m.normalX[v], -m.normalY[v], m.normalZ[v]);
        sink.vertex(v, m.vertexX[v] - m.centerX, m.vertexY[v] - m.centerY,
                    m.centerZ - m.vertexZ[v]);
    }
    template <class Sink> void sendStripVertex(Sink &sink, int v);

    const DocSRF &m_mesh;
    const float *m_hidden;
    float m_rgba[4];
    bool m_haveCode = false;
    VertexColorCode m_lastCode = 0;
};

template <class Sink> void MeshEmitter::sendStripVertex(Sink &sink, int v)
{
    const VertexColorCode code = m_mesh.colorCodes[v];
    // The first vertex of a frame always gets a colour call, whatever its
    // code.
    if (!m_haveCode || code != m_lastCode) {
        m_haveCode = true;
        m_lastCode = code;
        decode(code);
        sink.color(m_rgba);
    }
    send(sink, v);
}

// Calls f(strip, n) for every strip of the list: the runs of non-negative
// indices, each ended by a negative element or by the end of the list.
template <class F> void forEachStrip(const qint32 *s, int length, F f)
{
    int i = 0;
    while (s && i < length) {
        const int start = i;
        while (i < length && s[i] >= 0)
            ++i;
        f(s + start, i - start);
        ++i; // the terminator
    }
}

template <class Sink> void MeshEmitter::emitStrips(Sink &sink)
{
    forEachStrip(m_mesh.strips, m_mesh.stripLength, [&](const qint32 *strip, int n) {
        // A strip shorter than three elements draws nothing.
        if (n < 3) return;
        sink.begin(MeshPrimitive::Triangles);
        sendStripVertex(sink, strip[0]);
        sendStripVertex(sink, strip[2]);
        sendStripVertex(sink, strip[1]);
        sink.end();
        if (n > 3) {
            sink.begin(MeshPrimitive::TriangleStrip);
            for (int k = 1; k < n; ++k)
                sendStripVertex(sink, strip[k]);
            sink.end();
        }
    });
}

template <class Sink> void MeshEmitter::emitTriangles(Sink &sink, bool flat)
{
    const qint32 *t = m_mesh.triangles;
    const VertexColorCode *codes = m_mesh.colorCodes;
    sink.begin(MeshPrimitive::Triangles);
    for (int k = 0; t && k < m_mesh.triangleCount; ++k, t += 3) {
        const int a = t[0], b = t[1], c = t[2];
        if (codes[a] < 0 || codes[b] < 0 || codes[c] < 0) continue;
        if (!flat) {
            sendColored(sink, a);
            sendColored(sink, c);
            sendColored(sink, b);
            continue;
        }
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (int v : {a, c, b}) {
            decode(codes[v]);
            for (int j = 0; j < 3; ++j)
                sum[j] += m_rgba[j];
        }
        send(sink, a);
        send(sink, c);
        const float mean[4] = {float(sum[0] / 3.0), float(sum[1] / 3.0), float(sum[2] / 3.0),
                               m_rgba[3]};
        sink.color(mean);
        send(sink, b);
    }
    sink.end();
}
