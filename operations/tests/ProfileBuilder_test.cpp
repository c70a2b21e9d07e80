#include "operations/ProfileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "geometry/vdProgress.h"
#include "operations/ToolpathPosForm.h"
#include "operations/tests/MachiningJob.h"
#include "operations/tests/ProjectionTestSupport.h"
#include "toolpath/mcToolpathOutput.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcDefaultTolerance.h"
#include "toolpath/mcLeadData.h"
#include "toolpath/mcProfileParameterData.h"
#include "toolpath/mcProfileToolpath.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcRampingData.h"
#include "geometry/mcSequencingData.h"
#include "toolpath/mcTabsData.h"
#include "toolpath/mcToolpathDepthData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/CutCheck.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utParameter.h"
#include "util/utMessagePresenter.h"

namespace ProfileBuilder_test {

using move_test::RecordingSink;

namespace {
// Distance of a point from the outline of the rectangle.
double FromRectangle(double x, double y, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return std::min({x - x0, x1 - x, y - y0, y1 - y});
}

struct Walk {
    std::map<double, double> lapLength;  // feed length at every Z
    double worstOffsetError = 0.0;
};

class ProfileBuilder : public ::testing::Test {
protected:
    ProfileBuilder()
        : strings({{102, L"Nothing selected"},
                   {127, L"Material %ls thick, cut %ls deep"},
                   {285, L"No toolpath"},
                   {690, L"Nothing left"}})
    {
        mcToolData data;
        data.SetInMM(true);
        data.SetToolDia(6.0);
        data.SetStepdown(2.0);
        data.SetStepover(1.0);
        tool = std::make_unique<mcEndMillTool>(data);
        record.m_cutDepth = 6.0;
        record.m_tolerance = 0.0;
        position.m_inMM = true;
        position.m_safeZGap = 6.0;
        sequencing.SetDefaultOptions(0);
        job.Select(Rectangle(100, 75, 100, 50));
    }
    static void Job(int zOrigin, double thickness)
    {
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, thickness, 0, {0, 0}, zOrigin));
    }
    ProfileBuildSettings Settings()
    {
        return {&record, &tabs, &ramping, &leads, &sequencing, &position, &depths, &filter, model};
    }
    mcToolpath* Build(bool interactive = true)
    {
        return BuildProfileToolpath(*doc, interactive, Settings(), tool.get(), nullptr, true);
    }
    static Walk WalkOf(mcToolpath& toolpath, double x0, double y0, double x1, double y1, double offset)
    {
        RecordingSink sink;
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
                w.lapLength[std::round(m.z * 1000) / 1000] +=
                    std::fabs(m.radius * m.angle * std::numbers::pi / 180.0);
                check(m.x, m.y);
                check(m.arcMidX, m.arcMidY);
            }
            fx = m.x, fy = m.y, fz = m.z;
        }
        return w;
    }

    utScopedStrings strings;
    std::unique_ptr<mcTool> tool;
    mcProfileParameterData record;
    mcTabsData tabs;
    mcRampingData ramping;
    mcLeadData leads;
    mcSequencingData sequencing;
    mcToolpathPosData position;
    mcToolpathDepthData depths;
    vcGeometryFilter filter;
    cmMeshModel* model = nullptr;
    utScopedMessageResponder responder;
    MachiningJob job;
    std::unique_ptr<BramlexCadDoc>& doc = job.doc;
};

TEST_F(ProfileBuilder, OutsideProfileCutsThreeLapsAtTheToolRadius)
{
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0), toolpath);
    EXPECT_EQ(toolpath->GetString(L"ToolpathType", L""), L"Profile Outside");
    EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiProfileMachineForm");
    for (const wchar_t* key : {L"_ppdVersion", L"_mcrdVersion", L"_mcldVersion", L"_mcsdVersion", L"_vcgfVersion",
                               L"_mctddVersion"})
        EXPECT_TRUE(toolpath->HasParameter(key, utParamInt)) << key;
    EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
    const Walk w = WalkOf(*toolpath, 100, 75, 200, 125, 3.0);
    ASSERT_EQ(w.lapLength.size(), 3u);
    for (double z : {-2.0, -4.0, -6.0}) {
        ASSERT_TRUE(w.lapLength.count(z)) << z;
        EXPECT_NEAR(w.lapLength.at(z), 300 + 6 * std::numbers::pi, 0.01);
    }
    EXPECT_LT(w.worstOffsetError, 0.001);
    EXPECT_TRUE(responder.Shown().empty());
}

