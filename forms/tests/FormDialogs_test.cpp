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
#include <wx/tooltip.h>

#include "drawing/vcCadPolyline.h"
#include "forms/CCircleFormDialog.h"
#include "forms/JoinFormDialog.h"
#include "forms/uiArcFormDialog.h"
#include "forms/uiPolylineFormDialog.h"
#include "forms/RectangleEllipseFormDialog.h"
#include "drawing/RectangleEllipseShapes.h"
#include "forms/SheetFormDialog.h"
#include "forms/tests/FormFixtures.h"
#include "forms/uiFormBeep.h"
#include "forms/tests/XScreenshot.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utXPGroupBox.h"
#include "util/controls/utLanguageBundle.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

namespace {

// Until the main frame hosts task-panel forms: a frame with a toolbox pane on the left (caption
// with the form's icon, the form below) and an empty client where the views go.
class StandInToolboxFrame : public wxFrame, public utTaskPanelGroup {
public:
    // The title given here becomes the window's name and the first caption of the pane; the text
    // in the title bar is fixed. The constructor returns after waiting for the frame to be on
    // screen, since the tests move the focus and take pictures, and both need a shown window.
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
        // Hiding takes effect on the screen through the event loop, so the queued events are run
        // before the frame is destroyed.
        RunPendingEvents();
    }
    wxColour GetBackColour() const override { return wxColour(214, 223, 247); }
    wxWindow* GetPane() const { return m_pane; }
    // The form must already have been created with GetPane() as its parent, because a sizer lays
    // out only children of its own window. The caption is looked up in the string table by its id.
    // The form is added below what the pane already holds and nothing is taken out, so a frame is
    // meant for one form.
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
    // Child windows belong to their parent in wxWidgets and go with it, so these plain pointers
    // are not deleted here.
    wxPanel* m_pane;
    wxPanel* m_client;
    wxStaticText* m_caption;
};

class FormWindows : public FormDocTest {
protected:
    FormWindows() : FormDocTest(true) {}
    // Gives null both when the id is missing and when the control is not a text field, so a check
    // of the result covers presence and kind at once.
    static wxTextCtrl* Edit(wxWindow* form, int id) { return dynamic_cast<wxTextCtrl*>(form->FindWindow(id)); }
    static void Click(wxWindow* form, int id) { ClickControl(form, id); }
};

// Key by key over the field's selected text, as a person types: each key is one change of the
// field, and the form hears of it before the next.
void TypeOver(wxTextCtrl* edit, const wxString& keys)
{
    edit->SetFocus();
    // Only the first key replaces the selected text; the later ones go in at the caret. Typing 450
    // therefore gives the form 4, then 45, then 450.
    edit->SelectAll();
    for (const wxUniChar key : keys) {
        edit->WriteText(wxString(key));
        RunPendingEvents();
    }
}
}  // namespace

TEST_F(FormWindows, RectangleFormFromItsLayoutCreatesAndEditsRectangles)
{
    StandInToolboxFrame frame("Drawing");
    // Create makes the dialog a child of the pane, which destroys it together with the frame. The
    // frame is a local of the test, so the dialog is gone before the fixture's document.
    auto* dialog = new RectangleEllipseFormDialog(*doc, true);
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
    // ChangeValue sends no text event, unlike SetValue. The form cannot have followed these values
    // while they were entered, so a right result proves that the click on 1 reads the fields.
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
    // The typed position is the centre here: 50 - 40 / 2 = 30 for the left edge and 60 + 25 / 2 =
    // 72.5 for the top.
    EXPECT_NEAR(box.minX, 30, 1e-9);
    EXPECT_NEAR(box.maxY, 72.5, 1e-9);
    // Four sides and four rounded corners make the 8 spans; plain corners would leave 4.
    EXPECT_EQ(shape->GetContour()->GetSpanCount(), 8);

    // Selected, the shape is read into the form and Apply changes it.
    doc->GetSelectionList().Add(shape, true, false);
    // Nothing was clicked: adding the shape to the selection is enough for the form to change its
    // button and fill its fields. The width was typed as 40 and comes back in the form's own
    // format as 40.0.
    EXPECT_EQ(dialog->FindWindow(1)->GetLabel(), "Apply");
    EXPECT_EQ(Edit(dialog, 1096)->GetValue(), "40.0");
    EXPECT_EQ(form.cornerType, RectangleEllipseForm::CornerRounded);
    // Emptying a size field turns Apply off.
    Edit(dialog, 1097)->SetValue("");
    // SetValue sends the text event, so the button follows the field at once, without a click or a
    // wait.
    EXPECT_FALSE(dialog->FindWindow(1)->IsEnabled());
    Edit(dialog, 1097)->SetValue("25");
    EXPECT_TRUE(dialog->FindWindow(1)->IsEnabled());
    SaveScreenshot(&frame, "forms_rectangle_form.png");
}

