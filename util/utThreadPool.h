// The program's one pool of worker threads for long computations that split into independent
// pieces (regions of a pocket, groups of contours). A run hands out the pieces by index and
// returns when every started piece has ended; the caller merges the results in index order, so
// what comes out never depends on how many threads there were.
//
// The number of threads is read once: ZENTU_THREADS when set to a positive number, otherwise one
// per core. With one thread every piece runs on the calling thread, in order.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Threads the program's computations may use: ZENTU_THREADS, else one per core (at least 1).
int utThreadCount();

class utThreadPool {
public:
    // The program's pool, sized by utThreadCount() when first asked for.
    static utThreadPool& Shared();
    // Gives the program's pool another number of threads (tests and benchmarks compare counts
    // in one process). Only while no run is going.
    static void SetSharedThreadCount(int threads);

    explicit utThreadPool(int threads);
    ~utThreadPool();
    utThreadPool(const utThreadPool&) = delete;
    utThreadPool& operator=(const utThreadPool&) = delete;

    int ThreadCount() const { return m_threads; }

    // Runs task(i) for every i in [0, count). poll, when given, is called on the calling thread
    // about every pollMs milliseconds while pieces are running, and between pieces when they
    // run on the calling thread; answering false stops the run: no further piece starts and
    // StopRequested() turns true inside the running ones, which end at their next check. An
    // exception of a piece stops the run too and is rethrown here (the lowest index's).
    // Answers false when the run was stopped.
    // A run asked for from inside a piece runs its pieces on that thread, in order.
    bool Run(int count, const std::function<void(int)>& task, const std::function<bool()>& poll = {},
             int pollMs = 50);

    // Inside a piece: whether its run was stopped (by poll or by RequestStop). False elsewhere.
    static bool StopRequested();
    // Inside a piece: stops the run (later pieces do not start). Does nothing elsewhere.
    static void RequestStop();
    // Whether the calling thread is running a piece of some run (also on the calling thread).
    static bool InTask();
    // Has every worker free a block of its own heap (ReturnThreadHeapTop) as soon as it is idle,
    // and waits for them at most `wait`: a return of the freed memory soon reaches the free tops
    // of the workers' heaps this way (the program's pool lends its workers to it). Answers how
    // many workers did it in time.
    int ReturnWorkerHeapTops(std::chrono::milliseconds wait);

private:
    struct Batch;
    static thread_local Batch* t_batch;  // the run whose piece this thread runs
    void WorkerLoop();
    static void RunPiece(Batch& batch, int index);

    int m_threads;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Batch>> m_queue;
    bool m_quit = false;
    // Asks for ReturnThreadHeapTop on every worker: the ask's number, and how many workers have
    // answered it.
    unsigned m_heapAsk = 0;
    int m_heapAnswers = 0;
    std::condition_variable m_heapAnswered;
};
