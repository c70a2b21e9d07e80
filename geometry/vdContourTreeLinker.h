// Ties offset contours to the contours they were made from: on a tree over both, every offset
// (the matching id) takes the UUID and group index of its source, found among its children when
// it runs outward of its sense, otherwise at its parent or the parent's other children. With set
// start its start moves next to the source's start.
#pragma once
#include "geometry/vdContourTreeVisitor.h"

class vdContourTreeLinker : public vdContourTreeVisitor {
public:
    vdContourTreeLinker(int matchingId, bool outward, bool setStart);

    bool EnterNode(vdContourTreeNode* node, int depth) override;

    int GetLinkedCount() const { return m_linked; }
    bool HasUnmatched() const { return m_unmatched; }

private:
    int m_matchingId;
    bool m_outward;
    int m_linked = 0;
    bool m_setStart;
    bool m_unmatched = false;
};
