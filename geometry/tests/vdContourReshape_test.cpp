#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/geMatrix3.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdTabLineSpan.h"

namespace vdContourReshape_test {

namespace {
using ContourPtr = std::unique_ptr<vdContour>;
constexpr double kQuarter = 0.41421356237309515;  // bulge of a quarter circle

ContourPtr Poly(std::initializer_list<gePoint2> pts)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    auto it = pts.begin();
    c->MoveTo(*it++);
    for (; it != pts.end(); ++it)
        c->LineTo(*it);
    return c;
}

// The square (0,0)-(10,10) with its corners rounded to radius 1, counter-clockwise.
ContourPtr RoundedSquare()
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    c->MoveTo(1, 0);
    c->LineTo(9, 0);
    c->ArcTo({10, 1}, kQuarter);
    c->LineTo(10, 9);
    c->ArcTo({9, 10}, kQuarter);
    c->LineTo(1, 10);
    c->ArcTo({0, 9}, kQuarter);
    c->LineTo(0, 1);
    c->ArcTo({1, 0}, kQuarter);
    return c;
}

int CountKind(const vdContour& c, int kind)
{
    int n = 0;
    for (const vdSpan* s : c.GetSpans())
        n += s->GetKind() == kind;
    return n;
}

// Every span starts exactly where the one before it ends.
bool IsJoined(const vdContour& c)
{
    const vdSpan* previous = nullptr;
    for (const vdSpan* s : c.GetSpans()) {
        if (previous && !(previous->GetEnd() == s->GetStart()))
            return false;
        previous = s;
    }
    return true;
}
}  // namespace

TEST(vdContourReshape, TransformKeepsArcsOnlyUnderSimilarities)
{
    struct Case {
        const char* name;
        geMatrix3 m;
        int arcs, beziers;
        double signedArea;  // of the unit circle afterwards
    } cases[] = {
        {"uniform scale", geMatrix3::Scaling({2, 2}), 4, 0, 4 * std::numbers::pi},
        {"rotation", geMatrix3::Rotation({3, 1}, 30), 4, 0, std::numbers::pi},
        {"stretch", geMatrix3::Scaling({2, 1}), 0, 4, 2 * std::numbers::pi},
        {"mirror", geMatrix3::Scaling({-1, 1}), 4, 0, -std::numbers::pi},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ContourPtr circle(vdContour::CreateCircle(0, 0, 1, 0.0001, 0));
        ASSERT_TRUE(circle);
        ASSERT_GT(circle->GetSignedArea(), 0.0);
        ASSERT_TRUE(circle->Transform(k.m));
        EXPECT_EQ(CountKind(*circle, vdKindArc), k.arcs);
        EXPECT_EQ(CountKind(*circle, vdKindBezier), k.beziers);
        EXPECT_NEAR(circle->GetSignedArea(), k.signedArea, 0.01);
        EXPECT_TRUE(circle->IsClosed());
    }
    // The mirror turns each arc round: the bulges change sign and the circle runs clockwise.
    ContourPtr circle(vdContour::CreateCircle(0, 0, 1, 0.0001, 0));
    circle->Transform(geMatrix3::Scaling({-1, 1}));
    for (const vdSpan* s : circle->GetSpans())
        EXPECT_DOUBLE_EQ(static_cast<const vdArcSpan*>(s)->GetBulge(), -kQuarter);
    EXPECT_TRUE(circle->IsClockwise());
}

