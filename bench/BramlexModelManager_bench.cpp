// Rebuilding the composite relief of 20 instances of one 300 x 300-cell master spread over a
// 1000 x 500 job (a grid of 1418 x 711 cells), against a reference pass in the same run that maps
// each cell once into the master and reads its bilinear height there. The ratio is printed at the
// end (aim: the rebuild within 4x of the reference).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "bench/MedianRatioReporter.h"
#include "components/BramlexModelManager.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelManagerHost.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "geometry/geBox3.h"
#include "tools/mcJobServices.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utImage.h"
#include "util/utProgressBar.h"

namespace {

// The row count follows from the other sizes: four of the 1418 columns are margin, so a cell is
// 1000 / 1414 = 0.707 wide, the 500 of height takes 707 such cells, and the margin's four make
// 711. Change one of these numbers and the others have to follow, or the cells are no longer
// square.
constexpr int kColumns = 1418, kRows = 711;
constexpr int kMasterCells = 300;
constexpr float kMasterSize = 150.0f;
constexpr double kJobWidth = 1000.0, kJobHeight = 500.0;

// The bench runs the core alone: a working count and a material block are all it needs.
class BenchServices : public utAppServices, public mcJobServices {
public:
    // A count and not a flag, so that nested pairs of on and off calls balance.
    void SetWorking(bool on) override { m_working += on ? 1 : -1; }
    int GetWorkingCount() const override { return m_working; }
    std::wstring GetTitle() const override { return DefaultTitle; }
    void SetSplashCloser(std::function<void()>) override {}
    void HideSplash() override {}
    utWindowHandle* GetMainWnd() const override { return nullptr; }
    void SetMainWnd(utWindowHandle*) override {}
    bool IsJobMetric() const override { return true; }
    std::wstring GetUnitLabel() const override { return L"mm"; }
    mcMaterialBlock& GetJobMaterialBlock() override { return m_block; }
    mcMachineProperties* GetMachineProperties() const override { return nullptr; }
    bool HasOpenCadDoc() const override { return true; }
    int GetToolpathGeometryFixingTimeout() const override { return DefaultGeometryFixingTimeout; }
    // There is no UI thread to queue on: the work runs at once, on the calling thread, and is done
    // when the call returns.
    void QueueOnUi(std::function<void()> work) override { work(); }

private:
    int m_working = 0;
    mcMaterialBlock m_block;
};

// The job's grid: the 1000 x 500 material grown by two cells on each side.
class BenchHost : public cmModelManagerHost {
public:
    void GetSimulationGrid(geBox3& box, int& columns, int& rows, const cmMeshModel*) override
    {
        const double cell = kJobWidth / (kColumns - 4);
        box.Reset();
        box.AddPoint(gePoint3(-2 * cell, -2 * cell, 0));
        box.AddPoint(gePoint3(kJobWidth + 2 * cell, kJobHeight + 2 * cell, 18));
        columns = kColumns;
        rows = kRows;
    }
    double GetMaterialThickness() const override { return 18.0; }
    bool IsZZeroOnMaterialSurface() const override { return true; }
    void RedrawView() override {}
    void Redraw3dViews() override {}
    void Show3dView() override {}
    std::unique_ptr<utProgressBar> CreateProgressBar(const std::wstring&) override { return nullptr; }
    bool IsWorkingPreviewOn() const override { return false; }
    cmPreviewPicture* CreatePreviewPicture(std::unique_ptr<utImage>, double, double, double, double,
                                           const std::wstring&) override
    {
        return nullptr;
    }
    bool CreateComponentPreview(cmObjectNode*, const GUID&) override { return false; }
    void FreeSimulationTextures() override {}
    void ApplyMaterialShading(rlfDrawableRelief*) override {}
    bool FindTextureByName(const std::wstring&, std::wstring&) override { return false; }
};

// The order of the members matters. The services exist before the scope that installs them, and
// since destruction runs backwards, the manager goes before the host and the services it was set
// up with.
struct Setup {
    BenchServices services;
    utScopedAppServices scoped{services};
    BenchHost host;
    BramlexModelManager manager;
    // Borrowed: the mesh itself is handed to the master's node.
    cmMeshModel* master = nullptr;
    // The lower left corner of each instance, in the order row * 5 + column, which BM_Reference
    // relies on for its lookup.
    std::vector<gePoint2> offsets;