TEST_F(FormWindows, EllipseLayoutHasNoCorners)
{
    StandInToolboxFrame frame("Drawing");
    // The second argument picks the layout: false loads 425, which lacks the corner size field
    // 1453 that the rectangle's layout has.
    auto* dialog = new RectangleEllipseFormDialog(*doc, false);
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    EXPECT_EQ(dialog->GetTemplateId(), 425);
    EXPECT_FALSE(dialog->FindWindow(1453));
    EXPECT_TRUE(Edit(dialog, 1096));
}

TEST_F(FormWindows, JobSetupFormPreviewsOnItsTimerAndScalesTheDrawing)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 100, 50, 10, 0, {0, 0}, 0));
    // The rectangle reaches from 10 to 10 + 20 = 30 in x; the checks of its right edge below start
    // from that 30.
    vcCadObject* rect = Add(CreateRectangleObject(20, 10, {10, 10}, 0), false);
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new SheetFormDialog(doc.get(), &GetJobMaterialBlock(), SheetForm::ForJobSetupCommand());
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, SheetForm::IdsCaption);
    EXPECT_EQ(Edit(dialog, 1073)->GetValue(), "100.0");
    EXPECT_TRUE(dialog->FindImage(SheetForm::PictureSurface)->visible);
    EXPECT_FALSE(dialog->FindImage(SheetForm::PictureTable)->visible);
    // The first timer message moves the focus to the width.
    EXPECT_TRUE(RunEventsUntil([&] { return wxWindow::FindFocus() == dialog->FindWindow(1073); }, std::chrono::seconds(3)));

    // SetValue on a check box sends no event, so the form has to find the tick by reading the box
    // itself. It is set before the sizes, so that it already holds when the preview takes them.
    dynamic_cast<wxCheckBox*>(dialog->FindWindow(1120))->SetValue(true);
    Edit(dialog, 1073)->SetValue("200");
    Edit(dialog, 1074)->SetValue("200");
    EXPECT_TRUE(RunEventsUntil([&] { return GetJobMaterialBlock().GetWidth() == 200; }, std::chrono::seconds(3)));
    // The width went from 100 to 200, a factor of 2, so the right edge moves from 30 to 60. This
    // happens while the form is still open, before any OK.
    EXPECT_NEAR(rect->GetBounds().maxX, 60, 1e-9);
    SaveScreenshot(&frame, "forms_job_setup_form.png");

    // The job type is flat material; the cylinder is asked for at output. The centre button puts
    // Z zero on the surface and the datum in the centre.
    auto radio = [&](int id) { return dynamic_cast<wxRadioButton*>(dialog->FindWindow(id))->GetValue(); };
    EXPECT_TRUE(radio(1576));
    EXPECT_FALSE(dialog->FindWindow(1087)->IsEnabled());
    // These two clicks first move the choices away from what the centre button should set. Without
    // them the checks after it could pass although the button did nothing.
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
    // Button 2 takes the preview back in both places: the right edge returns from 60 to 30 and the
    // block's width from 200 to 100.
    EXPECT_NEAR(rect->GetBounds().maxX, 30, 1e-9);
    EXPECT_EQ(GetJobMaterialBlock().GetWidth(), 100);
}

