#include "platform/LargeBuffer.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <thread>

extern char end;  // the end of the program's data, where its heap begins

bool AdviseHugePages(void* p, std::size_t bytes)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    return last > first && madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
}

std::size_t PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) : 0;
}

bool OnGrowingHeap(const void* p, std::size_t bytes)
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return at >= reinterpret_cast<std::uintptr_t>(&end) && at + bytes <= reinterpret_cast<std::uintptr_t>(sbrk(0));
}

void* MapPages(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void UnmapPages(void* p, std::size_t bytes)
{
    munmap(p, bytes);
}

void OfferPagesBack(void* p, std::size_t bytes)
{
    madvise(p, bytes, MADV_FREE);
}

namespace {
constexpr int kKeptTop = 64 << 20, kTopPad = 16 << 20;
// Whether the allocator runs with this program's allowance (not the user's own tunables).
std::atomic<bool> g_tuned{false};
std::atomic<void (*)()> g_threadHeaps{nullptr};
}  // namespace

// Memory that the pieces of a parallel computation free stays with the allocator for the next
// pieces instead of going back to the system at once (glibc hands back the top of a heap past
// 128 KB by default): fresh
// memory costs a page fault every 4 KB on first touch, which on some machines takes tens of
// microseconds. A pocket computed side by side faults about half as often with this and spends
// some 8 % less processor time. Once per process, and not over the user's own malloc tunables.
void KeepFreedMemoryForReuse()
{
    static const bool done = [] {
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        if (!tunables || !*tunables) {
            ::mallopt(M_TRIM_THRESHOLD, kKeptTop);
            ::mallopt(M_TOP_PAD, kTopPad);
            g_tuned = true;
        }
        return true;
    }();
    (void)done;
}

void SetThreadHeapsReturner(void (*each)())
{
    g_threadHeaps = each;
}

void ReturnThreadHeapTop()
{
    // Past the size the heap keeps aside for quick reuse and below the size mapped on its own: its
    // free joins the free room around it, and the heap then looks at its top.
    constexpr std::size_t kNudge = std::size_t(96) << 10;
    void* block = std::malloc(kNudge);
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
}

void ReturnFreedMemory()
{
    ::malloc_trim(0);
}

namespace {
// The free tops of the other threads' heaps: the allowance lowered while the threads free a block
// each (other threads' frees meanwhile give back their heaps' tops too, which costs them only the
// pages they take again), then as it was. Each heap keeps 8 MB of its top: a view's next batch,
// made on the workers, finds room there instead of a page fault every 4 KB (given back whole, the
// three wheel steps of a 3D view at 20,000 objects took half as much processor time again).
void ReturnThreadHeapTops()
{
    constexpr int kKeptForNextUse = 8 << 20;
    void (*each)() = g_threadHeaps.load();
    if (!each)
        return;
    const bool tuned = g_tuned.load();
    if (tuned) {
        ::mallopt(M_TRIM_THRESHOLD, 0);
        ::mallopt(M_TOP_PAD, kKeptForNextUse);
    }
    each();
    if (tuned) {
        ::mallopt(M_TRIM_THRESHOLD, kKeptTop);
        ::mallopt(M_TOP_PAD, kTopPad);
    }
}

// The thread that returns the heap's free pages when asked, made at the first ask.
class SoonReturner {
public:
    void Ask()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_asked = true;
        if (!m_thread.joinable())
            m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
        m_wake.notify_one();
    }
    unsigned long Returns() const { return m_returns.load(); }

private:
    void Run(std::stop_token stop)
    {
        // Long enough for the freeing that asked to finish and the asks of a wheel's few steps to
        // fold into one; the gap keeps a long stream of asks from walking the heap all the time.
        constexpr auto kSettle = std::chrono::milliseconds(300);
        constexpr auto kGap = std::chrono::seconds(1);
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            if (!m_wake.wait(hold, stop, [this] { return m_asked; }))
                return;
            m_wake.wait_for(hold, stop, kSettle, [] { return false; });
            if (stop.stop_requested())
                return;
            m_asked = false;
            hold.unlock();
            ReturnFreedMemory();
            ReturnThreadHeapTops();
            ++m_returns;
            hold.lock();
            m_wake.wait_for(hold, stop, kGap, [] { return false; });
        }
    }

    std::mutex m_lock;
    std::condition_variable_any m_wake;
    bool m_asked = false;
    std::atomic<unsigned long> m_returns{0};
    std::jthread m_thread;  // last: stopped and joined first
};

SoonReturner& Returner()
{
    static SoonReturner returner;
    return returner;
}
}  // namespace

void ReturnFreedMemorySoon()
{
    Returner().Ask();
}

unsigned long FreedMemoryReturnsSoFar()
{
    return Returner().Returns();
}

void MergeFreedSmallBlocks()
{
#ifdef __GLIBC__
    constexpr std::size_t kLargeRequest = 4096;  // past the per-thread cache: the heap's large-request path
    void* block = std::malloc(kLargeRequest);
    // Not to be folded away with the free.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
#endif
}
