/*
 * Turns a selected rectangle into profile toolpaths and checks what reaches the toolpath manager,
 * the document's previews and the user's message boxes. The fixture keeps the build's parameters
 * as plain fields; a test changes them and calls Build, which packs them and hands them to
 * BuildProfileToolpath with an asking or a quiet presenter. The responder records the messages
 * shown, so their text, number and order can be checked. The application's toolpath manager keeps
 * its contents between the builds of a test, and a record that carries an earlier toolpath's UUID
 * makes the next build a rebuild of it.
 */
#include "operations/ProfileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "geometry/vdProgress.h"
#include "operations/ToolpathPosForm.h"
#include "operations/tests/MachiningJob.h"
#include "machining/tests/BuilderJob.h"
#include "toolpath/mcToolpathOutput.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcDefaultTolerance.h"
#include "toolpath/mcLeadData.h"
#include "toolpath/mcProfileParameterData.h"
#include "toolpath/mcProfileToolpath.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcRampingData.h"
#include "geometry/mcSequencingData.h"
#include "toolpath/mcTabsData.h"
#include "toolpath/mcToolpathDepthData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/CutCheck.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utParameter.h"
#include "util/utMessagePresenter.h"

namespace ProfileBuilder_test {

using move_test::RecordingSink;

namespace {
using builder_job::Walk;
using builder_job::WalkOf;

// GoogleTest makes a new fixture for each test, so changed fields do not carry over. The member
// order matters: strings is constructed first and destroyed last, which keeps the message texts
// registered while the job is set up and torn down, and job has to precede doc, which refers to a
// member of it.
class ProfileBuilder : public ::testing::Test {
protected:
    // Short texts are registered under the message ids, so that a test can compare a whole
    // message, with the numbers filled in.
    ProfileBuilder()
        : strings({{102, L"Nothing selected"},
                   {127, L"Material %ls thick, cut %ls deep"},
                   {285, L"No toolpath"},
                   {690, L"Nothing left"}})
    {
        // The 6 mm cutter runs its radius, 3, away from the rectangle, and a depth of 6 with a
        // stepdown of 2 takes three passes. The offset of 3.0 and the three laps expected further
        // down come from these values.
        mcToolData data;
        data.SetInMM(true);
        data.SetToolDia(6.0);
        data.SetStepdown(2.0);
        data.SetStepover(1.0);
        tool = std::make_unique<mcEndMillTool>(data);
        record.m_cutDepth = 6.0;
        record.m_tolerance = 0.0;
        position.m_inMM = true;
        position.m_safeZGap = 6.0;
        sequencing.SetDefaultOptions(0);
        // Corner and size are given here, so the rectangle spans 100 to 200 in X and 75 to 125 in
        // Y, the limits later passed to WalkOf.
        job.Select(Rectangle(100, 75, 100, 50));
    }
    static void Job(int zOrigin, double thickness)
    {
        // ASSERT_TRUE returns from this helper only: if the block cannot be defined, the test is
        // marked as failed but its body carries on.
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, thickness, 0, {0, 0}, zOrigin));
    }
    ProfileBuildSettings Settings()
    {
        // The aggregate is put together again for each build, so a field changed between two
        // builds takes effect in the next one.
        return {.records = {record, tabs, ramping, leads, sequencing, depths},
                .position = position,
                .filter = &filter,
                .model = model};
    }
    mcToolpath* Build(bool interactive = true)
    {
        // A null result means that nothing was built. Otherwise the toolpath is the one held by
        // the manager, which is why the tests do not delete it.
        return BuildProfileToolpath(*doc, interactive ? uiWindowPresenter() : uiQuietPresenter(), Settings(),
                                    tool.get(), nullptr, true);
    }
    utScopedStrings strings;
    std::unique_ptr<mcTool> tool;
    mcProfileParameterData record;
    mcTabsData tabs;
    mcRampingData ramping;
    mcLeadData leads;
    mcSequencingData sequencing;
    mcToolpathPosData position;
    mcToolpathDepthData depths;
    vcGeometryFilter filter;
    // Null unless a test sets it. The pointer does not own the mesh, so the test has to keep the
    // mesh alive for as long as it builds.
    cmMeshModel* model = nullptr;
    utScopedMessageResponder responder;
    MachiningJob job;
    // An alias of the job's own pointer: a test that resets or replaces doc changes the document
    // that job holds as well.
    std::unique_ptr<BramlexCadDoc>& doc = job.doc;
};

