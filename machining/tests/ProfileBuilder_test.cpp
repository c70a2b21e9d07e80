// What the profile builder computes, on the shared job without a document: the laps at the tool
// radius and their depths in every Z origin, allowance and square corners, the stepped inlay, the
// fit of arcs, the refused pass depths, the draping onto a model, and the keys of old files.
#include "machining/ProfileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/tests/vdOffsetTestShapes.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/tests/BuilderJob.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcDefaultTolerance.h"
#include "toolpath/mcProfileToolpath.h"
#include "toolpath/mcToolpathOutput.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/CutCheck.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "util/tests/utTestStrings.h"
#include "util/utParameter.h"
#include "util/utParameterObject.h"

namespace ProfileBuilder_test {

using namespace builder_job;
using move_test::RecordingSink;

namespace {
class MachiningProfile : public BuilderJobTest {
protected:
    MachiningProfile() : strings({{285, L"No toolpath"}, {690, L"Nothing left"}, {966, L"Too many passes"}})
    {
        records.record.m_cutDepth = 6.0;
        records.record.m_tolerance = 0.0;
        records.sequencing.SetDefaultOptions(0);
        position.m_inMM = true;
        position.m_safeZGap = 6.0;
    }
    // The profile of the contours (taken over); the 100 x 50 rectangle at (100, 75) without any.
    ProfileResult Build(vdContourGroup* contours = nullptr)
    {
        OwnedContours owned(contours ? contours : Contours({Rectangle(100, 75, 100, 50)}));
        return MakeProfileToolpath({.job = job,
                                    .contours = std::move(owned),
                                    .records = records,
                                    .position = position,
                                    .tool = tool.get(),
                                    .createPreview = true});
    }

