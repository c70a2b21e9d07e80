/*
 * Gives the steps neutral bodies that return true, so a visitor overrides just those it needs.
 */
#include "geometry/vdContourTreeVisitor.h"

vdContourTreeVisitor::~vdContourTreeVisitor() = default;

bool vdContourTreeVisitor::BeginVisit()
{
    return true;
}

bool vdContourTreeVisitor::EnterNode(vdContourTreeNode*, int)
{
    return true;
}

bool vdContourTreeVisitor::LeaveNode(vdContourTreeNode*, int)
{
    return true;
}

bool vdContourTreeVisitor::EndVisit()
{
    return true;
}
