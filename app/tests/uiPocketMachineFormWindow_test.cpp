// The pocket form from its shipped layout under Xvfb: the tool buttons go through the tool
// database dialog, the picture follows the clearance and the cut direction, and the pocket command
// opens it in the toolpath toolbox (or the position form first).
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/tests/ToolpathToolboxHost.h"
#include "util/utAppServices.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "forms/tests/XScreenshot.h"
#include "forms/uiFormBeep.h"
#include "document/uiFormShell.h"
#include "operations/tests/MachiningJob.h"
#include "operations/uiPocketMachineFormWindow.h"
#include "operations/uiToolChooser.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcVBitTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "operations/tests/FormHost.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utMessagePresenter.h"

namespace uiPocketMachineFormWindow_test {

namespace {
// The choice of the boundary pass, first, last or none.
constexpr int kProfilePassChoice = 1459;
// The shared form host at the size this form needs.
struct Host : FormHost {
    // Wide and tall enough for the whole form, so the screenshots show it uncut.
    Host() : FormHost(wxSize(300, 800)) {}
};

// Stepover is 40 percent of the diameter: 2.4 for the 6 mm end mill and 4.8 for the 12 mm V-bit.
mcToolData Data(double diameter)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(diameter);
    data.SetStepdown(1.0);
    data.SetStepover(0.4 * diameter);
    data.SetFeedRate(20);
    data.SetPlungeRate(5);
    data.SetSpindleSpeed(12000);
    return data;
}

// The pocket form on the job, laid out in the host as the toolbox lays it out.
uiPocketMachineFormWindow* OpenForm(MachiningJob& job, Host& host)
{
    auto* form = new uiPocketMachineFormWindow(*job.doc, 0, true);
    // EXPECT, because a function that returns a value cannot use ASSERT. The form becomes a child
    // window of the host here, which is why the tests end it with Destroy and not with delete.
    EXPECT_TRUE(form->CreateFromTemplate(&host, uiPocketMachineForm::TemplateId));
    form->SetTaskPanelGroup(&host);
    // The form has to be in the sizer before Layout for it to get a size. Pending events are then
    // run so the controls have settled before a test reads them.
    host.GetSizer()->Add(form, 0, wxALL, 6);
    host.Layout();
    RunPendingEvents();
    return form;
}

// Returns ids in the order of the form's own picture list and skips those the layout has no image
// for. Comparing the whole vector therefore also proves that no second picture is showing.
std::vector<int> VisiblePictures(uiPocketMachineFormWindow& form)
{
    std::vector<int> shown;
    for (int id : uiPocketMachineForm::Pictures)
        if (utTaskPanelDlgImage* image = form.FindImage(id); image && image->visible)
            shown.push_back(id);
    return shown;
}

wxString Label(wxWindow* form, int id) { return form->FindWindow(id)->GetLabel(); }

// A click on a check box: its mark flips and the form hears of it.
void Toggle(wxWindow* form, int id)
{
    auto* box = dynamic_cast<wxCheckBox*>(form->FindWindow(id));
    ASSERT_TRUE(box) << id;
    // SetValue changes the mark without sending an event, so the click event is built by hand and
    // carries the new state as 1 or 0.
    box->SetValue(!box->GetValue());
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetEventObject(box);
    e.SetInt(box->GetValue() ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(e);
}

// Walks the form from no tool to one tool and then two, checking at each step whether Calculate,
// control 1, is enabled and which single picture is visible.
TEST(uiPocketMachineFormWindow, OneToolThenTwoToolsWithThePictureFollowingTheChoice)
{
    const mcMaterialBlock saved = GetJobMaterialBlock();
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, 18, 0, {0, 0}, mcMaterialBlock::ZSurface));
    utScopedMessageResponder boxes;
    // Lets the name field be expected to read "Pocket 1", whatever pocket forms earlier tests
    // opened.
    uiPocketMachineForm::ResetNameCounter();
    std::vector<int> kinds;
    // Answers by the request: an edit is cancelled, a request allowing exactly two kinds gets a 6
    // mm end mill, and a longer list gets a 90 degree V-bit. The kinds are kept so the test can
    // tell which button asked.
    uiSetToolDialogRunner([&kinds](wxWindow*, const uiToolChoice& choice) -> std::unique_ptr<mcTool> {
        kinds = choice.allowedKinds;
        if (choice.editTool)
            return nullptr;
        if (kinds.size() == 2)
            return std::make_unique<mcEndMillTool>(Data(6.0));
        return std::make_unique<mcVBitTool>(90.0, Data(12.0));
    });
    MachiningJob job;
    Host host;
    uiPocketMachineFormWindow* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(form = OpenForm(job, host));