    utScopedStrings strings;
    std::unique_ptr<mcTool> tool = EndMill(6.0, 2.0);
    ProfileRecords records;
};
}  // namespace

TEST_F(MachiningProfile, OutsideProfileCutsThreeLapsAtTheToolRadius)
{
    ProfileResult built = Build();
    ASSERT_TRUE(built.toolpath);
    EXPECT_TRUE(built.notices.empty());
    EXPECT_TRUE(built.preview && !built.preview->IsEmpty());
    EXPECT_EQ(built.toolpath->GetString(L"ToolpathType", L""), L"Profile Outside");
    EXPECT_EQ(built.toolpath->GetString(L"EditingDialog", L""), L"uiProfileMachineForm");
    for (const wchar_t* key : {L"_ppdVersion", L"_mcrdVersion", L"_mcldVersion", L"_mcsdVersion", L"_mctddVersion"})
        EXPECT_TRUE(built.toolpath->HasParameter(key, utParamInt)) << key;
    const Walk w = WalkOf(*built.toolpath, 100, 75, 200, 125, 3.0);
    ASSERT_EQ(w.lapLength.size(), 3u);
    for (double z : {-2.0, -4.0, -6.0}) {
        ASSERT_TRUE(w.lapLength.count(z)) << z;
        EXPECT_NEAR(w.lapLength.at(z), 300 + 6 * std::numbers::pi, 0.01);
    }
    EXPECT_LT(w.worstOffsetError, 0.001);
}

TEST_F(MachiningProfile, DepthsFollowTheZOriginAndTheStepdown)
{
    records.record.m_type = mcProfileInside;
    Material(18, mcMaterialBlock::ZTable);
    ProfileResult built = Build();
    ASSERT_TRUE(built.toolpath);
    Walk w = WalkOf(*built.toolpath, 100, 75, 200, 125, 3.0);
    EXPECT_EQ(built.toolpath->GetString(L"ToolpathType", L""), L"Profile Inside");
    ASSERT_EQ(w.lapLength.size(), 3u);
    for (double z : {16.0, 14.0, 12.0})
        EXPECT_NEAR(w.lapLength[z], 276.0, 0.001) << z;
    EXPECT_LT(w.worstOffsetError, 0.001);

    Material(18, mcMaterialBlock::ZSurface);
    records.record.m_type = mcProfileOutside;
    records.record.m_cutDepth = 10.0;
    tool = EndMill(6.0, 3.0);
    built = Build();
    ASSERT_TRUE(built.toolpath);
    EXPECT_EQ(WalkOf(*built.toolpath, 100, 75, 200, 125, 3.0).Levels(), (std::vector<double>{-10.0, -7.5, -5.0, -2.5}));
}

TEST_F(MachiningProfile, AllowanceWithSquareCornersCutsASquareLoop)
{
    records.record.m_allowance = 2.0;
    records.record.m_squareCorners = true;
    ProfileResult built = Build();
    ASSERT_TRUE(built.toolpath);
    const Walk w = WalkOf(*built.toolpath, 95, 70, 205, 130, 0.0);  // the 110 x 60 loop itself
    EXPECT_NEAR(w.lapLength.at(-6.0), 340.0, 0.001);
    EXPECT_LT(w.worstOffsetError, 0.001);
}

// Pass depths a hair beyond the cut are rounded onto it; beyond the tolerance they are refused
// with the fixed error, told in silent builds too.
TEST_F(MachiningProfile, PassDepthsBeyondTheCutAreRefused)
{
    records.depths.m_calculated = true;
    records.depths.m_depths.Clear();
    records.depths.m_depths.AddDepth(3.0);
    records.depths.m_depths.AddDepth(6.00005);
    ProfileResult built = Build();
    EXPECT_TRUE(built.toolpath);
    EXPECT_TRUE(built.notices.empty());

    records.depths.m_depths.SetDepth(1, 6.0002);
    built = Build();
    EXPECT_FALSE(built.toolpath);
    ASSERT_EQ(built.notices.size(), 1u);
    EXPECT_EQ(built.notices[0].text, ProfilePassDepthError);
    EXPECT_EQ(built.notices[0].kind, BuildNoticeKind::Information);
    EXPECT_TRUE(built.notices[0].always);
}

// A cut of more passes at the tool's stepdown than a machine runs is refused, told even by a
// silent build; 1000 passes are still cut.
TEST_F(MachiningProfile, MorePassesThanAMachineRunsAreRefused)
{
    for (const double stepdown : {0.005, 1e-9}) {
        tool = EndMill(6.0, stepdown);
        const ProfileResult built = Build();
        EXPECT_FALSE(built.toolpath) << stepdown;
        ASSERT_EQ(built.notices.size(), 1u);
        EXPECT_EQ(built.notices[0].text, L"Too many passes");
        EXPECT_TRUE(built.notices[0].always);
    }
    tool = EndMill(6.0, 0.006);
    const ProfileResult built = Build();
    ASSERT_TRUE(built.toolpath);
    EXPECT_TRUE(built.notices.empty());
}

TEST_F(MachiningProfile, SteppedInlayIsTwoToolpathsOrNone)
{
    records.record.m_profileMode = 2;
    records.record.m_cutDepth = 6.0;
    records.record.m_inlayStepDepth = 2.0;
    records.record.m_inlayStepWidth = 2.5;
    ProfileResult built = Build();
    ASSERT_TRUE(built.toolpath);
    auto* composite = dynamic_cast<mcCompositeToolpath*>(built.toolpath.get());
    ASSERT_NE(composite, nullptr);
    ASSERT_EQ(composite->GetChildCount(), 2);
    EXPECT_EQ(composite->GetInt(L"_ppdProfileMode", -1), 2);
    // From 2 below the start down to 6.
    EXPECT_EQ(WalkOf(*composite->GetChild(1), 0, 0, 0, 0, 0).Levels(), (std::vector<double>{-6.0, -4.0}));
    EXPECT_EQ(WalkOf(*composite->GetChild(0), 0, 0, 0, 0, 0).lapLength.begin()->first, -2.0);

    // A second pass whose rings vanish: no half inlay is built.
    records.record.m_inlayStepWidth = -50.0;
    EXPECT_FALSE(Build().toolpath);
}

// Outside and inside profiles of outlines with arcs of every sweep and sagittas from 0.001 to 1 mm
// (bulged out and in) run at the tool radius from the vectors within 0.002. Before, an arc whose
// sagitta was under 0.05 became a straight move after offsetting, 0.05 into a convex side.
TEST_F(MachiningProfile, EveryMoveRunsAtTheToolRadiusFromOutlinesWithArcs)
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
    records.record.m_cutDepth = 2.0;
    for (int type : {0, 1})
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name + (type == 0 ? " outside" : " inside"));
            vdContourGroup vectors(true);
            vectors.AddContour(k.shape->Clone());
            records.record.m_type = type;
            ProfileResult built = Build(Contours({k.shape->Clone()}));
            // The inside of a thin shape has no room for the tool.
            const geBox2 box = k.shape->GetExtents();
            if (type == 1 && std::min(box.GetWidth(), box.GetHeight()) < 7.0)
                continue;
            ASSERT_TRUE(built.toolpath);
            const cut_check::Reach reach =
                cut_check::DistanceFromVectors(cut_check::Pieces(*built.toolpath), vectors, 0.01);
            EXPECT_NEAR(reach.least, 3.0, 0.002);
            EXPECT_NEAR(reach.greatest, 3.0, 0.002);
        }
    for (Case& k : cases)
        delete k.shape;
}

