#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdProgress.h"
#include "geometry/mcSequencingData.h"
#include "geometry/mcTPO_Segment.h"
#include "vdNestingTestShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace vdContourGroupSorter_test {

using namespace nesting_test;

namespace {

// Concentric squares of half size 1, 2, ... about (cx, 0), ids 1, 2, ... from the inside out.
std::vector<vdContour*> Rings(vdContourGroup& g, double cx, int count, bool counterClockwise)
{
    std::vector<vdContour*> rings;
    for (int i = 1; i <= count; ++i) {
        rings.push_back(Square(cx, 0, i, counterClockwise, i));
        g.AddContour(rings.back());
    }
    return rings;
}

std::vector<int> Ids(const vdContourGroup& g)
{
    std::vector<int> ids;
    for (const vdContour* c : g.GetContours())
        ids.push_back(c->GetId());
    return ids;
}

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

} // namespace

TEST(vdContourGroupSorter, ConcentricRingsComeInnermostFirstWithFacingStartsAndLinks)
{
    vdContourGroup g(true);
    // Out of order, with starts at different corners.
    vdContour* r3 = Square(0, 0, 3, true, 3);
    vdContour* r1 = Square(0, 0, 1, true, 1);
    vdContour* r2 = Square(0, 0, 2, true, 2);
    r1->SetStartNearest({1, 1});
    r2->SetStartNearest({-2, 2});
    r3->SetStartNearest({3, -3});
    for (vdContour* c : {r3, r1, r2})
        g.AddContour(c);

    vdContourGroupSorter sorter;
    mcSequencingData data;
    ASSERT_TRUE(sorter.Sort(&g, true, data, 0.001, 1.0, nullptr));
    EXPECT_EQ(Ids(g), (std::vector<int>{1, 2, 3}));
    // Each ring starts at the corner facing the start of the ring inside it.
    EXPECT_EQ(r1->GetStartPoint().XY(), gePoint2(1, 1));
    EXPECT_EQ(r2->GetStartPoint().XY(), gePoint2(2, 2));
    EXPECT_EQ(r3->GetStartPoint().XY(), gePoint2(3, 3));
    EXPECT_EQ(r1->GetLinkMark(), 1);
    EXPECT_EQ(r2->GetLinkMark(), 1);
    EXPECT_EQ(r3->GetLinkMark(), 0) << "the outermost ring has nothing to link to";
}

TEST(vdContourGroupSorter, LinksOnlyWhatIsCloseEnoughAndOfTheSameSense)
{
    // Facing corners of rings one unit apart are sqrt(2) apart.
    struct Case {
        double stepover;
        bool innerCounterClockwise;
        bool linked;
    };
    for (const Case& k : {Case{1.0, true, true},     // within two stepovers, midpoint inside
                          Case{1.45, true, true},    // within one stepover
                          Case{0.7, true, false},    // more than 1.99 stepovers
                          Case{1.0, false, false}}) { // opposite senses
        SCOPED_TRACE(k.stepover);
        vdContourGroup g(true);
        vdContour* inner = Square(0, 0, 1, k.innerCounterClockwise, 1);
        g.AddContour(Square(0, 0, 3, true, 3));
        g.AddContour(Square(0, 0, 2, true, 2));
        g.AddContour(inner);
        vdContourGroupSorter sorter;
        ASSERT_TRUE(sorter.Sort(&g, true, mcSequencingData(), 0.001, k.stepover, nullptr));
        EXPECT_EQ(inner->GetLinkMark(), k.linked ? 1 : 0);
    }
}

TEST(vdContourGroupSorter, OnlyTheLastInnerRingLinksAndChainsStayTogether)
{
    vdContourGroup g(true);
    g.AddContour(Square(0, 0, 10, true, 0));  // outer
    g.AddContour(Square(-5, 0, 2, true, 1));  // smaller inner: first child
    g.AddContour(Square(5, 0, 3, true, 2));   // bigger inner: last child
    vdContourGroupSorter sorter;
    ASSERT_TRUE(sorter.Sort(&g, false, mcSequencingData(), 0.001, 20.0, nullptr));
    std::map<int, const vdContour*> byId;
    for (const vdContour* c : g.GetContours())
        byId[c->GetId()] = c;
    EXPECT_EQ(byId[1]->GetLinkMark(), 0);
    EXPECT_EQ(byId[2]->GetLinkMark(), 1);
    // The linked pair is one chain, innermost first; the other inner ring is a chain of its own.
    // The chains go nearest entry first from the origin: ring 1 starts at (-7, -2), the pair at
    // (8, -3).
    EXPECT_EQ(Ids(g), (std::vector<int>{1, 2, 0}));
}