TEST_F(FormWindows, NewJobFormInTheStartupToolboxThenTheWorkingLayout)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0));
    StandInToolboxFrame frame("Start a job");
    auto* dialog = new SheetFormDialog(doc.get(), &GetJobMaterialBlock(), SheetForm::ForNewJob());
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, SheetForm::IdsCaption);
    EXPECT_FALSE(dialog->FindWindow(1118)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(2)->IsEnabled());
    SaveScreenshot(&frame, "forms_new_job_form.png");
    Click(dialog, 1);
    // The fixture's shell records the calls. The whole lists are compared, so one click must bring
    // exactly one switch and one removal, and a repeated call would fail.
    EXPECT_EQ(shell.switches, std::vector<bool>{false});
    EXPECT_EQ(shell.removed, std::vector<bool>{true});
}

TEST_F(FormWindows, JobSetupSizesKeepWhatIsTypedUntilTheFieldIsLeft)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 100, 50, 10, 0, {0, 0}, 0));
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new SheetFormDialog(doc.get(), &GetJobMaterialBlock(), SheetForm::ForJobSetupCommand());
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
            RunPendingEvents();
            // Checked after each key, because a form that wrote its own format back would turn the
            // first 4 into 4.0 and the next key would land in the wrong place.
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
    // 450 / 25.4 is about 17.717 and 300 / 25.4 about 11.811. The tolerance leaves room for the
    // digits that the field's text rounds away.
    EXPECT_NEAR(std::stod(Edit(dialog, 1073)->GetValue().ToStdString()), 450 / 25.4, 0.001);
    EXPECT_NEAR(std::stod(Edit(dialog, 1074)->GetValue().ToStdString()), 300 / 25.4, 0.001);
    // The preview has already changed the job's block, which is reached through a global function
    // and not owned by this test, so the form is cancelled and not just dropped.
    Click(dialog, 2);
}

TEST_F(FormWindows, LeavingAJobSetupSizeWritesItsNumberButKeepsARefusedTextAsTyped)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 100, 50, 10, 0, {0, 0}, 0));
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new SheetFormDialog(doc.get(), &GetJobMaterialBlock(), SheetForm::ForJobSetupCommand());
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, SheetForm::IdsCaption);
    // Each case holds the keys, the text expected once the field is left, and the reason shown. An
    // empty reason means that the number is accepted.
    const struct {
        const char* typed;
        const char* left;
        const wchar_t* reason;
    } cases[] = {{"450", "450.0", L""},
                 {"abc", "abc", L"Width: \"abc\" is not a number."},
                 {"12abc", "12abc", L"Width: \"12abc\" is not a number."}};
    wxTextCtrl* width = Edit(dialog, 1073);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        shell.statusTexts.clear();
        TypeOver(width, c.typed);
        // Text written by the program does not count as an edit, so the mark that real keys would
        // leave is set by hand.
        width->MarkDirty();
        // The event is handed to the field directly and the focus itself stays, so the result does
        // not depend on how the window system moves it.
        wxFocusEvent leave(wxEVT_KILL_FOCUS, 1073);
        width->GetEventHandler()->ProcessEvent(leave);
        RunPendingEvents();
        EXPECT_EQ(width->GetValue(), c.left);
        // No status text at all counts the same as an empty one, so the accepted number passes
        // whether the form stays silent or clears the line.
        EXPECT_EQ(shell.statusTexts.empty() ? std::wstring() : shell.statusTexts.back(), c.reason);
        EXPECT_EQ(dialog->FindWindow(1)->IsEnabled(), *c.reason == 0);
    }
    Click(dialog, 2);
}

