/*
 * Drives the pocket form as a user would, but without showing a dialog: the tests fill in its
 * values, give it tools, call OnCalculate and look at the toolpath manager, the messages shown and
 * the form's settings. The toolpath manager, the name counter, the job's material and the stored
 * settings are shared by the whole program, so the fixture and some tests reset or restore them.
 * Calculate either builds toolpaths and reports whether the form stays open, or refuses with one
 * message and builds nothing. The last test checks the cut itself, by measuring how much of the
 * floor the moves leave uncut.
 */
#include "operations/uiPocketMachineForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "operations/tests/MachiningFormTest.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "platform/vcKeyState.h"
#include "geometry/vdContour.h"
#include "operations/ToolpathPosForm.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "operations/uiToolChooser.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcEngravingTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcStarterTools.h"
#include "tools/mcVBitTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/tests/CutCheck.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utUuid.h"

namespace uiPocketMachineForm_test {

namespace {
// Fills in tool data in millimetres. The stepover serves for clearing too, and feed, plunge and
// spindle speed are fixed because no test here depends on them.
mcToolData Data(double diameter, double stepdown, double stepover)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(diameter);
    data.SetStepdown(stepdown);
    data.SetStepover(stepover);
    data.SetClearStepover(stepover);
    data.SetFeedRate(20);
    data.SetPlungeRate(5);
    data.SetSpindleSpeed(12000);
    return data;
}

// The default mill steps down 3 and over 2; the raster allowance expected further down, 2.0 / 5 =
// 0.4, rests on that stepover.
std::unique_ptr<mcTool> EndMill(double diameter = 6.0) { return std::make_unique<mcEndMillTool>(Data(diameter, 3.0, 2.0)); }
std::unique_ptr<mcTool> VBit(double angle = 90.0) { return std::make_unique<mcVBitTool>(angle, Data(12.0, 1.0, 0.5)); }
// A clearance tool the form's chooser offers that is tapered too.
std::unique_ptr<mcTool> Engraving(double angle)
{
    return std::make_unique<mcEngravingTool>(angle, 1.0, Data(12.0, 1.0, 0.5));
}

// Gives each test a document with a selected rectangle and a small table of message texts by id.
// Messages are compared word for word with this table, so a test that provokes a new message needs
// its id added here.
class PocketForm : public MachiningFormTest {
protected:
    PocketForm()
        : MachiningFormTest({{116, L"Working"},
                   {125, L"mm"},
                   {126, L"inches"},
                   {257, L"(No clearance tool)"},
                   {258, L"(No tool)"},
                   {276, L"Clearance %.1f, carving %.1f"},
                   {285, L"No toolpath"},
                   {353, L"Pocket %d"},
                   {696, L"No boundary left"},
                   {966, L"Too many passes"},
                   {967, L"Too many offsets"},
                   {968, L"Too many clearance passes"},
                   {969, L"The allowance grows too far"},
                   {692, L"Inlay %d"},
                   {693, L" (Clearance)"},
                   {1300, L"Not with %ls"}})
    {
        // The counter outlives a form, so without the reset the proposed names would depend on
        // which tests ran before.
        uiPocketMachineForm::ResetNameCounter();
        job.Select(Rectangle(100, 75, 60, 40));
    }
    // Opens a pocket form with known values. It reads the values back before changing them, so the
    // proposed name and the other fields stay as the form set them up.
    std::unique_ptr<uiPocketMachineForm> Form()
    {
        auto form = std::make_unique<uiPocketMachineForm>(*doc, 0);
        form->InitDialog();
        // What earlier tests left in the settings does not count here.
        PocketFormValues v = form->GetValues();
        v.cutDepth = 6.0;
        v.useAreaClearTool = false;
        v.raster = false;
        v.cutDirection = 0;
        form->SetValues(v);
        return form;
    }
};

TEST_F(PocketForm, ControlsFollowTheToolsAndTheClearance)
{
    // Built directly and without InitDialog, so that the form starts with no tool and the empty
    // state of its controls can be seen.
    uiPocketMachineForm form(*doc, 0);
    PocketFormControls c = form.UpdateControls();
    EXPECT_FALSE(c.calculate);
    EXPECT_EQ(c.toolText, L"(No tool)");
    EXPECT_FALSE(c.editTool);
    EXPECT_EQ(c.secondToolText, L"(No clearance tool)");
    EXPECT_FALSE(c.chooseSecondTool);

    form.SetTool(EndMill());
    PocketFormValues v = form.GetValues();
    // Asking for a clearance tool without having one must block Calculate again, even though the
    // carving tool is there; editing stays off too, as there is nothing to edit.
    v.useAreaClearTool = true;
    form.SetValues(v);
    c = form.UpdateControls();
    EXPECT_TRUE(c.editTool);
    EXPECT_EQ(c.secondToolText, L"(No tool)");
    EXPECT_TRUE(c.chooseSecondTool);
    EXPECT_FALSE(c.editSecondTool);
    EXPECT_FALSE(c.calculate);

    // Button 1179 picks the clearance tool from the database among end mills and engraving tools.
    std::vector<int> kinds;
    // Takes the place of the tool dialog: it notes which kinds were offered and hands back a 3 mm
    // mill for a choice, but nothing for an edit.
    uiSetToolDialogRunner([&](wxWindow*, const uiToolChoice& choice) -> std::unique_ptr<mcTool> {
        kinds = choice.allowedKinds;
        return choice.editTool ? nullptr : EndMill(3.0);
    });
    ASSERT_TRUE(form.ChooseSecondTool(nullptr));
    EXPECT_EQ(kinds, (std::vector<int>{1, 4}));
    c = form.UpdateControls();
    EXPECT_TRUE(c.calculate);
    EXPECT_TRUE(c.editSecondTool);

    struct Case {
        bool raster;
        int profileType, direction, picture;
        bool cutDirection;
    };
    // The direction can be chosen in every case but one: raster with profile type 0. With raster
    // the picture follows the profile type, without it the direction.
    for (const Case& k : {Case{true, 0, 0, 439, false}, Case{true, 1, 0, 443, true}, Case{true, 2, 1, 442, true},
                          Case{false, 0, 0, 292, true}, Case{false, 0, 1, 291, true}}) {
        // Reading the values afresh in each round carries over the clearance option set above, so
        // only the three fields of the case change.
        v = form.GetValues();
        v.raster = k.raster;
        v.profileType = k.profileType;
        v.cutDirection = k.direction;
        form.SetValues(v);
        c = form.UpdateControls();
        EXPECT_EQ(c.picture, k.picture) << k.raster << k.profileType << k.direction;
        EXPECT_EQ(c.cutDirection, k.cutDirection) << k.picture;
        EXPECT_EQ(c.rasterControls, k.raster) << k.picture;
    }
}

TEST_F(PocketForm, ValuesKeepDepthsPositiveAndRebuildTheOrder)
{
    uiPocketMachineForm form(*doc, 0);
    PocketFormValues v = form.GetValues();
    // A minus sign on a depth is dropped, -1.5 becoming 1.5. The allowance keeps its sign, because
    // a negative one enlarges the pocket and a positive one shrinks it.
    v.startDepth = -1.5;
    v.cutDepth = -6.0;
    v.allowance = -0.5;
    v.keepSelectionOrder = true;
    form.SetValues(v);
    EXPECT_EQ(form.GetSettings().record.m_startDepth, 1.5);
    EXPECT_EQ(form.GetSettings().record.m_cutDepth, 6.0);
    EXPECT_EQ(form.GetSettings().record.m_allowance, -0.5);
    // Keeping the selection order leaves 10 as the single sequencing option; switching it off
    // brings back 0, 2 and 6 behind it, in that order.
    EXPECT_EQ(form.GetSettings().sequencing.GetOptions(), (std::vector<int>{10}));
    v.keepSelectionOrder = false;
    form.SetValues(v);
    EXPECT_FALSE(form.GetSettings().record.m_useSelectionOrder);
    EXPECT_EQ(form.GetSettings().sequencing.GetOptions(), (std::vector<int>{10, 0, 2, 6}));
}

TEST_F(PocketForm, TheProposedCutDepthIsNoDeeperThanTheMaterial)
{
    // The last pocket cut 25 mm; this board is 12 mm thick.
    utWriteProfileDouble(uiPocketMachineForm::Section, L"CutDepth", 25.0);
    // GetJobMaterialBlock returns a reference to the job's own block, so a copy is taken here and
    // assigned back at the end; otherwise the 12 mm board would outlast the test.
    const mcMaterialBlock kept = GetJobMaterialBlock();
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 12, 0, {0, 0}, 0));
    // By the end of InitDialog the stored depth of 25 has been held to the thickness of the board,
    // which gives 12.
    uiPocketMachineForm form(*doc, 0);
    form.InitDialog();
    EXPECT_EQ(form.GetValues().cutDepth, 12.0);
    GetJobMaterialBlock() = kept;
}

