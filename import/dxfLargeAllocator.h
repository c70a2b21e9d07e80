// An allocator for the few large arrays of a drawing's read (the file's bytes, its groups, its
// entities): a block of 2 MB or more is mapped on its own and asked to be backed by huge pages, so
// that first touching a drawing of tens of megabytes costs a few hundred page faults rather than
// tens of thousands. Smaller blocks come from the ordinary heap.
#pragma once

#include <cstddef>
#include <new>

namespace dxfLarge {

constexpr std::size_t kThreshold = std::size_t(2) << 20;

void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;

}  // namespace dxfLarge

template <typename T>
struct dxfLargeAllocator {
    using value_type = T;

    dxfLargeAllocator() = default;
    template <typename U>
    dxfLargeAllocator(const dxfLargeAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n) { return static_cast<T*>(dxfLarge::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { dxfLarge::Free(p, n * sizeof(T)); }

    template <typename U>
    bool operator==(const dxfLargeAllocator<U>&) const noexcept
    {
        return true;
    }
};
