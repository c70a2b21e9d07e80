#include "platform/HeapReserve.h"

#include "platform/LargeBuffer.h"
#include "platform/PagesAhead.h"
#include "platform/Sanitizers.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#if ZENTU_ADDRESS_SANITIZER || ZENTU_THREAD_SANITIZER
#define ZENTU_HEAP_RESERVE 0
#else
#define ZENTU_HEAP_RESERVE 1
#endif

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// The heap is grown in blocks of this size. glibc maps a block on its own when it is above its
// mapping threshold, which starts at 128 KB and follows the size of the mapped blocks the program
// frees, up to 32 MB; freeing one mapped block just below that limit first lifts the threshold
// above the block size, as any large buffer the program frees would.
constexpr std::size_t kBlock = std::size_t(24) << 20;
constexpr std::size_t kLift = (std::size_t(32) << 20) - (std::size_t(64) << 10);
// Blocks of free room inside the heap held aside at most while the reserve looks past them.
constexpr std::size_t kMostAside = 16;

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

std::size_t HeapReserve::Bounded(std::size_t bytes)
{
    return std::min(bytes, PhysicalMemoryBytes() / 4);
}

HeapReserve::HeapReserve(std::size_t bytes)
{
    if (!ZENTU_HEAP_RESERVE || bytes < kMinimum) return;
    void* volatile lift = std::malloc(kLift);  // volatile: the pair must not be optimised away
    std::free(lift);
    // Once the allocator has been tuned (a trim threshold or top pad set, as starting the thread
    // pool does), its mapping threshold no longer follows the blocks freed and the lift does
    // nothing: every block would be mapped on its own and nothing reserved. The threshold is set
    // to the same height by hand, where the lift leaves it otherwise.
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLift));

    // Blocks taken one after the other from the top of the heap lie end to end; the last one stays
    // taken while the reserve is held, so that the others, freed, make one free block below it
    // rather than a free top that the allocator would give back to the system at once.
    // The allocator hands out free room inside the heap (what earlier work freed below blocks still
    // held) before it grows the heap: blocks that land there are held aside, and the run starts
    // again at the first block that does not follow the one before. They go back with the rest.
    const std::size_t wanted = (bytes + kBlock - 1) / kBlock + 1;
    std::vector<void*> blocks, aside;
    blocks.reserve(wanted);
    auto freeAll = [&] {
        for (void* p : blocks) std::free(p);
        for (void* p : aside) std::free(p);
    };
    while (blocks.size() < wanted) {
        void* p = std::malloc(kBlock);
        if (!p) break;
        if (!OnGrowingHeap(p, kBlock)) {
            std::free(p);
            break;
        }
        const uintptr_t at = Address(p);
        const bool follows = blocks.empty() || (at > Address(blocks.back()) && at - Address(blocks.back()) <= kBlock + 64);
        if (!follows) {
            if (aside.size() + blocks.size() > kMostAside) {
                std::free(p);
                break;
            }
            aside.insert(aside.end(), blocks.begin(), blocks.end());
            blocks.clear();
        }
        blocks.push_back(p);
    }
    if (blocks.size() < 2) {
        freeAll();
        return;
    }
    m_guard = blocks.back();
    blocks.pop_back();
    const uintptr_t start = (Address(blocks.front()) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (Address(blocks.back()) + kBlock) & ~(kHugePage - 1);
    // The range is whole huge pages already: the advice covers it exactly.
    if (end > start && AdviseHugePages(reinterpret_cast<void*>(start), end - start)) {
        m_start = reinterpret_cast<const char*>(start);
        m_reserved = end - start;
    }
    freeAll();
}

std::atomic<bool> HeapReserve::s_noting{false};
std::atomic<std::uintptr_t> HeapReserve::s_lastUse{0};

void HeapReserve::PrepareAhead()
{
    if (m_reserved < kPrepareMinimum || m_preparer || s_noting.exchange(true))
        return;  // one reserve at a time is told where objects are made
    s_lastUse.store(0, std::memory_order_relaxed);
    // Without a thread the reader touches its pages itself, as before.
    try {
        m_preparer = std::make_unique<PagesAhead>(m_start, m_reserved, s_lastUse);
    } catch (const std::bad_alloc&) {
    }
    if (!m_preparer || !m_preparer->IsRunning()) {
        m_preparer.reset();
        s_noting = false;
    }
}

HeapReserve::~HeapReserve()
{
    // Stopped before the room's rest goes back with the last block.
    if (m_preparer) {
        m_preparer.reset();
        s_noting = false;
    }
    std::free(m_guard);
}

bool HeapReserve::Contains(const void* p) const
{
    return m_reserved && Address(p) >= Address(m_start) && Address(p) < Address(m_start) + m_reserved;
}
