/*
 * Checks that a utWorkingFlag turns a button off and marks the application as working for as long
 * as it lives, and undoes both when destroyed.
 */
#include <gtest/gtest.h>
#include <wx/button.h>

#include "util/utAppServices.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utWorkingFlag.h"

TEST(utWorkingFlag, DisablesItsWindowUntilItGoes)
{
    StandInFrame frame;
    auto* button = new wxButton(&frame, wxID_ANY, "Calculate");
    {
        utWorkingFlag working(nullptr, [button](bool on) { button->Enable(on); });
        EXPECT_FALSE(button->IsEnabled());
        EXPECT_TRUE(IsAppWorking());
    }  // destroyed without an explicit cancel
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_FALSE(IsAppWorking());
}
