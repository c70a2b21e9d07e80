/*
 * Runs uiDrillForm as a plain object, without creating its window: tests give it a tool, depths
 * and a selection, call Calculate, and then look at its record, the global toolpath manager and
 * the document's previews. The form also reads process-wide state, so the fixture swaps in its own
 * material, tool dialog, key state and settings name before each test. Ctrl decides whether a form
 * keeps its toolpath or hands over to the simulation. The last tests follow the stored defaults
 * and the tool database from one form to the next.
 */
#include "operations/uiDrillForm.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/BramlexApp.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "platform/vcKeyState.h"
#include "geometry/vdContour.h"
#include "operations/ToolpathPosForm.h"
#include "operations/tests/MachiningJob.h"
#include "operations/uiDefaultToolFile.h"
#include "operations/uiProfileMachineForm.h"
#include "operations/uiToolChooser.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMachineList.h"
#include "tools/mcToolDatabaseFile.h"
#include "tools/mcToolType.h"
#include "tools/mcVBitTool.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcDrillingToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/tests/utTempFolder.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utAppDataFolder.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utUuid.h"

namespace uiDrillForm_test {

namespace {
// Stepover follows the diameter, so 6 gives 1.5. A diameter of 0 is accepted here and gives a
// stepover of 0, which is how one test gets a tool that Calculate refuses.
std::unique_ptr<mcTool> EndMill(double diameter, double stepdown, const char* name = "End Mill 6")
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(diameter);
    data.SetStepdown(stepdown);
    data.SetStepover(diameter / 4);
    data.SetFeedRate(1000);
    data.SetPlungeRate(300);
    data.SetSpindleSpeed(18000);
    data.SetName(name);
    return std::make_unique<mcEndMillTool>(data);
}

// Fixture that replaces the string table with a handful of known texts, so expectations can be
// written literally, and holds the earlier global state for the destructor to put back.
class DrillForm : public ::testing::Test {
protected:
    DrillForm()
        : strings({{102, L"Nothing selected"},
                   {125, L"mm"},
                   {127, L"Material %ls thick, holes %ls deep"},
                   {258, L"No tool selected"},
                   {260, L"Not this kind"},
                   {285, L"No toolpath"},
                   {356, L"Drilling %d"},
                   {435, L"No centre"}})
    {
        // A copy by value, taken before the lines below change the job's material in place.
        saved = GetJobMaterialBlock();
        GetJobMaterialBlock().SetMetric(true);
        GetBramlexApp().LoadUnitLabels();
        doc = std::make_unique<BramlexCadDoc>();
        doc->OnNewDocument();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a constructor.
        EXPECT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, 18, 0, {0, 0}, mcMaterialBlock::ZSurface));
        GlobalToolpathPosData().m_safeZGap = 5.0;
        // The manager and the name counter outlive a test. Left as they were, toolpaths from an
        // earlier test could already hold "Drilling 1" and shift the proposed names.
        theToolpathManager.DeleteAll();
        uiDrillForm::ResetNameCounter();
        previousRunner = uiSetToolDialogRunner({});
        // Reads ctrl at the moment of the call, so a test can press or release the key between two
        // calculations on one form. Every other key reads as up. The lambda captures this, so the
        // destructor has to replace it before the fixture is gone.
        previousKeys = vcSetKeyStateSource([this](int key) { return key == VK_CONTROL && ctrl; });
        // A settings file and a defaults folder of the test's own.
        static int run = 0;
        // The process id keeps parallel runs apart and the static counter keeps tests within one
        // process apart: the second fixture of process 4211 uses "DrillFormTest4211_2".
        utSetProfileName(L"DrillFormTest" + std::to_wstring(::getpid()) + L"_" + std::to_wstring(++run));
        utCreateAppDataFolder();
        std::filesystem::create_directories(utFsPath(utGetToolpathDefaultsFolder()));
        // Without this file the form starts with no tool. Removing a file that does not exist is
        // not an error.
        std::filesystem::remove(utFsPath(uiDefaultToolFile::PathOf(uiDefaultToolFile::DrillingFileName)));
    }
    // Toolpaths are deleted while the document is still alive, since their previews are looked up
    // in it. The material is restored by assignment into the same global object.
    ~DrillForm() override
    {
        uiSetToolDialogRunner(previousRunner);
        vcSetKeyStateSource(previousKeys);
        theToolpathManager.DeleteAll();
        doc.reset();
        GetJobMaterialBlock() = saved;
        std::filesystem::remove(utFsPath(utGetProfilePath()));
    }
    // Selects a shape that has a centre to drill at, unlike the open line used for the failing
    // rebuild.
    void SelectSquare(double x, double y)
    {
        SelectContour(*doc, Rectangle(x, y, 10, 10));
    }

    utScopedStrings strings;
    utScopedMessageResponder responder;
    mcMaterialBlock saved;
    std::unique_ptr<BramlexCadDoc> doc;
    uiToolDialogRunner previousRunner;
    vcKeyStateSource previousKeys;
    // Up by default, so a test that wants Calculate to keep the toolpath in the form must set this
    // first.
    bool ctrl = false;
};
}  // namespace