TEST_F(PocketForm, ProposedNamesSkipThoseInUseAndGoOnPast98)
{
    // The lambda returns nothing because ASSERT_TRUE needs a void function. The toolpath is handed
    // to the manager and not deleted here.
    auto add = [](const std::wstring& name) {
        auto* tp = new mcToolpath(name, nullptr, mcToolpathPosData(), nullptr);
        ASSERT_TRUE(theToolpathManager.AddToolpath(tp));
    };
    add(L"Pocket 1");
    add(L"Pocket 2");
    // A proposal reserves nothing: the name counts as used only once a toolpath bears it, so a
    // second form proposes the same one.
    EXPECT_EQ(uiPocketMachineForm(*doc, 0).GetValues().name, L"Pocket 3");
    EXPECT_EQ(uiPocketMachineForm(*doc, 0).GetValues().name, L"Pocket 3");  // not taken yet
    // No toolpath is called Inlay, yet the number is 3: the counter is shared by the form's modes
    // and has already moved past 1 and 2.
    EXPECT_EQ(uiPocketMachineForm(*doc, 1).GetValues().name, L"Inlay 3");
    // Fills the gap up to 98, so the next free number is 99, and after that one is taken the name
    // grows to three digits.
    for (int i = 3; i <= 98; ++i)
        add(L"Pocket " + std::to_wstring(i));
    // Past 98 the counter goes on: a free name, never a taken or an empty one.
    EXPECT_EQ(uiPocketMachineForm(*doc, 0).GetValues().name, L"Pocket 99");
    EXPECT_EQ(uiPocketMachineForm(*doc, 0).GetValues().name, L"Pocket 99");
    add(L"Pocket 99");
    EXPECT_EQ(uiPocketMachineForm(*doc, 0).GetValues().name, L"Pocket 100");
}

