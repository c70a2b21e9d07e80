// The envelope distortion form in the main frame, used as a person uses it: opened from its icon in
// the drawing toolbox, its envelope kind and Apply clicked with real X input (xdotool), and a
// component's envelope dragged by a corner node in the 2D view. Screenshots go to the build's
// screenshots folder.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

#include "app/BramlexAppToolbox.h"
#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"
#include "app/MainFrame.h"
#include "components/BramlexModelManager.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "drawing/vcComponentEnvelopeDistorter.h"
#include "drawing/vcDistortableComponentPreview.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "drawing/vcHandleEditTool.h"
#include "drawing/RectangleEllipseShapes.h"
#include "forms/tests/XWindowPicture.h"
#include "forms/uiDistortComponentDialog.h"
#include "geometry/vdContour.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utMessagePresenter.h"
#include "util/utStringTable.h"

namespace EnvelopeFormWindows_test {

namespace {

void XRun(std::vector<std::string> args)
{
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NOEVENTS);
}

// Each wait below is for what the next step needs, not for the events to run out: a click on Apply
// or the release of a dragged node bends the component again, which on a loaded machine keeps the
// program busy for seconds. Those waits allow for it.
constexpr auto kRecomputeLimit = std::chrono::seconds(60);

// The caller waits for what the click brings about.
void XClickAt(const wxPoint& screen)
{
    XRun({"xdotool", "mousemove", "--sync", std::to_string(screen.x), std::to_string(screen.y), "click", "1"});
}

wxPoint CentreOf(wxWindow* control)
{
    return control->GetScreenRect().GetPosition() + control->GetSize() / 2;
}

// Where the pointer was last seen moving over the window, while this lives.
class PointerSeen {
public:
    explicit PointerSeen(wxWindow* window) : m_window(window) { window->Bind(wxEVT_MOTION, &PointerSeen::Moved, this); }
    ~PointerSeen()
    {
        if (m_window)
            m_window->Unbind(wxEVT_MOTION, &PointerSeen::Moved, this);
    }
    PointerSeen(const PointerSeen&) = delete;
    PointerSeen& operator=(const PointerSeen&) = delete;
    wxPoint At() const { return m_at; }

private:
    void Moved(wxMouseEvent& event)
    {
        m_at = event.GetPosition();
        event.Skip();
    }
    wxWeakRef<wxWindow> m_window;
    wxPoint m_at{-1, -1};
};

class EnvelopeFormWindows : public ::testing::Test {
protected:
    EnvelopeFormWindows()
    {
        LoadTestLanguageBundle();
        GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0);
        GetJobMaterialBlock().SaveToRegistry(BramlexApp::NewFileMaterialSection);
        m_frame = new MainFrame;
        m_frame->SetSize(0, 0, 1240, 1010);
        {
            WindowPaints paints(m_frame);
            m_frame->Show();
            WaitFor([&] { return paints.Count() > 0; }, "the main frame to show");
        }
        EXPECT_TRUE(m_frame->NewJob());
        // The new job's setup form waits in the start-up pane; its OK brings the working layout.
        if (utTaskPanelDlg* setup = m_frame->GetStartupToolbox()->GetForm()) {
            wxCommandEvent ok(wxEVT_BUTTON, 1);
            setup->GetEventHandler()->ProcessEvent(ok);
        }
        Repainted("the working layout with the job's view");
        doc = GetActiveCadDoc();
    }
    ~EnvelopeFormWindows() override
    {
        if (doc)
            doc->GetSelectionList().Clear();
        if (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc()) {
            job->SetModifiedFlag(false);
            GetBramlexApp().CloseDocument(job);
        }
        const wxWeakRef<MainFrame> frame(m_frame);
        m_frame->Destroy();
        WaitFor([&] { return !frame; }, "the main frame to go");
    }
    // The frame drawn again after what came before: the toolkit lays windows out before it draws
    // them, so what was shown or resized has then taken its place on the screen.
    void Repainted(const std::string& what)
    {
        WindowPaints paints(m_frame);
        m_frame->Refresh();
        WaitFor([&] { return paints.Count() > 0; }, what);
    }
    vcCadViewCanvas* Canvas()
    {
        auto* window = dynamic_cast<vcCadViewWindow*>(m_frame->GetActiveMdiView());
        return window ? window->GetCanvas() : nullptr;
    }
    // The job's view redrawn, its scene drawn anew.
    void RedrawView(const std::string& what)
    {
        vcCadViewCanvas* canvas = Canvas();
        ASSERT_TRUE(canvas);
        const int renders = canvas->GetSceneRenderCount();
        doc->RedrawView(true);
        WaitFor([&] { return canvas->GetSceneRenderCount() > renders; }, what);
    }
    vcCadObject* Select(vcCadObject* object)
    {
        doc->GetLayers().GetActiveLayer()->AddObject(object, true);
        doc->GetSelectionList().Add(object, true, false);
        return object;
    }
    vcCadObject* Curve(double y, double bulge)
    {
        auto* c = new vdContour(0.001);
        c->AddLine({100, y}, {200, y + bulge});
        c->LineTo({300, y});
        return Select(new vcCadContour(c));
    }
    // The toolbox icon of the command, on screen.
    bool IconPoint(int command, wxPoint& screen)
    {
        for (BramlexTaskPanelGroup* group : m_frame->GetDrawingToolbox()->GetTaskPanel()->GetGroups())
            for (const auto& item : group->GetItems())
                if (item.id == command && !item.rect.IsEmpty() && group->IsShownOnScreen()) {
                    screen = group->ClientToScreen(item.rect.GetPosition() + item.rect.GetSize() / 2);
                    return true;
                }
        return false;
    }
    uiDistortComponentDialog* Form()
    {
        return dynamic_cast<uiDistortComponentDialog*>(m_frame->GetDrawingToolbox()->GetForm());
    }
    // Opened as a person opens it: a click on its icon.
    uiDistortComponentDialog* OpenFromIcon()
    {
        RedrawView("the view to show the selection");
        const int command = uiDistortComponentPresenter::CmdDistort;
        BramlexTaskPanel* panel = m_frame->GetDrawingToolbox()->GetTaskPanel();
        wxPoint icon;
        if (!WaitFor([&] { return IconPoint(command, icon) && panel->IsCommandEnabled(command); },
                     "the envelope icon shown and enabled in the drawing toolbox"))
            return nullptr;
        XClickAt(icon);
        if (!WaitFor([&] { return Form() != nullptr; }, "the envelope form to open from its icon"))
            return nullptr;
        Repainted("the envelope form to show in the toolbox");
        return Form();
    }
    wxPoint ScreenOf(const gePoint2& world)
    {
        const vcPixel pixel = doc->GetView()->WorldToClient(world);
        return Canvas()->ClientToScreen(wxPoint(pixel.x, pixel.y));
    }