// A proposed name is not reserved: constructing a form twice gives the same name, and only a
// toolpath added to the manager uses it up.
TEST_F(DrillForm, ProposesTheFirstFreeNamePast98)
{
    EXPECT_EQ(uiDrillForm(*doc).Record().m_toolpathName, L"Drilling 1");
    EXPECT_EQ(uiDrillForm(*doc).Record().m_toolpathName, L"Drilling 1");  // not taken yet
    auto add = [](int n) {
        auto* tp = new mcDrillingToolpath();
        tp->SetName(L"Drilling " + std::to_wstring(n));
        theToolpathManager.AddToolpath(tp);
    };
    add(1);
    add(2);
    EXPECT_EQ(uiDrillForm(*doc).Record().m_toolpathName, L"Drilling 3");
    // 1 and 2 are in already, so after this loop 98 names are taken and the next free one is 99.
    for (int n = 3; n <= 98; ++n)
        add(n);
    // Past 98 the counter goes on: a free name, never a taken or an empty one.
    EXPECT_EQ(uiDrillForm(*doc).Record().m_toolpathName, L"Drilling 99");
    EXPECT_EQ(uiDrillForm(*doc).Record().m_toolpathName, L"Drilling 99");
    add(99);
    EXPECT_EQ(uiDrillForm(*doc).Record().m_toolpathName, L"Drilling 100");
}

// Follows one form from no tool to a tool with pecking on, then feeds it typed values of either
// sign.
TEST_F(DrillForm, ControlsFollowTheToolAndThePeckFlag)
{
    uiDrillForm form(*doc);
    uiDrillForm::ControlState s = form.GetControlState();
    EXPECT_FALSE(s.toolName);
    EXPECT_TRUE(s.chooseTool);
    EXPECT_FALSE(s.editTool);
    EXPECT_FALSE(s.peckControls);
    EXPECT_FALSE(s.calculate);
    EXPECT_EQ(form.ToolNameText(), L"No tool selected");
    // With no tool there is no step to show, and the text is a single space, not an empty string.
    EXPECT_EQ(form.PeckStepText(), L" ");
    EXPECT_EQ(form.SafeZText(), L"5.0 mm");
    EXPECT_EQ(form.HomeText(), L"X:0.00 Y:0.00 Z:20.00");

    auto tool = EndMill(6, 2.5);
    tool->GetToolData().SetGroupPath(L"Metric/End Mills");
    form.SetTool(std::move(tool));
    form.SetPeck(true);
    // The state is a snapshot held by value, so it has to be fetched again after the tool and the
    // peck flag change.
    s = form.GetControlState();
    EXPECT_TRUE(s.toolName && s.editTool && s.peckControls && s.calculate);
    EXPECT_EQ(form.ToolNameText(), form.GetTool()->GetName());
    EXPECT_EQ(form.ToolTipText(), L"Metric/End Mills");
    EXPECT_EQ(form.PeckStepText(), L"2.5 mm");
    // Starts at a value no depth would have, which shows that this overload of GetTool writes the
    // record's cut depth, 7, into its argument as well as returning the tool.
    double cut = -1;
    form.Record().m_cutDepth = 7;
    EXPECT_EQ(form.GetTool(cut), form.GetTool());
    EXPECT_EQ(cut, 7.0);

    // Depths are taken as sizes, the retract gap as typed; the ordering is fixed.
    form.ReadControls(-1.5, -8, false, -2, L"Holes");
    EXPECT_EQ(form.Record().m_startDepth, 1.5);
    EXPECT_EQ(form.Record().m_cutDepth, 8.0);
    EXPECT_EQ(form.Record().m_retractGap, -2.0);
    // The false given to ReadControls overrides the earlier SetPeck(true).
    EXPECT_FALSE(form.Record().m_peckDrill);
    EXPECT_EQ(form.Record().m_toolpathName, L"Holes");
    // The count and the four different numbers below together pin the set: nothing is missing and
    // nothing extra is offered.
    EXPECT_EQ(form.Sequencing().GetOptions().size(), 4u);
    for (int option : {10, 0, 2, 6})
        EXPECT_TRUE(form.Sequencing().HasOption(option)) << option;
}

