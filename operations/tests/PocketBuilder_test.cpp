#include "operations/PocketBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "operations/ToolpathPosForm.h"
#include "operations/TwoToolPocketBuilder.h"
#include "operations/tests/MachiningJob.h"
#include "operations/tests/ProjectionTestSupport.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathOutput.h"
#include "geometry/vdVoronoiBridge.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcVBitTool.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcTessakParameterData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "toolpath/tests/CutCheck.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utUuid.h"

namespace PocketBuilder_test {

using move_test::RecordingSink;

namespace {
// A busy bar whose cancel button was pressed before the build began.
struct CancelledBar : utProgressBar {
    bool SetPercent(int) override { return false; }
    bool Update() override { return false; }
    bool IsCancelled() override { return true; }
    bool SetText(const std::wstring&, bool) override { return true; }
    static std::unique_ptr<utProgressBar> Make(const std::wstring&) { return std::make_unique<CancelledBar>(); }
};

std::unique_ptr<mcTool> EndMill(double diameter, double stepdown)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(diameter);
    data.SetStepdown(stepdown);
    data.SetStepover(0.4 * diameter);
    data.SetClearStepover(0.4 * diameter);
    return std::make_unique<mcEndMillTool>(data);
}

std::unique_ptr<mcTool> VBit(double stepdown)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(12.0);
    data.SetStepdown(stepdown);
    data.SetStepover(0.5);
    data.SetClearStepover(1.0);
    return std::make_unique<mcVBitTool>(90.0, data);
}

double Area(const vdContourGroup& group)
{
    double area = 0.0;
    // Arcs counted as arcs: sampled densely along their sweep.
    for (const vdContour* c : group.GetContours()) {
        double sum = 0.0;
        gePoint2 prev = c->GetSpans().front()->GetStartXY();
        auto add = [&](const gePoint2& q) {
            sum += (prev.x * q.y - q.x * prev.y) / 2.0;
            prev = q;
        };
        for (const vdSpan* span : c->GetSpans()) {
            if (span->IsArc())
                for (int i = 1; i < 2000; ++i)
                    add(span->PointAt(i / 2000.0));
            add(span->GetEndXY());
        }
        area += std::fabs(sum);
    }
    return area;
}

// The Z levels of the feed moves and the extents of the cut at each.
struct Cut {
    std::set<double> levels;
    geBox2 extents;
};

Cut CutOf(mcToolpath& toolpath)
{
    RecordingSink sink;
    EXPECT_TRUE(toolpath.OutputMoves(&sink, true, nullptr));
    Cut cut;
    for (const mcOutputMove& m : sink.full) {
        if (m.kind == mcMoveFeed || m.kind == mcMoveCwArc || m.kind == mcMoveCcwArc) {
            cut.levels.insert(std::round(m.z * 1000) / 1000);
            cut.extents.AddXY(m.x, m.y);
        }
    }
    return cut;
}

// The depths of the cutting moves below safe Z on either side of x = split (a cell either side of
// it left out: there the cut climbs from one side's height to the other's).
std::pair<std::set<double>, std::set<double>> DepthsBesideAndBeyond(mcToolpath& toolpath, double split)
{
    RecordingSink sink;
    EXPECT_TRUE(toolpath.OutputMoves(&sink, true, nullptr));
    std::set<double> beside, beyond;
    for (const auto& m : sink.moves) {
        if ((m.kind != mcMoveFeed && m.kind != mcMovePlunge) || m.z > 5.0)
            continue;
        if (m.x < split - 1.0)
            beside.insert(std::round(m.z * 1000) / 1000);
        else if (m.x > split + 1.0)
            beyond.insert(std::round(m.z * 1000) / 1000);
    }
    return {beside, beyond};
}

