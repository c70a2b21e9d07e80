// What the pocket and two-tool pocket builders compute, on the shared job without a document: the
// boundaries of the inlay and allowance modes, the clearance's levels, rings and order, the floor
// it clears, the depth it finds, and the draping onto a model.
#include "machining/PocketBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "geometry/geBox2.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/FormChecks.h"
#include "machining/TwoToolPocketBuilder.h"
#include "machining/tests/BuilderJob.h"
#include "platform/tests/ArchiveBytes.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/CutCheck.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "tools/mcValueRanges.h"
#include "util/tests/utTestStrings.h"

namespace PocketBuilder_test {

using namespace builder_job;

namespace {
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

// The depths of the cutting moves below safe Z on either side of x = split (a cell either side of
// it left out: there the cut climbs from one side's height to the other's).
std::pair<std::set<double>, std::set<double>> DepthsBesideAndBeyond(const mcToolpath& toolpath, double split)
{
    move_test::RecordingSink sink;
    EXPECT_TRUE(const_cast<mcToolpath&>(toolpath).OutputMoves(&sink, true, nullptr));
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

// The minimum X of the first region a pocket clears.
double FirstRegionMinX(const mcToolpath* toolpath)
{
    auto* composite = dynamic_cast<const mcCompositeToolpath*>(toolpath);
    return composite && composite->GetChildCount() > 0 ? composite->GetChild(0)->GetCutExtents2D().minX : -1.0;
}

class MachiningPocket : public BuilderJobTest {
protected:
    MachiningPocket()
        : strings({{690, L"No inlay boundary"},
                   {693, L" (Clearance)"},
                   {696, L"No allowance boundary"},
                   {270, L"Flat %ls below carving %ls"},
                   {272, L"Nothing for the clearance"}})
    {
        records.record.m_cutDepth = 6.0;
        records.record.m_tolerance = 0.001;
        records.record.m_toolpathName = L"Pocket 1";
        records.sequencing.SetDefaultOptions(4);
        position.m_inMM = true;
        position.m_safeZGap = 6.0;
    }
    // The pocket of the contours as an operation builds it: its boundary, then one tool's clearance.
    PocketResult Single(vdContourGroup* contours)
    {
        notices.clear();
        std::unique_ptr<vdContourGroup> boundary =
            MakePocketBoundary(job, OwnedContours(contours), records.record, tool.get(), nullptr, notices);
        if (!boundary)
            return {};
        return MakeSingleToolPocket({.job = job,
                                     .boundary = *boundary,
                                     .records = records,
                                     .position = position,
                                     .tool = tool.get(),
                                     .createPreview = true});
    }
    // The two-tool pocket of the contours: tool carves, second clears.
    TwoToolPocketResult Pair(vdContourGroup* contours, const mcTool& second)
    {
        std::unique_ptr<vdContourGroup> owned(contours);
        TwoToolPocketResult made = MakeTwoToolPocket({.job = job,
                                                      .boundary = *owned,
                                                      .records = records,
                                                      .position = position,
                                                      .tool = tool.get(),
                                                      .secondTool = &second,
                                                      .createPreview = true});
        EXPECT_FALSE(made.failed);
        return made;
    }

    utScopedStrings strings;
    std::unique_ptr<mcTool> tool = EndMill(6.0, 3.0);
    PocketRecords records;
    BuildNotices notices;
};
}  // namespace

TEST_F(MachiningPocket, AllowanceAndInlayBoundaries)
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

