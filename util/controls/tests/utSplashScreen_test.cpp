/*
 * Checks how the splash window comes up, refuses the user's close and goes away, either through
 * its own Hide or through the application-wide HideSplashScreen. A factory makes the window, and a
 * weak reference to it turns null once it is really destroyed. That happens in the event loop, so
 * the tests run events before they expect it.
 */
#include <gtest/gtest.h>
#include <wx/app.h>

#include <atomic>
#include <thread>

#include "util/utAppServices.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utMessageDialog.h"
#include "util/controls/utSplashScreen.h"
#include "util/controls/utWxMessagePresenter.h"
#include "util/utMessageBox.h"

namespace {
class TestSplash : public utCSplashWnd {
public:
    TestSplash() { SetBitmapResource(150); }
};

utSplashScreen::Factory MakeSplash()
{
    return [] { return new TestSplash; };
}
}  // namespace

TEST(utSplashScreen, ShowsThePictureAndIgnoresTheUsersClose)
{
    utSplashScreen splash;
    ASSERT_TRUE(splash.Show(MakeSplash()));
    wxWeakRef<wxWindow> wnd = splash.GetWindow();
    ASSERT_TRUE(wnd);
    EXPECT_EQ(splash.GetWindow()->GetBitmap().GetSize(), wxSize(480, 240));
    RunPendingEvents();
    EXPECT_EQ(wnd->GetClientSize(), wxSize(480, 240));
    EXPECT_TRUE(wnd->IsShown());
    wnd->Close();  // as Alt+F4 would
    RunPendingEvents();
    EXPECT_TRUE(wnd);
    EXPECT_TRUE(splash.IsShown());

    EXPECT_TRUE(splash.Hide());
    EXPECT_TRUE(RunEventsUntil([&] { return !wnd; }));
    EXPECT_FALSE(splash.Hide());  // nothing left to close
}

TEST(utSplashScreen, FocusGoesToTheMainWindowAfterwards)
{
    StandInFrame frame;
    utSplashScreen splash;
    ASSERT_TRUE(splash.Show(MakeSplash()));
    RunPendingEvents();
    HideSplashScreen();
    EXPECT_FALSE(splash.IsShown());
    EXPECT_TRUE(RunEventsUntil([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && wxGetTopLevelParent(focus) == &frame;
    }));
}

TEST(utSplashScreen, MessageBoxClosesTheSplashFirst)
{
    utMessagePresenter* previous = utInstallWxMessagePresenter();
    utSplashScreen splash;
    ASSERT_TRUE(splash.Show(MakeSplash()));
    // Starts true so that the test fails if the callback below never runs.
    bool splashUpWithBox = true;
    // Runs inside the message box's own event loop: it notes whether the splash is still up, then
    // presses OK, without which utMessageBox would not return.
    wxTheApp->CallAfter([&] {
        splashUpWithBox = splash.IsShown();
        if (utMessageDialog* box = utMessageDialog::Active())
            box->PressButton(IDOK);
    });
    utMessageBox(L"Post-processor rejected", MB_OK);
    utSetMessagePresenter(previous);
    EXPECT_FALSE(splashUpWithBox);
    EXPECT_FALSE(splash.IsShown());
}

TEST(utSplashScreen, HideFromAnotherThreadDoesNotWait)
{
    utSplashScreen splash;
    ASSERT_TRUE(splash.Show(MakeSplash()));
    wxWeakRef<wxWindow> wnd = splash.GetWindow();
    std::atomic<bool> returned{false};
    // The main thread is busy (not dispatching) while the scanner thread asks.
    std::thread scanner([&] {
        HideSplashScreen();
        returned = true;
    });
    // Blocks the main thread until the scanner ends; if HideSplashScreen waited for the main
    // thread, the two would wait for each other for ever.
    scanner.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(RunEventsUntil([&] { return !wnd; }));
    EXPECT_FALSE(splash.IsShown());
}
