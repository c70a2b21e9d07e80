#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "util/controls/CSkinProgress.h"
#include "util/controls/utTaskPanelButton.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utXPGroupBox.h"
#include "util/controls/tests/GuiTestSupport.h"

namespace {
// Pixels of the determinate bar's blue inside the rectangle.
int BluePixels(const wxImage& image, const wxRect& r)
{
    int count = 0;
    for (int y = r.y; y < r.GetBottom(); ++y)
        for (int x = r.x; x < r.GetRight(); ++x)
            if (image.GetBlue(x, y) > 150 && image.GetRed(x, y) < 140)
                ++count;
    return count;
}
}  // namespace

class LightGroup : public utTaskPanelGroup {
public:
    wxColour GetBackColour() const override { return wxColour(214, 223, 247); }
};

// A form as the machining forms will look: a heading, fields, a group box with a picture.
class SampleForm : public utTaskPanelDlg {
public:
    explicit SampleForm(wxWindow* parent)
    {
        Create(parent);
        SetSize(10, 10, 300, 300);
        new wxStaticText(this, 1100, "Start depth", wxPoint(12, 14));
        new wxTextCtrl(this, 1101, "0.0", wxPoint(120, 10), wxSize(120, -1));
        new wxStaticText(this, 1102, "Cut depth", wxPoint(12, 54));
        new wxTextCtrl(this, 1103, "6.0", wxPoint(120, 50), wxSize(120, -1));
        auto* box = new utXPGroupBox(this, wxID_ANY, "Tool", wxPoint(8, 100), wxSize(280, 120));
        box->SetStyle(utXPGroupBox::StyleWindow);
        box->SetBackgroundColours(wxColour(198, 211, 247), wxColour(239, 243, 255));
        new wxStaticText(this, 1104, "End mill 6 mm", wxPoint(20, 140));
        new wxStaticBitmap(this, 199, wxBitmap(90, 16), wxPoint(20, 180), wxSize(90, 16));
        new utTaskPanelButton(this, 1105, "Calculate", wxPoint(12, 240));
        OnInitDialog();
        SetTaskPanelGroup(&m_group);
    }

private:
    LightGroup m_group;
};

TEST(Screenshot, StandInFrameWithARunningProgressBar)
{
    StandInFrame frame;
    SampleForm form(&frame);
    CSkinProgress bar(L"Calculating offsets", 100, 1, true);
    bar.SetPercent(60);
    wxImage shot = CaptureWindow(&frame, "standin_frame_progress.png");
    ASSERT_TRUE(shot.IsOk());
    // The bar is drawn inside the status bar: its filled part shows the blue of the skin, and
    // the empty track to its right does not.
    wxRect barRect = bar.GetWindow()->GetScreenRect();
    barRect.Offset(-frame.GetScreenPosition());
    const int filled = BluePixels(shot, wxRect(barRect.x, barRect.y, barRect.width / 2, barRect.height));
    const int empty = BluePixels(shot, wxRect(barRect.x + barRect.width * 3 / 4, barRect.y, barRect.width / 4, barRect.height));
    EXPECT_GT(filled, barRect.width / 4 * 4);
    EXPECT_EQ(empty, 0);
    // The form is drawn too: its background in the group's colour and the group box's client.
    const wxPoint formAt = form.GetScreenPosition() - frame.GetScreenPosition();
    EXPECT_EQ(wxColour(shot.GetRed(formAt.x + 290, formAt.y + 5), shot.GetGreen(formAt.x + 290, formAt.y + 5),
                       shot.GetBlue(formAt.x + 290, formAt.y + 5)),
              wxColour(214, 223, 247));
    EXPECT_EQ(wxColour(shot.GetRed(formAt.x + 250, formAt.y + 200), shot.GetGreen(formAt.x + 250, formAt.y + 200),
                       shot.GetBlue(formAt.x + 250, formAt.y + 200)),
              wxColour(239, 243, 255));
}
