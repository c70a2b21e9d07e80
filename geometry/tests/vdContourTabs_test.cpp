#include <gtest/gtest.h>

#include <memory>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdTabLineSpan.h"

namespace vdContourTabs_test {

namespace {
using ContourPtr = std::unique_ptr<vdContour>;

ContourPtr Poly(std::initializer_list<gePoint2> pts)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    auto it = pts.begin();
    c->MoveTo(*it++);
    for (; it != pts.end(); ++it)
        c->LineTo(*it);
    return c;
}

// A contour of tab spans of height 1 along the x axis from 0 to n, between two plain lines.
ContourPtr TabRun(int n)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    c->AddLine(gePoint3(-1, 0, 0), gePoint3(0, 0, 0), vdKindLine);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(c->AddSpan(new vdTabLineSpan(gePoint3(i, 0, 0), gePoint3(i + 1, 0, 0), 1.0)));
    c->LineTo(gePoint3(n + 1, 0, 0));
    return c;
}

const vdTabLineSpan* Tab(const vdContour& c, int i) { return dynamic_cast<const vdTabLineSpan*>(c.GetSpan(i)); }

double LengthOfKind(const vdContour& c, int kind)
{
    double total = 0;
    for (const vdSpan* s : c.GetSpans())
        if (s->GetKind() == kind)
            total += s->GetLength(0.001);
    return total;
}
}  // namespace

TEST(vdContourTabs, RampRatio)
{
    const std::pair<double, double> cases[] = {{-0.1, 0}, {0, 0}, {0.25, 0.5}, {0.5, 1}, {0.75, 0.5}, {1, 0}, {1.5, 0}};
    for (const auto& [t, r] : cases)
        EXPECT_DOUBLE_EQ(vdTabRampRatio(t), r) << t;
}

TEST(vdContourTabs, TabOnOneLineCutsItInThree)
{
    ContourPtr c = Poly({{0, 0}, {10, 0}});
    ASSERT_TRUE(c->AddTabAt({5, 0.5}, 2, 1.5, false, 1.0));
    ASSERT_EQ(c->GetSpanCount(), 3);
    EXPECT_EQ(c->GetSpan(0)->GetKind(), vdKindLine);
    ASSERT_TRUE(Tab(*c, 1));
    EXPECT_EQ(c->GetSpan(1)->GetKind(), vdKindTabLine);
    EXPECT_NEAR(c->GetSpan(1)->GetStart().x, 4, 1e-9);
    EXPECT_NEAR(c->GetSpan(1)->GetEnd().x, 6, 1e-9);
    EXPECT_EQ(Tab(*c, 1)->GetHeight(), 1.5);
    EXPECT_EQ(c->GetSpan(2)->GetKind(), vdKindLine);
}

TEST(vdContourTabs, AddTabRefusals)
{
    ContourPtr c = Poly({{0, 0}, {10, 0}});
    struct Case {
        gePoint2 p;
        double length, height, maxDistance;
    };
    const Case cases[] = {
        {{5, 2}, 2, 1, 1.0},        // farther from the contour than allowed
        {{5, 0}, 0, 1, 1.0},        // no length
        {{5, 0}, 2, 0, 1.0},        // no height
        {gePoint2(), 2, 1, 1.0},    // no point
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(c->AddTabAt(k.p, k.length, k.height, false, k.maxDistance));
        EXPECT_EQ(c->GetSpanCount(), 1);
    }
    vdContour empty(1, 0.001);
    EXPECT_FALSE(empty.AddTabAt({0, 0}, 1, 1, false, 1));
}

// Both ends of this tab fall on the far side, the rear ahead of the front: the tab is everything but
// the gap between them.
TEST(vdContourTabs, TabLongerThanAClosedContourTakesNineTenths)
{
    ContourPtr square = Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    ASSERT_TRUE(square->AddTabAt({1, 0}, 10, 1, false, 0.1));
    EXPECT_NEAR(LengthOfKind(*square, vdKindTabLine), 7.2, 1e-9);
    EXPECT_NEAR(LengthOfKind(*square, vdKindLine), 0.8, 1e-9);
    EXPECT_TRUE(square->IsClosed());
    // The gap lies opposite the tab's centre, around (1, 2).
    for (const vdSpan* s : square->GetSpans())
        if (s->GetKind() == vdKindLine) {
            EXPECT_NEAR(s->GetStart().y, 2.0, 1e-9);
            EXPECT_NEAR(s->GetEnd().y, 2.0, 1e-9);
        }
}

TEST(vdContourTabs, ShortPieceIsLeftAlone)
{
    ContourPtr c = Poly({{0, 0}, {0.1, 0}});
    EXPECT_TRUE(c->MakeTabOnSpan(c->GetSpan(0), 0.5, 0.505, 1));
    ASSERT_EQ(c->GetSpanCount(), 1);
    EXPECT_EQ(c->GetSpan(0)->GetKind(), vdKindLine);
}

