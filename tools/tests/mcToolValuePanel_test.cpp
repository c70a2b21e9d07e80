#include <gtest/gtest.h>

#include <initializer_list>

#include "tools/mcBallNoseTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcEngravingTool.h"
#include "tools/mcFormTool.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcToolValuePanel.h"
#include "tools/mcVBitTool.h"
#include "tools/tests/mcToolTestKit.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"

namespace {

// Every kind's remembered defaults forgotten, so a test starts from the built-in values.
void ForgetDefaults()
{
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 8, 9}) {
        for (const wchar_t* key : {L"ToolInMM", L"ToolDia", L"Stepdown", L"Stepover", L"ClearStepover", L"FeedRate",
                                   L"PlungeRate", L"RateUnits", L"SpindleSpeed", L"ToolNumber"})
            utWriteProfileString(mcToolValuePanel::KindSection(kind), key, nullptr);
    }
    for (const wchar_t* key : {L"RadiusedEndMillToolTipRad", L"VBitToolAngle", L"EngravingToolAngle",
                               L"EngravingToolFlatDia", L"EngravingToolTipRad", L"DrillBitToolAngle",
                               L"DiamondDragToolAngle", L"DiamondDragLineWidth"})
        utWriteProfileString(L"ToolDbDialog", key, nullptr);
}

struct ValuePanelTest : ::testing::Test {
    tool_kit::Strings strings{{{125, L"mm"},
                               {126, L"inches"},
                               {145, L"End Mill (%ls %ls)"},
                               {146, L"V-Bit (%ls° %ls %ls)"},
                               {230, L"invalid:"},
                               {231, L"bad diameter"},
                               {233, L"bad stepdown"},
                               {234, L"bad spindle"},
                               {235, L"bad feed"},
                               {236, L"bad plunge"},
                               {252, L"flat too wide"},
                               {253, L"bad stepover"},
                               {269, L"stepdown %ls %ls beyond %ls %ls"},
                               {977, L"%ls too large: %ls %ls"}}};
    utScopedMessageResponder boxes;
    void SetUp() override { ForgetDefaults(); }
    void TearDown() override { ForgetDefaults(); }
};

TEST_F(ValuePanelTest, NewEndMillInAMillimetreJobStartsFromTheBuiltInValues)
{
    mcToolValuePanel panel(true);
    panel.NewTool(true);
    panel.ChangeKind(mcToolEndMill);
    const mcToolData& d = panel.data;
    EXPECT_EQ(d.GetToolDia(), 12);
    EXPECT_EQ(d.GetStepdown(), 6);
    EXPECT_EQ(d.GetStepover(), 4);
    EXPECT_NEAR(panel.StepoverPercent(), 33.3, 0.05);
    EXPECT_EQ(d.GetFeedRate(), 3000);  // per minute, as the starter tools
    EXPECT_EQ(d.GetPlungeRate(), 1500);
    EXPECT_EQ(d.GetRateUnits(), mcRateMmPerMin);
    EXPECT_EQ(d.GetSpindleSpeed(), 12000);
    EXPECT_EQ(d.GetToolNumber(), 1);
    EXPECT_TRUE(d.IsInMM());
    EXPECT_EQ(panel.name, L"End Mill (12 mm)");
    EXPECT_TRUE(panel.IsNameAutomatic());

    // The name follows the diameter while it is automatic, and no longer once typed over.
    panel.SetDiameter(6);
    EXPECT_EQ(panel.name, L"End Mill (6 mm)");
    EXPECT_NEAR(panel.data.GetStepover(), 2, 1e-9);  // the percentage stays
    panel.SetName(L"My cutter");
    panel.SetDiameter(8);
    EXPECT_EQ(panel.name, L"My cutter");
}

// A copy's name is its original's numbered ("End Mill (6 mm) 2"): it stays automatic, follows a new
// diameter (clear of the other tools' names) and stops following once a name is typed. A name of
// the person's own that merely ends in a number is not taken for one.
TEST_F(ValuePanelTest, ACopysNameFollowsItsDiameterUntilANameIsTyped)
{
    const mcToolValuePanel::Taken others{{L"End Mill (6 mm)", L"end mill (8 mm)"}, {1, 2}};
    mcToolValuePanel panel(true);
    mcToolData copy = tool_kit::Data(true, 6, "End Mill (6 mm) 2");
    panel.LoadEntry(mcEndMillTool(copy), others);
    EXPECT_TRUE(panel.IsNameAutomatic());
    panel.SetDiameter(10);
    EXPECT_EQ(panel.name, L"End Mill (10 mm)");
    panel.SetDiameter(8);  // another tool reads as "End Mill (8 mm)"
    EXPECT_EQ(panel.name, L"End Mill (8 mm) 2");
    panel.SetName(L"Roughing cutter");
    panel.SetDiameter(12);
    EXPECT_EQ(panel.name, L"Roughing cutter");

    for (const char* own : {"End Mill (6 mm) 02", "End Mill (6 mm)2", "End Mill (6 mm) x", "Cutter 2"}) {
        SCOPED_TRACE(own);
        panel.LoadEntry(mcEndMillTool(tool_kit::Data(true, 6, own)), others);
        panel.SetDiameter(10);
        EXPECT_EQ(panel.name, utNarrowToWide(own));
    }
}

