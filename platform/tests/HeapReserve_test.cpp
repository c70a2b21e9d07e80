// The heap reserve of a large import or open: the small objects made while it is held come out of its room,
// and once they and the reserve are gone the heap shrinks back, so the room is no lasting cost. And
// the heap's free pages given back soon, off the caller's thread, once a view let go of much.
#include "platform/HeapReserve.h"
#include "platform/PagesAhead.h"
#include "platform/LargeBuffer.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] std::uintptr_t Break() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

// The bytes of [from, from + bytes) the system holds in memory.
[[maybe_unused]] std::size_t ResidentBytes(std::uintptr_t from, std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = from & ~(page - 1);
    std::vector<unsigned char> in((from + bytes - start + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), from + bytes - start, in.data()) != 0)
        return 0;
    return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) * page;
}

// Waits up to ten seconds for the whole range to be in memory.
[[maybe_unused]] bool BecomesResident(std::uintptr_t from, std::size_t bytes)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ResidentBytes(from, bytes) < bytes) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

// First in this file, before any reserve lifts the threshold itself. Starting the thread pool
// tunes the allocator (its trim threshold and top pad), after which the allocator's mapping
// threshold no longer rises with the blocks freed: the reserve still takes its room from the heap
// instead of every block being mapped on its own.
TEST(HeapReserve, StillReservesOnceTheAllocatorWasTunedForReuse)
{
#if ZENTU_ADDRESS_SANITIZER || ZENTU_THREAD_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator keeps no heap of its own to grow";
#else
    KeepFreedMemoryForReuse();
    constexpr std::size_t kRoom = std::size_t(64) << 20;
    HeapReserve room(kRoom);
    EXPECT_GE(room.GetReserved(), kRoom - (std::size_t(4) << 20));
    // Most of the objects (blocks the tests before freed are taken first).
    std::vector<void*> made(200000);
    for (void*& p : made) p = std::malloc(200);
    const auto inside = std::count_if(made.begin(), made.end(), [&](void* p) { return room.Contains(p); });
    EXPECT_GE(static_cast<std::size_t>(inside), made.size() * 3 / 4);
    for (void* p : made) std::free(p);
#endif
}

TEST(HeapReserve, ObjectsMadeWhileHeldComeFromItsRoomAndTheHeapShrinksBackAfterwards)
{
#if ZENTU_ADDRESS_SANITIZER || ZENTU_THREAD_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator keeps no heap of its own to grow";
#else
    EXPECT_EQ(HeapReserve(HeapReserve::kMinimum - 1).GetReserved(), 0u);

    constexpr std::size_t kRoom = std::size_t(96) << 20, kObjects = 200000, kObjectBytes = 200;
    std::vector<void*> made;
    made.reserve(kObjects);
    const std::uintptr_t before = Break();
    {
        HeapReserve room(kRoom);
        ASSERT_GE(room.GetReserved(), kRoom - (std::size_t(4) << 20));
        for (std::size_t i = 0; i < kObjects; ++i) made.push_back(std::malloc(kObjectBytes));
        // Most of them: free blocks the tests before left in the heap are taken first (once 89.9 %).
        const auto inside = std::count_if(made.begin(), made.end(), [&](void* p) { return room.Contains(p); });
        EXPECT_GE(static_cast<std::size_t>(inside), kObjects * 3 / 4);
    }
    for (void* p : made) std::free(p);
    // The allocator keeps up to twice its mapping threshold (at most 64 MB) of free top for reuse; a
    // reserve still held would keep all of its room and more.
    EXPECT_LT(Break(), before + (std::size_t(72) << 20));
#endif
}

