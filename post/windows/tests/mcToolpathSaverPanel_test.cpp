/*
 * Drives the saver panel with hand-made wx events and checks that the saver and the controls
 * agree. It starts on a plain post, switches to one with direct output, then turns device output
 * on, checking the state after each step. Last, it captures the frame and samples its colours to
 * see that the form was painted.
 */
#include "post/tests/mcSaverTestKit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "post/windows/mcToolpathSaverPanel.h"
#include "util/controls/tests/GuiTestSupport.h"

using namespace saver_test;

namespace {
class LightGroup : public utTaskPanelGroup {
public:
    wxColour GetBackColour() const override { return wxColour(214, 223, 247); }
};
}  // namespace

TEST_F(SaverTest, TheFormShowsTheSaversStateAndPassesChoicesOn)
{
    // Only the second post has a DIRECT_OUTPUT entry; the part before its bar, "Router desk", is
    // the device name expected after the switch.
    UsePosts({{"a.pp", PlainPost("G-code (mm)")},
              {"b.pp", PlainPost("Router controller", "DIRECT_OUTPUT = \"Router desk|send.txt\"\n")}},
             L"G-code (mm)");
    Add(L"Profile 1", 1, 10);
    StandInFrame frame;
    TestSaver saver(false, nullptr, nullptr, nullptr, nullptr, true, services);
    auto* panel = new mcToolpathSaverPanel(&frame, saver);
    LightGroup group;
    panel->SetTaskPanelGroup(&group);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 0, wxEXPAND);
    frame.SetSizer(sizer);
    frame.Layout();

    auto* posts = dynamic_cast<wxChoice*>(panel->FindWindow(mcToolpathSaver::IdPostList));
    ASSERT_TRUE(posts);
    EXPECT_EQ(posts->GetCount(), 2u);
    EXPECT_EQ(posts->GetStringSelection(), "G-code (mm)");
    EXPECT_FALSE(panel->FindWindow(mcToolpathSaver::IdOutputToDevice)->IsEnabled());
    EXPECT_EQ(panel->FindWindow(mcToolpathSaver::IdSave)->GetLabel(), "Save Toolpath(s)");
    EXPECT_FALSE(panel->FindWindow(mcToolpathSaver::IdTiling)->IsEnabled());

    // Choosing the direct-output post in the list reaches the saver, and its state comes back.
    posts->SetSelection(1);
    // SetSelection sends no event, so the test makes one; the bound handler reads the index from
    // SetInt. ProcessEvent runs the handler before it returns, so the checks can follow directly.
    wxCommandEvent choice(wxEVT_CHOICE, mcToolpathSaver::IdPostList);
    choice.SetInt(1);
    choice.SetEventObject(posts);
    posts->GetEventHandler()->ProcessEvent(choice);
    EXPECT_EQ(mcGetSelectedPostIndex(), 1);
    EXPECT_EQ(panel->FindWindow(mcToolpathSaver::IdDeviceName)->GetLabel(), "Router desk");
    EXPECT_FALSE(panel->FindWindow(mcToolpathSaver::IdChooseDevice)->IsShown());
    auto* device = dynamic_cast<wxCheckBox*>(panel->FindWindow(mcToolpathSaver::IdOutputToDevice));
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->IsEnabled());
    device->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX, mcToolpathSaver::IdOutputToDevice);
    // IsChecked reads this value in the handler, not the box itself.
    click.SetInt(1);
    click.SetEventObject(device);
    device->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(mcToolpathSaver::OutputToDevice());
    EXPECT_TRUE(panel->FindWindow(mcToolpathSaver::IdDeviceName)->IsEnabled());
    EXPECT_TRUE(panel->FindWindow(mcToolpathSaver::IdSave)->IsEnabled());

    const wxImage shot = CaptureWindow(&frame, "toolpath_saver.png");
    ASSERT_TRUE(shot.IsOk());
    // The form is painted: more than one colour inside it.
    const wxRect r = panel->GetRect();
    // Each sampled pixel is packed into one number, so the set counts distinct colours: red 214,
    // green 223, blue 247 becomes 0xD6DFF7.
    std::set<unsigned long> colours;
    for (int y = r.y; y < r.GetBottom(); y += 3)
        for (int x = r.x; x < r.GetRight(); x += 3)
            colours.insert((static_cast<unsigned long>(shot.GetRed(x, y)) << 16) | (shot.GetGreen(x, y) << 8) | shot.GetBlue(x, y));
    EXPECT_GT(colours.size(), 3u);
    // This deletes the sizer, so the frame's layout no longer refers to the panel.
    frame.SetSizer(nullptr);
    // The panel must go while the saver still exists, because its destructor calls SetView on it.
    // The saver is declared after the frame and so dies before it; leaving the panel to the frame
    // would be too late.
    panel->Destroy();
}
