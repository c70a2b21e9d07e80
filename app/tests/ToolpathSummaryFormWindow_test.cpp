// The machining time summary's window from its shipped layout under Xvfb, and its command.
#include "operations/ToolpathSummaryFormWindow.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "forms/tests/XScreenshot.h"
#include "operations/MachiningTime.h"
#include "app/tests/ToolpathToolboxHost.h"
#include "operations/tests/FormHost.h"
#include "machining/tests/TimedToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"

namespace {
// Runs the form in a bare host window on its own toolpath manager. It checks the starting values,
// then the live recalculation, and last what OK stores in the profile.
TEST(ToolpathSummaryFormWindow, ListsTheTimesAndFollowsTheSettings)
{
    utScopedMessageResponder boxes;
    // Writing null clears each stored value. The form then starts from its defaults, which the
    // checks below expect: 100.0, the first unit and 2.0. Values left by an earlier run would
    // break them.
    for (const wchar_t* v : {L"RapidRate", L"RapidUnits", L"ScaleFactor"})
        utWriteProfileString(L"ToolpathSummaryForm", v, nullptr);
    mcToolpathManager manager;
    manager.AddToolpath(TimedToolpath(L"Profile 1", true, 600.0, 0.0, 600.0, 1));
    manager.AddToolpath(TimedToolpath(L"Profile 2", true, 600.0, 0.0, 600.0, 1));
    FormHost host;
    auto* form = new ToolpathSummaryFormWindow(std::make_unique<ToolpathSummaryForm>(manager, true));
    bool closed = false;
    // The closer replaces a real close with a flag, so the form still exists for the checks after
    // OK and is taken out by Drop at the end.
    form->GetForm().SetCloser([&closed] { closed = true; });
    ASSERT_TRUE(host.Adopt(form, ToolpathSummaryForm::TemplateId));

    auto* rate = dynamic_cast<wxTextCtrl*>(form->FindWindow(ToolpathSummaryForm::IdRapidRate));
    auto* scale = dynamic_cast<wxTextCtrl*>(form->FindWindow(ToolpathSummaryForm::IdScale));
    auto* units = dynamic_cast<wxChoice*>(form->FindWindow(ToolpathSummaryForm::IdRapidUnits));
    auto* list = dynamic_cast<wxTextCtrl*>(form->FindWindow(ToolpathSummaryForm::IdList));
    ASSERT_TRUE(rate && scale && units && list);
    EXPECT_EQ(rate->GetValue(), "100.0");
    EXPECT_EQ(scale->GetValue(), "2.0");
    EXPECT_EQ(units->GetCount(), 6u);
    EXPECT_EQ(units->GetSelection(), 0);
    // At the default scale of 2.0 each toolpath shows two minutes, so one takes a minute unscaled.
    EXPECT_EQ(list->GetValue(), "Profile 1\n      00:02:00\nProfile 2\n      00:02:00\n");
    EXPECT_EQ(form->FindWindow(ToolpathSummaryForm::IdTotal)->GetLabel(), "00:04:00");
    SaveScreenshot(&host, "operations_machining_time_summary.png");

    // wxTextCtrl::SetValue sends a text event, so the form recalculates by itself: 2 toolpaths x 1
    // minute x 1.5 = 00:03:00.
    scale->SetValue("1.5");
    EXPECT_EQ(form->FindWindow(ToolpathSummaryForm::IdTotal)->GetLabel(), "00:03:00");
    rate->SetValue("0");
    EXPECT_FALSE(form->FindWindow(ToolpathSummaryForm::IdOK)->IsEnabled());
    rate->SetValue("40");
    units->SetSelection(1);
    // Unlike SetValue above, wxChoice::SetSelection sends no event, so the test sends the one a
    // user's pick would cause.
    wxCommandEvent choice(wxEVT_CHOICE, ToolpathSummaryForm::IdRapidUnits);
    choice.SetEventObject(units);
    units->GetEventHandler()->ProcessEvent(choice);
    EXPECT_EQ(GetSummarySettings().rapidUnits, 1);
    EXPECT_TRUE(form->FindWindow(ToolpathSummaryForm::IdOK)->IsEnabled());
    ClickControl(form, ToolpathSummaryForm::IdOK);
    EXPECT_TRUE(closed);
    // The fallback of 0 differs from every expected value, so a key that was not written fails
    // here.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"ToolpathSummaryForm", L"RapidRate", 0), 40.0);
    EXPECT_EQ(utGetProfileInt(L"ToolpathSummaryForm", L"RapidUnits", 0), 1);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"ToolpathSummaryForm", L"ScaleFactor", 0), 1.5);
    host.Drop(form);
}

TEST(ToolpathSummaryFormWindow, TheTimeCommandOpensItInTheToolpathToolboxOnlyWithAJob)
{
    utScopedMessageResponder boxes;
    OpenInToolpathToolbox(ToolpathSummaryForm::CommandId, [](MainFrame& frame, utTaskPanelDlg* shown) {
        auto* form = dynamic_cast<ToolpathSummaryFormWindow*>(shown);
        ASSERT_TRUE(form);
        // No toolpath was added in this test, and the total then reads as a single space, not as
        // 00:00:00.
        EXPECT_EQ(form->FindWindow(ToolpathSummaryForm::IdTotal)->GetLabel(), " ");
        ClickControl(form, ToolpathSummaryForm::IdOK);
        RunPendingEvents();
        EXPECT_FALSE(frame.GetToolpathToolbox()->HasForm());
    });
}
}  // namespace
