// The progress bars in a program without windows (the seed writer, a job run from the command
// line): there is no window application, at most a console one (wxInitializer makes one). Nothing
// is drawn or pumped and every step answers "go on". The sanitizer lane (README) runs this program
// too: taking the console application for a window one is an undefined cast it reports.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "util/controls/CSkinProgress.h"
#include "util/controls/uiFileLoadSaveProgress.h"

namespace {
void StepEveryKindOfBar()
{
    CSkinProgress busy(L"Offsets", true, true, 2000);
    CSkinProgress bar(L"Saving", 100, 1, true);
    EXPECT_EQ(busy.GetWindow(), nullptr);
    EXPECT_EQ(bar.GetCancelButton(), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(busy.Update());
        EXPECT_TRUE(bar.SetPercent(i * 40));
        EXPECT_TRUE(busy.PumpMessages());
        busy.PumpIfDue();
    }
    EXPECT_FALSE(busy.IsCancelled());
    EXPECT_FALSE(bar.IsCancelled());
    uiFileLoadSaveProgress save(L"job.tsk", nullptr);
    save.ShowToolpathText();
    uiFileLoadSaveProgress::StepGlobalProgress();
    EXPECT_TRUE(save.SetPercent(50));
}
}  // namespace

TEST(CSkinProgressWithoutWindows, StepsGoOnWithoutAnyApplication)
{
    ASSERT_EQ(wxAppConsole::GetInstance(), nullptr);
    StepEveryKindOfBar();
}

TEST(CSkinProgressWithoutWindows, StepsGoOnUnderAConsoleApplication)
{
    wxInitializer console;
    ASSERT_TRUE(console.IsOk());
    ASSERT_NE(wxAppConsole::GetInstance(), nullptr);
    ASSERT_EQ(dynamic_cast<wxApp*>(wxAppConsole::GetInstance()), nullptr);
    StepEveryKindOfBar();
}