// Beside the selected rectangle an open line: a silent outside profile leaves it out, as one that
// asks about it would.
TEST_F(ProfileBuilder, ASilentOutsideProfileLeavesOutOpenVectors)
{
    auto select = [&](vdContour* c) {
        auto* object = new vcCadContour(c);
        doc->GetLayers().GetActiveLayer()->AddObject(object, true);
        doc->GetSelectionList().Add(object, true, false);
    };
    auto* open = new vdContour(1, 0.001);
    open->MoveTo(10, 10);
    open->LineTo(50, 10);
    select(open);
    mcToolpath* toolpath = Build(false);
    ASSERT_NE(toolpath, nullptr);
    const geBox2 cut = toolpath->GetCutExtents2D();
    EXPECT_NEAR(cut.minX, 97.0, 0.01);
    EXPECT_NEAR(cut.minY, 72.0, 0.01);
    EXPECT_NEAR(cut.maxX, 203.0, 0.01);
    EXPECT_NEAR(cut.maxY, 128.0, 0.01);
    EXPECT_TRUE(responder.Shown().empty());
}

TEST_F(ProfileBuilder, DepthsFollowTheZOriginAndTheStepdown)
{
    record.m_type = mcProfileInside;
    Job(mcMaterialBlock::ZTable, 18);
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    Walk w = WalkOf(*toolpath, 100, 75, 200, 125, 3.0);
    EXPECT_EQ(toolpath->GetString(L"ToolpathType", L""), L"Profile Inside");
    ASSERT_EQ(w.lapLength.size(), 3u);
    for (double z : {16.0, 14.0, 12.0})
        EXPECT_NEAR(w.lapLength[z], 276.0, 0.001) << z;
    EXPECT_LT(w.worstOffsetError, 0.001);

    Job(mcMaterialBlock::ZSurface, 18);
    record.m_type = mcProfileOutside;
    record.m_cutDepth = 10.0;
    tool = std::make_unique<mcEndMillTool>([] {
        mcToolData data;
        data.SetInMM(true);
        data.SetToolDia(6.0);
        data.SetStepdown(3.0);
        return data;
    }());
    toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    w = WalkOf(*toolpath, 100, 75, 200, 125, 3.0);
    std::vector<double> zs;
    for (const auto& [z, length] : w.lapLength)
        zs.push_back(z);
    EXPECT_EQ(zs, (std::vector<double>{-10.0, -7.5, -5.0, -2.5}));
}

TEST_F(ProfileBuilder, AllowanceWithSquareCornersCutsASquareLoop)
{
    record.m_allowance = 2.0;
    record.m_squareCorners = true;
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    const Walk w = WalkOf(*toolpath, 95, 70, 205, 130, 0.0);  // the 110 x 60 loop itself
    EXPECT_NEAR(w.lapLength.at(-6.0), 340.0, 0.001);
    EXPECT_LT(w.worstOffsetError, 0.001);
}

TEST_F(ProfileBuilder, MaterialThinnerThanTheCutAsksFirst)
{
    record.m_startDepth = 1.0;
    record.m_cutDepth = 9.5;
    for (int zOrigin : {mcMaterialBlock::ZSurface, mcMaterialBlock::ZMiddle, mcMaterialBlock::ZTable}) {
        SCOPED_TRACE(zOrigin);
        Job(zOrigin, 10.0);
        responder.Clear();
        EXPECT_EQ(Build(), nullptr);  // the default answer is Cancel
        ASSERT_EQ(responder.Shown().size(), 1u);
        EXPECT_EQ(responder.Shown()[0].text, L"Material 10.000 thick, cut 10.500 deep");
        EXPECT_EQ(responder.Shown()[0].style, 0x181u);
        EXPECT_EQ(theToolpathManager.GetCount(), 0);
    }
    responder.SetResponder([](const utMessageRecord&) { return IDOK; });
    EXPECT_NE(Build(), nullptr);
    responder.SetResponder({});
    responder.Clear();

    // Neither a silent rebuild nor a drag tool asks.
    EXPECT_NE(Build(false), nullptr);
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(0.5);
    tool = std::make_unique<mcDiamondDragTool>(0.5, 90.0, data);
    record.m_type = mcProfileOnVector;
    EXPECT_NE(Build(), nullptr);
    EXPECT_TRUE(responder.Shown().empty());
}

