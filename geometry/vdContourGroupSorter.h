// Puts the rings of an offset series into cutting order. The rings are nested, collected inner
// rings first, each ring's start is moved next to the start of the ring around it, and a ring is
// marked as linkable to its outer neighbour when the two starts are close enough to step straight
// across. Also orders profile passes by nesting level, and joins nested rings of one sense into
// single paths with island link lines.
#pragma once
#include <memory>
#include <vector>

#include "geometry/vdContourTreeVisitor.h"

class vdContour;
class vdContourGroup;
class vdProgress;
class mcSequencingData;
struct mcTPO_Point;

class vdContourGroupSorter : public vdContourTreeVisitor {
public:
    vdContourGroupSorter();

    bool EnterNode(vdContourTreeNode* node, int depth) override;
    bool LeaveNode(vdContourTreeNode* node, int depth) override;

    // Rings inner first with linkable neighbours marked. With collectDirectly the group takes the
    // collected order as it is; without, the chains of linked rings are kept together and the
    // chains ordered by the optimiser. False, with the order unchanged, when no tree can be built.
    bool Sort(vdContourGroup* group, bool collectDirectly, const mcSequencingData& data, double tol,
              double stepover, vdProgress* progress);
    // The children of every ring ordered by the optimiser from start, then collected inner first.
    bool SortBySequence(vdContourGroup* group, double tol, const mcTPO_Point& start,
                        const mcSequencingData& data, vdProgress* progress);
    // Joins nested rings of one sense into single paths; with keepDirection every ring keeps its
    // sense, without it every ring is turned round. A failure leaves every contour in the group.
    bool SortAndJoin(vdContourGroup* group, double tol, double stepover, bool keepDirection,
                     vdProgress* progress);

    const std::vector<vdContour*>& GetCollected() const { return m_collected; }
    void SetPostOrder(bool postOrder) { m_postOrder = postOrder; }
    void SetLinkRings(bool link) { m_linkRings = link; }
    void SetCollect(bool collect) { m_collect = collect; }
    void SetStepover(double stepover) { m_stepover = stepover; }

private:
    // Replaces the group's order by the collected one when it holds every contour.
    bool TakeCollectedOrder(vdContourGroup* group);
    // One side of SortAndJoin; part is owned and ends up back in group whatever happens.
    bool JoinPart(vdContourGroup* group, vdContourGroup* part, double tol, bool reverseBefore,
                  bool reverseAfter, vdProgress* progress, bool& failed);

    vdContourGroup* m_group = nullptr;
    bool m_postOrder = true;
    bool m_linkRings = true;
    double m_stepover = 0.0;
    std::vector<vdContour*> m_collected;
    bool m_collect = true;
};
