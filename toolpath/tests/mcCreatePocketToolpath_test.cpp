/*
 * Checks which contours an area clearance cuts and in what order, for offset rings, for rasters,
 * and for an end mill working behind a carving tool. A test builds a region with its Voronoi
 * diagram, adjusts the fixture's parameter record and calls Run, which reads that record and
 * returns the toolpath with the contours it cut. Results for plain rectangles are compared with
 * sizes worked out by hand; curved shapes are compared with Clipper's offsets, or by measuring the
 * floor left uncut and the distance kept from the walls. A null toolpath is the expected answer
 * when nothing can be cut or the walk is cancelled.
 */
#include "toolpath/mcCreatePocketToolpath.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "externallibs/voronoi/vdProgressHook.h"
#include "geometry/vdVoronoiBridge.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcVBitTool.h"
#include "tools/tests/mcToolTestKit.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcToolpathBuildingBlocks.h"
#include "geometry/mcSequencingData.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/CutCheck.h"
#include "toolpath/tests/ToolpathTestJob.h"

namespace mcCreatePocketToolpath_test {

namespace {
using GroupPtr = std::unique_ptr<vdContourGroup>;
using ToolpathPtr = std::unique_ptr<mcContourGroupToolpath>;

// Runs counter-clockwise when x0 < x1 and y0 < y1, and returns to its start so that the contour is
// closed.
vdContour* Rectangle(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(-1, 0.001);
    c->MoveTo(x0, y0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    c->LineTo(x0, y0);
    return c;
}

// A region and the Voronoi diagram of it.
struct Region {
    // Declared before the bridge, which is built from its address: members are destroyed in
    // reverse order, so the group outlives the diagram.
    vdContourGroup group{true};
    vdVoronoiBridge bridge;
    explicit Region(const std::vector<vdContour*>& contours)
    {
        for (vdContour* c : contours)
            group.AddContour(c);
        // An EXPECT, because the fatal ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(bridge.Build(&group, true, true, true, true, true, false, nullptr));
    }
};

class AreaClearance : public ToolpathTestJob {
protected:
    // A 6 mm end mill: stepover 2.4, stepdown 1.5.
    mcEndMillTool endMill{tool_kit::Data(true, 6.0)};
    // Run reads this at the moment of the call, so a test can change a field between two runs.
    // Changes stay in force for later runs of the same test; the next test gets a new fixture.
    mcPocketParameterData record;
    mcSequencingData sequencing;
    mcToolpathPosData posData;

    void SetUp() override
    {
        ToolpathTestJob::SetUp();
        record.m_toolpathName = L"Pocket";
        record.m_cutDepth = 3.0;
        record.m_tolerance = 0.001;
    }

    // The toolpath and the contours it cuts (through the collector).
    std::pair<ToolpathPtr, GroupPtr> Run(Region& region, const mcTool* tool, const mcTool* carving = nullptr)
    {
        // Stays null when the call fails before handing over a collector, and the returned
        // GroupPtr is then empty. Both results are owned by the caller from here on.
        vdContourGroup* cut = nullptr;
        ToolpathPtr tp(mcCreatePocketToolpath(&region.bridge, tool, carving, record, nullptr, sequencing, posData, &cut));
        return {std::move(tp), GroupPtr(cut)};
    }
};

std::vector<std::pair<double, double>> Sizes(const vdContourGroup& g)
{
    std::vector<std::pair<double, double>> out;
    for (const vdContour* c : g.GetContours())
        out.emplace_back(c->GetExtents().GetWidth(), c->GetExtents().GetHeight());
    // Sorted by width, then height, so nested rings come out innermost first and the outermost
    // ring is the last entry.
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

TEST_F(AreaClearance, OffsetRingsStepInFromTheToolRadiusUntilNoneFits)
{
    Region region({Rectangle(0, 0, 100, 50)});
    auto [tp, cut] = Run(region, &endMill);
    ASSERT_TRUE(tp);
    EXPECT_FALSE(tp->IsEmpty());
    EXPECT_EQ(tp->GetName(), L"Pocket");
    ASSERT_TRUE(cut);
    const auto sizes = Sizes(*cut);
    // The first ring lies 3 in from the walls, 94 by 44, and each further one is 2 * 2.4 = 4.8
    // smaller. The tenth is 44 - 43.2 = 0.8 high; an eleventh would have a negative height.
    ASSERT_EQ(sizes.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        // k counts from the outside inwards while the list starts with the innermost ring, hence 9
        // - k.
        EXPECT_NEAR(sizes[static_cast<size_t>(9 - k)].first, 94.0 - 4.8 * k, 1e-4);
        EXPECT_NEAR(sizes[static_cast<size_t>(9 - k)].second, 44.0 - 4.8 * k, 1e-4);
    }
    for (const vdContour* c : cut->GetContours())
        EXPECT_TRUE(c->IsClosed());
}

TEST_F(AreaClearance, NothingToCutGivesNone)
{
    // An inset of 3 from both sides needs more than 6, and the square has 5.
    Region small({Rectangle(0, 0, 5, 5)});
    EXPECT_FALSE(Run(small, &endMill).first) << "smaller than the tool";
    Region region({Rectangle(0, 0, 100, 50)});
    EXPECT_FALSE(Run(region, nullptr).first) << "no tool";
    vdVoronoiBridge failed;
    vdContourGroup empty(true);
    // Building from an empty group fails, which gives a bridge without a usable diagram. The
    // clearance must answer that with null, just as it does a null bridge.
    EXPECT_FALSE(failed.Build(&empty, true, true, true, true, true, false, nullptr));
    EXPECT_FALSE(ToolpathPtr(mcCreatePocketToolpath(&failed, &endMill, nullptr, record, nullptr, sequencing, posData,
                                                    nullptr)));
    EXPECT_FALSE(ToolpathPtr(mcCreatePocketToolpath(nullptr, &endMill, nullptr, record, nullptr, sequencing, posData,
                                                    nullptr)));
}

TEST_F(AreaClearance, EngravingStartsOnTheBoundaryWithItsOwnStepover)
{
    Region region({Rectangle(0, 0, 100, 50)});
    // Engraving puts the first ring on the vector itself instead of a tool radius inside it.
    record.m_doEngraving = true;
    record.m_engravingStepover = 2.0;
    auto [tp, cut] = Run(region, &endMill);
    ASSERT_TRUE(tp && cut);
    const auto sizes = Sizes(*cut);
    // The ring at 24 is still 50 - 48 = 2 high, and one at 26 would lie past the middle at 25.
    // That leaves 24 / 2 + 1 = 13 rings.
    ASSERT_EQ(sizes.size(), 13u);  // 0, 2, ... 24
    for (int k = 0; k < 13; ++k)
        EXPECT_NEAR(sizes[static_cast<size_t>(12 - k)].first, 100.0 - 4.0 * k, 1e-6);
    // Without its own stepover the tool's is used.
    record.m_engravingStepover = 0.0;
    auto [tp2, cut2] = Run(region, &endMill);
    ASSERT_TRUE(cut2);
    EXPECT_EQ(cut2->GetCount(), 11);  // 0, 2.4, ... 24
}

TEST_F(AreaClearance, CutDirectionTurnsTheRings)
{
    Region region({Rectangle(0, 0, 100, 50)});
    auto [tp, ccw] = Run(region, &endMill);
    record.m_cutDirection = 1;
    auto [tp2, cw] = Run(region, &endMill);
    ASSERT_TRUE(ccw && cw);
    // Checks that the two settings give opposite turns, not which of them is clockwise.
    EXPECT_NE(ccw->GetFirstContour()->IsClockwise(), cw->GetFirstContour()->IsClockwise());
}

TEST_F(AreaClearance, ACancelledWalkGivesNoneAndLeavesNothingBehind)
{
    // Built before the hook is installed, so that the cancellation hits the clearance and not the
    // building of the diagram.
    Region region({Rectangle(0, 0, 100, 50)});
    vdProgressHook& hook = vdProgressHook::Global();
    // The hook is global and shared with other tests, so its whole state is copied here and put
    // back after the runs.
    const vdProgressHook saved = hook;
    // Returning 0 asks the running walk to stop.
    hook.m_callback = [](void*, int) { return 0; };
    hook.m_countdown = 0;
    record.m_doRaster = false;
    auto [tp, cut] = Run(region, &endMill);
    record.m_doRaster = true;
    // The first run may have changed the countdown, so it is set again for the raster run to be
    // cancelled in the same way.
    hook.m_countdown = 0;
    auto [raster, rasterCut] = Run(region, &endMill);
    // Restored ahead of the expectations, so that a failing one cannot leave the cancelling
    // callback installed.
    hook = saved;
    EXPECT_FALSE(tp);
    EXPECT_FALSE(cut);
    EXPECT_FALSE(raster);
    EXPECT_FALSE(rasterCut);
}

TEST_F(AreaClearance, RasterBoundaryPassComesBeforeAfterOrNotAtAll)
{
    Region region({Rectangle(0, 0, 100, 50)});
    record.m_doRaster = true;
    struct Case {
        int type;
        double allowance;
        double rasterMinX;  // where the raster lines begin
        int boundaryAt;     // 0 first, 1 last, -1 none
    };
    // Raster lines begin at the tool radius plus the size of the allowance: 3 + 5 = 8, and -5
    // gives 8 as well. Type 0 has no boundary pass and ignores the allowance, so its lines stay at
    // 3.
    for (const Case& k : {Case{0, 5.0, 3.0, -1}, Case{1, 0.0, 3.0, 0}, Case{2, 0.0, 3.0, 1}, Case{2, 5.0, 8.0, 1},
                          Case{1, -5.0, 8.0, 0}}) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " allowance " << k.allowance);
        record.m_type = k.type;
        record.m_rasterAllowance = k.allowance;
        auto [tp, cut] = Run(region, &endMill);
        ASSERT_TRUE(tp && cut);
        std::vector<const vdContour*> closed, open;
        // Raster paths are open and the boundary pass is closed, which is enough to tell them
        // apart.
        for (const vdContour* c : cut->GetContours())
            (c->IsClosed() ? closed : open).push_back(c);
        ASSERT_FALSE(open.empty());
        double minX = 1e9;
        for (const vdContour* c : open)
            minX = std::min(minX, c->GetExtents().minX);
        EXPECT_NEAR(minX, k.rasterMinX, 1e-6);
        if (k.boundaryAt < 0) {
            EXPECT_TRUE(closed.empty());
            continue;
        }
        ASSERT_EQ(closed.size(), 1u);
        // The boundary pass lies at the tool's inset whatever the allowance.
        EXPECT_NEAR(closed[0]->GetExtents().GetWidth(), 94.0, 1e-6);
        EXPECT_NEAR(closed[0]->GetExtents().GetHeight(), 44.0, 1e-6);
        // The collector keeps the cutting order, so the place of the boundary pass in the group
        // shows when it is cut.
        EXPECT_EQ(k.boundaryAt == 0 ? cut->GetFirstContour() : cut->GetLastContour(), closed[0]);
    }
}

TEST_F(AreaClearance, RastersBehindACarvingToolKeepClearOfItsSlope)
{
    // A 90 degree V-bit 3 deep leaves a slope 3 wide: the raster boundary moves in by that.
    mcVBitTool vbit(90.0, tool_kit::Data(true, 20.0));
    Region region({Rectangle(0, 0, 100, 50)});
    record.m_doRaster = true;
    record.m_type = 0;
    auto [tp, cut] = Run(region, &endMill, &vbit);
    ASSERT_TRUE(tp && cut);
    geBox2 box;
    cut->AddExtentsTo(box);
    EXPECT_NEAR(box.minX, 3.0 + mcGetSecondToolInset(&vbit, 3.0, true), 1e-4);
    // The tool radius of 3 plus the slope of 3. The plain number also checks the inset helper,
    // which the comparison above takes as given.
    EXPECT_NEAR(box.minX, 6.0, 1e-3);
}

TEST_F(AreaClearance, SecondRasterFollowsEveryPathOfTheFirst)
{
    // The hole interrupts the raster lines, so each direction is made of several paths and their
    // order can be tested.
    Region region({Rectangle(0, 0, 100, 50), vdContour::CreateCircle(50, 25, 10, 0.001, 0)});
    record.m_doRaster = true;
    record.m_do2ndRaster = true;
    // Without a boundary pass, the collected contours are raster paths alone.
    record.m_type = 0;
    auto [tp, cut] = Run(region, &endMill);
    ASSERT_TRUE(cut);
    // Each path's long lines run along X (first angle) or along Y (the crossing one).
    std::vector<int> directions;
    for (const vdContour* c : cut->GetContours()) {
        int dir = -1;
        for (const vdSpan* s : c->GetSpans()) {
            const gePoint2 d = s->GetEndXY() - s->GetStartXY();
            // Lines longer than 15 decide the direction. The 2.4 steps between neighbouring lines
            // are far below that and do not count.
            if (d.Length() > 15.0)
                dir = std::fabs(d.y) < 1e-9 ? 0 : 1;
        }
        // A path with no long line at all would leave -1 and make the order meaningless.
        ASSERT_GE(dir, 0);
        directions.push_back(dir);
    }
    ASSERT_GE(directions.size(), 4u);
    // Sorted means that no path along X follows one along Y: the first raster is finished in all
    // its parts before the crossing one begins.
    EXPECT_TRUE(std::is_sorted(directions.begin(), directions.end()));
    EXPECT_EQ(directions.front(), 0);
    EXPECT_EQ(directions.back(), 1);
}

TEST_F(AreaClearance, RasterWithNoLineInsideCutsTheBoundaryAlone)
{
    // 6.2 high: the boundary at the inset is 0.2 high, between two raster lines (at 2.95 and 5.35).
    Region region({Rectangle(0, 0, 100, 6.2)});
    record.m_doRaster = true;
    // Type 0 normally leaves the boundary out, yet here it is cut, since otherwise the region
    // would get no pass at all. Type 2 must not cut it twice.
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        record.m_type = type;
        auto [tp, cut] = Run(region, &endMill);
        ASSERT_TRUE(tp && cut);
        ASSERT_EQ(cut->GetCount(), 1);
        EXPECT_TRUE(cut->GetFirstContour()->IsClosed());
        EXPECT_NEAR(cut->GetFirstContour()->GetExtents().GetHeight(), 0.2, 1e-6);
    }
}

TEST_F(AreaClearance, TwoToolOffsetsStepDownLevelByLevel)
{
    mcVBitTool vbit(90.0, tool_kit::Data(true, 20.0));
    record.m_cutDepth = 4.0;
    // 1.5 stepdown: levels at 1.5, 3 and 4.
    Region wide({Rectangle(0, 0, 100, 50)});
    auto [tp, cut] = Run(wide, &endMill, &vbit);
    ASSERT_TRUE(tp);
    EXPECT_FALSE(tp->IsEmpty());
    ASSERT_TRUE(cut);
    // Only the deepest level goes to the collector.
    for (const vdContour* c : cut->GetContours()) {
        double lo = 0.0, hi = 0.0;
        ASSERT_TRUE(c->GetZRange(lo, hi));
        EXPECT_NEAR(lo, -4.0, 1e-9);
        EXPECT_NEAR(hi, -4.0, 1e-9);
    }
    // 16 wide: the deepest level (the V-bit 4 wide there, plus the end mill's 3) still has room,
    // but 9 wide leaves the deepest level without a ring: nothing at all.
    Region narrow({Rectangle(0, 0, 100, 13)});
    EXPECT_FALSE(Run(narrow, &endMill, &vbit).first);
}

TEST_F(AreaClearance, RingsAgreeWithClipperRoundOffsets)
{
  // The default tolerance, and one ten times finer than the chords the bridge makes of the hole.
  for (double tolerance : {0.01, 0.001}) {
    SCOPED_TRACE(tolerance);
    record.m_tolerance = tolerance;
    Region region({Rectangle(0, 0, 100, 50), vdContour::CreateCircle(50, 25, 10, 0.001, 0)});
    auto [tp, cut] = Run(region, &endMill);
    ASSERT_TRUE(cut);

    // Clipper's round-joined offsets at the same distances, in microns.
    constexpr double scale = 1000.0;
    // The hole goes into the diagram as chords within 0.01: no ring is truer than that.
    const double arcTolerance = std::max(tolerance, 0.01);
    // Clipper works on integers, hence the scale of 1000. The first path is the outer wall and the
    // second the hole, and their opposite directions are what mark the hole as one.
    ClipperLib::Paths input(2);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 50.0}, {0.0, 50.0}})
        input[0].emplace_back(static_cast<ClipperLib::cInt>(x * scale), static_cast<ClipperLib::cInt>(y * scale));
    // With 3600 points the chords stray from the circle by about 0.000004, far less than the
    // rounding to whole microns.
    for (int i = 0; i < 3600; ++i) {
        const double a = -2.0 * 3.14159265358979323846 * i / 3600.0;  // clockwise: a hole
        input[1].emplace_back(std::llround((50 + 10 * std::cos(a)) * scale), std::llround((25 + 10 * std::sin(a)) * scale));
    }
    std::vector<std::vector<gePoint2>> reference;
    // Repeats the clearance's own steps, 3.0 and then 2.4 more each time, until Clipper returns
    // nothing. One step can give several paths, for instance a ring round the hole inside the
    // outer one.
    for (int k = 0;; ++k) {
        ClipperLib::ClipperOffset offset(2.0, arcTolerance * scale);
        offset.AddPaths(input, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        // A negative distance shrinks the outer wall and widens the hole.
        offset.Execute(out, -(3.0 + 2.4 * k) * scale);
        if (out.empty())
            break;
        for (const auto& path : out) {
            std::vector<gePoint2> pts;
            for (const auto& p : path)
                pts.emplace_back(p.X / scale, p.Y / scale);
            // Clipper leaves out the closing edge, so the first point is repeated; otherwise the
            // last side would be missing from the distances.
            pts.push_back(pts.front());
            reference.push_back(std::move(pts));
        }
    }
    std::vector<std::vector<gePoint2>> ours;
    for (const vdContour* c : cut->GetContours()) {
        std::vector<gePoint2> pts;
        const int n = c->GetPoints(pts, arcTolerance);
        // The returned count decides how many points are valid. The start is then repeated to
        // match the reference lines.
        pts.resize(static_cast<size_t>(n));
        pts.push_back(pts.front());
        ours.push_back(std::move(pts));
    }
    // The distances alone would not notice a ring that is cut twice, so the counts are compared
    // too.
    EXPECT_EQ(ours.size(), reference.size());

    // Directed distance from every point of a (sampled every 0.2) to the polylines of b.
    auto directed = [](const std::vector<std::vector<gePoint2>>& a, const std::vector<std::vector<gePoint2>>& b) {
        double worst = 0.0;
        for (const auto& line : a)
            for (size_t i = 1; i < line.size(); ++i) {
                const int steps = std::max(1, static_cast<int>((line[i] - line[i - 1]).Length() / 0.2));
                // The end of a segment is not sampled here because it is the start of the next
                // one, and the lines are closed.
                for (int s = 0; s < steps; ++s) {
                    const gePoint2 p = line[i - 1] + (line[i] - line[i - 1]) * (static_cast<double>(s) / steps);
                    double best = 1e9;
                    for (const auto& other : b)
                        for (size_t j = 1; j < other.size(); ++j)
                            best = std::min(best, gePoint2::VectorToSegment(p, other[j - 1], other[j], false, nullptr).Length());
                    worst = std::max(worst, best);
                }
            }
        return worst;
    };
    // Measured both ways: the first finds rings of ours that stray from the reference, the second
    // finds parts of the reference that ours leave out.
    const double there = directed(ours, reference), back = directed(reference, ours);
    // arcTolerance is 0.01 in both rounds, so the limit is 0.02 whichever tolerance the record
    // has.
    EXPECT_LT(there, arcTolerance + 0.01);
    EXPECT_LT(back, arcTolerance + 0.01);
  }
}