TEST(HeapReserve, PagesAreMadeReadyAheadOfTheObjectsMadeAndNoFurther)
{
#if ZENTU_ADDRESS_SANITIZER || ZENTU_THREAD_SANITIZER || !defined(MADV_POPULATE_WRITE)
    GTEST_SKIP() << "no heap of its own to grow, or no way to make pages ready without touching them";
#else
    constexpr std::size_t kMB = std::size_t(1) << 20;
    if (!PagesAhead::IsOffered())
        GTEST_SKIP() << "the system makes no pages ready ahead";
    HeapReserve room(192 * kMB);
    ASSERT_GT(room.GetReserved(), 176 * kMB);
    // Blocks are made until one comes from the room (the heap may hold free room of its own first).
    std::vector<void*> made;
    while (made.size() < 200 && (made.empty() || !room.Contains(made.back())))
        made.push_back(std::malloc(kMB));
    ASSERT_TRUE(room.Contains(made.back()));
    const auto at = reinterpret_cast<std::uintptr_t>(made.back());
    // Far into the room the pages are fresh: what the heap held free before lies at its start.
    ASSERT_LT(ResidentBytes(at + 80 * kMB, 80 * kMB), 4 * kMB);
    room.PrepareAhead();
    HeapReserve::NoteUse(made.back());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(ResidentBytes(at + 80 * kMB, 80 * kMB), 4 * kMB) << "pages far ahead of the objects were made ready";
    // Objects made further on take the readiness with them, and it stops a few megabytes after them.
    HeapReserve::NoteUse(reinterpret_cast<void*>(at + 100 * kMB));
    EXPECT_TRUE(BecomesResident(at + 100 * kMB, 6 * kMB)) << "the pages after the objects made were not made ready";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(ResidentBytes(at + 120 * kMB, 40 * kMB), 4 * kMB) << "pages far ahead of the objects were made ready";
    for (void* p : made)
        std::free(p);
#endif
}

// Free room inside the heap, below a block still held (what a job's earlier work leaves), is
// handed out before the heap grows: the reserve looks past it instead of giving up.
TEST(HeapReserve, FindsItsRoomPastFreeRoomInsideTheHeap)
{
#if ZENTU_ADDRESS_SANITIZER || ZENTU_THREAD_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator keeps no heap of its own to grow";
#else
    // A hole larger than the reserve's blocks (24 MB), under the mapping threshold a reserve sets.
    constexpr std::size_t kMB = std::size_t(1) << 20, kHole = 30 * kMB;
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(32 * kMB - (64 << 10)));
    void* hole = std::malloc(kHole);
    ASSERT_NE(hole, nullptr);
    const auto at = reinterpret_cast<std::uintptr_t>(hole);
    ASSERT_LE(at + kHole, Break()) << "the block was not made on the heap";
    // Small blocks until one lies above the hole (free room lower down is taken first).
    std::vector<void*> held;
    while (held.size() < 1000 && (held.empty() || reinterpret_cast<std::uintptr_t>(held.back()) < at))
        held.push_back(std::malloc(64 << 10));
    ASSERT_GT(reinterpret_cast<std::uintptr_t>(held.back()), at);
    std::free(hole);
    {
        HeapReserve room(96 * kMB);
        EXPECT_GE(room.GetReserved(), 92 * kMB);
    }
    // The hole is free room again (small blocks may have taken some of it meanwhile): a block of
    // the reserve's size made now lies in it.
    void* again = std::malloc(20 * kMB);
    EXPECT_GE(reinterpret_cast<std::uintptr_t>(again), at);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(again), at + kHole);
    std::free(again);
    for (void* p : held)
        std::free(p);
#endif
}

namespace {
// The process's resident memory in bytes.
std::size_t ProcessResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Waits up to ten seconds for a return made after `before` ones.
bool ReturnComes(unsigned long before)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FreedMemoryReturnsSoFar() == before) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
}  // namespace

