#include "platform/CArchiveStoreTable.h"

#include "platform/CArchiveTableSize.h"
#include "platform/LargeBuffer.h"

#include <algorithm>
#include <bit>
#include <new>
#include <vector>

namespace {
// A group of this many slots holds the addresses of one 4 KB page of memory (in 16-byte steps):
// objects written one after another mostly lie side by side on the heap, so their searches read
// slots side by side too, rather than one random cache line each in a table of tens of megabytes.
constexpr unsigned kGroupBits = 8;
constexpr size_t kFirstSlots = size_t(1) << kGroupBits;

// The address in 16-byte steps: its low bits place it within its group, its page is spread over
// the groups by Fibonacci hashing (times the golden ratio, top bits).
uint64_t Steps(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) >> 4; }

// An address and its index; a null address marks a free slot (null is never entered: an archive
// writes it as its null tag).
struct Slot {
    const void* address;
    uint32_t index;
};

// The slots of a large table are tens of megabytes, and touching fresh memory is most of what
// filling them costs. When a table goes, its buffer is kept (per thread, the largest one) for the
// next table that grows large: the undo of a large step writes a table of the same size each
// time. Buffers below this are made afresh; above the bound they are given back.
constexpr size_t kSpareMinimum = size_t(2) << 20;
constexpr size_t kSpareBound = size_t(256) << 20;

// A word of more entries than this is not taken at its word: the table grows to them instead.
constexpr size_t kMostExpected = size_t(1) << 24;
thread_local size_t expectedEntries = 0;
thread_local size_t lastTableEntries = 0;

std::vector<Slot>& Spare()
{
    thread_local std::vector<Slot> spare;
    return spare;
}

// Keeps the buffer as the spare one when it is larger. Its pages stay backed: pages given back
// lazily (MADV_FREE) cost more to take again than fresh ones.
void KeepSpare(std::vector<Slot>& v)
{
    const size_t bytes = v.capacity() * sizeof(Slot);
    if (bytes < kSpareMinimum || bytes > kSpareBound || v.capacity() <= Spare().capacity())
        return;
    v.clear();
    Spare().swap(v);
}

// The spare buffer (empty, its room in its capacity) when it holds at least `needed` slots and the
// table has grown large; a vector without room otherwise.
std::vector<Slot> TakeSpare(size_t needed)
{
    std::vector<Slot> taken;
    if (needed * sizeof(Slot) >= kSpareMinimum / 2 && Spare().capacity() >= needed)
        taken.swap(Spare());
    return taken;
}
}  // namespace

struct CArchiveStoreTable::Arrays {
    // A power of two long, at most three quarters full, so a free slot always ends a search.
    std::vector<Slot> slots;
    size_t entries = 0;
    unsigned groupBits = 0;  // the bits of the group count

    size_t Home(uint64_t steps) const
    {
        const uint64_t page = steps >> kGroupBits;
        const uint64_t group = groupBits ? (page * 0x9E3779B97F4A7C15ull) >> (64 - groupBits) : 0;
        return static_cast<size_t>((group << kGroupBits) | (steps & (kFirstSlots - 1)));
    }
    void Place(const void* address, uint32_t index);
    // At least `least` slots (a power of two), the entries placed again.
    void Grow(size_t least);

    ~Arrays()
    {
        lastTableEntries = entries;
        KeepSpare(slots);
    }
};

void CArchiveExpectEntries(size_t entries) { expectedEntries = entries; }

size_t CArchiveLastTableEntries() { return lastTableEntries; }

CArchiveStoreTable::CArchiveStoreTable() = default;

CArchiveStoreTable::~CArchiveStoreTable() = default;

uint32_t CArchiveStoreTable::Find(const void* p) const
{
    if (!m_arrays)
        return 0;
    const Arrays& a = *m_arrays;
    const size_t mask = a.slots.size() - 1;
    for (size_t s = a.Home(Steps(p));; s = (s + 1) & mask) {
        const Slot& slot = a.slots[s];
        if (slot.address == p)
            return slot.index;
        if (!slot.address)
            return 0;
    }
}

uint32_t CArchiveStoreTable::Add(const void* p)
{
    if (!m_arrays) {
        auto arrays = std::make_unique<Arrays>();
        // Room for what the writer said it would enter, made at once.
        const size_t expected = std::min(expectedEntries, kMostExpected);
        expectedEntries = 0;
        try {
            arrays->Grow(expected > kFirstSlots / 4 * 3 ? std::bit_ceil(expected / 3 * 4 + 4) : kFirstSlots);
        } catch (const std::bad_alloc&) {
            // No room that large to be had at once: the table grows as it fills.
            arrays->Grow(kFirstSlots);
        }
        // Only a table with its slots is kept: a search never meets an empty one.
        m_arrays = std::move(arrays);
    }
    Arrays& a = *m_arrays;
    if ((a.entries + 1) * 4 > a.slots.size() * 3)
        a.Grow(a.slots.size() * 2);
    const auto index = static_cast<uint32_t>(++m_count);
    a.Place(p, index);
    ++a.entries;
    return index;
}

uint32_t CArchiveStoreTable::AddUnlisted()
{
    return static_cast<uint32_t>(++m_count);
}

void CArchiveStoreTable::Arrays::Place(const void* address, uint32_t index)
{
    const size_t mask = slots.size() - 1;
    size_t s = Home(Steps(address));
    while (slots[s].address)
        s = (s + 1) & mask;
    slots[s] = {address, index};
}

void CArchiveStoreTable::Arrays::Grow(size_t least)
{
    size_t count = least;
    std::vector<Slot> grown = TakeSpare(count);
    if (grown.capacity() == 0) {
        grown.reserve(count);
        // Advised before the zeros first touch it: a large table then costs a few huge-page faults.
        AdviseHugePages(grown.data(), count * sizeof(Slot));
    } else {
        // As many slots as the spare buffer holds, a power of two, so the table grows no more.
        count = std::bit_floor(grown.capacity());
    }
    grown.assign(count, Slot{nullptr, 0});
    slots.swap(grown);
    groupBits = static_cast<unsigned>(std::countr_zero(count)) - kGroupBits;
    for (const Slot& slot : grown)
        if (slot.address)
            Place(slot.address, slot.index);
    KeepSpare(grown);
}
