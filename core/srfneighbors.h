#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// One vertex's ring, viewed in place inside its table.
class SRFRing
{
public:
    SRFRing(const qint32 *data, std::size_t size) : m_data(data), m_size(size) {}
    const qint32 *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const qint32 *begin() const { return m_data; }
    const qint32 *end() const { return m_data + m_size; }
    qint32 operator[](std::size_t k) const { return m_data[k]; }

private:
    const qint32 *m_data;
    std::size_t m_size;
};

// The rings of all vertices in one block: lists[i] is vertex i's ring. One
// allocation for the whole mesh instead of one per vertex, which is what
// made loading a large mesh slow.
class SRFRingTable
{
public:
    std::size_t size() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    SRFRing operator[](std::size_t i) const
    {
        return SRFRing(m_values.data() + m_starts[i], std::size_t(m_starts[i + 1] - m_starts[i]));
    }

    // Building, in vertex order: start(vertexCount, expectedValues), then for
    // each vertex appendRing(n) (n may be 0) and fill the returned slots.
    void start(std::size_t vertexCount, std::size_t expectedValues)
    {
        m_values.clear();
        m_values.reserve(expectedValues);
        m_starts.assign(1, 0);
        m_starts.reserve(vertexCount + 1);
    }
    qint32 *appendRing(std::size_t n)
    {
        const std::size_t at = m_values.size();
        m_values.resize(at + n);
        m_starts.push_back(qint64(m_values.size()));
        return m_values.data() + at;
    }
    // Vertices not reached (a file cut short) get empty rings.
    void finish(std::size_t vertexCount)
    {
        while (m_starts.size() < vertexCount + 1)
            m_starts.push_back(qint64(m_values.size()));
    }

private:
    std::vector<qint32> m_values;
    std::vector<qint64> m_starts;
};

// The neighbour ring of every vertex of a mesh, owned by its DocSRF and sized
// by the reader to the vertex count. A ring lists the vertex's neighbours in
// order: consecutive entries, and the last with the first, are the other two
// corners of a triangle around the vertex. Iterate a ring by counts[i], not by
// the list's own length; every entry lies in 0..vertexCount-1.
class SRFNeighbors
{
public:
    std::vector<qint16> counts;
    SRFRingTable lists;
};