TEST_F(DrillForm, ToolIsChosenAndEditedThroughTheToolDialog)
{
    std::vector<uiToolChoice> asked;
    std::unique_ptr<mcTool> answer;
    // Moving from answer leaves it empty, so a later call with no new answer set returns null,
    // which the form takes as Cancel. Each request is copied into asked for checking afterwards.
    uiSetToolDialogRunner([&](wxWindow*, const uiToolChoice& choice) {
        asked.push_back(choice);
        return std::move(answer);
    });
    uiDrillForm form(*doc);
    // Editing needs a tool. Without one the call returns false before the dialog runner is
    // reached, so asked stays empty.
    EXPECT_FALSE(form.EditTool(nullptr));  // nothing to edit
    EXPECT_TRUE(asked.empty());

    answer = EndMill(6, 2, "Chosen");
    ASSERT_TRUE(form.ChooseTool(nullptr));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].allowedKinds, (std::vector<int>{1, 2, 3, 0, 4, 5, 6}));
    EXPECT_EQ(asked[0].editTool, nullptr);
    EXPECT_EQ(asked[0].preselect, nullptr);
    EXPECT_TRUE(asked[0].geometryEditable);
    EXPECT_TRUE(asked[0].stepdownShown);
    EXPECT_EQ(asked[0].disallowedText, L"Not this kind");
    // Kept only for its address. The edit below replaces the form's tool, so chosen is compared
    // but not read through after that.
    const mcTool* chosen = form.GetTool();
    EXPECT_EQ(chosen->GetName(), L"Chosen");

    answer = EndMill(8, 2, "Edited");
    ASSERT_TRUE(form.EditTool(nullptr));
    EXPECT_EQ(asked[1].editTool, chosen);
    // Editing locks the geometry, while choosing left it open.
    EXPECT_FALSE(asked[1].geometryEditable);
    EXPECT_EQ(form.GetTool()->GetName(), L"Edited");

    // Cancel keeps the tool; browsing preselects it.
    const mcTool* kept = form.GetTool();
    // answer was emptied by the edit above, so this third request acts as a Cancel.
    EXPECT_FALSE(form.ChooseTool(nullptr));
    EXPECT_EQ(asked[2].preselect, kept);
    EXPECT_EQ(form.GetTool(), kept);
}

// Covers both ends of Calculate: with Ctrl the form stays bound to its toolpath through the
// record's id, and without it the simulation callback runs and the record is left unbound.
TEST_F(DrillForm, CalculateKeepsTheToolpathWithCtrlAndHandsItOverWithout)
{
    SelectSquare(10, 10);
    int shown = 0;
    uiDrillForm form(*doc);
    form.SetShowSimulation([&](mcToolpath*) { ++shown; });
    form.SetTool(EndMill(6, 2));
    form.ReadControls(0, 6, true, 1, L"Holes");

    ctrl = true;
    mcToolpath* first = form.Calculate();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(form.Record().m_toolpathId, first->GetUUID());
    // The working state must have ended by the time Calculate returns.
    EXPECT_FALSE(GetBramlexApp().IsWorking());
    // The next Calculate replaces it in its place.
    mcToolpath* second = form.Calculate();
    // first is not read again from here, because the recalculation puts another toolpath in its
    // place. The count staying at 1 shows that nothing was added.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(second->GetUUID(), form.Record().m_toolpathId);

    // Without Ctrl the simulation takes over; a new form makes a new toolpath.
    ctrl = false;
    // A new form has no toolpath id, so its Calculate adds a toolpath instead of replacing the one
    // already there, and the count goes from 1 to 2.
    uiDrillForm other(*doc);
    other.SetShowSimulation([&](mcToolpath*) { ++shown; });
    other.SetTool(EndMill(6, 2));
    other.ReadControls(0, 6, false, 1, L"More");
    ASSERT_NE(other.Calculate(), nullptr);
    EXPECT_EQ(shown, 1);
    // After the hand-over the record holds no id, so this form no longer points at the toolpath it
    // made.
    EXPECT_TRUE(utIsNilUuid(other.Record().m_toolpathId));
    EXPECT_EQ(theToolpathManager.GetCount(), 2);
    EXPECT_TRUE(responder.Shown().empty());
}

