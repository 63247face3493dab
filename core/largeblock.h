#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

// Memory for the large blocks of documents and views: a volume's voxels, a
// mesh's per-vertex arrays, triangles and rings, the volume view's slice
// picture and the mesh view's vertex arrays. A block of a hundred megabytes
// taken fresh from the kernel costs one page fault per 4 KB page when it is
// first written, which made a 512^3 volume load three times slower than
// reading its bytes. Here, on Linux, a block of at least one huge page
// starts on a huge page and is offered to the kernel for transparent huge
// pages, so that fresh memory faults in 2 MB at a time; where the kernel
// refuses the advice, or elsewhere, it is an ordinary block. Blocks lie
// inside blocks of the C heap, which keeps the pages of a released block
// mapped for the next one of its size (below 32 MB) or, for larger ones,
// gives them back to the system.
//
// Every block from allocate() is freed with release() and with nothing else
// (not free, not delete[], not a container's own allocator); release() of a
// null pointer does nothing. The memory is not cleared.
//
// A Spare keeps the blocks of one document that was dropped, mapped, for
// the next document of its kind: browsing meshes would otherwise take every
// mesh's memory fresh from the system (a page fault per page) and give the
// old one's back.
//
// The bytes of the blocks in use (handed out, not yet released or kept by a
// spare) are counted, with their peak, so that tests can check what a reader
// asks for against what its file holds.
class LargeBlock
{
public:
    class Spare;

    // From this size on a block is aligned to it and offered huge pages.
    static constexpr std::size_t HugePageSize = std::size_t(2) << 20;

    // A block of at least `bytes` bytes, aligned to 16 bytes, and to
    // HugePageSize from that size on (on Linux); null for 0 bytes or when
    // the memory cannot be had.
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

    // Bytes of the blocks in use now, and the most there were since the
    // peak was last started again from the bytes in use at that moment.
    static std::size_t bytesInUse();
    static std::size_t peakBytesInUse();
    static void restartPeak();

private:
    static void countTaken(std::size_t bytes);
    static void countGiven(std::size_t bytes);
    static std::size_t blockBytes(const void *block);
    // release() without the count.
    static void freeBlock(void *block);
};

// Blocks kept for reuse: keep() takes a block out of use without releasing
// it, allocate() hands out the best-fitting kept block that is at least the
// size asked for and at most twice it (else a new block), releaseKept()
// releases every block still kept. A block from a spare is released with
// LargeBlock::release or kept again like any other. Thread-safe.
class LargeBlock::Spare
{
public:
    Spare() = default;
    ~Spare() { releaseKept(); }
    Spare(const Spare &) = delete;
    Spare &operator=(const Spare &) = delete;

    void *allocate(std::size_t bytes);
    template <typename T> T *allocateArray(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T)) return nullptr;
        return static_cast<T *>(allocate(n * sizeof(T)));
    }
    // Null does nothing.
    void keep(void *block);
    void releaseKept();
    // Bytes of the blocks kept now.
    std::size_t keptBytes() const;

private:
    mutable std::mutex m_mutex;
    std::vector<void *> m_kept;
};
