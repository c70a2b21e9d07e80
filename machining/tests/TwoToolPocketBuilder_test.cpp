// The two-tool pocket and quick engraving below the document: contours in, toolpaths out.
#include "machining/TwoToolPocketBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiBridge.h"
#include "machining/QuickEngraveBuilder.h"
#include "machining/tests/BuilderJob.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcProfileToolpath.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/CutCheck.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcVBitTool.h"
#include "util/tests/utTestStrings.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "util/utMessagePresenter.h"
#include "util/utUuid.h"

namespace TwoToolPocketBuilder_test {

namespace {
using builder_job::Rectangle;
using builder_job::VBit;

using builder_job::MillData;

// The moves of a toolpath that run in the material (below Z 0, the surface).
std::vector<cut_check::Piece> Cutting(const mcToolpath& toolpath)
{
    // Both ends must lie below the surface, so a plunge that starts at or above Z 0 is left out.
    std::vector<cut_check::Piece> out;
    for (const cut_check::Piece& p : cut_check::Pieces(toolpath))
        if (p.za < 0.0 && p.zb < 0.0)
            out.push_back(p);
    return out;
}

// The Z levels of a toolpath's cutting moves, rounded to microns.
std::set<double> Levels(const mcToolpath& toolpath)
{
    // Rounding absorbs floating-point noise, so the set can be compared with exact values such as
    // -3.0. A ramp ending between two levels would show up as an extra entry.
    std::set<double> levels;
    for (const cut_check::Piece& p : Cutting(toolpath))
        for (double z : {p.za, p.zb})
            levels.insert(std::round(z * 1000) / 1000);
    return levels;
}

// Holds one pocket job with two tools: the V-bit carves the walls and the flat end mill clears the
// floor. Tests adjust the record or a tool, then build from Request.
class MachiningTwoToolPocket : public BuilderJobTest {
protected:
    // The strings stand in for the message table, so names and notices can be compared with known
    // text, such as the suffix in "Pocket 1 (Clearance)".
    MachiningTwoToolPocket()
        : strings({{693, L" (Clearance)"}, {270, L"Flat %ls below %ls"}, {272, L"None"}, {967, L"Too many offsets"}})
    {
        record.m_toolpathName = L"Pocket 1";
        record.m_cutDepth = 3.0;
        record.m_tolerance = 0.001;
        position.m_inMM = true;
        position.m_safeZGap = 6.0;
        sequencing.SetDefaultOptions(4);
    }
    // The request points at the fixture's tools and refers to the caller's boundary, so both must
    // outlive its use. A change made to a tool beforehand is therefore seen by the builder.
    TwoToolPocketRequest Request(vdContourGroup& boundary) const
    {
        return {.job = job,
                .boundary = boundary,
                .records = {record, sequencing},
                .position = position,
                .tool = vbit.get(),
                .secondTool = &flat,
                .createPreview = true};
    }
    utScopedStrings strings;
    // Collects the messages that would be shown, so that a test can check there were none.
    utScopedMessageResponder responder;
    mcPocketParameterData record;
    mcSequencingData sequencing;
    std::unique_ptr<mcTool> vbit = VBit(1.0);
    mcEndMillTool flat{MillData(6.0, 1.5)};
};

TEST_F(MachiningTwoToolPocket, TheCarvingStepsDownToTheFlatFloorThatTheClearanceClears)
{
    vdContourGroup square;
    square.AddContour(Rectangle(100, 75, 40, 40));
    TwoToolPocketResult made = MakeTwoToolPocket(Request(square));
    // These three must stop the test, as the toolpaths are dereferenced below.
    ASSERT_FALSE(made.failed);
    ASSERT_TRUE(made.carving);
    ASSERT_TRUE(made.clearance);
    EXPECT_TRUE(made.notices.empty());
    EXPECT_EQ(made.Question(), nullptr);
    // One pocket: the same group, labelled as the pocket form's.
    ASSERT_TRUE(made.carving->HasSourceUUID());
    // Checked before the comparison, because two nil ids would also be equal.
    EXPECT_FALSE(utIsNilUuid(made.carving->GetSourceUUID()));
    EXPECT_EQ(made.clearance->GetSourceUUID(), made.carving->GetSourceUUID());
    EXPECT_EQ(made.carving->GetString(L"ToolpathType", L""), L"Pocket");
    EXPECT_EQ(made.clearance->GetString(L"ToolpathType", L""), L"AreaClearToolpath");
    EXPECT_EQ(made.clearance->GetName(), L"Pocket 1 (Clearance)");
    EXPECT_EQ(made.clearance->GetString(L"mcBaseToolpathName", L""), L"Pocket 1");
    // The previews: the carving's deepest level and the clearance's rings at the end mill's width.
    EXPECT_TRUE(made.carvingPreview && !made.carvingPreview->IsEmpty());
    EXPECT_TRUE(made.clearancePreview && !made.clearancePreview->IsEmpty());
    EXPECT_DOUBLE_EQ(made.clearanceWidth, 6.0);

    // A cut depth of 3 is reached in steps of 1, and no cutting move ends between those levels.
    EXPECT_EQ(Levels(*made.carving), (std::set<double>{-1.0, -2.0, -3.0}));
    // The V-bit's wall meets the floor 3 in from the outline: the end mill clears that floor.
    vdContourGroup floor;
    // 3 off each side of the 40 square at (100, 75) leaves 34 x 34 from (103, 78).
    floor.AddContour(Rectangle(103, 78, 34, 34));
    const auto pieces = cut_check::Pieces(*made.clearance);
    const auto floorMoves = cut_check::FloorPieces(pieces);
    ASSERT_FALSE(floorMoves.empty());
    EXPECT_NEAR(floorMoves.front().za, -3.0, 1e-3);
    // The 3.0 is the end mill's radius. A round tool kept inside the square cannot reach its four
    // corners, which hold (4 - pi) * 9 = 7.7 of 1156, or 0.67 percent, so the limit of 1 percent
    // leaves little room for any other gap.
    EXPECT_LT(cut_check::UncutFloor(floor, floorMoves, 3.0, 0.25).UncutShare(), 0.01);
}

// The floor's offsets are counted at the clearance tool's stepover, which clears it: a stepover of a
// ten-thousandth of a millimetre over 40 mm is refused, and says so, however coarse the carving tool's.
TEST_F(MachiningTwoToolPocket, TheClearanceToolsStepoverCountsItsOffsets)
{
    vdContourGroup square;
    square.AddContour(Rectangle(100, 75, 40, 40));
    // Only the clearance tool changes. A floor 34 wide would need about 17 / 0.0001 = 170,000
    // rings, while a count at the V-bit's own stepover would not see the difference.
    flat.GetToolData().SetStepover(0.0001f);
    const TwoToolPocketResult made = MakeTwoToolPocket(Request(square));
    EXPECT_TRUE(made.failed);
    EXPECT_FALSE(made.carving || made.clearance);
    // Must hold before the first notice is read.
    ASSERT_EQ(made.notices.size(), 1u);
    EXPECT_EQ(made.notices[0].text, L"Too many offsets");
}

// Builds the same carving twice, differing only in the last argument, and compares the direction
// of each preview ring.
TEST_F(MachiningTwoToolPocket, CutDirectionOneReversesEveryCarvingRing)
{
    vdContourGroup square;
    square.AddContour(Rectangle(0, 0, 30, 30));
    mcTessakParameterData carving;
    carving.m_flatDepth = 3.0;
    carving.m_doFlatBottom = true;
    carving.m_useAreaClearTool = true;
    carving.m_tolerance = 0.001;
    // Returns 1 or -1 for each closed preview contour, from the sign of its area. Open contours
    // have no direction to compare and are skipped. The checks inside are EXPECT, as ASSERT
    // returns without a value and cannot be used in a function that returns one.
    auto signs = [&](bool reverse) {
        vdVoronoiBridge bridge;
        EXPECT_TRUE(bridge.Build(&square, true, true, true, true, true, false, nullptr));
        vdContourGroup* preview = nullptr;
        std::unique_ptr<mcContourGroupToolpath> tp(BuildFlatCarveToolpath(
            &bridge, carving, mcRampingData(), sequencing, position, vbit.get(), &flat, nullptr, &preview, reverse));
        // The preview comes back through a raw pointer that the caller must free. It stays null if
        // none was made, and the empty result then fails the checks below.
        std::unique_ptr<vdContourGroup> owned(preview);
        EXPECT_TRUE(tp);
        std::vector<int> result;
        if (owned)
            for (const vdContour* c : owned->GetContours())
                if (c->IsClosed())
                    result.push_back(c->GetSignedArea() > 0 ? 1 : -1);
        return result;
    };
    const std::vector<int> forward = signs(false), backward = signs(true);
    ASSERT_FALSE(forward.empty());
    ASSERT_EQ(forward.size(), backward.size());
    // Pairs the rings by index, so both builds must also give them in the same order.
    for (size_t i = 0; i < forward.size(); ++i)
        EXPECT_EQ(forward[i], -backward[i]) << i;
}

// AssignToolWidthToCarveSpans replaces the depth in each span's Z by the tool's radius at that
// depth. It splits a span where a straight change of radius would not follow the tool's profile.
TEST_F(MachiningTwoToolPocket, PreviewSpansTakeTheToolWidthSplittingAtMostFiveTimes)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(10.0);
    const mcBallNoseTool ball(data);
    struct Case {
        const mcTool* tool;
        double z0, z1;
        // Length of the first span afterwards: 50 when nothing was split, 50 / 32 = 1.5625 after
        // five halvings.
        double firstLength;
    };
    // For the ball of radius 5, the middle of the last line is 2.5 deep, where the radius is
    // sqrt(25 - 6.25) = 4.33, while halfway between the end radii 0 and 5 is 2.5. The profile is
    // steepest at the tip, so the first span is split up to the limit.
    for (const Case& c : {Case{vbit.get(), -1.0, -4.0, 50.0},    // a cone widens linearly
                          Case{&ball, -2.0, -2.0, 50.0},         // one depth: nothing to follow
                          Case{&ball, 0.0, -5.0, 50.0 / 32}}) {  // a ball does not: halved five times
        SCOPED_TRACE(c.firstLength);
        vdContourGroup group;
        auto* line = new vdContour(1, 0.001);
        line->MoveTo(gePoint3(0, 0, c.z0));
        line->LineTo(gePoint3(50, 0, c.z1));
        // The group takes the contour, but the pointer stays in use: the spans are split in place
        // and read through it below.
        group.AddContour(line);
        AssignToolWidthToCarveSpans(&group, c.tool, true);
        const vdSpanList& spans = line->GetSpans();
        const gePoint2 a = spans.front()->GetStartXY(), b = spans.front()->GetEndXY();
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), c.firstLength, 1e-6);
        EXPECT_EQ(spans.size() == 1, c.firstLength == 50.0);
        // Z now holds a radius. The profile is asked with a positive depth, hence the minus sign.
        EXPECT_NEAR(spans.front()->GetStart().z, c.tool->GetProfileRadius(static_cast<float>(-c.z0), true), 1e-5);
        EXPECT_NEAR(spans.back()->GetEnd().z, c.tool->GetProfileRadius(static_cast<float>(-c.z1), true), 1e-5);
    }
}

