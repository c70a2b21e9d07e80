// The profile form, the holding-tab form and the pass depth editor as real windows from their
// shipped layouts under Xvfb, and the user's road from a selected rectangle to a profile toolpath
// drawn in the 2D view through the main frame's command.
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <memory>

#include "app/BramlexApp.h"
#include "app/BramlexAppDefaults.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/ScopedOpenJob.h"
#include "app/tests/ToolpathToolboxHost.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "platform/vcKeyState.h"
#include "forms/tests/XScreenshot.h"
#include "operations/tests/FormHost.h"
#include "operations/tests/MachiningJob.h"
#include "geometry/vdContour.h"
#include "operations/ToolpathPosFormWindow.h"
#include "document/bcdJob.h"
#include "operations/uiPassDepthDialog.h"
#include "operations/uiProfileAdvancedTabs.h"
#include "operations/uiProfileMachineFormWindow.h"
#include "operations/uiTabFormWindow.h"
#include "operations/uiToolChooser.h"
#include "toolpath/mcRotaryWrap.h"
#include "tools/mcEndMillTool.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"
#include "tools/mcDrawableMaterialBlock.h"
#include "tools/mcDrawableWrappedMaterialBlock.h"
#include "tools/mcMaterialBlock.h"
#include "tools/windows/mcToolDatabaseDialog.h"
#include "tools/mcToolDatabaseFile.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/tests/utTempFolder.h"
#include "util/utMessagePresenter.h"
#include "util/utFilePaths.h"

namespace uiProfileMachineFormWindow_test {

using namespace std::chrono_literals;

namespace {
// The shared form host; these forms are built before they are handed to it.
struct Host : FormHost {
    Host() : FormHost(wxSize(520, 900)) {}
    void Adopt(utTaskPanelDlg* form)
    {
        form->SetTaskPanelGroup(this);
        GetSizer()->Add(form, 0, wxALL, 6);
        Layout();
        RunPendingEvents();
    }
};

mcToolData EndMillData(const char* name, double diameter, double stepdown)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(diameter);
    data.SetStepdown(stepdown);
    data.SetStepover(diameter * 0.4);
    data.SetFeedRate(20.0);
    data.SetPlungeRate(10.0);
    data.SetSpindleSpeed(16000);
    data.SetName(name);
    return data;
}

// A job with a selected rectangle, its material 18 mm thick.
struct Job : MachiningJob {
    vcCadContour* rectangle = Select(Rectangle(100, 75, 100, 50));
};

std::unique_ptr<uiProfileMachineForm> FormWithTool(BramlexCadDoc& doc)
{
    auto form = std::make_unique<uiProfileMachineForm>(doc, nullptr, 0);
    form->SetTool(std::make_unique<mcEndMillTool>(EndMillData("End Mill 6", 6.0, 2.0)));
    return form;
}

// The pictures of the cut side and direction that are shown.
std::vector<int> ShownPictures(uiMachiningFormWindow* form)
{
    std::vector<int> shown;
    for (int id = 293; id <= 298; ++id)
        if (utTaskPanelDlgImage* image = form->FindImage(id); image && image->visible)
            shown.push_back(id);
    return shown;
}
}  // namespace

