// The machining time summary's window from its shipped layout under Xvfb, and its command.
#include "operations/ToolpathSummaryFormWindow.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "forms/tests/XScreenshot.h"
#include "operations/MachiningTime.h"
#include "operations/tests/FormHost.h"
#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcEndMillTool.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"

namespace {
// 600 mm of feed at 600 mm/min: a minute of cutting.
mcToolpath* MinuteOfFeed(const std::wstring& name)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(6.0);
    data.SetFeedRate(600.0);
    data.SetRateUnits(1);
    mcToolpathPosData pos;
    pos.SetUnits(true);
    auto* tp = new mcToolpath(name, new mcEndMillTool(data), pos, nullptr);
    // The feed from a to b is the one move with any length. The start move goes from a to a, so it
    // adds no travel to the minute.
    const mcMovePoint a{0, 0, 0, 0}, b{600, 0, 0, 0};
    // First pass: with a null cursor the calls only return sizes, and the running sum serves as
    // the next offset.
    int size = mcWriteLineMove(mcMoveToolpathStart, a, a, nullptr, 0);
    size += mcWriteLineMove(mcMoveTypeFeed, a, b, nullptr, size);
    size += mcWriteLineMove(mcMoveToolpathEnd, {}, {}, nullptr, size);
    // The buffer is made to the size just counted, so the second pass must write the same moves in
    // the same order.
    mcMoveCursor cursor(size);
    int offset = mcWriteLineMove(mcMoveToolpathStart, a, a, &cursor, 0);
    offset += mcWriteLineMove(mcMoveTypeFeed, a, b, &cursor, offset);
    mcWriteLineMove(mcMoveToolpathEnd, {}, {}, &cursor, offset);
    tp->SetMoveBuffer(cursor.Data());
    return tp;
}

TEST(ToolpathSummaryFormWindow, ListsTheTimesAndFollowsTheSettings)
{
    utScopedMessageResponder boxes;
    // Removes settings left by an earlier run, so the form opens with its defaults: 100.0, the
    // first unit and a scale of 2.0.
    for (const wchar_t* v : {L"RapidRate", L"RapidUnits", L"ScaleFactor"})
        utWriteProfileString(L"ToolpathSummaryForm", v, nullptr);
    mcToolpathManager manager;
    manager.AddToolpath(MinuteOfFeed(L"Profile 1"));
    manager.AddToolpath(MinuteOfFeed(L"Profile 2"));
    FormHost host;
    auto* form = new ToolpathSummaryFormWindow(std::make_unique<ToolpathSummaryForm>(&manager, true));
    bool closed = false;
    // The form asks to be closed through this callback. Here it only sets a flag, so the window
    // stays until Drop.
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
    // One minute of cutting times the scale of 2.0 gives 2:00 for each toolpath and 4:00 together.
    EXPECT_EQ(list->GetValue(), "Profile 1\n      00:02:00\nProfile 2\n      00:02:00\n");
    EXPECT_EQ(form->FindWindow(ToolpathSummaryForm::IdTotal)->GetLabel(), "00:04:00");
    SaveScreenshot(&host, "operations_machining_time_summary.png");

    scale->SetValue("1.5");
    // 1:00 * 1.5 = 1:30 for each, 3:00 for both. SetValue sends a text event, so the total follows
    // without OK.
    EXPECT_EQ(form->FindWindow(ToolpathSummaryForm::IdTotal)->GetLabel(), "00:03:00");
    rate->SetValue("0");
    // A rate of 0 closes OK until a usable one is typed.
    EXPECT_FALSE(form->FindWindow(ToolpathSummaryForm::IdOK)->IsEnabled());
    rate->SetValue("40");
    units->SetSelection(1);
    // SetSelection sends no event of its own, so the choice event is built and sent by hand, as
    // picking from the list would do.
    wxCommandEvent choice(wxEVT_CHOICE, ToolpathSummaryForm::IdRapidUnits);
    choice.SetEventObject(units);
    units->GetEventHandler()->ProcessEvent(choice);
    EXPECT_EQ(GetSummarySettings().rapidUnits, 1);
    EXPECT_TRUE(form->FindWindow(ToolpathSummaryForm::IdOK)->IsEnabled());
    ClickControl(form, ToolpathSummaryForm::IdOK);
    EXPECT_TRUE(closed);
    // The fallbacks of 0 differ from the expected values, so a setting that OK did not write would
    // show.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"ToolpathSummaryForm", L"RapidRate", 0), 40.0);
    EXPECT_EQ(utGetProfileInt(L"ToolpathSummaryForm", L"RapidUnits", 0), 1);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(L"ToolpathSummaryForm", L"ScaleFactor", 0), 1.5);
    host.Drop(form);
}

TEST(ToolpathSummaryFormWindow, TheTimeCommandOpensItInTheToolpathToolboxOnlyWithAJob)
{
    utScopedMessageResponder boxes;
    // The block is global and outlasts this test, so a copy is kept here and put back at the end.
    const mcMaterialBlock saved = GetJobMaterialBlock();
    auto* frame = new MainFrame;
    frame->SetSize(1100, 800);
    frame->Show();
    RunEventsFor(std::chrono::milliseconds(200));
    wxCommandEvent time(wxEVT_MENU, ToolpathSummaryForm::CommandId);
    frame->GetEventHandler()->ProcessEvent(time);
    RunEventsFor(std::chrono::milliseconds(50));
    // No document is open yet, so the command must leave the toolbox empty.
    EXPECT_FALSE(frame->GetToolpathToolbox()->HasForm());
    // Declared outside the inner block so that it outlives the document it is given to.
    vcCadView view;
    {
        BramlexCadDoc doc;
        doc.SetView(&view);
        doc.OnNewDocument();
        frame->SwitchPanes(false);
        frame->GetEventHandler()->ProcessEvent(time);
        RunEventsFor(std::chrono::milliseconds(100));
        auto* form = dynamic_cast<ToolpathSummaryFormWindow*>(frame->GetToolpathToolbox()->GetForm());
        ASSERT_TRUE(form);
        // A new job has no toolpaths, and the total is then a single blank and not 00:00:00.
        EXPECT_EQ(form->FindWindow(ToolpathSummaryForm::IdTotal)->GetLabel(), " ");
        ClickControl(form, ToolpathSummaryForm::IdOK);
        // Lets waiting events run before the toolbox is checked, as a form need not be gone the
        // moment its button's click returns.
        RunEventsFor(std::chrono::milliseconds(100));
        EXPECT_FALSE(frame->GetToolpathToolbox()->HasForm());
    }
    // A frame's Destroy is completed later from the event loop, so events are run once more before
    // the test ends.
    frame->Destroy();
    RunEventsFor(std::chrono::milliseconds(100));
    GetJobMaterialBlock() = saved;
}
}  // namespace