    ToolkitAnimationsOff noAnimations;
    MainFrame* m_frame = nullptr;
    BramlexCadDoc* doc = nullptr;
    utScopedMessageResponder boxes;
};

}  // namespace

TEST_F(EnvelopeFormWindows, OpenedFromItsIconTheFormBendsARectangleBetweenTwoCurves)
{
    ASSERT_TRUE(doc);
    Select(CreateRectangleObject(200, 100, {100, 100}, 0));
    Curve(80, -30);
    Curve(230, 40);
    uiDistortComponentDialog* form = OpenFromIcon();
    ASSERT_TRUE(form) << "the toolbox icon opened no envelope form";
    auto* message = dynamic_cast<wxStaticText*>(form->FindWindow(uiDistortComponentPresenter::MessageText));
    ASSERT_TRUE(message);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(form->FindWindow(2000))->GetValue());

    XClickAt(CentreOf(form->FindWindow(2002)));
    ASSERT_TRUE(WaitFor([&] { return form->GetPresenter().GetEnvelopeType() == 2; }, "the two-curve envelope chosen"));
    // The label breaks its lines to fit.
    wxString shown = message->GetLabel();
    shown.Replace("\n", " ");
    EXPECT_TRUE(shown.Contains(utGetString(uiDistortComponentPresenter::IdsFirstCurveUsable))) << shown;
    EXPECT_TRUE(shown.Contains(utGetString(uiDistortComponentPresenter::IdsSecondCurveUsable))) << shown;
    EXPECT_TRUE(form->FindWindow(1)->IsEnabled());
    EXPECT_FALSE(form->FindWindow(1026)->IsEnabled());
    EXPECT_TRUE(SaveWindowPicture(m_frame, "forms_envelope_form_two_curves.png"));

    XClickAt(CentreOf(form->FindWindow(1)));
    ASSERT_TRUE(WaitFor(
        [&] {
            return doc->GetSelectionList().GetCount() == 1 &&
                   dynamic_cast<vcContourEnvelopeDistorter*>(doc->GetSelectionList().GetHead());
        },
        "Apply to put the rectangle under an envelope", kRecomputeLimit));
    EXPECT_TRUE(doc->IsHandleEditToolActive());
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(form->FindWindow(1995))->GetValue());
    EXPECT_FALSE(form->FindWindow(1)->IsEnabled());
    EXPECT_TRUE(form->FindWindow(1026)->IsEnabled());
    EXPECT_TRUE(SaveWindowPicture(m_frame, "forms_envelope_form_applied.png"));
}