TEST(ProfileFormWindow, EachSideAndDirectionShowsItsOwnPicture)
{
    Job job;
    utScopedMessageResponder boxes;
    Host host;
    auto* form = new uiProfileMachineFormWindow(FormWithTool(*job.doc));
    ASSERT_TRUE(form->CreateFromTemplate(&host, uiProfileMachineForm::TemplateId));
    host.Adopt(form);
    const struct {
        int side, direction, picture;
        const char* name;
    } cases[] = {{1001, 1195, 295, "outside_1"}, {1001, 1194, 296, "outside_0"}, {1003, 1195, 297, "inside_1"},
                 {1003, 1194, 298, "inside_0"},  {1004, 1195, 293, "on_1"},      {1004, 1194, 294, "on_0"}};
    for (const auto& c : cases) {
        ClickControl(form, c.side);
        ClickControl(form, c.direction);
        RunPendingEvents();
        EXPECT_EQ(ShownPictures(form), std::vector<int>{c.picture}) << c.name;
        EXPECT_TRUE(form->IsImageLit(c.picture));
        // The allowance is not offered on the vector.
        EXPECT_EQ(form->FindWindow(1133)->IsEnabled(), c.side != 1004) << c.name;
        SaveScreenshot(&host, std::string("operations_profile_form_") + c.name + ".png");
    }
    // The tool's name, and the fields that follow their check boxes.
    EXPECT_EQ(form->FindWindow(1188)->GetLabel(), "End Mill 6");
    EXPECT_FALSE(form->FindWindow(1186)->IsEnabled());
    dynamic_cast<wxCheckBox*>(form->FindWindow(1886))->SetValue(true);
    ClickControl(form, 1886);
    EXPECT_TRUE(form->FindWindow(1186)->IsEnabled());
    EXPECT_TRUE(form->FindWindow(1235)->IsEnabled());
    EXPECT_FALSE(form->FindWindow(1000)->IsShown());
    // The advanced tab control holds no page: its forwarding does nothing and it is not shown.
    auto* tabs = dynamic_cast<uiProfileAdvancedTabs*>(form->FindWindow(1327));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->GetOptionPageCount(), 0);
    EXPECT_TRUE(tabs->ExchangeAll(true));
    EXPECT_TRUE(tabs->UpdateAll());
    EXPECT_FALSE(tabs->IsShown());
    // Mode 0 has no inlay step fields.
    EXPECT_FALSE(form->FindWindow(uiProfileMachineFormWindow::IdInlayStepDepth)->IsShown());
    host.Drop(form);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProfileFormWindow, TheSteppedInlayKeepsRampDistanceAndStepDepthApart)
{
    Job job;
    utScopedMessageResponder boxes;
    Host host;
    auto inlay = std::make_unique<uiProfileMachineForm>(*job.doc, nullptr, 2);
    inlay->SetTool(std::make_unique<mcEndMillTool>(EndMillData("End Mill 6", 6.0, 2.0)));
    auto* form = new uiProfileMachineFormWindow(std::move(inlay));
    ASSERT_TRUE(form->CreateFromTemplate(&host, uiProfileMachineForm::TemplateId));
    host.Adopt(form);
    EXPECT_FALSE(form->FindWindow(1001)->IsShown());  // the side is the mode's
    EXPECT_TRUE(form->FindWindow(uiProfileMachineFormWindow::IdInlayStepDepth)->IsShown());
    dynamic_cast<wxTextCtrl*>(form->FindWindow(1183))->SetValue("6");
    dynamic_cast<wxTextCtrl*>(form->FindWindow(1005))->SetValue("12.5");
    dynamic_cast<wxTextCtrl*>(form->FindWindow(uiProfileMachineFormWindow::IdInlayStepDepth))->SetValue("2");
    dynamic_cast<wxTextCtrl*>(form->FindWindow(1006))->SetValue("1.5");
    form->ReadControls();
    form->ShowFields(form->GetForm().GetFields());
    form->ReadControls();
    EXPECT_DOUBLE_EQ(form->GetForm().Settings().ramping.m_rampingDistance, 12.5);
    EXPECT_DOUBLE_EQ(form->GetForm().Settings().record.m_inlayStepDepth, 2.0);
    EXPECT_DOUBLE_EQ(form->GetForm().Settings().record.m_inlayStepWidth, 1.5);
    SaveScreenshot(&host, "operations_profile_form_stepped_inlay.png");
    host.Drop(form);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProfileFormWindow, ThePassDepthEditorShowsTheLastPassBandAndEditsACopy)
{
    Job job;
    utScopedMessageResponder boxes;
    StandInFrame frame;
    mcToolpathDepthData settings;
    for (double d : {3.0, 6.0, 9.0, 10.0})
        settings.m_depths.AddDepth(d);
    settings.m_useLastPassThickness = true;
    settings.m_lastPassThickness = 1.0;
    const mcEndMillTool tool(EndMillData("End Mill 6", 6.0, 3.0));
    auto* dialog = new uiPassDepthDialog(&frame, bcdJob::OfApplication(), 10.0, &tool, settings);
    ASSERT_TRUE(dialog->IsReady());
    dialog->Move(0, 0);
    dialog->Show();
    RunPendingEvents();
    auto* list = dynamic_cast<wxListBox*>(dialog->GetPanel()->FindWindow(1190));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 4u);
    EXPECT_EQ(dialog->GetPanel()->FindWindow(2034)->GetLabel(), "Pass 1");
    // The band below the second-to-last pass, in the band colour.
    uiPassDepthControl* diagram = dialog->Diagram();
    ASSERT_TRUE(diagram);
    diagram->Update();
    const wxImage shot = CaptureWindow(diagram, "operations_pass_depth_diagram.png");
    const wxRect area = diagram->GetDrawingArea();
    const int bandY = (diagram->YAtDepth(9.0) + area.GetBottom()) / 2;
    const int x = area.GetLeft() + area.width / 2;
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(wxColour(shot.GetRed(x, bandY), shot.GetGreen(x, bandY), shot.GetBlue(x, bandY)),
              wxColour(0xF0, 0x93, 0x5B));
    const int blockY = diagram->YAtDepth(1.5);
    EXPECT_EQ(wxColour(shot.GetRed(x, blockY), shot.GetGreen(x, blockY), shot.GetBlue(x, blockY)),
              wxColour(0xF0, 0xB8, 0x68));
    SaveScreenshot(dialog, "operations_pass_depth_editor.png");

    // A double click between the lines adds a pass; on it, deletes it again.
    const int y = diagram->YAtDepth(4.5) - area.GetTop();
    diagram->DoubleClick(y);
    EXPECT_EQ(list->GetCount(), 5u);
    diagram->DoubleClick(y);
    EXPECT_EQ(list->GetCount(), 4u);
    // Four equal passes from the count, with the last pass 1 thick.
    dynamic_cast<wxTextCtrl*>(dialog->GetPanel()->FindWindow(1060))->SetValue("4");
    ClickControl(dialog->GetPanel(), 2015);
    EXPECT_EQ(dialog->Editor().GetPasses(), (std::vector<double>{3, 6, 9, 10}));
    dynamic_cast<wxTextCtrl*>(dialog->GetPanel()->FindWindow(1060))->SetValue("2");
    ClickControl(dialog->GetPanel(), 2015);
    EXPECT_EQ(dialog->Editor().GetPasses(), (std::vector<double>{9, 10}));
    EXPECT_EQ(settings.m_depths.GetCount(), 4);  // nothing written before OK
    ClickControl(dialog->GetPanel(), 1);
    EXPECT_EQ(settings.m_depths.GetCount(), 2);
    dialog->Destroy();
    RunPendingEvents();
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProfileFormWindow, TheTabFormPlacesTabsOnTheSelection)
{
    Job job;
    utScopedMessageResponder boxes;
    Host host;
    auto* form = new uiTabFormWindow(std::make_unique<uiTabForm>(*job.doc, nullptr));
    ASSERT_TRUE(form->CreateFromTemplate(&host, uiTabForm::TemplateId));
    host.Adopt(form);
    // The controls show the stored settings (here the defaults) as they open.
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(1007))->GetValue(), "10");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(1005))->GetValue(), "200.0");
    ClickControl(form, 1001);
    EXPECT_TRUE(form->FindWindow(1231)->IsEnabled());
    EXPECT_FALSE(form->FindWindow(1005)->IsEnabled());
    dynamic_cast<wxTextCtrl*>(form->FindWindow(1231))->SetValue("4");
    ClickControl(form, 1223);
    EXPECT_EQ(job.rectangle->GetTabCount(), 4);
    ClickControl(form, 1004);
    EXPECT_FALSE(form->FindWindow(1231)->IsEnabled());
    EXPECT_TRUE(form->FindWindow(1005)->IsEnabled());
    SaveScreenshot(&host, "operations_tab_form.png");
    ClickControl(form, 1220);
    EXPECT_EQ(job.rectangle->GetTabCount(), 0);
    host.Drop(form);
    EXPECT_TRUE(boxes.Shown().empty());
}

