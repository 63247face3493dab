#pragma once

#include "largeblock.h"

#include <cstddef>
#include <new>

// A standard-library allocator over LargeBlock, for the containers that hold
// large blocks (a mesh's ring table, the mesh view's vertex arrays): their
// storage is allocated and freed through LargeBlock like every other large
// block.
template <typename T> class LargeBlockAllocator
{
public:
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U> &) {}

    T *allocate(std::size_t n)
    {
        if (n == 0) return nullptr;
        T *p = LargeBlock::allocateArray<T>(n);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void deallocate(T *p, std::size_t) { LargeBlock::release(p); }

    template <typename U> bool operator==(const LargeBlockAllocator<U> &) const { return true; }
    template <typename U> bool operator!=(const LargeBlockAllocator<U> &) const { return false; }
};
