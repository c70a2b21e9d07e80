/*
 * Drives the pocket builders through a document and the global toolpath manager, and checks the
 * messages shown, the toolpaths left in the manager and the depths they cut. A test selects
 * contours, adjusts the fixture's tool and settings, calls Build, and then reads
 * theToolpathManager and the recording responder. A rebuild is asked for by putting the earlier
 * toolpath's UUID into the settings, which decides whether a later build adds a toolpath or
 * replaces one. The material block, rotary wrap, progress bar maker and document shell live
 * outside the fixture, so what a test leaves in them can reach the next one.
 */
#include "operations/PocketBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "operations/ToolpathPosForm.h"
#include "operations/TwoToolPocketBuilder.h"
#include "machining/tests/BuilderJob.h"
#include "operations/tests/MachiningJob.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathOutput.h"
#include "geometry/vdVoronoiBridge.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcVBitTool.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcTessakParameterData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "toolpath/tests/CutCheck.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utUuid.h"

namespace PocketBuilder_test {

using move_test::RecordingSink;

namespace {
// A busy bar whose cancel button was pressed before the build began.
struct CancelledBar : utProgressBar {
    // The two updates answer false and IsCancelled answers true, so the build meets the cancel
    // whichever of the three it looks at.
    bool SetPercent(int) override { return false; }
    bool Update() override { return false; }
    bool IsCancelled() override { return true; }
    bool SetText(const std::wstring&, bool) override { return true; }
    static std::unique_ptr<utProgressBar> Make(const std::wstring&) { return std::make_unique<CancelledBar>(); }
};

using builder_job::EndMill;
using builder_job::VBit;

// The Z levels of the feed moves and the extents of the cut at each.
struct Cut {
    // A set, so several loops at one depth count once and a test can compare the whole list of
    // passes in one go.
    std::set<double> levels;
    geBox2 extents;
};

// Replays the toolpath into a recording sink and keeps the feed and arc moves, so heights reached
// by other kinds of move do not appear as cutting levels. An arc adds its recorded point to the
// extents, not its bulge.
Cut CutOf(mcToolpath& toolpath)
{
    RecordingSink sink;
    EXPECT_TRUE(toolpath.OutputMoves(&sink, true, nullptr));
    Cut cut;
    for (const mcOutputMove& m : sink.full) {
        if (m.kind == mcMoveFeed || m.kind == mcMoveCwArc || m.kind == mcMoveCcwArc) {
            // Rounding to a thousandth lets the levels be compared exactly: -2.9999996 becomes
            // -3000 / 1000 = -3.0. A rounded -0.0 still matches 0.0, because the two compare
            // equal.
            cut.levels.insert(std::round(m.z * 1000) / 1000);
            cut.extents.AddXY(m.x, m.y);
        }
    }
    return cut;
}

// The members hold everything a build reads, so a test changes them between calls to Build instead
// of passing arguments. Their order matters where one refers to another: doc is bound to a member
// of job and has to follow it.
class PocketBuilder : public ::testing::Test {
protected:
    PocketBuilder()
        : strings({{102, L"Nothing selected"},
                   {125, L"mm"},
                   {127, L"Material %ls thick, cut %ls deep"},
                   {270, L"Flat %ls below carving %ls"},
                   {272, L"Nothing for the clearance"},
                   {285, L"No toolpath"},
                   {690, L"No inlay boundary"},
                   {693, L" (Clearance)"},
                   {696, L"No allowance boundary"}})
    {
        tool = EndMill(6.0, 3.0);
        settings.record.m_cutDepth = 6.0;
        settings.record.m_tolerance = 0.001;
        settings.record.m_toolpathName = L"Pocket 1";
        position.m_inMM = true;
        position.m_safeZGap = 6.0;
        settings.sequencing.SetDefaultOptions(4);
    }
    ~PocketBuilder() override
    {
        // The wrap is global. A failed ASSERT leaves a test at once, so the reset is done here as
        // well as in the test that sets a wrap.
        mcResetRotaryWrap();
    }
    // Replaces the global material block. ASSERT_TRUE needs a function returning void, and when it
    // fails it leaves this helper, not the test that called it.
    static void Job(int zOrigin, double thickness)
    {
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, thickness, 0, {0, 0}, zOrigin));
    }
    vcCadContour* Select(vdContour* contour)
    {
        return job.Select(contour);
    }
    // Calls ForBuild afresh, so changes to settings, position or model since the last call take
    // effect. The presenter separates a build from the form from a silent one, a non-null second
    // tool asks for a two-tool pocket, and the closing true asks for a preview. No progress is
    // passed, so the cancel test calls the builder itself.
    mcToolpath* Build(bool interactive = true, const mcTool* second = nullptr)
    {
        return BuildPocketToolpath(*doc, interactive ? uiWindowPresenter() : uiQuietPresenter(),
                                   settings.ForBuild(position, model), tool.get(), second, nullptr, true);
    }

