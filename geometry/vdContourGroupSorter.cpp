#include "geometry/vdContourGroupSorter.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupList.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdContourTreeNode.h"
#include "geometry/mcTPO_Segment.h"

namespace {

// Island link lines reach this far: a little more than one stepover.
constexpr double kJoinLinkFactor = 1.1;

} // namespace

vdContourGroupSorter::vdContourGroupSorter() = default;

bool vdContourGroupSorter::EnterNode(vdContourTreeNode* node, int depth)
{
    if (!m_postOrder && m_collect && depth > 0 && node->GetContour())
        m_collected.push_back(node->GetContour());
    return true;
}

bool vdContourGroupSorter::LeaveNode(vdContourTreeNode* node, int depth)
{
    if (depth == 0 || !m_postOrder)
        return true;
    vdContour* ring = node->GetContour();
    if (m_collect && ring)
        m_collected.push_back(ring);
    if (!m_linkRings || depth < 2)
        return true;
    vdContourTreeNode* parent = node->GetParent();
    // Only the last of the inner rings (after sorting, the shallowest) may link outwards, and only
    // once per outer ring.
    if (!parent || (parent->GetFlags() & vdContourTreeNode::FlagLinked) || parent->GetLastChild() != node)
        return true;
    vdContour* outer = parent->GetContour();
    if (!ring || !outer || ring->IsEmpty() || outer->IsEmpty() || !outer->IsClosed())
        return true;
    if (ring->IsCounterClockwise() != outer->IsCounterClockwise())
        return true;
    // A ring whose own inner ring already placed its start keeps it.
    if (!(node->GetFlags() & vdContourTreeNode::FlagLinked))
        ring->SetStartNearestTo(*outer);
    parent->SetFlags(parent->GetFlags() | vdContourTreeNode::FlagLinked);
    const gePoint2 from = ring->GetStartPoint().XY();
    outer->SetStartNearest(from);
    const gePoint2 to = outer->GetStartPoint().XY();
    const double distance = (to - from).Length();
    // Straight across when about one stepover apart; up to two stepovers only when the step does
    // not leave the outer ring.
    bool link = distance < 1.001 * m_stepover;
    if (!link && distance < 1.99 * m_stepover)
        link = outer->ContainsPoint(gePoint2::Midpoint(from, to), 0.0);
    if (link)
        ring->SetLinkMark(1);
    return true;
}

bool vdContourGroupSorter::TakeCollectedOrder(vdContourGroup* group)
{
    if (static_cast<int>(m_collected.size()) != group->GetCount())
        return false;
    // Empty contours cannot be added back (adding one deletes it), so they stay where they are and
    // the others are listed after them in the collected order.
    for (vdContourPos pos = group->GetHeadPosition(); pos != group->EndPosition();) {
        vdContourPos here = pos++;
        if (!group->GetAt(here)->IsEmpty())
            group->RemoveAt(here);
    }
    for (vdContour* c : m_collected)
        if (!c->IsEmpty())
            group->AddContour(c);
    return true;
}

bool vdContourGroupSorter::Sort(vdContourGroup* group, bool collectDirectly, const mcSequencingData& data,
                                double tol, double stepover, vdProgress* progress)
{
    if (!group)
        return false;
    vdContourTree tree(group, false, false, false, tol, progress);
    if (tree.IsError())
        return false;
    tree.SortChildren(true);
    // Marks left from an earlier ordering would chain rings that no longer link.
    for (vdContour* c : group->GetContours())
        c->SetLinkMark(0);
    m_group = group;
    m_stepover = stepover;
    m_collect = collectDirectly;
    m_collected.clear();
    if (!tree.Visit(*this, true))
        return false;
    if (!collectDirectly) {
        vdContourGroupList chains(true);
        tree.GroupLinkedRings(chains);
        chains.OrderBySequence(data, mcTPO_Point{});
        for (const vdContourGroup* chain : chains)
            for (vdContour* c : chain->GetContours())
                m_collected.push_back(c);
    }
    return TakeCollectedOrder(group);
}

bool vdContourGroupSorter::SortBySequence(vdContourGroup* group, double tol, const mcTPO_Point& start,
                                          const mcSequencingData& data, vdProgress* progress)
{
    if (!group)
        return false;
    vdContourTree tree(group, false, false, false, tol, progress);
    if (tree.IsError() || !tree.OrderBySequence(data, start))
        return false;
    m_group = group;
    m_collect = true;
    m_linkRings = false;
    m_collected.clear();
    if (!tree.Visit(*this, true))
        return false;
    return TakeCollectedOrder(group);
}

bool vdContourGroupSorter::JoinPart(vdContourGroup* group, vdContourGroup* part, double tol, bool reverseBefore,
                                    bool reverseAfter, vdProgress* progress, bool& failed)
{
    if (reverseBefore)
        part->Reverse();
    auto tree = std::make_unique<vdContourTree>(part, true, false, false, tol, progress);
    bool joined = false;
    if (!tree->IsError()) {
        tree->SortChildren(true);
        m_collect = true;
        m_collected.clear();
        if (tree->Visit(*this, true)) {
            joined = tree->JoinIslands(kJoinLinkFactor * m_stepover, true);
            part = tree->TakeGroup();
            part->StripLinkLines(true);
            if (reverseAfter)
                part->Reverse();
            group->TakeContours(part);
            return joined;
        }
    }
    // No tree (cancelled) or a refused walk: the contours go back to the caller's group as they
    // came, so nothing is lost.
    failed = true;
    part = tree->TakeGroup();
    if (reverseBefore)
        part->Reverse();
    group->TakeContours(part);
    return false;
}

bool vdContourGroupSorter::SortAndJoin(vdContourGroup* group, double tol, double stepover, bool keepDirection,
                                       vdProgress* progress)
{
    if (!group)
        return false;
    auto* clockwise = new vdContourGroup(true);
    auto* others = new vdContourGroup(true);
    // Empty contours stay behind: a group deletes an empty contour handed to it.
    for (vdContourPos pos = group->GetHeadPosition(); pos != group->EndPosition();) {
        vdContourPos here = pos++;
        vdContour* c = group->GetAt(here);
        if (c->IsEmpty())
            continue;
        group->RemoveAt(here);
        (c->IsClockwise() ? clockwise : others)->AddContour(c);
    }
    m_group = group;
    m_stepover = stepover;
    bool result = true;
    bool failed = false;
    if (!clockwise->IsEmpty())
        result = JoinPart(group, clockwise, tol, keepDirection, true, progress, failed);
    else
        delete clockwise;
    if (failed) {
        group->TakeContours(others);
        return false;
    }
    if (!others->IsEmpty())
        result = JoinPart(group, others, tol, !keepDirection, false, progress, failed);
    else
        delete others;
    return failed ? false : result;
}