class PocketBuilder : public ::testing::Test {
protected:
    PocketBuilder()
        : strings({{102, L"Nothing selected"},
                   {125, L"mm"},
                   {127, L"Material %ls thick, cut %ls deep"},
                   {270, L"Flat %ls below carving %ls"},
                   {272, L"Nothing for the clearance"},
                   {285, L"No toolpath"},
                   {690, L"No inlay boundary"},
                   {693, L" (Clearance)"},
                   {696, L"No allowance boundary"}})
    {
        tool = EndMill(6.0, 3.0);
        settings.record.m_cutDepth = 6.0;
        settings.record.m_tolerance = 0.001;
        settings.record.m_toolpathName = L"Pocket 1";
        position.m_inMM = true;
        position.m_safeZGap = 6.0;
        settings.sequencing.SetDefaultOptions(4);
    }
    ~PocketBuilder() override
    {
        mcResetRotaryWrap();
    }
    static void Job(int zOrigin, double thickness)
    {
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, thickness, 0, {0, 0}, zOrigin));
    }
    vcCadContour* Select(vdContour* contour)
    {
        return job.Select(contour);
    }
    mcToolpath* Build(bool interactive = true, const mcTool* second = nullptr)
    {
        return BuildPocketToolpath(*doc, interactive, settings.View(position, model), tool.get(), second, nullptr,
                                   true);
    }

    utScopedStrings strings;
    std::unique_ptr<mcTool> tool;
    PocketSettings settings;
    mcToolpathPosData position;
    cmMeshModel* model = nullptr;
    utScopedMessageResponder responder;
    MachiningJob job;
    std::unique_ptr<BramlexCadDoc>& doc = job.doc;
};

TEST_F(PocketBuilder, AllowanceAndInlayBoundaries)
{
    vdContourGroup pocket;
    pocket.AddContour(Rectangle(100, 75, 100, 50));
    std::unique_ptr<vdContourGroup> shrunk(OffsetPocketAllowance(&pocket, 1.0, tool.get(), nullptr));
    ASSERT_TRUE(shrunk);
    EXPECT_NEAR(Area(*shrunk), 4704.0, 0.001);
    std::unique_ptr<vdContourGroup> grown(OffsetPocketAllowance(&pocket, -1.0, tool.get(), nullptr));
    ASSERT_TRUE(grown);
    EXPECT_NEAR(Area(*grown), 5303.142, 0.001);

    vdContourGroup square;
    square.AddContour(Rectangle(0, 0, 10, 10));
    struct Case {
        double allowance, area, side;
    };
    for (const Case& c : {Case{0.0, 99.142, 10.0}, Case{0.5, 119.069, 11.0}}) {
        bool warning = false;
        std::unique_ptr<vdContourGroup> boundary(
            OffsetInlayPocketBoundaries(&square, 1.0, c.allowance, warning, nullptr, true));
        ASSERT_TRUE(boundary) << c.allowance;
        ASSERT_EQ(boundary->GetCount(), 1);
        EXPECT_NEAR(Area(*boundary), c.area, 0.001) << c.allowance;
        const geBox2 box = boundary->GetContours().front()->GetExtents();
        EXPECT_NEAR(box.maxX - box.minX, c.side, 0.001);
        EXPECT_NEAR(box.maxY - box.minY, c.side, 0.001);
    }
    bool warning = false;
    EXPECT_FALSE(OffsetInlayPocketBoundaries(&square, 0.0, 0.0, warning, nullptr, true));
    EXPECT_FALSE(
        OffsetInlayPocketBoundaries(&square, 6.0, 0.0, warning, nullptr, true));  // nothing survives the shrink

    // From the form: an inlay pocket the tool cannot shape says so once and builds nothing.
    Select(Rectangle(0, 0, 4, 4));
    settings.record.m_pocketMode = 1;
    EXPECT_EQ(Build(), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"No inlay boundary");
    // Shaped, it clears the rounded boundary.
    doc->GetSelectionList().Clear();
    Select(Rectangle(100, 75, 40, 40));
    EXPECT_NE(Build(), nullptr);
    EXPECT_EQ(responder.Shown().size(), 1u);
}