    // Short texts under the ids the builders use, with the same kind of placeholders, so a test
    // can compare a whole message including its numbers.
    utScopedStrings strings;
    std::unique_ptr<mcTool> tool;
    PocketSettings settings;
    mcToolpathPosData position;
    // Borrowed, not owned: a test that sets it must keep the model alive through its last build.
    // Null builds without a model.
    cmMeshModel* model = nullptr;
    utScopedMessageResponder responder;
    MachiningJob job;
    // A reference to the pointer inside job rather than a second owner, so the document is still
    // released by job.
    std::unique_ptr<BramlexCadDoc>& doc = job.doc;
};

// An inlay pocket the tool cannot shape says so once and builds nothing; shaped, it is built.
TEST_F(PocketBuilder, AnInlayTheToolCannotShapeIsToldOnce)
{
    // The square is 4 mm wide and the tool 6 mm, so no inlay boundary can be formed.
    Select(Rectangle(0, 0, 4, 4));
    settings.record.m_pocketMode = 1;
    EXPECT_EQ(Build(), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"No inlay boundary");
    // Without this the 4 mm square would stay selected beside the larger one and take part in the
    // second build.
    doc->GetSelectionList().Clear();
    Select(Rectangle(100, 75, 40, 40));
    EXPECT_NE(Build(), nullptr);
    // Still one message: the count includes the first build, so the successful one added nothing.
    EXPECT_EQ(responder.Shown().size(), 1u);
}

// The selection's pocket goes to the toolpath manager with its preview, the form's settings on it.
TEST_F(PocketBuilder, ABuiltPocketIsHandedOverWithItsPreview)
{
    Select(Rectangle(100, 75, 100, 50));
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0), toolpath);
    EXPECT_EQ(toolpath->GetName(), L"Pocket 1");
    EXPECT_TRUE(toolpath->HasParameter(L"_vcgfVersion", utParamInt));  // the form's vector filter
    EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
    // The 6 mm depth is reached in two passes with the fixture's tool, at -3 and -6.
    EXPECT_EQ(CutOf(*toolpath).levels, (std::set<double>{-3.0, -6.0}));
}

// Nothing the tool fits into: no toolpath, the user is told, and the earlier toolpaths stay.
TEST_F(PocketBuilder, NothingTheToolFitsIntoIsTold)
{
    Select(Rectangle(100, 75, 30, 30));
    ASSERT_NE(Build(), nullptr);
    doc->GetSelectionList().Clear();
    Select(Rectangle(250, 150, 4, 4));
    EXPECT_EQ(Build(), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"No toolpath");
    // No m_toolpathId is set, so this failure belongs to a new pocket and has no earlier toolpath
    // to remove. A failed rebuild from the form ends differently, as
    // FailedRebuildKeepsOrRemovesTheEarlierToolpath shows.
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
}