    EXPECT_FALSE(form->FindWindow(1)->IsEnabled());
    EXPECT_FALSE(form->FindWindow(uiPocketMachineForm::IdProject)->IsShown());
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(uiPocketMachineForm::IdName))->GetValue(), "Pocket 1");
    EXPECT_EQ(Label(form, uiPocketMachineForm::IdCutUnit), "mm");

    // Uncheck a remembered second tool, whatever earlier runs stored.
    auto* second = dynamic_cast<wxCheckBox*>(form->FindWindow(uiPocketMachineForm::IdUseAreaClearTool));
    ASSERT_TRUE(second);
    // The stored setting may be on or off at this point, and a blind toggle would turn it on when
    // it was off.
    if (second->GetValue())
        Toggle(form, uiPocketMachineForm::IdUseAreaClearTool);
    // Strategy and direction are clicked explicitly because the picture depends on both and the
    // form may open with remembered ones.
    ClickControl(form, uiPocketMachineForm::IdOffsets);
    ClickControl(form, uiPocketMachineForm::IdCutDirection0);
    ClickControl(form, uiPocketMachineForm::IdChooseTool);
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 0, 4, 5}));
    EXPECT_TRUE(form->FindWindow(1)->IsEnabled());
    EXPECT_EQ(VisiblePictures(*form), (std::vector<int>{292}));
    EXPECT_FALSE(form->FindWindow(uiPocketMachineForm::IdChooseSecondTool)->IsEnabled());
    SaveScreenshot(&host, "operations_pocket_form_one_tool.png");

    Toggle(form, uiPocketMachineForm::IdUseAreaClearTool);
    EXPECT_TRUE(form->GetForm().GetSettings().record.m_useAreaClearTool);
    EXPECT_TRUE(form->FindWindow(uiPocketMachineForm::IdChooseSecondTool)->IsEnabled());
    // A second tool may have been remembered, so it is cleared to show that Calculate greys
    // without one. The change goes straight to the inner form, past the window's events, so
    // UpdateControls has to be called by hand.
    form->GetForm().SetSecondTool(nullptr);
    form->UpdateControls();
    EXPECT_FALSE(form->FindWindow(1)->IsEnabled());
    ClickControl(form, uiPocketMachineForm::IdChooseSecondTool);
    // Two kinds only, which makes the runner above answer with the end mill and not the V-bit.
    EXPECT_EQ(kinds, (std::vector<int>{1, 4}));
    EXPECT_TRUE(form->FindWindow(1)->IsEnabled());
    EXPECT_EQ(Label(form, uiPocketMachineForm::IdSecondToolName), form->GetForm().GetSecondTool()->GetName());
    ClickControl(form, uiPocketMachineForm::IdRaster);
    ClickControl(form, uiPocketMachineForm::IdCutDirection1);
    form->UpdateControls();
    // The raster picture also depends on the record's type, so the expected id is picked from the
    // type the form holds now.
    const int rasterPicture = form->GetForm().GetSettings().record.m_type == 0 ? 439 : 442;
    EXPECT_EQ(VisiblePictures(*form), (std::vector<int>{rasterPicture}));
    EXPECT_TRUE(form->FindWindow(uiPocketMachineForm::IdRasterAngle)->IsEnabled());
    SaveScreenshot(&host, "operations_pocket_form_two_tools.png");
    EXPECT_TRUE(boxes.Shown().empty());

    // The runner refers to the local kinds, so it must be removed before the test returns.
    uiSetToolDialogRunner({});
    // Clear(false) only detaches the window from the sizer, leaving Destroy as the one place where
    // the form is deleted.
    host.GetSizer()->Clear(false);
    form->Destroy();
    RunPendingEvents();
    GetJobMaterialBlock() = saved;
}

