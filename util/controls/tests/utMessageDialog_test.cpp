/*
 * Checks message boxes as callers see them: buttons, answers, keys, owner, markup and calls from
 * another thread. A message box call blocks in a modal loop, so a test first arms an action with
 * WhenBoxShows and then makes the call; the action runs inside that loop, notes what it needs and
 * presses a button, and the call returns the answer. An action that leaves the box open would
 * leave the call waiting. The fixture installs the wx presenter for each test and puts the former
 * one back.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <atomic>
#include <functional>
#include <thread>

#include "util/utAppServices.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utMessageDialog.h"
#include "util/controls/utWxMessagePresenter.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utMessageBox.h"

namespace {
// Runs act on the next message box once it is up (from inside its modal loop).
void WhenBoxShows(std::function<void(utMessageDialog&)> act)
{
    // Posts itself again until a box is shown, since the event may run before the box is up. The
    // action is copied into each event, but what it captured by reference must live until the box
    // has closed.
    wxTheApp->CallAfter([act] {
        if (utMessageDialog* box = utMessageDialog::Active(); box && box->IsShown())
            act(*box);
        else
            WhenBoxShows(act);
    });
}

// Gives the first static label among the box's direct children, or an empty string when there is
// none.
wxString TextOf(utMessageDialog& box)
{
    for (wxWindow* child : box.GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            return label->GetLabel();
    return {};
}

class MessageDialogTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = utInstallWxMessagePresenter(); }
    void TearDown() override { utSetMessagePresenter(m_previous); }
    utMessagePresenter* m_previous = nullptr;
};
}  // namespace

TEST_F(MessageDialogTest, UnknownStringIdShowsUnderTheApplicationTitle)
{
    // These are filled while the box is up, because the box may be gone once the call returns.
    wxString title, text;
    WhenBoxShows([&](utMessageDialog& box) {
        title = box.GetTitle();
        text = TextOf(box);
        box.PressButton(IDOK);
    });
    EXPECT_EQ(utMessageBoxId(99999, 0x80), IDOK);
    EXPECT_EQ(title, "Zentu");
    EXPECT_EQ(text, "UNKNOWN STRING REQUESTED");
}

TEST_F(MessageDialogTest, ButtonsAnswerAsTheClassLibrarysDo)
{
    // The button to press is also the answer expected from the call. Style 0x84 is listed twice so
    // that both of its buttons are tried.
    struct Case {
        unsigned style;
        std::vector<int> buttons;
        int press;
    } cases[] = {
        {0x80, {IDOK}, IDOK},
        {0x81, {IDOK, IDCANCEL}, IDCANCEL},
        {0x84, {IDYES, IDNO}, IDYES},
        {0x84, {IDYES, IDNO}, IDNO},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
    };
    for (const Case& c : cases) {
        std::vector<int> buttons;
        WhenBoxShows([&](utMessageDialog& box) {
            buttons = box.GetButtonIds();
            box.PressButton(c.press);
        });
        EXPECT_EQ(utMessageBox(L"Which?", c.style), c.press) << std::hex << c.style;
        // Comparing the vectors checks the order of the buttons as well as which ones there are.
        EXPECT_EQ(buttons, c.buttons) << std::hex << c.style;
    }
}

TEST_F(MessageDialogTest, EnterPressesTheDefaultButtonAndEscapeOnlyCancels)
{
    // Types the key into the box. When the key that should close the box does not, the test has
    // failed: the box is then closed with its first button, so that the test does not wait for ever.
    auto type = [](utMessageDialog& box, int key, bool closes) {
        // Simulated keys go to whichever window has the focus, so the box is raised and focused
        // first, and the pending events run so that this takes effect before the key is sent.
        box.Raise();
        box.SetFocus();
        RunPendingEvents();
        if (PointerOverForKeys(&box)) {
            wxUIActionSimulator sim;
            sim.Char(key);
            // Here the key is expected to do nothing: once its events have run, the box is left as
            // it is for the caller to examine and close.
            if (!closes) {
                RunPendingEvents();
                return;
            }
            if (WaitFor([&] { return !box.IsShown(); }, "the key to close the box"))
                return;
        }
        if (box.IsShown() && !box.GetButtonIds().empty())
            box.PressButton(box.GetButtonIds().front());
    };
    // 0x181 is 0x81 with 0x100 added: Enter then answers IDCANCEL, so the default is no longer the
    // first button, OK.
    struct Case {
        unsigned style;
        int key;
        int answer;
    } cases[] = {
        {0x84, WXK_RETURN, IDYES},
        {0x181, WXK_RETURN, IDCANCEL},
        {0x81, WXK_ESCAPE, IDCANCEL},
    };
    for (const Case& c : cases) {
        WhenBoxShows([&](utMessageDialog& box) { type(box, c.key, true); });
        EXPECT_EQ(utMessageBox(L"Keys", c.style), c.answer) << std::hex << c.style;
    }
    // A Yes/No box has no Cancel: Escape leaves it up until a button is pressed.
    WhenBoxShows([&](utMessageDialog& box) {
        type(box, WXK_ESCAPE, false);
        if (box.IsShown())
            box.PressButton(IDNO);
    });
    EXPECT_EQ(utMessageBox(L"Keep?", 0x84), IDNO);
}

TEST_F(MessageDialogTest, BoxFromAnotherThreadIsShownByTheMainThread)
{
    // Atomic because one thread writes them while another may read. Zero stands for no answer yet,
    // which works because no button id is zero.
    std::atomic<int> answer{0};
    std::atomic<bool> shownOnMain{false};
    WhenBoxShows([&](utMessageDialog& box) {
        shownOnMain = wxThread::IsMain();
        box.PressButton(IDNO);
    });
    std::thread scanner([&] { answer = utMessageBox(L"Replace the post-processor?", MB_YESNO); });
    // The main thread has to keep handling events here, as it is the one that shows the box.
    // Joining first would block both threads: the scanner waits for an answer that only the main
    // thread can bring about.
    EXPECT_TRUE(RunEventsUntil([&] { return answer != 0; }));
    scanner.join();
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(shownOnMain);
}

TEST_F(MessageDialogTest, OwnerIsTheGivenWindowElseTheMainWindowElseNone)
{
    // A marker that is neither null nor a real window and is never dereferenced. It makes the
    // first check meaningful: parent is null only if the action ran and stored it.
    wxWindow* parent = reinterpret_cast<wxWindow*>(1);
    // Arms the action for one box only, so it is called again before each message.
    auto ownerOfNextBox = [&] {
        WhenBoxShows([&](utMessageDialog& box) {
            parent = box.GetParent();
            box.PressButton(IDOK);
        });
    };
    ownerOfNextBox();
    utMessageBox(L"Before the main window", MB_OK);
    EXPECT_EQ(parent, nullptr);

    // Created only after the first box, which had to appear while there was no main window.
    StandInFrame frame;
    ownerOfNextBox();
    utMessageBox(L"Over the main window", MB_OK);
    EXPECT_EQ(parent, &frame);

    auto* other = new wxFrame(nullptr, wxID_ANY, "Tool database");
    other->Show();
    ownerOfNextBox();
    utMessageBoxOwned(utHandleOf(other), L"Over the tool database", MB_OK);
    EXPECT_EQ(parent, other);
    other->Destroy();
}

TEST_F(MessageDialogTest, TaggedTextIsRenderedAsMarkup)
{
    EXPECT_TRUE(utMessageDialog::HasMarkup("<h2>Toolpath</h2>too deep"));
    EXPECT_TRUE(utMessageDialog::HasMarkup("line<br>next"));
    // Both angle signs occur here, but no tag stands between them.
    EXPECT_FALSE(utMessageDialog::HasMarkup("depth < 3 and width > 4"));
    bool html = false;
    WhenBoxShows([&](utMessageDialog& box) {
        html = box.IsHtml();
        box.PressButton(IDOK);
    });
    utMessageBox(L"<font color=\"red\">Warning</font><hr>The tool is larger than the pocket.", 0x30);
    EXPECT_TRUE(html);
}
