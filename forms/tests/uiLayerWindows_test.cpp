// The layer management panel and its dialogs as windows beside the main frame's 2D view, driven by
// real X input (xdotool): a row's check box hides its layer in the view, Close hides the panel and
// the View menu's toggle brings the same panel back, the window layout puts it back where it was,
// and the new-layer and delete-layer dialogs refuse and cancel as a person meets them.
// Screenshots go to the build's screenshots folder.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "forms/tests/XScreenshot.h"
#include "forms/uiLayerDeleteDialog.h"
#include "forms/uiLayerManagementDialog.h"
#include "forms/uiLayerNewDialog.h"
#include "document/uiLayerPanelHost.h"
#include "geometry/vdContour.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utMessagePresenter.h"
#include "util/utStringTable.h"

namespace {

// A click as the X server gets it from a person's mouse.
void XClick(const wxPoint& screen)
{
    const std::string x = std::to_string(screen.x), y = std::to_string(screen.y);
    const char* argv[] = {"xdotool", "mousemove", "--sync", x.c_str(), y.c_str(), "click", "1", nullptr};
    wxExecute(argv, wxEXEC_SYNC | wxEXEC_NOEVENTS);
    RunPendingEvents();
}

void XClickControl(wxWindow* control)
{
    ASSERT_TRUE(control);
    XClick(control->GetScreenRect().GetPosition() + control->GetSize() / 2);
}

void XKey(const char* key)
{
    const char* argv[] = {"xdotool", "key", key, nullptr};
    wxExecute(argv, wxEXEC_SYNC | wxEXEC_NOEVENTS);
    RunPendingEvents();
}

// The pixels of the window's picture that have the colour.
int CountPixels(const wxImage& image, unsigned char r, unsigned char g, unsigned char b)
{
    int count = 0;
    const unsigned char* p = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i, p += 3)
        count += p[0] == r && p[1] == g && p[2] == b;
    return count;
}

class LayerWindows : public ::testing::Test {
protected:
    LayerWindows()
    {
        LoadTestLanguageBundle();
        GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0);
        GetJobMaterialBlock().SaveToRegistry(BramlexApp::NewFileMaterialSection);
        m_frame = new MainFrame;
        m_frame->Show();
        RunPendingEvents();
        // Room for the panel beside the frame.
        m_frame->Maximize(false);
        m_frame->SetSize(0, 0, 1000, 760);
        RunPendingEvents();
        EXPECT_TRUE(m_frame->NewJob());
        RunPendingEvents();
        if (utTaskPanelDlg* form = m_frame->GetStartupToolbox()->GetForm()) {
            wxCommandEvent ok(wxEVT_BUTTON, 1);
            form->GetEventHandler()->ProcessEvent(ok);
        }
        RunPendingEvents();
        doc = GetActiveCadDoc();
    }
    ~LayerWindows() override
    {
        if (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc()) {
            job->SetModifiedFlag(false);
            GetBramlexApp().CloseDocument(job);
        }
        EXPECT_FALSE(uiGetLayerManagementDialog());  // the panel went with its job
        m_frame->Destroy();
        RunPendingEvents();
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
        RunPendingEvents();
    }
    vcCadLayerManager& Layers() { return doc->GetLayers(); }
    vcCadLayer* AddLayer(const wchar_t* name, uint32_t colour)
    {
        auto* layer = new vcCadLayer(name);
        layer->SetColour(colour);
        Layers().InsertLayer(layer, -1);
        return layer;
    }
    void Square(vcCadLayer* layer, double x, double y, double size)
    {
        auto* c = new vdContour(-1, 0.001);
        c->MoveTo(x, y);
        c->LineTo(x + size, y);
        c->LineTo(x + size, y + size);
        c->LineTo(x, y + size);
        c->LineTo(x, y);
        layer->AddObject(new vcCadContour(c), true);
    }
    // Four layers with a square each: Walls (red), Doors hidden, Windows locked, Roof (blue).
    void MakeDrawing()
    {
        vcCadLayer* walls = Layers().GetActiveLayer();
        walls->SetName(L"Walls");
        walls->SetColour(0x0000FF);
        Square(walls, 50, 50, 200);
        Square(AddLayer(L"Doors", 0x008000), 300, 50, 100);
        vcCadLayer* windows = AddLayer(L"Windows", 0x800080);
        Square(windows, 300, 200, 100);
        Square(AddLayer(L"Roof", 0xFF0000), 450, 100, 100);
        Layers().FindLayerByName(L"Doors")->SetVisible(false);
        windows->SetLocked(true);
        Layers().SetActiveLayer(walls);
        Layers().NotifyLayersReordered();
        doc->RedrawView(true);
        RunPendingEvents();
    }
    uiLayerManagementDialog* ShowPanel()
    {
        Command(MainFrame::CmdLayersPanel);
        uiLayerManagementDialog* panel = uiGetLayerManagementDialog();
        if (panel) {
            panel->SetSize(1010, 20, 250, 620);
            RunEventsUntil([&] { return panel->IsShownOnScreen(); });
            RunPendingEvents();
        }
        return panel;
    }
    wxWindow* View() const { return m_frame->GetActiveMdiView(); }
    // The main frame and the panel as they stand on the screen, in one picture.
    void SaveBeside(wxWindow* panel, const std::string& fileName)
    {
        const wxImage frame = CaptureWindow(m_frame, "frame_" + fileName);
        const wxImage side = CaptureWindow(panel, "panel_" + fileName);
        const wxRect a = m_frame->GetScreenRect(), b = panel->GetScreenRect(), all = a.Union(b);
        wxImage both(all.width, all.height);
        both.Paste(frame, a.x - all.x, a.y - all.y);
        both.Paste(side, b.x - all.x, b.y - all.y);
        EXPECT_TRUE(both.SaveFile(wxString(ZENTU_SCREENSHOT_DIR "/") + fileName, wxBITMAP_TYPE_PNG));
    }

    MainFrame* m_frame = nullptr;
    BramlexCadDoc* doc = nullptr;
    utScopedMessageResponder boxes;
};

}  // namespace

