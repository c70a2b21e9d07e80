#include "geometry/vdContourTreeLinker.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourTreeNode.h"

namespace {

// The first child whose contour does not carry id.
vdContourTreeNode* FirstChildWithOtherId(const vdContourTreeNode* node, int id)
{
    for (vdContourTreeNode* c = node->GetFirstChild(); c; c = c->GetNext())
        if (c->GetContour() && c->GetContour()->GetId() != id)
            return c;
    return nullptr;
}

} // namespace

vdContourTreeLinker::vdContourTreeLinker(int matchingId, bool outward, bool setStart)
    : m_matchingId(matchingId), m_outward(outward), m_setStart(setStart)
{
}

bool vdContourTreeLinker::EnterNode(vdContourTreeNode* node, int)
{
    vdContour* contour = node->GetContour();
    if (!node->GetParent() || !contour || contour->GetId() != m_matchingId)
        return true;
    vdContourTreeNode* partner = nullptr;
    if (contour->IsCounterClockwise() == m_outward) {
        partner = FirstChildWithOtherId(node, m_matchingId);
    } else if (vdContourTreeNode* parent = node->GetParent(); parent->GetContour()) {
        if (parent->GetContour()->GetId() != m_matchingId)
            partner = parent;
        else
            partner = FirstChildWithOtherId(parent, m_matchingId);
    }
    if (!partner) {
        m_unmatched = true;
        return true;
    }
    const vdContour* source = partner->GetContour();
    contour->SetUuid(source->GetUuid());
    contour->SetGroupIndex(source->GetGroupIndex());
    if (m_setStart && !source->IsEmpty())
        contour->SetStartNearest(source->GetStartPoint().XY());
    ++m_linked;
    return true;
}
