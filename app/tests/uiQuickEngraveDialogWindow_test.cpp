// The quick engrave form from its shipped layout under Xvfb, opened by the quick engrave command in
// the toolpath toolbox: the controls follow the outline, fill and nose cone choices, Calculate
// engraves the selection, a typed name starts a second toolpath, and a quick engrave toolpath
// reopens in the form with its values.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/ToolpathToolboxHost.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "forms/tests/XScreenshot.h"
#include "geometry/vdContour.h"
#include "operations/tests/MachiningJob.h"
#include "operations/uiQuickEngraveDialogWindow.h"
#include "operations/uiToolChooser.h"
#include "post/mcPostProcessorScanner.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"

namespace uiQuickEngraveDialogWindow_test {

namespace {
using F = uiQuickEngraveDialog;

bool Enabled(wxWindow* form, int id)
{
    wxWindow* w = form->FindWindow(id);
    return w && w->IsEnabled();
}

void Type(wxWindow* form, int id, const char* text)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(form->FindWindow(id));
    ASSERT_TRUE(edit) << id;
    edit->SetValue(text);
}

TEST(QuickEngraveWindow, TheCommandOpensItAndItEngravesTheSelection)
{
    utScopedMessageResponder boxes;
    ScopedToolDialogRunner chooser([](wxWindow*, const uiToolChoice&) { return VBit90(); });
    F::ResetNameCounter();
    ToolboxFrame box(wxSize(1100, 1000));
    ASSERT_NO_FATAL_FAILURE(box.StartJob(L"sign"));
    MainFrame* frame = &box.Frame();
    BramlexCadDoc& doc = box.Doc();
    // The shipped post-processors, whatever tests ran before in this program.
    mcGetPostProcessorScanner().SetFolder(utWidePath(std::string(ZENTU_SHIPPED_POSTS)));
    mcGetPostProcessorScanner().Scan();
    mcResetPostList();
    ASSERT_TRUE(LoadPostProcessorList());
    theToolpathManager.DeleteAll();
    SelectContour(doc, Rectangle(100, 75, 100, 50));

    box.Command(F::CommandId);
    auto* form = box.Form<uiQuickEngraveDialogWindow>();
    ASSERT_TRUE(form) << "no quick engrave form";
    box.ShowToolpathPane();

    ExpectPostNamesReadWhole(form);
    EXPECT_GE(form->GetSize().x + 8, form->GetParent()->GetClientSize().x) << "the form does not fill its pane";

    // No tool: only choosing one is possible; the outline leaves the fill controls off.
    EXPECT_FALSE(Enabled(form, F::IdCalculate));
    EXPECT_FALSE(Enabled(form, F::IdEditTool));
    EXPECT_FALSE(form->FindWindow(F::IdSelectByFilter)->IsShown());
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(F::IdName))->GetValue(), "Quick Engrave 1");
    ClickControl(form, F::IdChooseTool);
    EXPECT_EQ(form->FindWindow(F::IdToolName)->GetLabel(), "V-bit 90");
    EXPECT_TRUE(Enabled(form, F::IdCalculate));
    // (The form starts with the values of the last run; the choices are made here.)
    ClickControl(form, F::IdOutline);
    EXPECT_TRUE(form->IsImageLit(F::IdPictureOutline));
    EXPECT_FALSE(Enabled(form, F::IdStepover));
    EXPECT_FALSE(Enabled(form, F::IdNoseDepth));
    ClickControl(form, F::IdFill);
    ClickControl(form, F::IdOffsetFill);
    EXPECT_TRUE(Enabled(form, F::IdStepover));
    EXPECT_FALSE(Enabled(form, F::IdRasterAngle));
    EXPECT_TRUE(form->IsImageLit(F::IdPictureOffset));
    ClickControl(form, F::IdRasterFill);
    EXPECT_TRUE(Enabled(form, F::IdRasterAngle));
    EXPECT_TRUE(form->IsImageLit(F::IdPictureRaster));
    ClickControl(form, F::IdOutline);
    EXPECT_FALSE(Enabled(form, F::IdStepover));

    Type(form, F::IdCutDepth, "1");
    Type(form, F::IdNosePasses, "0");
    dynamic_cast<wxCheckBox*>(form->FindWindow(F::IdUseNoseCone))->SetValue(false);
    ClickControl(form, F::IdUseNoseCone);
    SaveScreenshot(frame, "operations_quick_engrave_form.png");
    ClickControl(form, F::IdCalculate);
    RunPendingEvents();
    ASSERT_EQ(theToolpathManager.GetCount(), 1) << (boxes.Shown().empty() ? std::wstring() : boxes.Shown()[0].text)
                                                << doc.GetSelectionList().GetCount();
    mcToolpath* toolpath = theToolpathManager.GetToolpath(0);
    EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiQuickEngraveDialog");
    EXPECT_TRUE(toolpath->GetBool(L"DoOutline", false));
    EXPECT_EQ(toolpath->GetInt(L"_pkpdNumNoseConePasses", 0), 1);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(F::IdNosePasses))->GetValue(), "1");
    // The same form calculates into the same toolpath, until a name is typed.
    ClickControl(form, F::IdCalculate);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    Type(form, F::IdName, "Second engraving");
    ClickControl(form, F::IdCalculate);
    ASSERT_EQ(theToolpathManager.GetCount(), 2);
    EXPECT_EQ(theToolpathManager.GetToolpath(1)->GetName(), L"Second engraving");
    EXPECT_TRUE(boxes.Shown().empty());
    ClickControl(form, F::IdClose);
    RunPendingEvents();
    EXPECT_FALSE(box.HasForm());

    // The first reopens in a new form with its values, and calculates into itself.
    theToolpathManager.EditToolpath(0);
    RunPendingEvents();
    form = box.Form<uiQuickEngraveDialogWindow>();
    ASSERT_TRUE(form);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(F::IdCutDepth))->GetValue(), "1.0");
    EXPECT_EQ(form->FindWindow(F::IdToolName)->GetLabel(), "V-bit 90");
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(form->FindWindow(F::IdOutline))->GetValue());
    EXPECT_EQ(form->GetForm().Record().m_toolpathId, theToolpathManager.GetToolpath(0)->GetUUID());
    SaveScreenshot(frame, "operations_quick_engrave_reopened.png");
    ClickControl(form, F::IdCalculate);
    EXPECT_EQ(theToolpathManager.GetCount(), 2);
    ClickControl(form, F::IdClose);
    RunPendingEvents();
    EXPECT_TRUE(boxes.Shown().empty());
}
}  // namespace

}  // namespace uiQuickEngraveDialogWindow_test
