#include "util/utLargeAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/LargeBuffer.h"

namespace utLarge {

namespace {

std::size_t Mapped(std::size_t bytes) { return (bytes + kThreshold - 1) / kThreshold * kThreshold; }

// Blocks given back are kept for the next request of the same mapped size, as the heap keeps
// what is freed: a computation that runs again over input of the same size (the next pass, the
// next region of a job) then finds its arrays already backed instead of faulting in and zeroing
// tens of megabytes anew. The kept pages are marked free to the system, which takes them back
// only when memory runs short; the bound caps what is kept.
constexpr std::size_t kKeptBytes = std::size_t(256) << 20;

struct KeptBlocks {
    std::mutex lock;
    std::deque<std::pair<void*, std::size_t>> blocks; // oldest first
    std::size_t bytes = 0;
};

KeptBlocks& Kept()
{
    // Never destroyed: blocks may be given back while the program's statics are torn down.
    static KeptBlocks* kept = new KeptBlocks;
    return *kept;
}

void* TakeKept(std::size_t size)
{
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    for (auto it = kept.blocks.rbegin(); it != kept.blocks.rend(); ++it) {
        if (it->second != size)
            continue;
        void* block = it->first;
        kept.blocks.erase(std::next(it).base());
        kept.bytes -= size;
        return block;
    }
    return nullptr;
}

// Keeps a block, letting the oldest go when the bound is reached; false when it is not kept.
bool Keep(void* block, std::size_t size) noexcept
{
    if (size > kKeptBytes)
        return false;
    OfferPagesBack(block, size);
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    while (kept.bytes + size > kKeptBytes) {
        UnmapPages(kept.blocks.front().first, kept.blocks.front().second);
        kept.bytes -= kept.blocks.front().second;
        kept.blocks.pop_front();
    }
    try {
        kept.blocks.emplace_back(block, size);
    } catch (...) {
        return false;
    }
    kept.bytes += size;
    return true;
}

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
    if (void* kept = TakeKept(size))
        return kept;
    const std::size_t span = size + kThreshold;
    void* raw = MapPages(span);
    if (!raw)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kThreshold - 1) / kThreshold * kThreshold;
    if (aligned > start)
        UnmapPages(raw, aligned - start);
    const std::uintptr_t end = aligned + size;
    if (start + span > end)
        UnmapPages(reinterpret_cast<void*>(end), start + span - end);
    AdviseHugePages(reinterpret_cast<void*>(aligned), size);
    return reinterpret_cast<void*>(aligned);
}

void ReleaseKept() noexcept
{
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    for (const auto& [block, size] : kept.blocks)
        UnmapPages(block, size);
    kept.blocks.clear();
    kept.bytes = 0;
}

void Free(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < kThreshold)
        std::free(block);
    else if (!Keep(block, Mapped(bytes)))
        UnmapPages(block, Mapped(bytes));
}

} // namespace utLarge

void utReturnFreeMemory()
{
    utLarge::ReleaseKept();
    ReturnFreedMemory();
}
