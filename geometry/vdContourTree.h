// Nests the contours of one group by containment: every closed contour becomes a child of the
// smallest closed contour around it, open contours stay at the top. On that tree contours are
// oriented by level (outer boundaries counter-clockwise, holes clockwise, islands counter-clockwise
// again), a group is split into outer contours with their holes, nested rings of one sense are
// joined into one path, and visitors walk the nesting.
//
// Containment is decided by each contour's start point alone: contours that cross each other are
// nested as their start points fall, the tree does not look for crossings.
#pragma once
#include <memory>
#include <vector>

#include "geometry/vdContourTreeNode.h"
#include "geometry/vdContourTreeVisitor.h"
#include "platform/CObject.h"

class vdContour;
class vdContourGroup;
class vdContourGroupList;
class vdProgress;
class mcSequencingData;
struct mcTPO_Point;

class vdContourTree : public CObject, public vdContourTreeVisitor {
    DECLARE_DYNAMIC(vdContourTree)
public:
    // Builds the tree at once; IsError tells the outcome. The contours are re-oriented by level
    // only when orient and orientNow are both set and the build succeeded. The group is borrowed
    // unless ownsGroup is set; progress (may be null) is polled once per contour and a stop ends
    // the build with an error.
    vdContourTree(vdContourGroup* group, bool ownsGroup, bool orient, bool orientNow, double tol,
                  vdProgress* progress);
    ~vdContourTree() override;
    vdContourTree(const vdContourTree&) = delete;
    vdContourTree& operator=(const vdContourTree&) = delete;

    bool IsError() const { return m_error; }
    vdContourGroup* GetGroup() const { return m_group; }
    double GetTolerance() const { return m_tolerance; }
    vdContourTreeNode* GetRoot() const { return m_root.get(); }
    int GetNodeCount() const { return static_cast<int>(m_nodes.size()); }
    // Nodes in the order of the group's contours when the tree was built.
    vdContourTreeNode* GetNode(int index) const;
    int GetTopLevelCount() const;

    // Top level counter-clockwise, each further level the opposite sense of the level above.
    bool Orient();

    // One group per outer contour with its direct holes (non-owning groups in an owning list);
    // null on error, when empty, or when the nesting runs deeper than 100 levels (after telling
    // the user).
    std::unique_ptr<vdContourGroupList> CreateContourGroupList();

    // With postOrder: enter a node, its children, leave it, then its later siblings. Without:
    // enter and leave a node, its later siblings, then its children. Any false stops the walk.
    bool Visit(vdContourTreeVisitor& visitor, bool postOrder);

    // Computes the heights and sorts every child list by height, highest first when deepestFirst.
    void SortChildren(bool deepestFirst);

    // Joins, bottom up, every contour whose sense equals its parent's into the parent contour with
    // island link lines, then rebuilds the owned group from what is left. Only for trees that own
    // their group.
    bool JoinIslands(double linkLength, bool linkOption);

    // Hands out the owned group, also after a failed build, and frees the nodes; null when the
    // tree does not own its group.
    vdContourGroup* TakeGroup();

    // One group per chain of linked rings (see the ring ordering), innermost ring first.
    bool GroupLinkedRings(vdContourGroupList& list);

    // Orders the children of every node with the cut-ordering optimiser, starting at start.
    bool OrderBySequence(const mcSequencingData& data, const mcTPO_Point& start);

    // The tree's own walk, used by JoinIslands to put the remaining contours back into the group.
    bool BeginVisit() override;
    bool LeaveNode(vdContourTreeNode* node, int depth) override;

private:
    void Build(bool orient, bool orientNow, vdProgress* progress);
    void FreeNodes();
    void JoinIslandsBelow(vdContourTreeNode* node, double linkLength, bool linkOption);

    vdContourGroup* m_group;
    bool m_ownsGroup;
    double m_tolerance;
    bool m_error = false;
    std::unique_ptr<vdContourTreeNode> m_root;
    std::vector<std::unique_ptr<vdContourTreeNode>> m_nodes;
};
