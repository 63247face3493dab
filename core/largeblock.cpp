#include "largeblock.h"

#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

#ifdef __linux__
// Asks for huge pages over the whole huge pages inside [block, block + bytes).
// Advice only: a kernel without transparent huge pages, or with them
// switched off, refuses it and the memory stays as it is.
void adviseHugePages(void *block, std::size_t bytes)
{
    constexpr std::uintptr_t Huge = LargeBlock::HugePageSize;
    const std::uintptr_t begin = (std::uintptr_t(block) + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t end = (std::uintptr_t(block) + bytes) & ~(Huge - 1);
    if (end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}
#endif

} // namespace

void *LargeBlock::allocate(std::size_t bytes)
{
    // No allocator serves more than half the address space; asking would
    // only make a sanitizer's allocator report an error.
    if (bytes == 0 || bytes > std::size_t(PTRDIFF_MAX) - HugePageSize) return nullptr;
#ifdef __linux__
    if (bytes >= HugePageSize) {
        void *block = nullptr;
        // Below AlignedSize the C heap keeps a released block for the next
        // one of its size (its pages stay mapped, which beats any page size);
        // from AlignedSize on it maps every block afresh, and an aligned
        // block then gets huge pages from its first byte to its last.
        if (bytes < AlignedSize || posix_memalign(&block, HugePageSize, bytes) != 0)
            block = std::malloc(bytes);
        if (block) adviseHugePages(block, bytes);
        return block;
    }
#endif
    return std::malloc(bytes);
}

void LargeBlock::release(void *block)
{
    // Aligned and ordinary blocks alike come from the C heap.
    std::free(block);
}
