#include "geometry/vdContourTree.h"

#include "geometry/mcTPO_SegmentContourTreeNode.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupList.h"
#include "geometry/vdPointInContourTester.h"
#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"
#include "geometry/mcSequencingData.h"
#include "geometry/mcTPO_Optimiser.h"
#include "util/utMessageBox.h"
#include "util/utThreadPool.h"

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(vdContourTree, CObject)

namespace {

// Top-level contours sit at depth 1, so this accepts 100 levels of nesting.
constexpr int kMaxNestingDepth = 100;
constexpr wchar_t kNestingTooDeep[] = L"Maximum level of vector nesting exceeded - check vectors for overlaps";

std::vector<vdContourTreeNode*> ChildrenOf(const vdContourTreeNode* node)
{
    std::vector<vdContourTreeNode*> children;
    for (vdContourTreeNode* c = node->GetFirstChild(); c; c = c->GetNext())
        children.push_back(c);
    return children;
}

// Contours of a big tree are looked at in blocks of this many side by side; a tree of fewer
// is built on the calling thread, as a plain loop.
constexpr size_t kTreeBlock = 4096;
// Testers are built in smaller blocks: one of them may be the ring around a whole drawing.
constexpr size_t kTesterBlock = 256;

// The sense every contour of the sibling list starting at first and below it takes.
void CollectSenses(vdContourTreeNode* first, bool counterClockwise, std::vector<std::pair<vdContour*, bool>>& senses)
{
    for (vdContourTreeNode* n = first; n; n = n->GetNext()) {
        if (vdContour* c = n->GetContour(); c && !c->IsEmpty())
            senses.emplace_back(c, counterClockwise);
        CollectSenses(n->GetFirstChild(), !counterClockwise, senses);
    }
}

bool VisitPost(vdContourTreeVisitor& v, vdContourTreeNode* first, int depth)
{
    for (vdContourTreeNode* n = first; n; n = n->GetNext()) {
        if (!v.EnterNode(n, depth))
            return false;
        if (n->GetFirstChild() && !VisitPost(v, n->GetFirstChild(), depth + 1))
            return false;
        if (!v.LeaveNode(n, depth))
            return false;
    }
    return true;
}

// Enter and leave each sibling in turn, then go into the children of the last sibling first: the
// order of a walk that recurses on the next sibling before the first child, without recursing
// once per sibling.
bool VisitPre(vdContourTreeVisitor& v, vdContourTreeNode* first, int depth)
{
    std::vector<vdContourTreeNode*> siblings;
    for (vdContourTreeNode* n = first; n; n = n->GetNext()) {
        if (!v.EnterNode(n, depth) || !v.LeaveNode(n, depth))
            return false;
        siblings.push_back(n);
    }
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it)
        if ((*it)->GetFirstChild() && !VisitPre(v, (*it)->GetFirstChild(), depth + 1))
            return false;
    return true;
}

// The outer-level walk of CreateContourGroupList. False when the nesting is too deep.
bool CollectGroups(vdContourTreeNode* first, int depth, bool outer, vdContourGroupList& list)
{
    for (vdContourTreeNode* n = first; n; n = n->GetNext()) {
        if (depth > kMaxNestingDepth)
            return false;
        // A pump now and then; a Cancel is seen by the caller's next check.
        vdProgress::Step();
        if (n->GetFirstChild() && !CollectGroups(n->GetFirstChild(), depth + 1, !outer, list))
            return false;
        if (!outer || !n->GetContour())
            continue;
        auto group = std::make_unique<vdContourGroup>(false);
        // A group that does not own its contours still deletes an empty one handed to it, and
        // these contours stay in the source group: empty ones are left out.
        if (!n->GetContour()->IsEmpty())
            group->AddContour(n->GetContour());
        for (vdContourTreeNode* c = n->GetFirstChild(); c; c = c->GetNext())
            if (c->GetContour() && !c->GetContour()->IsEmpty())
                group->AddContour(c->GetContour());
        if (!group->IsEmpty())
            list.AddTail(group.release());
    }
    return true;
}

