/*
 * Pairs offsets with their sources while a tree is walked and copies the sources' identity onto
 * them when the walk ends. EnterNode fills m_pairs using lookups that FirstSourceChild remembers
 * by node address; EndVisit works through the list and empties it. The remembered children are not
 * forgotten between walks, so the child lists must stay as they are for as long as one linker is
 * in use.
 */
#include "geometry/vdContourTreeLinker.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourTreeNode.h"
#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"

vdContourTreeLinker::vdContourTreeLinker(int matchingId, bool outward, bool setStart, vdProgress* progress)
    : m_matchingId(matchingId), m_outward(outward), m_setStart(setStart), m_progress(progress)
{
}

vdContourTreeNode* vdContourTreeLinker::FirstSourceChild(const vdContourTreeNode* node)
{
    // The null goes in first, so a node without a source child is remembered as well and its
    // children are not scanned again.
    const auto [it, added] = m_firstSource.try_emplace(node, nullptr);
    if (added)
        for (vdContourTreeNode* c = node->GetFirstChild(); c; c = c->GetNext())
            if (c->GetContour() && c->GetContour()->GetId() != m_matchingId) {
                it->second = c;
                break;
            }
    return it->second;
}

bool vdContourTreeLinker::EnterNode(vdContourTreeNode* node, int)
{
    // A caller's own progress object is polled once per node, else the running operation's bar
    // moves on now and then.
    if (m_progress ? !m_progress->Poll() : !vdProgress::Step()) {
        m_cancelled = true;
        return false;
    }
    vdContour* contour = node->GetContour();
    if (!node->GetParent() || !contour || contour->GetId() != m_matchingId)
        return true;
    vdContourTreeNode* partner = nullptr;
    // With m_outward true, a counter-clockwise offset looks among its own children. A clockwise
    // one takes its parent if that is a source, else the parent's first source child; under a
    // parent without a contour it stays unmatched.
    if (contour->IsCounterClockwise() == m_outward) {
        partner = FirstSourceChild(node);
    } else if (vdContourTreeNode* parent = node->GetParent(); parent->GetContour()) {
        if (parent->GetContour()->GetId() != m_matchingId)
            partner = parent;
        else
            partner = FirstSourceChild(parent);
    }
    if (!partner) {
        m_unmatched = true;
        return true;
    }
    m_pairs.emplace_back(contour, partner->GetContour());
    ++m_linked;
    return true;
}

bool vdContourTreeLinker::EndVisit()
{
    // Offsets in blocks of this many per worker.
    constexpr size_t kTieBlock = 2048;
    // Every offset is tied once the walk is through: not cancelled half way.
    vdRunEach(
        m_pairs.size(), kTieBlock,
        [&](size_t k) {
            // Sources carry another id than the offsets, so no contour written here is read as a
            // source by another worker.
            vdContour* contour = m_pairs[k].first;
            const vdContour* source = m_pairs[k].second;
            contour->SetUuid(source->GetUuid());
            contour->SetGroupIndex(source->GetGroupIndex());
            if (m_setStart && !source->IsEmpty())
                contour->SetStartNearest(source->GetStartPoint().XY());
        },
        m_progress, false);
    m_pairs.clear();
    return true;
}
