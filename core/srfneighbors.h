#pragma once

#include <QtGlobal>

#include <vector>

// The neighbour ring of every vertex of a mesh, owned by its DocSRF and sized
// by the reader to the vertex count. A ring lists the vertex's neighbours in
// order: consecutive entries, and the last with the first, are the other two
// corners of a triangle around the vertex. Iterate a ring by counts[i], not by
// the list's own length; every entry lies in 0..vertexCount-1.
class SRFNeighbors
{
public:
    std::vector<qint16> counts;
    std::vector<std::vector<qint32>> lists;
};