namespace {
// The tool database dialog as a person uses it: the database shown, the end mill picked, OK.
std::unique_ptr<mcTool> PickFromDatabase(wxWindow* parent, const uiToolChoice& choice, const std::wstring& path,
                                         const std::wstring& name)
{
    mcToolDatabaseDialog dialog(choice.editTool, choice.allowedKinds, choice.preselect, nullptr,
                                choice.geometryEditable, choice.stepdownShown, path);
    wxDialog* shell = dialog.CreateShell(parent);
    if (!shell)
        return nullptr;
    for (size_t i = 0; i < dialog.GetModel().Size(); ++i)
        if (dialog.GetModel().At(i)->GetName() == name)
            dialog.SelectEntry(i);
    std::unique_ptr<mcTool> chosen = dialog.OnOKCommand() ? dialog.GetSelectedTool() : nullptr;
    shell->Hide();
    shell->Destroy();
    return chosen;
}

// Pixels of the view that differ between two captures.
int ChangedPixels(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return -1;
    int changed = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                ++changed;
    return changed;
}

// The job as the application's list of open documents sees it, for the commands that ask it.
struct OpenJob : ScopedOpenJob {
    OpenJob() : ScopedOpenJob(L"Job") {}
};

void Command(MainFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
    RunPendingEvents();
}
}  // namespace