    // The boundary a pocket clears: an inlay the tool cannot shape, or an allowance that leaves
    // nothing, gives none and says why; a shapeable one gives the rounded boundary silently.
    struct Boundary {
        const char* what;
        int mode;
        double allowance, side;
        const wchar_t* notice;
    };
    for (const Boundary& b : {Boundary{"inlay too small", 1, 0.0, 4.0, L"No inlay boundary"},
                              Boundary{"inlay", 1, 0.0, 40.0, nullptr},
                              Boundary{"allowance over half the width", 0, 3.0, 4.0, L"No allowance boundary"},
                              Boundary{"allowance", 0, 1.0, 40.0, nullptr}}) {
        SCOPED_TRACE(b.what);
        records.record.m_pocketMode = b.mode;
        records.record.m_allowance = b.allowance;
        notices.clear();
        std::unique_ptr<vdContourGroup> boundary =
            MakePocketBoundary(job, OwnedContours(Contours({Rectangle(100, 75, b.side, b.side)})), records.record,
                               tool.get(), nullptr, notices);
        EXPECT_EQ(boundary == nullptr, b.notice != nullptr);
        ASSERT_EQ(notices.size(), b.notice ? 1u : 0u);
        if (b.notice) {
            EXPECT_EQ(notices[0].text, b.notice);
            EXPECT_FALSE(notices[0].always);
        }
    }
}

// The limits are counted before anything is built, on the boundary the builder will clear: each
// tool's passes, the clearance tool's too, and the offsets at each tool's stepover across the
// boundary as the allowance grows it (in the inlay mode either way); an allowance that leaves
// nothing of any contour is refused as such.
TEST_F(MachiningPocket, TheLimitsAreCountedOnWhatTheBuilderClears)
{
    const std::unique_ptr<vdContourGroup> letter(Contours({Rectangle(100, 75, 100, 60)}));  // 30 across
    const double stepover = tool->GetStepover(true);
    const double most = mcValueRanges::kMostClearanceSteps * stepover;
    const struct {
        double allowance;
        int mode;
        double clearanceStepdown, clearanceStepover;  // 0: no clearance tool
        unsigned said;  // 0: within
        FormField field;
    } cases[] = {
        {0.0, 0, 0.0, 0.0, 0, FormField::None},
        {-1000.0, 0, 0.0, 0.0, 0, FormField::None},
        {-(most - 30.0) + 1.0, 0, 0.0, 0.0, 0, FormField::None},
        {-(most - 30.0) - 1.0, 0, 0.0, 0.0, 969, FormField::Allowance},
        {-100000.0, 0, 3.0, 2.0, 969, FormField::Allowance},
        {most, 1, 0.0, 0.0, 969, FormField::Allowance},  // the inlay grows by the allowance either way
        {29.9, 0, 0.0, 0.0, 0, FormField::None},
        {30.0, 0, 0.0, 0.0, 696, FormField::Allowance},
        {100000.0, 0, 3.0, 2.0, 696, FormField::Allowance},
        {0.0, 0, 0.001, 2.0, 968, FormField::ClearanceStepdown},
        {0.0, 0, 0.006, 2.0, 0, FormField::None},  // 1000 passes
        {0.0, 0, 3.0, 0.001, 967, FormField::ClearanceStepover},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allowance << " " << c.mode << " " << c.clearanceStepdown);
        mcPocketParameterData record = records.record;
        record.m_allowance = c.allowance;
        record.m_pocketMode = c.mode;
        std::unique_ptr<mcTool> second;
        if (c.clearanceStepdown > 0.0) {
            mcToolData data = MillData(6.0, c.clearanceStepdown);
            data.SetStepover(c.clearanceStepover);
            second = std::make_unique<mcEndMillTool>(data);
        }
        const FormRefusal refusal = CheckPocketLimits(*letter, record, tool.get(), second.get(), true);
        EXPECT_EQ(refusal.stringId, c.said);
        EXPECT_EQ(refusal.field, c.field);
    }
    // The two-tool builder keeps the clearance tool's passes itself, at once, whoever calls it.
    mcToolData fine = MillData(6.0, 0.001);
    const mcEndMillTool clearance(fine);
    const auto started = std::chrono::steady_clock::now();
    TwoToolPocketResult pair = MakeTwoToolPocket({.job = job,
                                                  .boundary = *letter,
                                                  .records = records,
                                                  .position = position,
                                                  .tool = tool.get(),
                                                  .secondTool = &clearance});
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0);
    EXPECT_TRUE(pair.failed);
    EXPECT_FALSE(pair.carving || pair.clearance);
    ASSERT_EQ(pair.notices.size(), 1u);
    EXPECT_TRUE(pair.notices[0].always);
}

