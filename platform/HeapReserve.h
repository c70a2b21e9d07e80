// Room on the heap, backed by huge pages, for the objects a large import or a job being opened is
// about to make.
//
// A large drawing becomes hundreds of thousands of small objects (contours, spans, drawing objects,
// their parameters, toolpaths' moves) that stay in the job, so they come from the ordinary heap.
// The heap grows in small steps and every fresh 4 KB page is faulted in on first touch; for a
// drawing of tens of megabytes those faults, not the objects, are most of the reading's time. While a reserve is held,
// the heap has already been grown by the expected size in one go, the grown part is asked to be
// backed by huge pages, and it is handed back to the allocator as one free block, out of which the
// objects are then carved: a few hundred 2 MB faults instead of tens of thousands of small ones.
//
// Only advice: where the allocator does not grow the heap this way (another allocator, a sanitizer's,
// a fixed mapping threshold) the reserve does nothing and the reading works the same. Objects made
// while it is held are ordinary heap blocks, freed with delete like any other.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class PagesAhead;

class HeapReserve {
public:
    // Below this nothing is reserved: a small drawing's pages are few.
    static constexpr std::size_t kMinimum = std::size_t(8) << 20;
    // Below this no pages are made ready ahead: the room is used up before threads would help.
    static constexpr std::size_t kPrepareMinimum = std::size_t(64) << 20;

    explicit HeapReserve(std::size_t bytes);
    // Lets the unused rest of the reserve go back to the system.
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    // The bytes made ready on huge-page advice; 0 when nothing was reserved.
    std::size_t GetReserved() const { return m_reserved; }
    bool Contains(const void* p) const;

    // The room for objects expected to take `bytes`, never more than a quarter of the machine's
    // memory (untouched room costs no memory, but the address space is the heap's).
    static std::size_t Bounded(std::size_t bytes);

    // Makes the room's pages ready on threads of their own a little ahead of the objects being made
    // in it, as NoteUse tells where they are: the system clears each fresh page there while the
    // reader reads, rather than in the reader's path. Only where the system can make pages ready
    // without touching them, and for a room of kPrepareMinimum or more; the pages made ready stay a
    // few megabytes ahead of what is used.
    void PrepareAhead();
    // Whether pages are being made ready ahead (only one reserve at a time has them made ready).
    bool IsPreparingAhead() const { return m_preparer != nullptr; }
    // Where an object was just made: called by readers that make many (every object an archive
    // reads). Costs a load when no reserve prepares ahead.
    static void NoteUse(const void* p)
    {
        if (s_noting.load(std::memory_order_relaxed))
            s_lastUse.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_relaxed);
    }

private:
    std::unique_ptr<PagesAhead> m_preparer;
    static std::atomic<bool> s_noting;
    static std::atomic<std::uintptr_t> s_lastUse;

    void* m_guard = nullptr;
    const char* m_start = nullptr;
    std::size_t m_reserved = 0;
};
