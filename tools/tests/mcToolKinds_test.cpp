/*
 * Checks the tool classes in millimetres and inches: their profiles, depth and radius answers,
 * names, comparisons, clones, offset tools and stored records. Tables of cases hold lambdas that
 * build a fresh tool for each use, and EveryKind supplies one tool of each kind to tests whose
 * rule spans the classes. Expected shapes are worked out from angles and radii, not taken from the
 * classes. The tests of stored records change or cut bytes at offsets counted from the end, so
 * they depend on the order in which a record is written: base data, profile, identity and last the
 * part owned by the kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tools/mcBallNoseTool.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcDrillTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcEngravingTool.h"
#include "tools/mcFormTool.h"
#include "tools/mcRadiusedEndMillTool.h"
#include "tools/mcRadiusedEngravingTool.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcVBitTool.h"
#include "tools/tests/mcToolTestKit.h"

namespace mcToolKinds_test {

using namespace archive_bytes;
using namespace tool_kit;

namespace {
std::vector<gePoint2> ProfilePoints(const mcTool& tool)
{
    std::vector<gePoint2> points;
    const geSpanProfile* p = tool.GetProfile();
    // A profile of n spans has n + 1 points, so the loop runs one past the last span to fetch the
    // closing point. A tool without a profile gives an empty list.
    for (int i = 0; p && i <= p->GetCount(); ++i)
        points.push_back(p->GetRecordStart(i));
    return points;
}

void ExpectPoints(const std::vector<gePoint2>& got, const std::vector<gePoint2>& want, double tol = 1e-12)
{
    // The loop below indexes both lists by the length of want, so unequal lengths must stop here.
    // The assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
    }
}

// A form tool: a round-bottomed cutter read from a profile alone.
std::unique_ptr<mcFormTool> Form(bool metric, double radius)
{
    auto tool = std::make_unique<mcFormTool>();
    tool->GetToolData() = Data(metric, 2 * radius, "Form");
    // The outline is given by radius and height from the tip up and back to the axis: for radius 4
    // it is (0,0), (2,1), (4,4), (4,16), (0,16). EXPECT is used because ASSERT cannot return from
    // a function that gives back a value.
    EXPECT_TRUE(tool->SetProfile(geSpanProfile::CreateFromPolyline(
        {{0, 0}, {radius / 2, radius / 4}, {radius, radius}, {radius, 4 * radius}, {0, 4 * radius}})));
    return tool;
}

// One tool of every kind, 6 mm or a quarter inch across, named so that no string table is needed.
std::vector<std::unique_ptr<mcTool>> EveryKind(bool metric)
{
    // The other sizes are fractions of this diameter, so tools in both units have the same
    // proportions. At 6 mm the bull nose tip is 1, the engraving flat 0.6, the round engraving tip
    // 0.3 and the drag's line width 0.2.
    const double d = metric ? 6 : 0.25;
    std::vector<std::unique_ptr<mcTool>> tools;
    tools.push_back(std::make_unique<mcBallNoseTool>(Data(metric, d, "ball")));
    tools.push_back(std::make_unique<mcEndMillTool>(Data(metric, d, "end")));
    tools.push_back(std::make_unique<mcRadiusedEndMillTool>(d / 6, Data(metric, d, "bull")));
    tools.push_back(std::make_unique<mcVBitTool>(60, Data(metric, d, "vee")));
    tools.push_back(std::make_unique<mcEngravingTool>(30, d / 10, Data(metric, d, "engrave")));
    tools.push_back(std::make_unique<mcRadiusedEngravingTool>(45, d / 20, Data(metric, d, "round engrave")));
    tools.push_back(std::make_unique<mcDrillTool>(Data(metric, d, "drill"), 118));
    tools.push_back(Form(metric, d / 2));
    tools.push_back(std::make_unique<mcDiamondDragTool>(d / 30, 100, Data(metric, d, "drag")));
    // The marker has a diameter of 0 and no profile. Tests that use the profile or the description
    // have to skip it.
    tools.push_back(std::make_unique<mcToolGroupMarker>(mcToolGroupStart, Data(metric, 0, "group")));
    return tools;
}
}  // namespace

TEST(mcToolKinds, SixMillimetreNinetyDegreeVBit)
{
    mcVBitTool vbit(90, Data(true, 6));
    // At 90 degrees the cone rises as fast as it widens, so it reaches radius 3 at height 3. The
    // shank is as wide as the cutter here, so the step between them at height 6 has no width and
    // its point appears twice.
    ExpectPoints(ProfilePoints(vbit), {{0, 0}, {3, 3}, {3, 6}, {3, 6}, {3, 24}, {0, 24}}, 1e-12);
    EXPECT_EQ(vbit.GetRadius(true), 3.0f);
    EXPECT_EQ(vbit.GetHeight(true), 24.0f);
    EXPECT_FLOAT_EQ(vbit.GetFullWidthDepth(true), 3.0f);
    // The divisor is 25.4 rounded to a float and widened to double. The comparison is exact, and
    // dividing by a double 25.4 would give a slightly different number.
    EXPECT_EQ(vbit.GetFullWidthDepth(false), vbit.GetFullWidthDepth(true) / 25.399999618530273f);
    EXPECT_EQ(vbit.GetIncludedAngle(), 90.0);
    // The cone goes on past the tool's radius.
    EXPECT_FLOAT_EQ(vbit.GetProfileHeight(10, true), 10.0f);
    EXPECT_FLOAT_EQ(vbit.GetProfileRadius(12, true), 12.0f);

    // Passes of equal cross-section: s x sqrt(k + 1) for 90 degrees.
    EXPECT_FLOAT_EQ(vbit.GetPassDepth(0, 2), 2.0f);
    // For a step of 2 the depths are 2, 2 x 1.4142 = 2.8284 and 2 x 1.7321 = 3.4641. Each pass
    // goes less far than the one before because the cone gets wider.
    EXPECT_FLOAT_EQ(vbit.GetPassDepth(1, 2), 2.828427f);
    EXPECT_FLOAT_EQ(vbit.GetPassDepth(2, 2), 3.464102f);
    // The count is the index of the first pass that reaches the depth.
    EXPECT_EQ(vbit.GetNumberOfPasses(2, 3), 2);
    EXPECT_EQ(vbit.GetNumberOfPasses(2, 2), 0);
    // A step of 0 leaves each pass at depth 0, so none would reach 1. The result is held at 100
    // instead of the search running on.
    EXPECT_EQ(vbit.GetNumberOfPasses(0, 1), 100);

    // A narrower angle goes deeper per pass.
    mcVBitTool narrow(60, Data(true, 6));
    const double t = std::tan(M_PI / 6);
    // With t = 0.5774 this is the root of 4.4641, about 2.113, where the 90 degree bit gives the
    // root of 3, about 1.732, for the same pass and step.
    EXPECT_FLOAT_EQ(narrow.GetPassDepth(2, 1), static_cast<float>(std::sqrt(2 / t + 1)));
}

TEST(mcToolKinds, VBitShankIsTheDiameterUpToAQuarterInch)
{
    mcVBitTool small(90, Data(false, 0.125));
    ExpectPoints(ProfilePoints(small),
                 {{0, 0}, {0.0625, 0.0625}, {0.0625, 0.125}, {0.0625, 0.125}, {0.0625, 0.5}, {0, 0.5}});
    // One inch is wider than the quarter-inch shank, so the profile steps in from radius 0.5 to
    // 0.125. The step lies at 0.625, the cone's 0.5 plus one shank radius, and the top three shank
    // diameters higher, at 1.375. The 0.125 inch bit follows the same sums without a visible step.
    mcVBitTool large(90, Data(false, 1.0));
    ExpectPoints(ProfilePoints(large), {{0, 0}, {0.5, 0.5}, {0.5, 0.625}, {0.125, 0.625}, {0.125, 1.375}, {0, 1.375}});
}

TEST(mcToolKinds, ShapesOfTheKinds)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<mcTool>()> make;
        // Sizes in the tool's own unit, so the inch end mill has 0.125 and 2 here.
        float radius, height;
        float atRadius, heightThere;  // a lookup of the profile
        // The flat radius as the class reports it. Radiused end mills report 0, even where the
        // lookup finds height 0 away from the axis, as at radius 2 for a 6 mm tool with a tip of
        // 1.
        float flat;
        bool flatBottom;
    };
    // The height of the drill's cone at radius 3: half of the 118 degree point is 59, and 3 /
    // tan(59) is about 1.803.
    const double s118 = 3 / std::tan(59 * M_PI / 180);
    // The slope of an engraving cone of 60 degrees: its half angle is 30, and 1 / tan(30) equals
    // tan(60). With a flat radius of 0.5 the cone is 2.5 wide, so it rises 4.33, and the 18 added
    // to that is three diameters.
    const double s60 = std::tan(60 * M_PI / 180);
    // Some cases are there for input outside the usual range. A tip of 5 is cut to the radius, 3,
    // which shows in the height: 33 against 31 for a tip of 1 and 30 for none. Drills of 180 and
    // of -5 degrees both come out flat at the tip but do not count as having a flat bottom.
    const Case cases[] = {
        {"ball nose", [] { return std::make_unique<mcBallNoseTool>(Data(true, 6)); }, 3, 30, 3, 3, 0, false},
        {"end mill", [] { return std::make_unique<mcEndMillTool>(Data(true, 6)); }, 3, 48, 2.9f, 0, 3, true},
        {"end mill with long flutes", [] { return std::make_unique<mcEndMillTool>(Data(true, 6), 60.0); }, 3, 60, 1, 0, 3,
         true},
        {"inch end mill", [] { return std::make_unique<mcEndMillTool>(Data(false, 0.25)); }, 0.125f, 2, 0.1f, 0, 0.125f,
         true},
        {"radiused end mill", [] { return std::make_unique<mcRadiusedEndMillTool>(1, Data(true, 6)); }, 3, 31, 2, 0, 0,
         false},
        {"radiused end mill, tip over the radius",
         [] { return std::make_unique<mcRadiusedEndMillTool>(5, Data(true, 6)); }, 3, 33, 0, 0, 0, false},
        {"radiused end mill without tip", [] { return std::make_unique<mcRadiusedEndMillTool>(0, Data(true, 6)); }, 3, 30,
         2.5f, 0, 0, false},
        {"engraving", [] { return std::make_unique<mcEngravingTool>(60, 1, Data(true, 6)); }, 3,
         static_cast<float>(2.5 * s60 + 18), 0.3f, 0, 0.5f, true},
        {"engraving without flat", [] { return std::make_unique<mcEngravingTool>(90, 0, Data(true, 6)); }, 3, 21, 1, 1, 0,
         false},
        {"drill", [] { return std::make_unique<mcDrillTool>(Data(true, 6), 118); }, 3, 60, 3,
         static_cast<float>(s118), 0, false},
        {"drill of 180 degrees", [] { return std::make_unique<mcDrillTool>(Data(true, 6), 180); }, 3, 60, 2, 0, 0, false},
        {"drill of a negative angle", [] { return std::make_unique<mcDrillTool>(Data(true, 6), -5); }, 3, 60, 2, 0, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<mcTool> tool = c.make();
        ASSERT_TRUE(tool->HasTables());
        EXPECT_FLOAT_EQ(tool->GetRadius(tool->IsMetric()), c.radius);
        EXPECT_NEAR(tool->GetHeight(tool->IsMetric()), c.height, 1e-4);
        // The height comes from a lookup on the profile, so the tolerance is wider than for the
        // plain sizes.
        EXPECT_NEAR(tool->GetHeightAtRadius(c.atRadius, tool->IsMetric()), c.heightThere, 2e-3);
        EXPECT_FLOAT_EQ(tool->GetFlatRadius(tool->IsMetric()), c.flat);
        EXPECT_EQ(tool->HasFlatBottom(), c.flatBottom);
    }
}

TEST(mcToolKinds, RadiusedToolsKeepTheirTipWithinTheRadius)
{
    mcRadiusedEndMillTool bull(5, Data(true, 6));
    // A 6 mm tool has no room for a tip radius above 3, so the 5 asked for is cut to 3, and so is
    // the 4 of the engraving tool below.
    EXPECT_EQ(bull.GetTipRadius(true), 3.0f);
    mcRadiusedEngravingTool round(90, 4, Data(true, 6));
    EXPECT_EQ(round.GetTipRadius(true), 3.0f);

    // The ball meets the cone at r cos(beta), r (1 - sin(beta)).
    mcRadiusedEngravingTool tip(90, 1, Data(true, 6));
    // Both the sine and the cosine of 45 degrees, half the included angle. With a tip radius of 1
    // the ball meets the cone at radius 0.7071 and height 1 - 0.7071 = 0.2929.
    const double c = std::sqrt(0.5);
    EXPECT_FLOAT_EQ(tip.GetTangentRadius(true), static_cast<float>(c));
    EXPECT_FLOAT_EQ(tip.GetTangentHeight(true), static_cast<float>(1 - c));
    // Above the meeting point the cone rises one for one, by 3 - 0.7071 = 2.2929. With the ball's
    // 0.2929 this makes 2.5858.
    EXPECT_FLOAT_EQ(tip.GetFullWidthDepth(true), static_cast<float>(3 - c + 1 - c));
    // Radius 0.5 lies inside 0.7071, so the ball decides: 1 - sqrt(1 - 0.25) is about 0.134.
    // Radius 2 lies outside, so the cone decides: 1.2929 + 0.2929 = 1.5858.
    EXPECT_NEAR(tip.GetHeightAtRadius(0.5f, true), 1 - std::sqrt(0.75), 1e-2) << "on the ball";
    EXPECT_NEAR(tip.GetHeightAtRadius(2.0f, true), 2 - c + 1 - c, 1e-2) << "on the cone";

    // Too wide an angle is halved, and once more too wide becomes 90.
    EXPECT_EQ(mcRadiusedEngravingTool(200, 1, Data(true, 6)).GetIncludedAngle(), 100.0);
    EXPECT_EQ(mcRadiusedEngravingTool(400, 1, Data(true, 6)).GetIncludedAngle(), 90.0);
    EXPECT_EQ(mcRadiusedEngravingTool(179.9, 1, Data(true, 6)).GetIncludedAngle(), 179.9);
}

TEST(mcToolKinds, EngravingToolProfileAnswersFollowTheCone)
{
    mcEngravingTool tool(90, 1, Data(true, 6));
    // The flat has a diameter of 1, so radius 0.3 is still on it and the height is 0. Beyond
    // radius 0.5 the height is the radius less 0.5, which makes 1 at 1.5.
    EXPECT_EQ(tool.GetProfileHeight(0.3f, true), 0.0f);
    EXPECT_FLOAT_EQ(tool.GetProfileHeight(1.5f, true), 1.0f);
    EXPECT_FLOAT_EQ(tool.GetProfileHeight(10.5f, true), 10.0f) << "no limit at the radius";
    // At height 0 the answer is the edge of the flat, not the axis.
    EXPECT_EQ(tool.GetProfileRadius(0.0f, true), 0.5f);
    EXPECT_FLOAT_EQ(tool.GetProfileRadius(2.0f, true), 2.5f);
    // The same question as above asked in inches: length in and length out are both divided by
    // 25.4.
    EXPECT_FLOAT_EQ(tool.GetProfileRadius(2.0f / 25.4f, false), 2.5f / 25.4f);
    EXPECT_FLOAT_EQ(tool.GetFullWidthDepth(true), 2.5f);
}

TEST(mcToolKinds, DrillFeedFollowsThePlunge)
{
    mcToolData d = Data(true, 6);
    d.SetPlungeRate(400);
    // This feed is meant to be lost: the constructor replaces it with one derived from the plunge
    // rate, 400 x 3.123 = 1249.2.
    d.SetFeedRate(5);
    mcDrillTool drill(d, 118);
    EXPECT_DOUBLE_EQ(drill.GetToolData().GetFeedRate(), 400 * 3.123);
    EXPECT_EQ(drill.GetKindNumber(), 6);
}

TEST(mcToolKinds, DiamondDragIsAVBitThatStopsAtItsFullWidth)
{
    // The two texts begin with different letters, so the result shows which of them was used.
    Strings strings({{146, L"V[%ls][%ls][%ls]"}, {367, L"D[%ls][%ls][%ls]"}, {125, L"mm"}});
    mcDiamondDragTool drag(0.2, 90, Data(true, 6));
    EXPECT_EQ(drag.GetKind(), mcToolDiamondDrag);
    EXPECT_EQ(drag.GetKindNumber(), 9);
    EXPECT_EQ(drag.GetLineWidth(), 0.2);
    // The stepdown is a little less than the full depth of 3, namely 2.97. The tolerance of 0.005
    // is small enough to tell the two apart.
    EXPECT_NEAR(drag.GetToolData().GetStepdown(), 0.99 * 3, 5e-3);
    // The tool has no name of its own, so it gets a default one, built from the V-bit text with
    // the diameter. The description uses the drag's text, with the line width in that place.
    EXPECT_EQ(drag.GetName(), L"V[90][6][mm]") << "named as the V-bit";
    EXPECT_EQ(drag.GetDescription(), L"D[90][0.2][mm]");
    EXPECT_FLOAT_EQ(drag.GetFullWidthDepth(true), 3.0f);
    EXPECT_EQ(mcDiamondDragTool().GetLineWidth(), 0.1);
}

TEST(mcToolKinds, DescriptionsAndDefaultNames)
{
    // Each text starts with its own letters and puts every argument in brackets, so a wrong text,
    // a wrong order or a missing unit is visible in the result.
    Strings strings({{125, L"mm"},
                     {126, L"inches"},
                     {145, L"E[%ls][%ls]"},
                     {146, L"V[%ls][%ls][%ls]"},
                     {264, L"B[%ls][%ls]"},
                     {265, L"G[%ls][%ls][%ls][%ls]"},
                     {330, L"F[%ls][%ls]"},
                     {357, L"DR[%ls][%ls]"},
                     {407, L"RE[%ls][%ls][%ls][%ls]"},
                     {411, L"R[%ls][%ls][%ls]"}});
    struct Case {
        std::function<std::unique_ptr<mcTool>()> make;
        // The two differ for the radiused tools: the description gives the tip's radius and the
        // default name its diameter, so a tip of 0.5 reads 0.5 in one and 1.0 in the other. A name
        // passed in replaces the default but leaves the description alone.
        std::wstring description, name;
    };
    const Case cases[] = {
        {[] { return std::make_unique<mcBallNoseTool>(Data(true, 6)); }, L"B[6][mm]", L"B[6][mm]"},
        {[] { return std::make_unique<mcBallNoseTool>(Data(false, 0.25)); }, L"B[0.25][ inches]", L"B[0.25][ inches]"},
        {[] { return std::make_unique<mcEndMillTool>(Data(true, 6.35)); }, L"E[6.35][mm]", L"E[6.35][mm]"},
        {[] { return std::make_unique<mcEndMillTool>(Data(false, 0.1875)); }, L"E[0.1875][inches]",
         L"E[0.1875][inches]"},
        {[] { return std::make_unique<mcRadiusedEndMillTool>(0.5, Data(true, 6)); }, L"R[0.5][6][mm]",
         L"R[1.0][6][mm]"},
        {[] { return std::make_unique<mcVBitTool>(60.5, Data(true, 12)); }, L"V[60.5][12][mm]", L"V[60.5][12][mm]"},
        {[] { return std::make_unique<mcEngravingTool>(30, 0.4, Data(true, 3)); }, L"G[30][0.4][3][mm]",
         L"G[30][0.4][3][mm]"},
        {[] { return std::make_unique<mcRadiusedEngravingTool>(90, 0.25, Data(false, 0.5)); },
         L"RE[90][0.25][0.5][inches]", L"RE[90][0.5][0.5][inches]"},
        {[] { return std::make_unique<mcDrillTool>(Data(true, 8), 118); }, L"DR[8][mm]", L"DR[8][mm]"},
        {[] { return Form(true, 4); }, L"F[8][mm]", L"Form"},
        {[] { return std::make_unique<mcEndMillTool>(Data(true, 6, "Mine")); }, L"E[6][mm]", L"Mine"},
        {[] { return std::make_unique<mcToolGroupMarker>(mcToolGroupEnd, Data(true, 6)); }, L"", L"ToolGroup - End"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<mcTool> tool = c.make();
        EXPECT_EQ(tool->GetDescription(), c.description);
        EXPECT_EQ(tool->GetName(), c.name);
    }
}

TEST(mcToolKinds, TextsWithOtherConversionsAreNotUsed)
{
    // The end mill supplies its sizes as text, which %d cannot take. A text whose conversions do
    // not match is turned down, giving an empty result, since formatting it with arguments of the
    // wrong type would be undefined.
    Strings strings({{145, L"E[%d][%ls]"}, {125, L"mm"}});
    mcEndMillTool tool(Data(true, 6));
    EXPECT_EQ(tool.GetDescription(), L"");
    EXPECT_EQ(tool.GetName(), L"");
}

TEST(mcToolKinds, GroupMarkerNames)
{
    {
        // The inner scope ends this empty table before the next one is set up.
        Strings none;
        // Without text 788 even a Start marker falls back to the fixed End name.
        EXPECT_EQ(mcToolGroupMarker(mcToolGroupStart, Data(true, 0)).GetName(), L"ToolGroup - End");
        // An End marker does not take the name it is given; it keeps the fixed one, with or
        // without a string table.
        EXPECT_EQ(mcToolGroupMarker(mcToolGroupEnd, Data(true, 0, "x")).GetName(), L"ToolGroup - End");
    }
    Strings table({{788, L"New Group"}});
    mcToolGroupMarker start(mcToolGroupStart, Data(true, 0));
    EXPECT_EQ(start.GetName(), L"New Group");
    EXPECT_FALSE(start.HasTables());
    EXPECT_FALSE(start.IsExpanded());
    EXPECT_EQ(mcToolGroupMarker(mcToolGroupEnd, Data(true, 0)).GetName(), L"ToolGroup - End");
}

TEST(mcToolKinds, ShippedEnglishTextsDescribeEveryKind)
{
    const auto table = utShippedEnglishStrings();
    // The ids are looked up in the table directly, so a missing text is reported by its number and
    // not only as an empty description further down.
    for (unsigned id : {125u, 126u, 145u, 146u, 174u, 175u, 176u, 177u, 178u, 179u, 230u, 231u, 233u, 234u, 235u, 236u,
                        253u, 264u, 265u, 288u, 330u, 357u, 367u, 407u, 411u, 788u})
        EXPECT_TRUE(table.count(id)) << id;
    Strings strings(table);
    for (bool metric : {true, false}) {
        for (const auto& tool : EveryKind(metric)) {
            // Markers have no description, so the check for an empty one must pass them over.
            if (tool->GetKind() == mcToolGroupStart)
                continue;
            const std::wstring description = tool->GetDescription();
            EXPECT_FALSE(description.empty()) << tool->GetKind();
            // A percent sign left in the result would be a conversion that was never filled in.
            EXPECT_EQ(description.find(L'%'), std::wstring::npos) << tool->GetKind();
        }
    }
    // The escape is the degree sign, written by its code so that the result does not depend on the
    // encoding of the source.
    EXPECT_EQ(mcVBitTool(90, Data(true, 6)).GetName(), L"V-Bit (90\u00b0 6 mm)");
    EXPECT_EQ(mcBallNoseTool(Data(false, 0.25)).GetName(), L"Ball Nose (0.25 inches)");
    EXPECT_EQ(mcToolGroupMarker(mcToolGroupStart, Data(true, 0)).GetName(), table.at(788));
}

TEST(mcToolKinds, ClonesKeepClassIdentityAndConvertTheirLengths)
{
    for (bool metric : {true, false}) {
        for (const auto& tool : EveryKind(metric)) {
            SCOPED_TRACE(tool->GetKind());
            std::unique_ptr<mcTool> same = tool->Clone(metric);
            ASSERT_TRUE(same);
            EXPECT_EQ(same->GetRuntimeClass(), tool->GetRuntimeClass());
            // A clone keeps the identity of its original. Code that needs a separate tool cannot
            // rely on Clone to give it a new UUID.
            EXPECT_EQ(same->GetUuid(), tool->GetUuid());
            EXPECT_TRUE(same->IsSameTool(tool.get()));
            EXPECT_EQ(same->GetDescription(), tool->GetDescription());
            std::unique_ptr<mcTool> other = tool->Clone(!metric);
            ASSERT_TRUE(other);
            EXPECT_EQ(other->IsMetric(), !metric);
            // The clone is held in the other unit but asked in the first one, so the value has
            // been converted there and back. It is compared within float rounding, not exactly.
            EXPECT_FLOAT_EQ(other->GetRadius(metric), tool->GetRadius(metric));
            EXPECT_NEAR(other->GetHeightAtRadius(tool->GetRadius(true) / 2, true),
                        tool->GetHeightAtRadius(tool->GetRadius(true) / 2, true), 1e-3);
        }
    }
    mcEngravingTool engraving(60, 2, Data(true, 6));
    auto inch = engraving.Clone(false);
    // The flat radius of 1 mm is divided once, by 25.4 as a float, and the exact comparison would
    // notice a second rounding on the way.
    EXPECT_EQ(inch->GetFlatRadius(false), 1.0f / 25.399999618530273f);
    EXPECT_FLOAT_EQ(inch->GetFlatRadius(true), 1.0f);

    mcRadiusedEngravingTool round(90, 1, Data(true, 6));
    auto roundInch = round.Clone(false);
    // Asking the metric tool for inches and asking its inch clone must agree to the last bit, so
    // both have to convert in the same manner.
    EXPECT_EQ(static_cast<mcRadiusedEngravingTool&>(*roundInch).GetTangentRadius(false), round.GetTangentRadius(false));
    EXPECT_EQ(static_cast<mcRadiusedEngravingTool&>(*roundInch).GetTipRadius(false), round.GetTipRadius(false));
    EXPECT_FLOAT_EQ(roundInch->GetFullWidthDepth(false), round.GetFullWidthDepth(false));

    mcDiamondDragTool drag(0.254, 90, Data(true, 6));
    auto dragInch = drag.Clone(false);
    // 0.254 mm is 0.01 inch. The factor is not exactly 25.4, so a small tolerance is needed.
    EXPECT_NEAR(static_cast<mcDiamondDragTool&>(*dragInch).GetLineWidth(), 0.01, 1e-8);

    mcToolGroupMarker marker(mcToolGroupStart, Data(true, 0));
    marker.SetExpanded(true);
    EXPECT_TRUE(static_cast<mcToolGroupMarker&>(*marker.Clone(false)).IsExpanded());
}

TEST(mcToolKinds, OffsetToolsGrowAllRound)
{
    for (const auto& tool : EveryKind(true)) {
        SCOPED_TRACE(tool->GetKind());
        // No kind can shrink: a negative offset gives null, so callers have to check the result
        // before using it.
        EXPECT_EQ(tool->CreateOffsetTool(-0.1, true), nullptr);
        const int kind = tool->GetKind();
        // V-bits, drag tools, form tools and markers have no offset form. They give null even for
        // an offset of 0, where the others return a copy with an identical profile.
        const bool grows = kind != mcToolVBit && kind != mcToolDiamondDrag && kind != mcToolForm && kind != mcToolGroupStart;
        std::unique_ptr<mcTool> same = tool->CreateOffsetTool(0, true);
        EXPECT_EQ(same != nullptr, grows);
        if (!same)
            continue;
        EXPECT_TRUE(same->IsSameTool(tool.get()));
        EXPECT_EQ(same->GetProfile()->GetBytes(), tool->GetProfile()->GetBytes());
        std::unique_ptr<mcTool> grown = tool->CreateOffsetTool(0.5, true);
        ASSERT_TRUE(grown);
        // The offset counts on both sides, so 6 mm grows by 2 x 0.5 to 7, and the radius to 3.5.
        EXPECT_EQ(grown->GetToolData().GetToolDia(), 7.0);
        EXPECT_FLOAT_EQ(grown->GetRadius(true), 3.5f);
    }
    mcBallNoseTool ball(Data(true, 6));
    // The grown ball is still half a sphere: at its full radius of 3.5 the height is 3.5 as well.
    EXPECT_FLOAT_EQ(ball.CreateOffsetTool(0.5, true)->GetHeightAtRadius(3.5f, true), 3.5f);
    // An offset asked in inches grows the inch clone.
    EXPECT_FLOAT_EQ(ball.CreateOffsetTool(0.01, false)->GetRadius(false), 3 / 25.4f + 0.01f);

    mcRadiusedEndMillTool bull(1, Data(true, 6));
    auto grownBull = bull.CreateOffsetTool(0.5, true);
    // The tip grows by the same 0.5 as the radius, from 1 to 1.5.
    EXPECT_FLOAT_EQ(static_cast<mcRadiusedEndMillTool&>(*grownBull).GetTipRadius(true), 1.5f);

    mcEngravingTool engraving(60, 1, Data(true, 6));
    auto grownEngraving = engraving.CreateOffsetTool(0.5, true);
    // The flat grows by less than the offset. Its radius of 0.5 gains 0.5 x 0.5774, about 0.289,
    // and ends at 0.789.
    EXPECT_FLOAT_EQ(grownEngraving->GetFlatRadius(true), static_cast<float>(0.5 + 0.5 * std::tan(M_PI / 6)));
}

TEST(mcToolKinds, SameToolComparesClassSizeNumberAndShape)
{
    struct Case {
        const char* what;
        // The order matters: a is the tool that is asked and b the one handed to it.
        std::function<std::unique_ptr<mcTool>()> a, b;
        bool same;
    };
    auto numbered = [](int n) {
        mcToolData d = Data(true, 6);
        d.SetToolNumber(n);
        return d;
    };
    // The answer need not be the same both ways: a V-bit accepts a drag tool of its size and
    // angle, but the drag tool does not accept the V-bit. Names play no part, and a Start and an
    // End marker count as the same, so this comparison cannot be used to tell markers apart.
    const Case cases[] = {
        {"end mills", [] { return std::make_unique<mcEndMillTool>(Data(true, 6)); },
         [] { return std::make_unique<mcEndMillTool>(Data(true, 6, "other name")); }, true},
        {"tool number", [] { return std::make_unique<mcEndMillTool>(Data(true, 6)); },
         [&] { return std::make_unique<mcEndMillTool>(numbered(2)); }, false},
        {"diameter", [] { return std::make_unique<mcEndMillTool>(Data(true, 6)); },
         [] { return std::make_unique<mcEndMillTool>(Data(true, 6.001)); }, false},
        {"class", [] { return std::make_unique<mcEndMillTool>(Data(true, 6)); },
         [] { return std::make_unique<mcBallNoseTool>(Data(true, 6)); }, false},
        {"V-bit angle", [] { return std::make_unique<mcVBitTool>(90, Data(true, 6)); },
         [] { return std::make_unique<mcVBitTool>(60, Data(true, 6)); }, false},
        {"drag as a V-bit", [] { return std::make_unique<mcVBitTool>(90, Data(true, 6)); },
         [] { return std::make_unique<mcDiamondDragTool>(0.1, 90, Data(true, 6)); }, true},
        {"V-bit is no drag", [] { return std::make_unique<mcDiamondDragTool>(0.1, 90, Data(true, 6)); },
         [] { return std::make_unique<mcVBitTool>(90, Data(true, 6)); }, false},
        {"flat", [] { return std::make_unique<mcEngravingTool>(60, 1, Data(true, 6)); },
         [] { return std::make_unique<mcEngravingTool>(60, 1.2, Data(true, 6)); }, false},
        {"tip", [] { return std::make_unique<mcRadiusedEndMillTool>(1, Data(true, 6)); },
         [] { return std::make_unique<mcRadiusedEndMillTool>(0.5, Data(true, 6)); }, false},
        {"engraving tip", [] { return std::make_unique<mcRadiusedEngravingTool>(90, 1, Data(true, 6)); },
         [] { return std::make_unique<mcRadiusedEngravingTool>(90, 0.5, Data(true, 6)); }, false},
        {"point angle", [] { return std::make_unique<mcDrillTool>(Data(true, 6), 118); },
         [] { return std::make_unique<mcDrillTool>(Data(true, 6), 135); }, false},
        {"form profiles", [] { return Form(true, 3); }, [] { return Form(true, 3); }, true},
        {"form profiles differ",
         [] { return Form(true, 3); },
         [] {
             auto f = Form(true, 3);
             // The replacement keeps radius 3 and height 12 of the first profile and differs only
             // near the tip, so a comparison of the outer sizes alone would miss it.
             f->SetProfile(geSpanProfile::CreateFromPolyline({{0, 0}, {3, 0.001}, {3, 12}, {0, 12}}));
             return f;
         },
         false},
        {"markers", [] { return std::make_unique<mcToolGroupMarker>(mcToolGroupStart, Data(true, 0)); },
         [] { return std::make_unique<mcToolGroupMarker>(mcToolGroupEnd, Data(true, 0)); }, true},
    };
    for (const Case& c : cases) {
        auto a = c.a();
        auto b = c.b();
        EXPECT_EQ(a->IsSameTool(b.get()), c.same) << c.what;
    }
    EXPECT_FALSE(mcEndMillTool(Data(true, 6)).IsSameTool(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Stored forms

TEST(mcToolKinds, VBitRecordBytes)
{
    mcVBitTool vbit(90, Data(true, 6, "AB"));
    const Bytes bytes = StoreObject(vbit);
    // The start of the record is spelled out byte by byte. A test that only stores and loads would
    // still pass if writer and reader changed together, while files already on disk could no
    // longer be read.
    const Bytes head = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00},
                            Ascii("mcVBitTool"),
                            {0x02, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0x40, 0x40, 0, 0, 0xC0, 0x41, 0x05, 0, 0, 0, 0x01, 0,
                             0, 0, 0, 0, 0, 0x18, 0x40}});
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
    // The V-bit's own part closes the record: version 1 and the angle.
    const Bytes angle = archive_bytes::Store([](CArchive& ar) { ar << 90.0; });
    // Four bytes for the version and eight for the angle make up the last 12.
    EXPECT_EQ(Bytes(bytes.end() - 12, bytes.end()), Cat({Le32(1), angle}));
}

TEST(mcToolKinds, EveryKindReadsBackByteForByte)
{
    for (bool metric : {true, false}) {
        for (const auto& tool : EveryKind(metric)) {
            SCOPED_TRACE(tool->GetKind());
            const Bytes bytes = StoreObject(*tool);
            std::unique_ptr<mcTool> back = LoadObject(bytes);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->GetRuntimeClass(), tool->GetRuntimeClass());
            // Storing the loaded tool again must give the same bytes, which also covers fields
            // that none of the following checks ask for.
            EXPECT_EQ(StoreObject(*back), bytes);
            EXPECT_TRUE(back->IsSameTool(tool.get()));
            EXPECT_EQ(back->GetName(), tool->GetName());
            EXPECT_EQ(back->GetIncludedAngle(), tool->GetIncludedAngle());
            EXPECT_EQ(back->GetFullWidthDepth(metric), tool->GetFullWidthDepth(metric));
            const float r = tool->GetRadius(metric);
            // The fractions run from the axis to beyond the edge; 1.2 asks for a radius outside
            // the tool. Heights are compared exactly, so a profile that came back merely similar
            // would fail.
            for (float f : {0.0f, 0.1f, 0.35f, 0.5f, 0.8f, 0.99f, 1.2f}) {
                EXPECT_EQ(back->GetHeightAtRadius(r * f, metric), tool->GetHeightAtRadius(r * f, metric)) << f;
                EXPECT_EQ(back->GetProfileHeight(r * f, metric), tool->GetProfileHeight(r * f, metric)) << f;
            }
        }
    }
}

TEST(mcToolKinds, OwnPartsOfUnknownVersionsAreRefused)
{
    struct Case {
        std::function<std::unique_ptr<mcTool>()> make;
        // Four bytes for the version plus whatever the kind stores after it: nothing for the ball
        // nose, 4 for the radiused end mill's 8, 8 for the drill's 12, and a single byte for the
        // marker's 5. When a kind gains a stored field, its number here has to grow with it.
        size_t versionFromEnd;  // where the kind's version word starts, counted from the end
        uint8_t version;
        std::wstring error;
    };
    const Case cases[] = {
        {[] { return std::make_unique<mcBallNoseTool>(Data(true, 6)); }, 4, 2, L"mcBallNoseTool::Serialize - wrong version"},
        {[] { return std::make_unique<mcEndMillTool>(Data(true, 6)); }, 4, 0, L"mcEndMillTool::Serialize - wrong version"},
        {[] { return Form(true, 3); }, 4, 2, L"mcFormTool::Serialize - wrong version"},
        {[] { return std::make_unique<mcDrillTool>(Data(true, 6), 90); }, 12, 2, L"mcDrillTool::Serialize - wrong version"},
        {[] { return std::make_unique<mcVBitTool>(90, Data(true, 6)); }, 12, 2, L"mcVBitTool::Serialize - wrong version"},
        {[] { return std::make_unique<mcDiamondDragTool>(0.2, 90, Data(true, 6)); }, 12, 3,
         L"mcDiamondDragTool::Serialize - wrong version"},
        {[] { return std::make_unique<mcEngravingTool>(60, 1, Data(true, 6)); }, 16, 2,
         L"mcEngravingTool::Serialize - wrong version"},
        {[] { return std::make_unique<mcRadiusedEndMillTool>(1, Data(true, 6)); }, 8, 2,
         L"mcRadiusedEndMillTool::Serialize - wrong version"},
        {[] { return std::make_unique<mcRadiusedEngravingTool>(90, 1, Data(true, 6)); }, 28, 2,
         L"mcRadiusedEngravingTool::Serialize - wrong version"},
        {[] { return std::make_unique<mcToolGroupMarker>(mcToolGroupEnd, Data(true, 0)); }, 5, 2,
         L"mcToolGroupMarker::Serialize - wrong version"},
    };
    for (const Case& c : cases) {
        Bytes bytes = StoreObject(*c.make());
        const size_t at = bytes.size() - c.versionFromEnd;
        // The version is stored low byte first, so the three bytes after the offset must be 0.
        // This catches an offset that no longer points at the version word. Bytes(3, 0) with round
        // brackets is three zeros, not the two values 3 and 0.
        ASSERT_EQ(Bytes(bytes.begin() + static_cast<long>(at) + 1, bytes.begin() + static_cast<long>(at) + 4),
                  Bytes(3, 0));
        // The untouched record has to load first, so that the error below can come only from the
        // one byte changed.
        EXPECT_EQ(LoadError(bytes), L"") << c.error;
        bytes[at] = c.version;
        EXPECT_EQ(LoadError(bytes), c.error);
    }
}

TEST(mcToolKinds, ReadingFixesWhatOlderRecordsLack)
{
    // A diamond drag record of version 1 has no line width.
    mcDiamondDragTool drag(0.3, 90, Data(true, 6));
    Bytes bytes = StoreObject(drag);
    // The line width is the last field, a double of 8 bytes. Once it is cut off, the version word
    // is the last four bytes and its low byte lies 4 from the end, so the next line turns 2 into
    // 1.
    bytes.resize(bytes.size() - 8);
    bytes[bytes.size() - 4] = 1;
    auto oldDrag = LoadObject(bytes);
    ASSERT_TRUE(oldDrag);
    // The default of 0.1 is expected and not the 0.3 the tool was built with, since that value
    // went with the bytes cut off.
    EXPECT_EQ(static_cast<mcDiamondDragTool&>(*oldDrag).GetLineWidth(), 0.1);

    // A drill's feed always follows its plunge, whatever the record says.
    mcDrillTool drill(Data(true, 6), 118);
    // The rates are set after construction, past the point where the constructor ties them
    // together, so the record really holds a feed of 1. Reading replaces it with 200 x 3.123 =
    // 624.6.
    drill.GetToolData().SetFeedRate(1.0);
    drill.GetToolData().SetPlungeRate(200.0);
    auto readDrill = LoadObject(StoreObject(drill));
    EXPECT_DOUBLE_EQ(readDrill->GetToolData().GetFeedRate(), 200 * 3.123);
}

TEST(mcToolKinds, KindsRebuildAProfileTheRecordLacks)
{
    struct Case {
        std::function<std::unique_ptr<mcTool>()> make;
        // Must match what the kind writes after the shared part, version word included; the place
        // of the profile is counted back from it.
        size_t ownPart;  // bytes of the kind's own part
    };
    const Case cases[] = {
        {[] { return std::make_unique<mcVBitTool>(90, Data(true, 6)); }, 12},
        {[] { return std::make_unique<mcEngravingTool>(60, 1, Data(true, 6)); }, 16},
        {[] { return std::make_unique<mcRadiusedEndMillTool>(1, Data(true, 6)); }, 8},
        {[] { return std::make_unique<mcRadiusedEngravingTool>(90, 1, Data(true, 6)); }, 28},
    };
    for (const Case& c : cases) {
        std::unique_ptr<mcTool> tool = c.make();
        SCOPED_TRACE(tool->GetKind());
        const Bytes bytes = StoreObject(*tool);
        // Cut the profile block out and store n = 0 in its place.
        const size_t n = static_cast<size_t>(tool->GetProfile()->GetSize());
        // The UUID takes 16 bytes and the null slot 2, so for the V-bit the tail is 12 + 18 = 30
        // bytes.
        const size_t tail = c.ownPart + 18;  // own part, UUID and the null legacy slot
        const size_t profileAt = bytes.size() - tail - n;
        // The profile's length stands in the four bytes before it, so the cut ends 4 bytes earlier
        // and the length word goes too. The zero put in its place and the unchanged tail make a
        // well-formed record that merely has no profile.
        Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(profileAt) - 4);
        cut = Cat({cut, Le32(0), Bytes(bytes.end() - static_cast<long>(tail), bytes.end())});
        auto back = LoadObject(cut);
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->HasTables());
        // The rebuilt profile needs as many spans as the original, and the height has to follow
        // from the sizes the record still holds.
        EXPECT_EQ(back->GetProfile()->GetCount(), tool->GetProfile()->GetCount());
        EXPECT_FLOAT_EQ(back->GetHeight(true), tool->GetHeight(true));
    }
}

TEST(mcToolKinds, CutShortRecordsFailAsArchiveErrors)
{
    for (const auto& tool : EveryKind(true)) {
        SCOPED_TRACE(tool->GetKind());
        const Bytes bytes = StoreObject(*tool);
        // Each length short of the whole is tried, from no bytes at all to one byte missing. The
        // last of these shows that a reader uses its record to the very end, and the first that
        // empty input is an error, not a null tool.
        for (size_t n = 0; n < bytes.size(); ++n) {
            const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
            // The exception type is part of the rule: a loader that catches archive errors would
            // let another type through.
            EXPECT_THROW(LoadObject(cut), CArchiveException) << n << " of " << bytes.size();
        }
    }
}

}  // namespace mcToolKinds_test
