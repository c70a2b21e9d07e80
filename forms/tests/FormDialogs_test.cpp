// The form windows from the shipped layouts, hosted in a stand-in for the main frame's toolbox
// panes: controls, data exchange with the presenters, the timer, and screenshots under Xvfb.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "drawing/vcCadPolyline.h"
#include "forms/RectangleEllipseFormDialog.h"
#include "forms/RectangleEllipseShapes.h"
#include "forms/SheetFormDialog.h"
#include "forms/tests/FormFixtures.h"
#include "forms/tests/XScreenshot.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utXPGroupBox.h"
#include "util/utLanguageBundle.h"
#include "util/utStringTable.h"

namespace {

// Until the main frame hosts task-panel forms: a frame with a toolbox pane on the left (caption
// with the form's icon, the form below) and an empty client where the views go.
class StandInToolboxFrame : public wxFrame, public utTaskPanelGroup {
public:
    explicit StandInToolboxFrame(const wxString& title)
        : wxFrame(nullptr, wxID_ANY, "Zentu", wxPoint(0, 0), wxSize(900, 840), wxDEFAULT_FRAME_STYLE, title)
    {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        m_pane = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(250, -1));
        m_pane->SetBackgroundColour(wxColour(236, 240, 246));
        auto* paneSizer = new wxBoxSizer(wxVERTICAL);
        m_caption = new wxStaticText(m_pane, wxID_ANY, title);
        m_caption->SetFont(m_caption->GetFont().Bold());
        paneSizer->Add(m_caption, 0, wxALL, 6);
        m_pane->SetSizer(paneSizer);
        sizer->Add(m_pane, 0, wxEXPAND);
        m_client = new wxPanel(this, wxID_ANY);
        m_client->SetBackgroundColour(wxColour(171, 171, 171));
        sizer->Add(m_client, 1, wxEXPAND);
        SetSizer(sizer);
        Show();
        RunEventsUntil([this] { return IsShownOnScreen(); });
    }
    ~StandInToolboxFrame() override
    {
        // Off the screen before the next test's frame takes its place there.
        Hide();
        RunEventsFor(std::chrono::milliseconds(100));
    }
    wxColour GetBackColour() const override { return wxColour(214, 223, 247); }
    wxWindow* GetPane() const { return m_pane; }
    void ShowForm(utTaskPanelDlg* form, unsigned captionId)
    {
        m_caption->SetLabel(utGetString(captionId));
        form->SetTaskPanelGroup(this);
        m_pane->GetSizer()->Add(form, 0, wxLEFT | wxRIGHT, 6);
        m_pane->Layout();
        Layout();
    }
    void SetClientColour(const wxColour& colour)
    {
        m_client->SetBackgroundColour(colour);
        m_client->Refresh();
    }

private:
    wxPanel* m_pane;
    wxPanel* m_client;
    wxStaticText* m_caption;
};

class FormWindows : public FormDocTest {
protected:
    FormWindows() : FormDocTest(true) {}
    static wxTextCtrl* Edit(wxWindow* form, int id) { return dynamic_cast<wxTextCtrl*>(form->FindWindow(id)); }
    static void Click(wxWindow* form, int id) { ClickControl(form, id); }
};

}  // namespace

TEST_F(FormWindows, RectangleFormFromItsLayoutCreatesAndEditsRectangles)
{
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new RectangleEllipseFormDialog(true);
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, dialog->GetCaptionId());
    RectangleEllipseForm& form = dialog->GetForm();
    for (int id : {1096, 1097, 1100, 1101, 1453})
        EXPECT_TRUE(Edit(dialog, id)) << id;
    ASSERT_TRUE(dialog->GetGroupBox());
    EXPECT_EQ(dialog->GetGroupBox()->GetStyle(), utXPGroupBox::StyleWindowSquareHeader);
    EXPECT_TRUE(dialog->FindImage(RectangleEllipseForm::PictureRounded));
    EXPECT_EQ(dialog->FindWindow(1)->GetLabel(), "Create");
    EXPECT_EQ(dialog->FindWindow(1069)->GetLabel(), "mm");

    // Typed values reach the presenter when Apply reads the controls.
    Edit(dialog, 1096)->ChangeValue("40");
    Edit(dialog, 1097)->ChangeValue("25");
    Edit(dialog, 1100)->ChangeValue("50");
    Edit(dialog, 1101)->ChangeValue("60");
    Click(dialog, 1094);
    Click(dialog, 1451);
    Edit(dialog, 1453)->ChangeValue("5");
    EXPECT_TRUE(dialog->FindWindow(1453)->IsEnabled());
    Click(dialog, 1);
    ASSERT_EQ(Layer().GetObjectCount(), 1);
    vcCadObject* shape = Layer().GetObjects().GetHead();
    const geBox2 box = shape->GetBounds();
    EXPECT_NEAR(box.minX, 30, 1e-9);
    EXPECT_NEAR(box.maxY, 72.5, 1e-9);
    EXPECT_EQ(shape->GetContour()->GetSpanCount(), 8);

    // Selected, the shape is read into the form and Apply changes it.
    doc->GetSelectionList().Add(shape, true, false);
    EXPECT_EQ(dialog->FindWindow(1)->GetLabel(), "Apply");
    EXPECT_EQ(Edit(dialog, 1096)->GetValue(), "40.0");
    EXPECT_EQ(form.cornerType, RectangleEllipseForm::CornerRounded);
    // Emptying a size field turns Apply off.
    Edit(dialog, 1097)->SetValue("");
    EXPECT_FALSE(dialog->FindWindow(1)->IsEnabled());
    Edit(dialog, 1097)->SetValue("25");
    EXPECT_TRUE(dialog->FindWindow(1)->IsEnabled());
    SaveScreenshot(&frame, "forms_rectangle_form.png");
}