TEST(vdContourTabs, ArcBecomesOneTabPerChordAtItsStartZ)
{
    auto c = std::make_unique<vdContour>(1, 0.01);
    ASSERT_TRUE(c->AddArc(gePoint3(10, 0, -2), gePoint3(0, 10, -2), 0.41421356237309515, vdKindArc));
    std::vector<gePoint3> chords;
    const int points = c->GetSpan(0)->FlattenToPoints(chords, 0.01, true);
    ASSERT_TRUE(c->ConvertSpanToTabSpans(c->GetSpan(0), 0.5));
    ASSERT_EQ(c->GetSpanCount(), points - 1);
    for (int i = 0; i < c->GetSpanCount(); ++i) {
        ASSERT_TRUE(Tab(*c, i));
        EXPECT_EQ(c->GetSpan(i)->GetStart(), gePoint3(chords[i].x, chords[i].y, -2));
        EXPECT_EQ(Tab(*c, i)->GetHeight(), 0.5);
    }
    EXPECT_FALSE(c->ConvertSpanToTabSpans(nullptr, 1));
}

TEST(vdContourTabs, TriangularRunsRiseToTheMiddle)
{
    ContourPtr four = TabRun(4);
    ASSERT_TRUE(four->ShapeTabs(true));
    ASSERT_EQ(four->GetSpanCount(), 6);
    const double ratios4[][2] = {{0, 0.5}, {0.5, 1}, {1, 0.5}, {0.5, 0}};
    for (int i = 0; i < 4; ++i) {
        const vdTabLineSpan* t = Tab(*four, i + 1);
        ASSERT_TRUE(t);
        EXPECT_DOUBLE_EQ(t->GetStartRatio(), ratios4[i][0]) << "span " << i;
        EXPECT_DOUBLE_EQ(t->GetEndRatio(), ratios4[i][1]) << "span " << i;
        EXPECT_DOUBLE_EQ(t->GetStart().z, ratios4[i][0]);
        EXPECT_DOUBLE_EQ(t->GetEnd().z, ratios4[i][1]);
    }

    // Three equal spans: the middle one holds the top and is cut there.
    ContourPtr three = TabRun(3);
    ASSERT_TRUE(three->ShapeTabs(true));
    ASSERT_EQ(three->GetSpanCount(), 6);
    const double ratios3[][2] = {{0, 2.0 / 3}, {2.0 / 3, 1}, {1, 2.0 / 3}, {2.0 / 3, 0}};
    for (int i = 0; i < 4; ++i) {
        const vdTabLineSpan* t = Tab(*three, i + 1);
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->GetStartRatio(), ratios3[i][0], 1e-12) << "span " << i;
        EXPECT_NEAR(t->GetEndRatio(), ratios3[i][1], 1e-12) << "span " << i;
    }
    EXPECT_NEAR(three->GetSpan(2)->GetEnd().x, 1.5, 1e-12);
    EXPECT_NEAR(three->GetSpan(2)->GetEnd().z, 1.0, 1e-12);
}

TEST(vdContourTabs, FlatTopRunGainsVerticalRamps)
{
    ContourPtr c = TabRun(2);
    ASSERT_TRUE(c->ShapeTabs(false));
    ASSERT_EQ(c->GetSpanCount(), 6);
    const gePoint3 expected[][2] = {
        {{-1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 1}},
        {{1, 0, 1}, {2, 0, 1}},  {{2, 0, 1}, {2, 0, 0}}, {{2, 0, 0}, {3, 0, 0}},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c->GetSpan(i)->GetStart(), expected[i][0]) << "span " << i;
        EXPECT_EQ(c->GetSpan(i)->GetEnd(), expected[i][1]) << "span " << i;
    }
    EXPECT_EQ(Tab(*c, 1)->GetStartRatio(), 0.0);
    EXPECT_EQ(Tab(*c, 4)->GetEndRatio(), 0.0);
}

TEST(vdContourTabs, RunOverTheStartOfAClosedContourIsOneRun)
{
    // A square whose tab runs from the middle of the left side round the corner at the start.
    ContourPtr square = Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
    ASSERT_TRUE(square->AddTabAt({0, 0}, 4, 1, false, 0.1));
    EXPECT_TRUE(square->ShapeTabs(true));
    double top = 0;
    int raisedEnds = 0;
    for (const vdSpan* s : square->GetSpans()) {
        top = std::max(top, s->GetEnd().z);
        raisedEnds += s->GetEnd().z > 0 ? 1 : 0;
    }
    // One triangle peaking at the corner: shaped as two runs, it would have two peaks beside it.
    EXPECT_NEAR(top, 1.0, 1e-9);
    EXPECT_NEAR(square->GetStartPoint().z, 1.0, 1e-9);
    EXPECT_EQ(raisedEnds, 1);
    EXPECT_TRUE(square->IsClosed());
}

TEST(vdContourTabs, AllTabsOrNothingToShape)
{
    vdContour empty(1, 0.001);
    EXPECT_TRUE(empty.ShapeTabs(true));
    auto allTabs = std::make_unique<vdContour>(1, 0.001);
    allTabs->AddSpan(new vdTabLineSpan(gePoint3(0, 0, 0), gePoint3(1, 0, 0), 1.0));
    EXPECT_TRUE(allTabs->ShapeTabs(true));
    EXPECT_EQ(allTabs->GetSpan(0)->GetEnd().z, 0.0);
}

}  // namespace vdContourTabs_test
