#include "util/utThreadPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/LargeBuffer.h"

struct utThreadPool::Batch {
    int count = 0;
    const std::function<void(int)>* task = nullptr;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;   // pieces started and not yet ended
    int finished = 0;  // pieces ended
    int started = 0;
    int failedIndex = -1;
    std::exception_ptr error;
};

thread_local utThreadPool::Batch* utThreadPool::t_batch = nullptr;

int utThreadCount()
{
    static const int count = [] {
        if (const char* text = std::getenv("ZENTU_THREADS")) {
            const int n = std::atoi(text);
            if (n > 0)
                return std::min(n, 256);
        }
        return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return count;
}

namespace {
void ReturnSharedPoolHeapTops();

// The program's pool, however made (Shared or SetSharedThreadCount): a return of the freed memory
// soon reaches its workers' heaps.
std::unique_ptr<utThreadPool>& SharedSlot()
{
    static std::unique_ptr<utThreadPool> pool = [] {
        SetThreadHeapsReturner(&ReturnSharedPoolHeapTops);
        return std::unique_ptr<utThreadPool>();
    }();
    return pool;
}
std::mutex g_sharedLock;

// A return of the freed memory soon reaches the program's pool's workers' heaps; a short wait,
// so that a pool busy with a long run holds neither the return nor those who ask for the pool.
void ReturnSharedPoolHeapTops()
{
    std::lock_guard<std::mutex> lock(g_sharedLock);
    if (std::unique_ptr<utThreadPool>& pool = SharedSlot())
        pool->ReturnWorkerHeapTops(std::chrono::milliseconds(50));
}
}  // namespace

utThreadPool& utThreadPool::Shared()
{
    std::lock_guard<std::mutex> lock(g_sharedLock);
    std::unique_ptr<utThreadPool>& pool = SharedSlot();
    if (!pool)
        pool = std::make_unique<utThreadPool>(utThreadCount());
    return *pool;
}

void utThreadPool::SetSharedThreadCount(int threads)
{
    std::lock_guard<std::mutex> lock(g_sharedLock);
    std::unique_ptr<utThreadPool>& pool = SharedSlot();
    if (!pool || pool->ThreadCount() != std::max(1, threads))
        pool = std::make_unique<utThreadPool>(threads);
}


utThreadPool::utThreadPool(int threads) : m_threads(std::max(1, threads))
{
    KeepFreedMemoryForReuse();
    // With one thread the caller does all the work; otherwise the caller waits and polls.
    if (m_threads > 1) {
        for (int i = 0; i < m_threads; ++i)
            m_workers.emplace_back([this] { WorkerLoop(); });
    }
}

utThreadPool::~utThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

bool utThreadPool::StopRequested()
{
    return t_batch && t_batch->stop.load(std::memory_order_relaxed);
}

void utThreadPool::RequestStop()
{
    if (t_batch)
        t_batch->stop.store(true, std::memory_order_relaxed);
}

bool utThreadPool::InTask()
{
    return t_batch != nullptr;
}

void utThreadPool::RunPiece(Batch& batch, int index)
{
    Batch* outer = t_batch;
    t_batch = &batch;
    try {
        (*batch.task)(index);
    } catch (...) {
        std::lock_guard<std::mutex> lock(batch.mutex);
        if (batch.failedIndex < 0 || index < batch.failedIndex) {
            batch.failedIndex = index;
            batch.error = std::current_exception();
        }
        batch.stop.store(true, std::memory_order_relaxed);
    }
    t_batch = outer;
}

int utThreadPool::ReturnWorkerHeapTops(std::chrono::milliseconds wait)
{
    if (m_workers.empty())
        return 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_heapAsk;
    m_heapAnswers = 0;
    m_wake.notify_all();
    const int workers = m_threads;
    m_heapAnswered.wait_for(lock, wait, [&] { return m_heapAnswers >= workers; });
    return m_heapAnswers;
}

void utThreadPool::WorkerLoop()
{
    unsigned heapAsk = 0;  // a worker that starts after an ask answers it too
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_quit || !m_queue.empty() || heapAsk != m_heapAsk; });
            if (m_quit)
                return;
            if (heapAsk != m_heapAsk) {
                heapAsk = m_heapAsk;
                lock.unlock();
                ReturnThreadHeapTop();
                lock.lock();
                if (heapAsk == m_heapAsk && ++m_heapAnswers == m_threads)
                    m_heapAnswered.notify_all();
                continue;
            }
            batch = m_queue.front();
        }
        int index;
        {
            std::lock_guard<std::mutex> lock(batch->mutex);
            index = batch->stop.load() ? batch->count : batch->next.fetch_add(1);
            if (index < batch->count) {
                ++batch->running;
                ++batch->started;
            }
        }
        if (index >= batch->count) {
            // Nothing left to hand out: take the run off the queue (once).
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_queue.empty() && m_queue.front() == batch)
                m_queue.pop_front();
            continue;
        }
        RunPiece(*batch, index);
        {
            std::lock_guard<std::mutex> lock(batch->mutex);
            --batch->running;
            ++batch->finished;
        }
        batch->done.notify_all();
    }
}

bool utThreadPool::Run(int count, const std::function<void(int)>& task, const std::function<bool()>& poll,
                       int pollMs)
{
    if (count <= 0)
        return true;
    auto batch = std::make_shared<Batch>();
    batch->count = count;
    batch->task = &task;

    if (m_workers.empty() || t_batch) {
        // On the calling thread, in order: one thread, or a run inside a piece (which stops
        // with the piece's own run).
        const Batch* outer = t_batch;
        for (int i = 0; i < count; ++i) {
            if (batch->stop.load() || (outer && outer->stop.load()) || (poll && !poll())) {
                batch->stop.store(true);
                break;
            }
            ++batch->started;
            RunPiece(*batch, i);
        }
    } else {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(batch);
        }
        m_wake.notify_all();
        std::unique_lock<std::mutex> lock(batch->mutex);
        const auto period = std::chrono::milliseconds(std::max(1, pollMs));
        for (;;) {
            const bool handedOut = batch->next.load() >= count || batch->stop.load();
            if (handedOut && batch->running == 0)
                break;
            batch->done.wait_for(lock, period);
            if (poll && !batch->stop.load()) {
                lock.unlock();
                const bool goOn = poll();
                lock.lock();
                if (!goOn)
                    batch->stop.store(true);
            }
        }
        lock.unlock();
        std::lock_guard<std::mutex> queueLock(m_mutex);
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (*it == batch) {
                m_queue.erase(it);
                break;
            }
        }
    }
    // The piece's exception leaves the run's record here, on the calling thread: a worker may
    // still hold the record for a moment and drop it last, and the exception is then neither
    // freed by that worker nor read by the caller while it goes.
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(batch->mutex);
        error = std::exchange(batch->error, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
    return !batch->stop.load();
}