TEST(vdContourReshape, SpanConversions)
{
    ContourPtr c = Poly({{0, 0}, {10, 0}, {10, 10}});
    vdSpan* line = c->GetSpan(0);
    auto* bezier = c->ConvertSpanToBezier(line);
    ASSERT_TRUE(bezier);
    EXPECT_EQ(c->GetSpan(0), bezier);
    EXPECT_EQ(bezier->GetKind(), vdKindBezier);
    EXPECT_EQ(bezier->GetControlPoint(0), gePoint2(3, 0));
    EXPECT_EQ(bezier->GetControlPoint(1), gePoint2(7, 0));
    EXPECT_EQ(c->ConvertSpanToBezier(bezier), nullptr);  // already one

    // Back to an arc through its middle: the straight Bezier gives a flat arc on the chord.
    ASSERT_TRUE(c->ConvertSpanToArc(bezier));
    auto* flat = dynamic_cast<vdArcSpan*>(c->GetSpan(0));
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->GetBulge(), 0.0, 1e-9);
    EXPECT_FALSE(c->ConvertSpanToArc(flat));

    // A line becomes the semicircle on its chord.
    ASSERT_TRUE(c->ConvertSpanToArc(c->GetSpan(1)));
    auto* half = dynamic_cast<vdArcSpan*>(c->GetSpan(1));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->GetBulge(), 1.0);
    EXPECT_EQ(half->GetStart(), gePoint3(10, 0, 0));
    EXPECT_EQ(half->GetEnd(), gePoint3(10, 10, 0));

    ASSERT_TRUE(c->ConvertSpanToLine(half));
    EXPECT_EQ(c->GetSpan(1)->GetKind(), vdKindLine);
    EXPECT_FALSE(c->ConvertSpanToLine(c->GetSpan(1)));
    vdLineSpan stranger({0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(c->ConvertSpanToLine(&stranger));
    EXPECT_EQ(c->ConvertSpanToBezier(&stranger), nullptr);
    EXPECT_TRUE(IsJoined(*c));
}

TEST(vdContourReshape, ConvertArcsToBeziersFollowsTheArcs)
{
    ContourPtr circle(vdContour::CreateCircle(5, 5, 2, 0.0001, 0));
    ASSERT_TRUE(circle->ConvertArcsToBeziers());
    circle->ClearCache();
    EXPECT_EQ(CountKind(*circle, vdKindBezier), 4);
    for (const vdSpan* s : circle->GetSpans())
        EXPECT_NEAR((s->PointAt(0.5) - gePoint2(5, 5)).Length(), 2.0, 1e-9);
    EXPECT_NEAR(circle->GetArea(), 4 * std::numbers::pi, 0.01);
}

TEST(vdContourReshape, SmoothBezierJoint)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    c->MoveTo(0, 0);
    c->BezierTo({10, 0}, {3, 0}, {7, 0});
    c->BezierTo({10, 10}, {10, 3}, {10, 7});  // a right-angled joint at (10, 0)
    vdSpan* a = c->GetSpan(0);
    vdSpan* b = c->GetSpan(1);
    ASSERT_TRUE(c->SmoothBezierJoint(a, b));
    const gePoint2 in = a->GetEndDirection(true), out = b->GetStartDirection(true);
    EXPECT_NEAR(in.Cross(out), 0.0, 1e-12);
    EXPECT_GT(in.Dot(out), 0.0);
    EXPECT_NEAR((a->GetControlPoint(1) - gePoint2(10, 0)).Length(), 3.33, 1e-9);

    // A joint whose spans double back is crossed square to the second span.
    auto back = std::make_unique<vdContour>(1, 0.001);
    back->MoveTo(0, 0);
    back->BezierTo({10, 0}, {3, 0}, {7, 0});
    back->BezierTo({0, 0}, {7, 0}, {3, 0});
    ASSERT_TRUE(back->SmoothBezierJoint(back->GetSpan(0), back->GetSpan(1)));
    EXPECT_NEAR(back->GetSpan(1)->GetControlPoint(0).x, 10.0, 1e-12);
    EXPECT_NEAR(back->GetSpan(1)->GetControlPoint(0).y, 3.33, 1e-9);

    EXPECT_FALSE(c->SmoothBezierJoint(c->GetSpan(0), nullptr));
}

TEST(vdContourReshape, SmoothBezierJointsGivesAnOpenChainAnEvenStart)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    c->MoveTo(0, 0);
    c->BezierTo({9, 0}, {1, 0}, {6, 3});
    c->BezierTo({9, 9}, {9, 3}, {9, 6});
    c->SmoothBezierJoints();
    const vdSpan* first = c->GetSpan(0);
    // The first control mirrors the second's offset from the chord: (3, 0) + (c2 - (6, 0)).
    const gePoint2 c2 = first->GetControlPoint(1);
    EXPECT_NEAR(first->GetControlPoint(0).x, 2.999997 + (c2.x - 5.99994), 1e-9);
    EXPECT_NEAR(first->GetControlPoint(0).y, c2.y, 1e-9);
}