TEST_F(FormWindows, EllipseLayoutHasNoCorners)
{
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new RectangleEllipseFormDialog(false);
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    EXPECT_EQ(dialog->GetTemplateId(), 425);
    EXPECT_FALSE(dialog->FindWindow(1453));
    EXPECT_TRUE(Edit(dialog, 1096));
}

TEST_F(FormWindows, JobSetupFormPreviewsOnItsTimerAndScalesTheDrawing)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 100, 50, 10, 0, {0, 0}, 0));
    vcCadObject* rect = Add(CreateRectangleObject(20, 10, {10, 10}, 0), false);
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new SheetFormDialog(&GetJobMaterialBlock(), SheetForm::ForJobSetupCommand());
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, SheetForm::IdsCaption);
    EXPECT_EQ(Edit(dialog, 1073)->GetValue(), "100.0");
    EXPECT_TRUE(dialog->FindImage(SheetForm::PictureSurface)->visible);
    EXPECT_FALSE(dialog->FindImage(SheetForm::PictureTable)->visible);
    // The first timer message moves the focus to the width.
    EXPECT_TRUE(RunEventsUntil([&] { return wxWindow::FindFocus() == dialog->FindWindow(1073); }, std::chrono::seconds(3)));

    dynamic_cast<wxCheckBox*>(dialog->FindWindow(1120))->SetValue(true);
    Edit(dialog, 1073)->SetValue("200");
    Edit(dialog, 1074)->SetValue("200");
    EXPECT_TRUE(RunEventsUntil([&] { return GetJobMaterialBlock().GetWidth() == 200; }, std::chrono::seconds(3)));
    EXPECT_NEAR(rect->GetBounds().maxX, 60, 1e-9);
    SaveScreenshot(&frame, "forms_job_setup_form.png");

    // The job type is flat material; the cylinder is asked for at output. The centre button puts
    // Z zero on the surface and the datum in the centre.
    auto radio = [&](int id) { return dynamic_cast<wxRadioButton*>(dialog->FindWindow(id))->GetValue(); };
    EXPECT_TRUE(radio(1576));
    EXPECT_FALSE(dialog->FindWindow(1087)->IsEnabled());
    Click(dialog, 1049);
    Click(dialog, 1090);
    ASSERT_TRUE(radio(1049));
    Click(dialog, 1579);
    EXPECT_TRUE(radio(1048));
    EXPECT_TRUE(radio(1094));
    EXPECT_TRUE(dialog->FindImage(SheetForm::PictureSurface)->visible);
    EXPECT_FALSE(dialog->FindImage(SheetForm::PictureTable)->visible);
    EXPECT_EQ(dialog->GetForm().xyDatum, mcMaterialBlock::XYCentre);
    Click(dialog, 1576);
    EXPECT_TRUE(radio(1576));
    Click(dialog, 2);
    EXPECT_NEAR(rect->GetBounds().maxX, 30, 1e-9);
    EXPECT_EQ(GetJobMaterialBlock().GetWidth(), 100);
}

TEST_F(FormWindows, NewJobFormInTheStartupToolboxThenTheWorkingLayout)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0));
    StandInToolboxFrame frame("Start a job");
    auto* dialog = new SheetFormDialog(&GetJobMaterialBlock(), SheetForm::ForNewJob());
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, SheetForm::IdsCaption);
    EXPECT_FALSE(dialog->FindWindow(1118)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(2)->IsEnabled());
    SaveScreenshot(&frame, "forms_new_job_form.png");
    Click(dialog, 1);
    EXPECT_EQ(shell.switches, std::vector<bool>{false});
    EXPECT_EQ(shell.removed, std::vector<bool>{true});
}

TEST_F(FormWindows, JobSetupSizesKeepWhatIsTypedUntilTheFieldIsLeft)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 100, 50, 10, 0, {0, 0}, 0));
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new SheetFormDialog(&GetJobMaterialBlock(), SheetForm::ForJobSetupCommand());
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, SheetForm::IdsCaption);
    // Key by key, as a person types: each key is one change of the field, and the field shows
    // just what was typed, the caret after it.
    for (const auto& [id, keys] : {std::pair{1073, "450"}, std::pair{1074, "300"}}) {
        wxTextCtrl* edit = Edit(dialog, id);
        edit->SetFocus();
        edit->SelectAll();
        std::string typed;
        for (const char* key = keys; *key; ++key) {
            edit->WriteText(wxString(*key));
            typed += *key;
            RunEventsFor(std::chrono::milliseconds(30));
            EXPECT_EQ(edit->GetValue(), typed) << id;
            EXPECT_EQ(edit->GetInsertionPoint(), static_cast<long>(typed.size())) << id;
        }
    }
    // The preview takes both sizes. (That leaving a field writes its number in the job's format
    // is seen through real keys in the program's own road test.)
    EXPECT_TRUE(RunEventsUntil([&] { return GetJobMaterialBlock().GetWidth() == 450 && GetJobMaterialBlock().GetHeight() == 300; },
                               std::chrono::seconds(3)));
    // Millimetres to inches converts both sizes.
    Click(dialog, 1075);
    EXPECT_NEAR(std::stod(Edit(dialog, 1073)->GetValue().ToStdString()), 450 / 25.4, 0.001);
    EXPECT_NEAR(std::stod(Edit(dialog, 1074)->GetValue().ToStdString()), 300 / 25.4, 0.001);
    Click(dialog, 2);
}