TEST_F(PocketBuilder, ClearsOnePocketInStepdownsFromTheOuterRing)
{
    Select(Rectangle(100, 75, 100, 50));
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    auto* composite = dynamic_cast<mcCompositeToolpath*>(toolpath);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->GetChildCount(), 1);
    EXPECT_EQ(toolpath->GetName(), L"Pocket 1");
    EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiPocketMachineForm");
    EXPECT_EQ(toolpath->GetString(L"ToolpathType", L""), L"Pocket");
    EXPECT_TRUE(mcHasPocketParameters(toolpath));
    EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
    const Cut cut = CutOf(*toolpath);
    EXPECT_EQ(cut.levels, (std::set<double>{-3.0, -6.0}));
    // The outer ring runs at the tool radius from the boundary: a 94 x 44 loop.
    EXPECT_NEAR(cut.extents.minX, 103.0, 0.001);
    EXPECT_NEAR(cut.extents.maxX, 197.0, 0.001);
    EXPECT_NEAR(cut.extents.minY, 78.0, 0.001);
    EXPECT_NEAR(cut.extents.maxY, 122.0, 0.001);

    // An allowance moves every ring in by it.
    settings.record.m_allowance = 1.0;
    toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    const Cut inner = CutOf(*toolpath);
    EXPECT_NEAR(inner.extents.minX, 104.0, 0.001);
    EXPECT_NEAR(inner.extents.maxY, 121.0, 0.001);
}

TEST_F(PocketBuilder, RegionsAreClearedOneByOneInTheOrderAsked)
{
    Select(Rectangle(100, 75, 30, 30));  // selected first, further from the origin
    Select(Rectangle(10, 10, 30, 30));
    Select(Rectangle(200, 10, 4, 4));    // narrower than the tool
    auto firstChildMinX = [](mcToolpath* tp) {
        auto* composite = dynamic_cast<mcCompositeToolpath*>(tp);
        return composite && composite->GetChildCount() > 0 ? composite->GetChild(0)->GetCutExtents2D().minX : -1.0;
    };
    mcToolpath* optimised = Build();
    ASSERT_NE(optimised, nullptr);
    ASSERT_EQ(dynamic_cast<mcCompositeToolpath*>(optimised)->GetChildCount(), 2);
    EXPECT_NEAR(firstChildMinX(optimised), 13.0, 0.001);

    settings.sequencing.SetOption(10, true);
    mcToolpath* ordered = Build();
    ASSERT_NE(ordered, nullptr);
    ASSERT_EQ(dynamic_cast<mcCompositeToolpath*>(ordered)->GetChildCount(), 2);
    EXPECT_NEAR(firstChildMinX(ordered), 103.0, 0.001);
    EXPECT_TRUE(responder.Shown().empty());

    // Nothing the tool fits into: no toolpath, and the user is told.
    doc->GetSelectionList().Clear();
    Select(Rectangle(250, 150, 4, 4));
    EXPECT_EQ(Build(), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"No toolpath");
    EXPECT_EQ(theToolpathManager.GetCount(), 2);
}

TEST_F(PocketBuilder, DepthQuestionFollowsTheMaterialWhateverItsZOrigin)
{
    Select(Rectangle(100, 75, 100, 50));
    for (int zOrigin : {mcMaterialBlock::ZSurface, mcMaterialBlock::ZMiddle, mcMaterialBlock::ZTable}) {
        SCOPED_TRACE(zOrigin);
        Job(zOrigin, 18.0);
        theToolpathManager.DeleteAll();
        responder.Clear();
        settings.record.m_cutDepth = 18.0;
        EXPECT_NE(Build(), nullptr);
        EXPECT_TRUE(responder.Shown().empty());
        settings.record.m_cutDepth = 18.01;
        EXPECT_EQ(Build(), nullptr);  // the default answer is Cancel, after which nothing is said
        ASSERT_EQ(responder.Shown().size(), 1u);
        EXPECT_EQ(responder.Shown()[0].text, L"Material 18.000 thick, cut 18.010 deep");
        EXPECT_EQ(responder.Shown()[0].style, 0x181u);
        EXPECT_EQ(theToolpathManager.GetCount(), 1);
    }
    responder.Clear();
    responder.SetResponder([](const utMessageRecord&) { return IDOK; });
    EXPECT_NE(Build(), nullptr);
    responder.SetResponder({});
    ASSERT_EQ(responder.Shown().size(), 1u);

    // Neither a silent build, a drag tool nor a wrapped job asks.
    responder.Clear();
    EXPECT_NE(Build(false), nullptr);
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, GetJobMaterialBlock(), 40.0));
    EXPECT_NE(Build(), nullptr);
    mcResetRotaryWrap();
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(0.5);
    data.SetStepover(0.2);
    tool = std::make_unique<mcDiamondDragTool>(0.5, 90.0, data);
    Build();
    EXPECT_TRUE(responder.Shown().empty());
}