TEST_F(ProfileBuilder, PassDepthsBeyondTheCutAreRefused)
{
    depths.m_calculated = true;
    depths.m_depths.Clear();
    depths.m_depths.AddDepth(3.0);
    depths.m_depths.AddDepth(6.00005);
    EXPECT_NE(Build(), nullptr);
    EXPECT_TRUE(responder.Shown().empty());

    depths.m_depths.SetDepth(1, 6.0002);
    EXPECT_EQ(Build(), nullptr);
    ASSERT_EQ(responder.Shown().size(), 2u);
    EXPECT_EQ(responder.Shown()[0].text, ProfilePassDepthError);
    EXPECT_EQ(responder.Shown()[0].style & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(responder.Shown()[1].text, L"No toolpath");
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
}

TEST_F(ProfileBuilder, RebuildReplacesOrKeepsTheEarlierToolpath)
{
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    record.m_toolpathId = first->GetUUID();
    record.m_cutDepth = 4.0;
    mcToolpath* second = Build(false);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(second->GetUUID(), record.m_toolpathId);

    // The tool cannot fit in: a silent rebuild keeps what was there, an interactive one removes it.
    record.m_type = mcProfileInside;
    doc->GetSelectionList().Clear();
    job.Select(Rectangle(0, 0, 4, 40));
    EXPECT_EQ(Build(false), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_TRUE(responder.Shown().empty());
    EXPECT_EQ(Build(true), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    ASSERT_FALSE(responder.Shown().empty());
    EXPECT_EQ(responder.Shown().back().text, L"No toolpath");
}

TEST_F(ProfileBuilder, SteppedInlayIsTwoToolpathsOrNone)
{
    record.m_profileMode = 2;
    record.m_cutDepth = 6.0;
    record.m_inlayStepDepth = 2.0;
    record.m_inlayStepWidth = 2.5;
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    auto* composite = dynamic_cast<mcCompositeToolpath*>(toolpath);
    ASSERT_NE(composite, nullptr);
    ASSERT_EQ(composite->GetChildCount(), 2);
    EXPECT_EQ(composite->GetInt(L"_ppdProfileMode", -1), 2);
    const Walk deep = WalkOf(*composite->GetChild(1), 0, 0, 0, 0, 0);
    std::vector<double> zs;
    for (const auto& [z, length] : deep.lapLength)
        zs.push_back(z);
    EXPECT_EQ(zs, (std::vector<double>{-6.0, -4.0}));  // from 2 below the start down to 6
    const Walk stepped = WalkOf(*composite->GetChild(0), 0, 0, 0, 0, 0);
    EXPECT_EQ(stepped.lapLength.begin()->first, -2.0);

    // A second pass whose rings vanish: no half inlay is built.
    theToolpathManager.DeleteAll();
    record.m_inlayStepWidth = -50.0;
    responder.Clear();
    EXPECT_EQ(Build(), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    ASSERT_FALSE(responder.Shown().empty());
    EXPECT_EQ(responder.Shown().back().text, L"No toolpath");
}

TEST_F(ProfileBuilder, NothingSelectedIsReported)
{
    doc->GetSelectionList().Clear();
    EXPECT_EQ(Build(), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Nothing selected");
    responder.Clear();
    EXPECT_EQ(Build(false), nullptr);
    EXPECT_TRUE(responder.Shown().empty());
}
}  // namespace

namespace {
TEST_F(ProfileBuilder, RecalculationRebuildsFromTheToolpathsOwnKeys)
{
    record.m_toolpathName = L"  Outside  ";
    record.m_cutDepth = 4.0;
    mcToolpath* built = Build();
    ASSERT_NE(built, nullptr);
    const UUID id = built->GetUUID();
    doc->GetSelectionList().Clear();

    ProfileSettings read;
    std::unique_ptr<mcTool> readTool;
    ASSERT_TRUE(ReadProfileParametersFromToolpath(built, read, readTool));
    EXPECT_EQ(read.record.m_toolpathName, L"Outside");
    EXPECT_EQ(read.record.m_toolpathId, id);
    EXPECT_DOUBLE_EQ(read.record.m_cutDepth, 4.0);
    ASSERT_TRUE(readTool);
    EXPECT_TRUE(readTool->IsSameTool(tool.get()));
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);  // reading back selects nothing

    // The recalculation picks the toolpath's vectors again itself.
    ASSERT_TRUE(theToolpathManager.RecalculateToolpath(built, nullptr));
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 1);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    mcToolpath* rebuilt = theToolpathManager.GetToolpath(0);
    EXPECT_EQ(rebuilt->GetUUID(), id);
    const Walk w = WalkOf(*rebuilt, 100, 75, 200, 125, 3.0);
    EXPECT_EQ(w.lapLength.size(), 2u);  // 4 deep by 2
    EXPECT_LT(w.worstOffsetError, 0.001);
    EXPECT_TRUE(responder.Shown().empty());
}

TEST(ProfileLegacyKeys, OldMillimetreKeysAreReadIntoAnInchJob)
{
    const bool old = GetJobMaterialBlock().IsMetric();
    GetJobMaterialBlock().SetMetric(false);
    struct Keys : utParameterObject {} keys;
    keys.SetDouble(L"CutDepth", 25.4);
    keys.SetBool(L"InMM", true);
    keys.SetInt(L"ProfileType", 1);
    ProfileSettings settings;
    EXPECT_TRUE(ReadProfileLegacyParameters(&keys, settings));
    EXPECT_NEAR(settings.record.m_cutDepth, 1.0, 1e-9);
    EXPECT_EQ(settings.record.m_type, 1);
    GetJobMaterialBlock().SetMetric(old);
}
}  // namespace

namespace {
TEST_F(ProfileBuilder, HoldingTabsComeFromTheSelectedVectors)
{
    utScopedStrings tabStrings({{350, L"tab size"}, {351, L"no tabs"}, {724, L"not all"}});
    record.m_useTabs = true;
    record.m_tabLength = 5.0;
    record.m_tabThickness = 3.0;
    mcToolpath* plain = Build();
    ASSERT_NE(plain, nullptr);  // built, without tabs
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"no tabs");

    auto* object = dynamic_cast<vcCadContour*>(*doc->GetSelectionList().begin());
    ASSERT_TRUE(object);
    ASSERT_TRUE(object->AddEvenlySpacedTabs(100.0, 2, 2, false));
    responder.Clear();
    mcToolpath* tabbed = Build();
    ASSERT_NE(tabbed, nullptr);
    EXPECT_TRUE(responder.Shown().empty());
    RecordingSink sink;
    ASSERT_TRUE(tabbed->OutputMoves(&sink, true, nullptr));
    // The last pass climbs over the tabs: 3 above the bottom of the cut.
    EXPECT_TRUE(std::any_of(sink.moves.begin(), sink.moves.end(), [](const auto& m) {
        return m.kind == mcMoveFeed && std::fabs(m.z + 3.0) < 1e-4;
    }));

    record.m_tabThickness = 0.0;
    responder.Clear();
    EXPECT_NE(Build(), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"tab size");
}
}  // namespace

namespace {
class CancelledBar : public utProgressBar {
public:
    bool SetPercent(int) override { return false; }
    bool Update() override { return false; }
    bool IsCancelled() override { return true; }
    bool SetText(const std::wstring&, bool) override { return true; }
    static std::unique_ptr<utProgressBar> Make(const std::wstring&) { return std::make_unique<CancelledBar>(); }
};

TEST_F(ProfileBuilder, CancellingTheOffsettingBuildsNothingAndKeepsTheEarlierToolpath)
{
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    record.m_toolpathId = first->GetUUID();
    vdProgress::SetBarMaker(&CancelledBar::Make);
    EXPECT_EQ(Build(), nullptr);
    vdProgress::SetBarMaker(nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0), first);
    EXPECT_TRUE(responder.Shown().empty());
    EXPECT_FALSE(IsAppWorking());
}
}  // namespace

