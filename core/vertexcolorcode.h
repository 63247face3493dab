#pragma once

#include <QtGlobal>

// The colour code of one mesh vertex, compared as a signed value:
//   0x3f000000 and above  packed colour 0x3f000000 + red * 65536 + green * 256 + blue
//   0                     convex curvature colour
//   1 to 0x3effffff       concave curvature colour
//   below 0               hidden vertex, or one without usable neighbours (-10000)
// Hidden vertices are left out of the normals, the edge statistics, the map
// colouring and the drawing. DocSRF::getVertexColorRGB decodes a code.
using VertexColorCode = qint32;

namespace VertexColor {
constexpr VertexColorCode Convex = 0;
constexpr VertexColorCode PackedBase = 0x3f000000;
constexpr VertexColorCode NoUsableNeighbors = -10000;

constexpr VertexColorCode packed(int red, int green, int blue)
{
    return PackedBase + red * 65536 + green * 256 + blue;
}
} // namespace VertexColor