TEST_F(FormWindows, JobSetupSizesItCannotTakeGreyOkAndSayWhy)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 100, 50, 10, 0, {0, 0}, 0));
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new SheetFormDialog(doc.get(), &GetJobMaterialBlock(), SheetForm::ForJobSetupCommand());
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, SheetForm::IdsCaption);
    // A height of 0 is taken (OK keeps the block's height); the block is never changed by a
    // value that greys OK.
    const struct {
        int field;
        const char* typed;
        const wchar_t* reason;
    } cases[] = {
        {1073, "-20", L"The material's width must be greater than 0."},
        {1073, "0", L"The material's width must be greater than 0."},
        {1074, "-5", L"The material's height must be greater than 0."},
        {1050, "-18", L"The material's thickness must be greater than 0."},
        {1050, "0", L"The material's thickness must be greater than 0."},
        {1074, "0", L"The material's height must be greater than 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        wxTextCtrl* edit = Edit(dialog, c.field);
        // Typed back at the end of the round, so that the next case starts from sizes the form
        // accepts and only its own field can be at fault.
        const wxString was = edit->GetValue();
        shell.statusTexts.clear();
        TypeOver(edit, c.typed);
        const bool refused = *c.reason != 0;
        EXPECT_EQ(dialog->FindWindow(1)->IsEnabled(), !refused);
        // A lone minus sign on the way asks for a number first.
        ASSERT_FALSE(shell.statusTexts.empty());
        // Only the last text counts, since each key is judged by itself: -20 is heard as a lone
        // minus sign, then -2, then -20.
        EXPECT_EQ(shell.statusTexts.back(), c.reason);
        // Also under the sizes, where the first new job (no status bar) shows it.
        const wxWindow* beside = dialog->FindWindow(1991);
        ASSERT_NE(beside, nullptr);
        EXPECT_TRUE(beside->IsShown());
        // Only the beginning is compared, because a label may break its lines to fit. The first 20
        // characters are enough to tell the fields apart: for the width they are exactly "The
        // material's width".
        EXPECT_EQ(beside->GetLabel().ToStdWstring().find(std::wstring(c.reason).substr(0, 20)), 0u);
        // The live preview leaves the block as it was.
        RunEventsFor(std::chrono::milliseconds(400));
        if (c.field == 1050 && refused)
            SaveScreenshot(&frame, "forms_job_setup_thickness_refused.png");
        // The block still has the width and thickness given by Define. A fixed 400 ms is used
        // because an absent change offers no condition to wait for; it gives the timer time to
        // run.
        EXPECT_EQ(GetJobMaterialBlock().GetWidth(), 100);
        EXPECT_EQ(GetJobMaterialBlock().GetThickness(), 10);
        // A value it can take clears the reason.
        TypeOver(edit, was);
        EXPECT_TRUE(dialog->FindWindow(1)->IsEnabled());
        if (refused) {
            EXPECT_EQ(shell.statusTexts.back(), L"");
        }
        EXPECT_FALSE(beside->IsShown());
    }
    Click(dialog, 2);
}