// Outside and inside profiles of outlines with arcs of every sweep and sagittas from 0.001 to 1 mm
// (bulged out and in) run at the tool radius from the vectors within 0.002. Before, an arc whose
// sagitta was under 0.05 became a straight move after offsetting, 0.05 into a convex side.
TEST_F(ProfileBuilder, EveryMoveRunsAtTheToolRadiusFromOutlinesWithArcs)
{
    using namespace offset_shapes;
    struct Case {
        std::string name;
        vdContour* shape;
    };
    std::vector<Case> cases;
    for (double sagitta : {0.001, 0.002, 0.005, 0.01, 0.0495, 0.0505, 0.088, 0.1, 0.5, 1.0})
        for (double side : {1.0, -1.0})
            cases.push_back({"sagitta " + std::to_string(side * sagitta), SaggedRectangle(side * sagitta, 100, 75)});
    for (double sweep : {1.0, 30.0, 90.0, 179.0, 180.0, 181.0, 270.0, 359.0})
        cases.push_back({"sweep " + std::to_string(sweep), ArcTopped(sweep)});
    cases.push_back({"star, sides bulged out", BulgedStar(150, 100, 50, 22, 0.1)});
    cases.push_back({"star, sides bulged in", BulgedStar(150, 100, 50, 22, -0.1)});
    cases.push_back({"rounded square", RoundedSquare(100, 70, 60, 5)});
    record.m_cutDepth = 2.0;
    for (int type : {0, 1})
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name + (type == 0 ? " outside" : " inside"));
            vdContourGroup vectors(true);
            vectors.AddContour(k.shape->Clone());
            doc->GetSelectionList().Clear();
            job.Select(k.shape->Clone());
            record.m_type = type;
            theToolpathManager.DeleteAll();
            mcToolpath* toolpath = Build();
            // The inside of a thin shape has no room for the tool.
            const geBox2 box = k.shape->GetExtents();
            if (type == 1 && std::min(box.GetWidth(), box.GetHeight()) < 7.0)
                continue;
            ASSERT_NE(toolpath, nullptr);
            const cut_check::Reach reach = cut_check::DistanceFromVectors(cut_check::Pieces(*toolpath), vectors, 0.01);
            EXPECT_NEAR(reach.least, 3.0, 0.002);
            EXPECT_NEAR(reach.greatest, 3.0, 0.002);
        }
    for (Case& k : cases)
        delete k.shape;
}

