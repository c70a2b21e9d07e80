// Painting 5,000 characters of DejaVu Sans text blocks through the 2D view into a bitmap, against
// drawing the very same placed glyph polylines (the view's pixel polylines, recorded from it once)
// through the same canvas into a bitmap of the same size, measured in the same run; the ratio of
// the two is printed at the end. Needs a display (run it under xvfb-run).
#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/WindowBenchMain.h"
#include "bench/MedianRatioReporter.h"
#include "drawing/vcCadView.h"
#include "drawing/vcRecordingCanvas.h"
#include "drawing/windows/vcWxCanvas.h"
#include "text/txtTtfFont.h"
#include "text/windows/txtBlock.h"

namespace {
constexpr int kBlocks = 50;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
// 100 characters a block.
const wchar_t* const kText = L"Sphinx of black quartz, judge my vow! The five boxing wizards jump quickly; 0123456789 AV To Wa Ayez";

struct Scene {
    std::vector<std::unique_ptr<txtBlock>> blocks;
    vcCadView view;
    vcRecordingCanvas recorded;
    wxBitmap bitmap;
    size_t characters = 0;

    void Paint(vcCanvas& canvas)
    {
        view.SetCanvas(&canvas);
        for (const auto& block : blocks)
            block->Draw(&view, nullptr, nullptr);
        view.SetCanvas(nullptr);
    }
};

Scene& TheScene()
{
    static Scene* scene = [] {
        auto* s = new Scene;
        txtTtfFont font(txtLogFont::Make(L"DejaVu Sans", false, false), 10.0);
        for (int i = 0; i < kBlocks; ++i) {
            auto block = std::make_unique<txtBlock>(kText, &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
            block->Transform(geMatrix3::Translation(gePoint2(10.0, 10.0 + 19.5 * i)) * geMatrix3::Scaling(gePoint2(14.0, 14.0)));
            s->characters += static_cast<size_t>(block->GetLine(0)->GetCharCount());
            s->blocks.push_back(std::move(block));
        }
        s->view.SetClientSize(kWidth, kHeight);
        s->view.SetScale(1.0);
        s->Paint(s->recorded);
        s->bitmap = wxBitmap(kWidth, kHeight, 24);
        return s;
    }();
    return *scene;
}

void BM_PlacedPolylines(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        wxMemoryDC dc(scene.bitmap);
        {
            vcWxCanvas canvas(dc);
            for (const vcRecordingCanvas::Op& op : scene.recorded.ops) {
                if (op.kind == vcRecordingCanvas::Op::pen)
                    canvas.SetPen(op.colour, op.dotted);
                else if (op.kind == vcRecordingCanvas::Op::lines)
                    canvas.DrawLines(op.points.data(), op.points.size());
            }
        }
        dc.SelectObject(wxNullBitmap);
    }
    state.counters["characters"] = static_cast<double>(scene.characters);
}

void BM_TextPaint(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        wxMemoryDC dc(scene.bitmap);
        {
            vcWxCanvas canvas(dc);
            scene.Paint(canvas);
        }
        dc.SelectObject(wxNullBitmap);
    }
    state.counters["characters"] = static_cast<double>(scene.characters);
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_PlacedPolylines)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_TextPaint)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    MedianRatioReporter reporter("BM_TextPaint", "BM_PlacedPolylines");
    return RunWindowBenchmarks(argc, argv, &reporter, [] { delete &TheScene(); });
}
