#include "geometry/vdContourGroupList.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdContourTreeLinker.h"
#include "geometry/mcSequencingData.h"
#include "geometry/mcTPO_Segment.h"
#include "geometry/vdProgress.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utThreadPool.h"
#include "vdNestingTestShapes.h"
#include "geometry/tests/StepCountingBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

namespace vdContourTree_test {

using namespace nesting_test;

namespace {

// Writes "E<name>@depth" and "L<name>@depth" for every step of a walk; contours are named by id.
struct Recorder : vdContourTreeVisitor {
    std::string log;
    std::map<const vdContour*, int> depthOf;
    bool EnterNode(vdContourTreeNode* node, int depth) override
    {
        Note('E', node, depth);
        if (node->GetContour())
            depthOf[node->GetContour()] = depth;
        return true;
    }
    bool LeaveNode(vdContourTreeNode* node, int depth) override
    {
        Note('L', node, depth);
        return true;
    }
    void Note(char step, const vdContourTreeNode* n, int depth)
    {
        log.push_back(step);
        log.push_back(n->GetContour() ? static_cast<char>('a' + n->GetContour()->GetId()) : 'r');
        log.append(std::to_string(depth));
        log.push_back(' ');
    }
};

// A bar that reports a cancel once it has been polled more than `allowed` times.
struct CancellingBar : utProgressBar {
    static inline int allowed = 0;
    int polls = 0;
    bool SetPercent(int) override { return true; }
    bool Update() override { return ++polls <= allowed; }
    bool IsCancelled() override { return polls > allowed; }
    bool SetText(const std::wstring&, bool) override { return true; }
    static std::unique_ptr<utProgressBar> Make(const std::wstring&) { return std::make_unique<CancellingBar>(); }
};

// Square (a) around a hole (b) around an island (c), all given clockwise, beside a second square (d).
std::unique_ptr<vdContourGroup> SquareHoleIsland()
{
    auto g = std::make_unique<vdContourGroup>(true);
    g->AddContour(Square(0, 0, 1, false, 2));  // c
    g->AddContour(Square(0, 0, 10, false, 0)); // a
    g->AddContour(Square(0, 0, 5, false, 1));  // b
    return g;
}

struct PoolSize {
    explicit PoolSize(int threads) { utThreadPool::SetSharedThreadCount(threads); }
    ~PoolSize() { utThreadPool::SetSharedThreadCount(utThreadCount()); }
};

// count diamonds of many sizes scattered over a field so that their boxes overlap and they nest
// many levels deep, every other one given clockwise; contour i has id i.
std::unique_ptr<vdContourGroup> DiamondField(int count, double field, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> centre(0, field), size(0.5, 30);
    auto g = std::make_unique<vdContourGroup>(true);
    for (int i = 0; i < count; ++i) {
        const double cx = centre(random), cy = centre(random), h = size(random), turn = i % 2 ? 1.0 : -1.0;
        auto* c = new vdContour(i, 0.001);
        c->MoveTo(cx, cy - h);
        c->LineTo(cx + turn * h, cy);
        c->LineTo(cx, cy + h);
        c->LineTo(cx - turn * h, cy);
        c->LineTo(cx, cy - h);
        g->AddContour(c);
    }
    return g;
}

// What a built tree says of each contour: its parent's id (-1 the root) and its sense, and the
// order of the walk.
struct Nesting {
    std::vector<int> parents;
    std::vector<bool> clockwise;
    std::string walk;
    bool operator==(const Nesting&) const = default;
};

Nesting NestingOf(vdContourGroup& g)
{
    Nesting n;
    vdContourTree tree(&g, false, true, true, 0.001, nullptr);
    EXPECT_FALSE(tree.IsError());
    for (int i = 0; i < tree.GetNodeCount(); ++i) {
        const vdContourTreeNode* parent = tree.GetNode(i)->GetParent();
        n.parents.push_back(parent && parent->GetContour() ? parent->GetContour()->GetId() : -1);
        n.clockwise.push_back(tree.GetNode(i)->GetContour()->IsClockwise());
    }
    Recorder walk;
    tree.Visit(walk, true);
    n.walk = walk.log;
    return n;
}

} // namespace

TEST(vdContourTree, SquareHoleIslandNestsAtThreeDepthsIntoTwoGroupsOrientedByLevel)
{
    auto g = SquareHoleIsland();
    vdContour* island = g->GetFirstContour();
    vdContour* square = *std::next(g->GetContours().begin());
    vdContour* hole = g->GetLastContour();

    vdContourTree tree(g.get(), false, true, true, 0.001, nullptr);
    ASSERT_FALSE(tree.IsError());
    EXPECT_EQ(tree.GetTopLevelCount(), 1);

    Recorder r;
    ASSERT_TRUE(tree.Visit(r, true));
    EXPECT_EQ(r.depthOf[square], 1);
    EXPECT_EQ(r.depthOf[hole], 2);
    EXPECT_EQ(r.depthOf[island], 3);

    EXPECT_TRUE(square->IsCounterClockwise());
    EXPECT_TRUE(hole->IsClockwise());
    EXPECT_TRUE(island->IsCounterClockwise());

    auto list = tree.CreateContourGroupList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(ContoursOf(*list->GetHead()), (std::vector<vdContour*>{island}));
    EXPECT_EQ(ContoursOf(*list->GetGroups().back()), (std::vector<vdContour*>{square, hole}));
    EXPECT_FALSE(list->GetHead()->OwnsContours()) << "the contours stay in the source group";
}

TEST(vdContourTree, OrientsOnlyWhenAskedToOrientNow)
{
    auto g = SquareHoleIsland();
    vdContourTree tree(g.get(), false, true, false, 0.001, nullptr);
    ASSERT_FALSE(tree.IsError());
    for (const vdContour* c : g->GetContours())
        EXPECT_TRUE(c->IsClockwise());
}

TEST(vdContourTree, NestingDeeperThanAHundredLevelsIsRefusedWithAMessage)
{
    struct Case {
        int squares;
        int groups; // 0: refused
    };
    for (const Case& k : {Case{100, 50}, Case{101, 0}}) {
        SCOPED_TRACE(k.squares);
        vdContourGroup g(true);
        for (int i = 0; i < k.squares; ++i)
            g.AddContour(Square(0, 0, 1 + i));
        utScopedMessageResponder boxes;
        vdContourTree tree(&g, false, true, true, 0.001, nullptr);
        ASSERT_FALSE(tree.IsError());
        auto list = tree.CreateContourGroupList();
        if (k.groups == 0) {
            EXPECT_EQ(list, nullptr);
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, L"Maximum level of vector nesting exceeded - check vectors for overlaps");
            EXPECT_EQ(boxes.Shown()[0].style & MB_TYPEMASK, MB_OK);
        } else {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->GetCount(), k.groups);
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
}

TEST(vdContourTree, OpenContoursStayAtTheTopAndDisjointSquaresMakeOneGroupEach)
{
    vdContourGroup g(true);
    vdContour* left = Square(0, 0, 2);
    vdContour* right = Square(10, 0, 2);
    vdContour* inside = Segment(-1, -1, 1, 1); // lies inside the left square
    g.AddContour(left);
    g.AddContour(inside);
    g.AddContour(right);
    vdContourTree tree(&g, false, false, false, 0.001, nullptr);
    ASSERT_FALSE(tree.IsError());
    EXPECT_EQ(tree.GetTopLevelCount(), 3);
    for (int i = 0; i < tree.GetNodeCount(); ++i)
        EXPECT_EQ(tree.GetNode(i)->GetFirstChild(), nullptr);

    auto list = tree.CreateContourGroupList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3) << "the open contour is a group of its own too";
    for (const vdContourGroup* group : *list)
        EXPECT_EQ(group->GetCount(), 1);
}

