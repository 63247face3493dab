#include "largeblock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    return block;
}

void LargeBlock::release(void *block)
{
    if (!block) return;
    const Header header = headerOf(block);
#ifdef __linux__
    // The C heap may keep the pages for smaller blocks, whose bookkeeping
    // would then fault in 2 MB for a few bytes: the advice goes with the
    // block.
    if (header.bytes >= HugePageSize) madvise(block, header.bytes, MADV_NOHUGEPAGE);
#endif
    std::free(header.heapBlock);
}
