#pragma once

// The heap memory a piece of code takes at its peak, counted from every
// block the C heap hands out (Qt's containers and strings, operator new and
// the readers' own blocks alike), whether or not its pages are ever
// touched. Include this header in exactly one file of a test program: it
// replaces the C heap's entry points of the program (or, under
// AddressSanitizer, installs its allocation hooks) to count the bytes held.
//
//   const qint64 start = HeapMeter::startPeak();
//   ... work ...
//   const qint64 taken = HeapMeter::peakSince(start);

#include <QtGlobal>

#include <atomic>
#include <cstddef>

namespace HeapMeter {

inline std::atomic<qint64> &heldBytes()
{
    static std::atomic<qint64> held{0};
    return held;
}

inline std::atomic<qint64> &peakBytes()
{
    static std::atomic<qint64> peak{0};
    return peak;
}

inline void taken(std::size_t bytes)
{
    const qint64 now = heldBytes().fetch_add(qint64(bytes)) + qint64(bytes);
    qint64 peak = peakBytes().load();
    while (now > peak && !peakBytes().compare_exchange_weak(peak, now)) {
    }
}

inline void givenBack(std::size_t bytes)
{
    heldBytes().fetch_sub(qint64(bytes));
}

// Starts the peak again from the bytes held now, and returns them.
inline qint64 startPeak()
{
    const qint64 now = heldBytes().load();
    peakBytes().store(now);
    return now;
}

// How far the bytes held rose above `start` (from startPeak) since then.
inline qint64 peakSince(qint64 start)
{
    return peakBytes().load() - start;
}

} // namespace HeapMeter

#if defined(__SANITIZE_ADDRESS__)
#define LX_HEAPMETER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LX_HEAPMETER_HOOKS 1
#endif
#endif

#ifdef LX_HEAPMETER_HOOKS
// The sanitizer runtime's allocation interface (declared here: GCC ships
// no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *,
                                                                  std::size_t),
                                              void (*free_hook)(const volatile void *));
std::size_t __sanitizer_get_allocated_size(const volatile void *p);
}

namespace HeapMeter {
inline void mallocHook(const volatile void *, std::size_t size)
{
    taken(size);
}
inline void freeHook(const volatile void *block)
{
    givenBack(__sanitizer_get_allocated_size(block));
}
// Installed before main().
[[maybe_unused]] static const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
} // namespace HeapMeter
#else
#include <cerrno>
#include <malloc.h>

// glibc's own entry points, which the replacements below forward to.
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
void __libc_free(void *);

void *malloc(std::size_t bytes) noexcept
{
    void *block = __libc_malloc(bytes);
    if (block) HeapMeter::taken(malloc_usable_size(block));
    return block;
}

void *calloc(std::size_t n, std::size_t size) noexcept
{
    void *block = __libc_calloc(n, size);
    if (block) HeapMeter::taken(malloc_usable_size(block));
    return block;
}

void *realloc(void *block, std::size_t bytes) noexcept
{
    const std::size_t before = block ? malloc_usable_size(block) : 0;
    void *moved = __libc_realloc(block, bytes);
    if (moved) {
        HeapMeter::givenBack(before);
        HeapMeter::taken(malloc_usable_size(moved));
    } else if (bytes == 0) {
        HeapMeter::givenBack(before);
    }
    return moved;
}

void *memalign(std::size_t alignment, std::size_t bytes) noexcept
{
    void *block = __libc_memalign(alignment, bytes);
    if (block) HeapMeter::taken(malloc_usable_size(block));
    return block;
}

void *aligned_alloc(std::size_t alignment, std::size_t bytes) noexcept
{
    return memalign(alignment, bytes);
}

int posix_memalign(void **result, std::size_t alignment, std::size_t bytes) noexcept
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void *block = memalign(alignment, bytes);
    if (!block) return ENOMEM;
    *result = block;
    return 0;
}

void free(void *block) noexcept
{
    if (!block) return;
    HeapMeter::givenBack(malloc_usable_size(block));
    __libc_free(block);
}
}
#endif
