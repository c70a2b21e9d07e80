/*
 * Puts contours in order within a group and groups in order within a list, and reduces a group to
 * one start, one end and one box. Groups and lists are filled with heap-allocated objects that the
 * tests never delete. Results are mostly compared by pointer, which shows that ordering moves the
 * same objects about instead of replacing them.
 */
#include "geometry/mcTPO_SegmentContourGroup.h"
#include "geometry/vdContourGroupList.h"
#include "geometry/mcSequencingData.h"
#include "vdNestingTestShapes.h"

#include <gtest/gtest.h>

namespace vdContourSequencing_test {

using namespace nesting_test;

TEST(vdContourGroupSequencing, CreateSegmentsDropsEmptyContoursAndKeepsTheOptimisersOrder)
{
    vdContourGroup g(true);
    vdContour* a = Square(0, 0, 1);
    vdContour* emptied = Segment(5, 5, 6, 6);
    vdContour* b = Square(10, 0, 1);
    for (vdContour* c : {a, emptied, b})
        g.AddContour(c);
    emptied->RemoveAllSpans(); // a group only gets an empty contour by its contour being emptied
    mcSequencingData data;
    ASSERT_TRUE(g.CreateSegments(data, mcTPO_Point{}));
    // Starting from the default point, a at the origin comes before b at x = 10, and the emptied
    // contour between them is gone.
    EXPECT_EQ(ContoursOf(g), (std::vector<vdContour*>{a, b}));

    vdContourGroup one(true);
    one.AddContour(Square(0, 0, 1));
    EXPECT_TRUE(one.CreateSegments(data, mcTPO_Point{}));
    EXPECT_EQ(one.GetCount(), 1);
}

TEST(vdContourGroupSequencing, StripLinkLinesTakesIslandLinksOffOneEnd)
{
    for (bool fromHead : {true, false}) {
        SCOPED_TRACE(fromHead);
        vdContourGroup g(true);
        auto* c = new vdContour(1, 0.001);
        c->AddLine(gePoint2(0, 0), gePoint2(1, 0), vdKindIslandLinkOut);
        c->AddLine(gePoint2(1, 0), gePoint2(2, 0), vdKindIslandLinkBack);
        c->AddLine(gePoint2(2, 0), gePoint2(3, 0), vdKindLine);
        // This trailing link shows that only the chosen end is stripped. From the head the first
        // two spans go and the plain line stops the removal, leaving x = 2 to 4; from the tail
        // only this one goes, leaving 0 to 3.
        c->AddLine(gePoint2(3, 0), gePoint2(4, 0), vdKindIslandLinkBack);
        g.AddContour(c);
        g.StripLinkLines(fromHead);
        EXPECT_EQ(c->GetSpanCount(), fromHead ? 2 : 3);
        EXPECT_EQ(c->GetStartPoint().XY(), gePoint2(fromHead ? 2 : 0, 0));
        EXPECT_EQ(c->GetEndPoint().XY(), gePoint2(fromHead ? 4 : 3, 0));
    }
}

TEST(vdContourGroupList, SortByGroupIndexSortsContoursThenGroupsWithEmptyGroupsFirst)
{
    auto indexed = [](std::initializer_list<int> indexes) {
        auto* g = new vdContourGroup(true);
        double x = 0;
        for (int i : indexes) {
            vdContour* c = Square(x += 5, 0, 1);
            c->SetGroupIndex(i);
            g->AddContour(c);
        }
        return g;
    };
    vdContourGroupList list(true);
    vdContourGroup* late = indexed({7, 5});
    vdContourGroup* empty = indexed({});
    vdContourGroup* early = indexed({2});
    // The order added is neither the expected one nor its reverse, so merely turning the list
    // round would not pass.
    for (vdContourGroup* g : {late, empty, early})
        list.AddTail(g);
    list.SortByGroupIndex();
    EXPECT_EQ(std::vector<vdContourGroup*>(list.begin(), list.end()), (std::vector<vdContourGroup*>{empty, early, late}));
    EXPECT_EQ(late->GetFirstContour()->GetGroupIndex(), 5);
}

TEST(vdContourGroupList, OrderBySequenceRefusesEmptyGroups)
{
    mcSequencingData data;
    vdContourGroupList list(true);
    auto* a = new vdContourGroup(true);
    a->AddContour(Square(0, 0, 1));
    list.AddTail(a);
    EXPECT_TRUE(list.OrderBySequence(data, {})) << "one group needs no ordering";
    auto* b = new vdContourGroup(true);
    b->AddContour(Square(5, 0, 1));
    list.AddTail(b);
    EXPECT_TRUE(list.OrderBySequence(data, {}));
    EXPECT_EQ(list.GetHead(), a);
    list.AddTail(new vdContourGroup(true));
    EXPECT_FALSE(list.OrderBySequence(data, {}));
    // The refused call still leaves all three groups in the list, the empty one included.
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(mcTPO_SegmentContourGroup, RunsFromTheFirstStartToTheLastEndOverAllExtents)
{
    vdContourGroup g(true);
    g.AddContour(Square(0, 0, 1));
    g.AddContour(Segment(5, 5, 6, 7));
    mcTPO_SegmentContourGroup s(&g);
    // The start comes from the first contour and the end from the last, while the box covers both:
    // (-1, -1) from the square and (6, 7) from the segment.
    EXPECT_EQ(s.m_start, (mcTPO_Point{-1, -1, 0, 0}));
    EXPECT_EQ(s.m_end, (mcTPO_Point{6, 7, 0, 0}));
    EXPECT_EQ(s.m_extents, geBox2({-1, -1}, {6, 7}));
    EXPECT_EQ(s.GetGroup(), &g);
}

}  // namespace vdContourSequencing_test
