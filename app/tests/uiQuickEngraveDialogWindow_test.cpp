// The quick engrave form from its shipped layout under Xvfb, opened by the quick engrave command in
// the toolpath toolbox: the controls follow the outline, fill and nose cone choices, Calculate
// engraves the selection, a typed name starts a second toolpath, and a quick engrave toolpath
// reopens in the form with its values.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/ScopedOpenJob.h"
#include "app/tests/ToolpathToolboxHost.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "forms/tests/XScreenshot.h"
#include "geometry/vdContour.h"
#include "operations/uiQuickEngraveDialogWindow.h"
#include "operations/uiToolChooser.h"
#include "post/mcPostProcessorScanner.h"
#include "post/mcToolpathSaver.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcVBitTool.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"

namespace {
using F = uiQuickEngraveDialog;

std::unique_ptr<mcTool> VBit()
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(12.0);
    data.SetStepdown(2.0);
    data.SetStepover(0.5);
    data.SetClearStepover(1.0);
    data.SetFeedRate(1000);
    data.SetPlungeRate(300);
    data.SetSpindleSpeed(18000);
    data.SetName("V-bit 90");
    return std::make_unique<mcVBitTool>(90.0, data);
}

struct Job : ScopedOpenJob {
    Job() : ScopedOpenJob(L"sign") {}
};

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
    const mcMaterialBlock saved = GetJobMaterialBlock();
    utScopedMessageResponder boxes;
    const uiToolDialogRunner previous = uiSetToolDialogRunner([](wxWindow*, const uiToolChoice&) { return VBit(); });
    F::ResetNameCounter();
    auto* frame = new MainFrame;
    frame->SetSize(1100, 1000);
    frame->Show();
    RunPendingEvents();
    vcCadView view;
    {
        BramlexCadDoc doc;
        doc.SetView(&view);
        ASSERT_NO_FATAL_FAILURE(StartNewMillimetreJob(doc));
        Job job;
        // The shipped post-processors, whatever tests ran before in this program.
        mcGetPostProcessorScanner().SetFolder(utWidePath(std::string(ZENTU_SHIPPED_POSTS)));
        mcGetPostProcessorScanner().Scan();
        mcResetPostList();
        ASSERT_TRUE(LoadPostProcessorList());
        theToolpathManager.DeleteAll();
        frame->SwitchPanes(false);
        auto* c = new vdContour(1, 0.001);
        c->MoveTo(100, 75);
        c->LineTo(200, 75);
        c->LineTo(200, 125);
        c->LineTo(100, 125);
        c->LineTo(100, 75);
        auto* object = new vcCadContour(c);
        doc.GetLayers().GetActiveLayer()->AddObject(object, true);
        doc.GetSelectionList().Add(object, true, false);

        wxCommandEvent command(wxEVT_MENU, F::CommandId);
        frame->GetEventHandler()->ProcessEvent(command);
        RunPendingEvents();
        auto* form = dynamic_cast<uiQuickEngraveDialogWindow*>(frame->GetToolpathToolbox()->GetForm());
        ASSERT_TRUE(form) << "no quick engrave form";
        frame->GetPane(MainFrame::ToolpathPane).Show();
        frame->GetManager().Update();
        RunPendingEvents();

        // The shipped posts' whole names show in the post box, inside the form: "(mm)" is told
        // from "(inch)" without opening the list.
        auto* posts = dynamic_cast<wxChoice*>(form->FindWindow(mcToolpathSaver::IdPostList));
        ASSERT_TRUE(posts);
        wxArrayString names;
        names.Add("G-code RS274-NGC arcs (inch) (*.ngc)");
        names.Add("G-code RS274-NGC split (mm) (*.ngc)");
        posts->Set(names);
        EXPECT_LE(posts->GetBestSize().x, posts->GetSize().x);
        EXPECT_LE(posts->GetRect().GetRight(), form->GetClientSize().x);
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
        EXPECT_FALSE(frame->GetToolpathToolbox()->HasForm());

        // The first reopens in a new form with its values, and calculates into itself.
        theToolpathManager.EditToolpath(0);
        RunPendingEvents();
        form = dynamic_cast<uiQuickEngraveDialogWindow*>(frame->GetToolpathToolbox()->GetForm());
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
        theToolpathManager.DeleteAll();
    }
    frame->Destroy();
    RunPendingEvents();
    uiSetToolDialogRunner(previous);
    GetJobMaterialBlock() = saved;
}
}  // namespace