TEST_F(FormWindows, JoinFormCountsTheSelectionAndJoinsIt)
{
    // Written before the dialog is made, because the form takes its starting tolerance from the
    // profile.
    utWriteProfileDouble(L"JoinVectors", L"ToleranceInMM", 0.01);
    // Two lines on the x axis with a gap of 10.005 - 10 = 0.005 between them. The tolerances below
    // lie on both sides of it: 0.01 and 0.02 close the gap, 0.001 does not.
    for (auto [x0, x1] : {std::pair{0.0, 10.0}, {10.005, 20.0}}) {
        auto* c = new vdContour(-1, 0.001);
        c->MoveTo(x0, 0.0);
        c->LineTo(x1, 0.0);
        Add(new vcCadContour(c), true);
    }
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new JoinFormDialog(*doc);
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, JoinForm::IdsCaption);
    EXPECT_EQ(Edit(dialog, 1014)->GetValue(), "0.01");
    EXPECT_EQ(dialog->FindWindow(1124)->GetLabel(), "2");
    EXPECT_EQ(dialog->FindWindow(1129)->GetLabel(), "0");
    // The lines would become one contour that is still open, as its outer ends at 0 and 20 stay
    // apart.
    EXPECT_EQ(dialog->FindWindow(1130)->GetLabel(), "1");
    EXPECT_EQ(dialog->FindWindow(1125)->GetLabel(), "0");
    EXPECT_EQ(dialog->FindWindow(1069)->GetLabel(), "mm");
    EXPECT_TRUE(dialog->FindWindow(1)->IsEnabled());
    SaveScreenshot(&frame, "forms_join_form.png");

    // A gap too small to close counts what stays open; nothing typed empties the counts.
    Edit(dialog, 1014)->SetValue("0.001");
    EXPECT_EQ(dialog->FindWindow(1130)->GetLabel(), "2");
    // With nothing to join at this tolerance, Apply is off although the field holds a valid
    // number.
    EXPECT_FALSE(dialog->FindWindow(1)->IsEnabled());
    Edit(dialog, 1014)->SetValue("");
    EXPECT_EQ(dialog->FindWindow(1124)->GetLabel(), "");
    EXPECT_FALSE(dialog->FindWindow(1)->IsEnabled());
    // The field keeps what was typed while the counts follow it.
    Edit(dialog, 1014)->SetValue("0.02");
    EXPECT_EQ(Edit(dialog, 1014)->GetValue(), "0.02");
    Click(dialog, 1);
    EXPECT_EQ(Layer().GetObjectCount(), 1);
}

TEST_F(FormWindows, CircleFormTakesARadiusOrADiameter)
{
    // Both values are set first, so that the form does not start with what an earlier circle form
    // left in the profile.
    utWriteProfileInt(L"uiCircleForm", L"UseDiameter", 0);
    utWriteProfileDouble(L"uiCircleForm", L"Radius", 5.0);
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new CCircleFormDialog(*doc);
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, CCircleForm::IdsCaption);
    EXPECT_EQ(dialog->FindWindow(1011)->GetLabel(), "R:");
    EXPECT_EQ(dialog->FindWindow(1)->GetLabel(), "Create");
    EXPECT_TRUE(dialog->FindImage(CCircleForm::PictureDiameter));

    // Switching to diameters shows the same circle's diameter; typing one keeps what was typed.
    Click(dialog, 1010);
    EXPECT_EQ(dialog->FindWindow(1011)->GetLabel(), "D:");
    EXPECT_EQ(Edit(dialog, 1008)->GetValue(), "10.0");
    Edit(dialog, 1008)->SetValue("30");
    EXPECT_EQ(Edit(dialog, 1008)->GetValue(), "30");
    // The form stores the radius, so a typed diameter of 30 becomes 15. The left edge of the
    // circle created below follows from it: 100 - 15 = 85.
    EXPECT_NEAR(dialog->GetForm().radius, 15, 1e-12);
    Edit(dialog, 1006)->ChangeValue("100");
    Edit(dialog, 1007)->ChangeValue("50");
    Click(dialog, 1);
    ASSERT_EQ(Layer().GetObjectCount(), 1);
    EXPECT_NEAR(Layer().GetObjects().GetHead()->GetBounds().minX, 85, 1e-9);
    Edit(dialog, 1008)->SetValue("0");
    EXPECT_FALSE(dialog->FindWindow(1)->IsEnabled());
    Edit(dialog, 1008)->SetValue("30");
    SaveScreenshot(&frame, "forms_circle_form.png");
    Click(dialog, 1009);
}