TEST_F(PocketForm, CalculateWithCtrlTwiceKeepsOneToolpath)
{
    auto form = Form();
    form->SetTool(EndMill());
    // While Ctrl counts as held, a successful Calculate reports KeepOpen, which lets the same form
    // calculate again.
    ctrl = true;
    ASSERT_EQ(form->OnCalculate(), uiPocketMachineForm::Outcome::KeepOpen);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    const UUID id = theToolpathManager.GetToolpath(0)->GetUUID();
    // The form remembers the UUID of what it made. That is how the second Calculate replaces the
    // toolpath under the same UUID instead of adding another.
    EXPECT_EQ(form->GetSettings().record.m_toolpathId, id);
    // A typed raster allowance gives way to a fifth of the clearance tool's stepover.
    form->GetSettings().record.m_rasterAllowance = 3.0;
    ASSERT_EQ(form->OnCalculate(), uiPocketMachineForm::Outcome::KeepOpen);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0)->GetUUID(), id);
    EXPECT_DOUBLE_EQ(form->GetSettings().record.m_rasterAllowance, 0.4);
    EXPECT_TRUE(responder.Shown().empty());

    // Without Ctrl the form gives way to the simulation (the option is on by default).
    ctrl = false;
    // A fresh form remembers no toolpath, so its result is added beside the first and the count
    // rises to 2.
    auto other = Form();
    other->SetTool(EndMill());
    EXPECT_EQ(other->OnCalculate(), uiPocketMachineForm::Outcome::ShowSimulation);
    EXPECT_EQ(theToolpathManager.GetCount(), 2);
}

