// Ties offset contours to the contours they were made from: on a tree over both, every offset
// (the matching id) takes the UUID and group index of its source, found among its children when
// it runs outward of its sense, otherwise at its parent or the parent's other children. With set
// start its start moves next to the source's start.
//
// Where offsets merge, thousands of them may sit under one parent beside its sources; each node's
// first child of another id is found once and kept, so the walk stays linear in the tree's size.
// The walk only pairs offsets with their sources; the end of the walk ties them, each offset on
// its own, side by side for many.
// Every node steps the running operation's progress (the given one, or the process-wide hook), and
// a cancel stops the walk.
#pragma once
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/vdContourTreeVisitor.h"

class vdContour;
class vdProgress;

class vdContourTreeLinker : public vdContourTreeVisitor {
public:
    vdContourTreeLinker(int matchingId, bool outward, bool setStart, vdProgress* progress = nullptr);

    bool EnterNode(vdContourTreeNode* node, int depth) override;
    bool EndVisit() override;

    int GetLinkedCount() const { return m_linked; }
    bool HasUnmatched() const { return m_unmatched; }
    // Whether the walk stopped because the user cancelled.
    bool IsCancelled() const { return m_cancelled; }

private:
    // The first child of node whose contour does not carry the matching id, or null.
    vdContourTreeNode* FirstSourceChild(const vdContourTreeNode* node);

    int m_matchingId;
    bool m_outward;
    int m_linked = 0;
    bool m_setStart;
    bool m_unmatched = false;
    bool m_cancelled = false;
    vdProgress* m_progress;
    std::unordered_map<const vdContourTreeNode*, vdContourTreeNode*> m_firstSource;
    // Each offset met and its source, in the order of the walk.
    std::vector<std::pair<vdContour*, const vdContour*>> m_pairs;
};
