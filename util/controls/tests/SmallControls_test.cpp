/*
 * Checks the event hooks, the buffered drawing, the slider and the key-catching edit field from
 * outside, through the events, pixels and focus they leave behind. The hook tests send their
 * commands synchronously, so a log can be compared as soon as the call returns. The slider and
 * keyboard tests inject input that arrives through the event loop: they wait until the window is
 * shown and settled, act, then wait again for the result. The drawing tests need no event loop,
 * because they read the target back or compare device contexts directly.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <string>
#include <vector>

#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/uiAllKeysDialogEdit.h"
#include "util/controls/utMemDC.h"
#include "util/controls/utNiceSlider.h"
#include "util/controls/utSubclassWnd.h"

namespace {
// Records the order in which hooks see a command and lets it pass on.
class RecordingHook : public utSubclassWnd {
public:
    // The log is held by reference, so it must outlive the hook; the tests declare it first, which
    // also destroys it last.
    RecordingHook(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    bool WindowProc(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_BUTTON)
            m_log.push_back(m_name);
        // The base class passes the event on to the next hook and finally the window; returning
        // true here instead would end its journey.
        return utSubclassWnd::WindowProc(event);
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

void SendCommand(wxWindow* w)
{
    wxCommandEvent e(wxEVT_BUTTON, w->GetId());
    e.SetEventObject(w);
    // Goes in through the top of the window's handler chain, since calling ProcessEvent on the
    // window itself would bypass handlers pushed in front of it. The handlers have run by the time
    // this returns.
    w->GetEventHandler()->ProcessEvent(e);
}
}  // namespace

TEST(utSubclassWnd, HooksStackAndUnstack)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "hooks");
    auto* window = new wxWindow(frame, wxID_ANY);
    std::vector<std::string> log;
    window->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { log.push_back("window"); });
    RecordingHook first("first", log), second("second", log);
    first.HookWindow(window);
    second.HookWindow(window);

    SendCommand(window);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "window"}));

    log.clear();
    // Removes the hook from the middle of the chain, the harder case: second sits in front of it
    // and must be joined to the window again.
    first.HookWindow(nullptr);  // the earlier one goes; the later one keeps working
    SendCommand(window);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "window"}));

    log.clear();
    second.HookWindow(nullptr);
    SendCommand(window);
    EXPECT_EQ(log, (std::vector<std::string>{"window"}));
    // With no handler left in front, the window is its own event handler again.
    EXPECT_EQ(window->GetEventHandler(), window);
    frame->Destroy();
}

TEST(utSubclassWnd, DestroyingTheWindowUnhooksEveryHook)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "hooks");
    auto* window = new wxWindow(frame, wxID_ANY);
    std::vector<std::string> log;
    RecordingHook first("first", log), second("second", log);
    first.HookWindow(window);
    second.HookWindow(window);
    // The hooks are locals that outlive the window, so they can still be asked afterwards whether
    // they let go.
    delete window;  // a pushed handler left on a window would fail an assertion here
    EXPECT_FALSE(first.IsHooked());
    EXPECT_FALSE(second.IsHooked());
    frame->Destroy();
}

TEST(utSubclassWnd, AHookCanSwallowAnEvent)
{
    class Swallow : public utSubclassWnd {
        // Claims the button event as handled without calling the base class, so nothing behind the
        // hook sees it.
        bool WindowProc(wxEvent& e) override { return e.GetEventType() == wxEVT_BUTTON; }
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "hooks");
    auto* window = new wxWindow(frame, wxID_ANY);
    bool reached = false;
    window->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { reached = true; });
    {
        Swallow hook;
        hook.HookWindow(window);
        SendCommand(window);
        EXPECT_FALSE(reached);
    }  // the destructor unhooks
    SendCommand(window);
    EXPECT_TRUE(reached);
    frame->Destroy();
}

TEST(utMemDC, DrawsOffScreenOnTopOfThePictureAndPutsItBackOnce)
{
    wxBitmap target(100, 60);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLUE_BRUSH);
    dc.DrawRectangle(0, 0, 20, 60);  // what the target shows already
    wxColour seen;
    {
        utMemDC mem(dc);
        EXPECT_TRUE(mem.IsOffScreen());
        mem->SetBrush(*wxRED_BRUSH);
        mem->DrawRectangle(50, 0, 20, 60);
        // Reads the target, not the buffer: x = 60 lies in the red strip (50 to 69) and outside
        // the blue one (0 to 19), so it is still the cleared white.
        dc.GetPixel(60, 30, &seen);
        EXPECT_EQ(seen, *wxWHITE);  // nothing on the target until the pass ends
    }
    dc.GetPixel(60, 30, &seen);
    EXPECT_EQ(seen, *wxRED);
    dc.GetPixel(10, 30, &seen);
    EXPECT_EQ(seen, *wxBLUE);  // the earlier picture stayed
}

TEST(utMemDC, OnAPrinterDrawsStraightThrough)
{
    const std::string file = std::string(ZENTU_SCREENSHOT_DIR) + "/memdc.ps";
    wxPrintData print;
    print.SetFilename(file);
    print.SetPrintMode(wxPRINT_MODE_FILE);
    wxPostScriptDC ps(print);
    ASSERT_TRUE(ps.IsOk());
    ps.StartDoc("test");
    ps.StartPage();
    {
        utMemDC mem(ps);
        EXPECT_FALSE(mem.IsOffScreen());
        // The same address proves that drawing goes to the printer context itself and not to a
        // copy.
        EXPECT_EQ(&mem.GetDC(), &ps);
        mem->DrawLine(0, 0, 100, 100);
    }
    ps.EndPage();
    ps.EndDoc();
    std::remove(file.c_str());
}

TEST(utNiceSlider, PositionFromThePoint)
{
    // The expected values fit a channel inset by 5 at both ends and max - min + 1 steps: 105 gives
    // (105 - 5) * 100 / 200 = 50. For coordinate 0 with the range 10 to 20, 10 + (-5 * 11 / 200) =
    // 9.725, rounded down to 9. From 50 to 60 the insets use up the whole length, so the minimum
    // comes back.
    struct Case {
        int coord, left, right, min, max, expected;
    } cases[] = {
        {5, 0, 210, 0, 99, 0},      // the left end of the channel
        {205, 0, 210, 0, 99, 100},  // the far right: the slider limits it to its maximum
        {105, 0, 210, 0, 99, 50},
        {0, 0, 210, 10, 20, 9},     // before the channel: below the minimum, which the slider keeps
        {55, 50, 60, 0, 10, 0},     // no usable length
    };
    for (const Case& c : cases)
        EXPECT_EQ(utNiceSlider::PositionFromPoint(c.coord, c.left, c.right, c.min, c.max), c.expected) << c.coord;
}

TEST(utNiceSlider, ClickJumpsStraightToThePoint)
{
    StandInFrame frame;
    auto* slider = new utNiceSlider(&frame, wxID_ANY, 50, 0, 100, wxPoint(10, 10), wxSize(300, -1));
    std::vector<wxEventType> events;
    auto record = [&events](wxScrollEvent& e) { events.push_back(e.GetEventType()); };
    slider->Bind(wxEVT_SCROLL_THUMBTRACK, record);
    slider->Bind(wxEVT_SCROLL_THUMBRELEASE, record);
    slider->Bind(wxEVT_SCROLL_CHANGED, record);
    ASSERT_TRUE(WaitFor([&] { return slider->IsShownOnScreen(); }, "the slider shown"));
    ASSERT_TRUE(RunPendingEvents());
    const wxRect r = slider->GetScreenRect();
    wxUIActionSimulator sim;
    // GetRight() is the last column inside the rectangle; one pixel less keeps the pointer on the
    // slider, near enough to the end to give the maximum.
    sim.MouseMove(r.GetRight() - 1, r.y + r.height / 2);
    ASSERT_TRUE(RunPendingEvents("the pointer over the slider"));
    sim.MouseClick();
    EXPECT_TRUE(RunEventsUntil([&] { return !events.empty() && events.back() == wxEVT_SCROLL_CHANGED; }));
    EXPECT_EQ(slider->GetValue(), 100);
    // Must stop the test when it fails, because size() - 2 below would wrap round on a shorter
    // list.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), wxEVT_SCROLL_THUMBTRACK);
    EXPECT_EQ(events[events.size() - 2], wxEVT_SCROLL_THUMBRELEASE);
    // Deletes the slider while the events vector its handlers write to still exists; the frame,
    // declared earlier, is destroyed only after that vector.
    slider->Destroy();
}

TEST(uiAllKeysDialogEdit, EscapeEnterAndTabStayInTheField)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Tool database", wxPoint(50, 50), wxSize(300, 120));
    auto* edit = new uiAllKeysDialogEdit(dialog, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1));
    std::vector<int> keys;
    edit->Bind(wxEVT_KEY_DOWN, [&keys](wxKeyEvent& e) {
        keys.push_back(e.GetKeyCode());
        // Without Skip the key would count as handled here, and no character event would follow
        // for the second list.
        e.Skip();
    });
    dialog->Show();
    dialog->Raise();
    ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }, "the dialog shown"));
    ASSERT_TRUE(RunPendingEvents());
    edit->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == edit; }, "the focus in the field"));
    ASSERT_TRUE(PointerOverForKeys(edit));
    std::vector<int> chars;
    edit->Bind(wxEVT_CHAR, [&chars](wxKeyEvent& e) {
        chars.push_back(e.GetKeyCode());
        e.Skip();
    });
    wxUIActionSimulator sim;
    for (int key : {(int)WXK_ESCAPE, (int)WXK_RETURN, (int)WXK_TAB, (int)'a'})
        sim.Char(key);
    // Character events come last for each key, so four of them mean that the key-down list is full
    // too.
    EXPECT_TRUE(RunEventsUntil([&] { return chars.size() >= 4; }, std::chrono::seconds(2)));
    // A key-down event reports the letter key as upper case 'A' whatever the shift state, while
    // the character event carries the 'a' that was typed.
    EXPECT_EQ(keys, (std::vector<int>{WXK_ESCAPE, WXK_RETURN, WXK_TAB, 'A'}));
    EXPECT_EQ(chars, (std::vector<int>{WXK_ESCAPE, WXK_RETURN, WXK_TAB, 'a'}));
    EXPECT_TRUE(dialog->IsShown());  // Escape did not close the dialog
    EXPECT_EQ(wxWindow::FindFocus(), edit);
    dialog->Destroy();
}