TEST(ProfileFormWindow, TheUsersRoadFromASelectedRectangleToADrawnToolpath)
{
    utTempFolder folder;
    const std::filesystem::path dbPath = std::filesystem::path(folder.Path()) / "tools.tool_db";
    mcToolList tools;
    tools.push_back(std::make_unique<mcEndMillTool>(EndMillData("End Mill 3", 3.0, 1.0)));
    tools.push_back(std::make_unique<mcEndMillTool>(EndMillData("End Mill 6", 6.0, 2.0)));
    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(tools, utWidePath(dbPath)));
    ScopedToolDialogRunner chooser([&](wxWindow* parent, const uiToolChoice& choice) {
        return PickFromDatabase(parent, choice, utWidePath(dbPath), L"End Mill 6");
    });
    const bool swap = GetSwapTo3dWhenCalcToolpath();
    SetSwapTo3dWhenCalcToolpath(false);
    utScopedMessageResponder boxes;

    Job job;  // outlives the frame and its view
    OpenJob open;
    ToolboxFrame box(wxSize(1200, 900));  // goes first, with the view window
    MainFrame* frame = &box.Frame();
    {
        auto* window = new vcCadViewWindow(frame->GetClient(), job.doc.get());
        frame->AddViewPage(window, "Job", MainFrame::TabColour2d);
        frame->SwitchPanes(false);
        frame->GetPane(MainFrame::ToolpathPane).Show();
        frame->GetManager().Update();
        RunPendingEvents();
        window->GetView().OnZoomToExtents();
        job.doc->RedrawView();
        RunPendingEvents();

        Command(frame, uiProfileMachineForm::CommandId);
        auto* form = dynamic_cast<uiProfileMachineFormWindow*>(frame->GetToolpathToolbox()->GetForm());
        ASSERT_TRUE(form);
        ClickControl(form, 1177);
        EXPECT_EQ(form->FindWindow(1188)->GetLabel(), "End Mill 6");
        EXPECT_TRUE(form->FindWindow(1)->IsEnabled());
        dynamic_cast<wxTextCtrl*>(form->FindWindow(1183))->SetValue("6");
        ClickControl(form, 1001);
        const wxImage before = CaptureWindow(window, "operations_profile_road_before.png");
        ClickControl(form, 1);
        RunPendingEvents();
        ASSERT_EQ(theToolpathManager.GetCount(), 1);
        mcToolpath* toolpath = theToolpathManager.GetToolpath(0);
        EXPECT_EQ(toolpath->GetString(L"ToolpathType", L""), L"Profile Outside");
        EXPECT_EQ(toolpath->GetTool()->GetName(), L"End Mill 6");
        EXPECT_TRUE(job.doc->FindToolpathPreview(toolpath->GetUUID()));
        const wxImage after = CaptureWindow(window, "operations_profile_road_view.png");
        EXPECT_GT(ChangedPixels(before, after), 200);
        SaveScreenshot(frame, "operations_profile_road.png");
        // The form stays (the option is off) and a second Calculate replaces the toolpath.
        ASSERT_EQ(frame->GetToolpathToolbox()->GetForm(), form);
        ClickControl(form, 1);
        RunPendingEvents();
        EXPECT_EQ(theToolpathManager.GetCount(), 1);

        // The tab button hands the form to the tab form, whose tab tool is current; leaving the
        // tool cancels the tab form, which brings the profile form back.
        ClickControl(form, 1235);
        RunPendingEvents();
        ASSERT_TRUE(dynamic_cast<uiTabFormWindow*>(frame->GetToolpathToolbox()->GetForm()));
        EXPECT_TRUE(job.doc->IsToolActive(L"vcToolpathTabTool"));
        job.doc->ActivateTool(L"vcDrawRectangleTool");
        RunPendingEvents();
        EXPECT_TRUE(job.doc->IsToolActive(L"vcDrawRectangleTool"));
        form = dynamic_cast<uiProfileMachineFormWindow*>(frame->GetToolpathToolbox()->GetForm());
        ASSERT_TRUE(form);

        // The tab button hands the form to the tab form; its Close brings the profile form back.
        const UUID id = form->GetForm().Settings().record.m_toolpathId;
        ClickControl(form, 1235);
        RunPendingEvents();
        auto* tabs = dynamic_cast<uiTabFormWindow*>(frame->GetToolpathToolbox()->GetForm());
        ASSERT_TRUE(tabs);
        ClickControl(tabs, 2);
        RunPendingEvents();
        form = dynamic_cast<uiProfileMachineFormWindow*>(frame->GetToolpathToolbox()->GetForm());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->GetForm().Settings().record.m_toolpathId, id);
        EXPECT_EQ(form->FindWindow(1188)->GetLabel(), "End Mill 6");
        ClickControl(form, 2);
        RunPendingEvents();
        EXPECT_FALSE(frame->GetToolpathToolbox()->HasForm());

        // Editing the toolpath opens the form on it; the tab command opens the tab form.
        theToolpathManager.EditToolpath(0);
        RunPendingEvents();
        form = dynamic_cast<uiProfileMachineFormWindow*>(frame->GetToolpathToolbox()->GetForm());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->GetForm().Settings().record.m_toolpathId, theToolpathManager.GetToolpath(0)->GetUUID());
        EXPECT_EQ(form->GetForm().Settings().record.m_toolpathId, id);
        // Selecting by hand: the toolpath no longer follows its vector filter.
        form->GetForm().Settings().filter.m_filterUsed = true;
        job.doc->DeselectAll();
        EXPECT_FALSE(form->GetForm().Settings().filter.m_filterUsed);
        Command(frame, uiTabForm::CommandId);
        EXPECT_TRUE(dynamic_cast<uiTabFormWindow*>(frame->GetToolpathToolbox()->GetForm()));

        // While the job is shown wrapped the command asks first: No keeps the display and opens
        // nothing, Yes leaves the wrapped display, shows the flat material again and opens the form.
        job.doc->ShowMaterial(true, false);
        ASSERT_TRUE(mcSetRotaryWrap(1, GetJobMaterialBlock(), 50.0));
        job.doc->UpdateWrappedMaterialDisplay();
        ASSERT_TRUE(job.doc->GetWrappedMaterialDrawable()->IsShown());
        ASSERT_FALSE(job.doc->GetMaterialDrawable()->IsShown());
        boxes.SetResponder([](const utMessageRecord&) { return IDNO; });
        Command(frame, uiProfileMachineForm::CommandId);
        EXPECT_TRUE(dynamic_cast<uiTabFormWindow*>(frame->GetToolpathToolbox()->GetForm()));
        EXPECT_TRUE(mcIsRotaryWrapActive());
        boxes.SetResponder([](const utMessageRecord&) { return IDYES; });
        Command(frame, uiProfileMachineForm::CommandId);
        EXPECT_FALSE(mcIsRotaryWrapActive());
        EXPECT_TRUE(job.doc->GetMaterialDrawable()->IsShown());
        EXPECT_FALSE(job.doc->GetWrappedMaterialDrawable()->IsShown());
        EXPECT_TRUE(dynamic_cast<uiProfileMachineFormWindow*>(frame->GetToolpathToolbox()->GetForm()));
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[1].text, utGetString(MainFrame::IdsLeaveRotaryPreview));
        boxes.Clear();
        boxes.SetResponder({});

        // Without a material thickness the command opens the position form first.
        GetJobMaterialBlock() = mcMaterialBlock();
        Command(frame, uiProfileMachineForm::CommandId);
        auto* position = dynamic_cast<ToolpathPosFormWindow*>(frame->GetToolpathToolbox()->GetForm());
        ASSERT_TRUE(position);
        EXPECT_EQ(position->GetForm().GetPendingCommand(), uiProfileMachineForm::CommandId);
        ClickControl(position, 2);
        RunPendingEvents();
        EXPECT_TRUE(boxes.Shown().empty());
    }
    SetSwapTo3dWhenCalcToolpath(swap);
}

}  // namespace uiProfileMachineFormWindow_test
