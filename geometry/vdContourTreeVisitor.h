// A walk over a nesting tree (vdContourTree::Visit). Every step answers whether to go on; the base
// goes on everywhere. Depth is 0 at the root and 1 for the top-level contours.
#pragma once

class vdContourTreeNode;

class vdContourTreeVisitor {
public:
    virtual ~vdContourTreeVisitor();
    virtual bool BeginVisit();
    virtual bool EnterNode(vdContourTreeNode* node, int depth);
    virtual bool LeaveNode(vdContourTreeNode* node, int depth);
    virtual bool EndVisit();
};
