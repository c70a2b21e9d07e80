// Fresh pages made ready a little ahead of a reader filling a large block from its start.
//
// The first write to each fresh page of a block waits while the system finds and clears the page;
// for tens of megabytes read into new memory (a file's bytes, a drawing's groups, its entities,
// the objects a reader makes in a heap reserve) those waits are much of the reading's time. A
// PagesAhead asks the system, on two threads of its own, to make the block's pages ready without
// touching their bytes, a few megabytes ahead of the place the reader says it has reached: the
// clearing then runs beside the reader instead of in its path. It never runs further ahead than
// that, so a block larger than what is read in it costs no more memory than before; where the
// reader gets ahead, it goes on from the reader's place. Only advice: where the system offers no
// such call, or no thread can be started, nothing is made ready and the reader touches its pages
// as before.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class PagesAhead {
public:
    // Below this a block is not worth the threads.
    static constexpr std::size_t kMinimum = std::size_t(8) << 20;
    // How far ahead of the reader's place pages are made ready: a quarter of what it has read,
    // at least one huge page and at most a few, so that a small read is not given more pages
    // than it uses.
    static constexpr std::size_t kFirstAhead = std::size_t(2) << 20;
    static constexpr std::size_t kAhead = std::size_t(8) << 20;
    static constexpr std::size_t AheadAfter(std::size_t read)
    {
        return read / 4 < kFirstAhead ? kFirstAhead : read / 4 > kAhead ? kAhead : read / 4;
    }

    // Follows the places given to Note. A null block, or one below kMinimum, gets no threads.
    PagesAhead(const void* start, std::size_t bytes);
    // Follows a place the reader writes elsewhere (the heap reserve's last object made).
    PagesAhead(const void* start, std::size_t bytes, const std::atomic<std::uintptr_t>& place);
    // Stops the threads and waits for them.
    ~PagesAhead();
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // Where the reader has got to: the end of what it has written, or the last object it made.
    void Note(const void* p) { m_place.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_relaxed); }

    // Whether pages are being made ready.
    bool IsRunning() const { return m_worker != nullptr; }
    // Whether this system can make pages ready without touching them.
    static bool IsOffered();

private:
    struct Worker;
    void Start(const void* start, std::size_t bytes, const std::atomic<std::uintptr_t>& place);

    std::atomic<std::uintptr_t> m_place{0};
    std::unique_ptr<Worker> m_worker;
};