TEST_F(PocketBuilder, FailedRebuildKeepsOrRemovesTheEarlierToolpath)
{
    vcCadContour* pocket = Select(Rectangle(100, 75, 100, 50));
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    settings.record.m_toolpathId = first->GetUUID();
    settings.record.m_cutDepth = 4.0;
    mcToolpath* second = Build(false);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(second->GetUUID(), settings.record.m_toolpathId);

    doc->GetSelectionList().Clear();
    Select(Rectangle(0, 0, 4, 4));
    EXPECT_EQ(Build(false), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_TRUE(responder.Shown().empty());
    EXPECT_EQ(Build(true), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"No toolpath");
    (void)pocket;
}

TEST_F(PocketBuilder, ACancelledBuildLeavesTheEarlierToolpathAndSaysNothing)
{
    Select(Rectangle(100, 75, 30, 30));
    Select(Rectangle(10, 10, 30, 30));
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    settings.record.m_toolpathId = first->GetUUID();
    vdProgress::SetBarMaker(&CancelledBar::Make);
    {
        vdProgress progress(L"Working");
        EXPECT_EQ(
            BuildPocketToolpath(*doc, true, settings.View(position, nullptr), tool.get(), nullptr, &progress, true),
            nullptr);
        progress.Close();
    }
    vdProgress::SetBarMaker(nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0), first);
    EXPECT_TRUE(responder.Shown().empty());
}

TEST_F(PocketBuilder, RecalculationRebuildsFromTheToolpathsOwnKeys)
{
    Select(Rectangle(100, 75, 100, 50));
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    const UUID id = first->GetUUID();
    // Change what the keys say; the rebuild must follow them.
    first->SetDouble(L"_pkpdCutDepth", 3.0);
    ASSERT_TRUE(RebuildPocketToolpath(*doc, first, nullptr));
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    mcToolpath* rebuilt = theToolpathManager.GetToolpath(0);
    EXPECT_EQ(rebuilt->GetUUID(), id);
    EXPECT_EQ(CutOf(*rebuilt).levels, (std::set<double>{-3.0}));
}

// The toolpaths of the group of a two-tool pocket: carving first, then clearance (null when absent).
std::pair<mcToolpath*, mcToolpath*> Pair(const UUID& group)
{
    std::pair<mcToolpath*, mcToolpath*> pair{nullptr, nullptr};
    for (int i = 0; i < theToolpathManager.CountToolpathsUsing(group); ++i) {
        mcToolpath* tp = theToolpathManager.GetToolpathUsing(group, i);
        (tp->GetString(L"ToolpathType", L"") == L"AreaClearToolpath" ? pair.second : pair.first) = tp;
    }
    return pair;
}