TEST(vdContourTree, WalksInPostAndPreOrder)
{
    // a holds b and c; b holds d; e stands alone. Children come in the order they were found, smallest
    // first, so c comes before b.
    vdContourGroup g(true);
    g.AddContour(Square(0, 0, 10, true, 0));   // a
    g.AddContour(Square(-5, 0, 3, true, 1));   // b
    g.AddContour(Square(5, 0, 2, true, 2));    // c
    g.AddContour(Square(-5, 0, 1, true, 3));   // d
    g.AddContour(Square(30, 0, 10, true, 4));  // e: as big as a, so equal areas keep the group order
    vdContourTree tree(&g, false, false, false, 0.001, nullptr);
    ASSERT_FALSE(tree.IsError());

    Recorder post;
    ASSERT_TRUE(tree.Visit(post, true));
    EXPECT_EQ(post.log, "Er0 Ea1 Ec2 Lc2 Eb2 Ed3 Ld3 Lb2 La1 Ee1 Le1 Lr0 ");
    Recorder pre;
    ASSERT_TRUE(tree.Visit(pre, false));
    EXPECT_EQ(pre.log, "Er0 Lr0 Ea1 La1 Ee1 Le1 Ec2 Lc2 Eb2 Lb2 Ed3 Ld3 ");

    // A visitor that refuses stops the walk and the answer is false.
    struct Refuser : Recorder {
        bool EnterNode(vdContourTreeNode* node, int depth) override
        {
            Recorder::EnterNode(node, depth);
            return depth < 2;
        }
    } refuser;
    EXPECT_FALSE(tree.Visit(refuser, true));
    EXPECT_EQ(refuser.log, "Er0 Ea1 Ec2 ");
}

