// The group's side of cut ordering: putting its contours into the optimiser's order, and taking
// the island link lines off the ends of joined rings.
#include "geometry/mcTPO_SegmentContour.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/mcTPO_Optimiser.h"

#include <memory>
#include <vector>

bool vdContourGroup::CreateSegments(const mcSequencingData& data, const mcTPO_Point& start)
{
    if (m_contours.size() < 2)
        return true;
    // Empty contours take no part in the ordering and leave the group.
    for (auto it = m_contours.begin(); it != m_contours.end();) {
        if ((*it)->IsEmpty()) {
            if (m_owns)
                delete *it;
            it = m_contours.erase(it);
        } else {
            ++it;
        }
    }
    if (m_contours.size() < 2)
        return true;
    std::vector<std::unique_ptr<mcTPO_SegmentContour>> wrappers;
    std::vector<mcTPO_Segment*> segments;
    for (vdContour* c : m_contours) {
        wrappers.push_back(std::make_unique<mcTPO_SegmentContour>(c));
        segments.push_back(wrappers.back().get());
    }
    mcTPO_Optimiser optimiser;
    bool ok = false;
    if (optimiser.Optimise(segments, data, start)) {
        if (auto ordered = optimiser.GetOrderedSegments(); ordered && ordered->size() == m_contours.size()) {
            vdContourList relisted;
            for (mcTPO_Segment* s : *ordered)
                relisted.push_back(static_cast<mcTPO_SegmentContour*>(s)->GetContour());
            m_contours.swap(relisted);
            ok = true;
        }
    }
    optimiser.Reset();
    return ok;
}

void vdContourGroup::StripLinkLines(bool fromHead)
{
    auto isLink = [](const vdSpan* s) {
        return s && (s->GetKind() == vdKindIslandLinkOut || s->GetKind() == vdKindIslandLinkBack);
    };
    for (vdContour* c : m_contours) {
        if (fromHead) {
            while (isLink(c->GetFirstSpan()))
                c->DeleteFirstSpan();
        } else {
            while (isLink(c->GetLastSpan()))
                c->DeleteLastSpan();
        }
    }
}