TEST_F(MachiningPocket, ClearsOnePocketInStepdownsFromTheOuterRing)
{
    PocketResult built = Single(Contours({Rectangle(100, 75, 100, 50)}));
    ASSERT_TRUE(built.toolpath);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(built.notices.empty());
    EXPECT_TRUE(built.preview && !built.preview->IsEmpty());
    auto* composite = dynamic_cast<mcCompositeToolpath*>(built.toolpath.get());
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->GetChildCount(), 1);
    EXPECT_EQ(built.toolpath->GetName(), L"Pocket 1");
    EXPECT_EQ(built.toolpath->GetString(L"EditingDialog", L""), L"uiPocketMachineForm");
    EXPECT_EQ(built.toolpath->GetString(L"ToolpathType", L""), L"Pocket");
    EXPECT_TRUE(mcHasPocketParameters(built.toolpath.get()));
    const Cut cut = CutOf(*built.toolpath);
    EXPECT_EQ(cut.levels, (std::set<double>{-3.0, -6.0}));
    // The outer ring runs at the tool radius from the boundary: a 94 x 44 loop.
    EXPECT_NEAR(cut.extents.minX, 103.0, 0.001);
    EXPECT_NEAR(cut.extents.maxX, 197.0, 0.001);
    EXPECT_NEAR(cut.extents.minY, 78.0, 0.001);
    EXPECT_NEAR(cut.extents.maxY, 122.0, 0.001);

    // An allowance moves every ring in by it.
    records.record.m_allowance = 1.0;
    built = Single(Contours({Rectangle(100, 75, 100, 50)}));
    ASSERT_TRUE(built.toolpath);
    const Cut inner = CutOf(*built.toolpath);
    EXPECT_NEAR(inner.extents.minX, 104.0, 0.001);
    EXPECT_NEAR(inner.extents.maxY, 121.0, 0.001);
}

TEST_F(MachiningPocket, RegionsAreClearedOneByOneInTheOrderAsked)
{
    auto regions = [] {
        return Contours({Rectangle(100, 75, 30, 30),  // first, further from the origin
                         Rectangle(10, 10, 30, 30),   //
                         Rectangle(200, 10, 4, 4)});  // narrower than the tool
    };
    PocketResult optimised = Single(regions());
    ASSERT_TRUE(optimised.toolpath);
    ASSERT_EQ(dynamic_cast<mcCompositeToolpath*>(optimised.toolpath.get())->GetChildCount(), 2);
    EXPECT_NEAR(FirstRegionMinX(optimised.toolpath.get()), 13.0, 0.001);

    records.sequencing.SetOption(10, true);
    PocketResult ordered = Single(regions());
    ASSERT_TRUE(ordered.toolpath);
    ASSERT_EQ(dynamic_cast<mcCompositeToolpath*>(ordered.toolpath.get())->GetChildCount(), 2);
    EXPECT_NEAR(FirstRegionMinX(ordered.toolpath.get()), 103.0, 0.001);

    // Kept in the order given even where the nesting would put a region with an island elsewhere.
    for (bool islandFirst : {true, false}) {
        SCOPED_TRACE(islandFirst);
        vdContour* frame[] = {Rectangle(100, 75, 40, 40), Rectangle(110, 85, 20, 20)};
        vdContour* plain = Rectangle(10, 10, 30, 30);
        PocketResult framed =
            Single(islandFirst ? Contours({frame[0], frame[1], plain}) : Contours({plain, frame[0], frame[1]}));
        ASSERT_TRUE(framed.toolpath);
        EXPECT_NEAR(FirstRegionMinX(framed.toolpath.get()), islandFirst ? 103.0 : 13.0, 0.001);
    }

    // Nothing the tool fits into: no toolpath.
    EXPECT_FALSE(Single(Contours({Rectangle(250, 150, 4, 4)})).toolpath);
    EXPECT_TRUE(notices.empty());
}