TEST(vdContourTree, SortChildrenPutsTheDeepestFirst)
{
    vdContourGroup g(true);
    g.AddContour(Square(0, 0, 20, true, 0));   // a
    g.AddContour(Square(-10, 0, 3, true, 1));  // b: a leaf
    g.AddContour(Square(10, 0, 5, true, 2));   // c: holds d
    g.AddContour(Square(10, 0, 2, true, 3));   // d
    vdContourTree tree(&g, false, false, false, 0.001, nullptr);
    ASSERT_FALSE(tree.IsError());
    tree.SortChildren(true);
    vdContourTreeNode* a = tree.GetRoot()->GetFirstChild();
    EXPECT_EQ(a->GetHeight(), 2);
    EXPECT_EQ(a->GetFirstChild()->GetContour()->GetId(), 2);
    EXPECT_EQ(a->GetLastChild()->GetContour()->GetId(), 1);
    tree.SortChildren(false);
    EXPECT_EQ(a->GetFirstChild()->GetContour()->GetId(), 1);
}

TEST(vdContourTree, JoinIslandsLinksRingsOfOneSenseIntoTheirParent)
{
    // Three counter-clockwise rings and, inside the middle one, a clockwise ring beside the inner.
    auto* g = new vdContourGroup(true);
    g->AddContour(Square(0, 0, 10, true, 0));
    g->AddContour(Square(0, 0, 8, true, 1));
    g->AddContour(Square(-3, 0, 1, true, 2));
    g->AddContour(Square(3, 0, 1, false, 3));
    vdContourTree tree(g, true, false, false, 0.001, nullptr);
    ASSERT_FALSE(tree.IsError());
    ASSERT_TRUE(tree.JoinIslands(2.5, true));

    vdContourGroup* taken = tree.TakeGroup();
    ASSERT_EQ(taken, g);
    std::unique_ptr<vdContourGroup> own(taken);
    EXPECT_EQ(tree.TakeGroup(), nullptr);
    // The clockwise ring cannot join, so the middle ring keeps a child and stays apart too.
    ASSERT_EQ(own->GetCount(), 3);
    std::map<int, const vdContour*> byId;
    for (const vdContour* c : own->GetContours())
        byId[c->GetId()] = c;
    ASSERT_EQ(byId.count(1), 1u);
    ASSERT_EQ(byId.count(3), 1u);
    int links = 0;
    for (const vdSpan* s : byId[1]->GetSpans())
        links += s->GetKind() == vdKindIslandLinkOut || s->GetKind() == vdKindIslandLinkBack;
    EXPECT_EQ(links, 2) << "ring 2 joined ring 1 with a line out and a line back";
    EXPECT_TRUE(byId[1]->IsClosed());
    EXPECT_NEAR(byId[1]->GetArea(), 16 * 16 + 2 * 2, 1e-9);
    EXPECT_EQ(own->GetLastContour()->GetId(), 0) << "the outer ring comes after its inner rings";
}

TEST(vdContourTree, FailsWithoutContoursOrWhenCancelled)
{
    vdContourGroup empty(true);
    vdContourTree none(&empty, false, true, true, 0.001, nullptr);
    EXPECT_TRUE(none.IsError());
    EXPECT_EQ(none.CreateContourGroupList(), nullptr);
    Recorder r;
    EXPECT_FALSE(none.Visit(r, true));

    vdProgress::SetBarMaker(&CancellingBar::Make);
    CancellingBar::allowed = 1;
    {
        auto g = SquareHoleIsland();
        vdProgress progress(L"Nesting");
        vdContourTree tree(g.get(), false, true, true, 0.001, &progress);
        EXPECT_TRUE(tree.IsError());
        for (const vdContour* c : g->GetContours())
            EXPECT_TRUE(c->IsClockwise()) << "a cancelled build orients nothing";
    }
    vdProgress::SetBarMaker(nullptr);
}