// Quick engraving from contours: the outline runs on the vectors at the depth, the fill clears
// inside them; both reopen in the quick engrave form.
TEST_F(MachiningTwoToolPocket, QuickEngraveOutlineAndFillFromContours)
{
    record.m_cutDepth = 1.0;
    record.m_doEngraving = true;  // as the quick engrave form keeps it
    const mcEndMillTool small(MillData(3.0, 2.0));
    for (const bool outline : {true, false}) {
        SCOPED_TRACE(outline);
        // Made anew in each pass, because the request takes the group over. The checks below use a
        // second copy of the square.
        auto square = std::make_unique<vdContourGroup>(true);
        square->AddContour(Rectangle(100, 75, 40, 40));
        std::unique_ptr<mcToolpath> toolpath = MakeQuickEngraveToolpath({.job = job,
                                                                         .outline = outline,
                                                                         .contours = std::move(square),
                                                                         .record = record,
                                                                         .position = position,
                                                                         .tool = &small})
                                                   .toolpath;
        ASSERT_TRUE(toolpath);
        EXPECT_EQ(dynamic_cast<mcProfileToolpath*>(toolpath.get()) != nullptr, outline);
        EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiQuickEngraveDialog");
        // The default is the opposite of the expected value, so a missing parameter fails the
        // check.
        EXPECT_EQ(toolpath->GetBool(L"DoOutline", !outline), outline);
        EXPECT_EQ(Levels(*toolpath), std::set<double>{-1.0});
        vdContourGroup region;
        region.AddContour(Rectangle(100, 75, 40, 40));
        const auto moves = Cutting(*toolpath);
        const cut_check::Reach reach = cut_check::DistanceFromVectors(moves, region, 0.5);
        if (outline) {
            // Even the farthest point of the cutting moves lies on the vectors.
            EXPECT_LT(reach.greatest, 1e-3);
        } else {
            EXPECT_LT(reach.least, 1e-3);  // the first ring lies on the vectors
            // 1.5 is the radius of the 3 mm mill. With the first ring on the vectors themselves,
            // the cut reaches into the corners as well.
            EXPECT_LT(cut_check::UncutFloor(region, moves, 1.5, 0.25).UncutShare(), 0.01);
        }

        // Read back, it gives what built it, without a filter.
        mcPocketParameterData read;
        // Starts out wrong, so the check passes only if the read sets it.
        bool readOutline = !outline;
        std::unique_ptr<mcTool> tool;
        ASSERT_TRUE(ReadQuickEngraveParametersFromToolpath(toolpath.get(), readOutline, read, nullptr, tool));
        EXPECT_EQ(readOutline, outline);
        EXPECT_EQ(read.m_cutDepth, 1.0);
        ASSERT_TRUE(tool);
        EXPECT_TRUE(tool->IsSameTool(&small));
    }
    // Neither building nor reading back put up a message in either pass.
    EXPECT_TRUE(responder.Shown().empty());
}
}  // namespace

}  // namespace TwoToolPocketBuilder_test
