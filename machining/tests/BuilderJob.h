// The fixtures the builder tests share with the golden jobs: the job they are built for (the
// golden door sign's millimetre block, 600 x 400 x 18 with Z zero on the surface, unless a test
// asks otherwise) given to the builders as their context; the tools they cut with, made as a job
// file makes a tool by its size or taken from the starter tools by name as the golden jobs name
// them; shapes as contour groups; a height-field model over the job; and what a toolpath cuts.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <numbers>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "components/cmMeshModel.h"
#include "components/tests/cmTestContours.h"
#include "geometry/geBox2.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/MachiningContext.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathOutput.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/CutCheck.h"
#include "toolpath/tests/mcJobUnits.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcStarterTools.h"
#include "tools/mcVBitTool.h"
#include "util/utAppServices.h"

namespace builder_job {

// A millimetre job of the given block, Z zero where zOrigin says, the block's corner at the origin.
inline MachiningContext MillimetreJob(double thickness = 18.0, int zOrigin = mcMaterialBlock::ZSurface,
                                      double width = 600.0, double height = 400.0)
{
    MachiningContext job;
    EXPECT_TRUE(job.material.Define(true, width, height, thickness, mcMaterialBlock::XYBottomLeft, {0, 0}, zOrigin));
    return job;
}

// Millimetre cutting data of a tool diameter across: the stepdown given, 40 % stepover when
// cutting and clearing, the feeds of the starter tools.
inline mcToolData MillData(double diameter, double stepdown)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(diameter);
    data.SetStepdown(stepdown);
    data.SetStepover(0.4 * diameter);
    data.SetClearStepover(0.4 * diameter);
    data.SetFeedRate(1000);
    data.SetPlungeRate(300);
    return data;
}
inline std::unique_ptr<mcTool> EndMill(double diameter, double stepdown)
{
    return std::make_unique<mcEndMillTool>(MillData(diameter, stepdown));
}
// The 90 degree V-bit 12 mm across the engraving and carving tests cut with.
inline std::unique_ptr<mcTool> VBit(double stepdown)
{
    mcToolData data = MillData(12.0, stepdown);
    data.SetStepover(0.5);
    data.SetClearStepover(1.0);
    return std::make_unique<mcVBitTool>(90.0, data);
}
// A diamond drag tool: a point of 0.5 mm scratching a line lineWidth wide.
inline std::unique_ptr<mcTool> DragTool(double lineWidth = 0.5)
{
    mcToolData data = MillData(0.5, 0.2);
    return std::make_unique<mcDiamondDragTool>(lineWidth, 90.0, data);
}
// A copy of the starter tool of that name ("End Mill (6 mm)", "Drill (6 mm)"), as the golden jobs
// and the first job name their tools; null for none.
inline std::unique_ptr<mcTool> StarterTool(const std::wstring& name)
{
    for (const std::unique_ptr<mcTool>& tool : mcMakeStarterTools())
        if (tool && tool->GetName() == name)
            return tool->Clone(tool->IsMetric());
    return nullptr;
}

// A closed rectangle from (x0, y0), w wide and h high.
inline vdContour* Rectangle(double x0, double y0, double w, double h)
{
    return offset_shapes::Box(x0, y0, x0 + w, y0 + h);
}
// An open polyline through the points, as the component tests draw theirs.
inline vdContour* Polyline(std::initializer_list<gePoint2> points)
{
    return cmTestPolyline(points).release();
}
// A new group holding the contours (taken over), in their order.
inline vdContourGroup* Contours(std::initializer_list<vdContour*> contours)
{
    auto* group = new vdContourGroup(true);
    for (vdContour* c : contours)
        group->AddContour(c);
    return group;
}

// A height-field model over x 0..width, y 0..height, one cell per unit, whose cell heights come
// from a function of the cell's centre.
template <typename Height>
std::unique_ptr<cmMeshModel> JobModel(Height height, int width = 300, int depth = 200)
{
    auto model = std::make_unique<cmMeshModel>(width, depth, static_cast<float>(width), static_cast<float>(depth));
    float* cells = model->GetValues();
    for (int row = 0; row < depth; ++row)
        for (int column = 0; column < width; ++column)
            cells[row * width + column] = static_cast<float>(height(column + 0.5, row + 0.5));
    return model;
}

// The Z levels of a toolpath's cutting moves (below Z zero at the surface, rounded to microns)
// and the XY extents of those moves.
struct Cut {
    std::set<double> levels;
    geBox2 extents;
};
inline Cut CutOf(const mcToolpath& toolpath, double surface = 0.0)
{
    Cut cut;
    for (const cut_check::Piece& p : cut_check::Pieces(toolpath)) {
        if (p.za >= surface || p.zb >= surface)
            continue;
        for (double z : {p.za, p.zb})
            cut.levels.insert(std::round(z * 1000) / 1000);
        cut.extents.AddXY(p.a.x, p.a.y);
        cut.extents.AddXY(p.b.x, p.b.y);
    }
    return cut;
}

// Distance of a point from the outline of the rectangle.
inline double FromRectangle(double x, double y, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return std::min({x - x0, x1 - x, y - y0, y1 - y});
}

