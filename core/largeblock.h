#pragma once

#include <cstddef>

// Memory for the large blocks of documents and views: a volume's voxels, a
// mesh's per-vertex arrays and triangles, the volume view's slice picture and
// the mesh view's vertex arrays. A block of a hundred megabytes taken fresh
// from the kernel costs one page fault per 4 KB page when it is first
// written, which made a 512^3 volume load three times slower than reading
// its bytes. Here, on Linux, every block of at least one huge page is
// offered to the kernel for transparent huge pages, so that it faults in
// 2 MB at a time; a block of at least AlignedSize (which the C heap maps
// afresh for every block) is also aligned to the huge page size, so that
// all of it can be. Smaller large blocks stay where the C heap puts them:
// it reuses a released block's pages, already mapped, for the next block of
// its size, which costs less than any fault. Where the kernel refuses the
// advice, or elsewhere, a block is an ordinary heap block, as small blocks
// always are.
//
// Every block from allocate() is freed with release() and with nothing else
// (not delete[], not a container's own allocator); release() of a null
// pointer does nothing. The memory is not cleared.
class LargeBlock
{
public:
    // From this size on a block is offered huge pages.
    static constexpr std::size_t HugePageSize = std::size_t(2) << 20;
    // From this size on a block is aligned to HugePageSize (on Linux).
    static constexpr std::size_t AlignedSize = std::size_t(32) << 20;

    // A block of at least `bytes` bytes, aligned to HugePageSize from
    // AlignedSize on; null for 0 bytes or when the memory cannot be had.
    static void *allocate(std::size_t bytes);
    static void release(void *block);

    // allocate() for n elements of T; null when n * sizeof(T) overflows.
    template <typename T> static T *allocateArray(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T)) return nullptr;
        return static_cast<T *>(allocate(n * sizeof(T)));
    }

    // The deleter of a std::unique_ptr that owns a block.
    struct Release
    {
        void operator()(void *block) const { LargeBlock::release(block); }
    };
};
