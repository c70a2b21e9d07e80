/*
 * Creates, clears and flood-fills a grid of bytes stored row by row.
 */
#include "util/utByteGrid.h"

#include <algorithm>
#include <utility>

// One size of 0 or less sets both to 0, so the sizes always agree with the empty buffer. m_bytes
// is initialised from the two members and must stay declared after them.
utByteGrid::utByteGrid(int width, int height)
    : m_width(width > 0 && height > 0 ? width : 0), m_height(width > 0 && height > 0 ? height : 0),
      m_bytes(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0)
{
}

void utByteGrid::Clear()
{
    std::fill(m_bytes.begin(), m_bytes.end(), uint8_t{0});
}

void utByteGrid::FloodFill(int x, int y, uint8_t value)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    const uint8_t old = At(x, y);
    // Without this return, filled cells would still match old and the loop would seed them
    // forever.
    if (old == value)
        return;
    // Span fill with an explicit stack of seeds: a large region must not exhaust the call stack.
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
        auto [sx, sy] = seeds.back();
        seeds.pop_back();
        // The cell may have been filled from another seed while this one waited on the stack.
        if (At(sx, sy) != old)
            continue;
        int left = sx, right = sx;
        while (left > 0 && At(left - 1, sy) == old)
            --left;
        while (right < m_width - 1 && At(right + 1, sy) == old)
            ++right;
        for (int i = left; i <= right; ++i)
            At(i, sy) = value;
        // Only the columns of the span are looked at, which keeps the fill 4-connected. A run
        // reaching beyond them is widened when its seed is popped. Old cells at columns 2, 3 and 5
        // give seeds at 2 and 5.
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= m_height)
                continue;
            // One seed per run of old-valued cells is enough.
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                bool isOld = At(i, ny) == old;
                if (isOld && !inRun)
                    seeds.emplace_back(i, ny);
                inRun = isOld;
            }
        }
    }
}
