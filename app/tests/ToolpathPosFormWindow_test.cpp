// The job position form from its shipped layout under Xvfb: the controls show the job, a radio
// click moves the job material's Z zero at once and Cancel puts it back.
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "app/tests/ToolpathToolboxHost.h"
#include "util/utAppServices.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "forms/tests/XScreenshot.h"
#include "operations/ToolpathPosFormWindow.h"
#include "operations/uiMachiningShell.h"
#include "tools/mcMaterialBlock.h"
#include "operations/tests/FormHost.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utMessagePresenter.h"

namespace ToolpathPosFormWindow_test {

namespace {
// The shared form host at the size this form needs.
struct Host : FormHost {
    Host() : FormHost(wxSize(600, 520)) {}
};

void Click(wxWindow* form, int id) { ClickControl(form, id); }

// Whether the form shows the picture in colour (the chosen Z zero) rather than greyed out; false
// when the bundle gave it no picture.
bool InColour(const ToolpathPosFormWindow& form, int pictureId)
{
    const utTaskPanelDlgImage* picture = form.FindImage(pictureId);
    if (!picture || !picture->image.IsOk())
        return false;
    const wxImage image = picture->image.ConvertToImage();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) - image.GetGreen(x, y) > 80)  // the red Z zero marker
                return true;
    return false;
}

TEST(ToolpathPosFormWindow, RadioClicksMoveTheJobZeroAtOnceAndCancelPutsItBack)
{
    const mcMaterialBlock saved = GetJobMaterialBlock();
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, 18, 0, {0, 0}, mcMaterialBlock::ZSurface));
    utScopedMessageResponder boxes;
    BramlexCadDoc doc;
    Host host;
    auto* form = new ToolpathPosFormWindow(doc);
    int closed = -1;
    form->SetCloser([&closed](ToolpathPosFormWindow*, int command) { closed = command; });
    ASSERT_TRUE(form->CreateFromTemplate(&host, ToolpathPosFormWindow::TemplateId));
    form->SetTaskPanelGroup(&host);
    host.GetSizer()->Add(form, 0, wxALL, 6);
    host.Layout();

    auto* thickness = dynamic_cast<wxTextCtrl*>(form->FindWindow(1050));
    ASSERT_TRUE(thickness);
    EXPECT_EQ(thickness->GetValue(), "18.0");
    EXPECT_FALSE(form->FindWindow(1894)->IsShown());
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(form->FindWindow(1048))->GetValue());
    for (int id : {208, 209}) {
        ASSERT_TRUE(form->FindImage(id)) << id;
        EXPECT_TRUE(form->FindImage(id)->image.IsOk()) << id;
    }
    EXPECT_TRUE(InColour(*form, 208));
    EXPECT_FALSE(InColour(*form, 209));

    Click(form, 1049);
    EXPECT_EQ(GetJobMaterialBlock().GetZOriginMode(), mcMaterialBlock::ZTable);
    EXPECT_FALSE(InColour(*form, 208));
    EXPECT_TRUE(InColour(*form, 209));
    thickness->SetValue("25");
    EXPECT_NEAR(GetJobMaterialBlock().GetThickness(), 25.0, 1e-9);
    SaveScreenshot(&host, "operations_job_position_form.png");

    Click(form, 2);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(GetJobMaterialBlock().GetZOriginMode(), mcMaterialBlock::ZSurface);
    EXPECT_NEAR(GetJobMaterialBlock().GetThickness(), 18.0, 1e-9);
    EXPECT_TRUE(boxes.Shown().empty());

    host.GetSizer()->Clear(false);
    form->Destroy();
    RunPendingEvents();
    GetJobMaterialBlock() = saved;
}
}  // namespace

namespace {
TEST(ToolpathPosFormWindow, TheJobPositionCommandOpensItInTheToolpathToolbox)
{
    utScopedMessageResponder boxes;
    ToolboxFrame box;
    ASSERT_NO_FATAL_FAILURE(box.StartJob());
    box.Command(ToolpathPosForm::CommandId);
    auto* form = box.Form<ToolpathPosFormWindow>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->GetForm().GetPendingCommand(), 0);
    box.ShowToolpathPane();
    SaveScreenshot(&box.Frame(), "operations_job_position_toolbox.png");
    dynamic_cast<wxTextCtrl*>(form->FindWindow(1046))->SetValue("7");
    Click(form, 1);
    RunPendingEvents();
    EXPECT_FALSE(box.HasForm());
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 7.0);
    EXPECT_TRUE(boxes.Shown().empty());

    // A toolpath command in a job without thickness opens the form in its place.
    GetJobMaterialBlock() = mcMaterialBlock();
    EXPECT_TRUE(OpenToolpathPosFormIfNoMaterial(uiGetMachiningShell(), box.Doc(), 32896));
    RunPendingEvents();
    form = box.Form<ToolpathPosFormWindow>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->GetForm().GetPendingCommand(), 32896);
    Click(form, 2);
    RunPendingEvents();
}
}  // namespace

}  // namespace ToolpathPosFormWindow_test
