// The archive's table of what it wrote: every address found again under its own index, through
// the table's growth, whatever pattern the addresses follow on the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/CArchiveStoreTable.h"
#include "platform/CArchiveTableSize.h"

namespace {
const void* At(uintptr_t address) { return reinterpret_cast<const void*>(address); }

// Bytes asked of operator new while counting is on (any thread).
std::atomic<bool> counting{false};
std::atomic<size_t> allocated{0};

void* Allocate(size_t bytes)
{
    if (counting.load(std::memory_order_relaxed))
        allocated.fetch_add(bytes, std::memory_order_relaxed);
    if (void* p = std::malloc(bytes ? bytes : 1))
        return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

TEST(CArchiveStoreTable, EveryAddressKeepsItsIndexThroughGrowthAndAbsentOnesAreNotFound)
{
    struct Case {
        const char* pattern;
        uintptr_t base, stride;
        size_t count;
    };
    // Counts either side of the first growth (256 slots hold 192), strides of small and large
    // objects, and addresses that share all their low bits.
    const Case cases[] = {
        {"one", 0x10000, 16, 1},
        {"a first table full", 0x10000, 16, 192},
        {"one past it", 0x10000, 16, 193},
        // Large tables one after the other: each later one starts on the arrays the one before
        // left behind, which must hold nothing of it.
        {"large", 0x20000000, 16, 300000},
        {"large again, elsewhere", 0x20000000 + 16, 16, 300000},
        {"objects side by side", 0x55550000, 16, 100000},
        {"page apart", 0x7f0000000000, 4096, 20000},
        {"same low 32 bits", 0x100000000, uintptr_t(1) << 32, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        CArchiveStoreTable table;
        // Every other address goes in; the ones between stay out.
        for (size_t i = 0; i < c.count; ++i) {
            ASSERT_EQ(table.Find(At(c.base + 2 * i * c.stride)), 0u) << i;
            ASSERT_EQ(table.Add(At(c.base + 2 * i * c.stride)), i + 1);
        }
        EXPECT_EQ(table.Size(), c.count);
        for (size_t i = 0; i < c.count; ++i) {
            ASSERT_EQ(table.Find(At(c.base + 2 * i * c.stride)), i + 1) << i;
            ASSERT_EQ(table.Find(At(c.base + (2 * i + 1) * c.stride)), 0u) << i;
        }
    }
}

// Indices given without an entry count with the others but are never found, whatever address
// the entry beside them has.
TEST(CArchiveStoreTable, UnlistedIndicesCountButAreNotFound)
{
    CArchiveStoreTable table;
    EXPECT_EQ(table.AddUnlisted(), 1u);
    EXPECT_EQ(table.Add(At(0x1000)), 2u);
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(table.AddUnlisted(), 3 + i);
    EXPECT_EQ(table.Add(At(0x1010)), 1003u);
    EXPECT_EQ(table.Size(), 1003u);
    EXPECT_EQ(table.Find(At(0x1000)), 2u);
    EXPECT_EQ(table.Find(At(0x1010)), 1003u);
    EXPECT_EQ(table.Find(At(0x1020)), 0u);
    EXPECT_EQ(table.Find(nullptr), 0u);
}

// The undo of a large step writes a table of the same size each time: the second one must grow
// into the buffers the first left behind, not allocate (and fault in) tens of megabytes again.
TEST(CArchiveStoreTable, ALargeTableAfterAnotherTakesTheBuffersItLeft)
{
    constexpr size_t kCount = 1000000;
    const auto fill = [](CArchiveStoreTable& table) {
        for (size_t i = 0; i < kCount; ++i)
            table.Add(At(0x40000000 + 32 * i));
    };
    {
        CArchiveStoreTable first;
        fill(first);
    }
    allocated = 0;
    counting = true;
    {
        CArchiveStoreTable second;
        fill(second);
        counting = false;
        for (size_t i = 0; i < kCount; i += 997)
            ASSERT_EQ(second.Find(At(0x40000000 + 32 * i)), i + 1) << i;
    }
    // What a table of this size holds: at least 4/3 as many slots, each an address and an index.
    const size_t full = kCount * 4 / 3 * (sizeof(void*) + sizeof(uint64_t));
    EXPECT_LT(allocated.load(), full / 4) << "of " << full << " bytes a table this large holds";
}

// A writer that says how many entries to expect gets a table with room for them made at once: no
// table made, filled and thrown away on the way (on a thread of its own, so no buffer a table
// before left behind is at hand). The word holds for one table; the size of the last table that
// went is known afterwards.
TEST(CArchiveStoreTable, ATableToldWhatToExpectMakesItsRoomAtOnce)
{
    constexpr size_t kCount = 1000000;
    size_t told = 0, afterwards = 0, entries = 0;
    std::thread([&] {
        const auto fill = [](size_t count) {
            CArchiveStoreTable table;
            for (size_t i = 0; i < count; ++i)
                table.Add(At(0x60000000 + 48 * i));
            for (size_t i = 0; i < count; i += 991)
                if (table.Find(At(0x60000000 + 48 * i)) != i + 1)
                    ADD_FAILURE() << i;
        };
        CArchiveExpectEntries(kCount);
        allocated = 0;
        counting = true;
        fill(kCount);
        counting = false;
        told = allocated;
        entries = CArchiveLastTableEntries();
        // Not told again, a small table grows from nothing as before.
        allocated = 0;
        counting = true;
        fill(1000);
        counting = false;
        afterwards = allocated;
    }).join();
    // The slots, a power of two at most three quarters full, each an address and an index.
    const size_t room = (size_t(1) << 21) * (sizeof(void*) + sizeof(uint64_t));
    EXPECT_LT(told, room + room / 16) << "of " << room << " bytes the table needs";
    EXPECT_EQ(entries, kCount);
    EXPECT_LT(afterwards, size_t(64) << 10);
}