TEST_F(PocketBuilder, TwoToolsCarveTheWallsAndClearTheFloorAsOnePocket)
{
    Select(Rectangle(100, 75, 40, 40));
    tool = VBit(1.0);
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    settings.record.m_cutDepth = 3.0;
    mcToolpath* carving = Build(true, flat.get());
    ASSERT_NE(carving, nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    ASSERT_EQ(theToolpathManager.GetCount(), 2);
    ASSERT_TRUE(carving->HasSourceUUID());
    auto [carved, cleared] = Pair(carving->GetSourceUUID());
    ASSERT_EQ(carved, carving);
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->GetName(), L"Pocket 1 (Clearance)");
    for (mcToolpath* tp : {carved, cleared}) {
        EXPECT_EQ(tp->GetString(L"EditingDialog", L""), L"uiPocketMachineForm");
        EXPECT_TRUE(mcHasPocketParameters(tp));
        EXPECT_EQ(tp->GetString(L"mcBaseToolpathName", L""), L"Pocket 1");
    }
    EXPECT_EQ(carved->GetString(L"ToolpathType", L""), L"Pocket");
    EXPECT_TRUE(carved->GetTool()->IsSameTool(tool.get()));
    EXPECT_TRUE(cleared->GetTool()->IsSameTool(flat.get()));
    // The carving steps down to the flat depth; the clearance keeps off the carved wall.
    const Cut carveCut = CutOf(*carved);
    EXPECT_EQ(carveCut.levels, (std::set<double>{-1.0, -2.0, -3.0}));
    const Cut clearCut = CutOf(*cleared);
    EXPECT_NEAR(*clearCut.levels.begin(), -3.0, 0.001);
    EXPECT_GT(clearCut.extents.minX, 103.0);

    // The next Calculate keeps the carving toolpath's UUID and replaces both.
    const UUID carvingId = carved->GetUUID();
    const UUID clearanceId = cleared->GetUUID();
    settings.record.m_toolpathId = carvingId;
    settings.record.m_groupId = carved->GetSourceUUID();
    mcToolpath* again = Build(true, flat.get());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 2);
    EXPECT_EQ(again->GetUUID(), carvingId);
    EXPECT_EQ(theToolpathManager.FindToolpath(clearanceId), nullptr);
    EXPECT_NE(Pair(settings.record.m_groupId).second, nullptr);

    // The depth question: asked only from the form, with the one-tool slack.
    settings.record.m_toolpathId = UUID{};
    settings.record.m_groupId = UUID{};
    Job(mcMaterialBlock::ZSurface, 3.0);
    EXPECT_NE(Build(true, flat.get()), nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    Job(mcMaterialBlock::ZSurface, 2.99);
    EXPECT_NE(Build(false, flat.get()), nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    EXPECT_EQ(Build(true, flat.get()), nullptr);
    // Cancel (the default answer) is the user's choice: nothing is said after it.
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Material 2.990 thick, cut 3.000 deep");
}

TEST_F(PocketBuilder, TwoToolPocketsWithoutClearanceOrCarving)
{
    Select(Rectangle(100, 75, 8, 8));
    tool = VBit(1.0);
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    // Flat depth 0: a carving to the full depth alone (4 deep, where the V-bit meets the middle).
    settings.record.m_cutDepth = 0.0;
    mcToolpath* carving = Build(true, flat.get());
    ASSERT_NE(carving, nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(Pair(carving->GetSourceUUID()).second, nullptr);
    // The level where the V-bit meets the middle is carved too.
    EXPECT_NEAR(*CutOf(*carving).levels.begin(), -4.0, 1e-6);
    EXPECT_TRUE(responder.Shown().empty());

    // A carving tool without stepdown carves nothing: no toolpath at all.
    theToolpathManager.DeleteAll();
    settings.record.m_cutDepth = 3.0;
    tool = VBit(0.0);
    EXPECT_EQ(Build(true, flat.get()), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"No toolpath");

    // Too narrow for the clearance tool: the carving alone, and the depths the carving reached.
    responder.Clear();
    doc->GetSelectionList().Clear();
    Select(Rectangle(10, 10, 8, 60));
    tool = VBit(1.0);
    settings.record.m_cutDepth = 6.0;
    carving = Build(true, flat.get());
    ASSERT_NE(carving, nullptr);
    EXPECT_EQ(Pair(carving->GetSourceUUID()).second, nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    // The carving reaches 4 deep, where the V-bit meets the middle of the 8 mm width.
    EXPECT_EQ(responder.Shown()[0].text, L"Flat 6.0 mm below carving 4.0 mm");
    EXPECT_NEAR(*CutOf(*carving).levels.begin(), -4.0, 1e-6);
}
}  // namespace


// The sign's outline (a convex and a concave arc meeting in a corner) with and without its island,
// and a rounded square drawn either way round: the pocket clears every floor point the 6 mm end
// mill can reach and keeps its radius off every wall. Before, the rings stopped about 20 from the
// walls (the outline alone gave no toolpath at all) and the build still reported success.
TEST_F(PocketBuilder, ClearsTheWholeFloorOfOutlinesWithArcs)
{
    using namespace offset_shapes;
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, mcMaterialBlock::ZSurface));
    settings.record.m_cutDepth = 3.0;
    struct Case {
        const char* name;
        std::vector<vdContour*> (*make)();
    };
    const Case cases[] = {
        {"sign outline and island", [] { return std::vector<vdContour*>{SignOutline(), SignIsland()}; }},
        {"sign outline alone", [] { return std::vector<vdContour*>{SignOutline()}; }},
        {"rounded square", [] { return std::vector<vdContour*>{RoundedSquare(100, 100, 60, 5)}; }},
        {"rounded square clockwise", [] { return std::vector<vdContour*>{RoundedSquare(100, 100, 60, 5, true)}; }},
        // Corners a little wider than the tool, and as wide: the first ring turns on a tiny circle
        // or on none.
        {"corners a little wider than the tool", [] { return std::vector<vdContour*>{RoundedSquare(100, 100, 60, 3.2)}; }},
        {"corners as wide as the tool", [] { return std::vector<vdContour*>{RoundedSquare(100, 100, 60, 3.0)}; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        doc->GetSelectionList().Clear();
        vdContourGroup walls(true);
        for (vdContour* c : k.make()) {
            walls.AddContour(c->Clone());
            Select(c);
        }
        mcToolpath* toolpath = Build();
        ASSERT_NE(toolpath, nullptr);
        EXPECT_TRUE(responder.Shown().empty());
        const auto moves = cut_check::Pieces(*toolpath);
        const auto coverage = cut_check::UncutFloor(walls, cut_check::FloorPieces(moves), 3.0, 0.25);
        EXPECT_LT(coverage.UncutShare(), 0.0005) << coverage.uncutArea << " of " << coverage.floorArea << " uncut";
        EXPECT_GE(cut_check::DistanceFromVectors(moves, walls, 0.1).least, 3.0 - 0.002);
    }
}

TEST_F(PocketBuilder, AProjectedPocketRisesOverARaisedBlock)
{
    // The block stands 3 high beyond x = 150, under the right half of the pocket.
    auto block = JobModel([](double x, double) { return x > 150 ? 3.0 : 0.0; });
    model = block.get();
    settings.record.m_projectToolpath = true;
    Select(Rectangle(100, 75, 100, 50));
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0), toolpath);
    ASSERT_NE(dynamic_cast<mcContourGroupToolpath*>(toolpath), nullptr);
    EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiPocketMachineForm");
    EXPECT_EQ(toolpath->GetString(L"ToolpathType", L""), L"Pocket");
    EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
    const auto [beside, beyond] = DepthsBesideAndBeyond(*toolpath, 150.0);
    EXPECT_EQ(beside, (std::set<double>{-6.0, -3.0}));
    EXPECT_EQ(beyond, (std::set<double>{-3.0, 0.0}));
    // Still inside the outer ring at the tool radius.
    const Cut cut = CutOf(*toolpath);
    EXPECT_NEAR(cut.extents.minX, 103.0, 0.001);
    EXPECT_NEAR(cut.extents.maxX, 197.0, 0.001);
    EXPECT_NEAR(cut.extents.minY, 78.0, 0.001);
    EXPECT_NEAR(cut.extents.maxY, 122.0, 0.001);

    // Calculated again it takes the earlier one's place.
    const UUID id = toolpath->GetUUID();
    settings.record.m_toolpathId = id;
    mcToolpath* again = Build();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(again->GetUUID(), id);
    EXPECT_NE(dynamic_cast<mcContourGroupToolpath*>(again), nullptr);
}

