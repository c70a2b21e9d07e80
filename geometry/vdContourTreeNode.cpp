/*
 * Keeps the children of a node as a singly linked list with a pointer to each end. SetParent,
 * Unlink and SetChildren are the methods that change the links, and they keep m_lastChild on the
 * node whose m_next is null, or null when there are no children. Nodes neither own nor delete one
 * another, so a node has to be unlinked before it is destroyed.
 */
#include "geometry/vdContourTreeNode.h"

#include "geometry/vdContour.h"
#include "geometry/vdPointInContourTester.h"

#include <algorithm>
#include <cmath>

vdContourTreeNode::vdContourTreeNode(vdContour* contour) : m_contour(contour) {}

vdContourTreeNode::~vdContourTreeNode() = default;

int vdContourTreeNode::GetChildCount() const
{
    int count = 0;
    for (const vdContourTreeNode* c = m_firstChild; c; c = c->m_next)
        ++count;
    return count;
}

gePoint2 vdContourTreeNode::GetTestPoint() const
{
    if (!m_contour || m_contour->IsEmpty() || !m_contour->IsClosed())
        return {};
    return m_contour->GetStartPoint().XY();
}

double vdContourTreeNode::GetArea() const
{
    if (!m_contour || !m_contour->IsClosed())
        return 0.0;
    return m_contour->GetArea();
}

vdPointInContourTester* vdContourTreeNode::GetTester(double tol, double)
{
    // The cache is matched by tolerance alone, so FreeTester has to be called when the contour
    // changes.
    if (m_tester && std::fabs(m_tester->GetTolerance() - tol) < 0.001)
        return m_tester.get();
    m_tester = std::make_unique<vdPointInContourTester>();
    m_tester->Build(m_contour, tol);
    if (m_tester->IsEmpty())
        m_tester.reset();
    return m_tester.get();
}

void vdContourTreeNode::FreeTester()
{
    m_tester.reset();
}

void vdContourTreeNode::SetParent(vdContourTreeNode* parent)
{
    // Leaving first matters because m_next serves just one list; giving a node its present parent
    // again moves it to the end.
    Unlink();
    if (!parent)
        return;
    m_parent = parent;
    m_next = nullptr;
    if (parent->m_lastChild)
        parent->m_lastChild->m_next = this;
    else
        parent->m_firstChild = this;
    parent->m_lastChild = this;
}

void vdContourTreeNode::Unlink()
{
    if (!m_parent)
        return;
    vdContourTreeNode* previous = nullptr;
    // link is the pointer that leads to the current node, so taking out the first child needs no
    // case of its own. previous trails one behind to become the new last child, and stays null
    // when this was the only one.
    vdContourTreeNode** link = &m_parent->m_firstChild;
    while (*link && *link != this) {
        previous = *link;
        link = &(*link)->m_next;
    }
    if (*link) {
        *link = m_next;
        if (m_parent->m_lastChild == this)
            m_parent->m_lastChild = previous;
    }
    // The node's own children are untouched, so a whole subtree moves with it.
    m_parent = nullptr;
    m_next = nullptr;
}

bool vdContourTreeNode::SetChildren(vdContourTreeNode* const* children, int count)
{
    if (count != GetChildCount())
        return false;
    // As many as there are children, each a child of this node and none twice: exactly the
    // children. (Each is marked once seen; the marks go again either way.)
    int seen = 0;
    for (; seen < count; ++seen) {
        vdContourTreeNode* c = children[seen];
        if (!c || c->m_parent != this || c->m_seen)
            break;
        c->m_seen = true;
    }
    // An entry met twice stops the loop above, but its first occurrence lies below seen, so its
    // mark is removed here too.
    for (int i = 0; i < seen; ++i)
        children[i]->m_seen = false;
    if (seen != count)
        return false;
    // Links change only after the whole array has passed. For {c, a, b} the first child is c, the
    // last is b, and b's m_next ends the list.
    m_firstChild = count > 0 ? children[0] : nullptr;
    m_lastChild = count > 0 ? children[count - 1] : nullptr;
    for (int i = 0; i < count; ++i)
        children[i]->m_next = i + 1 < count ? children[i + 1] : nullptr;
    return true;
}

// Stores a height in every node below as well: a chain of three nodes gets 2, 1 and 0. Later link
// changes do not update the stored values.
int vdContourTreeNode::ComputeHeight()
{
    int height = 0;
    for (vdContourTreeNode* c = m_firstChild; c; c = c->m_next)
        height = std::max(height, c->ComputeHeight() + 1);
    m_height = height;
    return height;
}
