// An allocator for a computation's few large arrays: a block of 2 MB or more is mapped on its own
// and asked to be backed by huge pages, so that first touching tens of megabytes of fresh memory
// costs a few hundred page faults rather than tens of thousands. Smaller blocks come from the
// ordinary heap. Only advice to the system: where it keeps huge pages off, the memory works the
// same, page by page. Large blocks given back are kept (up to a bound) for the next request of the
// same size, so a block's contents are not zero when it comes.
#pragma once
#include <cstddef>
#include <new>
#include <vector>

namespace utLarge {

constexpr std::size_t kThreshold = std::size_t(2) << 20;

// A block of at least `bytes`; throws std::bad_alloc when there is no memory.
void* Allocate(std::size_t bytes);
// Gives back a block of Allocate with the same size.
void Free(void* block, std::size_t bytes) noexcept;
// Unmaps the blocks kept for reuse. Kept pages are only marked free, and the system counts them
// as the process's own until it runs short of memory.
void ReleaseKept() noexcept;

} // namespace utLarge

// Hands back to the system what the program holds without using: the kept large blocks and the
// heap's free pages. For the end (or the start) of a long operation that keeps much of what it
// makes, so that the memory left over by the work before it does not sit under its results.
void utReturnFreeMemory();

template <class T>
class utLargeAllocator {
public:
    using value_type = T;
    utLargeAllocator() noexcept = default;
    template <class U>
    utLargeAllocator(const utLargeAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(utLarge::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { utLarge::Free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const utLargeAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A vector whose storage, once large, sits on huge pages.
template <class T>
using utLargeVector = std::vector<T, utLargeAllocator<T>>;