// A tool the chooser greys (one an older job's toolpath or default tool file brings) is refused
// with a word, as the job runner refuses it: a V-bit clears no floor.
TEST_F(PocketForm, AClearanceToolTheChooserDoesNotOfferIsRefused)
{
    auto form = Form();
    form->SetTool(VBit(90.0));
    form->SetSecondTool(VBit(120.0));
    PocketFormValues v = form->GetValues();
    // The tool is refused only when it would be used, so the option has to be on for this case.
    v.useAreaClearTool = true;
    form->SetValues(v);
    ctrl = true;
    EXPECT_EQ(form->OnCalculate(), uiPocketMachineForm::Outcome::Nothing);
    ASSERT_EQ(responder.Shown().size(), 1u);
    // The expected text is the table's message 1300 with the clearance tool's own name put in.
    EXPECT_EQ(responder.Shown()[0].text, L"Not with " + form->GetSecondTool()->GetName());
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
}

// The limits hold for the clearance tool as for the carving tool, and for the boundary the
// allowance makes as for the drawn one: Calculate at a range's end is refused at once with the
// limit's message, and builds nothing.
TEST_F(PocketForm, TheLimitsHoldForTheClearanceToolAndTheAllowance)
{
    // Each case goes past one limit. A stepdown of 0.001 in a cut 3 deep asks for 3 / 0.001 = 3000
    // clearance passes; an allowance of -100000 grows the boundary too far, and +100000 shrinks it
    // to nothing.
    const struct {
        bool twoTools;
        double clearanceStepdown, allowance;
        const wchar_t* said;
    } cases[] = {
        {true, 0.001, 0.0, L"Too many clearance passes"},
        {false, 0.0, -100000.0, L"The allowance grows too far"},
        {true, 1.0, -100000.0, L"The allowance grows too far"},
        {false, 0.0, 100000.0, L"No boundary left"},
        {true, 1.0, 100000.0, L"No boundary left"},
    };
    ctrl = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.twoTools << " " << c.clearanceStepdown << " " << c.allowance);
        auto form = Form();
        form->SetTool(c.twoTools ? VBit(90.0) : EndMill());
        // The clearance tool is set in the one-tool cases as well, but with the option off, so
        // there the refusal has to come from the carving tool's own path.
        form->SetSecondTool(std::make_unique<mcEndMillTool>(Data(6.0, c.twoTools ? c.clearanceStepdown : 3.0, 2.0)));
        PocketFormValues v = form->GetValues();
        v.useAreaClearTool = c.twoTools;
        v.cutDepth = 3.0;
        v.allowance = c.allowance;
        form->SetValues(v);
        // Cleared in each round, so that the single message counted below belongs to this case.
        responder.Clear();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(form->OnCalculate(), uiPocketMachineForm::Outcome::Nothing);
        // The time limit shows that the refusal comes from a check made beforehand and not after
        // the huge amount of work has been tried.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0);
        ASSERT_EQ(responder.Shown().size(), 1u);
        EXPECT_EQ(responder.Shown()[0].text, c.said);
        EXPECT_EQ(theToolpathManager.GetCount(), 0);
    }
}