TEST_F(LayerWindows, ARowsCheckBoxHidesItsLayerInTheView)
{
    ASSERT_TRUE(doc);
    MakeDrawing();
    uiLayerManagementDialog* panel = ShowPanel();
    ASSERT_TRUE(panel);
    wxListCtrl* list = panel->GetList();
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_FALSE(list->IsItemChecked(1));  // Doors
    EXPECT_TRUE(list->IsItemChecked(3));
    EXPECT_NE(list->GetItemState(0, wxLIST_STATE_SELECTED), 0);
    // The View menu shows the toggle on.
    EXPECT_TRUE(m_frame->GetCommands().IsChecked(MainFrame::CmdLayersPanel));
    SaveBeside(panel, "layer_panel_beside_view.png");

    // The roof's blue outline is in the view until its row's check box is clicked.
    ASSERT_TRUE(View());
    const int blueBefore = CountPixels(CaptureWindow(View(), "layer_view_roof_shown.png"), 0, 0, 255);
    EXPECT_GT(blueBefore, 50);
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(3, row, wxLIST_RECT_BOUNDS));
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(list);
    XClick(list->ClientToScreen(wxPoint(row.x + 6 + box.x / 2, row.y + row.height / 2)));
    vcCadLayer* roof = Layers().FindLayerByName(L"Roof");
    EXPECT_TRUE(RunEventsUntil([&] { return !roof->IsVisible(); }, std::chrono::seconds(3)));
    EXPECT_FALSE(list->IsItemChecked(3));
    EXPECT_TRUE(doc->IsModified());
    RunPendingEvents();
    EXPECT_EQ(CountPixels(CaptureWindow(View(), "layer_view_roof_hidden.png"), 0, 0, 255), 0);

    // A click on a row's name makes its layer active.
    XClick(list->ClientToScreen(wxPoint(row.x + 60, row.y - row.height + row.height / 2)));
    EXPECT_TRUE(RunEventsUntil([&] { return Layers().PeekActiveLayer() == Layers().FindLayerByName(L"Windows"); }));
    auto* locked = dynamic_cast<wxCheckBox*>(panel->Control(uiLayerManagementDialog::IdLocked));
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->GetValue());
    SaveBeside(panel, "layer_panel_after_clicks.png");
}