// A typed diameter keeps the pass depth's share of it, as it keeps the stepover's percentage: an
// inch end mill of 0.5 with a 0.25 pass depth typed down to 0.25 cuts 0.125 deep, not a full
// diameter. A diamond drag tool's box is its line width and stays.
TEST_F(ValuePanelTest, ATypedDiameterMovesThePassDepthByItsShare)
{
    mcToolValuePanel panel(false);
    panel.NewTool(false);
    panel.ChangeKind(mcToolEndMill);
    ASSERT_DOUBLE_EQ(panel.data.GetToolDia(), 0.5);
    ASSERT_DOUBLE_EQ(panel.data.GetStepdown(), 0.25);
    // As a person types "0.25" over the diameter: the prefixes the field takes, one by one.
    for (double typed : {0.2, 0.25})
        panel.SetDiameter(typed);
    EXPECT_NEAR(panel.data.GetStepdown(), 0.125, 1e-12);
    EXPECT_NEAR(panel.data.GetStepover(), 0.1, 1e-12);
    panel.SetDiameter(1.0);
    EXPECT_NEAR(panel.data.GetStepdown(), 0.5, 1e-12);

    // A loaded entry follows the same rule.
    mcToolData mm = tool_kit::Data(true, 6, "six");
    mm.SetStepdown(1.5);
    panel.LoadEntry(mcBallNoseTool(mm));
    panel.SetDiameter(3);
    EXPECT_NEAR(panel.data.GetStepdown(), 0.75, 1e-12);

    panel.kind = mcToolDiamondDrag;
    panel.data.SetStepdown(0.2);
    panel.SetDiameter(6);
    EXPECT_DOUBLE_EQ(panel.data.GetStepdown(), 0.2);
}

// A new tool takes nothing from the entry loaded before it (a group marker's empty data, an inch
// tool's sizes and rates): it starts from the kind's defaults in the job's units.
TEST_F(ValuePanelTest, NewToolStartsInTheJobsUnitsWhateverWasLoadedBefore)
{
    mcToolData inch = tool_kit::Data(false, 0.25, "quarter");
    inch.SetRateUnits(mcRateInchPerSec);
    inch.SetFeedRate(1);
    const mcBallNoseTool ball(inch);
    const mcToolGroupMarker group(mcToolGroupStart, mcToolData());
    // Remembered defaults of an inch end mill, fed in inches per second.
    utWriteProfileBool(L"ToolDbEndMill", L"ToolInMM", false);
    utWriteProfileDouble(L"ToolDbEndMill", L"ToolDia", 0.5);
    utWriteProfileInt(L"ToolDbEndMill", L"RateUnits", mcRateInchPerSec);
    utWriteProfileDouble(L"ToolDbEndMill", L"FeedRate", 1);
    for (const mcTool* before : std::initializer_list<const mcTool*>{&ball, &group}) {
        mcToolValuePanel panel(true);
        panel.LoadEntry(*before);
        panel.NewTool(true);
        panel.ChangeKind(mcToolEndMill);
        EXPECT_TRUE(panel.data.IsInMM());
        EXPECT_NEAR(panel.data.GetToolDia(), 12.7, 1e-9);
        EXPECT_EQ(panel.data.GetRateUnits(), mcRateMmPerMin);
        EXPECT_NEAR(panel.data.GetFeedRate(), 25.4 * 60, 1e-3);
        EXPECT_NEAR(panel.data.GetPlungeRate(), 1500, 1e-3);  // not remembered: the starting value
        EXPECT_TRUE(panel.newTool);
        // Loading another entry ends the new tool: Apply then edits that entry.
        panel.LoadEntry(*before);
        EXPECT_FALSE(panel.newTool);
    }
}

