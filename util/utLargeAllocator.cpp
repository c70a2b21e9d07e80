#include "util/utLargeAllocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace utLarge {

namespace {

std::size_t Mapped(std::size_t bytes) { return (bytes + kThreshold - 1) / kThreshold * kThreshold; }

} // namespace

void* Allocate(std::size_t bytes)
{
    if (bytes < kThreshold) {
        if (void* p = std::malloc(bytes ? bytes : 1))
            return p;
        throw std::bad_alloc();
    }
    // Whole huge pages on a huge page boundary: map one more than needed and cut the ends off.
    // A size so large that rounding it up would wrap around is more than any system maps.
    if (bytes > static_cast<std::size_t>(-1) - 2 * kThreshold)
        throw std::bad_alloc();
    const std::size_t size = Mapped(bytes);
    const std::size_t span = size + kThreshold;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kThreshold - 1) / kThreshold * kThreshold;
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + size;
    if (start + span > end)
        munmap(reinterpret_cast<void*>(end), start + span - end);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void Free(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < kThreshold)
        std::free(block);
    else
        munmap(block, Mapped(bytes));
}

} // namespace utLarge
