// Cancel at a machining form's depth or thickness question while a toolpath is being edited: the
// toolpath stays as it was (listed, with its old cut and its preview), the form stays open with
// what the person typed, and a Calculate after changing the depth replaces the same toolpath.
// Each form is opened by its command in the main frame's toolpath toolbox, the toolpath made
// through it, then reopened as a double click in the toolpath list reopens it.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "app/BramlexAppDefaults.h"
#include "app/tests/ToolpathToolboxHost.h"
#include "operations/tests/MachiningJob.h"
#include "operations/uiDrillForm.h"
#include "operations/uiPocketMachineForm.h"
#include "operations/uiPocketMachineFormWindow.h"
#include "operations/uiProfileMachineForm.h"
#include "operations/uiQuickEngraveDialog.h"
#include "util/controls/utCommandIds.h"
#include "post/mcPostProcessorScanner.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcEndMillTool.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utStringConv.h"

namespace DepthQuestionCancel_test {

namespace {
// The Calculate and Close buttons every machining form has.
constexpr int kCalculate = 1, kClose = 2;

std::unique_ptr<mcTool> EndMill6()
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(6.0);
    data.SetStepdown(2.0);
    data.SetStepover(2.4);
    data.SetFeedRate(1000);
    data.SetPlungeRate(300);
    data.SetSpindleSpeed(18000);
    data.SetName("End Mill 6");
    return std::make_unique<mcEndMillTool>(data);
}

struct FormCase {
    const char* name;
    int command;
    int depthField;
    int chooseTool;
    const wchar_t* firstTool;  // the tool of the toolpath that is edited
    bool twoTools = false;  // the pocket with a clearance tool
    int choice = 0;  // a radio button clicked before the first Calculate (none: 0)
};

// What the person sees of a toolpath in the list and in the views.
struct Listed {
    UUID id;
    std::wstring name;
    double lowest;
    bool preview;
    bool operator==(const Listed& o) const
    {
        return utIsEqualUuid(id, o.id) && name == o.name && lowest == o.lowest && preview == o.preview;
    }
};

std::vector<Listed> ListedToolpaths(BramlexCadDoc& doc)
{
    std::vector<Listed> listed;
    for (int i = 0; i < theToolpathManager.GetCount(); ++i) {
        mcToolpath* t = theToolpathManager.GetToolpath(i);
        listed.push_back(
            {t->GetUUID(), t->GetName(), t->GetBoundingBox().minZ, doc.FindToolpathPreview(t->GetUUID()) != nullptr});
    }
    return listed;
}

int IndexOfToolWith(const wchar_t* tool)
{
    for (int i = 0; i < theToolpathManager.GetCount(); ++i)
        if (theToolpathManager.GetToolpath(i)->GetTool()->GetName() == tool)
            return i;
    return -1;
}

std::string Texts(const std::vector<utMessageRecord>& shown)
{
    std::string all;
    for (const utMessageRecord& box : shown)
        all += "\n  " + utWideToUtf8(box.text);
    return all;
}

wxTextCtrl* Field(wxWindow* form, int id)
{
    return dynamic_cast<wxTextCtrl*>(form->FindWindow(id));
}

void SetCheck(wxWindow* form, int id, bool on)
{
    auto* box = dynamic_cast<wxCheckBox*>(form->FindWindow(id));
    ASSERT_TRUE(box) << id;
    if (box->GetValue() == on)
        return;
    box->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetEventObject(box);
    e.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(e);
}

class DepthQuestion : public testing::TestWithParam<FormCase> { };

TEST_P(DepthQuestion, CancelKeepsTheEditedToolpathAndTheTypedDepth)
{
    const FormCase& c = GetParam();
    const bool swap = GetSwapTo3dWhenCalcToolpath();
    const bool previews = GetCreate2dToolpathPreviews();
    SetSwapTo3dWhenCalcToolpath(false);
    SetCreate2dToolpathPreviews(true);
    ScopedToolDialogRunner chooser([&c](wxWindow*, const uiToolChoice& choice) -> std::unique_ptr<mcTool> {
        // The pocket's clearance tool is chosen among two kinds; its carving tool is the V-bit.
        if (c.twoTools && choice.allowedKinds.size() != 2)
            return VBit90();
        return EndMill6();
    });
    utScopedMessageResponder boxes([](const utMessageRecord&) { return IDCANCEL; });
    {
        ToolboxFrame box(wxSize(1100, 1000));
        ASSERT_NO_FATAL_FAILURE(box.StartJob());
        // The shipped post-processors (the quick engrave form lists them), whatever tests ran before.
        mcGetPostProcessorScanner().SetFolder(utWidePath(std::string(ZENTU_SHIPPED_POSTS)));
        mcGetPostProcessorScanner().Scan();
        mcResetPostList();
        ASSERT_TRUE(LoadPostProcessorList());
        theToolpathManager.DeleteAll();
        SelectContour(box.Doc(), Rectangle(100, 75, 100, 50));

        // The toolpath 3 mm deep in the 18 mm board, made through the form.
        box.Command(c.command);
        ASSERT_TRUE(box.HasForm()) << "the command opened no form";
        wxWindow* form = box.Frame().GetToolpathToolbox()->GetForm();
        if (c.command == uiPocketMachineFormWindow::CommandId) {
            ASSERT_NO_FATAL_FAILURE(SetCheck(form, uiPocketMachineForm::IdUseAreaClearTool, c.twoTools));
        }
        if (c.choice)
            ClickControl(form, c.choice);
        ClickControl(form, c.chooseTool);
        if (c.twoTools)
            ClickControl(form, uiPocketMachineForm::IdChooseSecondTool);
        ASSERT_TRUE(Field(form, c.depthField));
        Field(form, c.depthField)->SetValue("3");
        ClickControl(form, kCalculate);
        RunPendingEvents("the first Calculate");
        ASSERT_GT(theToolpathManager.GetCount(), 0) << "no toolpath made";
        ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
        ClickControl(form, kClose);
        RunPendingEvents("the form to close");
        ASSERT_FALSE(box.HasForm());

        const std::vector<Listed> before = ListedToolpaths(box.Doc());
        const int edited = IndexOfToolWith(c.firstTool);
        ASSERT_GE(edited, 0);
        EXPECT_NEAR(before[static_cast<size_t>(edited)].lowest, -3.0, 1e-3);

        // Reopened, 50 mm typed, Calculate: the question is asked and cancelled.
        theToolpathManager.EditToolpath(edited);
        RunPendingEvents("the form to open on the toolpath");
        ASSERT_TRUE(box.HasForm()) << "editing opened no form";
        form = box.Frame().GetToolpathToolbox()->GetForm();
        Field(form, c.depthField)->SetValue("50");
        ClickControl(form, kCalculate);
        RunPendingEvents("the Calculate that asks");
        // The question comes last (the two-tool pocket first tells that its carving stops above the
        // flat depth): nothing is said after it.
        const std::vector<utMessageRecord> shown = boxes.Shown();
        ASSERT_FALSE(shown.empty()) << "no question";
        EXPECT_EQ(shown.back().style & 0xF, MB_OKCANCEL) << "said after the question: " << Texts(shown);
        EXPECT_EQ(shown.size(), c.twoTools ? 2u : 1u) << Texts(shown);
        EXPECT_TRUE(ListedToolpaths(box.Doc()) == before) << "the toolpaths changed";
        ASSERT_TRUE(box.HasForm()) << "the form closed";
        ASSERT_EQ(box.Frame().GetToolpathToolbox()->GetForm(), form);
        double typed = 0.0;
        EXPECT_TRUE(Field(form, c.depthField)->GetValue().ToCDouble(&typed));
        EXPECT_EQ(typed, 50.0);

        // The depth changed to one the board has: the same toolpath is replaced in its place.
        boxes.Clear();
        Field(form, c.depthField)->SetValue("5");
        ClickControl(form, kCalculate);
        RunPendingEvents("the second Calculate");
        EXPECT_TRUE(boxes.Shown().empty());
        ASSERT_EQ(theToolpathManager.GetCount(), static_cast<int>(before.size()));
        mcToolpath* replaced = theToolpathManager.GetToolpath(edited);
        EXPECT_TRUE(utIsEqualUuid(replaced->GetUUID(), before[static_cast<size_t>(edited)].id));
        EXPECT_NEAR(replaced->GetBoundingBox().minZ, -5.0, 1e-3);
        ClickControl(form, kClose);
        RunPendingEvents("the form to close");
    }
    SetSwapTo3dWhenCalcToolpath(swap);
    SetCreate2dToolpathPreviews(previews);
}

INSTANTIATE_TEST_SUITE_P(
    EveryMachiningForm, DepthQuestion,
    testing::Values(FormCase{"Pocket", uiPocketMachineFormWindow::CommandId, uiPocketMachineForm::IdCutDepth,
                             uiPocketMachineForm::IdChooseTool, L"End Mill 6"},
                    FormCase{"TwoToolPocket", uiPocketMachineFormWindow::CommandId, uiPocketMachineForm::IdCutDepth,
                             uiPocketMachineForm::IdChooseTool, L"V-bit 90", true},
                    FormCase{"Profile", uiProfileMachineForm::CommandId, uiPocketMachineForm::IdCutDepth,
                             uiPocketMachineForm::IdChooseTool, L"End Mill 6"},
                    FormCase{"Drilling", cmd::DrillingToolpath, uiDrillForm::IdCutDepth, uiDrillForm::IdChooseTool,
                             L"End Mill 6"},
                    FormCase{"QuickEngraveOutline", uiQuickEngraveDialog::CommandId, uiQuickEngraveDialog::IdCutDepth,
                             uiQuickEngraveDialog::IdChooseTool, L"End Mill 6", false, uiQuickEngraveDialog::IdOutline},
                    FormCase{"QuickEngraveFill", uiQuickEngraveDialog::CommandId, uiQuickEngraveDialog::IdCutDepth,
                             uiQuickEngraveDialog::IdChooseTool, L"End Mill 6", false, uiQuickEngraveDialog::IdFill}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });
}  // namespace

}  // namespace DepthQuestionCancel_test
