/*
 * Allocate is the one place that makes the float block, copying goes through it, and Free drops
 * values and size together.
 */
#include "util/utFloatGrid.h"

#include <algorithm>

utFloatGrid::utFloatGrid(const utFloatGrid& other)
{
    *this = other;
}

utFloatGrid& utFloatGrid::operator=(const utFloatGrid& other)
{
    // Without this test, Free would discard the very values about to be copied.
    if (this == &other)
        return *this;
    Free();
    if (other.m_values && Allocate(other.m_width, other.m_height))
        std::copy_n(other.m_values.get(), Count(), m_values.get());
    return *this;
}

bool utFloatGrid::Allocate(int width, int height)
{
    Free();
    if (width <= 0 || height <= 0)
        return false;
    m_values.reset(new float[static_cast<size_t>(width) * static_cast<size_t>(height)]);
    m_width = width;
    m_height = height;
    return true;
}

void utFloatGrid::Fill(float value)
{
    // A moved-from grid keeps its size but has no values, so the pointer is tested.
    if (m_values)
        std::fill_n(m_values.get(), Count(), value);
}

void utFloatGrid::Free()
{
    m_values.reset();
    m_width = 0;
    m_height = 0;
}