// A view lets go of a large drawing made of small blocks among blocks it keeps: the heap holds the
// freed pages (the program tunes it to keep up to 64 MB at its top, and pages between kept blocks
// never go back of themselves). An ask for a return soon gives them back without holding the
// caller, and a burst of asks makes one return.
TEST(ReturnFreedMemorySoon, GivesBackWhatAViewFreedBetweenKeptBlocksOnceForABurstOfAsks)
{
#if ZENTU_ADDRESS_SANITIZER || ZENTU_THREAD_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator keeps no heap of its own to trim";
#else
    KeepFreedMemoryForReuse();
    constexpr std::size_t kBlocks = 400000, kBytes = 240, kKeepEvery = 64;
    std::vector<void*> made(kBlocks);
    for (void*& p : made) {
        p = std::malloc(kBytes);
        std::memset(p, 1, kBytes);
    }
    for (std::size_t i = 0; i < kBlocks; ++i)
        if (i % kKeepEvery != 0) {
            std::free(made[i]);
            made[i] = nullptr;
        }
    const std::size_t held = ProcessResidentBytes();
    const unsigned long before = FreedMemoryReturnsSoFar();
    const auto asked = std::chrono::steady_clock::now();
    for (int ask = 0; ask < 5; ++ask)
        ReturnFreedMemorySoon();
    // The asks return at once: the work is another thread's.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(50));
    ASSERT_TRUE(ReturnComes(before)) << "no return came";
    // Much of the ~90 MB freed between the kept blocks went back (beside other tests, 50 MB of it
    // was seen). The kernel's count of resident pages may come a little after the pages went.
    const auto returned = [&] { return ProcessResidentBytes() + (std::size_t(30) << 20) < held; };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!returned() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(returned()) << "resident " << ProcessResidentBytes() << " bytes, " << held << " before the return";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(FreedMemoryReturnsSoFar(), before + 1) << "a burst of asks made more than one return";
    for (void* p : made)
        std::free(p);
#endif
}

namespace {
// A thread other than the first, with a heap of its own: it makes and frees a drawing's worth of
// blocks, then waits, as an idle worker does, and frees a block of its heap when asked.
struct HeapThread {
    std::mutex lock;
    std::condition_variable wake;
    bool freed = false, asked = false, answered = false, quit = false;
};
HeapThread* g_heapThread = nullptr;

void AskTheHeapThread()
{
    HeapThread& t = *g_heapThread;
    std::unique_lock<std::mutex> hold(t.lock);
    t.asked = true;
    t.wake.notify_all();
    t.wake.wait_for(hold, std::chrono::seconds(5), [&] { return t.answered; });
}
}  // namespace

// The freed top of another thread's heap (under the 64 MB allowance the program gives a heap)
// stays with the process until a block of that heap is freed: a return soon reaches it through
// the thread's own free, made while the allowance is lowered.
TEST(ReturnFreedMemorySoon, ReachesTheFreedTopOfAnotherThreadsHeap)
{
#if ZENTU_ADDRESS_SANITIZER || ZENTU_THREAD_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator keeps no heaps of its own to trim";
#else
    KeepFreedMemoryForReuse();
    HeapThread state;
    g_heapThread = &state;
    std::thread other([&] {
        // Blocks below the size mapped on their own, freed last first: one free room at the top.
        constexpr std::size_t kBlocks = 480, kBytes = 100 << 10;
        std::vector<void*> made(kBlocks);
        for (void*& p : made) {
            p = std::malloc(kBytes);
            std::memset(p, 1, kBytes);
        }
        for (auto p = made.rbegin(); p != made.rend(); ++p)
            std::free(*p);
        std::unique_lock<std::mutex> hold(state.lock);
        state.freed = true;
        state.wake.notify_all();
        for (;;) {
            state.wake.wait(hold, [&] { return state.asked || state.quit; });
            if (state.quit)
                return;
            state.asked = false;
            hold.unlock();
            ReturnThreadHeapTop();
            hold.lock();
            state.answered = true;
            state.wake.notify_all();
        }
    });
    {
        std::unique_lock<std::mutex> hold(state.lock);
        state.wake.wait(hold, [&] { return state.freed; });
    }
    const std::size_t held = ProcessResidentBytes();
    SetThreadHeapsReturner(&AskTheHeapThread);
    const unsigned long before = FreedMemoryReturnsSoFar();
    ReturnFreedMemorySoon();
    const bool came = ReturnComes(before);
    const auto returned = [&] { return ProcessResidentBytes() + (std::size_t(30) << 20) < held; };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (came && !returned() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetThreadHeapsReturner(nullptr);
    {
        std::lock_guard<std::mutex> hold(state.lock);
        EXPECT_TRUE(state.answered) << "the thread was not asked to free a block of its heap";
        state.quit = true;
        state.wake.notify_all();
    }
    other.join();
    g_heapThread = nullptr;
    ASSERT_TRUE(came) << "no return came";
    EXPECT_TRUE(returned()) << "resident " << ProcessResidentBytes() << " bytes, " << held
                            << " before the return: the other thread's freed 48 MB stayed";
#endif
}