// The question compares cut depth with material thickness, and where Z zero lies must not matter.
// At each origin a cut of 18.0 in 18.0 passes unasked, while 18.01 is asked about.
TEST_F(PocketBuilder, DepthQuestionFollowsTheMaterialWhateverItsZOrigin)
{
    Select(Rectangle(100, 75, 100, 50));
    for (int zOrigin : {mcMaterialBlock::ZSurface, mcMaterialBlock::ZMiddle, mcMaterialBlock::ZTable}) {
        SCOPED_TRACE(zOrigin);
        Job(zOrigin, 18.0);
        // Emptied each round so that the count of 1 at the end stands for this round's accepted
        // build alone.
        theToolpathManager.DeleteAll();
        responder.Clear();
        settings.record.m_cutDepth = 18.0;
        EXPECT_NE(Build(), nullptr);
        EXPECT_TRUE(responder.Shown().empty());
        settings.record.m_cutDepth = 18.01;
        EXPECT_EQ(Build(), nullptr);  // the default answer is Cancel, after which nothing is said
        ASSERT_EQ(responder.Shown().size(), 1u);
        EXPECT_EQ(responder.Shown()[0].text, L"Material 18.000 thick, cut 18.010 deep");
        EXPECT_EQ(responder.Shown()[0].style, 0x181u);
        EXPECT_EQ(theToolpathManager.GetCount(), 1);
    }
    // The 18 mm block of the last round and the 18.01 depth are still in force, so the same
    // question comes up and is now answered with OK.
    responder.Clear();
    responder.SetResponder([](const utMessageRecord&) { return IDOK; });
    EXPECT_NE(Build(), nullptr);
    responder.SetResponder({});
    ASSERT_EQ(responder.Shown().size(), 1u);

    // Neither a silent build, a drag tool nor a wrapped job asks.
    responder.Clear();
    EXPECT_NE(Build(false), nullptr);
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, GetJobMaterialBlock(), 40.0));
    EXPECT_NE(Build(), nullptr);
    // The wrap goes before the drag tool is tried; otherwise the silence could come from the wrap
    // and prove nothing about the tool.
    mcResetRotaryWrap();
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(0.5);
    data.SetStepover(0.2);
    tool = std::make_unique<mcDiamondDragTool>(0.5, 90.0, data);
    // The result is left unchecked on purpose of the claim here, which is about messages: the
    // check below covers the silent, the wrapped and the drag tool build together.
    Build();
    EXPECT_TRUE(responder.Shown().empty());
}

// With m_toolpathId set, a success takes the earlier toolpath's place and UUID. When nothing can
// be built, a silent build leaves the earlier toolpath alone, whereas one from the form removes it
// and says so.
TEST_F(PocketBuilder, FailedRebuildKeepsOrRemovesTheEarlierToolpath)
{
    vcCadContour* pocket = Select(Rectangle(100, 75, 100, 50));
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    settings.record.m_toolpathId = first->GetUUID();
    settings.record.m_cutDepth = 4.0;
    mcToolpath* second = Build(false);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(second->GetUUID(), settings.record.m_toolpathId);

    doc->GetSelectionList().Clear();
    Select(Rectangle(0, 0, 4, 4));
    EXPECT_EQ(Build(false), nullptr);
    // The quiet failure leaves the count at 1; the same failure from the form then brings it to 0,
    // so the order of the two calls matters.
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_TRUE(responder.Shown().empty());
    EXPECT_EQ(Build(true), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"No toolpath");
    (void)pocket;
}

