// The quick engrave, imported toolpath, job position and holding-tab forms opened by their
// commands in the toolpath toolbox: a number a field cannot take turns the field pale red with its
// reason as tooltip, greys the form's button with the reason in the status bar, and a press of the
// button all the same says why again, beeps and changes nothing.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <functional>
#include <sstream>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/ToolpathToolboxHost.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdJobPosition.h"
#include "document/uiFormShell.h"
#include "drawing/vcCadContour.h"
#include "forms/tests/XScreenshot.h"
#include "forms/uiFormBeep.h"
#include "operations/tests/ImportedCut.h"
#include "operations/tests/MachiningJob.h"
#include "operations/uiImportedToolpathForm.h"
#include "operations/uiPocketMachineForm.h"
#include "operations/uiQuickEngraveDialog.h"
#include "operations/uiTabForm.h"
#include "post/mcPostProcessorScanner.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcMaterialBlock.h"
#include "util/controls/CCalcEdit.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utCommandIds.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"

namespace RefusedNumberForms_test {

namespace {

struct StatusRecorder : uiFormShell {
    void ShowStatusText(const std::wstring& text) override { texts.push_back(text); }
    std::vector<std::wstring> texts;
};

// The job position form's OK and thickness field; the tab form's by-distance radio, distance and
// Add button (their layouts' ids).
constexpr int kPositionOk = 1, kThickness = 1050, kByDistance = 1004, kTabDistance = 1005, kAddTabs = 1223;
constexpr int kByNumber = 1001, kTabCount = 1231;

struct RefusalCase {
    const char* name;
    int command;
    // Before the command: what the form works on.
    std::function<void()> prepare;
    // After it: the clicks that enable the form's button.
    std::function<void(wxWindow* form)> ready;
    int field;
    const char* typed;
    const wchar_t* reason;
    std::vector<int> buttons;  // greyed while the field refuses; pressed, they change nothing
    const char* goodValue;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// What a press could change: the toolpaths and their depths, the rectangle's tabs, the material.
std::string JobState(vcCadContour* rectangle)
{
    std::ostringstream out;
    out << "toolpaths " << theToolpathManager.GetCount() << ":";
    for (int i = 0; i < theToolpathManager.GetCount(); ++i) {
        mcToolpath* tp = theToolpathManager.GetToolpath(i);
        tp->InvalidateBoundingBox();
        out << " " << tp->GetBoundingBox().minZ;
    }
    out << " tabs " << (rectangle ? rectangle->GetTabCount() : -1);
    out << " thickness " << GetJobMaterialBlock().GetThickness() << " zero " << GetJobMaterialBlock().GetZOriginMode();
    return out.str();
}

void Type(wxWindow* form, int id, const char* text)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(form->FindWindow(id));
    ASSERT_TRUE(edit) << id;
    edit->SetValue(text);  // a change event, as typing gives
    RunPendingEvents("the form's refresh");
}

class RefusedNumber : public testing::TestWithParam<RefusalCase> { };

TEST_P(RefusedNumber, GreysTheButtonSaysWhyAndAPressChangesNothing)
{
    const RefusalCase& c = GetParam();
    ScopedToolDialogRunner chooser([](wxWindow*, const uiToolChoice&) { return VBit90(); });
    utScopedMessageResponder boxes;
    StatusRecorder status;
    int beeps = 0;
    const uiBeepFunction beep = uiSetFormBeep([&beeps](int, int) { ++beeps; });
    {
        ToolboxFrame box(wxSize(1100, 1000));
        ASSERT_NO_FATAL_FAILURE(box.StartJob(L"refused"));
        // The shipped post-processors (the quick engrave form lists them), whatever tests ran before.
        mcGetPostProcessorScanner().SetFolder(utWidePath(std::string(ZENTU_SHIPPED_POSTS)));
        mcGetPostProcessorScanner().Scan();
        mcResetPostList();
        ASSERT_TRUE(LoadPostProcessorList());
        theToolpathManager.DeleteAll();
        vcCadContour* rectangle = SelectContour(box.Doc(), Rectangle(100, 75, 100, 50));
        if (c.prepare)
            c.prepare();
        uiSetFormShell(&status);
        box.Command(c.command);
        ASSERT_TRUE(box.HasForm()) << "the command opened no form";
        wxWindow* form = box.Frame().GetToolpathToolbox()->GetForm();
        box.ShowToolpathPane();
        if (c.ready)
            c.ready(form);
        for (int id : c.buttons)
            ASSERT_TRUE(form->FindWindow(id) && form->FindWindow(id)->IsEnabled()) << "button " << id << " greyed at the start";
        const std::string before = JobState(rectangle);

        ASSERT_NO_FATAL_FAILURE(Type(form, c.field, c.typed));
        auto* field = dynamic_cast<CCalcEdit*>(form->FindWindow(c.field));
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->IsShowingRefusal()) << "the field is not marked";
        EXPECT_EQ(field->GetToolTipText().ToStdWstring(), c.reason);
        for (int id : c.buttons)
            EXPECT_FALSE(form->FindWindow(id)->IsEnabled()) << "button " << id << " still enabled";
        ASSERT_FALSE(status.texts.empty()) << "nothing in the status bar";
        EXPECT_EQ(status.texts.back(), c.reason);
        SaveScreenshot(&box.Frame(), std::string("operations_refused_number_") + c.name + ".png");

        // Pressed all the same (a key, or a click before the grey showed): the reason again, a beep,
        // nothing made or changed, the form still open with the typed text.
        for (int id : c.buttons) {
            SCOPED_TRACE(id);
            status.texts.clear();
            const int beepsBefore = beeps;
            // A press on a button still enabled would run it (a file chooser waits for a person).
            ASSERT_FALSE(form->FindWindow(id)->IsEnabled()) << "button " << id << " not greyed";
            ClickControl(form, id);
            RunPendingEvents("the press");
            EXPECT_EQ(status.texts, std::vector<std::wstring>{c.reason});
            EXPECT_EQ(beeps, beepsBefore + 1);
            EXPECT_EQ(JobState(rectangle), before);
            ASSERT_TRUE(box.HasForm());
            ASSERT_EQ(box.Frame().GetToolpathToolbox()->GetForm(), form) << "the form closed";
            EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(c.field))->GetValue(), c.typed);
        }
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;

