#pragma once

#include "largeblock.h"

#include <cstddef>
#include <new>

// A standard-library allocator over LargeBlock, for the containers that hold
// large blocks (a mesh's ring table, the mesh view's vertex arrays): their
// storage is allocated and freed through LargeBlock like every other large
// block. One made with a spare takes its blocks from that spare and gives
// them back to it.
template <typename T> class LargeBlockAllocator
{
public:
    using value_type = T;

    LargeBlockAllocator() = default;
    explicit LargeBlockAllocator(LargeBlock::Spare *spare) : m_spare(spare) {}
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U> &other) : m_spare(other.spare())
    {
    }

    T *allocate(std::size_t n)
    {
        if (n == 0) return nullptr;
        T *p = m_spare ? m_spare->allocateArray<T>(n) : LargeBlock::allocateArray<T>(n);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void deallocate(T *p, std::size_t)
    {
        if (m_spare)
            m_spare->keep(p);
        else
            LargeBlock::release(p);
    }

    LargeBlock::Spare *spare() const { return m_spare; }
    template <typename U> bool operator==(const LargeBlockAllocator<U> &other) const
    {
        return m_spare == other.spare();
    }
    template <typename U> bool operator!=(const LargeBlockAllocator<U> &other) const
    {
        return m_spare != other.spare();
    }

private:
    LargeBlock::Spare *m_spare = nullptr;
};