// The status bar as the drawing and machining forms speak to it.
struct StatusRecorder : uiFormShell {
    // Keeps every text in order, so a test can check the latest one as well as how many were sent.
    void ShowStatusText(const std::wstring& text) override { texts.push_back(text); }
    std::vector<std::wstring> texts;
};

// Types three unusable cut depths in turn, presses Calculate anyway, and then restores the good
// value to see the form recover.
TEST(uiPocketMachineFormWindow, ANumberItCannotTakeGreysCalculateAndSaysWhy)
{
    const mcMaterialBlock saved = GetJobMaterialBlock();
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, 18, 0, {0, 0}, mcMaterialBlock::ZSurface));
    utScopedMessageResponder boxes;
    StatusRecorder status;
    uiSetFormShell(&status);
    int beeps = 0;
    // Counts beeps and ignores their arguments, so the test makes no sound.
    uiSetFormBeep([&](int, int) { ++beeps; });
    uiSetToolDialogRunner([](wxWindow*, const uiToolChoice& choice) -> std::unique_ptr<mcTool> {
        return choice.editTool ? nullptr : std::make_unique<mcEndMillTool>(Data(6.0));
    });
    MachiningJob job;
    Host host;
    uiPocketMachineFormWindow* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(form = OpenForm(job, host));
    if (auto* second = dynamic_cast<wxCheckBox*>(form->FindWindow(uiPocketMachineForm::IdUseAreaClearTool));
        second && second->GetValue())
        Toggle(form, uiPocketMachineForm::IdUseAreaClearTool);
    ClickControl(form, uiPocketMachineForm::IdOffsets);
    ClickControl(form, uiPocketMachineForm::IdChooseTool);
    wxWindow* calculate = form->FindWindow(1);
    ASSERT_TRUE(calculate->IsEnabled());
    // The manager is global and may hold toolpaths already, so the checks compare with this count
    // and not with zero.
    const int toolpaths = theToolpathManager.GetCount();
    auto* cut = dynamic_cast<wxTextCtrl*>(form->FindWindow(uiPocketMachineForm::IdCutDepth));
    ASSERT_TRUE(cut);
    const wxString was = cut->GetValue();
    const struct {
        const char* typed;
        const wchar_t* reason;
    } cases[] = {
        {"abc", L"Cut depth: \"abc\" is not a number."},
        {"", L"Cut depth: type a number."},
        {"99999999999", L"Cut depth must be at most 100,000 mm."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case replaces the whole text. The last one, 99,999,999,999, is a valid number and
        // fails only on the 100,000 mm limit.
        cut->SetValue(c.typed);  // a change event, as typing gives
        RunPendingEvents();
        EXPECT_FALSE(calculate->IsEnabled());
        ASSERT_FALSE(status.texts.empty());
        EXPECT_EQ(status.texts.back(), c.reason);
        if (std::string(c.typed) == "abc")
            SaveScreenshot(&host, "operations_pocket_form_refuses_letters.png");
        // Calculate pressed all the same (a key, or a click before the grey showed): it says why.
        status.texts.clear();
        const int beepsBefore = beeps;
        ClickControl(form, 1);
        // Compares the whole list, cleared just before the click, so the reason must be given
        // exactly once.
        EXPECT_EQ(status.texts, std::vector<std::wstring>{c.reason});
        EXPECT_EQ(beeps, beepsBefore + 1);
        EXPECT_EQ(theToolpathManager.GetCount(), toolpaths);
    }
    cut->SetValue(was);
    RunPendingEvents();
    EXPECT_TRUE(calculate->IsEnabled());
    // Going back to a good value sends an empty text, which takes the old reason off the status
    // bar.
    EXPECT_EQ(status.texts.back(), L"");
    EXPECT_TRUE(boxes.Shown().empty());

    // The dialog runner, the beep and the shell all refer to locals of this test, so each is reset
    // before they go out of scope.
    uiSetToolDialogRunner({});
    host.GetSizer()->Clear(false);
    form->Destroy();
    RunPendingEvents();
    uiSetFormBeep(nullptr);
    uiSetFormShell(nullptr);
    GetJobMaterialBlock() = saved;
}