TEST_F(ProfileBuilder, OnAContourOfBeziersCutsArcsAndLinesWithinTheTolerance)
{
    // A closed shape of two Bezier spans and a line.
    auto* shape = new vdContour(1, 0.001);
    shape->MoveTo(100, 75);
    shape->BezierTo(gePoint2(160, 75), gePoint2(115, 115), gePoint2(145, 35));
    shape->BezierTo(gePoint2(160, 125), gePoint2(190, 90), gePoint2(130, 110));
    shape->LineTo(100, 75);
    std::unique_ptr<vdContour> curve(shape->Clone());
    doc->GetSelectionList().Clear();
    job.Select(shape);
    record.m_type = mcProfileOnVector;
    record.m_cutDepth = 1.0;
    record.m_tolerance = 0.01;
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    RecordingSink sink;
    sink.features = {mcFeatureArcs};
    ASSERT_TRUE(toolpath->OutputMoves(&sink, true, nullptr));
    int arcs = 0, lines = 0;
    double worst = 0.0;
    const auto from = [&](double x, double y) {
        const gePoint2 p(x, y);
        const gePoint2 q = curve->GetClosestPoint(p, nullptr, nullptr, 1e-7);
        return std::hypot(q.x - p.x, q.y - p.y);
    };
    for (const mcOutputMove& m : sink.full) {
        if (m.z >= 0.0)
            continue;
        if (m.kind == mcMoveCwArc || m.kind == mcMoveCcwArc) {
            ++arcs;
            worst = std::max({worst, from(m.x, m.y), from(m.arcMidX, m.arcMidY)});
        } else if (m.kind == mcMoveFeed && m.fromZ == m.z) {
            ++lines;
            worst = std::max({worst, from(m.x, m.y), from((m.x + m.fromX) / 2, (m.y + m.fromY) / 2)});
        }
    }
    // The flattening would give chords only; the fit gives arcs, with a line here and there.
    EXPECT_GE(arcs, 2);
    EXPECT_GT(arcs, 4 * lines);
    EXPECT_LE(worst, 0.01);
}