TEST_F(EnvelopeFormWindows, AComponentEnvelopeShowsItsMappingGridWhileACornerIsDragged)
{
    ASSERT_TRUE(doc);
    BramlexModelManager* manager = doc->GetModelManager();
    // A dome 200 x 100 at (150, 120).
    auto mesh = std::make_unique<cmMeshModel>(100, 50, 200.0f, 100.0f);
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 100; ++j) {
            const double u = (j - 49.5) / 50.0, v = (i - 24.5) / 25.0;
            mesh->m_heights[i * 100 + j] = static_cast<float>(std::max(0.0, 1.0 - u * u - v * v) * 10.0 + 1.0);
        }
    auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"Dome");
    master->UpdateBounds();
    manager->AddMasterModel(master);
    auto* instance = new cmInstanceNode(master->GetGuid(), nullptr, manager);
    instance->SetTransform(geMatrix3::Translation({150, 120}), false);
    instance->UpdateBounds();
    ASSERT_TRUE(manager->AddNode(instance, true));
    ASSERT_TRUE(manager->CreateComponentPreview(instance, GUID{}));
    auto* preview = dynamic_cast<vcCadModelPreview*>(doc->GetLayers().FindObjectByGuid(instance->GetPreviewObjectId()));
    ASSERT_TRUE(preview);
    doc->GetSelectionList().Add(preview, true, false);
    manager->UpdateCompositeModel(false, false);

    uiDistortComponentDialog* form = OpenFromIcon();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->FindWindow(1)->IsEnabled());
    XClickAt(CentreOf(form->FindWindow(1)));
    ASSERT_TRUE(WaitFor(
        [&] {
            return doc->GetSelectionList().GetCount() == 1 &&
                   dynamic_cast<vcComponentEnvelopeDistorter*>(doc->GetSelectionList().GetHead());
        },
        "Apply to put the component under an envelope", kRecomputeLimit));
    auto* envelope = static_cast<vcComponentEnvelopeDistorter*>(doc->GetSelectionList().GetHead());
    auto* node = dynamic_cast<cmDistortedInstanceNode*>(envelope->GetComponentContents()->GetComponentNode());
    ASSERT_TRUE(node);
    ASSERT_TRUE(doc->IsHandleEditToolActive());
    auto* tool = dynamic_cast<vcHandleEditTool*>(doc->GetCurrentTool());
    ASSERT_TRUE(tool);
    RedrawView("the view to show the envelope");
    const int undos = doc->GetUndoManager().GetUndoCount();

    // The top-right corner pressed and pulled up and out; the screenshot is taken mid-drag, once
    // the view has had the last step.
    const gePoint2 corner = envelope->GetMapping()->MapXY(1, 1);
    const wxPoint from = ScreenOf(corner);
    vcCadViewCanvas* canvas = Canvas();
    {
        PointerSeen pointer(canvas);
        XRun({"xdotool", "mousemove", "--sync", std::to_string(from.x), std::to_string(from.y), "mousedown", "1"});
        WaitFor([&] { return tool->IsMouseCaptured(); }, "the press on the corner node");
        for (int step = 1; step <= 6; ++step) {
            const wxPoint to(from.x + 8 * step, from.y - 12 * step);
            XRun({"xdotool", "mousemove", "--sync", std::to_string(to.x), std::to_string(to.y)});
            WaitFor([&] { return pointer.At() == canvas->ScreenToClient(to); },
                    "step " + std::to_string(step) + " of the drag to reach the view");
        }
    }
    EXPECT_TRUE(SaveWindowPicture(m_frame, "drawing_component_envelope_mid_drag.png"));
    XRun({"xdotool", "mouseup", "1"});
    WaitFor([&] { return !tool->IsMouseCaptured(); }, "the release of the corner node", kRecomputeLimit);

    // One step; the component bent to the new corner.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undos + 1);
    const gePoint2 moved = node->GetDistorter()->MapXY(1, 1);
    EXPECT_GT(moved.y, corner.y + 10);
    EXPECT_GT(moved.x, corner.x + 5);
    RedrawView("the view to show the bent component");
    EXPECT_TRUE(SaveWindowPicture(m_frame, "drawing_component_envelope_after_drag.png"));
    doc->EditUndo();
    EXPECT_TRUE(node->GetDistorter()->MapXY(1, 1).IsNear(corner, 1e-6));
}

}  // namespace EnvelopeFormWindows_test