TEST_F(LayerWindows, CloseHidesTheSamePanelAndTheLayoutPutsItBack)
{
    ASSERT_TRUE(doc);
    MakeDrawing();
    uiLayerManagementDialog* panel = ShowPanel();
    ASSERT_TRUE(panel);
    // On a loaded machine the first click can reach the button before it takes clicks; the click
    // is repeated only while the panel still shows, so nothing behind it is ever clicked.
    bool hidden = false;
    for (int attempt = 0; attempt < 3 && !hidden; ++attempt) {
        XClickControl(panel->Control(uiLayerManagementDialog::IdClose));
        hidden = RunEventsUntil([&] { return !panel->IsShown(); });
    }
    EXPECT_TRUE(hidden) << "three clicks on Close left the panel shown";
    EXPECT_EQ(uiGetLayerManagementDialog(), panel);
    EXPECT_FALSE(m_frame->GetCommands().IsChecked(MainFrame::CmdLayersPanel));

    ShowLayerManagementPanel(*doc, true);
    EXPECT_EQ(uiGetLayerManagementDialog(), panel);
    EXPECT_TRUE(RunEventsUntil([&] { return panel->IsShownOnScreen(); }));
    // Escape hides it too.
    panel->Raise();
    panel->GetList()->SetFocus();
    RunPendingEvents();
    XKey("Escape");
    EXPECT_TRUE(RunEventsUntil([&] { return !panel->IsShown(); }));
    Command(MainFrame::CmdLayersPanel);
    EXPECT_EQ(uiGetLayerManagementDialog(), panel);
    EXPECT_TRUE(panel->IsShown());

    // A layout saved with the panel open, then the panel moved and hidden: restoring the layout
    // puts it where it was.
    bool shown = false;
    uiPanelRect saved;
    ASSERT_TRUE(GetLayerManagementPanelPlacement(saved, shown));
    EXPECT_TRUE(shown);
    panel->SetSize(200, 200, 300, 500);
    RunPendingEvents();
    doc->RestoreLayerPanelState(shown, saved);
    RunPendingEvents();
    uiPanelRect now;
    ASSERT_TRUE(GetLayerManagementPanelPlacement(now, shown));
    EXPECT_EQ(now.x, saved.x);
    EXPECT_EQ(now.y, saved.y);
    EXPECT_EQ(now.width, saved.width);
    EXPECT_EQ(now.height, saved.height);

    // A new job's layout with the panel: the document makes it when there is none.
    DeleteLayerManagementPanel();
    RunPendingEvents();
    doc->RestoreLayerPanelState(true, saved);
    ASSERT_TRUE(uiGetLayerManagementDialog());
    EXPECT_TRUE(uiGetLayerManagementDialog()->IsShown());
}

TEST_F(LayerWindows, TheNewLayerDialogRefusesWhiteAndMakesTheLayer)
{
    ASSERT_TRUE(doc);
    MakeDrawing();
    uiLayerNewPresenter presenter(doc, true);
    bool stayedOpen = false;
    wxTheApp->CallAfter([&] {
        uiLayerNewDialog* dialog = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<uiLayerNewDialog*>(w))
                dialog = d;
        ASSERT_TRUE(dialog);
        RunEventsUntil([&] { return dialog->IsShownOnScreen(); });
        RunPendingEvents();
        auto* name = dynamic_cast<wxTextCtrl*>(dialog->Control(uiLayerNewDialog::IdName));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->GetValue(), "Layer 1");
        SaveScreenshot(dialog, "layer_new_dialog.png");
        dynamic_cast<wxColourPickerCtrl*>(dialog->Control(uiLayerNewDialog::IdColour))->SetColour(*wxWHITE);
        XClickControl(dialog->Control(uiLayerNewDialog::IdOK));
        RunEventsUntil([&] { return !boxes.Shown().empty(); });
        stayedOpen = dialog->IsShown();
        dynamic_cast<wxColourPickerCtrl*>(dialog->Control(uiLayerNewDialog::IdColour))->SetColour(wxColour(0, 128, 0));
        name->SetValue("Plinth");
        XClickControl(dialog->Control(uiLayerNewDialog::IdMakeActive));
        XClickControl(dialog->Control(uiLayerNewDialog::IdOK));
    });
    EXPECT_TRUE(uiLayerNewDialog::Run(m_frame, presenter));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, utGetString(uiLayerNewPresenter::IdsWhite));
    vcCadLayer* plinth = Layers().FindLayerByName(L"Plinth");
    ASSERT_TRUE(plinth);
    EXPECT_EQ(plinth->GetColour(), 0x008000u);
    EXPECT_FALSE(presenter.makeActive);
}

TEST_F(LayerWindows, TheDeleteDialogOffersTheLayerBeforeAndCancelChangesNothing)
{
    ASSERT_TRUE(doc);
    MakeDrawing();
    vcCadLayer* windows = Layers().FindLayerByName(L"Windows");
    uiLayerDeletePresenter presenter(windows, &Layers());
    bool targetsOff = false;
    wxTheApp->CallAfter([&] {
        uiLayerDeleteDialog* dialog = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<uiLayerDeleteDialog*>(w))
                dialog = d;
        ASSERT_TRUE(dialog);
        RunEventsUntil([&] { return dialog->IsShownOnScreen(); });
        RunPendingEvents();
        auto* targets = dynamic_cast<wxComboBox*>(dialog->Control(uiLayerDeleteDialog::IdTargets));
        ASSERT_TRUE(targets);
        EXPECT_EQ(targets->GetStringSelection(), "Doors");
        SaveScreenshot(dialog, "layer_delete_dialog.png");
        XClickControl(dialog->Control(uiLayerDeleteDialog::IdDelete));
        targetsOff = !targets->IsEnabled();
        XClickControl(dialog->Control(uiLayerDeleteDialog::IdCancel));
    });
    EXPECT_FALSE(uiLayerDeleteDialog::Run(m_frame, presenter));
    EXPECT_TRUE(targetsOff);
    EXPECT_EQ(Layers().FindLayerByName(L"Windows"), windows);
    EXPECT_EQ(windows->GetObjectCount(), 1);
}