TEST_F(FormWindows, CircleFormSaysWhyItRefusesATypedNumber)
{
    utWriteProfileInt(L"uiCircleForm", L"UseDiameter", 0);
    utWriteProfileDouble(L"uiCircleForm", L"Radius", 5.0);
    int beeps = 0;
    uiSetFormBeep([&](int, int) { ++beeps; });
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new CCircleFormDialog(*doc);
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, CCircleForm::IdsCaption);
    wxWindow* create = dialog->FindWindow(1);
    ASSERT_TRUE(create->IsEnabled());
    const auto type = [&](int id, const wxString& keys) { TypeOver(Edit(dialog, id), keys); };
    // The texts are refused on different grounds: letters, a number above the upper limit, a zero,
    // an unfinished calculation and a number below the lower limit. The calculation 10/2 is not
    // quietly taken as 5.
    const struct {
        int field;
        const char* typed;
        const wchar_t* reason;
    } cases[] = {
        {1008, "abc", L"Radius: \"abc\" is not a number."},
        {1008, "99999999999", L"Radius must be at most 100,000 mm."},
        {1008, "-0", L"Radius must be above 0 mm."},
        {1008, "10/2", L"Radius: \"10/2\" is a calculation. Type = at its end to work it out."},
        {1006, "12q", L"Centre X: \"12q\" is not a number."},
        {1007, "-2000000", L"Centre Y must be at least -1,000,000 mm."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        const wxString was = Edit(dialog, c.field)->GetValue();
        shell.statusTexts.clear();
        type(c.field, c.typed);
        EXPECT_FALSE(create->IsEnabled());
        ASSERT_FALSE(shell.statusTexts.empty());
        // The last text is the one that counts, as the first keys may still be accepted: five
        // nines give 99,999, and only the sixth passes the limit of 100,000.
        EXPECT_EQ(shell.statusTexts.back(), c.reason);
        // Beside the field: its tooltip says the same.
        ASSERT_NE(Edit(dialog, c.field)->GetToolTip(), nullptr);
        EXPECT_EQ(Edit(dialog, c.field)->GetToolTip()->GetTip().ToStdWstring(), c.reason);
        if (c.field == 1008 && std::string(c.typed) == "abc")
            SaveScreenshot(&frame, "forms_circle_refuses_letters.png");
        // A click of the circle tool applies the form: it beeps, says why and makes nothing.
        const int beepsBefore = beeps;
        shell.statusTexts.clear();
        // Called on the form itself, because button 1 is disabled at this point and would not let
        // the refusal be reached.
        dialog->GetForm().ApplyValues(true);
        EXPECT_EQ(beeps, beepsBefore + 1);
        // The whole list is compared, so the reason must be given once and no other text may come
        // with it.
        EXPECT_EQ(shell.statusTexts, std::vector<std::wstring>{c.reason});
        EXPECT_EQ(Layer().GetObjectCount(), 0);
        // A number it takes clears the reason and the mark.
        type(c.field, was);
        EXPECT_TRUE(create->IsEnabled());
        EXPECT_EQ(shell.statusTexts.back(), L"");
        EXPECT_EQ(Edit(dialog, c.field)->GetToolTip(), nullptr);
    }
    type(1008, "5");
    EXPECT_TRUE(create->IsEnabled());
    Click(dialog, 1);
    // The count was 0 after each refusal, so this one circle comes from the click, and the form
    // still works after all the refused texts.
    EXPECT_EQ(Layer().GetObjectCount(), 1);
    // The beep function refers to the local counter, so it is removed while the counter still
    // exists.
    uiSetFormBeep(nullptr);
    Click(dialog, 2);
}