// A cancel is not a failure: even from the form and with the earlier UUID set, the old toolpath
// stays and no message appears.
TEST_F(PocketBuilder, ACancelledBuildLeavesTheEarlierToolpathAndSaysNothing)
{
    Select(Rectangle(100, 75, 30, 30));
    Select(Rectangle(10, 10, 30, 30));
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    settings.record.m_toolpathId = first->GetUUID();
    // Installed before the vdProgress below is created, and after the first build, which has to
    // succeed.
    vdProgress::SetBarMaker(&CancelledBar::Make);
    {
        vdProgress progress(L"Working");
        EXPECT_EQ(BuildPocketToolpath(*doc, uiWindowPresenter(), settings.ForBuild(position, nullptr), tool.get(), nullptr,
                                      &progress, true),
                  nullptr);
        progress.Close();
    }
    // Put back before the first ASSERT, since an early return would leave the cancelled bar in
    // place for later tests.
    vdProgress::SetBarMaker(nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    // Compares pointers, which is stricter than comparing UUIDs: a replacement under the same UUID
    // would fail here.
    EXPECT_EQ(theToolpathManager.GetToolpath(0), first);
    EXPECT_TRUE(responder.Shown().empty());
}

// The settings still say 6 mm and are not passed to the rebuild. With 3 mm written into the
// toolpath's keys, a single level at -3 shows where the depth came from.
TEST_F(PocketBuilder, RecalculationRebuildsFromTheToolpathsOwnKeys)
{
    Select(Rectangle(100, 75, 100, 50));
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    // Copied rather than read later, because the rebuild may replace the object first points to.
    const UUID id = first->GetUUID();
    // Change what the keys say; the rebuild must follow them.
    first->SetDouble(L"_pkpdCutDepth", 3.0);
    ASSERT_TRUE(RebuildPocketToolpath(*doc, first, nullptr));
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    mcToolpath* rebuilt = theToolpathManager.GetToolpath(0);
    EXPECT_EQ(rebuilt->GetUUID(), id);
    EXPECT_EQ(CutOf(*rebuilt).levels, (std::set<double>{-3.0}));
}

// The toolpaths of the group of a two-tool pocket: carving first, then clearance (null when absent).
std::pair<mcToolpath*, mcToolpath*> Pair(const UUID& group)
{
    std::pair<mcToolpath*, mcToolpath*> pair{nullptr, nullptr};
    // The ToolpathType string decides the place: area clearance goes second, anything else first.
    // A later toolpath of the same kind overwrites an earlier one, so tests check the manager's
    // count separately.
    for (int i = 0; i < theToolpathManager.CountToolpathsUsing(group); ++i) {
        mcToolpath* tp = theToolpathManager.GetToolpathUsing(group, i);
        (tp->GetString(L"ToolpathType", L"") == L"AreaClearToolpath" ? pair.second : pair.first) = tp;
    }
    return pair;
}

// The pair goes to the toolpath manager as one group; the next Calculate replaces both; the depth
// question is asked only from the form.
TEST_F(PocketBuilder, TwoToolsAreHandedOverAsOnePocket)
{
    Select(Rectangle(100, 75, 40, 40));
    // The V-bit is the main tool and carves; the flat end mill goes in as the second tool and
    // clears.
    tool = VBit(1.0);
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    settings.record.m_cutDepth = 3.0;
    mcToolpath* carving = Build(true, flat.get());
    ASSERT_NE(carving, nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    ASSERT_EQ(theToolpathManager.GetCount(), 2);
    ASSERT_TRUE(carving->HasSourceUUID());
    auto [carved, cleared] = Pair(carving->GetSourceUUID());
    ASSERT_EQ(carved, carving);
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->GetName(), L"Pocket 1 (Clearance)");
    for (mcToolpath* tp : {carved, cleared})
        EXPECT_TRUE(doc->FindToolpathPreview(tp->GetUUID()));

    // The next Calculate keeps the carving toolpath's UUID and replaces both.
    const UUID carvingId = carved->GetUUID();
    // Both UUIDs are copied now, as the next build replaces the toolpaths they are read from.
    const UUID clearanceId = cleared->GetUUID();
    settings.record.m_toolpathId = carvingId;
    settings.record.m_groupId = carved->GetSourceUUID();
    mcToolpath* again = Build(true, flat.get());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 2);
    EXPECT_EQ(again->GetUUID(), carvingId);
    // The clearance does not keep its UUID as the carving does. The group must still hold one,
    // which the following check confirms.
    EXPECT_EQ(theToolpathManager.FindToolpath(clearanceId), nullptr);
    EXPECT_NE(Pair(settings.record.m_groupId).second, nullptr);

    // The depth question: asked only from the form.
    settings.record.m_toolpathId = UUID{};
    // With both ids cleared the next builds are new pockets and do not replace the pair above.
    settings.record.m_groupId = UUID{};
    // One hundredth thinner than the 3 mm cut, so the depth question is due.
    Job(mcMaterialBlock::ZSurface, 2.99);
    EXPECT_NE(Build(false, flat.get()), nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    EXPECT_EQ(Build(true, flat.get()), nullptr);
    // Cancel (the default answer) is the user's choice: nothing is said after it.
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Material 2.990 thick, cut 3.000 deep");
}

// What an incomplete pair tells: nothing carved is no toolpath; no room for the clearance is the
// carving alone and the depths it reached.
TEST_F(PocketBuilder, TwoToolPocketsWithoutClearanceOrCarvingAreTold)
{
    Select(Rectangle(100, 75, 8, 8));
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    settings.record.m_cutDepth = 3.0;
    tool = VBit(0.0);
    EXPECT_EQ(Build(true, flat.get()), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"No toolpath");

    responder.Clear();
    doc->GetSelectionList().Clear();
    // In a slot 8 mm wide the carving stops at 4.0, half the width, short of the 6.0 asked for.
    // The message names both depths.
    Select(Rectangle(10, 10, 8, 60));
    tool = VBit(1.0);
    settings.record.m_cutDepth = 6.0;
    mcToolpath* carving = Build(false, flat.get());
    ASSERT_NE(carving, nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(Pair(carving->GetSourceUUID()).second, nullptr);
    // This message appears although the build was a silent one, unlike the depth question.
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Flat 6.0 mm below carving 4.0 mm");
}
}  // namespace

// The form's model reaches the build: the draped pocket is handed over with its preview and takes
// the earlier one's place when calculated again.
TEST_F(PocketBuilder, AProjectedPocketIsHandedOverInItsPlace)
{
    // A surface with a step: 3 mm high beyond x = 150 and zero before it, so part of the pocket
    // has to rise.
    auto block = builder_job::JobModel([](double x, double) { return x > 150 ? 3.0 : 0.0; });
    model = block.get();
    settings.record.m_projectToolpath = true;
    Select(Rectangle(100, 75, 100, 50));
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0), toolpath);
    ASSERT_NE(dynamic_cast<mcContourGroupToolpath*>(toolpath), nullptr);
    EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
    // Unprojected passes lie at -3 and -6. Lifted by the 3 mm step, the upper pass comes to -3 + 3
    // = 0, a level a flat pocket lacks.
    EXPECT_EQ(CutOf(*toolpath).levels.count(0.0), 1u);  // risen over the block

    const UUID id = toolpath->GetUUID();
    settings.record.m_toolpathId = id;
    mcToolpath* again = Build();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(again->GetUUID(), id);
    EXPECT_NE(dynamic_cast<mcContourGroupToolpath*>(again), nullptr);
}