// Opens the form by both routes: by the command, passing through the position form, and on an
// existing toolpath for editing.
TEST(uiPocketMachineFormWindow, ThePocketCommandOpensItInTheToolpathToolbox)
{
    utScopedMessageResponder boxes;
    ToolboxFrame box(wxSize(1100, 900));
    ASSERT_NO_FATAL_FAILURE(box.StartJob());
    MainFrame* frame = &box.Frame();
    // No material yet: the position form comes first and brings the pocket command back.
    auto* form = box.OpenPastThePositionForm<uiPocketMachineFormWindow>(uiPocketMachineFormWindow::CommandId);
    ASSERT_TRUE(form);
    box.ShowToolpathPane();
    SaveScreenshot(frame, "operations_pocket_form_toolbox.png");
    // The profile pass choice reads whole, inside the form.
    auto* pass = dynamic_cast<wxChoice*>(form->FindWindow(kProfilePassChoice));
    ASSERT_TRUE(pass);
    // Each entry is selected in turn so the width check is made with that entry showing. The last
    // check keeps the control's right edge within the form.
    for (unsigned i = 0; i < pass->GetCount(); ++i) {
        pass->SetSelection(static_cast<int>(i));
        EXPECT_LE(pass->GetBestSize().x, pass->GetSize().x) << pass->GetString(i);
    }
    EXPECT_LE(pass->GetRect().GetRight(), form->GetClientSize().x);
    // Control 2 closes the form, which leaves the toolbox empty for the second half of the test.
    ClickControl(form, 2);
    RunPendingEvents();
    EXPECT_FALSE(box.HasForm());

    // Editing a pocket toolpath opens the form on it (the editor the toolpath manager calls).
    auto* toolpath = new mcToolpath(L"Pocket 7", new mcEndMillTool(Data(6.0)), mcToolpathPosData(), nullptr);
    // Marks the toolpath as one made by the pocket form. The test then calls the editor function
    // directly and does not go through the manager.
    toolpath->SetString(L"EditingDialog", L"uiPocketMachineForm");
    ASSERT_TRUE(theToolpathManager.AddToolpath(toolpath));
    ASSERT_TRUE(OpenPocketForm(*GetActiveCadDoc(), toolpath));
    RunPendingEvents();
    // Fetched again because the earlier pointer belongs to the form closed above.
    form = box.Form<uiPocketMachineFormWindow>();
    ASSERT_TRUE(form);
    // The matching id shows that the form is bound to this toolpath and is not a new pocket. The
    // name field likewise shows "Pocket 7" and not a proposed name.
    EXPECT_EQ(form->GetForm().GetSettings().record.m_toolpathId, toolpath->GetUUID());
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(uiPocketMachineForm::IdName))->GetValue(), "Pocket 7");
    ClickControl(form, 2);
    RunPendingEvents();
    EXPECT_TRUE(boxes.Shown().empty());
}
}  // namespace

}  // namespace uiPocketMachineFormWindow_test
