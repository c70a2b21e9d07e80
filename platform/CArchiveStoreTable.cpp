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
// the groups by Fibonacci hashing (times the golden ratio, top bits), and its low half is kept in
// the slot to tell other addresses apart without reading the list.
uint64_t Steps(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) >> 4; }

uint64_t Tag(uint64_t steps) { return steps << 32; }

// The arrays of a large table are tens of megabytes, and touching fresh memory is most of what
// filling them costs. When a table goes, its two largest buffers are kept (per thread, one of
// each) for the next table that grows large: the undo of a large step writes a table of the same
// size each time. Arrays below this are made afresh; above the bound they are given back.
constexpr size_t kSpareMinimum = size_t(2) << 20;
constexpr size_t kSpareBound = size_t(256) << 20;

// A word of more entries than this is not taken at its word: the table grows to them instead.
constexpr size_t kMostExpected = size_t(1) << 24;
thread_local size_t expectedEntries = 0;
thread_local size_t lastTableEntries = 0;

template <typename T>
std::vector<T>& Spare()
{
    thread_local std::vector<T> spare;
    return spare;
}

// Keeps the buffer as the spare one of its kind when it is larger. Its pages stay backed: pages
// given back lazily (MADV_FREE) cost more to take again than fresh ones.
template <typename T>
void KeepSpare(std::vector<T>& v)
{
    const size_t bytes = v.capacity() * sizeof(T);
    if (bytes < kSpareMinimum || bytes > kSpareBound || v.capacity() <= Spare<T>().capacity())
        return;
    v.clear();
    Spare<T>().swap(v);
}

// The spare buffer of its kind (empty, its room in its capacity) when it holds at least `needed`
// elements and the table has grown large; a vector without room otherwise.
template <typename T>
std::vector<T> TakeSpare(size_t needed)
{
    std::vector<T> taken;
    if (needed * sizeof(T) >= kSpareMinimum / 2 && Spare<T>().capacity() >= needed)
        taken.swap(Spare<T>());
    return taken;
}
}  // namespace

struct CArchiveStoreTable::Arrays {
    std::vector<const void*> written;  // the address of index i at i - 1
    // Per slot, the hash's low half above the index; 0 for a free slot. A power of two long.
    std::vector<uint64_t> slots;
    unsigned groupBits = 0;  // the bits of the group count

    size_t Home(uint64_t steps) const
    {
        const uint64_t page = steps >> kGroupBits;
        const uint64_t group = groupBits ? (page * 0x9E3779B97F4A7C15ull) >> (64 - groupBits) : 0;
        return static_cast<size_t>((group << kGroupBits) | (steps & (kFirstSlots - 1)));
    }
    void Place(uint64_t steps, uint32_t index);
    // At least `least` slots (a power of two), the addresses placed again.
    void Grow(size_t least);
    // Room for `needed` addresses in the list.
    void GrowWritten(size_t needed);

    ~Arrays()
    {
        lastTableEntries = written.size();
        KeepSpare(written);
        KeepSpare(slots);
    }
};

void CArchiveExpectEntries(size_t entries) { expectedEntries = entries; }

size_t CArchiveLastTableEntries() { return lastTableEntries; }

CArchiveStoreTable::CArchiveStoreTable() = default;

CArchiveStoreTable::~CArchiveStoreTable() = default;

size_t CArchiveStoreTable::Size() const { return m_arrays ? m_arrays->written.size() : 0; }

uint32_t CArchiveStoreTable::Find(const void* p) const
{
    if (!m_arrays)
        return 0;
    const Arrays& a = *m_arrays;
    const uint64_t steps = Steps(p), tag = Tag(steps);
    const size_t mask = a.slots.size() - 1;
    for (size_t s = a.Home(steps);; s = (s + 1) & mask) {
        const uint64_t slot = a.slots[s];
        if (slot == 0)
            return 0;
        const auto index = static_cast<uint32_t>(slot);
        if ((slot & ~uint64_t(0xFFFFFFFF)) == tag && a.written[index - 1] == p)
            return index;
    }
}

uint32_t CArchiveStoreTable::Add(const void* p)
{
    if (!m_arrays) {
        m_arrays = std::make_unique<Arrays>();
        // Room for what the writer said it would enter, made at once.
        const size_t expected = std::min(expectedEntries, kMostExpected);
        expectedEntries = 0;
        if (expected > kFirstSlots) {
            try {
                m_arrays->Grow(std::bit_ceil(expected / 3 * 4 + 4));
                m_arrays->GrowWritten(expected);
            } catch (const std::bad_alloc&) {
                // No room that large to be had at once: the table grows as it fills.
            }
        }
    }
    Arrays& a = *m_arrays;
    // At most three quarters full, so a free slot always ends a search.
    if ((a.written.size() + 1) * 4 > a.slots.size() * 3)
        a.Grow(a.slots.empty() ? kFirstSlots : a.slots.size() * 2);
    if (a.written.size() == a.written.capacity())
        a.GrowWritten(a.written.size() + 1);
    a.written.push_back(p);
    const auto index = static_cast<uint32_t>(a.written.size());
    a.Place(Steps(p), index);
    return index;
}

void CArchiveStoreTable::Arrays::Place(uint64_t steps, uint32_t index)
{
    const size_t mask = slots.size() - 1;
    size_t s = Home(steps);
    while (slots[s] != 0)
        s = (s + 1) & mask;
    slots[s] = Tag(steps) | index;
}

void CArchiveStoreTable::Arrays::GrowWritten(size_t needed)
{
    std::vector<const void*> spare = TakeSpare<const void*>(needed);
    if (spare.capacity() == 0) {
        GrowLarge(written, needed);
        return;
    }
    // The whole spare buffer at once: a table that grew this large before will again.
    spare.assign(written.begin(), written.end());
    written.swap(spare);
    KeepSpare(spare);
}

void CArchiveStoreTable::Arrays::Grow(size_t least)
{
    size_t count = least;
    std::vector<uint64_t> grown = TakeSpare<uint64_t>(count);
    if (grown.capacity() == 0) {
        grown.reserve(count);
        // Advised before the zeros first touch it: a large table then costs a few huge-page faults.
        AdviseHugePages(grown.data(), count * sizeof(uint64_t));
    } else {
        // As many slots as the spare buffer holds, a power of two, so the table grows no more.
        count = std::bit_floor(grown.capacity());
    }
    grown.assign(count, 0);
    slots.swap(grown);
    KeepSpare(grown);
    groupBits = static_cast<unsigned>(std::countr_zero(count)) - kGroupBits;
    for (size_t i = 0; i < written.size(); ++i)
        Place(Steps(written[i]), static_cast<uint32_t>(i + 1));
}
