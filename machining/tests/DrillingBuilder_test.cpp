// The drilling builder below the document: contours in, toolpath out, no selection anywhere.
#include "machining/DrillingBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "geometry/mcSequencingData.h"
#include "machining/tests/BuilderJob.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcDrillingToolpath.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utParameter.h"
#include "util/utParameterObject.h"
#include "util/utParameterRecord.h"
#include "util/utUuid.h"

namespace DrillingBuilder_test {

namespace {
// A filter record that keeps one number of its own, as the machining forms' vector filter does.
struct MarkRecord : utParameterRecord {
    int mark = 0;
    bool WriteParameters(utParameterObject* o) const override
    {
        if (!o)
            return false;
        o->SetInt(L"_testMark", mark);
        return true;
    }
    bool ReadParameters(utParameterObject* o) override
    {
        if (!o || !o->HasParameter(L"_testMark", utParamInt))
            return false;
        mark = o->GetInt(L"_testMark", mark);
        return true;
    }
};

using builder_job::Polyline;

vdContour* Square(double x, double y, double side)
{
    return builder_job::Rectangle(x, y, side, side);
}

// The cutting ends of a toolpath's feeds and plunges at each hole, by the hole's x.
std::map<int, std::vector<double>> DepthsAt(mcToolpath& toolpath)
{
    move_test::RecordingSink sink;
    EXPECT_TRUE(toolpath.OutputMoves(&sink, true, nullptr));
    std::map<int, std::vector<double>> depthsAt;
    for (const auto& m : sink.moves)
        if (m.kind == 1 || m.kind == 4)
            depthsAt[static_cast<int>(std::lround(m.x))].push_back(m.z);
    return depthsAt;
}

class MachiningDrilling : public BuilderJobTest {
protected:
    MachiningDrilling()
        : strings({{127, L"Material %ls thick, holes %ls deep"}, {435, L"No centre"}, {966, L"Too many passes"}})
    {
        record.m_toolpathName = L"Holes";
        record.m_cutDepth = 10.0;
        position.m_inMM = true;
        position.m_safeZGap = 5.0;
        sequencing.SetOption(10, true);  // the contours' own order
        filter.mark = 7;
    }
    DrillingResult Build(std::vector<vdContour*> contours)
    {
        vdContourGroup group(true);
        for (vdContour* c : contours)
            group.AddContour(c);
        return MakeDrillingToolpath({.job = job,
                                     .contours = group,
                                     .record = record,
                                     .sequencing = sequencing,
                                     .position = position,
                                     .filter = filter,
                                     .tool = tool.get()});
    }
    std::unique_ptr<mcToolpath> Make(std::vector<vdContour*> contours, std::vector<gePoint3>* holes = nullptr)
    {
        DrillingResult built = Build(std::move(contours));
        EXPECT_TRUE(built.notices.empty());
        if (holes)
            *holes = built.holes;
        return std::move(built.toolpath);
    }

    utScopedStrings strings;
    std::unique_ptr<mcTool> tool = builder_job::EndMill(6.0, 3.0);
    mcDrillParameterData record;
    mcSequencingData sequencing;
    MarkRecord filter;
};
}  // namespace

TEST_F(MachiningDrilling, HolesAtTheCentresCarryTheSettingsThatReadBack)
{
    std::vector<gePoint3> holes;
    std::unique_ptr<mcToolpath> toolpath =
        Make({Square(100, 20, 40), Square(10, 10, 20), Polyline({{200, 100}, {220, 140}}),
              offset_shapes::Circle(50, 60, 10)},
             &holes);
    ASSERT_NE(toolpath, nullptr);
    ASSERT_NE(dynamic_cast<mcDrillingToolpath*>(toolpath.get()), nullptr);
    const gePoint3 expect[] = {{120, 40, -10}, {20, 20, -10}, {210, 120, -10}, {50, 60, -10}};
    ASSERT_EQ(holes.size(), 4u);
    // Every hole is plunged from the safe height, in the contours' order.
    move_test::RecordingSink sink;
    ASSERT_TRUE(toolpath->OutputMoves(&sink, true, nullptr));
    std::vector<gePoint3> plunged;
    double z = 0.0;
    for (const auto& m : sink.moves) {
        if (m.kind == 4 && z > 4.9)
            plunged.push_back({m.x, m.y, m.z});
        z = m.z;
    }
    ASSERT_EQ(plunged.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(holes[i].x, expect[i].x, 1e-6) << i;
        EXPECT_NEAR(holes[i].y, expect[i].y, 1e-6) << i;
        EXPECT_EQ(holes[i].z, expect[i].z) << i;
        EXPECT_NEAR(plunged[i].x, expect[i].x, 1e-4) << i;
        EXPECT_NEAR(plunged[i].y, expect[i].y, 1e-4) << i;
    }
    EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiDrillForm");
    EXPECT_EQ(toolpath->GetString(L"ToolpathType", L""), L"Drill");

    toolpath->SetName(L"  Holes  ");
    mcDrillParameterData read;
    mcSequencingData readSequence;
    MarkRecord readFilter;
    std::unique_ptr<mcTool> readTool;
    ASSERT_TRUE(ReadDrillParametersFromToolpath(toolpath.get(), read, readSequence, readFilter, readTool, true));
    EXPECT_EQ(read.m_toolpathName, L"Holes");
    EXPECT_EQ(read.m_toolpathId, toolpath->GetUUID());
    EXPECT_EQ(read.m_cutDepth, 10.0);
    EXPECT_TRUE(readSequence.HasOption(10));
    EXPECT_EQ(readFilter.mark, 7);
    ASSERT_NE(readTool, nullptr);
    EXPECT_NE(readTool.get(), toolpath->GetTool());

    // A rebuild keeps the UUID the record names.
    record.m_toolpathId = toolpath->GetUUID();
    std::unique_ptr<mcToolpath> again = Make({Square(10, 10, 20)});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetUUID(), record.m_toolpathId);
}

