/*
 * Builds the arrays the mesh view draws: buildGeometry() copies centred positions, normals and
 * strip triangles, and buildColors() decodes each vertex's colour code and lists the triangles
 * whose corners all have non-negative codes. colorsCurrent() compares the mesh's present codes and
 * colour inputs with a copy kept from the last buildColors(), so a caller can run it each frame
 * and rebuild only when it returns false. clear(), which buildGeometry() calls first, also forgets
 * the colour state, so new geometry always needs new colours.
 */
#include "meshvertexarrays.h"

#include "docsrf.h"
#include "meshemitter.h"

#include <cstring>

namespace {

// The inputs of the colours besides the codes, in one comparable block.
void colorKey(const DocSRF &mesh, const float *hiddenColor, float alpha, float *key)
{
    // Layout: 0-3 convex colour, 4-7 concave colour, 8-10 hidden colour, 11 alpha.
    for (int k = 0; k < 4; ++k) {
        key[k] = mesh.convexColor[k];
        key[4 + k] = mesh.concaveColor[k];
    }
    for (int k = 0; k < 3; ++k)
        key[8 + k] = hiddenColor[k];
    key[11] = alpha;
    // The two spare slots are zeroed so a memcmp over all 14 floats never compares leftover
    // values.
    key[12] = key[13] = 0.0f;
}

} // namespace

void MeshVertexArrays::clear()
{
    *this = MeshVertexArrays();
}

void MeshVertexArrays::buildGeometry(const DocSRF &mesh)
{
    clear();
    // A negative meshType or no vertices leaves every array empty, as clear() left it.
    if (mesh.meshType < 0 || mesh.vertexCount <= 0) return;
    const size_t n = size_t(mesh.vertexCount);
    positions.resize(3 * n);
    normals.resize(3 * n);
    for (size_t v = 0; v < n; ++v) {
        positions[3 * v] = mesh.vertexX[v] - mesh.centerX;
        positions[3 * v + 1] = mesh.vertexY[v] - mesh.centerY;
        // Z is mirrored about the centre, unlike X and Y.
        positions[3 * v + 2] = mesh.centerZ - mesh.vertexZ[v];
        // The normals flip X and Y but keep Z, the opposite of the positions.
        normals[3 * v] = -mesh.normalX[v];
        normals[3 * v + 1] = -mesh.normalY[v];
        normals[3 * v + 2] = mesh.normalZ[v];
    }
    if (mesh.hasStrips && mesh.strips)
        appendStripTriangles(mesh.strips, mesh.stripLength, stripTriangles);
}

void MeshVertexArrays::appendStripTriangles(const qint32 *s, int length, Array<quint32> &out)
{
    forEachStrip(s, length, [&out](const qint32 *strip, int n) {
        // Fewer than three indices make no triangle, so a strip of 0 to 2 adds nothing.
        if (n < 3) return;
        out.insert(out.end(), {quint32(strip[0]), quint32(strip[2]), quint32(strip[1])});
        // The strip s1..sn-1: GL swaps the first two corners of every
        // second triangle to keep one winding.
        for (int j = 1; j + 2 < n; ++j) {
            // For a strip s0..s4 (n 5) this gives (s0,s2,s1), then j 1 (s1,s2,s3) and j 2
            // (s3,s2,s4): n-2 triangles.
            const bool odd = (j - 1) % 2 == 1;
            out.insert(out.end(), {quint32(strip[odd ? j + 1 : j]), quint32(strip[odd ? j : j + 1]),
                                   quint32(strip[j + 2])});
        }
    });
}

bool MeshVertexArrays::colorsCurrent(const DocSRF &mesh, const float *hiddenColor,
                                     float alpha) const
{
    // Never built, or a vertex count that changed since the build, means stale colours without
    // comparing anything else.
    if (!m_haveColors || m_codes.size() != size_t(qMax(mesh.vertexCount, 0))) return false;
    float key[14];
    colorKey(mesh, hiddenColor, alpha, key);
    if (std::memcmp(key, m_colorKey, sizeof key) != 0) return false;
    // With no vertices the codes are not read, so a null colorCodes is not touched.
    return m_codes.empty() || std::memcmp(m_codes.data(), mesh.colorCodes,
                                          m_codes.size() * sizeof(VertexColorCode)) == 0;
}

void MeshVertexArrays::buildColors(const DocSRF &mesh, const float *hiddenColor, float alpha)
{
    m_haveColors = true;
    colorKey(mesh, hiddenColor, alpha, m_colorKey);
    // A negative meshType counts as no vertices, matching buildGeometry().
    const size_t n = mesh.meshType < 0 ? 0 : size_t(qMax(mesh.vertexCount, 0));
    m_codes.assign(mesh.colorCodes, mesh.colorCodes + n);
    colors.resize(4 * n);
    orderDependentColors = false;
    for (size_t v = 0; v < n; ++v) {
        const VertexColorCode code = m_codes[v];
        // One such code is enough to mark the whole array.
        if (MeshEmitter::keepsPreviousColor(code)) orderDependentColors = true;
        float *rgba = &colors[4 * v];
        MeshEmitter::decodeColor(code, mesh, hiddenColor, rgba);
        // The mesh's alpha overrides whatever alpha decodeColor() wrote.
        rgba[3] = alpha;
    }
    visibleTriangles.clear();
    if (n == 0 || !mesh.triangles) return;
    visibleTriangles.reserve(3 * size_t(mesh.triangleCount));
    const qint32 *t = mesh.triangles;
    for (int k = 0; k < mesh.triangleCount; ++k, t += 3) {
        // Each index is used into m_codes, so every triangle corner must be below vertexCount; a
        // negative code on any corner hides the triangle.
        if (m_codes[t[0]] < 0 || m_codes[t[1]] < 0 || m_codes[t[2]] < 0) continue;
        visibleTriangles.insert(visibleTriangles.end(),
                                {quint32(t[0]), quint32(t[2]), quint32(t[1])});
    }
}
