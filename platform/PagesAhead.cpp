#include "platform/PagesAhead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <thread>
#include <vector>

namespace {

// Made ready a step at a time, each step a huge page where the block has them.
constexpr std::size_t kStep = std::size_t(2) << 20;
// The threads that make one block's pages ready.
constexpr int kThreads = 2;

std::uintptr_t PageSize()
{
    static const std::uintptr_t size = [] {
        const long page = sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::uintptr_t>(page) : std::uintptr_t(4096);
    }();
    return size;
}

}  // namespace

struct PagesAhead::Worker {
    std::atomic<bool> stop{false};
    // The start of the pages no thread has taken yet.
    std::atomic<std::uintptr_t> untaken{0};
    std::vector<std::thread> threads;
};

bool PagesAhead::IsOffered()
{
#if defined(MADV_POPULATE_WRITE)
    static const bool offered = [] {
        const std::size_t page = PageSize();
        void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (probe == MAP_FAILED)
            return false;
        const bool ok = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
        munmap(probe, page);
        return ok;
    }();
    return offered;
#else
    return false;
#endif
}

PagesAhead::PagesAhead(const void* start, std::size_t bytes)
{
    m_place.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_relaxed);
    Start(start, bytes, m_place);
}

PagesAhead::PagesAhead(const void* start, std::size_t bytes, const std::atomic<std::uintptr_t>& place)
{
    Start(start, bytes, place);
}

void PagesAhead::Start(const void* start, std::size_t bytes, const std::atomic<std::uintptr_t>& place)
{
#if defined(MADV_POPULATE_WRITE)
    if (!start || bytes < kMinimum || !IsOffered())
        return;
    // The block's first and last pages hold some of its bytes, so they are the caller's to make ready.
    const std::uintptr_t page = PageSize();
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes + page - 1) & ~(page - 1);
    // Each thread takes the next piece no other has taken, so the pieces within reach of the
    // reader are cleared side by side: one thread alone clears fresh memory slower than a reader
    // fills it.
    const auto prepare = [first, end, page, &place](Worker* worker) {
        std::uintptr_t reached = first;
        while (!worker->stop.load(std::memory_order_relaxed)) {
            const std::uintptr_t seen = place.load(std::memory_order_relaxed);
            if (seen > reached && seen <= end)
                reached = seen;
            std::uintptr_t from = worker->untaken.load(std::memory_order_relaxed);
            // Where the reader got past the pages made ready, the pages behind it are its own.
            const std::uintptr_t behind = reached & ~(page - 1);
            if (from < behind) {
                worker->untaken.compare_exchange_weak(from, behind, std::memory_order_relaxed);
                continue;
            }
            if (from >= end)
                return;
            const std::uintptr_t limit = std::min(end, reached + AheadAfter(reached - first));
            if (from >= limit) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const std::uintptr_t next = std::min({limit, (from + kStep) & ~(kStep - 1), end});
            const std::uintptr_t to = (next + page - 1) & ~(page - 1);
            if (!worker->untaken.compare_exchange_weak(from, to, std::memory_order_relaxed))
                continue;
            while (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0) {
                if (errno != EINTR) {
                    // No memory, or the call refused: the reader's own touch makes the pages.
                    worker->stop = true;
                    return;
                }
            }
        }
    };
    try {
        m_worker = std::make_unique<Worker>();
        m_worker->untaken = first;
        for (int i = 0; i < kThreads; ++i)
            m_worker->threads.emplace_back(prepare, m_worker.get());
    } catch (const std::exception&) {
        // Fewer threads than asked for do the work more slowly; none leaves it to the reader.
        if (m_worker && m_worker->threads.empty())
            m_worker.reset();
    }
#else
    (void)start;
    (void)bytes;
    (void)place;
#endif
}

PagesAhead::~PagesAhead()
{
    if (!m_worker)
        return;
    m_worker->stop = true;
    for (std::thread& thread : m_worker->threads)
        thread.join();
}
