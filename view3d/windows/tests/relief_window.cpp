// A window of its own with the 3D view showing a relief, for driving by real input under Xvfb
// (relief_real_input.py): a wave z = 3 sin(x / 10) cos(y / 15) over 200 x 150 mm in 0.5 mm cells,
// with a pocket cut 2 mm into it, in the iso view. The hover read-out goes to the status bar and,
// one line each, to standard output; so does the time of every full render of the relief.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include "components/rlfDrawableRelief.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dPositionReadout.h"
#include "view3d/windows/b3dGLView.h"

namespace {

// The relief, timing its whole-view renders.
class TimedRelief : public rlfDrawableRelief {
public:
    using rlfDrawableRelief::rlfDrawableRelief;
    bool Draw(b3dGraphicsView* view) override
    {
        const auto start = std::chrono::steady_clock::now();
        const bool drawn = rlfDrawableRelief::Draw(view);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("render %.1f ms\n", ms);
        std::fflush(stdout);
        return drawn;
    }
};

class StatusReadout : public b3dPositionReadout {
public:
    explicit StatusReadout(wxFrame* frame) : m_frame(frame) {}
    void Set3dPositionText(bool show, double x, double y, double z, bool xyOnly) override
    {
        wxString text;
        if (show)
            text = xyOnly ? wxString::Format("X: %.3f  Y: %.3f", x, y) : wxString::Format("X: %.3f  Y: %.3f  Z: %.3f", x, y, z);
        m_frame->SetStatusText(text);
        std::printf("readout %s\n", show ? static_cast<const char*>(text.utf8_str()) : "none");
        std::fflush(stdout);
    }

private:
    wxFrame* m_frame;
};

class ReliefWindowApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Zentu relief", wxPoint(40, 40), wxSize(1000, 760));
        frame->CreateStatusBar();
        m_readout = std::make_unique<StatusReadout>(frame);
        m_view = b3dGLView::Create(frame, &m_scene);
        if (!m_view)
            return false;
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_view, 1, wxEXPAND);
        frame->SetSizer(sizer);

        constexpr int columns = 400, rows = 300;
        m_relief = std::make_unique<TimedRelief>(columns, rows, 200.0f, 150.0f);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const double x = c * 0.5, y = r * 0.5;
                float h = static_cast<float>(3 * std::sin(x / 10) * std::cos(y / 15));
                if (x > 120 && x < 170 && y > 30 && y < 70)
                    h = std::min(h, -2.0f);
                m_relief->m_heights[static_cast<size_t>(r) * columns + c] = h;
            }
        m_relief->SetMaterialLimits(3, 8);
        m_scene.Add(m_relief.get(), false);
        m_scene.SetView(m_view);
        m_scene.SetPositionReadout(m_readout.get());
        frame->Show();

        // The first size shows the top view; the iso view follows once the view is ready.
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (!m_view->IsGLReady() || m_view->GetWidth() < 200 || !m_view->IsShownOnScreen())
                return;
            m_timer.Stop();
            m_view->ShowStandardView(32977);
            const wxPoint at = m_view->GetScreenPosition();
            const wxSize size = m_view->GetClientSize();
            std::printf("ready view %d %d %d %d\n", at.x, at.y, size.x, size.y);
            std::fflush(stdout);
        });
        m_timer.Start(50);
        return true;
    }
    int OnExit() override
    {
        m_scene.SetPositionReadout(nullptr);
        m_scene.Remove(m_relief.get(), false);
        return wxApp::OnExit();
    }

private:
    b3dDrawableList m_scene;
    b3dGLView* m_view = nullptr;
    std::unique_ptr<TimedRelief> m_relief;
    std::unique_ptr<StatusReadout> m_readout;
    wxTimer m_timer;
};

}  // namespace

wxIMPLEMENT_APP(ReliefWindowApp);