TEST(vdContourTree, LinkerTiesOffsetsToTheirSources)
{
    // Sources carry id 0, offsets id 7: an outward offset around its source and an inward one inside
    // another source.
    vdContourGroup g(true);
    vdContour* src1 = Square(0, 0, 4, true, 0);
    vdContour* out1 = Square(0, 0, 5, true, 7);
    vdContour* src2 = Square(20, 0, 4, false, 0);
    vdContour* in2 = Square(20, 0, 3, false, 7);
    src1->SetGroupIndex(11);
    src2->SetGroupIndex(12);
    UUID u1{}, u2{};
    u1.Data1 = 1;
    u2.Data1 = 2;
    src1->SetUuid(u1);
    src2->SetUuid(u2);
    for (vdContour* c : {src1, out1, src2, in2})
        g.AddContour(c);
    in2->SetStartNearest({23, 3}); // a corner away from its source's start
    vdContourTree tree(&g, false, false, false, 0.001, nullptr);
    ASSERT_FALSE(tree.IsError());

    vdContourTreeLinker linker(7, true, true);
    ASSERT_TRUE(tree.Visit(linker, true));
    EXPECT_EQ(linker.GetLinkedCount(), 2);
    EXPECT_FALSE(linker.HasUnmatched());
    EXPECT_EQ(out1->GetGroupIndex(), 11);
    EXPECT_EQ(out1->GetUuid().Data1, 1u);
    EXPECT_EQ(in2->GetGroupIndex(), 12);
    EXPECT_EQ(in2->GetUuid().Data1, 2u);
    EXPECT_EQ(in2->GetStartPoint().XY(), gePoint2(17, -3)) << "start moved next to the source's start";

    vdContourTreeLinker inward(7, false, false);
    ASSERT_TRUE(tree.Visit(inward, true));
    EXPECT_TRUE(inward.HasUnmatched()) << "the outward offset has no source around it";
}

// Thousands of offsets are tied to their sources side by side once the walk is through: each takes
// its own source's index and starts next to its start.
TEST(vdContourTree, LinkerTiesThousandsOfOffsetsEachToItsOwnSource)
{
    PoolSize four(4);
    constexpr int kPairs = 5000;
    vdContourGroup g(true);
    std::vector<vdContour*> offsets;
    for (int i = 0; i < kPairs; ++i) {
        const double x = 20.0 * (i % 100), y = 20.0 * (i / 100);
        vdContour* source = Square(x, y, 4, true, 0);
        source->SetGroupIndex(i);
        vdContour* offset = Square(x, y, 5, true, 7);
        offset->SetStartNearest({x + 5, y + 5});  // the corner away from the source's start
        g.AddContour(source);
        g.AddContour(offset);
        offsets.push_back(offset);
    }
    vdContourTree tree(&g, false, false, false, 0.001, nullptr);
    ASSERT_FALSE(tree.IsError());
    vdContourTreeLinker linker(7, true, true);
    ASSERT_TRUE(tree.Visit(linker, true));
    EXPECT_EQ(linker.GetLinkedCount(), kPairs);
    for (int i = 0; i < kPairs; ++i) {
        const double x = 20.0 * (i % 100), y = 20.0 * (i / 100);
        EXPECT_EQ(offsets[i]->GetGroupIndex(), i);
        EXPECT_EQ(offsets[i]->GetStartPoint().XY(), gePoint2(x - 5, y - 5)) << "offset " << i;
    }
}