TEST_F(PocketBuilder, BothToolpathsOfAProjectedTwoToolPocketRiseOverARaisedBlock)
{
    auto block = JobModel([](double x, double) { return x > 120 ? 3.0 : 0.0; });
    model = block.get();
    settings.record.m_projectToolpath = true;
    Select(Rectangle(100, 75, 40, 40));
    tool = VBit(1.0);
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    settings.record.m_cutDepth = 3.0;
    settings.record.m_simColourMode = settings.record.m_2ndSimColourMode = 1;
    settings.record.m_simColour = 0x123456;
    settings.record.m_2ndSimColour = 0x654321;
    mcToolpath* carving = Build(true, flat.get());
    ASSERT_NE(carving, nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    ASSERT_EQ(theToolpathManager.GetCount(), 2);
    auto [carved, cleared] = Pair(carving->GetSourceUUID());
    ASSERT_EQ(carved, carving);
    ASSERT_NE(cleared, nullptr);
    // Both are draped and both are still the one pocket, each in its own colour.
    EXPECT_TRUE(carved->UsesOwnColour() && cleared->UsesOwnColour());
    EXPECT_EQ(carved->GetColour(), 0x123456u);
    EXPECT_EQ(cleared->GetColour(), 0x654321u);
    for (mcToolpath* tp : {carved, cleared}) {
        EXPECT_NE(dynamic_cast<mcContourGroupToolpath*>(tp), nullptr);
        EXPECT_EQ(tp->GetString(L"EditingDialog", L""), L"uiPocketMachineForm");
        EXPECT_TRUE(doc->FindToolpathPreview(tp->GetUUID()));
    }
    EXPECT_EQ(carved->GetString(L"ToolpathType", L""), L"Pocket");
    EXPECT_EQ(cleared->GetString(L"ToolpathType", L""), L"AreaClearToolpath");
    const auto [carveBeside, carveBeyond] = DepthsBesideAndBeyond(*carved, 120.0);
    EXPECT_EQ(carveBeside, (std::set<double>{-3.0, -2.0, -1.0}));
    EXPECT_EQ(carveBeyond, (std::set<double>{0.0, 1.0, 2.0}));
    const auto [clearBeside, clearBeyond] = DepthsBesideAndBeyond(*cleared, 120.0);
    EXPECT_EQ(*clearBeside.begin(), -3.0);
    EXPECT_EQ(*clearBeyond.begin(), 0.0);
}

TEST_F(PocketBuilder, WithoutTheFlagOrAModelWithHeightsThePocketStaysFlat)
{
    Select(Rectangle(100, 75, 100, 50));
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    for (bool twoTools : {false, true}) {
        SCOPED_TRACE(twoTools);
        if (twoTools) {
            tool = VBit(1.0);
            settings.record.m_cutDepth = 3.0;
        }
        ExpectFlatWithoutProjection<mcCompositeToolpath>(
            [&](bool project, cmMeshModel* given) {
                settings.record.m_projectToolpath = project;
                model = given;
            },
            [&] { return Build(true, twoTools ? flat.get() : nullptr); });
        EXPECT_EQ(theToolpathManager.GetCount(), twoTools ? 2 : 1);
    }
}


// Every corner of an inlay boundary is an arc a little wider than the tool (its radius plus the
// allowance), so the clearance's first ring runs round it on a circle a fraction of a millimetre
// across, or on none with no allowance. That ring must still close, or the floor stays uncut.
TEST_F(PocketBuilder, AnInlayPocketOfTwoCloseRingsClearsBothFloors)
{
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, mcMaterialBlock::ZSurface));
    settings.record.m_cutDepth = 3.0;
    settings.record.m_pocketMode = 1;
    // A ring of lines and arcs in turn.
    auto ring = [](double cx, double cy, double r, int spans) {
        std::vector<offset_shapes::Vertex> v;
        for (int i = 0; i < spans; ++i) {
            const double a = 2.0 * std::numbers::pi * i / spans;
            v.push_back({cx + r * std::cos(a), cy + r * std::sin(a), i % 2 ? 0.15 : 0.0});
        }
        return offset_shapes::Polyline(v);
    };
    struct Case {
        const char* name;
        double centres, allowance;
    };
    for (const Case& c : {Case{"edges 3 apart", 22.0, 0.2}, Case{"centres 3 apart, overlapping", 3.0, 0.2},
                          Case{"edges 3 apart, no allowance", 22.0, 0.0}}) {
        SCOPED_TRACE(c.name);
        settings.record.m_allowance = c.allowance;
        doc->GetSelectionList().Clear();
        theToolpathManager.DeleteAll();
        vdContourGroup rings(true);
        for (vdContour* r : {ring(40, 200, 10, 12), ring(40 + c.centres, 200, 9, 8)}) {
            rings.AddContour(r->Clone());
            Select(r);
        }
        bool warning = false;
        std::unique_ptr<vdContourGroup> walls(
            OffsetInlayPocketBoundaries(&rings, 3.0, c.allowance, warning, nullptr, true));
        ASSERT_TRUE(walls);
        ASSERT_EQ(walls->GetCount(), 2);

        mcToolpath* toolpath = Build();
        ASSERT_NE(toolpath, nullptr);
        EXPECT_TRUE(responder.Shown().empty());
        const auto moves = cut_check::Pieces(*toolpath);
        const auto floor = cut_check::FloorPieces(moves);
        for (const vdContour* wall : walls->GetContours()) {
            vdContourGroup one(true);
            one.AddContour(wall->Clone());
            const auto coverage = cut_check::UncutFloor(one, floor, 3.0, 0.1);
            EXPECT_LT(coverage.UncutShare(), 0.0005) << coverage.uncutArea << " of " << coverage.floorArea << " uncut";
        }
        // Apart, neither ring's tool comes nearer a boundary than its radius.
        if (c.centres > 19.0 + 2.0 * c.allowance) {
            EXPECT_GE(cut_check::DistanceFromVectors(moves, *walls, 0.1).least, 3.0 - 0.002);
        }
    }
}

