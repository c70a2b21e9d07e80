/*
 * Asks the window to repaint, captures it, and fails the calling test on an invalid picture.
 */
#include "forms/tests/XScreenshot.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/window.h>

#include "util/controls/tests/GuiTestSupport.h"

void SaveScreenshot(wxWindow* window, const std::string& fileName)
{
    window->Refresh();
    EXPECT_TRUE(CaptureWindow(window, fileName).IsOk());
}