// The regions of one pocket hold one copy of the tool between them, yet each stores it whole, byte
// for byte as a copy of its own would be stored, and reads back with a tool of its own.
TEST_F(MachiningPocket, EveryRegionStoresTheToolItHoldsWithTheOthers)
{
    using archive_bytes::Bytes;
    PocketResult built =
        Single(Contours({Rectangle(10, 10, 30, 30), Rectangle(100, 75, 30, 30), Rectangle(200, 10, 30, 30)}));
    auto* composite = dynamic_cast<mcCompositeToolpath*>(built.toolpath.get());
    ASSERT_NE(composite, nullptr);
    ASSERT_EQ(composite->GetChildCount(), 3);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(composite->GetChild(i)->GetTool(), composite->GetChild(0)->GetTool());
    auto store = [&] { return archive_bytes::Store([&](CArchive& ar) { ar << static_cast<const CObject*>(composite); }); };
    const Bytes shared = store();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(composite->GetChild(i)->SetTool(composite->GetChild(i)->GetTool()));
    EXPECT_EQ(store(), shared);

    mcCompositeToolpath* back = nullptr;
    ASSERT_NO_THROW(archive_bytes::Load(shared, [&](CArchive& ar) { ar >> back; }));
    std::unique_ptr<mcCompositeToolpath> owned(back);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(back->GetChild(i)->GetTool(), nullptr) << i;
        EXPECT_TRUE(back->GetChild(i)->GetTool()->IsSameTool(tool.get())) << i;
    }
}

// A pocket of more regions than one batch clears, with the boundaries used up as it goes, cuts what
// it cuts with the boundaries kept, region for region, and leaves the caller's group empty.
TEST_F(MachiningPocket, UsingUpTheBoundariesOfManyRegionsChangesNoCut)
{
    tool = EndMill(1.0, 3.0);
    // One batch and a part of the next: 91 x 91 squares of 3 mm, 4 mm apart.
    auto squares = [] {
        auto group = std::make_unique<vdContourGroup>(true);
        for (int row = 0; row < 91; ++row)
            for (int column = 0; column < 91; ++column)
                group->AddContour(Rectangle(5 + 4 * column, 5 + 4 * row, 3, 3));
        return group;
    };
    std::unique_ptr<vdContourGroup> kept = squares(), usedUp = squares();
    auto request = [&](vdContourGroup& boundary, bool useUp) {
        return PocketRequest{.job = job,
                             .boundary = boundary,
                             .usedUp = useUp,
                             .records = records,
                             .position = position,
                             .tool = tool.get(),
                             .createPreview = true};
    };
    PocketResult plain = MakeSingleToolPocket(request(*kept, false));
    PocketResult thrifty = MakeSingleToolPocket(request(*usedUp, true));
    ASSERT_TRUE(plain.toolpath && thrifty.toolpath);
    auto* composite = dynamic_cast<mcCompositeToolpath*>(thrifty.toolpath.get());
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->GetChildCount(), 91 * 91);
    EXPECT_EQ(StoredMoves(*thrifty.toolpath), StoredMoves(*plain.toolpath));
    ASSERT_TRUE(plain.preview && thrifty.preview);
    EXPECT_EQ(thrifty.preview->GetCount(), plain.preview->GetCount());
    EXPECT_EQ(kept->GetCount(), 91 * 91);
    int spansLeft = 0;
    for (const vdContour* c : usedUp->GetContours())
        spansLeft += c->GetSpanCount();
    EXPECT_EQ(spansLeft, 0);
}