TEST_F(ValuePanelTest, AngleSpinSteps)
{
    struct Case {
        int kind;
        double from;
        int step;
        double to;
    } cases[] = {
        {mcToolVBit, 90, -1, 100}, {mcToolVBit, 92, 1, 80},       {mcToolVBit, 1, 1, 1},
        {mcToolVBit, 178, -1, 179}, {mcToolEngraving, 10, 1, 9.5}, {mcToolEngraving, 89, -1, 89},
        {mcToolVBit, 30, -1, 31},   {mcToolVBit, 50, 1, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.from << " " << c.step);
        mcToolValuePanel panel(true);
        panel.kind = c.kind;
        panel.angle = c.from;
        panel.SpinAngle(c.step);
        EXPECT_DOUBLE_EQ(panel.angle, c.to);
    }
}

TEST_F(ValuePanelTest, StepoverPercentSpinAndItsValidation)
{
    struct Case {
        double percent;
        int step;
        double to;
    } cases[] = {{12, -1, 14}, {12, 1, 10}, {50, -1, 50}, {1, 1, 0}, {5, -1, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << " " << c.step);
        mcToolValuePanel panel(true);
        panel.kind = mcToolEndMill;
        panel.data.SetStepover(12 * c.percent / 100);
        panel.SpinStepoverPercent(c.step);
        EXPECT_NEAR(panel.StepoverPercent(), c.to, 1e-9);
    }
    mcToolValuePanel panel(true);
    panel.kind = mcToolEndMill;
    panel.name = L"t";
    panel.data.SetStepover(0.12);
    panel.SpinStepoverPercent(1);
    EXPECT_EQ(panel.BuildTool(nullptr, true, false), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(L"bad stepover"), std::wstring::npos);
}

TEST_F(ValuePanelTest, RateUnitsConvertOnlyWhenAsked)
{
    EXPECT_NEAR(mcToolValuePanel::ConvertRate(2540, mcRateMmPerMin, mcRateInchPerMin), 100, 1e-6);
    EXPECT_NEAR(mcToolValuePanel::ConvertRate(1, mcRateMPerMin, mcRateMmPerMin), 1000, 1e-9);
    EXPECT_NEAR(mcToolValuePanel::ConvertRate(1, mcRateFeetPerMin, mcRateInchPerMin), 12, 1e-6);
    EXPECT_EQ(mcToolValuePanel::ConvertRate(7, 1, 9), 7);

    mcToolValuePanel panel(true);
    panel.data.SetRateUnits(mcRateMmPerMin);
    panel.data.SetFeedRate(2540);
    panel.SetRateUnits(mcRateInchPerMin, true);
    EXPECT_NEAR(panel.data.GetFeedRate(), 100, 1e-6);
    panel.SetRateUnits(mcRateMmPerMin, false);
    EXPECT_NEAR(panel.data.GetFeedRate(), 100, 1e-6);
}

TEST_F(ValuePanelTest, ValidationRefusesWideFlatsAndDeepVBitStepdowns)
{
    mcToolValuePanel engraving(true);
    engraving.kind = mcToolEngraving;
    engraving.name = L"e";
    engraving.angle = 15;
    engraving.data.SetToolDia(3);
    engraving.data.SetStepover(1);
    engraving.secondValue = 3;
    EXPECT_EQ(engraving.BuildTool(nullptr, true, false), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(L"flat too wide"), std::wstring::npos);

    boxes.Clear();
    mcToolValuePanel vbit(true);
    vbit.kind = mcToolVBit;
    vbit.name = L"v";
    vbit.angle = 90;
    vbit.data.SetToolDia(6);
    vbit.data.SetStepover(1);
    vbit.data.SetStepdown(3.002);
    EXPECT_EQ(vbit.BuildTool(nullptr, true, false), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"invalid:\nstepdown 3.002 mm beyond 3.0 mm");
    // Within 0.001 of the full-width depth, or when the stepdown is not asked for, it builds.
    vbit.data.SetStepdown(3.0005);
    EXPECT_NE(vbit.BuildTool(nullptr, true, false), nullptr);
    vbit.data.SetStepdown(3.5);
    EXPECT_NE(vbit.BuildTool(nullptr, false, false), nullptr);
}

// Apply refuses a tool too large for the program to model, which every toolpath made with it
// would lose; the same kind at a size it models is built.
TEST_F(ValuePanelTest, AToolTooLargeToModelIsRefusedAtApply)
{
    for (int kind : {mcToolEndMill, mcToolDrill}) {
        SCOPED_TRACE(kind);
        for (double diameter : {100000.0, 6.0}) {
            boxes.Clear();
            mcToolValuePanel panel(true);
            panel.kind = kind;
            panel.name = L"big";
            panel.angle = 90;
            panel.data.SetToolDia(diameter);
            panel.data.SetStepover(diameter / 4);
            panel.data.SetStepdown(1);
            std::unique_ptr<mcTool> tool = panel.BuildTool(nullptr, false, false);
            if (diameter > 10) {
                EXPECT_EQ(tool, nullptr);
                ASSERT_EQ(boxes.Shown().size(), 1u);
                EXPECT_EQ(boxes.Shown()[0].text, L"big too large: 100,000 mm");
            } else {
                ASSERT_NE(tool, nullptr);
                EXPECT_TRUE(tool->CanBeModelled());
                EXPECT_TRUE(boxes.Shown().empty());
            }
        }
    }
}

