#include "drawing/vcObjectListArena.h"

#include <algorithm>

namespace {
// Blocks grow from a few nodes (most lists are short: an undo state's, a group's) to a few
// thousand.
constexpr std::size_t kFirstNodes = 4, kMostNodes = 4096;
}  // namespace

void* vcObjectListArena::Take(std::size_t bytes)
{
    if (m_free) {
        Free* node = m_free;
        m_free = node->next;
        ++m_live;
        return node;
    }
    if (m_nodeBytes == 0)
        m_nodeBytes = std::max(bytes, sizeof(Free));
    if (bytes > m_nodeBytes)
        throw std::bad_alloc();  // a list's nodes have one size
    if (m_blocks.empty() || m_used == m_blocks[m_block].nodes) {
        if (!m_blocks.empty())
            ++m_block;
        if (m_block == m_blocks.size()) {
            const std::size_t nodes = m_blocks.empty() ? kFirstNodes : std::min(kMostNodes, 2 * m_blocks.back().nodes);
            m_blocks.push_back(Block{std::make_unique_for_overwrite<std::byte[]>(nodes * m_nodeBytes), nodes});
        }
        m_used = 0;
    }
    ++m_live;
    return m_blocks[m_block].bytes.get() + m_nodeBytes * m_used++;
}

void vcObjectListArena::Give(void* node) noexcept
{
    if (--m_live == 0) {
        // Empty: carve from the start again.
        m_free = nullptr;
        m_block = 0;
        m_used = 0;
        return;
    }
    m_free = new (node) Free{m_free};
}