    Setup()
    {
        auto mesh = std::make_unique<cmMeshModel>(kMasterCells, kMasterCells, kMasterSize, kMasterSize);
        for (int i = 0; i < kMasterCells; ++i)
            for (int j = 0; j < kMasterCells; ++j) {
                // Distances are counted in cells from the middle, so r is 0 at cell 150 and
                // reaches 1 at 150 cells from it. The dome is 6 high in the middle, 4.24 at r =
                // 0.5 and falls to 0 at the rim; the corners beyond it hold no height.
                const double x = j - kMasterCells / 2.0, y = i - kMasterCells / 2.0;
                const double r = std::hypot(x, y) / (kMasterCells / 2.0);
                mesh->m_heights[static_cast<size_t>(i) * kMasterCells + j] =
                    r < 1.0 ? static_cast<float>(6.0 * std::cos(r * 1.5707963)) : cmMeshModel::NoHeight;
            }
        // Taken before the move below, which leaves mesh empty.
        master = mesh.get();
        auto* node = new cmModelNode(std::move(mesh), cmCombineAdd, L"Dome");
        node->UpdateBounds();
        manager.SetHost(&host);
        manager.AddMasterModel(node);
        // Five across, four up, each in a 200 x 125 cell of the job.
        for (int k = 0; k < 20; ++k) {
            // This centres the 150 x 150 master in its 200 x 125 cell: 25 is left free on both
            // sides, while 12.5 sticks out above and below, so neighbouring rows overlap. For k =
            // 7 the corner is (425, 112.5).
            const gePoint2 at((k % 5) * 200.0 + 25.0, (k / 5) * 125.0 - 12.5);
            offsets.push_back(at);
            auto* instance = new cmInstanceNode(node->GetGuid(), nullptr, &manager);
            instance->SetTransform(geMatrix3::Translation(at), false);
            instance->UpdateBounds();
            manager.AddNode(instance, true);
        }
        // The bounds are renewed once all instances are placed, and before the composite is made.
        manager.UpdateBounds();
        manager.CreateCompositeModel(false);
    }
};

Setup& TheSetup()
{
    // Built on the first call, which both benchmarks make ahead of their timed loops, so the
    // set-up is not measured.
    static Setup setup;
    return setup;
}

void BM_Reference(benchmark::State& state)
{
    Setup& s = TheSetup();
    // The pass writes into the composite relief itself, so afterwards that holds the reference's
    // heights.
    rlfDrawableRelief& grid = *s.manager.GetCompositeRelief();
    for (auto _ : state) {
        float* values = grid.GetValues();
        for (int i = 0; i < grid.m_rows; ++i)
            for (int j = 0; j < grid.m_columns; ++j) {
                const double x = j * grid.m_cellWidth + grid.m_originX, y = i * grid.m_cellHeight + grid.m_originY;
                // The instance whose 200 x 125 cell the point lies in.
                const int across = std::clamp(static_cast<int>(x / 200.0), 0, 4);
                // The margin reaches past the job: a y of 500.7 gives 4, and without the clamp the
                // index would run beyond the 20 offsets.
                const int up = std::clamp(static_cast<int>(y / 125.0), 0, 3);
                const gePoint2& at = s.offsets[static_cast<size_t>(up * 5 + across)];
                // Subtracting the corner turns a job position into one on the master: (500, 200)
                // falls to instance 7 and reads the height at (75, 87.5). Only that one instance
                // is read, even where two overlap.
                values[static_cast<size_t>(i) * grid.m_columns + j] = s.master->GetHeightAt(x - at.x, y - at.y);
            }
        benchmark::DoNotOptimize(values[0]);
    }
}

void BM_Rebuild(benchmark::State& state)
{
    Setup& s = TheSetup();
    for (auto _ : state) {
        // A refused rebuild is reported as an error, so that its short time does not pass for a
        // result.
        if (!s.manager.UpdateCompositeModel(false, false))
            state.SkipWithError("no rebuild");
        benchmark::DoNotOptimize(s.manager.GetCompositeRelief()->m_heights[0]);
    }
}

// Medians of several runs each: the machine may be shared.
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // These names must match the benchmark functions above, so rename them together.
    MedianRatioReporter reporter("BM_Rebuild", "BM_Reference");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