void SortChildLists(vdContourTreeNode* node, bool deepestFirst)
{
    std::vector<vdContourTreeNode*> children = ChildrenOf(node);
    if (children.size() > 1) {
        std::stable_sort(children.begin(), children.end(),
                         [deepestFirst](const vdContourTreeNode* a, const vdContourTreeNode* b) {
                             return deepestFirst ? a->GetHeight() > b->GetHeight()
                                                 : a->GetHeight() < b->GetHeight();
                         });
        node->SetChildren(children.data(), static_cast<int>(children.size()));
    }
    for (vdContourTreeNode* c : children)
        SortChildLists(c, deepestFirst);
}

} // namespace

vdContourTree::vdContourTree(vdContourGroup* group, bool ownsGroup, bool orient, bool orientNow,
                             double tol, vdProgress* progress)
    : m_group(group), m_ownsGroup(ownsGroup), m_tolerance(tol)
{
    Build(orient, orientNow, progress);
}

vdContourTree::~vdContourTree()
{
    FreeNodes();
    if (m_ownsGroup)
        delete m_group;
}

void vdContourTree::FreeNodes()
{
    m_nodes.clear();
    m_root.reset();
}

void vdContourTree::Build(bool orient, bool orientNow, vdProgress* progress)
{
    if (!m_group || m_group->IsEmpty()) {
        m_error = true;
        return;
    }
    m_root = std::make_unique<vdContourTreeNode>();
    m_nodes.reserve(m_group->GetCount());
    // Without a progress object of its own every stage steps the running operation's bar: a
    // big drawing nests for seconds. A caller's own progress object is polled once per contour.
    // (Blocks side by side only look for the stop; the calling thread moves the bar meanwhile.)
    auto step = [progress] { return progress || vdProgress::Step(); };
    const std::vector<vdContour*> contours(m_group->GetContours().begin(), m_group->GetContours().end());
    const size_t count = contours.size();
    m_nodes.resize(count);
    vdRunBlocks(
        count, kTreeBlock,
        [&](size_t begin, size_t end, bool sideBySide) {
            for (size_t k = begin; k < end; ++k) {
                m_nodes[k] = std::make_unique<vdContourTreeNode>(contours[k]);
                if (!sideBySide)
                    step();
            }
        },
        progress, false);

    // What the nesting asks of every contour, found once (side by side for a big group): its
    // area, whether it can hold others, its extents grown by the tolerance and its test point.
    struct Facts {
        double area = 0.0;
        bool closed = false;
        geBox2 box;
        gePoint2 test;
    };
    std::vector<Facts> facts(count);
    const bool described = vdRunBlocks(
        count, kTreeBlock,
        [&](size_t begin, size_t end, bool sideBySide) {
            for (size_t k = begin; k < end; ++k) {
                if (!sideBySide)
                    step();
                const vdContourTreeNode& node = *m_nodes[k];
                const vdContour* contour = node.GetContour();
                Facts& f = facts[k];
                f.area = node.GetArea();
                f.closed = !contour->IsEmpty() && contour->IsClosed();
                if (f.closed) {
                    f.box = contour->GetExtents();
                    f.box.Inflate(m_tolerance);
                    f.test = node.GetTestPoint();
                }
            }
        },
        progress);
    if (!described) {
        m_error = true;
        return;
    }

    // Smallest first, so the first closed contour found around a contour is its parent. Equal areas
    // keep the group's order, so a build repeats exactly.
    std::vector<std::pair<double, size_t>> byArea(count);
    for (size_t k = 0; k < count; ++k)
        byArea[k] = {facts[k].area, k};
    std::stable_sort(byArea.begin(), byArea.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<size_t> sorted(count);
    for (size_t k = 0; k < count; ++k)
        sorted[k] = byArea[k].second;
    auto factsAt = [&](size_t k) -> const Facts& { return facts[sorted[k]]; };
    auto nodeAt = [&](size_t k) { return m_nodes[sorted[k]].get(); };

    // The closed contours' boxes in an R-tree: a contour meets only the few larger ones whose box
    // holds its test point, not every larger one.
    namespace bg = boost::geometry;
    namespace bgi = boost::geometry::index;
    using TreePoint = bg::model::point<double, 2, bg::cs::cartesian>;
    using TreeBox = bg::model::box<TreePoint>;
    using TreeEntry = std::pair<TreeBox, size_t>;
    std::vector<TreeEntry> entries;
    for (size_t k = 0; k < count; ++k) {
        const Facts& f = factsAt(k);
        if (f.closed && !f.box.IsEmpty())
            entries.emplace_back(TreeBox(TreePoint(f.box.minX, f.box.minY), TreePoint(f.box.maxX, f.box.maxY)), k);
    }
    const bgi::rtree<TreeEntry, bgi::rstar<16>> boxTree(entries.begin(), entries.end());

    // The larger closed contours whose boxes hold each contour's test point, smallest first (in
    // places of the sorted order): each block keeps the lists of its own contours.
    const size_t blocks = (count + kTreeBlock - 1) / kTreeBlock;
    std::vector<std::vector<size_t>> candidates(blocks);
    std::vector<std::pair<size_t, size_t>> span(count);  // each contour's list in its block's
    std::atomic<bool> stopped = false;
    const bool queried = vdRunBlocks(
        count, kTreeBlock,
        [&](size_t begin, size_t end, bool sideBySide) {
            std::vector<TreeEntry> found;
            for (size_t i = begin; i < end; ++i) {
                if (sideBySide ? utThreadPool::StopRequested() : (progress && !progress->Poll()) || !step()) {
                    stopped = true;
                    return;
                }
                const Facts& f = factsAt(i);
                std::vector<size_t>& list = candidates[begin / kTreeBlock];
                const size_t first = list.size();
                if (f.closed && std::isfinite(f.test.x) && std::isfinite(f.test.y)) {
                    found.clear();
                    boxTree.query(bgi::intersects(TreeBox(TreePoint(f.test.x, f.test.y), TreePoint(f.test.x, f.test.y))),
                                  std::back_inserter(found));
                    for (const TreeEntry& e : found)
                        if (e.second > i && factsAt(e.second).box.Contains(f.test))
                            list.push_back(e.second);
                    std::sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
                }
                span[i] = {first, list.size() - first};
            }
        },
        progress);
    if (!queried || stopped) {
        m_error = true;
        return;
    }

    // Every candidate's tester, each built once on one thread (they are asked from every block).
    std::vector<char> asked(count, 0);
    for (const std::vector<size_t>& list : candidates)
        for (size_t j : list)
            asked[j] = 1;
    std::vector<size_t> testers;
    for (size_t j = 0; j < count; ++j)
        if (asked[j])
            testers.push_back(j);
    const bool built = vdRunEach(
        testers.size(), kTesterBlock,
        [&](size_t t) {
            if (!utThreadPool::StopRequested())
                nodeAt(testers[t])->GetTester(m_tolerance, 0.0);
        },
        progress);

    // Each contour's parent: the first candidate whose tester holds its test point.
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> parents(count, kNone);
    const bool nested = built && vdRunBlocks(
        count, kTreeBlock,
        [&](size_t begin, size_t end, bool) {
            const std::vector<size_t>& list = candidates[begin / kTreeBlock];
            for (size_t i = begin; i < end; ++i) {
                const gePoint2& p = factsAt(i).test;
                for (size_t c = span[i].first, last = c + span[i].second; c < last; ++c) {
                    const vdPointInContourTester* tester = nodeAt(list[c])->GetBuiltTester();
                    if (tester && tester->Contains(p)) {
                        parents[i] = list[c];
                        break;
                    }
                }
            }
        },
        progress);
    if (nested)
        for (size_t i = 0; i < count; ++i)
            nodeAt(i)->SetParent(parents[i] == kNone ? m_root.get() : nodeAt(parents[i]));
    // The testers were made side by side: they go side by side too.
    vdRunEach(testers.size(), kTesterBlock, [&](size_t t) { nodeAt(testers[t])->FreeTester(); }, progress, false);
    if (!nested) {
        m_error = true;
        return;
    }
    if (orient && orientNow)
        Orient();
}

vdContourTreeNode* vdContourTree::GetNode(int index) const
{
    if (index < 0 || index >= GetNodeCount())
        return nullptr;
    return m_nodes[index].get();
}

int vdContourTree::GetTopLevelCount() const
{
    return m_root ? m_root->GetChildCount() : 0;
}

bool vdContourTree::Orient()
{
    if (m_error || !m_root)
        return false;
    std::vector<std::pair<vdContour*, bool>> senses;
    CollectSenses(m_root->GetFirstChild(), true, senses);
    // Each contour turns on its own: side by side for a big tree.
    vdRunEach(
        senses.size(), kTreeBlock,
        [&](size_t k) {
            if (senses[k].first->IsCounterClockwise() != senses[k].second)
                senses[k].first->Reverse();
        },
        nullptr, false);
    return true;
}

std::unique_ptr<vdContourGroupList> vdContourTree::CreateContourGroupList()
{
    if (m_error || !m_root)
        return nullptr;
    auto list = std::make_unique<vdContourGroupList>(true);
    if (!CollectGroups(m_root->GetFirstChild(), 1, true, *list)) {
        utMessageBox(kNestingTooDeep, MB_OK);
        return nullptr;
    }
    if (list->IsEmpty())
        return nullptr;
    return list;
}

bool vdContourTree::Visit(vdContourTreeVisitor& visitor, bool postOrder)
{
    if (m_error || !m_root)
        return false;
    if (!visitor.BeginVisit())
        return false;
    // The root is visited at depth 0 and has no siblings.
    const bool walked = postOrder ? VisitPost(visitor, m_root.get(), 0) : VisitPre(visitor, m_root.get(), 0);
    if (!walked)
        return false;
    return visitor.EndVisit();
}

void vdContourTree::SortChildren(bool deepestFirst)
{
    if (m_error || !m_root)
        return;
    m_root->ComputeHeight();
    SortChildLists(m_root.get(), deepestFirst);
}

void vdContourTree::JoinIslandsBelow(vdContourTreeNode* node, double linkLength, bool linkOption)
{
    for (vdContourTreeNode* child : ChildrenOf(node))
        JoinIslandsBelow(child, linkLength, linkOption);
    vdContourTreeNode* parent = node->GetParent();
    if (!parent || parent == m_root.get() || node->GetFirstChild())
        return;
    vdContour* island = node->GetContour();
    vdContour* outer = parent->GetContour();
    if (!island || !outer || island->IsClockwise() != outer->IsClockwise())
        return;
    // JoinIsland deletes the island once it is linked in; a refused join leaves it where it was.
    if (outer->JoinIsland(island, linkLength, linkOption)) {
        node->SetContour(nullptr);
        node->Unlink();
    }
}

bool vdContourTree::JoinIslands(double linkLength, bool linkOption)
{
    if (m_error || !m_ownsGroup || !m_group || !m_root)
        return false;
    for (vdContourTreeNode* top : ChildrenOf(m_root.get()))
        JoinIslandsBelow(top, linkLength, linkOption);
    // The group still lists the joined (deleted) islands: empty it without touching them and put
    // back what the tree still holds.
    m_group->DetachAll();
    return Visit(*this, true);
}

bool vdContourTree::BeginVisit()
{
    return m_ownsGroup && m_group && m_group->IsEmpty();
}

bool vdContourTree::LeaveNode(vdContourTreeNode* node, int)
{
    if (node->GetContour())
        m_group->AddContour(node->GetContour());
    return true;
}

vdContourGroup* vdContourTree::TakeGroup()
{
    if (!m_ownsGroup)
        return nullptr;
    vdContourGroup* group = m_group;
    FreeNodes();
    m_group = nullptr;
    m_ownsGroup = false;
    m_error = true;
    return group;
}

bool vdContourTree::GroupLinkedRings(vdContourGroupList& list)
{
    if (m_error || !m_root)
        return false;
    vdContourGroup* open = nullptr;
    // Explicit stack: first child before next sibling.
    std::vector<vdContourTreeNode*> stack{m_root.get()};
    while (!stack.empty()) {
        vdContourTreeNode* node = stack.back();
        stack.pop_back();
        vdContour* contour = node->GetContour();
        if (contour && !contour->IsEmpty()) {
            if (!open) {
                open = new vdContourGroup(false);
                open->AddContour(contour);
            } else if (contour->GetLinkMark()) {
                open->AddContourAtHead(contour);
            }
        }
        // Does a child continue the chain? A later marked sibling is moved to the front; any
        // further marks are dropped, a ring has one inner neighbour at most.
        bool continues = false;
        if (vdContourTreeNode* first = node->GetFirstChild()) {
            if (first->GetContour() && first->GetContour()->GetLinkMark()) {
                continues = true;
            } else {
                std::vector<vdContourTreeNode*> children = ChildrenOf(node);
                for (size_t i = 1; i < children.size(); ++i) {
                    vdContour* c = children[i]->GetContour();
                    if (!c || !c->GetLinkMark())
                        continue;
                    if (!continues) {
                        std::rotate(children.begin(), children.begin() + i, children.begin() + i + 1);
                        continues = true;
                    } else {
                        c->SetLinkMark(0);
                    }
                }
                if (continues)
                    node->SetChildren(children.data(), static_cast<int>(children.size()));
            }
        }
        if (open && !continues) {
            if (open->IsEmpty())
                delete open;
            else
                list.AddTail(open);
            open = nullptr;
        }
        if (node->GetNext())
            stack.push_back(node->GetNext());
        if (node->GetFirstChild())
            stack.push_back(node->GetFirstChild());
    }
    if (open) {
        if (open->IsEmpty())
            delete open;
        else
            list.AddTail(open);
    }
    return true;
}

bool vdContourTree::OrderBySequence(const mcSequencingData& data, const mcTPO_Point& start)
{
    if (m_error || !m_root)
        return false;
    // The group's order is the fallback and the pre-sort, unless the options ask for a real
    // ordering of their own.
    const bool useReference = data.IsEmpty() || data.HasOption(mcSeqKeepOrder);
    std::unordered_map<const vdContour*, int> position;
    if (useReference && m_group) {
        int i = 0;
        for (const vdContour* c : m_group->GetContours())
            position.emplace(c, i++);
    }

    struct Pending {
        vdContourTreeNode* first;
        mcTPO_Point start;
    };
    std::vector<Pending> work{{m_root.get(), start}};
    while (!work.empty()) {
        Pending p = work.back();
        work.pop_back();
        mcTPO_Point from = p.start;
        for (vdContourTreeNode* node = p.first; node; node = node->GetNext()) {
            const int count = node->GetChildCount();
            if (count >= 2) {
                // The children's segments are made side by side for a node with many.
                const std::vector<vdContourTreeNode*> children = ChildrenOf(node);
                std::vector<std::unique_ptr<mcTPO_SegmentContourTreeNode>> wrappers(children.size());
                vdRunEach(
                    children.size(), kTreeBlock,
                    [&](size_t k) {
                        auto w = std::make_unique<mcTPO_SegmentContourTreeNode>(children[k]);
                        if (useReference) {
                            const auto it = position.find(children[k]->GetContour());
                            w->m_index = it == position.end() ? -1 : it->second;
                        }
                        wrappers[k] = std::move(w);
                    },
                    nullptr, false);
                if (useReference)
                    std::stable_sort(wrappers.begin(), wrappers.end(), [](const auto& a, const auto& b) {
                        return a->m_index < b->m_index;
                    });
                std::vector<mcTPO_Segment*> segments;
                for (auto& w : wrappers)
                    segments.push_back(w.get());
                mcTPO_Optimiser optimiser;
                std::vector<vdContourTreeNode*> order;
                if (optimiser.Optimise(segments, data, from)) {
                    if (auto ordered = optimiser.GetOrderedSegments())
                        for (mcTPO_Segment* s : *ordered)
                            order.push_back(static_cast<mcTPO_SegmentContourTreeNode*>(s)->GetNode());
                } else if (useReference) {
                    for (auto& w : wrappers)
                        order.push_back(w->GetNode());
                }
                optimiser.Reset();
                if (!order.empty() && !node->SetChildren(order.data(), static_cast<int>(order.size())))
                    return false;
            }
            const mcTPO_Point own = node->GetContour()
                                        ? mcTPO_ToPoint(node->GetContour()->GetStartPoint())
                                        : from;
            if (node->GetFirstChild())
                work.push_back({node->GetFirstChild(), own});
            from = own;
        }
    }
    return true;
}
