/*
 * Feeds short lists of hand-made moves to an mcTessakToContours sink and checks the contours it
 * makes of them. Moves pass through BeginOutput, OutputMove and EndOutput, after which
 * TakeContourGroup hands the group over to the test. The surface lies at Z 0, and most cuts use a
 * 90 degree V-bit, whose half width at the surface equals its depth, so the expected corners can
 * be worked out by hand. The last test calls the sink step by step to see which move it refuses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "post/mcTessakToContours.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcVBitTool.h"
#include "tools/tests/mcToolTestKit.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathInfo.h"

namespace mcTessakToContours_test {

namespace {
mcOutputMove OutputMove(int kind, double x, double y, double z)
{
    mcOutputMove m;
    m.kind = kind;
    m.x = x, m.y = y, m.z = z;
    return m;
}

std::unique_ptr<mcToolpath> Toolpath(mcTool* tool)
{
    return std::make_unique<mcToolpath>(L"Carve", tool, mcToolpathPosData(), nullptr);
}

// Half of 90 degrees is 45, whose tangent is 1: at Z -1 the bit cuts 1 to each side of its path,
// at Z -3 it cuts 3.
std::unique_ptr<mcToolpath> VBitToolpath()
{
    return Toolpath(new mcVBitTool(90.0, tool_kit::Data(true, 20)));
}

// Runs the moves through a sink over the surface at Z 0 and takes its group.
struct Outcome {
    // Owned here, because the sink gives up its group when it is taken.
    std::unique_ptr<vdContourGroup> group;
    // Turns false at the first refused move and stays so.
    bool ok = true;
};
Outcome Feed(mcTessakToContours& sink, const std::vector<mcOutputMove>& moves)
{
    mcToolpathInfo header;
    Outcome run;
    // EXPECT and not ASSERT, as a fatal check can only stand in a function that returns void.
    EXPECT_TRUE(sink.BeginOutput(&header, true, nullptr));
    // Once a move is refused the rest are not passed on, but the output is still ended and the
    // group still taken.
    for (const mcOutputMove& m : moves)
        run.ok = run.ok && sink.OutputMove(m, false);
    EXPECT_TRUE(sink.EndOutput());
    run.group.reset(sink.TakeContourGroup());
    return run;
}

// Takes the start of each span and then the end of the contour, so a closed contour lists its
// first corner twice: a rectangle gives five points.
std::vector<gePoint2> Corners(const vdContour& c)
{
    std::vector<gePoint2> points;
    for (const vdSpan* s : c.GetSpans()) points.push_back(s->GetStart().XY());
    points.push_back(c.GetEndPoint().XY());
    return points;
}

// Compares point by point in order, so the starting corner and the direction of the contour count
// too.
void ExpectCorners(const vdContour& c, const std::vector<gePoint2>& expected)
{
    const std::vector<gePoint2> got = Corners(c);
    // Stops this helper before the loop could read past the shorter list; the calling test goes
    // on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
    }
}
}  // namespace

// The plunge and the two feeds stand at (10, 5), (50, 12) and (30, 25), which gives x from 10 to
// 50 and y from 5 to 25. The feed at Z 2 counts although it is above the surface, since this mode
// does not look at depth.
TEST(mcTessakToContours, ExtentsModeGivesOneClosedRectangleOverEveryMoveWhateverTheDepth)
{
    auto tp = VBitToolpath();
    mcTessakToContours sink(tp.get(), 0.0, 0.01, false, true);
    ASSERT_FALSE(sink.IsFailed());
    const Outcome run = Feed(sink, {OutputMove(mcMoveRapid, 100, 100, 5), OutputMove(mcMovePlunge, 10, 5, -3),
                                OutputMove(mcMoveFeed, 50, 12, 2), OutputMove(mcMoveFeed, 30, 25, -8), OutputMove(mcMoveRetract, 30, 25, 5)});
    ASSERT_TRUE(run.ok);
    ASSERT_TRUE(run.group);
    ASSERT_EQ(run.group->GetCount(), 1);
    const vdContour& frame = *run.group->GetContours().front();
    EXPECT_TRUE(frame.IsClosed());
    // The rapid's far corner is no part of the cut area.
    ExpectCorners(frame, {{10, 5}, {50, 5}, {50, 25}, {10, 25}, {10, 5}});

    // Without moves the group is empty; a second begin fails while the first group lives.
    mcTessakToContours empty(tp.get(), 0.0, 0.01, false, true);
    mcToolpathInfo header;
    ASSERT_TRUE(empty.BeginOutput(&header, true, nullptr));
    // The refused begin leaves the first output usable: it can still be ended and its group taken.
    EXPECT_FALSE(empty.BeginOutput(&header, true, nullptr));
    EXPECT_TRUE(empty.EndOutput());
    std::unique_ptr<vdContourGroup> group(empty.TakeContourGroup());
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->IsEmpty());
    // The group was handed over by the first take, so a second one has nothing to give.
    EXPECT_EQ(empty.TakeContourGroup(), nullptr);
}

TEST(mcTessakToContours, APlungeInOnePlaceGivesACircleOfTheToolsRadiusAtThatDepth)
{
    auto tp = VBitToolpath();
    mcTessakToContours sink(tp.get(), 0.0, 0.01, false, false);
    const Outcome run = Feed(sink, {OutputMove(mcMoveRapid, 5, 5, 5), OutputMove(mcMovePlunge, 5, 5, -1), OutputMove(mcMoveRetract, 5, 5, 5)});
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.group->GetCount(), 1);
    const vdContour& circle = *run.group->GetContours().front();
    EXPECT_TRUE(circle.IsClosed());
    // At depth 1 the radius is 1 and the area pi. The area may be off by 0.02, but the outermost
    // points have to lie on the true radius: 5 - 1 = 4 and 5 + 1 = 6.
    EXPECT_NEAR(circle.GetArea(), M_PI, 0.02);
    const geBox2& e = circle.GetExtents();
    EXPECT_NEAR(e.minX, 4, 1e-9);
    EXPECT_NEAR(e.maxX, 6, 1e-9);
    EXPECT_NEAR(e.minY, 4, 1e-9);
    EXPECT_NEAR(e.maxY, 6, 1e-9);
}

// Each end runs to a point one half width beyond the path: from 0 back to -1, and from 10 on to
// 11.
TEST(mcTessakToContours, AStraightCutGivesTheGrooveWithPointedEnds)
{
    auto tp = VBitToolpath();
    mcTessakToContours sink(tp.get(), 0.0, 0.01, false, false);
    const Outcome run = Feed(sink, {OutputMove(mcMoveRapid, 0, 0, 5), OutputMove(mcMovePlunge, 0, 0, -1), OutputMove(mcMoveFeed, 10, 0, -1),
                                OutputMove(mcMoveRetract, 10, 0, 5)});
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.group->GetCount(), 1);
    const vdContour& groove = *run.group->GetContours().front();
    EXPECT_TRUE(groove.IsClosed());
    ExpectCorners(groove, {{-1, 0}, {0, 1}, {10, 1}, {11, 0}, {10, -1}, {0, -1}, {-1, 0}});
    // The straight part is 10 by 2, so 20, and each pointed end is a triangle of base 2 and height
    // 1, so 1 more each.
    EXPECT_NEAR(groove.GetArea(), 22.0, 1e-9);

    // The groove follows the depth: deeper in the middle, wider there.
    mcTessakToContours deeper(tp.get(), 0.0, 0.01, false, false);
    const Outcome v = Feed(deeper, {OutputMove(mcMovePlunge, 0, 0, -1), OutputMove(mcMoveFeed, 5, 0, -3), OutputMove(mcMoveFeed, 10, 0, -1),
                                OutputMove(mcMoveRetract, 10, 0, 5)});
    ASSERT_EQ(v.group->GetCount(), 1);
    ExpectCorners(*v.group->GetContours().front(),
                  {{-1, 0}, {0, 1}, {5, 3}, {10, 1}, {11, 0}, {10, -1}, {5, -3}, {0, -1}, {-1, 0}});
}

TEST(mcTessakToContours, AFeedRisingAboveTheSurfaceEndsTheCutThere)
{
    auto tp = VBitToolpath();
    mcTessakToContours sink(tp.get(), 0.0, 0.01, false, false);
    // Up out of the material at x 10, along above it, then the retract: one groove, nothing after.
    const Outcome run = Feed(sink, {OutputMove(mcMovePlunge, 0, 0, -1), OutputMove(mcMoveFeed, 10, 0, -1), OutputMove(mcMoveFeed, 12, 0, 1),
                                OutputMove(mcMoveFeed, 40, 0, 1), OutputMove(mcMoveRetract, 40, 0, 5),
                                // A second cut after it is still made.
                                OutputMove(mcMovePlunge, 0, 20, -1), OutputMove(mcMoveRetract, 0, 20, 5)});
    EXPECT_TRUE(run.ok);
    ASSERT_EQ(run.group->GetCount(), 2);
    const geBox2& e = run.group->GetContours().front()->GetExtents();
    EXPECT_NEAR(e.minX, -1, 1e-9);
    // The rising feed goes from Z -1 at x 10 to Z 1 at x 12 and so crosses the surface at x 11,
    // which is also where the pointed end of a cut of depth 1 lies.
    EXPECT_NEAR(e.maxX, 11, 1e-9);
    // The second cut is a plunge in one place and gives a circle of radius 1; its contour comes
    // after the groove, in the order of cutting.
    EXPECT_NEAR(run.group->GetContours().back()->GetArea(), M_PI, 0.02);
}

TEST(mcTessakToContours, ADragToolGivesAnOpenPolylineAndACentreLineIsAddedOnRequest)
{
    auto drag = Toolpath(new mcDiamondDragTool(0.2, 90.0, tool_kit::Data(true, 3)));
    mcTessakToContours sink(drag.get(), 0.0, 0.01, false, false);
    // In this mode the path itself becomes the contour instead of an outline around it, so two
    // feeds give three points and nothing closes them.
    sink.SetPolylineMode(true);
    const Outcome run = Feed(sink, {OutputMove(mcMovePlunge, 0, 0, -0.1), OutputMove(mcMoveFeed, 10, 0, -0.1),
                                OutputMove(mcMoveFeed, 10, 10, -0.1), OutputMove(mcMoveRetract, 10, 10, 5)});
    ASSERT_EQ(run.group->GetCount(), 1);
    const vdContour& line = *run.group->GetContours().front();
    EXPECT_FALSE(line.IsClosed());
    ExpectCorners(line, {{0, 0}, {10, 0}, {10, 10}});

    auto tp = VBitToolpath();
    // The fourth argument asks for the centre line; it is put in the group ahead of the groove's
    // outline, which makes two contours.
    mcTessakToContours withCentre(tp.get(), 0.0, 0.01, true, false);
    const Outcome c = Feed(withCentre, {OutputMove(mcMovePlunge, 0, 0, -1), OutputMove(mcMoveFeed, 10, 0, -1), OutputMove(mcMoveRetract, 10, 0, 5)});
    ASSERT_EQ(c.group->GetCount(), 2);
    ExpectCorners(*c.group->GetContours().front(), {{0, 0}, {10, 0}});
}

TEST(mcTessakToContours, FailuresStopTheWalk)
{
    auto tp = VBitToolpath();
    // A cut that starts above the surface cannot be outlined.
    mcTessakToContours sink(tp.get(), 0.0, 0.01, false, false);
    mcToolpathInfo header;
    ASSERT_TRUE(sink.BeginOutput(&header, true, nullptr));
    // Neither the plunge nor the feed is refused: the outline is made when the retract ends the
    // cut, so the failure shows there.
    EXPECT_TRUE(sink.OutputMove(OutputMove(mcMovePlunge, 0, 0, 2), false));
    EXPECT_TRUE(sink.OutputMove(OutputMove(mcMoveFeed, 5, 0, -1), false));
    EXPECT_FALSE(sink.OutputMove(OutputMove(mcMoveRetract, 5, 0, 5), false));
    // Arcs are never asked for, so one is refused.
    EXPECT_FALSE(sink.SupportsFeature(mcFeatureArcs));
    EXPECT_FALSE(sink.OutputMove(OutputMove(mcMoveCwArc, 5, 0, 5), false));

    // A toolpath without a tool marks the sink failed.
    mcToolpath bare;
    // A constructor has no result to return, so the failure has to be asked for with IsFailed
    // before the sink is used.
    EXPECT_TRUE(mcTessakToContours(&bare, 0.0, 0.01, false, true).IsFailed());
}

}  // namespace mcTessakToContours_test