namespace {
using Shapes = std::vector<vdContour*> (*)();

struct Outline {
    const char* name;
    // A function and not a finished list, so that each Region is given newly made contours.
    Shapes make;
};

// The outlines every clearance must cut whole: the sign's outline with and without its island (a
// convex and a concave arc meeting in a corner), rounded corners drawn either way round, a star
// with bulged sides, two islands whose rings meet the outline's ring at one distance, a slot just
// wider than the tool, and arcs of every sweep.
std::vector<Outline> Outlines()
{
    using namespace offset_shapes;
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // Outline. Among the shapes, the two islands lie 20 from the nearest walls, so rings from both
    // sides meet at a distance of 10, and the 6.2 slot leaves a 6 mm tool a ring just 0.2 high.
    std::vector<Outline> out = {
        {"sign outline and island", [] { return std::vector<vdContour*>{SignOutline(), SignIsland()}; }},
        {"sign outline alone", [] { return std::vector<vdContour*>{SignOutline()}; }},
        {"rounded square", [] { return std::vector<vdContour*>{RoundedSquare(0, 0, 60, 5)}; }},
        {"rounded square clockwise", [] { return std::vector<vdContour*>{RoundedSquare(0, 0, 60, 5, true)}; }},
        {"star, sides bulged out", [] { return std::vector<vdContour*>{BulgedStar(0, 0, 50, 22, 0.1)}; }},
        {"star, sides bulged in", [] { return std::vector<vdContour*>{BulgedStar(0, 0, 50, 22, -0.1)}; }},
        {"two islands touching one ring",
         [] { return std::vector<vdContour*>{Box(0, 0, 120, 60), Circle(30, 30, 10), Circle(90, 30, 10)}; }},
        {"slot just wider than the tool", [] { return std::vector<vdContour*>{Box(0, 0, 100, 6.2)}; }},
        {"arc of 1 degree", [] { return std::vector<vdContour*>{ArcTopped(1)}; }},
        {"arc of 30 degrees", [] { return std::vector<vdContour*>{ArcTopped(30)}; }},
        {"arc of 90 degrees", [] { return std::vector<vdContour*>{ArcTopped(90)}; }},
        {"arc of 179 degrees", [] { return std::vector<vdContour*>{ArcTopped(179)}; }},
        {"arc of 180 degrees", [] { return std::vector<vdContour*>{ArcTopped(180)}; }},
        {"arc of 181 degrees", [] { return std::vector<vdContour*>{ArcTopped(181)}; }},
        {"arc of 270 degrees", [] { return std::vector<vdContour*>{ArcTopped(270)}; }},
        {"arc of 359 degrees", [] { return std::vector<vdContour*>{ArcTopped(359)}; }},
    };
    return out;
}
}  // namespace