// The depth below the material a built pocket reaches, whatever the Z origin: within the slack
// it is not deeper, beyond it it is, with the depth the question names.
TEST_F(MachiningPocket, FindsItsDepthBelowTheMaterialWhateverItsZOrigin)
{
    for (int zOrigin : {mcMaterialBlock::ZSurface, mcMaterialBlock::ZMiddle, mcMaterialBlock::ZTable}) {
        SCOPED_TRACE(zOrigin);
        Material(18.0, zOrigin);
        records.record.m_cutDepth = 18.0;
        PocketResult built = Single(Contours({Rectangle(100, 75, 100, 50)}));
        ASSERT_TRUE(built.toolpath);
        EXPECT_EQ(built.Question(), nullptr);
        EXPECT_EQ(*CutOf(*built.toolpath, 1e9).levels.begin(), job.material.MaterialZToOriginZ(-18.0));
        records.record.m_cutDepth = 18.01;
        built = Single(Contours({Rectangle(100, 75, 100, 50)}));
        ASSERT_TRUE(built.toolpath);
        ASSERT_NE(built.Question(), nullptr);
        EXPECT_FALSE(built.Question()->always) << "asked by builds from a form only";
        EXPECT_NEAR(built.depth, 18.01, 1e-6);
    }
}

// The sign's outline (a convex and a concave arc meeting in a corner) with and without its island,
// and a rounded square drawn either way round: the pocket clears every floor point the 6 mm end
// mill can reach and keeps its radius off every wall. Before, the rings stopped about 20 from the
// walls (the outline alone gave no toolpath at all) and the build still reported success.
TEST_F(MachiningPocket, ClearsTheWholeFloorOfOutlinesWithArcs)
{
    using namespace offset_shapes;
    records.record.m_cutDepth = 3.0;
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
        vdContourGroup walls(true);
        auto* contours = new vdContourGroup(true);
        for (vdContour* c : k.make()) {
            walls.AddContour(c->Clone());
            contours->AddContour(c);
        }
        PocketResult built = Single(contours);
        ASSERT_TRUE(built.toolpath);
        const auto moves = cut_check::Pieces(*built.toolpath);
        const auto coverage = cut_check::UncutFloor(walls, cut_check::FloorPieces(moves), 3.0, 0.25);
        EXPECT_LT(coverage.UncutShare(), 0.0005) << coverage.uncutArea << " of " << coverage.floorArea << " uncut";
        EXPECT_GE(cut_check::DistanceFromVectors(moves, walls, 0.1).least, 3.0 - 0.002);
    }
}