TEST_F(PocketForm, TwoToolsCalculateWithoutArcsAndReadBackAsOnePocket)
{
    auto form = Form();
    form->SetTool(VBit(90.0));
    // 120 degrees against the carving tool's 90 is allowed but worth a word, so exactly one
    // message appears and the toolpaths are still built.
    form->SetSecondTool(Engraving(120.0));  // blunter than the carving tool: a warning, no stop
    PocketFormValues v = form->GetValues();
    v.useAreaClearTool = true;
    v.cutDepth = 2.0;
    form->SetValues(v);
    ctrl = true;
    ASSERT_EQ(form->OnCalculate(), uiPocketMachineForm::Outcome::KeepOpen);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Clearance 120.0, carving 90.0");
    EXPECT_FALSE(form->GetSettings().record.m_preserveArcs);
    ASSERT_EQ(theToolpathManager.GetCount(), 2);

    // The two toolpaths of one pocket share this group id. The loop finds the clearance one by its
    // stored type, so the test does not depend on their order in the group.
    const UUID group = form->GetSettings().record.m_groupId;
    mcToolpath* clearance = nullptr;
    for (int i = 0; i < 2; ++i)
        if (theToolpathManager.GetToolpathUsing(group, i)->GetString(L"ToolpathType", L"") == L"AreaClearToolpath")
            clearance = theToolpathManager.GetToolpathUsing(group, i);
    ASSERT_NE(clearance, nullptr);
    EXPECT_EQ(clearance->GetName(), L"Pocket 1 (Clearance)");

    uiPocketMachineForm reopened(*doc, 0);
    // Emptied first, so that the one selected object found after loading can only have been put
    // there by LoadToolpath.
    doc->GetSelectionList().Clear();
    ASSERT_TRUE(reopened.LoadToolpath(clearance));
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 1);  // the form picks the pocket's vectors
    // Loaded through its clearance half, the pocket still gets its plain name without the suffix,
    // and both tools return to their own roles.
    EXPECT_EQ(reopened.GetValues().name, L"Pocket 1");
    EXPECT_TRUE(reopened.GetValues().useAreaClearTool);
    ASSERT_TRUE(reopened.GetTool() && reopened.GetSecondTool());
    EXPECT_DOUBLE_EQ(reopened.GetTool()->GetIncludedAngle(), 90.0);
    EXPECT_DOUBLE_EQ(reopened.GetSecondTool()->GetIncludedAngle(), 120.0);
    EXPECT_EQ(reopened.GetSettings().record.m_groupId, group);

    // Recalculating the pair from its clearance toolpath keeps the carving toolpath's UUID.
    const UUID carvingId = form->GetSettings().record.m_toolpathId;
    EXPECT_EQ(reopened.GetSettings().record.m_toolpathId, carvingId);
    // Recalculating one half rebuilds the pair. The checks after it go by UUID and group rather
    // than by the old pointer, and the count of 2 shows that no toolpath was left over or doubled.
    ASSERT_TRUE(theToolpathManager.RecalculateToolpath(clearance, nullptr));
    ASSERT_EQ(theToolpathManager.GetCount(), 2);
    EXPECT_NE(theToolpathManager.FindToolpath(carvingId), nullptr);
    EXPECT_EQ(theToolpathManager.CountToolpathsUsing(group), 2);
}

TEST_F(PocketForm, OldToolpathsInInchesReadInMillimetres)
{
    auto* old = new mcToolpath(L"  Old pocket  ", EndMill().release(), mcToolpathPosData(), nullptr);
    // This flag marks the stored lengths as inches, so loading multiplies them by 25.4: 0.1
    // becomes 2.54, 0.25 becomes 6.35 and 0.01 becomes 0.254. The direction is a plain number and
    // stays 1.
    old->SetBool(L"InMM", false);
    old->SetDouble(L"StartDepth", 0.1);
    old->SetDouble(L"CutDepth", 0.25);
    old->SetDouble(L"Allowance", 0.01);
    old->SetInt(L"CutDirection", 1);
    ASSERT_TRUE(theToolpathManager.AddToolpath(old));
    uiPocketMachineForm form(*doc, 0);
    ASSERT_TRUE(form.LoadToolpath(old));
    const PocketFormValues v = form.GetValues();
    // The blanks round the stored name are trimmed on loading.
    EXPECT_EQ(v.name, L"Old pocket");
    EXPECT_NEAR(v.startDepth, 2.54, 1e-9);
    EXPECT_NEAR(v.cutDepth, 6.35, 1e-9);
    EXPECT_NEAR(v.allowance, 0.254, 1e-9);
    EXPECT_EQ(v.cutDirection, 1);
    EXPECT_EQ(form.GetSettings().record.m_toolpathId, old->GetUUID());
}