TEST(vdContourReshape, LineariseSpan)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    c->MoveTo(gePoint3(0, 0, -1));
    c->LineTo(gePoint3(5, 0, -1));
    ASSERT_TRUE(c->AddSpan(new vdTabLineSpan({5, 0, -1}, {6, 0, -0.5}, 0.5)));
    c->ArcTo(gePoint3(8, 2, -0.5), kQuarter, vdKindArc);

    vdSpan* plain = c->GetSpan(0);
    EXPECT_TRUE(c->LineariseSpan(c->GetHeadPosition(), 0.01));
    EXPECT_EQ(c->GetSpan(0), plain);  // a plain line stays as it is

    ASSERT_TRUE(c->LineariseSpan(std::next(c->GetHeadPosition()), 0.01));
    EXPECT_EQ(c->GetSpanCount(), 3);
    EXPECT_EQ(c->GetSpan(1)->GetKind(), vdKindLine);

    ASSERT_TRUE(c->Linearise(0.01, true));  // arcs kept
    EXPECT_EQ(c->GetSpanCount(), 3);
    ASSERT_TRUE(c->Linearise(0.01, false));
    EXPECT_GT(c->GetSpanCount(), 4);
    EXPECT_EQ(CountKind(*c, vdKindLine), c->GetSpanCount());
    EXPECT_EQ(c->GetEndPoint(), gePoint3(8, 2, -0.5));
    EXPECT_TRUE(IsJoined(*c));
}

TEST(vdContourReshape, SetZAndOffsetZ)
{
    ContourPtr open = Poly({{0, 0}, {1, 0}, {1, 1}, {0, 2}});
    EXPECT_TRUE(open->SetZ(-3));
    for (const vdSpan* s : open->GetSpans()) {
        EXPECT_EQ(s->GetStart().z, -3);
        EXPECT_EQ(s->GetEnd().z, -3);
    }
    vdContour empty(0.001);
    EXPECT_FALSE(empty.SetZ(1));

    ContourPtr square = Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    square->OffsetZ(0.25);
    EXPECT_TRUE(square->IsClosed());
    EXPECT_TRUE(IsJoined(*square));
    EXPECT_EQ(square->GetStartPoint().z, 0.25);
    EXPECT_EQ(square->GetEndPoint().z, 0.25);
    EXPECT_TRUE(square->SetZ(2));
}

TEST(vdContourReshape, RemoveShortSpans)
{
    // A closed quadrilateral whose first side is 0.05 long.
    ContourPtr quad = Poly({{0, 0}, {0.05, 0}, {2, 1}, {0, 2}, {0, 0}});
    EXPECT_EQ(quad->RemoveShortSpans(0.1), 1);
    ASSERT_EQ(quad->GetSpanCount(), 3);
    EXPECT_EQ(quad->GetStartPoint(), gePoint3(0.025, 0, 0));
    EXPECT_EQ(quad->GetEndPoint(), gePoint3(0.025, 0, 0));
    EXPECT_TRUE(IsJoined(*quad));

    // On an open path the end span's neighbour reaches out to the path's end.
    ContourPtr open = Poly({{0, 0}, {5, 0}, {5, 0.01}});
    EXPECT_EQ(open->RemoveShortSpans(0.1), 1);
    EXPECT_EQ(open->GetSpanCount(), 1);
    EXPECT_EQ(open->GetEndPoint(), gePoint3(5, 0.01, 0));

    auto point = std::make_unique<vdContour>(1, 0.001);
    point->MoveTo(1, 1);
    EXPECT_EQ(point->RemoveShortSpans(1), 0);
    EXPECT_TRUE(point->IsPoint());
}