// Every floor point the tool can reach lies within its radius of a tool position, and no tool
// position comes nearer a wall than the radius.
TEST_F(AreaClearance, OffsetRingsClearTheWholeFloorAndKeepOffTheWalls)
{
    for (const Outline& k : Outlines()) {
        SCOPED_TRACE(k.name);
        Region region(k.make());
        auto [tp, cut] = Run(region, &endMill);
        ASSERT_TRUE(tp);
        const auto moves = cut_check::Pieces(*tp);
        const auto coverage = cut_check::UncutFloor(region.group, cut_check::FloorPieces(moves), 3.0, 0.2);
        // Guards the share below: with no floor measured, a small uncut share would prove nothing.
        EXPECT_GT(coverage.floorArea, 0.0);
        // At most 0.05 percent of the reachable floor may stay uncut, which leaves room for
        // measuring error but not for a missing ring.
        EXPECT_LT(coverage.UncutShare(), 0.0005) << coverage.uncutArea << " of " << coverage.floorArea << " uncut";
        // The tool centre may come closer to a wall than its radius of 3 by no more than 0.002.
        EXPECT_GE(cut_check::DistanceFromVectors(moves, region.group, 0.05).least, 3.0 - 0.002);
    }
}

TEST_F(AreaClearance, SignOutlineClearsWithEveryToolAndStepover)
{
    using namespace offset_shapes;
    for (double diameter : {6.0, 8.0})
        for (double share : {0.3, 0.5}) {
            SCOPED_TRACE(testing::Message() << diameter << " mm, stepover " << share);
            mcToolData data = tool_kit::Data(true, diameter);
            // Set before the tool is constructed from this data, replacing the stepover that the
            // test kit supplies.
            data.SetStepover(diameter * share);
            const mcEndMillTool tool(data);
            Region region({SignOutline(), SignIsland()});
            auto [tp, cut] = Run(region, &tool);
            ASSERT_TRUE(tp);
            const auto moves = cut_check::Pieces(*tp);
            // Both limits follow the tool: the reach used for the coverage and the distance kept
            // from the walls are 3 for the 6 mm tool and 4 for the 8 mm one.
            const double r = diameter / 2.0;
            const auto coverage = cut_check::UncutFloor(region.group, cut_check::FloorPieces(moves), r, 0.25);
            EXPECT_LT(coverage.UncutShare(), 0.0005) << coverage.uncutArea << " uncut";
            EXPECT_GE(cut_check::DistanceFromVectors(moves, region.group, 0.1).least, r - 0.002);
        }
}

}  // namespace mcCreatePocketToolpath_test
