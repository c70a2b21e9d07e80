/*
 * Holds the flag bytes that the walks read and write by edge number. Allocate has to come first,
 * because Put ignores edges outside the array. ClearVisited removes one bit, so the inner and
 * corner marks last from walk to walk.
 */
#include "geometry/vdEdgeFlags.h"

#include <new>

bool vdEdgeFlags::Allocate(int count)
{
    Free();
    if (count < 0)
        return false;
    try {
        m_flags.assign(static_cast<size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    return true;
}

void vdEdgeFlags::Free()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<uint8_t>().swap(m_flags);
}

void vdEdgeFlags::Put(int edge, uint8_t bit, bool on)
{
    if (edge < 0 || edge >= Count())
        return;
    uint8_t& f = m_flags[static_cast<size_t>(edge)];
    f = on ? static_cast<uint8_t>(f | bit) : static_cast<uint8_t>(f & ~bit);
}

void vdEdgeFlags::ClearVisited()
{
    for (uint8_t& f : m_flags)
        f = static_cast<uint8_t>(f & ~visited);
}
