#include "platform/CArchiveLoadTable.h"

#include "platform/CObject.h"

static_assert(alignof(CRuntimeClass) > 1 && alignof(CObject) > 1, "the low bit of an entry marks a class");

namespace {
// Blocks kept for the next table of the thread: 768 KB, room for 65,536 entries. More would stay
// held, unused, through the next streams and after them.
constexpr size_t kSpareBlocks = 8;

template <class Block>
std::vector<std::unique_ptr<Block>>& SpareBlocks()
{
    thread_local std::vector<std::unique_ptr<Block>> spare;
    return spare;
}
}  // namespace

CArchiveLoadTable::CArchiveLoadTable()
{
    Add(0);  // the null reference
}

CArchiveLoadTable::~CArchiveLoadTable()
{
    auto& spare = SpareBlocks<Block>();
    for (auto& block : m_blocks) {
        if (spare.size() >= kSpareBlocks)
            break;
        spare.push_back(std::move(block));
    }
}

void CArchiveLoadTable::AddClass(const CRuntimeClass* cls)
{
    Add(reinterpret_cast<uintptr_t>(cls) | kClassBit);
}

void CArchiveLoadTable::AddObject(CObject* obj)
{
    Add(reinterpret_cast<uintptr_t>(obj));
}

void CArchiveLoadTable::Add(uintptr_t ref)
{
    const size_t at = m_size & kMask;
    if (at == 0) {
        auto& spare = SpareBlocks<Block>();
        if (!spare.empty()) {
            m_blocks.push_back(std::move(spare.back()));
            spare.pop_back();
        } else {
            // Left unset: an entry is written before it is read.
            m_blocks.push_back(std::unique_ptr<Block>(new Block));
        }
    }
    Block& block = *m_blocks.back();
    block.refs[at] = ref;
    block.ends[at] = 0;
    ++m_size;
}