TEST(vdContourReshape, TidyStraightensFlatArcs)
{
    // A flat fillet (bulge -0.001 on a 1 mm chord, sagitta 0.0005) between its tangent lines: the lines
    // meet within the tolerance of its middle, so the fillet gives way to their corner.
    const double b = 0.001;
    const double theta = 4 * std::atan(b);
    const gePoint2 e(std::cos(theta / 2), -std::sin(theta / 2));
    auto c = std::make_unique<vdContour>(1, 0.001);
    c->MoveTo(-5, 0);
    c->LineTo(0, 0);
    c->ArcTo(e, -b);
    c->LineTo(e + gePoint2(std::cos(theta), -std::sin(theta)) * 5.0);
    ASSERT_EQ(c->GetSpanCount(), 3);
    c->Tidy();
    ASSERT_EQ(c->GetSpanCount(), 2);
    const gePoint3 corner = c->GetSpan(0)->GetEnd();
    EXPECT_EQ(corner, c->GetSpan(1)->GetStart());
    EXPECT_NEAR(corner.x, 0.5 / std::cos(theta / 2), 1e-9);
    EXPECT_NEAR(corner.y, 0.0, 1e-9);

    // Without straight neighbours a flat arc becomes the line on its chord; a round one stays.
    auto d = std::make_unique<vdContour>(1, 0.001);
    d->MoveTo(0, 0);
    d->ArcTo({1, 0}, 0.001);
    d->ArcTo({2, 0}, 0.5);
    d->Tidy();
    EXPECT_EQ(d->GetSpan(0)->GetKind(), vdKindLine);
    EXPECT_EQ(d->GetSpan(1)->GetKind(), vdKindArc);

    // A span without length between two others goes; its neighbours meet at its middle.
    ContourPtr e2 = Poly({{0, 0}, {1, 0}, {2, 0}});
    auto* stub = new vdLineSpan({1, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(e2->InsertSpanBefore(std::next(e2->GetHeadPosition()), stub));
    e2->Tidy();
    EXPECT_EQ(e2->GetSpanCount(), 2);
}

TEST(vdContourReshape, SharpenArcCorners)
{
    struct Case {
        const char* name;
        double radius, extra;
        bool convex, answer;
        int spans;
    } cases[] = {
        {"outer corners, room enough", 1.0, 0.5, true, true, 4},
        {"apex beyond the extra length", 1.0, 0.3, true, false, 8},
        {"other radius", 2.0, 0.5, true, false, 8},
        {"inner corners only", 1.0, 0.5, false, false, 8},
        {"no radius", 0.0, 0.5, true, false, 8},
        {"no extra length", 1.0, 0.0, true, false, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ContourPtr c = RoundedSquare();
        EXPECT_EQ(c->SharpenArcCorners(k.radius, k.convex, k.extra), k.answer);
        EXPECT_EQ(c->GetSpanCount(), k.spans);
    }
    ContourPtr sharp = RoundedSquare();
    ASSERT_TRUE(sharp->SharpenArcCorners(1.0, true, 0.5));
    EXPECT_TRUE(sharp->IsClosed());
    EXPECT_NEAR(sharp->GetArea(), 100.0, 1e-9);
    for (const vdSpan* s : sharp->GetSpans())
        EXPECT_EQ(s->GetKind(), vdKindLine);

    // A corner whose neighbours do not aim at the apex becomes two lines through it.
    auto bent = std::make_unique<vdContour>(1, 0.001);
    bent->MoveTo(1, 0);
    bent->LineTo(9, 0);
    bent->ArcTo({10, 1}, kQuarter);
    bent->LineTo(5, 10);  // not along the arc's end tangent
    bent->LineTo(1, 0);
    ASSERT_TRUE(bent->SharpenArcCorners(1.0, true, 1.0));
    ASSERT_EQ(bent->GetSpanCount(), 5);
    EXPECT_NEAR(bent->GetSpan(1)->GetEnd().x, 10.0, 1e-9);
    EXPECT_NEAR(bent->GetSpan(1)->GetEnd().y, 0.0, 1e-9);

    // Clockwise contours are left alone and count as done.
    ContourPtr cw = RoundedSquare();
    cw->Reverse();
    EXPECT_TRUE(cw->SharpenArcCorners(1.0, true, 0.5));
    EXPECT_EQ(cw->GetSpanCount(), 8);
}

}  // namespace vdContourReshape_test
