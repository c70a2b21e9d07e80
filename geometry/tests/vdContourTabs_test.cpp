#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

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

namespace {
// The circle the offset of a round hole makes (radius 11.84, far from the origin as a job's
// coordinates are), as two half circles counter-clockwise from its right-hand point.
constexpr double kRadius = 11.84;
const gePoint2 kCentre{417.6, 255.7};

gePoint2 OnCircle(double angle, double radius = kRadius)
{
    return kCentre + gePoint2(std::cos(angle), std::sin(angle)) * radius;
}

ContourPtr Circle(double radius)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    EXPECT_TRUE(c->AddArc(OnCircle(0, radius), OnCircle(std::numbers::pi, radius), 1.0));
    EXPECT_TRUE(c->AddArc(OnCircle(std::numbers::pi, radius), OnCircle(0, radius), 1.0));
    return c;
}

// Every arc of the contour lies on the circle it was cut from, its centre at its radius from both
// its ends; every tab chord cut from an arc remembers that circle's centre; no arc is shorter than
// the tolerance.
void ExpectEveryArcOnTheCircle(const vdContour& c, double radius)
{
    for (const vdSpan* span : c.GetSpans()) {
        if (const auto* arc = dynamic_cast<const vdArcSpan*>(span)) {
            gePoint3 centre;
            const double r = arc->GetCentre(centre);
            EXPECT_NEAR(r, radius, 2e-5) << "bulge " << arc->GetBulge();
            EXPECT_NEAR((arc->GetStart().XY() - centre.XY()).Length(), r, 2e-5);
            EXPECT_NEAR((arc->GetEnd().XY() - centre.XY()).Length(), r, 2e-5);
            EXPECT_GE((arc->GetEnd().XY() - arc->GetStart().XY()).Length(), 0.001);
        } else if (const auto* tab = dynamic_cast<const vdTabLineSpan*>(span); tab && tab->HasSourceArc()) {
            EXPECT_NEAR((tab->GetSourceArcCentre() - kCentre).Length(), 0.0, 2e-5);
        }
    }
}
}  // namespace

// A piece cut from an arc keeps the arc's circle however short it is: three points too close to
// tell a circle once made a straight "arc" whose centre was the middle of its own chord.
TEST(vdContourTabs, APieceCutFromAnArcKeepsItsCircle)
{
    const vdArcSpan arc(gePoint3(OnCircle(0), 0), gePoint3(OnCircle(std::numbers::pi), 0), 1.0);
    for (const double t : {1e-8, 1e-6, 1e-5, 1e-4, 0.3, 0.5, 1 - 1e-5}) {
        SCOPED_TRACE(t);
        vdSpan *first = nullptr, *second = nullptr;
        ASSERT_TRUE(arc.SplitAt(t, first, second));
        const std::unique_ptr<vdSpan> a(first), b(second);
        for (const vdSpan* piece : {first, second}) {
            const auto* part = dynamic_cast<const vdArcSpan*>(piece);
            ASSERT_TRUE(part);
            EXPECT_GT(part->GetBulge(), 0.0);
            gePoint3 centre;
            EXPECT_NEAR(part->GetCentre(centre), kRadius, 2e-5);
            EXPECT_NEAR((centre.XY() - kCentre).Length(), 0.0, 2e-5);
        }
    }
}

// The parameter of the arc's point the distance from its start (the points run away from the
// start as the parameter grows, up to a half circle).
double ParameterAt(const vdSpan& arc, double distance)
{
    double low = 0, high = 1;
    for (int i = 0; i < 100; ++i) {
        const double t = (low + high) / 2;
        ((arc.PointAt(t, 0) - arc.GetStart().XY()).Length() < distance ? low : high) = t;
    }
    return low;
}

// A tab whose ends fall a hair from an arc's ends, and many tabs round the circle: every arc
// piece and every tab chord stays on the circle. A piece shorter than the tolerance joins the tab
// (an end within a ten-thousandth of the arc) or becomes a line.
TEST(vdContourTabs, EveryArcOfATabbedCircleHasItsCentreOnItsCircle)
{
    const struct {
        double radius, gap;
        bool lines;
    } cases[] = {{kRadius, 0.0005, false}, {kRadius, 0.002, false}, {kRadius, 0.02, false},
                 {1.0, 0.0005, true},      {1.0, 0.002, false}};
    for (const auto& [radius, gap, lines] : cases) {
        SCOPED_TRACE(testing::Message() << radius << " " << gap);
        ContourPtr c = Circle(radius);
        // A tab from just after the first half's start to its middle, and one from the second
        // half's middle to just before its end.
        vdSpan* first = c->GetSpan(0);
        vdSpan* second = c->GetSpan(1);
        const double t = ParameterAt(*first, gap);
        ASSERT_TRUE(c->MakeTabOnSpan(first, t, 0.5, 3));
        ASSERT_TRUE(c->MakeTabOnSpan(second, 0.5, 1 - t, 3));
        ASSERT_TRUE(c->ShapeTabs(false));
        ExpectEveryArcOnTheCircle(*c, radius);
        int straight = 0;
        for (const vdSpan* span : c->GetSpans())
            straight += span->GetKind() == vdKindLine;
        EXPECT_EQ(straight, lines ? 2 : 0);
    }
    for (const int count : {50, 75, 100}) {
        SCOPED_TRACE(count);
        ContourPtr c = Circle(kRadius);
        for (int i = 0; i < count; ++i)
            c->AddTabAt(OnCircle(2 * std::numbers::pi * (i + 0.5) / count), 0.7, 3, false, 0.01);
        ASSERT_TRUE(c->ShapeTabs(true));
        ExpectEveryArcOnTheCircle(*c, kRadius);
    }
}

}  // namespace vdContourTabs_test