// The feed length at every Z of a toolpath, and how far its moves stray from offset off the
// rectangle's outline.
struct Walk {
    std::map<double, double> lapLength;
    double worstOffsetError = 0.0;

    std::vector<double> Levels() const
    {
        std::vector<double> zs;
        for (const auto& [z, length] : lapLength)
            zs.push_back(z);
        return zs;
    }
};

inline Walk WalkOf(mcToolpath& toolpath, double x0, double y0, double x1, double y1, double offset)
{
    move_test::RecordingSink sink;
    sink.features = {mcFeatureArcs};
    EXPECT_TRUE(toolpath.OutputMoves(&sink, true, nullptr));
    Walk w;
    double fx = 0, fy = 0, fz = 0;
    auto check = [&](double x, double y) {
        w.worstOffsetError = std::max(w.worstOffsetError, std::fabs(FromRectangle(x, y, x0, y0, x1, y1) - offset));
    };
    for (const mcOutputMove& m : sink.full) {
        if (m.kind == mcMoveFeed && m.z == fz) {
            w.lapLength[std::round(m.z * 1000) / 1000] += std::hypot(m.x - fx, m.y - fy);
            check(m.x, m.y);
        } else if (m.kind == mcMoveCwArc || m.kind == mcMoveCcwArc) {
            w.lapLength[std::round(m.z * 1000) / 1000] += std::fabs(m.radius * m.angle * std::numbers::pi / 180.0);
            check(m.x, m.y);
            check(m.arcMidX, m.arcMidY);
        }
        fx = m.x, fy = m.y, fz = m.z;
    }
    return w;
}

// The move buffer of the toolpath followed by those of its children, depth first.
inline std::vector<uint8_t> StoredMoves(const mcToolpath& toolpath)
{
    std::vector<uint8_t> bytes;
    if (const uint8_t* own = toolpath.GetMoveBuffer())
        bytes.assign(own, own + toolpath.GetMoveBufferSize());
    if (auto* composite = dynamic_cast<const mcCompositeToolpath*>(&toolpath))
        for (int i = 0; i < composite->GetChildCount(); ++i) {
            const std::vector<uint8_t> child = builder_job::StoredMoves(*composite->GetChild(i));
            bytes.insert(bytes.end(), child.begin(), child.end());
        }
    return bytes;
}

// The ways a projecting build must keep its flat toolpath: the project flag without a model, a
// model without the flag, and the flag with a model that has no height anywhere.
struct FlatProjectionCases {
    struct Case {
        bool project;
        cmMeshModel* model;
    };
    std::unique_ptr<cmMeshModel> raised = JobModel([](double, double) { return 2.0; });
    std::unique_ptr<cmMeshModel> empty = JobModel([](double, double) { return cmMeshModel::NoHeight; });

    std::vector<Case> All() const { return {{true, nullptr}, {false, raised.get()}, {true, empty.get()}}; }
};

// choose(project, model) sets the build's project flag and the job's model; build() gives the
// build's toolpaths. Every case of FlatProjectionCases must give toolpaths of the kind Flat with
// the very moves of the build without the flag.
template <typename Flat, typename Choose, typename Build>
void ExpectFlatWithoutProjection(Choose choose, Build build)
{
    auto stored = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (const std::unique_ptr<mcToolpath>& toolpath : build()) {
            EXPECT_NE(dynamic_cast<Flat*>(toolpath.get()), nullptr) << out.size();
            out.push_back(toolpath ? builder_job::StoredMoves(*toolpath) : std::vector<uint8_t>());
            EXPECT_FALSE(out.back().empty()) << out.size();
        }
        return out;
    };
    choose(false, nullptr);
    const std::vector<std::vector<uint8_t>> plain = stored();
    ASSERT_FALSE(plain.empty());
    const FlatProjectionCases cases;
    for (const auto& k : cases.All()) {
        SCOPED_TRACE(testing::Message() << "project " << k.project << ", model " << (k.model == cases.raised.get()));
        choose(k.project, k.model);
        EXPECT_EQ(stored(), plain);
    }
}

}  // namespace builder_job

// A test on the shared job: the builders get `job` as their context, and the toolpaths they build
// stand on its block through `position`, as a job's toolpaths stand on their job's block. The job's
// units are the program's while the test runs (the clearing and the toolpath records read them
// there, as the job runner tells them), put back afterwards; of the program's block nothing else is used.
class BuilderJobTest : public ::testing::Test {
protected:
    BuilderJobTest() { position.SetMaterial(&job.material); }
    BuilderJobTest(const BuilderJobTest&) = delete;
    BuilderJobTest& operator=(const BuilderJobTest&) = delete;

    // The job's block made again: thickness, Z origin and size.
    void Material(double thickness, int zOrigin = mcMaterialBlock::ZSurface, double width = 600.0,
                  double height = 400.0)
    {
        const cmMeshModel* model = job.model;
        job = builder_job::MillimetreJob(thickness, zOrigin, width, height);
        job.model = const_cast<cmMeshModel*>(model);
    }

    MachiningContext job = builder_job::MillimetreJob();

private:
    mcScopedJobUnits units{job.metric};  // before `position`, whose defaults follow the job's units

protected:
    mcToolpathPosData position;
};