// Three kinds of failure with different results: a missing or bad tool adds nothing, an empty
// selection keeps the toolpath but drops its preview, and vectors that cannot be drilled remove
// the toolpath too.
TEST_F(DrillForm, CalculateStopsOnABadToolAndAFailedRebuildRemovesThePreview)
{
    SelectSquare(10, 10);
    uiDrillForm form(*doc);
    EXPECT_EQ(form.Calculate(), nullptr);  // no tool
    form.SetTool(EndMill(0, 2));
    EXPECT_EQ(form.Calculate(), nullptr);
    // The responder has collected messages since the test began, so one message for both failed
    // calls means they did not each raise one.
    EXPECT_EQ(responder.Shown().size(), 1u);  // the tool's own check
    EXPECT_EQ(theToolpathManager.GetCount(), 0);

    form.SetTool(EndMill(6, 2));
    ctrl = true;
    mcToolpath* tp = form.Calculate();
    ASSERT_NE(tp, nullptr);
    // Copied out because the toolpath itself is replaced and later removed, while the preview is
    // still looked up by this id.
    const UUID id = tp->GetUUID();
    EXPECT_TRUE(doc->FindToolpathPreview(id));
    // Nothing selected: the toolpath stays, its preview goes with the failed Calculate.
    doc->DeselectAll();
    responder.Clear();
    EXPECT_EQ(form.Calculate(), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_FALSE(doc->FindToolpathPreview(id));
    // Vectors without a centre: the interactive rebuild removes it.
    SelectSquare(10, 10);
    // The record still holds the id after the failure, so a good selection brings the preview back
    // under the same id.
    ASSERT_NE(form.Calculate(), nullptr);
    EXPECT_TRUE(doc->FindToolpathPreview(id));
    doc->DeselectAll();
    // An open path of two segments in line, from X 0 to 10 to 30, which gives the form no centre
    // to drill.
    auto* line = new vdContour(1, 0.001);
    line->MoveTo(0, 0);
    line->LineTo(10, 0);
    line->LineTo(30, 0);
    auto* object = new vcCadContour(line);
    doc->GetLayers().GetActiveLayer()->AddObject(object, true);
    doc->GetSelectionList().Add(object, true, false);
    EXPECT_EQ(form.Calculate(), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    EXPECT_FALSE(doc->FindToolpathPreview(id));
}

TEST_F(DrillForm, ValuesAndToolAreRememberedForTheNextForm)
{
    // The inner scope ends the first form before the next opens, so what the next one shows comes
    // from stored values and not from a form still alive.
    SelectSquare(10, 10);
    {
        uiDrillForm form(*doc);
        form.Init();
        EXPECT_EQ(form.Record().m_cutDepth, 1.0);  // nothing remembered yet
        EXPECT_EQ(form.GetTool(), nullptr);
        form.SetTool(EndMill(5, 1.5, "Remembered"));
        form.ReadControls(0, 4.5, true, 2.5, L"Holes");
        ctrl = true;
        ASSERT_NE(form.Calculate(), nullptr);
    }
    uiDrillForm next(*doc);
    next.Init();
    EXPECT_EQ(next.Record().m_cutDepth, 4.5);
    EXPECT_TRUE(next.Record().m_peckDrill);
    EXPECT_EQ(next.Record().m_retractGap, 2.5);
    ASSERT_NE(next.GetTool(), nullptr);
    EXPECT_EQ(next.GetTool()->GetName(), L"Remembered");

    // A form opened on a toolpath takes its values and loads no defaults.
    mcToolpath* tp = theToolpathManager.GetToolpath(0);
    uiDrillForm editing(*doc);
    // Emptied first, so the count of 1 below can only come from LoadToolpath selecting the
    // vectors.
    doc->DeselectAll();
    ASSERT_TRUE(editing.LoadToolpath(tp));
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 1);  // the form picks the toolpath's vectors
    editing.Init();
    EXPECT_EQ(editing.Record().m_toolpathId, tp->GetUUID());
    // The toolpath's own name, not a newly proposed "Drilling" number, even though Init runs after
    // LoadToolpath.
    EXPECT_EQ(editing.Record().m_toolpathName, L"Holes");
    EXPECT_EQ(editing.Record().m_cutDepth, 4.5);
    EXPECT_NE(editing.GetTool(), nullptr);
    EXPECT_FALSE(editing.LoadToolpath(nullptr));
}

// Each form proposes the tool of its own defaults file, never the tool another operation used
// last, and only a tool its operation takes; the tool as the database now holds it (an edit
// applied there keeps the entry's identity). The drilling form's chooser opens on a drill.
TEST_F(DrillForm, FormsProposeTheirOwnToolAsTheDatabaseNowHoldsIt)
{
    // The program's tool database in a data folder of the test's own.
    utTempFolder data;
    GetMachineList().Initialise(nullptr, 0, data.WPath());
    // The lambda returns nothing because ASSERT_TRUE needs a void function.
    const auto save = [](const wchar_t* file, int version, std::vector<const mcTool*> tools) {
        ASSERT_TRUE(uiDefaultToolFile::Save(uiDefaultToolFile::PathOf(file), version, tools));
    };
    auto profileMill = EndMill(6, 2, "Profile mill");
    // The V-bit copies the mill's data and changes only the name, so the name tells which defaults
    // file a form read.
    mcToolData vData = profileMill->GetToolData();
    vData.SetName("Engraving V-bit");
    const mcVBitTool vbit(60, vData);
    save(uiDefaultToolFile::ProfileFileName, 1, {profileMill.get()});
    // A quick engraving since, and a drilling file holding a tool drilling does not take.
    save(uiDefaultToolFile::QuickEngraveFileName, 1, {&vbit});
    mcDiamondDragTool drag(0.1, 120, vData);
    save(uiDefaultToolFile::DrillingFileName, 1, {&drag});
    {
        uiProfileMachineForm profile(*doc, nullptr, 0);
        profile.Open();
        ASSERT_NE(profile.GetTool(), nullptr);
        EXPECT_EQ(profile.GetTool()->GetName(), L"Profile mill");
        uiDrillForm drilling(*doc);
        drilling.Init();
        // The diamond drag tool in the drilling file is refused, and the form does not fall back
        // on the profile or engraving tool.
        EXPECT_EQ(drilling.GetTool(), nullptr);
        // Its chooser, without a tool of its own, asks for a drill first.
        int preferred = -1;
        // Records the preferred kind and returns no tool, so ChooseTool reports false as it does
        // for Cancel.
        uiSetToolDialogRunner([&preferred](wxWindow*, const uiToolChoice& choice) {
            preferred = choice.preferredKind;
            return std::unique_ptr<mcTool>();
        });
        EXPECT_FALSE(drilling.ChooseTool(nullptr));
        EXPECT_EQ(preferred, mcToolDrill);
    }

    // The profile's mill edited in the database (its feed, its pass depth) and the database's
    // other entries: the next profile form shows the edited values, and one open meanwhile
    // takes them when told the database changed.
    uiProfileMachineForm open(*doc, nullptr, 0);
    open.Open();
    // Nothing has changed in the database yet, so there is nothing to take and the answer is
    // false.
    EXPECT_FALSE(open.RereadTool());
    const std::wstring database = GetMachineList().GetToolDatabasePath();
    ASSERT_FALSE(database.empty());
    std::filesystem::create_directories(utFsPath(database).parent_path());
    // Cloned from the mill saved in the profile defaults, not built anew, so the entry can still
    // be matched to it. Only the feed, 1000 to 2000, and the stepdown, 2 to 1.5, differ.
    std::unique_ptr<mcTool> edited = profileMill->Clone(true);
    edited->GetToolData().SetFeedRate(2000);
    edited->GetToolData().SetStepdown(1.5);
    mcToolList entries;
    // Placed ahead of the edited mill, so a form that simply took the first entry would show
    // "Another" and fail.
    entries.push_back(EndMill(3, 1, "Another"));
    entries.push_back(std::move(edited));
    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(entries, database));
    {
        uiProfileMachineForm profile(*doc, nullptr, 0);
        profile.Open();
        ASSERT_NE(profile.GetTool(), nullptr);
        EXPECT_EQ(profile.GetTool()->GetName(), L"Profile mill");
        EXPECT_DOUBLE_EQ(profile.GetTool()->GetToolData().GetFeedRate(), 2000);
        EXPECT_DOUBLE_EQ(profile.GetTool()->GetToolData().GetStepdown(), 1.5);
    }
    // The open form takes the new values and reports a change once. The second call below finds
    // its tool already up to date and returns false.
    EXPECT_TRUE(open.RereadTool());
    ASSERT_NE(open.GetTool(), nullptr);
    EXPECT_DOUBLE_EQ(open.GetTool()->GetToolData().GetFeedRate(), 2000);
    EXPECT_FALSE(open.RereadTool());
    std::filesystem::remove(utFsPath(database));
    EXPECT_TRUE(responder.Shown().empty());
}

}  // namespace uiDrillForm_test
