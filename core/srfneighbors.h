#pragma once

#include "largeblock.h"
#include "largeblockallocator.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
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
// made loading a large mesh slow; the slots of a new ring are left for the
// reader to fill rather than cleared first. Its blocks are LargeBlocks, taken
// from and given back to a spare when it has one.
class SRFRingTable
{
public:
    explicit SRFRingTable(LargeBlock::Spare *spare = nullptr)
        : m_values(nullptr, GiveBack{LargeBlockAllocator<qint32>(spare)}),
          m_starts(LargeBlockAllocator<qint64>(spare))
    {
    }

    std::size_t size() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    SRFRing operator[](std::size_t i) const
    {
        return SRFRing(m_values.get() + m_starts[i], std::size_t(m_starts[i + 1] - m_starts[i]));
    }
    // Every ring's entries, one ring after the other.
    const qint32 *values() const { return m_values.get(); }
    std::size_t valueCount() const { return m_count; }

    // Building, in vertex order: start(vertexCount, expectedValues,
    // maxValues), then for each vertex appendRing(n) (n may be 0, and the
    // entries of all rings together never more than maxValues) and fill the
    // returned slots. The table never holds room for more than maxValues.
    // Throws std::bad_alloc when the memory cannot be had.
    void start(std::size_t vertexCount, std::size_t expectedValues, std::size_t maxValues)
    {
        m_values.reset(expectedValues > 0 ? allocateValues(expectedValues) : nullptr);
        m_capacity = expectedValues;
        m_limit = std::max(maxValues, expectedValues);
        m_count = 0;
        m_starts.assign(1, 0);
        m_starts.reserve(vertexCount + 1);
    }
    qint32 *appendRing(std::size_t n)
    {
        if (n > m_capacity - m_count) grow(n);
        qint32 *ring = m_values.get() + m_count;
        m_count += n;
        m_starts.push_back(qint64(m_count));
        return ring;
    }
    // Vertices not reached get empty rings.
    void finish(std::size_t vertexCount)
    {
        while (m_starts.size() < vertexCount + 1)
            m_starts.push_back(qint64(m_count));
    }

private:
    // The value block goes back the way it came: to the spare, if any.
    struct GiveBack
    {
        LargeBlockAllocator<qint32> blocks;
        void operator()(qint32 *block) const
        {
            LargeBlockAllocator<qint32>(blocks).deallocate(block, 0);
        }
    };

    void grow(std::size_t n)
    {
        const std::size_t capacity =
            std::min(std::max(2 * m_capacity, m_count + n), std::max(m_limit, m_count + n));
        std::unique_ptr<qint32[], GiveBack> values(allocateValues(capacity),
                                                   m_values.get_deleter());
        if (m_count > 0) std::memcpy(values.get(), m_values.get(), m_count * sizeof(qint32));
        m_values = std::move(values);
        m_capacity = capacity;
    }

    qint32 *allocateValues(std::size_t n) { return m_values.get_deleter().blocks.allocate(n); }

    std::unique_ptr<qint32[], GiveBack> m_values;
    std::size_t m_capacity = 0;
    std::size_t m_limit = 0;
    std::size_t m_count = 0;
    std::vector<qint64, LargeBlockAllocator<qint64>> m_starts;
};

// The neighbour ring of every vertex of a mesh, owned by its DocSRF and sized
// by the reader to the vertex count. A ring lists the vertex's neighbours in
// order: consecutive entries, and the last with the first, are the other two
// corners of a triangle around the vertex. Iterate a ring by counts[i], not by
// the list's own length; every entry lies in 0..vertexCount-1. Made with a
// spare, its blocks come from that spare and go back to it.
class SRFNeighbors
{
public:
    explicit SRFNeighbors(LargeBlock::Spare *spare = nullptr)
        : counts(LargeBlockAllocator<qint16>(spare)), lists(spare)
    {
    }

    std::vector<qint16, LargeBlockAllocator<qint16>> counts;
    SRFRingTable lists;
};
