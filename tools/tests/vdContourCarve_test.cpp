#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcEngravingTool.h"
#include "tools/mcVBitTool.h"

namespace vdContourCarve_test {

namespace {
using ContourPtr = std::unique_ptr<vdContour>;

// A 3D polyline through the points (z is a distance or a depth); closed when the last equals the first.
ContourPtr Path(std::initializer_list<gePoint3> pts, double tol = 0.001)
{
    auto c = std::make_unique<vdContour>(4, tol);
    auto it = pts.begin();
    c->MoveTo(*it++);
    for (; it != pts.end(); ++it)
        EXPECT_TRUE(c->LineTo(*it));
    return c;
}

mcToolData Cutting(double diameter)
{
    mcToolData d;
    d.SetInMM(true);
    d.SetToolDia(diameter);
    d.SetName("test");
    return d;
}

// The included angle of a cone that rises 2 for every 1 of radius.
const double kSteepAngle = 2 * std::atan(0.5) * 180 / M_PI;

// A V-bit of radius 10 whose cone is twice as high as it is wide: depth = 2 x distance.
std::unique_ptr<mcTool> VBit()
{
    return std::make_unique<mcVBitTool>(kSteepAngle, Cutting(20));
}

// An engraving tool of radius 3 with a flat tip of radius 1 whose side rises 2 for every 1 of radius.
std::unique_ptr<mcTool> FlatTip()
{
    return std::make_unique<mcEngravingTool>(kSteepAngle, 2.0, Cutting(6));
}

// A ball nose of radius 5.
std::unique_ptr<mcTool> BallNose()
{
    return std::make_unique<mcBallNoseTool>(Cutting(10));
}
}  // namespace

TEST(vdContourCarve, ToolDepthIsSignedProfileHeight)
{
    auto vbit = VBit();
    EXPECT_NEAR(vdToolDepthAt(-1.5, vbit.get(), true), -3.0, 2e-3);
    EXPECT_NEAR(vdToolDepthAt(1.5, vbit.get(), true), 3.0, 2e-3);
    // A V-bit's cone goes on beyond the tool's radius; a ball nose counts as its full height there.
    EXPECT_NEAR(vdToolDepthAt(-12, vbit.get(), true), -24.0, 2e-3);
    EXPECT_NEAR(vdToolDepthAt(6, BallNose().get(), true), 50.0, 2e-3);
}

TEST(vdContourCarve, StraightProfileNeedsNoHalving)
{
    auto vbit = VBit();
    ContourPtr path = Path({{0, 0, -1}, {4, 0, -3}});
    ContourPtr depth(path->CreateToolDepthContour(vbit.get(), true));
    ASSERT_TRUE(depth);
    ASSERT_EQ(depth->GetSpanCount(), 1);
    EXPECT_NEAR(depth->GetStartPoint().z, -2.0, 2e-3);
    EXPECT_NEAR(depth->GetEndPoint().z, -6.0, 2e-3);
    EXPECT_EQ(depth->GetId(), 4);
    EXPECT_EQ(depth->GetTolerance(), 0.001);
}

TEST(vdContourCarve, CurvedProfileHalvesALineAtMostFourTimes)
{
    auto ball = BallNose();
    const auto depthAt = [](double r) { return -(5 - std::sqrt(25 - r * r)); };
    struct Case {
        double from, to;
        int minSpans, maxSpans;
    };
    // A long line down the ball needs every halving; a short one near the tip none.
    const Case cases[] = {{0.0, -4.5, 16, 16}, {-2.0, -2.001, 1, 1}, {-1.0, -3.0, 2, 16}};
    for (const Case& c : cases) {
        ContourPtr path = Path({{0, 0, c.from}, {10, 0, c.to}});
        ContourPtr depth(path->CreateToolDepthContour(ball.get(), true));
        ASSERT_TRUE(depth);
        EXPECT_GE(depth->GetSpanCount(), c.minSpans) << c.from << " to " << c.to;
        EXPECT_LE(depth->GetSpanCount(), c.maxSpans) << c.from << " to " << c.to;
        // Every joint lies on the tool's profile for the distance at its place along the line.
        for (const vdSpan* span : depth->GetSpans()) {
            const double f = span->GetStart().x / 10.0;
            // Within the sampling of the tool's height table.
            EXPECT_NEAR(span->GetStart().z, depthAt(-(c.from + f * (c.to - c.from))), 4e-3);
        }
    }
}

TEST(vdContourCarve, FlatBottomKeepsNearVectorsAtTheSurface)
{
    auto mill = FlatTip();
    // Within the flat radius of the vectors the line stays flat, either way round.
    for (const auto& [u, w] : {std::pair{0.0, -0.5}, std::pair{-0.5, 0.0}}) {
        ContourPtr path = Path({{0, 0, u}, {2, 0, w}});
        ContourPtr depth(path->CreateToolDepthContour(mill.get(), true));
        ASSERT_TRUE(depth);
        ASSERT_EQ(depth->GetSpanCount(), 1);
        EXPECT_EQ(depth->GetStartPoint().z, 0.0);
        EXPECT_EQ(depth->GetEndPoint().z, 0.0);
    }
    // Beyond it the line is cut where it crosses the flat radius: flat up to there, then down.
    ContourPtr path = Path({{0, 0, 0}, {4, 0, -2}});
    ContourPtr depth(path->CreateToolDepthContour(mill.get(), true));
    ASSERT_TRUE(depth);
    ASSERT_EQ(depth->GetSpanCount(), 2);
    EXPECT_EQ(depth->GetSpan(0)->GetEnd(), gePoint3(2, 0, 0));
    EXPECT_NEAR(depth->GetEndPoint().z, -2.0, 5e-3);
    ContourPtr back = Path({{0, 0, -2}, {4, 0, 0}});
    depth.reset(back->CreateToolDepthContour(mill.get(), true));
    ASSERT_TRUE(depth);
    ASSERT_EQ(depth->GetSpanCount(), 2);
    EXPECT_EQ(depth->GetSpan(1)->GetStart(), gePoint3(2, 0, 0));
    EXPECT_EQ(depth->GetEndPoint().z, 0.0);
}

TEST(vdContourCarve, ArcsKeepTheirBulgeAndClosedStaysClosed)
{
    auto vbit = VBit();
    ContourPtr circle(vdContour::CreateCircle(0, 0, 3, 0.001, -1.0));
    ASSERT_TRUE(circle);
    ContourPtr depth(circle->CreateToolDepthContour(vbit.get(), true));
    ASSERT_TRUE(depth);
    EXPECT_TRUE(depth->IsClosed());
    ASSERT_EQ(depth->GetSpanCount(), circle->GetSpanCount());
    for (int i = 0; i < depth->GetSpanCount(); ++i) {
        const auto* arc = dynamic_cast<const vdArcSpan*>(depth->GetSpan(i));
        ASSERT_TRUE(arc);
        EXPECT_EQ(arc->GetBulge(), dynamic_cast<const vdArcSpan*>(circle->GetSpan(i))->GetBulge());
        EXPECT_NEAR(arc->GetStart().z, -2.0, 2e-3);
        EXPECT_NEAR(arc->GetEnd().z, -2.0, 2e-3);
    }
}

TEST(vdContourCarve, NoDepthContourWithoutToolOrSpans)
{
    auto vbit = VBit();
    ContourPtr path = Path({{0, 0, -1}, {1, 0, -1}});
    EXPECT_EQ(path->CreateToolDepthContour(nullptr, true), nullptr);
    vdContour empty(1, 0.001);
    EXPECT_EQ(empty.CreateToolDepthContour(vbit.get(), true), nullptr);
}

TEST(vdContourCarve, RemoveSurfaceLoops)
{
    // Lowest point on the surface: the whole contour runs along it.
    ContourPtr flat = Path({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    EXPECT_TRUE(flat->RemoveSurfaceLoops());
    EXPECT_TRUE(flat->IsEmpty());

    // A loop B-C-D-B at the surface hangs off a path below it; an open stretch along the surface
    // (E-F) is not a loop and stays.
    ContourPtr path = Path({{0, 0, -1},
                            {5, 0, 0},
                            {6, 0, 0},
                            {6, 1, 0},
                            {5, 0, 0},
                            {5, 5, -1},
                            {4, 6, 0},
                            {3, 6, 0},
                            {0, 5, -1},
                            {0, 0, -1}});
    ASSERT_TRUE(path->IsClosed());
    EXPECT_TRUE(path->RemoveSurfaceLoops());
    ASSERT_EQ(path->GetSpanCount(), 6);
    EXPECT_EQ(path->GetSpan(0)->GetEnd(), gePoint3(5, 0, 0));
    EXPECT_EQ(path->GetSpan(1)->GetEnd(), gePoint3(5, 5, -1));
    EXPECT_EQ(path->GetSpan(3)->GetEnd(), gePoint3(3, 6, 0));

    // An open contour cannot be started at its lowest point.
    ContourPtr open = Path({{0, 0, -1}, {1, 0, 0}});
    EXPECT_FALSE(open->RemoveSurfaceLoops());
    EXPECT_EQ(open->GetSpanCount(), 1);
}

TEST(vdContourCarve, LiftSurfacePortions)
{
    // The middle third of an open path runs along the surface.
    ContourPtr path = Path({{0, 0, -1}, {1, 0, -1}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, -1}, {6, 0, -1}});
    ASSERT_TRUE(path->LiftSurfacePortions(0.5));
    ASSERT_EQ(path->GetSpanCount(), 8);
    const gePoint3 expected[][2] = {
        {{0, 0, -1}, {1, 0, -1}}, {{1, 0, -1}, {2, 0, 0}},  {{2, 0, 0}, {2, 0, 0.5}},   {{2, 0, 0.5}, {3, 0, 0.5}},
        {{3, 0, 0.5}, {4, 0, 0.5}}, {{4, 0, 0.5}, {4, 0, 0}}, {{4, 0, 0}, {5, 0, -1}}, {{5, 0, -1}, {6, 0, -1}},
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(path->GetSpan(i)->GetStart(), expected[i][0]) << "span " << i;
        EXPECT_EQ(path->GetSpan(i)->GetEnd(), expected[i][1]) << "span " << i;
    }
    EXPECT_EQ(path->GetSpan(2)->GetKind(), vdKindLine);

    // No height, no change.
    ContourPtr other = Path({{0, 0, -1}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_FALSE(other->LiftSurfacePortions(0.0));
    EXPECT_EQ(other->GetSpanCount(), 2);
    EXPECT_EQ(other->GetEndPoint(), gePoint3(2, 0, 0));

    // A closed path whose lowest point is at the surface is all surface.
    ContourPtr flat = Path({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    EXPECT_TRUE(flat->LiftSurfacePortions(1.0));
    EXPECT_TRUE(flat->IsEmpty());
}

}  // namespace vdContourCarve_test