// The selection's profile goes to the toolpath manager with its preview and the form's filter.
TEST_F(ProfileBuilder, AProfileIsHandedOverWithItsPreview)
{
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0), toolpath);
    EXPECT_TRUE(toolpath->HasParameter(L"_vcgfVersion", utParamInt));
    EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
    // The walk is measured against the rectangle's limits and the tool radius, so both a wrong
    // side and a wrong distance show up in worstOffsetError.
    const Walk w = WalkOf(*toolpath, 100, 75, 200, 125, 3.0);
    EXPECT_EQ(w.lapLength.size(), 3u);
    EXPECT_LT(w.worstOffsetError, 0.001);
    EXPECT_TRUE(responder.Shown().empty());
}

// A document standing for a job of its own: the profile, built and rebuilt, is that job's, and the
// application's list is left alone.
TEST_F(ProfileBuilder, TheProfileGoesToTheToolpathsOfTheDocumentsJob)
{
    // Declared before closer, and therefore destroyed after it: locals go in reverse order, so the
    // document is closed while the list it refers to still exists. This also holds when an ASSERT
    // leaves the test early.
    mcToolpathManager own{mcToolpathManager::Detached{}};
    doc.reset();
    struct Closer {
        std::unique_ptr<BramlexCadDoc>& doc;
        ~Closer() { doc.reset(); }  // before the job's list goes
    } closer{doc};
    doc = std::make_unique<BramlexCadDoc>(bcdJob(own));
    ASSERT_TRUE(doc->OnNewDocument());
    Job(mcMaterialBlock::ZSurface, 18);
    // The rectangle selected by the fixture went away with the first document, so the new one
    // needs its own.
    job.Select(Rectangle(100, 75, 100, 50));
    EXPECT_EQ(&doc->GetToolpaths(), &own);
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    ASSERT_EQ(own.GetCount(), 1);
    EXPECT_EQ(own.GetToolpath(0), toolpath);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
    // The id is taken before the rebuild and used for the lookup after it, because the rebuild may
    // put another object in the place of the old one.
    const UUID id = toolpath->GetUUID();
    ASSERT_TRUE(RebuildProfileToolpath(*doc, toolpath, nullptr));
    ASSERT_EQ(own.GetCount(), 1);
    EXPECT_TRUE(own.FindToolpath(id));
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
}

// Beside the selected rectangle an open line: a silent outside profile leaves it out, as one that
// asks about it would.
TEST_F(ProfileBuilder, ASilentOutsideProfileLeavesOutOpenVectors)
{
    auto select = [&](vdContour* c) {
        auto* object = new vcCadContour(c);
        doc->GetLayers().GetActiveLayer()->AddObject(object, true);
        doc->GetSelectionList().Add(object, true, false);
    };
    auto* open = new vdContour(1, 0.001);
    open->MoveTo(10, 10);
    open->LineTo(50, 10);
    select(open);
    mcToolpath* toolpath = Build(false);
    ASSERT_NE(toolpath, nullptr);
    // The rectangle grown by the radius of 3 gives 97 to 203 by 72 to 128. Had the open line at Y
    // 10 been cut too, the lower Y limit would lie far below 72.
    const geBox2 cut = toolpath->GetCutExtents2D();
    EXPECT_NEAR(cut.minX, 97.0, 0.01);
    EXPECT_NEAR(cut.minY, 72.0, 0.01);
    EXPECT_NEAR(cut.maxX, 203.0, 0.01);
    EXPECT_NEAR(cut.maxY, 128.0, 0.01);
    EXPECT_TRUE(responder.Shown().empty());
}

