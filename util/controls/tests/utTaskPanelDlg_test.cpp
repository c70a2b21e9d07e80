/*
 * Drives a task panel form and its group box, partly by direct calls and partly by simulated keys
 * and clicks, and checks accelerators, Escape, colours, pictures and picture commands. TestForm
 * builds a small form by hand; its accelerators post commands to the main window, where CommandLog
 * collects them. Posted commands and simulated input arrive only when events run, so such checks
 * come after RunPendingEvents or RunEventsUntil. The last test draws a utXPGroupBox straight into
 * a bitmap.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <vector>

#include "util/utAppServices.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelButton.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utXPGroupBox.h"

namespace {
// The two picture ids differ in where TestForm puts them: 150 lies inside the group box, 199
// outside it.
enum { IdLabel = 1100, IdInGroupLabel = 1101, IdEdit = 1102, IdButton = 1103, IdPictureIn = 150, IdPictureOut = 199, IdCommand = 1200 };

// A form whose controls are created in code; a cancel is counted in cancels instead of closing
// anything.
class TestForm : public utTaskPanelDlg {
public:
    explicit TestForm(wxWindow* parent)
    {
        Create(parent);
        SetSize(0, 0, 300, 300);
        box = new utXPGroupBox(this, wxID_ANY, "Depths", wxPoint(10, 100), wxSize(280, 150));
        new wxStaticText(this, IdLabel, "Start depth", wxPoint(10, 10));
        // The box covers x 10 to 289 and y 100 to 249, so this label at (20, 140) lies in it while
        // the one at (10, 10) does not.
        new wxStaticText(this, IdInGroupLabel, "Cut depth", wxPoint(20, 140));
        edit = new wxTextCtrl(this, IdEdit, "", wxPoint(120, 10), wxSize(100, -1));
        button = new utTaskPanelButton(this, IdButton, "Apply", wxPoint(10, 50));
        new wxStaticBitmap(this, IdPictureIn, wxBitmap(40, 20), wxPoint(30, 180), wxSize(40, 20));
        new wxStaticBitmap(this, IdPictureOut, wxBitmap(90, 16), wxPoint(120, 60), wxSize(90, 16));
        new wxButton(this, IdCommand, "Hidden target", wxPoint(200, 270));
        // Called by hand, and last, so that every control exists when the form sets itself up.
        OnInitDialog();
    }
    wxString GetToolTipText(int id) override { return wxString::Format("Tip %d", id); }
    void OnCancel() override { ++cancels; }

    utXPGroupBox* box;
    wxTextCtrl* edit;
    utTaskPanelButton* button;
    int cancels = 0;
};

class BlueGroup : public utTaskPanelGroup {
public:
    wxColour GetBackColour() const override { return wxColour(0, 0, 200); }
};

// Records the commands the main window receives.
struct CommandLog {
    explicit CommandLog(wxWindow* frame)
    {
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { ids.push_back(e.GetId()); });
    }
    std::vector<int> ids;
};
}  // namespace

TEST(utTaskPanelDlg, AcceleratorsPostCommandsToTheMainWindow)
{
    StandInFrame frame;
    CommandLog log(&frame);
    TestForm form(&frame);
    // The flags here are Ctrl, then Shift, while TranslateKey takes Shift first: the 2001 entry is
    // Ctrl+Z and the 2003 entry Ctrl+Shift+Z.
    form.AddAccelerator('Z', true, false, 2001);
    form.AddAccelerator('Z', true, false, 2002);  // same keys: never reached
    form.AddAccelerator('Z', true, true, 2003);

    struct Case {
        int key;
        bool shift, ctrl;
        bool consumed;
    } cases[] = {
        {'Z', false, true, true},
        {'Z', true, true, true},
        {'Z', false, false, false},
        {'Y', false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(form.TranslateKey(c.key, c.shift, c.ctrl), c.consumed) << char(c.key) << c.shift << c.ctrl;
    RunPendingEvents();
    // Of the four keys only Ctrl+Z and Ctrl+Shift+Z post a command; plain Z and Ctrl+Y are not
    // consumed.
    EXPECT_EQ(log.ids, (std::vector<int>{2001, 2003}));

    // Typed for real, with the focus in the form's edit field.
    log.ids.clear();
    form.edit->SetFocus();
    RunPendingEvents();
    ASSERT_TRUE(PointerOverForKeys(form.edit));
    wxUIActionSimulator sim;
    sim.Char('z', wxMOD_CONTROL);
    EXPECT_TRUE(RunEventsUntil([&] { return !log.ids.empty(); }, std::chrono::seconds(2)));
    EXPECT_EQ(log.ids, (std::vector<int>{2001}));
}

TEST(utTaskPanelDlg, WithoutAMainWindowNoAcceleratorFires)
{
    // A plain frame does not count as the main window, so the registered Ctrl+Z has no receiver
    // and must not be consumed.
    wxFrame* host = new wxFrame(nullptr, wxID_ANY, "host");
    TestForm form(host);
    form.AddAccelerator('Z', true, false, 2001);
    EXPECT_FALSE(form.TranslateKey('Z', false, true));
    // Destroy of a frame only queues it for deletion, so the form on the stack goes before its
    // parent.
    host->Destroy();
}

TEST(utTaskPanelDlg, EscapeIsSwallowedWhileWorkingAndNeverClosesTheForm)
{
    StandInFrame frame;
    TestForm form(&frame);
    SetAppWorking(true);
    EXPECT_TRUE(form.TranslateKey(WXK_ESCAPE, false, false));
    SetAppWorking(false);
    // When nothing is working the key is not consumed, so the Escape typed below travels on to
    // OnCancel.
    EXPECT_FALSE(form.TranslateKey(WXK_ESCAPE, false, false));
    form.edit->SetFocus();
    RunPendingEvents();
    ASSERT_TRUE(PointerOverForKeys(form.edit));
    wxUIActionSimulator sim;
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(RunEventsUntil([&] { return form.cancels == 1; }, std::chrono::seconds(2)));
    EXPECT_TRUE(form.IsShown());
}

TEST(utTaskPanelDlg, BackgroundFollowsTheGroupAndTheGroupBoxes)
{
    StandInFrame frame;
    TestForm form(&frame);
    EXPECT_EQ(form.GetPanelColour(), wxColour(255, 0, 0));  // no group yet
    EXPECT_EQ(form.GetGroupBackColour(), *wxWHITE);
    BlueGroup group;
    form.SetTaskPanelGroup(&group);
    EXPECT_EQ(form.GetPanelColour(), wxColour(0, 0, 200));
    // The label outside the box follows the group at once; the one inside takes the box's second
    // colour below.
    EXPECT_EQ(form.FindWindow(IdLabel)->GetBackgroundColour(), wxColour(0, 0, 200));
    form.box->SetBackgroundColours(wxColour(220, 220, 220), wxColour(240, 250, 240));
    EXPECT_EQ(form.FindWindow(IdInGroupLabel)->GetBackgroundColour(), wxColour(240, 250, 240));
    // A colour set on the form itself wins over the group's blue.
    form.SetBackgroundColour(wxColour(10, 20, 30));
    EXPECT_EQ(form.GetPanelColour(), wxColour(10, 20, 30));
}

TEST(utTaskPanelDlg, PicturesAreTakenFromTheBitmapStatics)
{
    StandInFrame frame;
    TestForm form(&frame);
    ASSERT_EQ(form.GetImages().size(), 2u);
    utTaskPanelDlgImage* in = form.FindImage(IdPictureIn);
    utTaskPanelDlgImage* out = form.FindImage(IdPictureOut);
    ASSERT_TRUE(in && out);
    EXPECT_TRUE(in->insideGroupBox);
    EXPECT_FALSE(out->insideGroupBox);
    EXPECT_TRUE(out->image.IsOk());  // picture 199 of the bundle
    EXPECT_FALSE(form.FindWindow(IdPictureOut)->IsShown());  // the form draws it now

    // The answer tells whether anything changed: hiding it again or naming an unknown id gives
    // false.
    EXPECT_TRUE(form.ShowImage(IdPictureOut, false));
    EXPECT_FALSE(form.ShowImage(IdPictureOut, false));
    EXPECT_FALSE(form.ShowImage(4242, true));
    // A hidden picture keeps its tooltip.
    EXPECT_EQ(form.StaticAt(out->rect.GetPosition() + wxPoint(5, 5)), IdPictureOut);
    EXPECT_EQ(form.GetToolTipText(form.StaticAt(out->rect.GetPosition())), "Tip 199");

    EXPECT_TRUE(form.MoveImage(IdPictureIn, 5, -3));
    // The offsets are added to the place the static had: (30, 180) moved by (5, -3).
    EXPECT_EQ(in->rect.GetPosition(), wxPoint(35, 177));
    EXPECT_FALSE(form.MoveImage(4242, 1, 1));
}

TEST(utTaskPanelDlg, AnchoredPicturesFollowTheirWindow)
{
    StandInFrame frame;
    TestForm form(&frame);
    utTaskPanelDlgImage* out = form.FindImage(IdPictureOut);
    const wxRect b = form.button->GetRect();
    ASSERT_TRUE(form.AnchorImage(IdPictureOut, form.button, utTaskPanelDlgImage::AnchorRight));
    // GetRight is the last pixel inside the button, so +1 gives the first one beyond it, from
    // which the picture's distance is measured.
    EXPECT_EQ(out->anchorDx, out->rect.x - (b.GetRight() + 1));
    const wxRect before = out->rect;
    form.button->Move(b.x + 30, b.y + 7);
    form.RepositionImages();
    EXPECT_EQ(out->rect.x, before.x + 30);
    EXPECT_EQ(out->rect.GetBottom(), before.GetBottom() + 7);
    EXPECT_EQ(out->rect.GetSize(), before.GetSize());
    EXPECT_FALSE(form.AnchorImage(4242, form.button, 1));
}

TEST(utTaskPanelDlg, ClickingAPictureSendsItsCommand)
{
    StandInFrame frame;
    TestForm form(&frame);
    frame.Layout();
    int clicked = 0;
    form.Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        if (e.GetId() == IdCommand)
            ++clicked;
    });
    ASSERT_TRUE(form.SetImageCommand(IdPictureOut, IdCommand));
    RunPendingEvents();
    const wxRect r = form.FindImage(IdPictureOut)->rect;
    wxUIActionSimulator sim;
    // The picture's rectangle is in the form's client coordinates, while the simulator wants a
    // place on the screen.
    sim.MouseMove(form.ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)));
    RunPendingEvents();
    sim.MouseClick();
    EXPECT_TRUE(RunEventsUntil([&] { return clicked == 1; }, std::chrono::seconds(2)));
}

TEST(utXPGroupBox, FrameTopAndCaption)
{
    wxFrame* host = new wxFrame(nullptr, wxID_ANY, "host");
    auto* box = new utXPGroupBox(host, wxID_ANY, "", wxPoint(0, 0), wxSize(200, 100));
    wxBitmap bmp(200, 100);
    wxMemoryDC dc(bmp);
    EXPECT_EQ(box->Draw(dc, wxPoint(0, 0)), 1);  // frame style, no caption: from the top
    box->SetStyle(utXPGroupBox::StyleWindow);
    EXPECT_EQ(box->Draw(dc, wxPoint(0, 0)), 7);  // window style moves down by 6
    box->SetStyle(utXPGroupBox::StyleFrame).SetText("Tabs");
    EXPECT_EQ(box->GetCaption(), " Tabs ");
    // With a caption the frame starts half a text height lower; the DC needs the group's font so
    // that the height measured here is the one Draw uses.
    dc.SetFont(box->GetGroupFont());
    EXPECT_EQ(box->Draw(dc, wxPoint(0, 0)), 1 + dc.GetTextExtent(" Tabs ").y / 2);
    // An alignment out of range, such as 7, falls back to the left.
    EXPECT_EQ(box->SetAlignment(7).GetAlignment(), utXPGroupBox::AlignLeft);
    EXPECT_EQ(box->SetAlignment(2).GetAlignment(), utXPGroupBox::AlignRight);
    EXPECT_EQ(box->SetBold(true).GetGroupFont().GetWeight(), wxFONTWEIGHT_BOLD);
    dc.SelectObject(wxNullBitmap);
    host->Destroy();
}