TEST_F(ProfileBuilder, AProjectedProfileRisesWhereItCrossesARaisedBlock)
{
    // The block stands 3 high over x from 150 to 250; the outside profile runs round x 97 to 203
    // at the depths -2, -4 and -6 below the surface.
    auto block = JobModel([](double x, double) { return x > 150 && x < 250 ? 3.0 : 0.0; });
    model = block.get();
    record.m_projectToolpath = true;
    for (bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild);
        mcToolpath* toolpath = Build();
        ASSERT_NE(toolpath, nullptr);
        ASSERT_EQ(theToolpathManager.GetCount(), 1);
        EXPECT_EQ(theToolpathManager.GetToolpath(0), toolpath);
        ASSERT_NE(dynamic_cast<mcContourGroupToolpath*>(toolpath), nullptr);
        if (rebuild) {
            EXPECT_EQ(toolpath->GetUUID(), record.m_toolpathId);
        }
        // The profile's keys, vectors and preview came along.
        EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiProfileMachineForm");
        EXPECT_EQ(toolpath->GetString(L"ToolpathType", L""), L"Profile Outside");
        EXPECT_TRUE(toolpath->GetBool(L"_ppdProjectToolpath", false));
        EXPECT_DOUBLE_EQ(toolpath->GetDouble(L"_3dToolpathTolerance", 0.0), mcGetDefaultTolerance(true, mcTolerance3d));
        EXPECT_NE(toolpath->GetVectorGroup(), nullptr);
        EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));

        RecordingSink sink;
        ASSERT_TRUE(toolpath->OutputMoves(&sink, true, nullptr));
        std::map<double, int> off, on;  // cutting points at each depth beside and on the block
        double worstOffsetError = 0.0;
        for (const auto& m : sink.moves) {
            if ((m.kind != mcMoveFeed && m.kind != mcMovePlunge) || m.z > 5.0)
                continue;
            worstOffsetError = std::max(worstOffsetError, std::fabs(FromRectangle(m.x, m.y, 100, 75, 200, 125) - 3.0));
            if (m.x < 149.0)
                ++off[m.z];
            else if (m.x > 151.0)
                ++on[m.z];
        }
        EXPECT_LT(worstOffsetError, 0.01);
        auto depths = [](const std::map<double, int>& points) {
            std::vector<double> out;
            for (const auto& [z, count] : points)
                out.push_back(z);
            return out;
        };
        EXPECT_EQ(depths(off), (std::vector<double>{-6, -4, -2}));
        EXPECT_EQ(depths(on), (std::vector<double>{-3, -1, 1}));
        record.m_toolpathId = toolpath->GetUUID();
    }
    EXPECT_TRUE(responder.Shown().empty());
}

TEST_F(ProfileBuilder, WithoutTheFlagOrAModelWithHeightsTheProfileStaysFlat)
{
    ExpectFlatWithoutProjection<mcProfileToolpath>(
        [&](bool project, cmMeshModel* given) {
            record.m_projectToolpath = project;
            model = given;
        },
        [&] { return Build(); });
}

}  // namespace ProfileBuilder_test
