// The rules the forms and the job runner apply before a build: a tool's values given in the job's
// units land in the tool's own, names count past those taken, a pocket's raster allowance follows
// the clearing tool, and no form takes a tool too large to model.
#include "machining/BuildRules.h"
#include "machining/FormChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "tools/mcEndMillTool.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcProfileParameterData.h"
#include "util/tests/utTestStrings.h"
#include "util/utStringConv.h"

namespace BuildRules_test {

namespace {
mcToolData Tool(bool metric, int rateUnits)
{
    mcToolData data;
    data.SetInMM(metric);
    data.SetToolDia(metric ? 6.0 : 0.25);
    data.SetStepdown(metric ? 3.0 : 0.125);
    data.SetStepover(metric ? 2.4 : 0.1);
    data.SetRateUnits(rateUnits);
    data.SetFeedRate(7.0);
    data.SetPlungeRate(5.0);
    return data;
}

TEST(BuildRules, AToolsValuesGivenInTheJobsUnitsLandInTheToolsOwn)
{
    struct Case {
        const char* what;
        bool toolMetric;
        int rateUnits;
        bool jobMetric;
        double stepdown, feed;        // as the job file gives them
        double toolStepdown, toolFeed;  // what the tool then holds
    } cases[] = {
        {"mm tool, mm job", true, mcRateMmPerMin, true, 2.0, 1200.0, 2.0, 1200.0},
        {"mm tool, inch job", true, mcRateMmPerMin, false, 0.25, 40.0, 6.35, 1016.0},
        {"inch tool, mm job", false, mcRateInchPerMin, true, 6.35, 1016.0, 0.25, 40.0},
        {"mm/s tool, mm job", true, mcRateMmPerSec, true, 1.0, 600.0, 1.0, 10.0},
        {"ft/min tool, inch job", false, mcRateFeetPerMin, false, 0.1, 120.0, 0.1, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mcToolData tool = Tool(c.toolMetric, c.rateUnits);
        SetToolValuesInJobUnits(tool, c.jobMetric, c.stepdown, 0.0, c.feed, 0.0);
        EXPECT_NEAR(tool.GetStepdown(), c.toolStepdown, 1e-9);
        EXPECT_NEAR(tool.GetFeedRate(), c.toolFeed, 1e-9);
        // What is not given keeps the tool's own.
        EXPECT_EQ(tool.GetStepover(), Tool(c.toolMetric, c.rateUnits).GetStepover());
        EXPECT_EQ(tool.GetPlungeRate(), 5.0);
        EXPECT_EQ(tool.GetRateUnits(), c.rateUnits);
    }
}

TEST(BuildRules, NamesCountFromOnePastTheNamesTaken)
{
    utScopedStrings strings({{353, L"Pocket %d"}, {356, L"Drilling %d"}});
    ToolpathNameCounters counters;
    std::set<std::wstring> taken = {L"Pocket 1", L"Pocket 2"};
    const auto used = [&taken](const std::wstring& name) { return taken.count(name) > 0; };
    EXPECT_EQ(counters.Propose(ToolpathNameKind::Pocket, 353, used), L"Pocket 3");
    // The counter stays on the number proposed until that name is taken.
    EXPECT_EQ(counters.Propose(ToolpathNameKind::Pocket, 353, used), L"Pocket 3");
    taken.insert(L"Pocket 3");
    EXPECT_EQ(counters.Propose(ToolpathNameKind::Pocket, 353, used), L"Pocket 4");
    // Each kind counts on its own, and each holder of counters on its own.
    EXPECT_EQ(counters.Propose(ToolpathNameKind::Drilling, 356, used), L"Drilling 1");
    EXPECT_EQ(ToolpathNameCounters().Propose(ToolpathNameKind::Pocket, 353, {}), L"Pocket 1");
    counters.Reset(ToolpathNameKind::Pocket);
    taken.clear();
    EXPECT_EQ(counters.Propose(ToolpathNameKind::Pocket, 353, used), L"Pocket 1");
}

// A job of more toolpaths of a kind than 98 goes on counting: a free name, never a taken or an
// empty one, whatever gaps the names taken leave.
TEST(BuildRules, NamesGoOnPastNinetyEight)
{
    utScopedStrings strings({{354, L"Profile %d"}});
    ToolpathNameCounters counters;
    std::set<std::wstring> taken;
    const auto used = [&taken](const std::wstring& name) { return taken.count(name) > 0; };
    for (int i = 0; i < 150; ++i) {
        const std::wstring name = counters.Propose(ToolpathNameKind::Profile, 354, used);
        ASSERT_FALSE(name.empty()) << i;
        ASSERT_TRUE(taken.insert(name).second) << utWideToUtf8(name);
    }
    EXPECT_TRUE(taken.count(L"Profile 150"));
    // A name given by hand past 98 is skipped as the ones below are.
    taken.insert(L"Profile 152");
    EXPECT_EQ(counters.Propose(ToolpathNameKind::Profile, 354, used), L"Profile 151");
    taken.insert(L"Profile 151");
    EXPECT_EQ(counters.Propose(ToolpathNameKind::Profile, 354, used), L"Profile 153");
}

TEST(BuildRules, TheRasterAllowanceFollowsTheClearingTool)
{
    const mcEndMillTool carving(Tool(true, mcRateMmPerMin));
    mcToolData wide = Tool(false, mcRateInchPerMin);
    wide.SetStepover(0.5);
    const mcEndMillTool clearing(wide);
    mcPocketParameterData record;
    record.m_preserveArcs = true;
    PocketRules(record, carving, nullptr, true);
    EXPECT_NEAR(record.m_rasterAllowance, 0.2 * 2.4, 1e-6);
    EXPECT_TRUE(record.m_preserveArcs);
    // With a second tool, in an inch job: its stepover in inches, and no arcs kept.
    PocketRules(record, carving, &clearing, false);
    EXPECT_NEAR(record.m_rasterAllowance, 0.2 * 0.5, 1e-6);
    EXPECT_FALSE(record.m_preserveArcs);
}

// Every form refuses a tool too large for the program to model (its toolpaths would lose it), a
// pocket's clearance tool too, in the words the tool database refuses it with at Apply; the same
// tool at a size the program models passes.
TEST(BuildRules, EveryFormRefusesAToolTooLargeToModel)
{
    utScopedStrings strings({{125, L"mm"}, {977, L"%ls too large: %ls %ls"}});
    auto make = [](double diameter) {
        mcToolData data = Tool(true, mcRateMmPerMin);
        data.SetToolDia(diameter);
        data.SetStepover(0.4 * diameter);
        data.SetSpindleSpeed(12000);
        data.SetName("mill");
        return std::make_unique<mcEndMillTool>(data);
    };
    const std::unique_ptr<mcTool> huge = make(100000), fine = make(6);
    mcProfileParameterData profile;
    mcPocketParameterData pocket;
    pocket.m_useAreaClearTool = true;
    std::wstring warning;
    struct Case {
        const char* form;
        std::function<FormRefusal(const mcTool*)> check;
        bool clearance;
    };
    const Case cases[] = {
        {"profile", [&](const mcTool* t) { return CheckProfileForm(profile, t, true); }, false},
        {"pocket", [&](const mcTool* t) { return CheckPocketForm(pocket, t, fine.get(), warning); }, false},
        {"pocket's clearance tool", [&](const mcTool* t) { return CheckPocketForm(pocket, fine.get(), t, warning); },
         true},
        {"drilling", [](const mcTool* t) { return CheckDrillingForm(t); }, false},
        {"quick engraving", [](const mcTool* t) { return CheckQuickEngraveForm(t); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const FormRefusal refused = c.check(huge.get());
        EXPECT_EQ(refused.kind, FormRefusalKind::ToolTooLarge);
        EXPECT_EQ(refused.clearanceTool, c.clearance);
        EXPECT_EQ(refused.text, L"mill too large: 100,000 mm");
        EXPECT_FALSE(c.check(fine.get()));
    }
}
}  // namespace

}  // namespace BuildRules_test
