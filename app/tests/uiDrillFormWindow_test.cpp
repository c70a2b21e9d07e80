// The drilling form from its shipped layout under Xvfb: the controls follow the tool and the peck
// flag, Calculate makes a drilling toolpath from the selection; the drilling command opens it in
// the toolpath toolbox (the position form first while the material is not set), and a drilling
// toolpath reopens in it.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/ToolpathToolboxHost.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "platform/vcKeyState.h"
#include "forms/tests/XScreenshot.h"
#include "geometry/vdContour.h"
#include "operations/uiDrillFormWindow.h"
#include "operations/uiToolChooser.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcDrillingToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "operations/tests/FormHost.h"
#include "operations/tests/MachiningJob.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utMessagePresenter.h"

namespace uiDrillFormWindow_test {

namespace {
// The shared form host at the size this form needs.
struct Host : FormHost {
    Host() : FormHost(wxSize(600, 620)) {}
};

// The tool is an end mill by type; the tests know it by its name and by its stepdown of 2.5, which
// the form uses as the peck step.
std::unique_ptr<mcTool> Drill6()
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(6);
    data.SetStepdown(2.5);
    data.SetStepover(1.5);
    data.SetFeedRate(1000);
    data.SetPlungeRate(300);
    data.SetSpindleSpeed(18000);
    data.SetName("Drill 6 mm");
    return std::make_unique<mcEndMillTool>(data);
}

void SelectSquare(BramlexCadDoc& doc, double x, double y)
{
    SelectContour(doc, Rectangle(x, y, 10, 10));
}

wxString Label(wxWindow* form, int id)
{
    auto* label = dynamic_cast<wxStaticText*>(form->FindWindow(id));
    return label ? label->GetLabel() : wxString("<none>");
}

// A missing control counts as disabled. wxWidgets also reports a control as disabled while a
// parent of it is.
bool Enabled(wxWindow* form, int id)
{
    wxWindow* w = form->FindWindow(id);
    return w && w->IsEnabled();
}

// Ctrl held: the form stays after Calculate.
struct CtrlHeld {
    // The initialiser installs the new source and keeps the old one in a single step. The
    // destructor puts it back, also when a failed ASSERT leaves the test early.
    vcKeyStateSource previous = vcSetKeyStateSource([](int key) { return key == VK_CONTROL; });
    ~CtrlHeld() { vcSetKeyStateSource(previous); }
};

// wxCheckBox::SetValue changes the box without sending an event, so the click's event is built and
// sent by hand; without it the form would not learn of the change.
void Check(wxWindow* form, int id, bool on)
{
    auto* box = dynamic_cast<wxCheckBox*>(form->FindWindow(id));
    ASSERT_TRUE(box) << id;
    box->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetEventObject(box);
    e.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(e);
}

// While this lives, choosing a tool answers at once with a new Drill6 and no dialog waits for
// input.
struct ToolRunner {
    uiToolDialogRunner previous = uiSetToolDialogRunner([](wxWindow*, const uiToolChoice&) { return Drill6(); });
    ~ToolRunner() { uiSetToolDialogRunner(previous); }
};

// Drives the form through its controls in a plain host window, with a document made here and no
// main frame. The toolpath manager, the material block and the closer are shared by the whole
// program, so the test puts them back or empties them at its end.
TEST(DrillFormWindow, ControlsFollowTheToolAndPeckFlagAndCalculateDrillsTheSelection)
{
    const mcMaterialBlock saved = GetJobMaterialBlock();
    utScopedMessageResponder boxes;
    CtrlHeld ctrl;
    ToolRunner runner;
    // The view is declared before the document so that it is destroyed after it; the document
    // holds a pointer to it.
    vcCadView view;
    BramlexCadDoc doc;
    doc.SetView(&view);
    ASSERT_NO_FATAL_FAILURE(StartNewMillimetreJob(doc));
    // The checks below count toolpaths and take the one at index 0, so the shared manager must
    // start empty.
    theToolpathManager.DeleteAll();
    SelectSquare(doc, 20, 20);
    SelectSquare(doc, 60, 20);
    {
        // The inner block ends the host's life before the toolpaths are deleted and the document
        // goes.
        Host host;
        auto* form = new uiDrillFormWindow(doc);
        int closed = 0;
        // The closer is shared by all machining forms. This one only counts, so the form survives
        // its Close button and is destroyed by hand below; the former closer is put back after
        // that click.
        const uiMachiningFormWindow::Closer previous =
            uiMachiningFormWindow::SetCloser([&closed](uiMachiningFormWindow*) { ++closed; });
        ASSERT_TRUE(form->CreateFromTemplate(&host, uiDrillForm::TemplateId));
        form->SetTaskPanelGroup(&host);
        host.GetSizer()->Add(form, 0, wxALL, 6);
        host.Layout();

        EXPECT_EQ(Label(form, uiDrillForm::IdToolName), "No tool selected");
        EXPECT_FALSE(Enabled(form, uiDrillForm::IdCalculate));
        EXPECT_FALSE(Enabled(form, uiDrillForm::IdEditTool));
        EXPECT_TRUE(Enabled(form, uiDrillForm::IdChooseTool));
        EXPECT_EQ(Label(form, uiDrillForm::IdCutUnit), "mm");

        ClickControl(form, uiDrillForm::IdChooseTool);
        EXPECT_EQ(Label(form, uiDrillForm::IdToolName), "Drill 6 mm");
        EXPECT_TRUE(Enabled(form, uiDrillForm::IdCalculate));
        EXPECT_TRUE(Enabled(form, uiDrillForm::IdEditTool));
        // Choosing a tool is not enough for the retract gap: it opens only with the peck flag, set
        // next.
        EXPECT_FALSE(Enabled(form, uiDrillForm::IdRetractGap));
        Check(form, uiDrillForm::IdPeck, true);
        EXPECT_TRUE(Enabled(form, uiDrillForm::IdRetractGap));
        // Nothing was typed for this value: it is the stepdown of the chosen tool.
        EXPECT_EQ(Label(form, uiDrillForm::IdPeckStep), "2.5 mm");

        dynamic_cast<wxTextCtrl*>(form->FindWindow(uiDrillForm::IdCutDepth))->SetValue("10");
        dynamic_cast<wxTextCtrl*>(form->FindWindow(uiDrillForm::IdRetractGap))->SetValue("1");
        dynamic_cast<wxTextCtrl*>(form->FindWindow(uiDrillForm::IdName))->SetValue("Corner holes");
        SaveScreenshot(&host, "operations_drill_form.png");
        ClickControl(form, uiDrillForm::IdCalculate);
        // Two squares are selected, but they go into one toolpath.
        ASSERT_EQ(theToolpathManager.GetCount(), 1);
        auto* toolpath = dynamic_cast<mcDrillingToolpath*>(theToolpathManager.GetToolpath(0));
        ASSERT_TRUE(toolpath);
        EXPECT_EQ(toolpath->GetName(), L"Corner holes");
        EXPECT_EQ(toolpath->GetPeckStep(), 2.5);
        // Z zero lies on the material's surface, so the typed gap of 1 comes out as a retract
        // height of 1.0.
        EXPECT_EQ(toolpath->GetRetractZ(), 1.0);
        // The form's record keeps the id of the toolpath it made. The held Ctrl keeps the form
        // open, so Calculate can be clicked again on the same record.
        EXPECT_EQ(form->GetForm().Record().m_toolpathId, toolpath->GetUUID());
        // A second Calculate replaces it.
        ClickControl(form, uiDrillForm::IdCalculate);
        EXPECT_EQ(theToolpathManager.GetCount(), 1);

        ClickControl(form, uiDrillForm::IdClose);
        EXPECT_EQ(closed, 1);
        uiMachiningFormWindow::SetCloser(previous);
        EXPECT_TRUE(boxes.Shown().empty());
        // Clear(false) takes the form out of the sizer without deleting it, so that Destroy is the
        // only call that does.
        host.GetSizer()->Clear(false);
        form->Destroy();
        RunPendingEvents();
    }
    theToolpathManager.DeleteAll();
    GetJobMaterialBlock() = saved;
}

TEST(DrillFormWindow, TheDrillingCommandAndEditingOpenItInTheToolpathToolbox)
{
    utScopedMessageResponder boxes;
    CtrlHeld ctrl;
    ToolboxFrame box;
    ASSERT_NO_FATAL_FAILURE(box.StartJob(L"holes"));
    MainFrame* frame = &box.Frame();
    // StartJob leaves earlier toolpaths in place. Emptying the manager makes the toolpath
    // calculated below the one at index 0.
    theToolpathManager.DeleteAll();

    // Without material the position form comes first, set to issue the drilling command again.
    auto* form = box.OpenPastThePositionForm<uiDrillFormWindow>(MainFrame::CmdDrilling);
    ASSERT_TRUE(form);
    box.ShowToolpathPane();
    SaveScreenshot(frame, "operations_drill_form_toolbox.png");

    // A drilling toolpath made elsewhere reopens in a new form with its values.
    SelectSquare(box.Doc(), 20, 20);
    // The values go straight into the form object, past its controls. The depth of 4 and the name
    // are looked for again after reopening.
    form->GetForm().SetTool(Drill6());
    form->GetForm().ReadControls(0.5, 4, false, 1, L"Reopened holes");
    ASSERT_TRUE(form->GetForm().Calculate());
    ClickControl(form, uiDrillForm::IdClose);
    RunPendingEvents();
    // The old form must be gone before the edit, or the form found afterwards could be the same
    // one. The pointer to it is not used again until it is set anew.
    EXPECT_FALSE(box.HasForm());
    theToolpathManager.EditToolpath(0);
    RunPendingEvents();
    form = box.Form<uiDrillFormWindow>();
    ASSERT_TRUE(form);
    auto* name = dynamic_cast<wxTextCtrl*>(form->FindWindow(uiDrillForm::IdName));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetValue(), "Reopened holes");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(uiDrillForm::IdCutDepth))->GetValue(), "4.0");
    // The reopened form carries the id of the existing toolpath, so it is tied to that one and not
    // to a new toolpath.
    EXPECT_EQ(form->GetForm().Record().m_toolpathId, theToolpathManager.GetToolpath(0)->GetUUID());
    EXPECT_EQ(Label(form, uiDrillForm::IdToolName), "Drill 6 mm");
    EXPECT_TRUE(boxes.Shown().empty());
    ClickControl(form, uiDrillForm::IdClose);
    RunPendingEvents();
}
}  // namespace

}  // namespace uiDrillFormWindow_test
