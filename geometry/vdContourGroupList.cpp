/*
 * Holds groups in order, deletes them when it owns them, and reorders them in place for cutting or
 * by group index. For cutting, each group is wrapped in a segment, the optimiser orders the
 * segments, and a new list of the wrapped groups is swapped in when its length matches. Both
 * reorderings move group pointers without copying or deleting a group; the index sort also
 * reorders the contours inside each group.
 */
#include "geometry/vdContourGroupList.h"

#include "geometry/mcTPO_SegmentContourGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/mcTPO_Optimiser.h"

#include <algorithm>
#include <memory>
#include <vector>

vdContourGroupList::vdContourGroupList(bool owning) : m_owning(owning) {}

vdContourGroupList::~vdContourGroupList()
{
    RemoveAll();
}

void vdContourGroupList::RemoveAll()
{
    if (m_owning)
        for (vdContourGroup* g : m_groups)
            delete g;
    m_groups.clear();
}

bool vdContourGroupList::OrderBySequence(const mcSequencingData& data, const mcTPO_Point& start)
{
    if (m_groups.size() < 2)
        return true;
    for (const vdContourGroup* g : m_groups)
        if (!g || g->IsEmpty())
            return false;
    // The wrappers own the segments while the optimiser sees bare pointers, so they must live
    // until the ordered groups are read back.
    std::vector<std::unique_ptr<mcTPO_SegmentContourGroup>> wrappers;
    std::vector<mcTPO_Segment*> segments;
    for (vdContourGroup* g : m_groups) {
        wrappers.push_back(std::make_unique<mcTPO_SegmentContourGroup>(g));
        segments.push_back(wrappers.back().get());
    }
    mcTPO_Optimiser optimiser;
    bool ok = false;
    if (optimiser.Optimise(segments, data, start)) {
        if (auto ordered = optimiser.GetOrderedSegments(); ordered && ordered->size() == m_groups.size()) {
            List relisted;
            for (mcTPO_Segment* s : *ordered)
                relisted.push_back(static_cast<mcTPO_SegmentContourGroup*>(s)->GetGroup());
            m_groups.swap(relisted);
            ok = true;
        }
    }
    optimiser.Reset();
    return ok;
}

void vdContourGroupList::SortByGroupIndex()
{
    if (m_groups.size() < 2)
        return;
    for (vdContourGroup* g : m_groups)
        g->SortByGroupIndex();
    auto key = [](const vdContourGroup* g) { return g->IsEmpty() ? -1 : g->GetFirstContour()->GetGroupIndex(); };
    // std::list sorts stably, so groups with equal indexes keep their order.
    m_groups.sort([&key](const vdContourGroup* a, const vdContourGroup* b) { return key(a) < key(b); });
}