// Every corner of an inlay boundary is an arc a little wider than the tool (its radius plus the
// allowance), so the clearance's first ring runs round it on a circle a fraction of a millimetre
// across, or on none with no allowance. That ring must still close, or the floor stays uncut.
TEST_F(MachiningPocket, AnInlayPocketOfTwoCloseRingsClearsBothFloors)
{
    records.record.m_cutDepth = 3.0;
    records.record.m_pocketMode = 1;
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
        records.record.m_allowance = c.allowance;
        vdContourGroup rings(true);
        auto* contours = new vdContourGroup(true);
        for (vdContour* r : {ring(40, 200, 10, 12), ring(40 + c.centres, 200, 9, 8)}) {
            rings.AddContour(r->Clone());
            contours->AddContour(r);
        }
        bool warning = false;
        std::unique_ptr<vdContourGroup> walls(
            OffsetInlayPocketBoundaries(&rings, 3.0, c.allowance, warning, nullptr, true));
        ASSERT_TRUE(walls);
        ASSERT_EQ(walls->GetCount(), 2);

        PocketResult built = Single(contours);
        ASSERT_TRUE(built.toolpath);
        EXPECT_TRUE(notices.empty());
        const auto moves = cut_check::Pieces(*built.toolpath);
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

TEST_F(MachiningPocket, TwoToolsCarveTheWallsAndClearTheFloorAsOnePocket)
{
    tool = VBit(1.0);
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    records.record.m_cutDepth = 3.0;
    TwoToolPocketResult made = Pair(Contours({Rectangle(100, 75, 40, 40)}), *flat);
    ASSERT_TRUE(made.carving && made.clearance);
    for (mcToolpath* tp : {made.carving.get(), made.clearance.get()}) {
        EXPECT_EQ(tp->GetString(L"EditingDialog", L""), L"uiPocketMachineForm");
        EXPECT_TRUE(mcHasPocketParameters(tp));
    }
    EXPECT_TRUE(made.carving->GetTool()->IsSameTool(tool.get()));
    EXPECT_TRUE(made.clearance->GetTool()->IsSameTool(flat.get()));
    // The carving steps down to the flat depth; the clearance keeps off the carved wall.
    EXPECT_EQ(CutOf(*made.carving).levels, (std::set<double>{-1.0, -2.0, -3.0}));
    const Cut clearCut = CutOf(*made.clearance);
    EXPECT_NEAR(*clearCut.levels.begin(), -3.0, 0.001);
    EXPECT_GT(clearCut.extents.minX, 103.0);

    // The depth finding, with the one-tool slack: material as thick as the cut is not deeper.
    Material(3.0);
    EXPECT_EQ(Pair(Contours({Rectangle(100, 75, 40, 40)}), *flat).Question(), nullptr);
    Material(2.99);
    made = Pair(Contours({Rectangle(100, 75, 40, 40)}), *flat);
    ASSERT_NE(made.Question(), nullptr);
    EXPECT_FALSE(made.Question()->always) << "asked by builds from a form only";
    EXPECT_NEAR(made.depth, 3.0, 1e-6);
}

TEST_F(MachiningPocket, TwoToolPocketsWithoutClearanceOrCarving)
{
    tool = VBit(1.0);
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    // Flat depth 0: a carving to the full depth alone (4 deep, where the V-bit meets the middle).
    records.record.m_cutDepth = 0.0;
    TwoToolPocketResult made = Pair(Contours({Rectangle(100, 75, 8, 8)}), *flat);
    ASSERT_TRUE(made.carving);
    EXPECT_FALSE(made.clearance);
    EXPECT_TRUE(made.notices.empty());
    EXPECT_NEAR(*CutOf(*made.carving).levels.begin(), -4.0, 1e-6);

    // A carving tool without stepdown carves nothing.
    records.record.m_cutDepth = 3.0;
    tool = VBit(0.0);
    made = Pair(Contours({Rectangle(100, 75, 8, 8)}), *flat);
    EXPECT_FALSE(made.carving);

    // Too narrow for the clearance tool: the carving alone, and the depths the carving reached,
    // told in silent builds too.
    tool = VBit(1.0);
    records.record.m_cutDepth = 6.0;
    made = Pair(Contours({Rectangle(10, 10, 8, 60)}), *flat);
    ASSERT_TRUE(made.carving);
    EXPECT_FALSE(made.clearance);
    ASSERT_EQ(made.notices.size(), 1u);
    // The carving reaches 4 deep, where the V-bit meets the middle of the 8 mm width.
    EXPECT_EQ(made.notices[0].text, L"Flat 6.0 mm below carving 4.0 mm");
    EXPECT_TRUE(made.notices[0].always);
    EXPECT_NEAR(*CutOf(*made.carving).levels.begin(), -4.0, 1e-6);
}

TEST_F(MachiningPocket, AProjectedPocketRisesOverARaisedBlock)
{
    // The block stands 3 high beyond x = 150, under the right half of the pocket.
    auto block = JobModel([](double x, double) { return x > 150 ? 3.0 : 0.0; });
    job.model = block.get();
    records.record.m_projectToolpath = true;
    PocketResult built = Single(Contours({Rectangle(100, 75, 100, 50)}));
    ASSERT_TRUE(built.toolpath);
    ASSERT_NE(dynamic_cast<mcContourGroupToolpath*>(built.toolpath.get()), nullptr);
    EXPECT_EQ(built.toolpath->GetString(L"EditingDialog", L""), L"uiPocketMachineForm");
    EXPECT_EQ(built.toolpath->GetString(L"ToolpathType", L""), L"Pocket");
    const auto [beside, beyond] = DepthsBesideAndBeyond(*built.toolpath, 150.0);
    EXPECT_EQ(beside, (std::set<double>{-6.0, -3.0}));
    EXPECT_EQ(beyond, (std::set<double>{-3.0, 0.0}));
    // Still inside the outer ring at the tool radius.
    const geBox2 extents = built.toolpath->GetCutExtents2D();
    EXPECT_NEAR(extents.minX, 103.0, 0.001);
    EXPECT_NEAR(extents.maxX, 197.0, 0.001);
    EXPECT_NEAR(extents.minY, 78.0, 0.001);
    EXPECT_NEAR(extents.maxY, 122.0, 0.001);
}

TEST_F(MachiningPocket, BothToolpathsOfAProjectedTwoToolPocketRiseOverARaisedBlock)
{
    auto block = JobModel([](double x, double) { return x > 120 ? 3.0 : 0.0; });
    job.model = block.get();
    records.record.m_projectToolpath = true;
    tool = VBit(1.0);
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    records.record.m_cutDepth = 3.0;
    records.record.m_simColourMode = records.record.m_2ndSimColourMode = 1;
    records.record.m_simColour = 0x123456;
    records.record.m_2ndSimColour = 0x654321;
    TwoToolPocketResult made = Pair(Contours({Rectangle(100, 75, 40, 40)}), *flat);
    ASSERT_TRUE(made.carving && made.clearance);
    // Both are draped and both are still the one pocket, each in its own colour.
    EXPECT_TRUE(made.carving->UsesOwnColour() && made.clearance->UsesOwnColour());
    EXPECT_EQ(made.carving->GetColour(), 0x123456u);
    EXPECT_EQ(made.clearance->GetColour(), 0x654321u);
    for (mcToolpath* tp : {made.carving.get(), made.clearance.get()}) {
        EXPECT_NE(dynamic_cast<mcContourGroupToolpath*>(tp), nullptr);
        EXPECT_EQ(tp->GetString(L"EditingDialog", L""), L"uiPocketMachineForm");
    }
    EXPECT_EQ(made.carving->GetString(L"ToolpathType", L""), L"Pocket");
    EXPECT_EQ(made.clearance->GetString(L"ToolpathType", L""), L"AreaClearToolpath");
    const auto [carveBeside, carveBeyond] = DepthsBesideAndBeyond(*made.carving, 120.0);
    EXPECT_EQ(carveBeside, (std::set<double>{-3.0, -2.0, -1.0}));
    EXPECT_EQ(carveBeyond, (std::set<double>{0.0, 1.0, 2.0}));
    const auto [clearBeside, clearBeyond] = DepthsBesideAndBeyond(*made.clearance, 120.0);
    EXPECT_EQ(*clearBeside.begin(), -3.0);
    EXPECT_EQ(*clearBeyond.begin(), 0.0);
}

TEST_F(MachiningPocket, WithoutTheFlagOrAModelWithHeightsThePocketStaysFlat)
{
    const std::unique_ptr<mcTool> flat = EndMill(6.0, 1.5);
    for (bool twoTools : {false, true}) {
        SCOPED_TRACE(twoTools);
        if (twoTools) {
            tool = VBit(1.0);
            records.record.m_cutDepth = 3.0;
        }
        auto build = [&] {
            std::vector<std::unique_ptr<mcToolpath>> out;
            if (twoTools) {
                TwoToolPocketResult made = Pair(Contours({Rectangle(100, 75, 100, 50)}), *flat);
                out.push_back(std::move(made.carving));
                out.push_back(std::move(made.clearance));
            } else {
                out.push_back(Single(Contours({Rectangle(100, 75, 100, 50)})).toolpath);
            }
            return out;
        };
        ExpectFlatWithoutProjection<mcCompositeToolpath>(
            [&](bool project, cmMeshModel* given) {
                records.record.m_projectToolpath = project;
                job.model = given;
            },
            build);
    }
}

}  // namespace PocketBuilder_test
