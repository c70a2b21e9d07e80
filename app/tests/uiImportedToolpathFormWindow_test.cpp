// The imported toolpath form from its shipped layout under Xvfb: any toolpath opened with Shift and
// Ctrl held, or through the imported-toolpath command, shows it; a new start depth shifts the cuts.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/ToolpathToolboxHost.h"
#include "document/BramlexCadDoc.h"
#include "platform/vcKeyState.h"
#include "forms/tests/XScreenshot.h"
#include "operations/ToolpathPosForm.h"
#include "operations/tests/ImportedCut.h"
#include "operations/uiImportedToolpathFormWindow.h"
#include "view3d/windows/CSimulationFormWindow.h"
#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utMessagePresenter.h"

namespace uiImportedToolpathFormWindow_test {

namespace {
// The home point's read-out and the box of the job position around it.
constexpr int kHomeReadout = 1054, kPositionBox = 1983;
using F = uiImportedToolpathForm;

mcToolpath* Cut(float z)
{
    mcToolpath* tp = ImportedCut(L"Brought in", z);
    tp->SetString(L"EditingDialog", L"uiProfileMachineForm");
    return tp;
}

float LowestZ(mcToolpath& tp)
{
    tp.InvalidateBoundingBox();
    return static_cast<float>(tp.GetBoundingBox().minZ);
}

TEST(ImportedToolpathWindow, ShiftAndCtrlOrTheCommandOpenItAndANewStartDepthShiftsTheCuts)
{
    utScopedMessageResponder boxes;
    ToolboxFrame box;
    ASSERT_NO_FATAL_FAILURE(box.StartJob(L"imported"));
    MainFrame* frame = &box.Frame();
    theToolpathManager.DeleteAll();
    ASSERT_TRUE(theToolpathManager.AddToolpath(Cut(-2.0f)));
    mcToolpath* tp = theToolpathManager.GetToolpath(0);

    // Shift and Ctrl held: the profile toolpath opens in the imported toolpath form.
    const vcKeyStateSource keys = vcSetKeyStateSource([](int key) { return key == VK_SHIFT || key == VK_CONTROL; });
    theToolpathManager.EditToolpath(0);
    vcSetKeyStateSource(keys);
    RunPendingEvents();
    auto* form = box.Form<uiImportedToolpathFormWindow>();
    ASSERT_TRUE(form) << "no imported toolpath form";
    box.ShowToolpathPane();
    auto* start = dynamic_cast<wxTextCtrl*>(form->FindWindow(F::IdStartDepth));
    auto* cut = dynamic_cast<wxTextCtrl*>(form->FindWindow(F::IdCutDepth));
    ASSERT_TRUE(start && cut);
    EXPECT_EQ(start->GetValue(), "0.0");
    EXPECT_EQ(cut->GetValue(), "2.0");
    EXPECT_EQ(form->FindWindow(F::IdToolName)->GetLabel(), "Mill 6");
    EXPECT_FALSE(form->FindWindow(F::IdCalculate)->IsEnabled());
    // A far home point reads whole inside the job position's box.
    wxWindow* home = form->FindWindow(kHomeReadout);
    ASSERT_TRUE(home);
    home->SetLabel("X:300.00 Y:200.00 Z:20.00");
    EXPECT_LE(home->GetBestSize().x, home->GetSize().x);
    EXPECT_LE(home->GetRect().GetRight(), form->FindWindow(kPositionBox)->GetRect().GetRight());
    start->SetValue("1.5");  // typed
    RunPendingEvents();
    EXPECT_TRUE(form->FindWindow(F::IdCalculate)->IsEnabled());
    SaveScreenshot(frame, "operations_imported_toolpath_form.png");
    ClickControl(form, F::IdCalculate);
    RunPendingEvents();
    EXPECT_NEAR(LowestZ(*tp), -3.5f, 1e-5f);
    EXPECT_EQ(tp->GetDouble(L"StartDepth", 0.0), 1.5);
    // It handed over: the simulation form took its place.
    EXPECT_TRUE(box.Form<CSimulationFormWindow>())
        << "the simulation form did not take the imported toolpath form's place";

    // The imported-toolpath command opens the current toolpath in it, now by its own key too.
    box.Command(F::CommandId);
    form = box.Form<uiImportedToolpathFormWindow>();
    ASSERT_TRUE(form);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(F::IdStartDepth))->GetValue(), "1.5");
    ClickControl(form, F::IdClose);
    RunPendingEvents();
    EXPECT_TRUE(boxes.Shown().empty());
}
}  // namespace

}  // namespace uiImportedToolpathFormWindow_test