// The selection is gathered once when nothing of it is left out; what is left out (an open
// vector, a second copy of the rectangle) is still told by a profile that asks, and left out
// silently by one that does not.
TEST_F(ProfileBuilder, WhatTheGatheringLeavesOutIsToldOnlyWhenItAsks)
{
    // Both texts take two numbers, what was left out and what remains, so the expected messages
    // check the counts as well.
    const utScopedStrings told({{815, L"%d duplicates, %d left"}, {818, L"%d open, %d left"}});
    auto select = [&](vdContour* c) { job.Select(c); };
    struct Case {
        const char* what;
        std::function<void()> add;
        const wchar_t* message;  // what a profile that asks says, or null
    } cases[] = {
        {"the rectangle alone", [] {}, nullptr},
        {"a second copy of the rectangle", [&] { select(Rectangle(100, 75, 100, 50)); }, L"1 duplicates, 1 left"},
        {"an open line beside it",
         [&] {
             auto* open = new vdContour(1, 0.001);
             open->MoveTo(10, 10);
             open->LineTo(50, 10);
             select(open);
         },
         L"1 open, 1 left"},
    };
    // Each case adds to the one rectangle already selected and is built twice, asking and then
    // silent, from the same selection. Emptying the manager and the responder before each build
    // keeps the result of one from counting in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.add();
        for (const bool interactive : {true, false}) {
            SCOPED_TRACE(interactive ? "asking" : "silent");
            theToolpathManager.DeleteAll();
            responder.Clear();
            mcToolpath* toolpath = Build(interactive);
            ASSERT_NE(toolpath, nullptr);
            const Walk w = WalkOf(*toolpath, 100, 75, 200, 125, 3.0);
            EXPECT_EQ(w.lapLength.size(), 3u);  // one rectangle, three passes
            if (interactive && c.message) {
                ASSERT_EQ(responder.Shown().size(), 1u);
                EXPECT_EQ(responder.Shown()[0].text, c.message);
            } else {
                EXPECT_TRUE(responder.Shown().empty());
            }
        }
        // The selection goes back to a single rectangle, so the duplicate of one case is not
        // counted in the next.
        doc->DeselectAll();
        job.Select(Rectangle(100, 75, 100, 50));
    }
}

TEST_F(ProfileBuilder, MaterialThinnerThanTheCutAsksFirst)
{
    // A start depth of 1 and a cut of 9.5 reach 10.5 below the surface, half a unit more than the
    // 10 thick material. The start depth has to be counted in, since 9.5 alone would fit.
    record.m_startDepth = 1.0;
    record.m_cutDepth = 9.5;
    // The same text is expected for all three origins, because where Z zero lies must not alter
    // the comparison of depth with thickness.
    for (int zOrigin : {mcMaterialBlock::ZSurface, mcMaterialBlock::ZMiddle, mcMaterialBlock::ZTable}) {
        SCOPED_TRACE(zOrigin);
        Job(zOrigin, 10.0);
        responder.Clear();
        EXPECT_EQ(Build(), nullptr);  // the default answer is Cancel
        ASSERT_EQ(responder.Shown().size(), 1u);
        EXPECT_EQ(responder.Shown()[0].text, L"Material 10.000 thick, cut 10.500 deep");
        EXPECT_EQ(responder.Shown()[0].style, 0x181u);
        EXPECT_EQ(theToolpathManager.GetCount(), 0);
    }
    // With OK as the answer the same build goes through. The responder is then put back to its
    // default answer, so a question asked by one of the builds below would be recorded and, being
    // cancelled, would also yield null.
    responder.SetResponder([](const utMessageRecord&) { return IDOK; });
    EXPECT_NE(Build(), nullptr);
    responder.SetResponder({});
    responder.Clear();

    // Neither a silent rebuild nor a drag tool asks.
    EXPECT_NE(Build(false), nullptr);
    // The block is still 10 thick and the depth still 10.5, so it is the kind of tool alone that
    // keeps this asking build quiet.
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(0.5);
    tool = std::make_unique<mcDiamondDragTool>(0.5, 90.0, data);
    record.m_type = mcProfileOnVector;
    EXPECT_NE(Build(), nullptr);
    EXPECT_TRUE(responder.Shown().empty());
}