namespace {
// Counts the 3D view's showings the builders ask for.
struct ShowCountingShell : BramlexDocShell {
    int shown = 0;
    void Show3dView() override { ++shown; }
};
}  // namespace

TEST_F(PocketBuilder, WithoutA2dPreviewBothPocketsAreSeenOverTheSimulationBlock)
{
    Select(Rectangle(100, 75, 40, 40));
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    settings.record.m_cutDepth = 3.0;
    ShowCountingShell shell;
    BramlexCadDoc::SetShell(&shell);
    struct Case {
        const char* what;
        bool twoTools;
        bool createPreview;
        int shown;
    };
    for (const Case& c : {Case{"one tool, preview", false, true, 0}, Case{"one tool, no preview", false, false, 1},
                          Case{"two tools, preview", true, true, 0}, Case{"two tools, no preview", true, false, 1}}) {
        SCOPED_TRACE(c.what);
        doc->ResetSimulation();
        shell.shown = 0;
        tool = c.twoTools ? VBit(1.0) : EndMill(6.0, 3.0);
        ASSERT_NE(BuildPocketToolpath(*doc, true, settings.View(position, model), tool.get(),
                                      c.twoTools ? flat.get() : nullptr, nullptr, c.createPreview),
                  nullptr);
        EXPECT_EQ(shell.shown, c.shown);
        EXPECT_EQ(doc->HasSimulation(), !c.createPreview);
    }
    BramlexCadDoc::SetShell(nullptr);
}

}  // namespace PocketBuilder_test
