#include <gtest/gtest.h>

#include <memory>

#include "geometry/vdArcFittedContourGroupBuilder.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

namespace {
gePoint2 At(const vdSpan* s, double t) { return s->PointAt(t, 1e-9); }
}  // namespace

TEST(vdArcFittedContourGroupBuilder, BuildsOneContourPerCurveFromItsPieces)
{
    vdArcFittedContourGroupBuilder builder(0.02);
    apx::OutputHandler& out = builder;
    out.BeginOutput(4);

    // Line, a counter-clockwise half circle, a cubic back towards the start.
    out.BeginCurve(3, 0, 0);
    out.Line(0, 0, 10, 0);
    out.Arc(10, 0, 10, 10, 10, 5, true);
    out.Cubic(10, 10, 6, 14, 2, 14, 0, 10);
    out.EndCurve();
    // Only an elliptic arc: nothing a contour can hold, so no contour.
    out.BeginCurve(1, 0, 0);
    out.EllipticArc(0, 0, 4, 0, 2, 0, true, 1, 0, 4, 2);
    out.EndCurve();
    // A clockwise arc starts a curve by itself.
    out.BeginCurve(1, 10, 0);
    out.Arc(10, 0, 10, 10, 10, 5, false);
    out.EndCurve();
    // A curve without elements.
    out.BeginCurve(0, 0, 0);
    out.EndCurve();
    out.EndOutput();

    std::unique_ptr<vdContourGroup> group(builder.TakeGroup());
    EXPECT_EQ(builder.GetGroup(), nullptr);
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->OwnsContours());
    ASSERT_EQ(group->GetCount(), 2);

    const vdContour* first = group->GetFirstContour();
    EXPECT_EQ(first->GetTolerance(), 0.02);
    ASSERT_EQ(first->GetSpanCount(), 3);
    const vdSpan* line = first->GetSpan(0);
    const vdSpan* arc = first->GetSpan(1);
    const vdSpan* cubic = first->GetSpan(2);
    EXPECT_TRUE(line->IsLine());
    EXPECT_EQ(line->GetStartXY(), gePoint2(0, 0));
    ASSERT_TRUE(arc->IsArc());
    EXPECT_LT((At(arc, 0.5) - gePoint2(15, 5)).Length(), 1e-9);
    ASSERT_TRUE(cubic->IsBezier());
    EXPECT_EQ(cubic->GetControlPoint(0), gePoint2(6, 14));
    EXPECT_EQ(cubic->GetControlPoint(1), gePoint2(2, 14));
    EXPECT_EQ(first->GetEndPoint().XY(), gePoint2(0, 10));

    const vdContour* second = group->GetLastContour();
    ASSERT_EQ(second->GetSpanCount(), 1);
    ASSERT_TRUE(second->GetFirstSpan()->IsArc());
    EXPECT_EQ(second->GetStartPoint().XY(), gePoint2(10, 0));
    EXPECT_LT((At(second->GetFirstSpan(), 0.5) - gePoint2(5, 5)).Length(), 1e-9);
}

TEST(vdArcFittedContourGroupBuilder, KeepsNothingOnceTheGroupIsTaken)
{
    vdArcFittedContourGroupBuilder builder(0.01);
    std::unique_ptr<vdContourGroup> group(builder.TakeGroup());
    // Output after the hand-over goes nowhere and the builder still ends cleanly, as it does with a
    // curve left open.
    builder.BeginCurve(1, 0, 0);
    builder.Line(0, 0, 1, 0);
    builder.EndCurve();
    builder.BeginCurve(1, 0, 0);
    builder.Line(0, 0, 1, 0);
    EXPECT_TRUE(group->IsEmpty());
}