TEST_F(MachiningDrilling, LevelsFollowTheDepthsThePeckFlagAndTheRetractGap)
{
    // Z zero on the surface, safe Z 5, start depth 0.
    record.m_peckDrill = true;
    record.m_retractGap = 1.0;
    DrillLevels levels = ComputeDrillLevels(job, record, *tool, position);
    EXPECT_EQ(levels.topZ, 0.0);
    EXPECT_EQ(levels.bottomZ, -10.0);
    EXPECT_EQ(levels.peckStep, 3.0);
    EXPECT_EQ(levels.retractZ, 1.0);
    record.m_retractGap = 10.0;
    EXPECT_EQ(ComputeDrillLevels(job, record, *tool, position).retractZ, 5.0);
    record.m_peckDrill = false;
    levels = ComputeDrillLevels(job, record, *tool, position);
    EXPECT_EQ(levels.peckStep, DrillNoPeckStep);
    EXPECT_EQ(levels.retractZ, 5.0);

    // With the table as Z zero every level moves up by the thickness (the safe height well above).
    ASSERT_TRUE(job.material.Define(true, 300, 200, 18, 0, {0, 0}, mcMaterialBlock::ZTable));
    position.m_safeZGap = 30.0;
    record.m_startDepth = 2.0;
    record.m_peckDrill = true;
    record.m_retractGap = 1.0;
    levels = ComputeDrillLevels(job, record, *tool, position);
    EXPECT_EQ(levels.topZ, 16.0);
    EXPECT_EQ(levels.bottomZ, 6.0);
    EXPECT_EQ(levels.retractZ, 17.0);
}

// Peck drilling plunges a stepdown at a time and retracts by the gap between pecks, to the safe
// height after the last.
TEST_F(MachiningDrilling, PeckDrillingPlungesByTheStepdownAndRetractsByTheGap)
{
    record.m_peckDrill = true;
    record.m_retractGap = 1.0;
    std::unique_ptr<mcToolpath> toolpath = Make({Square(10, 10, 20)});
    ASSERT_NE(toolpath, nullptr);
    move_test::RecordingSink sink;
    ASSERT_TRUE(toolpath->OutputMoves(&sink, true, nullptr));
    std::vector<double> plunges, retracts;
    for (const auto& m : sink.moves) {
        if (m.kind == 4)
            plunges.push_back(m.z);
        if (m.kind == 5 && !plunges.empty())
            retracts.push_back(m.z);
    }
    EXPECT_EQ(plunges, (std::vector<double>{-2.5, -5, -7.5, -10}));
    EXPECT_EQ(retracts, (std::vector<double>{1, 1, 1, 5}));
}

// Pecks count against the pass limit a profile or pocket has: 18 mm at a stepdown of 0.018 (a float
// a little under it) is drilled in exactly 1000 pecks; more are refused with the profile's notice,
// however deep the hole (100 m at a thousandth of a millimetre is past any int).
TEST_F(MachiningDrilling, PecksPastTheMostPassesAreRefused)
{
    record.m_peckDrill = true;
    record.m_retractGap = 1.0;
    const struct {
        double depth;
        float stepdown;
        int pecks;  // 0: refused
    } cases[] = {{18, 0.018f, 1000}, {18, 0.0179f, 0}, {100000, 0.001f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth / c.stepdown);
        record.m_cutDepth = c.depth;
        tool->GetToolData().SetStepdown(c.stepdown);
        DrillingResult built = Build({Square(10, 10, 20)});
        if (c.pecks == 0) {
            EXPECT_EQ(built.toolpath, nullptr);
            ASSERT_EQ(built.notices.size(), 1u);
            EXPECT_EQ(built.notices[0].text, L"Too many passes");
            continue;
        }
        ASSERT_NE(built.toolpath, nullptr);
        move_test::RecordingSink sink;
        ASSERT_TRUE(built.toolpath->OutputMoves(&sink, true, nullptr));
        EXPECT_EQ(std::count_if(sink.moves.begin(), sink.moves.end(), [](const auto& m) { return m.kind == 4; }),
                  c.pecks);
    }
}

