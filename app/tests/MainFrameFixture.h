// What the main frame's window tests share: the frame shown on the test display, a new job
// through its setup form, the job's 2D view, a command sent as from the menu, and the job and
// frame closed again for the next test.
#pragma once
#include <gtest/gtest.h>

class MainFrame;
class vcCadViewWindow;

class MainFrameFixture : public ::testing::Test {
protected:
    ~MainFrameFixture() override;

    // A new main frame, shown, its first events handled.
    void OpenFrame();
    // Destroys the frame, when there is one, and lets the display catch up.
    void CloseFrame();
    // A new job in the working layout (its setup form's OK).
    bool StartJob();
    // The job's 2D view among the client's tabs, or none.
    vcCadViewWindow* View2d();
    // The command as a menu click sends it, its events handled.
    void Dispatch(int id);
    // Closes every open job without asking about its changes and forgets the command probe.
    static void CloseActiveJob();

    MainFrame* m_frame = nullptr;
};