// A pass list supplied with the record is compared with the cut depth of 6 with a small allowance:
// 0.00005 too deep still passes, 0.0002 too deep does not. The refusal tells its reason first and
// then that there is no toolpath.
TEST_F(ProfileBuilder, PassDepthsBeyondTheCutAreRefused)
{
    // Marks the list as already calculated, so the two depths added here are the ones the build
    // has to judge.
    depths.m_calculated = true;
    depths.m_depths.Clear();
    depths.m_depths.AddDepth(3.0);
    depths.m_depths.AddDepth(6.00005);
    EXPECT_NE(Build(), nullptr);
    EXPECT_TRUE(responder.Shown().empty());

    depths.m_depths.SetDepth(1, 6.0002);
    EXPECT_EQ(Build(), nullptr);
    ASSERT_EQ(responder.Shown().size(), 2u);
    EXPECT_EQ(responder.Shown()[0].text, ProfilePassDepthError);
    EXPECT_EQ(responder.Shown()[0].style & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(responder.Shown()[1].text, L"No toolpath");
    // The one toolpath left is that of the accepted build; the refused one added nothing.
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
}

// The UUID in the record ties a build to the earlier toolpath. A successful rebuild takes over
// that UUID and leaves one toolpath in the manager; after a failed one it depends on the presenter
// whether the earlier toolpath survives.
TEST_F(ProfileBuilder, RebuildReplacesOrKeepsTheEarlierToolpath)
{
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    // From here on the test goes by the UUID and not by the pointer first, since the next build
    // replaces that toolpath.
    record.m_toolpathId = first->GetUUID();
    record.m_cutDepth = 4.0;
    mcToolpath* second = Build(false);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(second->GetUUID(), record.m_toolpathId);

    // The tool cannot fit in: a silent rebuild keeps what was there, an interactive one removes it.
    record.m_type = mcProfileInside;
    doc->GetSelectionList().Clear();
    // Inside a rectangle 4 wide the 6 mm cutter would need 3 on either side, so no path is left
    // for it.
    job.Select(Rectangle(0, 0, 4, 40));
    EXPECT_EQ(Build(false), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_TRUE(responder.Shown().empty());
    EXPECT_EQ(Build(true), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    ASSERT_FALSE(responder.Shown().empty());
    EXPECT_EQ(responder.Shown().back().text, L"No toolpath");
}

// A stepped inlay is handed over as one toolpath; one whose second pass vanishes is no toolpath,
// and the user is told.
TEST_F(ProfileBuilder, SteppedInlayIsOneToolpathOrNone)
{
    // The rectangle, the depth of 6 and the tool stay as the fixture set them; the mode and the
    // two step values are what turn the profile into a composite one.
    record.m_profileMode = 2;
    record.m_inlayStepDepth = 2.0;
    record.m_inlayStepWidth = 2.5;
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_NE(dynamic_cast<mcCompositeToolpath*>(toolpath), nullptr);

    theToolpathManager.DeleteAll();
    // The rectangle is 50 high, so moving its sides inward by more than 25 leaves nothing; a step
    // of -50 is well beyond that.
    record.m_inlayStepWidth = -50.0;
    responder.Clear();
    EXPECT_EQ(Build(), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    ASSERT_FALSE(responder.Shown().empty());
    EXPECT_EQ(responder.Shown().back().text, L"No toolpath");
}

// An empty selection gives exactly one message. The general text about a missing toolpath does not
// follow it, unlike after refused pass depths.
TEST_F(ProfileBuilder, NothingSelectedIsReported)
{
    doc->GetSelectionList().Clear();
    EXPECT_EQ(Build(), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Nothing selected");
    responder.Clear();
    EXPECT_EQ(Build(false), nullptr);
    EXPECT_TRUE(responder.Shown().empty());
}
}  // namespace

namespace {
// Everything a recalculation needs has to come from the toolpath itself. The selection is
// therefore emptied after the build, so that neither the reading nor the recalculation can lean on
// it.
TEST_F(ProfileBuilder, RecalculationRebuildsFromTheToolpathsOwnKeys)
{
    // The blanks around the name are there to show that it comes back trimmed.
    record.m_toolpathName = L"  Outside  ";
    record.m_cutDepth = 4.0;
    mcToolpath* built = Build();
    ASSERT_NE(built, nullptr);
    const UUID id = built->GetUUID();
    doc->GetSelectionList().Clear();

    ProfileSettings read;
    std::unique_ptr<mcTool> readTool;
    ASSERT_TRUE(ReadProfileParametersFromToolpath(doc->GetJob(), built, read, readTool));
    EXPECT_EQ(read.record.m_toolpathName, L"Outside");
    EXPECT_EQ(read.record.m_toolpathId, id);
    EXPECT_DOUBLE_EQ(read.record.m_cutDepth, 4.0);
    ASSERT_TRUE(readTool);
    EXPECT_TRUE(readTool->IsSameTool(tool.get()));
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);  // reading back selects nothing

    // The recalculation gathers the toolpath's own vectors and leaves the selection as it was.
    ASSERT_TRUE(theToolpathManager.RecalculateToolpath(built, nullptr));
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    // Fetched from the manager again, because built may no longer exist once its replacement is in
    // the list.
    mcToolpath* rebuilt = theToolpathManager.GetToolpath(0);
    EXPECT_EQ(rebuilt->GetUUID(), id);
    const Walk w = WalkOf(*rebuilt, 100, 75, 200, 125, 3.0);
    EXPECT_EQ(w.lapLength.size(), 2u);  // 4 deep by 2
    EXPECT_LT(w.worstOffsetError, 0.001);
    EXPECT_TRUE(responder.Shown().empty());
}

// Lengths stored in millimetres are converted to the unit of the job: 25.4 with InMM set reads as
// 1.0 in an inch job. No fixture is used, so the test has to restore the block's unit itself.
TEST(ProfileLegacyKeys, OldMillimetreKeysAreReadIntoAnInchJob)
{
    const bool old = GetJobMaterialBlock().IsMetric();
    GetJobMaterialBlock().SetMetric(false);
    struct Keys : utParameterObject {} keys;
    keys.SetDouble(L"CutDepth", 25.4);
    keys.SetBool(L"InMM", true);
    keys.SetInt(L"ProfileType", 1);
    ProfileSettings settings;
    // The checks up to the end are EXPECTs, which do not return on failure, so the line that
    // restores the unit is reached.
    EXPECT_TRUE(ReadProfileLegacyParameters(bcdJob::OfApplication(), &keys, settings));
    EXPECT_NEAR(settings.record.m_cutDepth, 1.0, 1e-9);
    EXPECT_EQ(settings.record.m_type, 1);
    GetJobMaterialBlock().SetMetric(old);
}
}  // namespace

namespace {
// Tabs are switched on in the record but placed on the vectors. Without any on the rectangle the
// profile is still built and the user is told; a thickness of zero likewise gives a message and a
// toolpath.
TEST_F(ProfileBuilder, HoldingTabsComeFromTheSelectedVectors)
{
    utScopedStrings tabStrings({{350, L"tab size"}, {351, L"no tabs"}, {724, L"not all"}});
    record.m_useTabs = true;
    record.m_tabLength = 5.0;
    record.m_tabThickness = 3.0;
    mcToolpath* plain = Build();
    ASSERT_NE(plain, nullptr);  // built, without tabs
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"no tabs");

    // The tabs go on the very object that is selected, so the next build finds them without a new
    // selection.
    auto* object = dynamic_cast<vcCadContour*>(*doc->GetSelectionList().begin());
    ASSERT_TRUE(object);
    ASSERT_TRUE(object->AddEvenlySpacedTabs(100.0, 2, 2, false));
    responder.Clear();
    mcToolpath* tabbed = Build();
    ASSERT_NE(tabbed, nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    // The passes lie at -2, -4 and -6, so a feed that ends at -3 can only come from climbing a tab
    // 3 thick above the bottom at -6.
    RecordingSink sink;
    ASSERT_TRUE(tabbed->OutputMoves(&sink, true, nullptr));
    // The last pass climbs over the tabs: 3 above the bottom of the cut.
    EXPECT_TRUE(std::any_of(sink.moves.begin(), sink.moves.end(), [](const auto& m) {
        return m.kind == mcMoveFeed && std::fabs(m.z + 3.0) < 1e-4;
    }));

    record.m_tabThickness = 0.0;
    responder.Clear();
    EXPECT_NE(Build(), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"tab size");
}
}  // namespace

namespace {
// A progress bar that reports cancellation from the first call on, so the offsetting is stopped
// without depending on timing.
class CancelledBar : public utProgressBar {
public:
    bool SetPercent(int) override { return false; }
    bool Update() override { return false; }
    bool IsCancelled() override { return true; }
    bool SetText(const std::wstring&, bool) override { return true; }
    static std::unique_ptr<utProgressBar> Make(const std::wstring&) { return std::make_unique<CancelledBar>(); }
};

// A cancelled build differs from a failed one: although the presenter is the asking one, the
// earlier toolpath stays, as the same object, and no message is shown.
TEST_F(ProfileBuilder, CancellingTheOffsettingBuildsNothingAndKeepsTheEarlierToolpath)
{
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    record.m_toolpathId = first->GetUUID();
    vdProgress::SetBarMaker(&CancelledBar::Make);
    EXPECT_EQ(Build(), nullptr);
    // The bar maker is shared state, so it is put back before the checks; otherwise later builds
    // would be cancelled too.
    vdProgress::SetBarMaker(nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0), first);
    EXPECT_TRUE(responder.Shown().empty());
    // The busy state must be ended on the cancelled way out as well.
    EXPECT_FALSE(IsAppWorking());
}
}  // namespace

// The form's model reaches the build: the draped profile is handed over with its vectors and
// preview, and calculated again it takes the earlier one's place.
TEST_F(ProfileBuilder, AProjectedProfileIsHandedOverInItsPlace)
{
    // The raised strip from X 150 to 250 covers the right half of the rectangle, so the profile
    // crosses the step between height 0 and 3.
    auto block = builder_job::JobModel([](double x, double) { return x > 150 && x < 250 ? 3.0 : 0.0; });
    model = block.get();
    record.m_projectToolpath = true;
    for (bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild);
        mcToolpath* toolpath = Build();
        ASSERT_NE(toolpath, nullptr);
        ASSERT_EQ(theToolpathManager.GetCount(), 1);
        EXPECT_EQ(theToolpathManager.GetToolpath(0), toolpath);
        ASSERT_NE(dynamic_cast<mcContourGroupToolpath*>(toolpath), nullptr);
        if (rebuild) {
            EXPECT_EQ(toolpath->GetUUID(), record.m_toolpathId);
        }
        EXPECT_NE(toolpath->GetVectorGroup(), nullptr);
        EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
        // Carries the UUID into the second round, which makes that build a rebuild and keeps the
        // manager's count at one.
        record.m_toolpathId = toolpath->GetUUID();
    }
    EXPECT_TRUE(responder.Shown().empty());
}

}  // namespace ProfileBuilder_test