TEST_F(MachiningDrilling, ProjectedHolesGoTheirDepthBelowTheModelsSurface)
{
    // Three steps of the model, one hole over each.
    auto stepped = builder_job::JobModel([](double x, double) { return x < 100 ? 0.0f : x < 200 ? 2.0f : 4.5f; });
    job.model = stepped.get();
    record.m_projectToolpath = true;
    record.m_retractGap = 1.0;
    for (bool peck : {false, true}) {
        SCOPED_TRACE(peck);
        record.m_peckDrill = peck;
        std::unique_ptr<mcToolpath> toolpath = Make({offset_shapes::Circle(50, 60, 5), offset_shapes::Circle(150, 60, 5),
                                                     offset_shapes::Circle(250, 60, 5)});
        ASSERT_NE(toolpath, nullptr);
        EXPECT_EQ(dynamic_cast<mcDrillingToolpath*>(toolpath.get()), nullptr);
        // It stands where the drilling toolpath would, with its keys.
        EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiDrillForm");
        std::map<int, std::vector<double>> depthsAt = DepthsAt(*toolpath);
        const std::vector<double> pecks = peck ? std::vector<double>{-2.5, -5, -7.5, -10} : std::vector<double>{-10};
        for (auto [x, surface] : {std::pair{50, 0.0}, {150, 2.0}, {250, 4.5}}) {
            SCOPED_TRACE(x);
            std::vector<double> expected;
            for (double z : pecks)
                expected.push_back(surface + z);
            EXPECT_EQ(depthsAt[x], expected);
        }
        EXPECT_EQ(depthsAt.size(), 3u);
    }
}

TEST_F(MachiningDrilling, WithoutTheFlagOrAModelWithHeightsTheHolesStayAsTheyWere)
{
    record.m_peckDrill = true;
    builder_job::ExpectFlatWithoutProjection<mcDrillingToolpath>(
        [&](bool project, cmMeshModel* given) {
            record.m_projectToolpath = project;
            job.model = given;
        },
        [&] {
            std::vector<std::unique_ptr<mcToolpath>> out;
            out.push_back(Make({offset_shapes::Circle(150, 60, 5)}));
            return out;
        });
}

TEST_F(MachiningDrilling, OlderKeysAreReadInTheJobsUnits)
{
    // Keys of older files, stored in millimetres and read in an inch job.
    mcDrillingToolpath legacy;
    legacy.SetDouble(L"StartDepth", 2.54);
    legacy.SetDouble(L"CutDepth", 25.4);
    legacy.SetBool(L"PeckDrill", true);
    legacy.SetDouble(L"RetractGap", 12.7);
    legacy.SetBool(L"InMM", true);
    mcDrillParameterData old;
    mcSequencingData readSequence;
    MarkRecord readFilter;
    ReadDrillLegacyParameters(&legacy, old, readSequence, readFilter, false);
    EXPECT_NEAR(old.m_startDepth, 0.1, 1e-9);
    EXPECT_NEAR(old.m_cutDepth, 1.0, 1e-9);
    EXPECT_NEAR(old.m_retractGap, 0.5, 1e-9);
    EXPECT_TRUE(old.m_peckDrill);
    // In a millimetre job they stay as stored.
    ReadDrillLegacyParameters(&legacy, old, readSequence, readFilter, true);
    EXPECT_EQ(old.m_cutDepth, 25.4);
}

TEST_F(MachiningDrilling, NoCentreIsToldAndHolesBelowTheMaterialAreFoundWithoutAsking)
{
    DrillingResult built = Build({Polyline({{0, 0}, {10, 0}, {30, 0}})});
    EXPECT_EQ(built.toolpath, nullptr);
    ASSERT_EQ(built.notices.size(), 1u);
    EXPECT_EQ(built.notices[0].text, L"No centre");
    EXPECT_TRUE(built.notices[0].always);
    EXPECT_EQ(Build({}).toolpath, nullptr);

    // Down to the material's bottom and 0.00099 below it nothing is found; further down the depth
    // the question names, whatever the Z origin; never on a wrapped job.
    const struct {
        double cutDepth;
        int zOrigin;
        bool rotary;
        bool deeper;
    } cases[] = {{18.0, 0, false, false}, {18.0009, 0, false, false}, {18.5, 0, false, true},
                 {18.5, 1, false, true},  {18.5, 2, false, true},     {18.5, 0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cutDepth << " origin " << c.zOrigin << " rotary " << c.rotary);
        ASSERT_TRUE(job.material.Define(true, 600, 400, 18, 0, {0, 0}, c.zOrigin));
        job.rotaryWrap = c.rotary;
        record.m_cutDepth = c.cutDepth;
        built = Build({Square(10, 10, 20)});
        ASSERT_NE(built.toolpath, nullptr);  // the operation decides whether it is kept
        const BuildNotice* question = built.Question();
        EXPECT_EQ(question != nullptr, c.deeper);
        if (question) {
            EXPECT_NEAR(built.depth, 18.5, 1e-4);
            EXPECT_EQ(question->text, L"Material 18.000 thick, holes 18.500 deep");
            EXPECT_TRUE(question->always) << "asked by silent rebuilds too";
        }
    }
}

}  // namespace DrillingBuilder_test
