#include "platform/CArchiveStoreTable.h"

#include "platform/LargeBuffer.h"

#include <bit>

namespace {
constexpr size_t kFirstSlots = 64;
}  // namespace

size_t CArchiveStoreTable::Slot(const void* p) const
{
    // Fibonacci hashing: the top bits of the address times the golden ratio spread addresses that
    // differ only in their low bits (objects side by side on the heap) over the whole table.
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
}

uint32_t CArchiveStoreTable::Find(const void* p) const
{
    if (m_slots.empty())
        return 0;
    const size_t mask = m_slots.size() - 1;
    for (size_t s = Slot(p);; s = (s + 1) & mask) {
        const uint32_t index = m_slots[s];
        if (index == 0 || m_written[index - 1] == p)
            return index;
    }
}

uint32_t CArchiveStoreTable::Add(const void* p)
{
    // At most three quarters full, so a free slot always ends a search.
    if ((m_written.size() + 1) * 4 > m_slots.size() * 3)
        Grow();
    GrowLarge(m_written, m_written.size() + 1);
    m_written.push_back(p);
    const auto index = static_cast<uint32_t>(m_written.size());
    const size_t mask = m_slots.size() - 1;
    size_t s = Slot(p);
    while (m_slots[s] != 0)
        s = (s + 1) & mask;
    m_slots[s] = index;
    return index;
}

void CArchiveStoreTable::Grow()
{
    const size_t count = m_slots.empty() ? kFirstSlots : m_slots.size() * 2;
    std::vector<uint32_t> slots;
    slots.reserve(count);
    // Advised before the zeros first touch it: a large table then costs a few huge-page faults.
    AdviseHugePages(slots.data(), count * sizeof(uint32_t));
    slots.resize(count, 0);
    m_slots.swap(slots);
    m_shift = 64 - static_cast<unsigned>(std::countr_zero(count));
    const size_t mask = count - 1;
    for (size_t i = 0; i < m_written.size(); ++i) {
        size_t s = Slot(m_written[i]);
        while (m_slots[s] != 0)
            s = (s + 1) & mask;
        m_slots[s] = static_cast<uint32_t>(i + 1);
    }
}