TEST_F(PocketForm, CalculateWithoutADocumentLeavesTheToolpathsAlone)
{
    auto form = Form();
    form->SetTool(EndMill());
    ctrl = true;
    ASSERT_EQ(form->OnCalculate(), uiPocketMachineForm::Outcome::KeepOpen);
    mcToolpath* kept = theToolpathManager.GetToolpath(0);
    // The form was built on this document and now outlives it. Calculate has to notice that before
    // it touches the document or removes the toolpath it would replace.
    doc.reset();
    EXPECT_EQ(form->OnCalculate(), uiPocketMachineForm::Outcome::Nothing);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    // Comparing the pointer as well as the count proves that the old toolpath was left in place
    // and not rebuilt.
    EXPECT_EQ(theToolpathManager.GetToolpath(0), kept);
    EXPECT_EQ(kept->GetName(), L"Pocket 1");
}
}  // namespace

// A 60 x 60 rounded rectangle (corner radius 5, drawn either way round) pocketed 3 deep with the
// starter database's 6 mm end mill: the rings reach the middle. Before, three rings came out and a
// 38 x 38 block in the middle stayed uncut.
TEST_F(PocketForm, RoundedRectangleIsClearedToTheMiddle)
{
    mcToolList starter = mcMakeStarterTools();
    const auto mill = std::find_if(starter.begin(), starter.end(), [](const std::unique_ptr<mcTool>& t) {
        return std::string(t->GetToolData().GetName()) == "End Mill (6 mm)";
    });
    // The mill is looked up by name, so a renamed starter tool stops the test here instead of
    // dereferencing the end of the list.
    ASSERT_NE(mill, starter.end());
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        // Both rounds start without toolpaths or a selection, or the second would pocket two
        // outlines and count two results.
        theToolpathManager.DeleteAll();
        doc->GetSelectionList().Clear();
        vdContour* outline = offset_shapes::RoundedSquare(100, 70, 60, 5, reversed);
        vdContourGroup walls(true);
        // The outline itself goes to the job, so the check measures against its own copy of the
        // walls.
        walls.AddContour(outline->Clone());
        job.Select(outline);
        auto form = Form();
        // Cloned because the form takes over the tool it is given, and the second round needs the
        // same mill again.
        form->SetTool((*mill)->Clone(true));
        PocketFormValues v = form->GetValues();
        v.cutDepth = 3.0;
        form->SetValues(v);
        ctrl = true;
        ASSERT_EQ(form->OnCalculate(), uiPocketMachineForm::Outcome::KeepOpen);
        ASSERT_EQ(theToolpathManager.GetCount(), 1);
        const auto moves = cut_check::Pieces(*theToolpathManager.GetToolpath(0));
        const auto coverage = cut_check::UncutFloor(walls, cut_check::FloorPieces(moves), 3.0, 0.1);
        // The floor is 3600 less about 21 for the rounded corners, so 0.0005 of it allows under 2
        // square millimetres. An uncut block of 38 x 38 would be 1444, some 40 percent.
        EXPECT_LT(coverage.UncutShare(), 0.0005) << coverage.uncutArea << " uncut";
        // The centre of a 6 mm mill must stay its radius of 3 away from the walls; 0.002 is left
        // for rounding.
        EXPECT_GE(cut_check::DistanceFromVectors(moves, walls, 0.05).least, 3.0 - 0.002);
        EXPECT_TRUE(responder.Shown().empty());
    }
}

}  // namespace uiPocketMachineForm_test
