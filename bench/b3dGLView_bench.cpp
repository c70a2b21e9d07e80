// Repainting the 3D view at 1280 x 800 with its saved image and 200 outline planes in the scene,
// as frames per second. Needs a display (run it through scripts/with-display or under xvfb-run).
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <chrono>
#include <thread>
#include <vector>

#include "bench/WindowBenchMain.h"
#include "geometry/b3dDrawableList.h"
#include "view3d/b3dPlane.h"
#include "view3d/windows/b3dGLView.h"

namespace {
// The view's own command that fits the scene into the view.
constexpr int kZoomToScene = 32800;

struct Scene {
    wxFrame* frame = nullptr;
    b3dGLView* view = nullptr;
    b3dDrawableList drawables;
    std::vector<b3dPlane> outlines = std::vector<b3dPlane>(200);
};

// Runs the toolkit's events until done() holds or ten seconds have gone.
template <class Done>
bool RunEventsUntil(Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

void Repaint(b3dGLView* view)
{
    view->MakeCurrent();
    view->Paint();
    glFinish();
}

void BM_RepaintLargeViewWithSavedImage(benchmark::State& state)
{
    Scene scene;
    scene.frame = new wxFrame(nullptr, wxID_ANY, "3D view", wxPoint(0, 0), wxSize(1500, 1100));
    scene.view = b3dGLView::Create(scene.frame, &scene.drawables);
    if (!scene.view) {
        state.SkipWithError("no OpenGL view on this display");
        scene.frame->Destroy();
        return;
    }
    // A frame's lone child fills it, and the view takes no size as large as the main window's:
    // a sizer keeps the view at 1280 x 800 inside the larger frame.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(scene.view, 0, wxALL, 10);
    scene.frame->SetSizer(sizer);
    scene.view->SetMinSize(wxSize(1280, 800));
    scene.view->SetMaxSize(wxSize(1280, 800));
    scene.frame->Layout();
    scene.frame->Show();
    if (!RunEventsUntil([&] { return scene.view->IsGLReady() && scene.view->GetWidth() == 1280; })) {
        state.SkipWithError("the view was not shown at 1280 x 800 within 10 s");
        scene.frame->Destroy();
        return;
    }
    scene.drawables.SetView(scene.view);
    for (size_t i = 0; i < scene.outlines.size(); ++i) {
        b3dPlane& plane = scene.outlines[i];
        plane.SetOutlineOnly(true);
        plane.SetFrame({static_cast<double>(i), 0, -static_cast<double>(i) / 10}, {1, 0, 0}, 50, {0, 1, 0}, 30);
        scene.drawables.Add(&plane, false);
    }
    scene.view->OnCommand(kZoomToScene);
    // The first paint through the toolkit sets the renderer's viewport; the timed ones call the
    // view's own painting straight away.
    scene.view->Refresh();
    const bool saved = RunEventsUntil([&] {
        Repaint(scene.view);
        scene.view->MakeCurrent();
        return scene.view->CaptureSavedImage();
    });
    if (!saved) {
        state.SkipWithError("the view kept no saved image");
    } else {
        for (auto _ : state)
            Repaint(scene.view);
        state.counters["frames"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    for (b3dPlane& plane : scene.outlines)
        scene.drawables.Remove(&plane, false);
    scene.drawables.SetView(nullptr);
    scene.frame->Destroy();
    // The frame goes at the next idle time.
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
}

// Medians of several runs: the machine may be shared.
BENCHMARK(BM_RepaintLargeViewWithSavedImage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