// A node takes a new order of exactly its children; a list with a stranger, a child twice or one
// missing is refused and leaves the order as it was, and a refusal leaves nothing behind.
TEST(vdContourTree, SetChildrenTakesOnlyAnOrderOfExactlyTheChildren)
{
    vdContourTreeNode parent, other, a, b, c, stranger;
    for (vdContourTreeNode* n : {&a, &b, &c})
        n->SetParent(&parent);
    stranger.SetParent(&other);
    auto order = [&] {
        std::string names;
        for (vdContourTreeNode* n = parent.GetFirstChild(); n; n = n->GetNext())
            names += n == &a ? 'a' : n == &b ? 'b' : n == &c ? 'c' : '?';
        return names;
    };
    struct Case {
        const char* what;
        std::vector<vdContourTreeNode*> children;
        bool taken;
        const char* after;
    };
    const Case cases[] = {
        {"a stranger", {&c, &stranger, &a}, false, "abc"},
        {"a child twice", {&c, &c, &a}, false, "abc"},
        {"one missing", {&c, &a}, false, "abc"},
        {"a new order", {&c, &a, &b}, true, "cab"},
        {"after a refusal, the same order again", {&c, &a, &b}, true, "cab"},
        {"and back", {&a, &b, &c}, true, "abc"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(parent.SetChildren(k.children.data(), static_cast<int>(k.children.size())), k.taken);
        EXPECT_EQ(order(), k.after);
        EXPECT_EQ(parent.GetLastChild(), k.after[2] == 'a' ? &a : k.after[2] == 'b' ? &b : &c);
    }
}

// The segments of a node with thousands of children are made side by side: the children come in
// the order one thread gives, with the group's order as the reference and without.
TEST(vdContourTree, OrderingThousandsOfChildrenSideBySideGivesTheOrderOfOneThread)
{
    vdContourGroup g(true);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> place(0, 2000);
    for (int i = 0; i < 9000; ++i)
        g.AddContour(Square(place(random), place(random), 0.5, true, i));
    mcSequencingData keep, grid;
    keep.SetOption(mcSeqKeepOrder, true);
    grid.SetDefaultOptions(0);
    for (const mcSequencingData* data : {&keep, &grid}) {
        std::vector<int> orders[2];
        for (int run = 0; run < 2; ++run) {
            PoolSize threads(run == 0 ? 1 : 4);
            vdContourTree tree(&g, false, false, false, 0.001, nullptr);
            ASSERT_TRUE(tree.OrderBySequence(*data, {0, 0, 0}));
            for (vdContourTreeNode* n = tree.GetRoot()->GetFirstChild(); n; n = n->GetNext())
                orders[run].push_back(n->GetContour()->GetId());
        }
        ASSERT_GT(orders[0].size(), 8000u);
        EXPECT_TRUE(orders[0] == orders[1]);
    }
}

TEST(vdContourTree, EachContourNestsInTheSmallestContourAroundItsStartAmongOverlappingBoxes)
{
    // Diamonds of many sizes scattered so that their boxes overlap everywhere: a box that holds a
    // start point is often not a diamond that does, and several diamonds may hold it. Each
    // contour's parent is the smallest diamond around its start point, or none.
    struct Diamond {
        double cx, cy, h;
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> centre(0, 100), size(0.5, 30);
    std::vector<Diamond> diamonds;
    auto g = std::make_unique<vdContourGroup>(true);
    for (int i = 0; i < 600; ++i) {
        const Diamond d{centre(random), centre(random), size(random)};
        diamonds.push_back(d);
        auto* c = new vdContour(i, 0.001);
        c->MoveTo(d.cx, d.cy - d.h);
        c->LineTo(d.cx + d.h, d.cy);
        c->LineTo(d.cx, d.cy + d.h);
        c->LineTo(d.cx - d.h, d.cy);
        c->LineTo(d.cx, d.cy - d.h);
        g->AddContour(c);
    }
    vdContourTree tree(g.get(), false, false, false, 0.001, nullptr);
    ASSERT_FALSE(tree.IsError());
    int nested = 0;
    for (int i = 0; i < tree.GetNodeCount(); ++i) {
        const gePoint2 p(diamonds[i].cx, diamonds[i].cy - diamonds[i].h);
        int smallest = -1;
        bool clear = true; // no diamond edge passes within the tolerance of the point
        for (int j = 0; j < static_cast<int>(diamonds.size()); ++j) {
            const double inside = diamonds[j].h - std::fabs(p.x - diamonds[j].cx) - std::fabs(p.y - diamonds[j].cy);
            if (j == i || diamonds[j].h <= diamonds[i].h)
                continue;
            clear = clear && std::fabs(inside) > 0.01;
            if (inside > 0 && (smallest < 0 || diamonds[j].h < diamonds[smallest].h))
                smallest = j;
        }
        if (!clear)
            continue;
        const vdContourTreeNode* parent = tree.GetNode(i)->GetParent();
        const vdContour* expected = smallest < 0 ? nullptr : tree.GetNode(smallest)->GetContour();
        EXPECT_EQ(parent == tree.GetRoot() ? nullptr : parent->GetContour(), expected) << "contour " << i;
        nested += smallest >= 0;
    }
    EXPECT_GT(nested, 100) << "the field nests enough contours to tell";
}

// A big group is nested in blocks side by side; the tree, the walk and the senses are those the
// nesting on one thread gives.
TEST(vdContourTree, ABigGroupNestsSideBySideAsOnOneThread)
{
    constexpr int kDiamonds = 3 * 4096 + 700;
    const std::unique_ptr<vdContourGroup> field = DiamondField(kDiamonds, 1500.0, 11);
    Nesting alone, sideBySide;
    {
        PoolSize one(1);
        std::unique_ptr<vdContourGroup> g(field->Clone());
        alone = NestingOf(*g);
    }
    {
        PoolSize four(4);
        std::unique_ptr<vdContourGroup> g(field->Clone());
        sideBySide = NestingOf(*g);
    }
    ASSERT_EQ(alone.parents.size(), static_cast<size_t>(kDiamonds));
    EXPECT_GT(std::count_if(alone.parents.begin(), alone.parents.end(), [](int p) { return p >= 0; }), 1000)
        << "the field nests enough contours to tell";
    EXPECT_EQ(std::count(alone.clockwise.begin(), alone.clockwise.end(), true) > 0, true);
    EXPECT_TRUE(alone.parents == sideBySide.parents);
    EXPECT_TRUE(alone.clockwise == sideBySide.clockwise);
    EXPECT_TRUE(alone.walk == sideBySide.walk);
}

// Side by side the nesting still stops at the operation's Cancel, with an error.
TEST(vdContourTree, ABigGroupNestingSideBySideStopsAtTheCancel)
{
    PoolSize four(4);
    const std::unique_ptr<vdContourGroup> field = DiamondField(3 * 4096, 1500.0, 5);
    vdProgress::SetBarMaker(&StepCountingBar::Make);
    StepCountingBar::updates = 0;
    {
        vdProgress progress(L"Pocket");
        // Pressed while the nodes are made, before any block runs.
        StepCountingBar::cancelAt = StepCountingBar::updates + 3;
        vdContourTree tree(field.get(), false, true, true, 0.001, nullptr);
        EXPECT_TRUE(tree.IsError());
    }
    StepCountingBar::cancelAt = -1;
    vdProgress::SetBarMaker(nullptr);
}

// Nesting a big drawing takes seconds before any region is cleared: the operation's bar must move
// all along (every few hundred contours at each stage), and its Cancel end the nesting.
TEST(vdContourTree, NestingMovesTheRunningOperationsBarAndStopsAtItsCancel)
{
    constexpr int kRings = 1500;
    vdContourGroup group(true);
    for (int i = 0; i < kRings; ++i) {
        const double x = 10.0 * (i % 50), y = 10.0 * (i / 50);
        group.AddContour(Square(x, y, 4, true, 2 * i));
        group.AddContour(Square(x, y, 2, false, 2 * i + 1));
    }
    vdProgress::SetBarMaker(&StepCountingBar::Make);
    StepCountingBar::updates = 0;
    StepCountingBar::cancelAt = -1;
    {
        vdProgress progress(L"Pocket");
        const int before = StepCountingBar::updates;
        vdContourTree tree(&group, false, true, true, 0.001, nullptr);
        ASSERT_FALSE(tree.IsError());
        EXPECT_EQ(tree.GetTopLevelCount(), kRings);
        // Three stages over 3,000 contours, a bar step every 301 contours at most.
        EXPECT_GE(StepCountingBar::updates - before, 3 * 2 * kRings / 301 - 1);
        const int built = StepCountingBar::updates;
        std::unique_ptr<vdContourGroupList> regions = tree.CreateContourGroupList();
        ASSERT_TRUE(regions);
        EXPECT_GE(StepCountingBar::updates - built, kRings / 301 - 1);
    }
    {
        vdProgress progress(L"Pocket");
        StepCountingBar::cancelAt = StepCountingBar::updates + 12;
        vdContourTree tree(&group, false, true, true, 0.001, nullptr);
        EXPECT_TRUE(tree.IsError());
        EXPECT_TRUE(vdProgress::CancelRequested());
    }
    vdProgress::SetBarMaker(nullptr);
}

}  // namespace vdContourTree_test
