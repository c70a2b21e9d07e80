// The archive's table of what it wrote: every address found again under its own index, through
// the table's growth, whatever pattern the addresses follow on the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/CArchiveStoreTable.h"

namespace {
const void* At(uintptr_t address) { return reinterpret_cast<const void*>(address); }
}  // namespace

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