TEST_F(ValuePanelTest, LockedApplyAndSavedDefaultsOfTheKindOnly)
{
    mcToolValuePanel panel(true);
    panel.kind = mcToolDiamondDrag;
    panel.name = L"drag";
    panel.angle = 100;
    panel.lineWidth = 0.2;
    panel.data.SetStepover(1);
    auto tool = panel.BuildTool(nullptr, true, true);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->IsLocked());
    EXPECT_FALSE(panel.modified);
    EXPECT_FALSE(utProfileStringExists(L"ToolDbDialog", L"DiamondDragToolAngle"));  // kept only on OK
    panel.SaveKindDefaults();
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"ToolDbDialog", L"DiamondDragToolAngle", 0), 100);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"ToolDbDialog", L"DiamondDragLineWidth", 0), 0.2);
    EXPECT_FALSE(utProfileStringExists(L"ToolDbDialog", L"DrillBitToolAngle"));
    EXPECT_FALSE(utProfileStringExists(L"ToolDbDialog", L"EngravingToolAngle"));

    // A V-bit loaded, then switched to engraving, takes the engraving defaults at half angle.
    utWriteProfileDouble(L"ToolDbDialog", L"EngravingToolAngle", 120);
    mcVBitTool vbit(90, tool_kit::Data(true, 6, "v"));
    panel.LoadEntry(vbit);
    EXPECT_EQ(panel.angle, 90);
    panel.ChangeKind(mcToolEngraving);
    EXPECT_EQ(panel.angle, 60);
}

TEST_F(ValuePanelTest, FormToolKeepsItsProfileAndTakesTheEditedData)
{
    mcFormTool form;
    form.GetToolData() = tool_kit::Data(true, 6, "form");
    ASSERT_TRUE(form.SetProfile(geSpanProfile::CreateFromPolyline({{0, 0}, {3, 0.001}, {3, 12}, {0, 12}})));
    mcToolValuePanel panel(true);
    panel.LoadEntry(form);
    panel.data.SetFeedRate(777);
    panel.data.SetToolDia(50);  // a form tool's size comes from its profile
    auto tool = panel.BuildTool(&form, true, false);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetKind(), mcToolForm);
    EXPECT_EQ(tool->GetToolData().GetFeedRate(), 777);
    EXPECT_EQ(tool->GetToolData().GetToolDia(), 6);
    EXPECT_TRUE(tool->HasTables());
    EXPECT_NE(tool->GetUuid(), form.GetUuid());
}

TEST(ValuePanelRows, EachKindShowsItsOwnEditors)
{
    using R = mcToolValuePanel::Rows;
    const R vbit = mcToolValuePanel::RowsForKind(mcToolVBit, true);
    EXPECT_TRUE(vbit.angle && vbit.clearance && !vbit.secondValue);
    EXPECT_EQ(vbit.stepoverLabel, 275u);
    EXPECT_EQ(vbit.picture, 299u);
    const R drill = mcToolValuePanel::RowsForKind(mcToolDrill, true);
    EXPECT_FALSE(drill.stepover || drill.feed || drill.secondValue);
    EXPECT_TRUE(drill.plunge);
    EXPECT_EQ(mcToolValuePanel::RowsForKind(mcToolDiamondDrag, true).stepdownLabel, 405u);
    EXPECT_FALSE(mcToolValuePanel::RowsForKind(mcToolEndMill, false).stepdown);
    const R group = mcToolValuePanel::RowsForKind(mcToolGroupStart, true);
    EXPECT_TRUE(group.name && group.apply);
    EXPECT_FALSE(group.kind || group.diameter || group.feed);
    const R none = mcToolValuePanel::RowsForKind(-1, true);
    EXPECT_TRUE(none.kind);
    EXPECT_FALSE(none.name || none.apply || none.diameter);
    EXPECT_FALSE(mcToolValuePanel::RowsForKind(7, true).apply);
}

TEST(ValuePanelNames, NamesOutsideTheToolNameCodePageAreFlagged)
{
    EXPECT_TRUE(mcToolValuePanel::NameFitsToolName(L"V-Bit 90\u00b0"));
    EXPECT_FALSE(mcToolValuePanel::NameFitsToolName(L"\u041a\u0440\u0443\u0433"));
}

}  // namespace
