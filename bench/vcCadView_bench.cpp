// Painting a drawing of 100,000 spans (lines and arcs in 1,000 contours) through the 2D view into a
// bitmap, against drawing the very same picture (the view's pixel polylines, pens and fills, as
// recorded from it once) straight into a bitmap of the same size, measured in the same run; the
// ratio of the two is printed at the end. Needs a display (run it under xvfb-run).
#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/WindowBenchMain.h"
#include "bench/MedianRatioReporter.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcRecordingCanvas.h"
#include "drawing/windows/vcWxCanvas.h"
#include "geometry/vdContour.h"

namespace {
constexpr int kContours = 1000;
constexpr int kSpansPerContour = 100;  // 50 lines and 50 arcs
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// A closed cog: around a circle, a line out and an arc back in, 50 times.
vdContour* Cog(const gePoint2& centre, double radius)
{
    auto* c = new vdContour;
    const int teeth = kSpansPerContour / 2;
    auto at = [&](double a, double r) { return centre + gePoint2(std::cos(a), std::sin(a)) * r; };
    for (int i = 0; i < teeth; ++i) {
        const double a0 = 2.0 * std::numbers::pi * i / teeth;
        const double a1 = 2.0 * std::numbers::pi * (i + 0.5) / teeth;
        const double a2 = 2.0 * std::numbers::pi * (i + 1) / teeth;
        c->AddLine(at(a0, radius), at(a1, radius * 1.15));
        c->AddArc(at(a1, radius * 1.15), at(a2, radius), 0.4);
    }
    return c;
}

struct Scene {
    std::unique_ptr<BramlexCadDoc> doc;
    vcCadView view;
    vcRecordingCanvas recorded;
    wxBitmap bitmap;
};

Scene& TheScene()
{
    static Scene* scene = [] {
        auto* s = new Scene;
        GetJobMaterialBlock().Define(true, 1600, 1000, 18, mcMaterialBlock::XYBottomLeft, {0, 0}, 0);
        s->doc = std::make_unique<BramlexCadDoc>();
        s->doc->GetLayers().InsertLayer(new vcCadLayer(L"Layer 1"), -1);
        s->doc->GetLayers().EnsureActiveLayer();
        vcCadLayer* layer = s->doc->GetLayers().GetActiveLayer();
        for (int i = 0; i < kContours; ++i)
            layer->AddObject(new vcCadContour(Cog({20.0 + (i % 40) * 40.0, 20.0 + (i / 40) * 40.0}, 15.0)), false);
        s->view.SetDocument(s->doc.get());
        s->view.SetClientSize(kWidth, kHeight);
        s->view.ZoomToDrawing(false, 0.05);
        s->view.OnDraw(s->recorded);
        s->bitmap = wxBitmap(kWidth, kHeight, 24);
        return s;
    }();
    return *scene;
}

void BM_DirectPolylines(benchmark::State& state)
{
    Scene& scene = TheScene();
    size_t points = 0;
    for (const auto& op : scene.recorded.ops)
        points += op.points.size();
    for (auto _ : state) {
        wxMemoryDC dc(scene.bitmap);
        if (wxGraphicsContext* gc = dc.GetGraphicsContext())
            gc->SetAntialiasMode(wxANTIALIAS_NONE);
        for (const vcRecordingCanvas::Op& op : scene.recorded.ops) {
            switch (op.kind) {
            case vcRecordingCanvas::Op::pen:
                dc.SetPen(wxPen(vcWxCanvas::Colour(op.colour), 1, op.dotted ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID));
                break;
            case vcRecordingCanvas::Op::lines:
                dc.SetPen(wxPen(vcWxCanvas::Colour(op.colour), 1, op.dotted ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID));
                dc.DrawLines(static_cast<int>(op.points.size()),
                             const_cast<wxPoint*>(reinterpret_cast<const wxPoint*>(op.points.data())));
                break;
            case vcRecordingCanvas::Op::fill:
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(vcWxCanvas::Colour(op.colour)));
                dc.DrawRectangle(op.rect.left, op.rect.top, op.rect.Width(), op.rect.Height());
                break;
            default:
                break;
            }
        }
        dc.SelectObject(wxNullBitmap);
    }
    state.counters["points"] = static_cast<double>(points);
}

void BM_ViewPaint(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        wxMemoryDC dc(scene.bitmap);
        {
            vcWxCanvas canvas(dc);
            scene.view.OnDraw(canvas);
        }
        dc.SelectObject(wxNullBitmap);
    }
    state.counters["spans"] = kContours * kSpansPerContour;
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_DirectPolylines)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ViewPaint)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    MedianRatioReporter reporter("BM_ViewPaint", "BM_DirectPolylines");
    return RunWindowBenchmarks(argc, argv, &reporter, [] { delete &TheScene(); });
}