        // A number it takes: the mark and the reason go, the buttons come back.
        ASSERT_NO_FATAL_FAILURE(Type(form, c.field, c.goodValue));
        EXPECT_FALSE(field->IsShowingRefusal());
        EXPECT_EQ(status.texts.back(), L"");
        for (int id : c.buttons)
            EXPECT_TRUE(form->FindWindow(id)->IsEnabled()) << "button " << id;
        uiSetFormShell(nullptr);
    }
    uiSetFormBeep(beep);
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, RefusedNumber,
    testing::Values(
        RefusalCase{"QuickEngrave", uiQuickEngraveDialog::CommandId, {},
                    [](wxWindow* form) {
                        ClickControl(form, uiQuickEngraveDialog::IdChooseTool);
                        ClickControl(form, uiQuickEngraveDialog::IdOutline);
                    },
                    uiQuickEngraveDialog::IdCutDepth, "abc", L"Cut depth: \"abc\" is not a number.",
                    {uiQuickEngraveDialog::IdCalculate, mcToolpathSaver::IdSave}, "1"},
        // A cut depth of 0 cuts nothing, whichever sign it is typed with.
        RefusalCase{"QuickEngraveZeroDepth", uiQuickEngraveDialog::CommandId, {},
                    [](wxWindow* form) {
                        ClickControl(form, uiQuickEngraveDialog::IdChooseTool);
                        ClickControl(form, uiQuickEngraveDialog::IdOutline);
                    },
                    uiQuickEngraveDialog::IdCutDepth, "-0", L"Cut depth cannot be 0.",
                    {uiQuickEngraveDialog::IdCalculate, mcToolpathSaver::IdSave}, "-1"},
        RefusalCase{"PocketZeroDepth", cmd::PocketToolpath, {},
                    [](wxWindow* form) {
                        ClickControl(form, uiPocketMachineForm::IdChooseTool);
                        // One tool: a second one an earlier pocket asked for would grey Calculate.
                        auto* second = dynamic_cast<wxCheckBox*>(form->FindWindow(uiPocketMachineForm::IdUseAreaClearTool));
                        ASSERT_TRUE(second);
                        second->SetValue(false);
                        wxCommandEvent untick(wxEVT_CHECKBOX, uiPocketMachineForm::IdUseAreaClearTool);
                        untick.SetEventObject(second);
                        second->GetEventHandler()->ProcessEvent(untick);
                    },
                    uiPocketMachineForm::IdCutDepth, "-0", L"Cut depth cannot be 0.", {1}, "1"},
        RefusalCase{"NoseConePasses", uiQuickEngraveDialog::CommandId, {},
                    [](wxWindow* form) {
                        ClickControl(form, uiQuickEngraveDialog::IdChooseTool);
                        ClickControl(form, uiQuickEngraveDialog::IdOutline);
                        auto* nose = dynamic_cast<wxCheckBox*>(form->FindWindow(uiQuickEngraveDialog::IdUseNoseCone));
                        ASSERT_TRUE(nose);
                        nose->SetValue(true);
                        wxCommandEvent tick(wxEVT_CHECKBOX, uiQuickEngraveDialog::IdUseNoseCone);
                        tick.SetEventObject(nose);
                        tick.SetInt(1);
                        nose->GetEventHandler()->ProcessEvent(tick);
                    },
                    uiQuickEngraveDialog::IdNosePasses, "2.5", L"Nose cone passes: \"2.5\" is not a whole number.",
                    {uiQuickEngraveDialog::IdCalculate, mcToolpathSaver::IdSave}, "2"},
        RefusalCase{"ImportedToolpath", uiImportedToolpathForm::CommandId,
                    [] { ASSERT_TRUE(theToolpathManager.AddToolpath(ImportedCut(L"Brought in", -2.0f))); },
                    // A new start depth is what lets Calculate work.
                    [](wxWindow* form) { ASSERT_NO_FATAL_FAILURE(Type(form, uiImportedToolpathForm::IdStartDepth, "1")); },
                    uiImportedToolpathForm::IdCutDepth, "99999999999", L"Cut depth must be at most 100,000 mm.",
                    {uiImportedToolpathForm::IdCalculate}, "2"},
        RefusalCase{"JobPosition", cmd::JobPosition, {}, {}, kThickness, "0", L"Thickness must be above 0 mm.",
                    {kPositionOk}, "18"},
        RefusalCase{"Tabs", cmd::Tabs, {}, [](wxWindow* form) { ClickControl(form, kByDistance); }, kTabDistance,
                    "10/2", L"Distance: \"10/2\" is a calculation. Type = at its end to work it out.", {kAddTabs},
                    "50"},
        RefusalCase{"TabCount", cmd::Tabs, {}, [](wxWindow* form) { ClickControl(form, kByNumber); }, kTabCount, "2.5",
                    L"Number of tabs: \"2.5\" is not a whole number.", {kAddTabs}, "4"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace RefusedNumberForms_test