TEST(vdContourGroupSorter, SortBySequenceOrdersEachLevelByTheGroupUnlessOptionsSayOtherwise)
{
    struct Case {
        std::vector<int> options;
        mcTPO_Point start;
        std::vector<int> ids;
    };
    // Starting beside c, a real ordering takes c first; keeping the order does not.
    const mcTPO_Point nearC{30, 0, 0, 0};
    for (const Case& k : {Case{{}, {}, {1, 0, 2}}, Case{{10}, nearC, {1, 0, 2}}, Case{{0}, nearC, {2, 1, 0}}}) {
        vdContourGroup g(true);
        g.AddContour(Square(0, 0, 10, true, 0));  // a
        g.AddContour(Square(30, 0, 5, true, 2));  // c: found before a, being smaller
        g.AddContour(Square(0, 0, 2, true, 1));   // b inside a
        mcSequencingData data;
        for (int o : k.options)
            data.SetOption(o, true);
        vdContourGroupSorter sorter;
        ASSERT_TRUE(sorter.SortBySequence(&g, 0.001, k.start, data, nullptr));
        EXPECT_EQ(Ids(g), k.ids);
        for (const vdContour* c : g.GetContours())
            EXPECT_EQ(c->GetLinkMark(), 0) << "no links when ordering by sequence";
    }
}

TEST(vdContourGroupSorter, SortAndJoinMakesOnePathPerSenseAndKeepsOrTurnsTheDirection)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        vdContourGroup g(true);
        Rings(g, 0, 3, true);
        Rings(g, 20, 2, false);
        vdContourGroupSorter sorter;
        ASSERT_TRUE(sorter.SortAndJoin(&g, 0.001, 1.0, keep, nullptr));
        ASSERT_EQ(g.GetCount(), 2);
        const vdContour* wasClockwise = g.GetFirstContour();
        const vdContour* wasCounter = g.GetLastContour();
        EXPECT_NEAR(wasCounter->GetArea(), 4 + 16 + 36, 1e-9);
        EXPECT_NEAR(wasClockwise->GetArea(), 4 + 16, 1e-9);
        EXPECT_EQ(wasCounter->IsCounterClockwise(), keep);
        EXPECT_EQ(wasClockwise->IsClockwise(), keep);
        for (const vdContour* c : g.GetContours()) {
            const int kind = c->GetFirstSpan()->GetKind();
            EXPECT_NE(kind, vdKindIslandLinkOut);
            EXPECT_NE(kind, vdKindIslandLinkBack);
        }
        // The path starts on the innermost ring.
        EXPECT_EQ(wasCounter->GetStartPoint().XY(), gePoint2(-1, -1));
    }
}

TEST(vdContourGroupSorter, SortAndJoinCancelledHalfWayGivesEveryContourBack)
{
    vdProgress::SetBarMaker(&CancellingBar::Make);
    CancellingBar::allowed = 2; // the clockwise part (two squares) is nested, the rest is not
    {
        vdContourGroup g(true);
        vdContour* cw1 = Square(0, 0, 1, false, 10);
        vdContour* cw2 = Square(10, 0, 1, false, 11);
        g.AddContour(cw1);
        g.AddContour(cw2);
        std::vector<vdContour*> rings = Rings(g, 30, 3, true);

        vdProgress progress(L"Ordering");
        vdContourGroupSorter sorter;
        EXPECT_FALSE(sorter.SortAndJoin(&g, 0.001, 1.0, false, &progress));

        std::vector<vdContour*> now = ContoursOf(g);
        ASSERT_EQ(now.size(), 5u);
        for (vdContour* c : {cw1, cw2, rings[0], rings[1], rings[2]})
            EXPECT_NE(std::find(now.begin(), now.end(), c), now.end());
        // The part that was done is turned round; the cancelled part is as it came.
        EXPECT_TRUE(cw1->IsCounterClockwise());
        for (const vdContour* r : rings) {
            EXPECT_TRUE(r->IsCounterClockwise());
            EXPECT_EQ(r->GetSpanCount(), 4);
        }
    }
    vdProgress::SetBarMaker(nullptr);
}

TEST(vdContourGroupSorter, FailsWithoutAGroupAndLeavesAnEmptyOneAlone)
{
    vdContourGroupSorter sorter;
    mcSequencingData data;
    EXPECT_FALSE(sorter.Sort(nullptr, true, data, 0.001, 1.0, nullptr));
    EXPECT_FALSE(sorter.SortBySequence(nullptr, 0.001, {}, data, nullptr));
    EXPECT_FALSE(sorter.SortAndJoin(nullptr, 0.001, 1.0, true, nullptr));
    vdContourGroup empty(true);
    EXPECT_FALSE(sorter.Sort(&empty, true, data, 0.001, 1.0, nullptr));
    EXPECT_TRUE(sorter.SortAndJoin(&empty, 0.001, 1.0, true, nullptr));
}

}  // namespace vdContourGroupSorter_test
