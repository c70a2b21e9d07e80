#include "import/dxfLargeAllocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace dxfLarge {

void* Allocate(std::size_t bytes)
{
    if (bytes < kThreshold) {
        if (void* p = std::malloc(bytes ? bytes : 1)) return p;
        throw std::bad_alloc();
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Only advice: without huge pages the block works the same, page by page.
    madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

void Free(void* block, std::size_t bytes) noexcept
{
    if (!block) return;
    if (bytes < kThreshold) std::free(block);
    else munmap(block, bytes);
}

}  // namespace dxfLarge