namespace {
// Counts the 3D view's showings the builders ask for.
struct ShowCountingShell : BramlexDocShell {
    int shown = 0;
    void Show3dView() override { ++shown; }
};
}  // namespace

// A build without a preview sets up the simulation and asks for the 3D view once, also when two
// toolpaths are made. With a preview it does neither.
TEST_F(PocketBuilder, WithoutA2dPreviewBothPocketsAreSeenOverTheSimulationBlock)
{
    Select(Rectangle(100, 75, 40, 40));
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    settings.record.m_cutDepth = 3.0;
    ShowCountingShell shell;
    BramlexCadDoc::SetShell(&shell);
    struct Case {
        const char* what;
        bool twoTools;
        bool createPreview;
        int shown;
    };
    for (const Case& c : {Case{"one tool, preview", false, true, 0}, Case{"one tool, no preview", false, false, 1},
                          Case{"two tools, preview", true, true, 0}, Case{"two tools, no preview", true, false, 1}}) {
        SCOPED_TRACE(c.what);
        // Clears the simulation of the round before, so HasSimulation speaks for this build alone.
        doc->ResetSimulation();
        shell.shown = 0;
        tool = c.twoTools ? VBit(1.0) : EndMill(6.0, 3.0);
        // Called directly because Build has no way to turn the preview off.
        ASSERT_NE(BuildPocketToolpath(*doc, uiWindowPresenter(), settings.ForBuild(position, model), tool.get(),
                                      c.twoTools ? flat.get() : nullptr, nullptr, c.createPreview),
                  nullptr);
        EXPECT_EQ(shell.shown, c.shown);
        EXPECT_EQ(doc->HasSimulation(), !c.createPreview);
    }
    // The shell is a local object behind a static pointer, so the pointer is cleared before the
    // object goes out of scope.
    BramlexCadDoc::SetShell(nullptr);
}

}  // namespace PocketBuilder_test
