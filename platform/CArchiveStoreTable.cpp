#include "platform/CArchiveStoreTable.h"

#include "platform/LargeBuffer.h"

#include <bit>
#include <vector>

namespace {
constexpr size_t kFirstSlots = 64;

// Fibonacci hashing: the address times the golden ratio; its top bits choose the slot (they spread
// addresses that differ only in their low bits, objects side by side on the heap, over the whole
// table) and its low half is kept in the slot to tell most other addresses apart unread.
uint64_t Hash(const void* p)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
}

uint64_t Tag(uint64_t hash) { return hash << 32; }
}  // namespace

struct CArchiveStoreTable::Arrays {
    std::vector<const void*> written;  // the address of index i at i - 1
    // Per slot, the hash's low half above the index; 0 for a free slot. A power of two long.
    std::vector<uint64_t> slots;
    unsigned shift = 64;  // 64 less the bits of the slot count

    void Place(uint64_t hash, uint32_t index);
    void Grow();
};

CArchiveStoreTable::CArchiveStoreTable() = default;

CArchiveStoreTable::~CArchiveStoreTable() = default;

size_t CArchiveStoreTable::Size() const { return m_arrays ? m_arrays->written.size() : 0; }

uint32_t CArchiveStoreTable::Find(const void* p) const
{
    if (!m_arrays)
        return 0;
    const Arrays& a = *m_arrays;
    const uint64_t hash = Hash(p), tag = Tag(hash);
    const size_t mask = a.slots.size() - 1;
    for (size_t s = static_cast<size_t>(hash >> a.shift);; s = (s + 1) & mask) {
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
    if (!m_arrays)
        m_arrays = std::make_unique<Arrays>();
    Arrays& a = *m_arrays;
    // At most three quarters full, so a free slot always ends a search.
    if ((a.written.size() + 1) * 4 > a.slots.size() * 3)
        a.Grow();
    GrowLarge(a.written, a.written.size() + 1);
    a.written.push_back(p);
    const auto index = static_cast<uint32_t>(a.written.size());
    a.Place(Hash(p), index);
    return index;
}

void CArchiveStoreTable::Arrays::Place(uint64_t hash, uint32_t index)
{
    const size_t mask = slots.size() - 1;
    size_t s = static_cast<size_t>(hash >> shift);
    while (slots[s] != 0)
        s = (s + 1) & mask;
    slots[s] = Tag(hash) | index;
}

void CArchiveStoreTable::Arrays::Grow()
{
    const size_t count = slots.empty() ? kFirstSlots : slots.size() * 2;
    std::vector<uint64_t> grown;
    grown.reserve(count);
    // Advised before the zeros first touch it: a large table then costs a few huge-page faults.
    AdviseHugePages(grown.data(), count * sizeof(uint64_t));
    grown.resize(count, 0);
    slots.swap(grown);
    shift = 64 - static_cast<unsigned>(std::countr_zero(count));
    for (size_t i = 0; i < written.size(); ++i)
        Place(Hash(written[i]), static_cast<uint32_t>(i + 1));
}