TEST_F(FormWindows, ArcFormTakesTheTypedHeightOfTheFocusedField)
{
    // The stored mode decides which field is open for typing: with 1 it is 1097, while 1008 only
    // shows a result.
    utWriteProfileInt(L"uiArcForm", L"Mode", 1);
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new uiArcFormDialog(*doc);
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, uiArcForm::IdsCaption);
    uiArcForm& form = dialog->GetForm();
    EXPECT_TRUE(dialog->FindWindow(1097)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(1008)->IsEnabled());
    form.SetStartPoint({0, 0});
    form.SetEndPoint({10, 0});
    Edit(dialog, 1097)->SetFocus();
    // The form treats the field with the focus as the one being typed into, and the focus arrives
    // through events. Without this wait the value could be set too early and be rewritten.
    RunEventsUntil([&] { return wxWindow::FindFocus() == dialog->FindWindow(1097); });
    Edit(dialog, 1097)->SetValue("-2.0711");
    EXPECT_EQ(Edit(dialog, 1097)->GetValue(), "-2.0711") << "the field being typed into keeps its text";
    // The chord is 10 long, so the bulge is the height over half of it: 2.0711 / 5 = 0.41422,
    // within the tolerance. That is a quarter circle, whose radius is 5 / sin 45° = 7.071. A
    // negative height gives a positive bulge here, and the radius is shown with a minus sign.
    EXPECT_NEAR(form.bulge, 0.41421, 2e-5);
    EXPECT_EQ(Edit(dialog, 1008)->GetValue(), "-7.071");
    Click(dialog, 1);
    ASSERT_EQ(Layer().GetObjectCount(), 1);
    SaveScreenshot(&frame, "forms_arc_form.png");
}

TEST_F(FormWindows, PolylineFormAddsTypedPointsToTheToolsPolyline)
{
    StandInToolboxFrame frame("Drawing");
    auto* dialog = new uiPolylineFormDialog(*doc);
    ASSERT_TRUE(dialog->Create(frame.GetPane()));
    frame.ShowForm(dialog, uiPolylineForm::IdsCaption);
    uiPolylineForm& form = dialog->GetForm();
    ASSERT_TRUE(form.IsToolActive());
    EXPECT_TRUE(dialog->FindWindow(1513)->IsEnabled());
    // An angle and a length need a point to start from, so at first only the absolute pair is
    // open. Button 1134 stays off until a whole point has been typed.
    EXPECT_FALSE(dialog->FindWindow(1005)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(1134)->IsEnabled());
    // Waits for the focus before setting the text, because the form follows the field being typed
    // into when it chooses between the absolute pair and the angle and length.
    auto typeInto = [&](int id, const char* text) {
        Edit(dialog, id)->SetFocus();
        RunEventsUntil([&] { return wxWindow::FindFocus() == dialog->FindWindow(id); });
        Edit(dialog, id)->SetValue(text);
    };
    typeInto(1513, "10");
    typeInto(1514, "10");
    EXPECT_EQ(form.mode, uiPolylineForm::ModeAbsolute);
    EXPECT_EQ(Edit(dialog, 1513)->GetValue(), "10");
    ASSERT_TRUE(dialog->FindWindow(1134)->IsEnabled());
    Click(dialog, 1134);
    EXPECT_EQ(form.GetLastPoint(), gePoint2(10, 10));
    typeInto(1005, "270");
    EXPECT_EQ(Edit(dialog, 1513)->GetValue(), "") << "only the chosen pair shows values";
    typeInto(1204, "5");
    Click(dialog, 1134);
    // From (10, 10), a length of 5 at 270 degrees goes straight down: 10 - 5 = 5.
    EXPECT_NEAR(form.GetLastPoint().y, 5, 1e-9);
    typeInto(1005, "400");
    EXPECT_FALSE(dialog->FindWindow(1134)->IsEnabled());
    // The polyline stands at (10, 5), so a move to (0, 5) runs straight left, which 1524 shows as
    // 180.0.
    form.SetLastPoint({0, 5}, nullptr);
    EXPECT_EQ(dialog->FindWindow(1524)->GetLabel(), "180.0");
    SaveScreenshot(&frame, "forms_polyline_form.png");
    Click(dialog, 1135);
    // All the points went into a single polyline, so 1135 leaves one object and not one for each
    // span.
    EXPECT_EQ(Layer().GetObjectCount(), 1);
}
