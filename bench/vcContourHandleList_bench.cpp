// Node editing of one long contour: building the handles of a 20,000-span contour (lines, arcs and
// Béziers in turn) and applying one drag of a node to it, against cloning that contour, measured in
// the same run; the ratio of the two is printed at the end. Building clones the contour once for
// the working copy, so the ratio says what the handles and the drag cost beyond that clone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/MedianRatioReporter.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcContourHandleList.h"
#include "geometry/vdContour.h"

namespace {
constexpr int kSpans = 20000;

// Along a wave: a line, an arc and a Bézier in turn, each 1 long.
vcCadContour& TheContour()
{
    static vcCadContour* object = [] {
        auto* c = new vdContour(0.001);
        auto at = [](int i) { return gePoint2(i, std::sin(i * 0.1)); };
        c->AddLine(at(0), at(1));
        for (int i = 1; i < kSpans; ++i) {
            const gePoint2 a = at(i);
            const gePoint2 b = at(i + 1);
            switch (i % 3) {
            case 0: c->LineTo(b); break;
            case 1: c->ArcTo(b, 0.3); break;
            default: c->BezierTo(b, a + gePoint2(0.3, 0.2), b - gePoint2(0.3, -0.2)); break;
            }
        }
        return new vcCadContour(c);
    }();
    return *object;
}

void BM_CloneContour(benchmark::State& state)
{
    vdContour* contour = TheContour().GetContour();
    for (auto _ : state) {
        std::unique_ptr<vdContour> copy(contour->Clone());
        benchmark::DoNotOptimize(copy.get());
    }
}

void BM_HandlesAndOneDrag(benchmark::State& state)
{
    vcCadContour& object = TheContour();
    for (auto _ : state) {
        std::unique_ptr<vcHandleList> handles(object.CreateHandles());
        auto* list = static_cast<vcContourHandleList*>(handles.get());
        // A node in the middle, dragged there and back over two iterations so the contour stays.
        vcContourHandle* node = list->ContourHandleAt(list->GetCount() / 2);
        node->SetSelected(true, list, true);
        list->MoveSelected(0.25, 0.5);
        list->ApplyToContour(list->GetWorkingCopy());  // the preview's reshaping
        object.ApplyNodeEdit(list);
        list->SaveStartPositions();
        list->MoveSelected(-0.25, -0.5);
        object.ApplyNodeEdit(list);
        benchmark::DoNotOptimize(object.GetContour());
    }
}

BENCHMARK(BM_CloneContour)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_HandlesAndOneDrag)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianRatioReporter reporter("BM_HandlesAndOneDrag", "BM_CloneContour");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
