// Growing large buffers without paying a page fault for every 4 KB of fresh memory: once a
// buffer passes a few megabytes, its storage is asked to be backed by huge pages. Only advice to
// the system: where it keeps huge pages off, the memory works the same, page by page.
#pragma once
#include <cstddef>
#include <vector>

// Memory straight from the system in whole pages, readable and writable, for blocks larger than
// the heap keeps well; null when the system has none to give.
void* MapPages(std::size_t bytes);
// Gives pages of MapPages back to the system (a part of a block too).
void UnmapPages(void* p, std::size_t bytes);
// Lets the system take the pages' memory back when it runs short; the block stays ours and
// reads as zeros, or as it was, until written again.
void OfferPagesBack(void* p, std::size_t bytes);

// Lets the heap keep what is freed for the next allocations, once per process, unless the user
// tuned the allocator himself.
void KeepFreedMemoryForReuse();

// Gives the whole pages the heap holds free back to the system: after a long computation has made
// and freed many small pieces beside the ones it keeps, those pages stay with the process until
// the heap needs them again. Costs a walk of the heap's free lists; safe while other threads
// allocate.
void ReturnFreedMemory();

// ReturnFreedMemory on a thread of its own, a moment from now: for the window's thread when a view
// has let go of a large kept drawing (a zoom, pan or turn makes another), so that what a person's
// use of the views frees does not stay with the process. Asks that come while one waits, or
// within a second of the last return, are served by one return after it.
void ReturnFreedMemorySoon();
// How many returns ReturnFreedMemorySoon has made so far.
unsigned long FreedMemoryReturnsSoFar();

// Threads other than the program's first take their blocks from heaps of their own, and the free
// top of such a heap (up to the 64 MB KeepFreedMemoryForReuse lets a heap keep there) goes back
// to the system only when a block of that heap is freed while the top is over the allowance:
// ReturnFreedMemory cannot reach it. A return soon (ReturnFreedMemorySoon) therefore lowers the
// allowance for a moment and calls `each`, which has every thread whose heap matters (the worker
// pool's) run ReturnThreadHeapTop once and returns when they have or after a moment (each heap
// keeps 8 MB of its top for its next use); the allowance then comes back. One such function at a
// time; null takes it away.
void SetThreadHeapsReturner(void (*each)());
// On a thread whose heap is to give back its free top, while `each` runs: frees a block of its
// own heap, which lets the heap give back what lies free at its top.
void ReturnThreadHeapTop();

// The heap keeps the small blocks a thread frees aside for quick reuse and merges them into its
// free lists only at its next large request, all at once: after hundreds of thousands of small
// frees that one request takes a tenth of a second or more. Called now and then while freeing a
// great many small blocks, this keeps each merge small.
void MergeFreedSmallBlocks();

// Asks that the whole 2 MB pages inside [p, p + bytes) be backed by huge pages; false when there is
// no whole page inside or the system refused the advice.
bool AdviseHugePages(void* p, std::size_t bytes);

// The machine's memory in bytes, 0 when the system does not say.
std::size_t PhysicalMemoryBytes();

// Whether [p, p + bytes) lies in the heap the allocator grows at the end of the program's data
// (not in a block mapped on its own).
bool OnGrowingHeap(const void* p, std::size_t bytes);

// Makes room for at least `needed` elements, growing by doubling; a large new buffer is advised
// before it is first touched. The contents are kept.
template <class T>
void GrowLarge(std::vector<T>& v, std::size_t needed)
{
    if (needed <= v.capacity())
        return;
    constexpr std::size_t kAdviseBytes = std::size_t(4) << 20;
    std::size_t capacity = v.capacity() < 64 ? 64 : v.capacity() * 2;
    if (capacity < needed)
        capacity = needed;
    if (capacity * sizeof(T) < kAdviseBytes) {
        v.reserve(capacity);
        return;
    }
    std::vector<T> bigger;
    bigger.reserve(capacity);
    AdviseHugePages(bigger.data(), capacity * sizeof(T));
    bigger.insert(bigger.end(), v.begin(), v.end());
    v.swap(bigger);
}