TEST_F(MachiningProfile, OnAContourOfBeziersCutsArcsAndLinesWithinTheTolerance)
{
    // A closed shape of two Bezier spans and a line.
    auto* shape = new vdContour(1, 0.001);
    shape->MoveTo(100, 75);
    shape->BezierTo(gePoint2(160, 75), gePoint2(115, 115), gePoint2(145, 35));
    shape->BezierTo(gePoint2(160, 125), gePoint2(190, 90), gePoint2(130, 110));
    shape->LineTo(100, 75);
    std::unique_ptr<vdContour> curve(shape->Clone());
    records.record.m_type = mcProfileOnVector;
    records.record.m_cutDepth = 1.0;
    records.record.m_tolerance = 0.01;
    ProfileResult built = Build(Contours({shape}));
    ASSERT_TRUE(built.toolpath);
    RecordingSink sink;
    sink.features = {mcFeatureArcs};
    ASSERT_TRUE(built.toolpath->OutputMoves(&sink, true, nullptr));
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

TEST_F(MachiningProfile, AProjectedProfileRisesWhereItCrossesARaisedBlock)
{
    // The block stands 3 high over x from 150 to 250; the outside profile runs round x 97 to 203
    // at the depths -2, -4 and -6 below the surface.
    auto block = JobModel([](double x, double) { return x > 150 && x < 250 ? 3.0 : 0.0; });
    job.model = block.get();
    records.record.m_projectToolpath = true;
    ProfileResult built = Build();
    ASSERT_TRUE(built.toolpath);
    ASSERT_NE(dynamic_cast<mcContourGroupToolpath*>(built.toolpath.get()), nullptr);
    // The profile's keys and vectors came along.
    mcToolpath& toolpath = *built.toolpath;
    EXPECT_EQ(toolpath.GetString(L"EditingDialog", L""), L"uiProfileMachineForm");
    EXPECT_EQ(toolpath.GetString(L"ToolpathType", L""), L"Profile Outside");
    EXPECT_TRUE(toolpath.GetBool(L"_ppdProjectToolpath", false));
    EXPECT_DOUBLE_EQ(toolpath.GetDouble(L"_3dToolpathTolerance", 0.0), mcGetDefaultTolerance(true, mcTolerance3d));

    RecordingSink sink;
    ASSERT_TRUE(toolpath.OutputMoves(&sink, true, nullptr));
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
}

TEST_F(MachiningProfile, WithoutTheFlagOrAModelWithHeightsTheProfileStaysFlat)
{
    ExpectFlatWithoutProjection<mcProfileToolpath>(
        [&](bool project, cmMeshModel* given) {
            records.record.m_projectToolpath = project;
            job.model = given;
        },
        [&] {
            std::vector<std::unique_ptr<mcToolpath>> out;
            out.push_back(Build().toolpath);
            return out;
        });
}

// Keys of files older than the settings' versions are millimetres, converted into the job's units.
TEST(ProfileLegacyKeys, OldMillimetreKeysAreReadIntoAnInchJob)
{
    struct Keys : utParameterObject {} keys;
    keys.SetDouble(L"CutDepth", 25.4);
    keys.SetBool(L"InMM", true);
    keys.SetInt(L"ProfileType", 1);
    for (bool metric : {false, true}) {
        ProfileRecords records;
        EXPECT_TRUE(ReadProfileLegacyParameters(&keys, records, nullptr, metric));
        EXPECT_NEAR(records.record.m_cutDepth, metric ? 25.4 : 1.0, 1e-9);
        EXPECT_EQ(records.record.m_type, 1);
    }
}

}  // namespace ProfileBuilder_test
