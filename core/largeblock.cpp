#include "largeblock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Every block is preceded by a header: the C heap block it lies in and its
// size. A heap block is aligned to the header's size, and so is a block
// from allocate().
struct Header
{
    void *heapBlock;
    std::size_t bytes;
};
constexpr std::size_t HeaderSize = 16;
static_assert(sizeof(Header) <= HeaderSize, "the header fits before the block");

Header headerOf(const void *block)
{
    Header header;
    std::memcpy(&header, static_cast<const char *>(block) - sizeof(Header), sizeof(Header));
    return header;
}

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peakInUse{0};

#ifdef __linux__
constexpr bool HugePagesOffered = true;
#else
constexpr bool HugePagesOffered = false;
#endif

} // namespace

void *LargeBlock::allocate(std::size_t bytes)
{
    // No allocator serves more than half the address space; asking would
    // only make a sanitizer's allocator report an error.
    if (bytes == 0 || bytes > std::size_t(PTRDIFF_MAX) - HugePageSize) return nullptr;
    // A huge block takes a huge page more, where it starts on a huge page
    // with room for its header before it.
    const bool huge = HugePagesOffered && bytes >= HugePageSize;
    char *heapBlock = static_cast<char *>(std::malloc(bytes + (huge ? HugePageSize : HeaderSize)));
    if (!heapBlock) return nullptr;
    char *block = heapBlock + HeaderSize;
    if (huge) {
        const auto aligned =
            (std::uintptr_t(block) + HugePageSize - 1) & ~std::uintptr_t(HugePageSize - 1);
        block += aligned - std::uintptr_t(block);
    }
    const Header header{heapBlock, bytes};
    std::memcpy(block - sizeof(Header), &header, sizeof(Header));
#ifdef __linux__
    // Advice only: a kernel without transparent huge pages, or with them
    // switched off, refuses it and the block stays as it is.
    if (huge) madvise(block, bytes, MADV_HUGEPAGE);
#endif
    countTaken(bytes);
    return block;
}

void LargeBlock::release(void *block)
{
    if (!block) return;
    countGiven(headerOf(block).bytes);
    freeBlock(block);
}

void LargeBlock::freeBlock(void *block)
{
    const Header header = headerOf(block);
#ifdef __linux__
    // The C heap may keep the pages for smaller blocks, whose bookkeeping
    // would then fault in 2 MB for a few bytes: the advice goes with the
    // block.
    if (header.bytes >= HugePageSize) madvise(block, header.bytes, MADV_NOHUGEPAGE);
#endif
    std::free(header.heapBlock);
}

void LargeBlock::countTaken(std::size_t bytes)
{
    const std::size_t now = inUse.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::size_t peak = peakInUse.load(std::memory_order_relaxed);
    while (now > peak && !peakInUse.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void LargeBlock::countGiven(std::size_t bytes)
{
    inUse.fetch_sub(bytes, std::memory_order_relaxed);
}

std::size_t LargeBlock::blockBytes(const void *block)
{
    return headerOf(block).bytes;
}

std::size_t LargeBlock::bytesInUse()
{
    return inUse.load(std::memory_order_relaxed);
}

std::size_t LargeBlock::peakBytesInUse()
{
    return peakInUse.load(std::memory_order_relaxed);
}

void LargeBlock::restartPeak()
{
    peakInUse.store(inUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void *LargeBlock::Spare::allocate(std::size_t bytes)
{
    if (bytes == 0) return nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto best = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            const std::size_t size = blockBytes(*it);
            if (size >= bytes && size / 2 <= bytes &&
                (best == m_kept.end() || size < blockBytes(*best)))
                best = it;
        }
        if (best != m_kept.end()) {
            void *block = *best;
            m_kept.erase(best);
            countTaken(blockBytes(block));
            return block;
        }
    }
    return LargeBlock::allocate(bytes);
}

void LargeBlock::Spare::keep(void *block)
{
    if (!block) return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    try {
        m_kept.push_back(block);
    } catch (const std::bad_alloc &) {
        LargeBlock::release(block); // not kept, but not lost either
        return;
    }
    countGiven(blockBytes(block));
}

void LargeBlock::Spare::releaseKept()
{
    std::vector<void *> kept;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        kept.swap(m_kept);
    }
    for (void *block : kept)
        freeBlock(block); // counted out when it was kept
}

std::size_t LargeBlock::Spare::keptBytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t bytes = 0;
    for (void *block : m_kept)
        bytes += blockBytes(block);
    return bytes;
}
