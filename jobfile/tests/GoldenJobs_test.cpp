// Every job of the golden folder built from its files and written through its post-processor:
// the bytes equal the kept G-code, LinuxCNC's interpreter reads each file, and each toolpath cuts
// what its operation asks, by the check of its kind (a pocket clears its floor and keeps off the
// walls, a profile runs at the tool's radius from its vectors, a drilling plunges at every hole's
// centre, a quick engraving runs on its vectors or clears inside them).
// ZENTU_WRITE_GOLDEN=1 writes the G-code of the listed jobs into the folder instead, for a new job
// or a change that is meant to change the files; the difference is then read in the commit.
#include "jobfile/JobFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "jobfile/JobRun.h"
#include "post/tests/mcPostTestKit.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/tests/CutCheck.h"
#include "toolpath/mcOperationKinds.h"
#include "util/tests/utTempFolder.h"
#include "util/utStringConv.h"

namespace GoldenJobs_test {

namespace {
namespace fs = std::filesystem;

const fs::path kGolden = ZENTU_GOLDEN_JOBS;

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The first line where two texts differ, both sides shown.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB)
            return "the same lines, other line endings";
        if (la != lb || moreA != moreB)
            return "line " + std::to_string(line) + ": kept \"" + (moreA ? la : "<end>") + "\", written \"" +
                   (moreB ? lb : "<end>") + "\"";
    }
}

// What a toolpath is measured by: its moves, the vectors of the layer it was made from, its tool's
// radius, the step along the vectors and how much nearer than asked a tool centre may come
// (curves become straight moves within the 2D tolerance).
struct CutMeasure {
    mcToolpath& toolpath;  // its stored keys are read through a non-const look-up
    const std::vector<cut_check::Piece>& moves;
    const vdContourGroup& vectors;
    double radius;
    double step;
    double tolerance;
    bool metric;
};

// A pocket clears its floor and keeps off the walls by the tool's radius.
void ExpectPocketCuts(const CutMeasure& m)
{
    const cut_check::Coverage coverage =
        cut_check::UncutFloor(m.vectors, cut_check::FloorPieces(m.moves), m.radius, m.metric ? 0.25 : 0.01);
    EXPECT_LT(coverage.UncutShare(), 0.0005) << coverage.uncutArea << " of " << coverage.floorArea << " uncut";
    EXPECT_GE(cut_check::DistanceFromVectors(m.moves, m.vectors, m.step).least, m.radius - m.tolerance);
}

// A profile's last pass runs all round at the radius and the allowance from the vectors, inside or
// outside alike, or on them.
void ExpectProfileCuts(const CutMeasure& m)
{
    const bool on = m.toolpath.GetInt(L"_ppdProfileType", 0) == 2;
    const double offset = on ? 0.0 : m.radius + m.toolpath.GetDouble(L"_ppdAllowance", 0.0);
    const cut_check::Reach reach = cut_check::DistanceFromVectors(cut_check::FloorPieces(m.moves), m.vectors, m.step);
    EXPECT_NEAR(reach.least, offset, m.tolerance);
    EXPECT_NEAR(reach.greatest, offset, m.tolerance);
}

// A drilling plunges to its depth at every hole's centre.
void ExpectDrillingCuts(const CutMeasure& m)
{
    double lowest = 0.0;
    for (const cut_check::Piece& move : m.moves)
        lowest = std::min({lowest, move.za, move.zb});
    for (const vdContour* hole : m.vectors.GetContours()) {
        const geBox2& box = hole->GetExtents();
        const gePoint2 centre{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
        bool drilled = false;
        for (const cut_check::Piece& move : m.moves)
            drilled = drilled || (std::hypot(move.b.x - centre.x, move.b.y - centre.y) < 1e-6 && move.zb == lowest);
        EXPECT_TRUE(drilled) << "no plunge to " << lowest << " at " << centre.x << ", " << centre.y;
    }
}

// A quick engraving's outline runs on the vectors all round; its fill clears the area inside them
// with its first ring on them.
void ExpectQuickEngraveCuts(const CutMeasure& m)
{
    const std::vector<cut_check::Piece> floor = cut_check::FloorPieces(m.moves);
    const cut_check::Reach reach = cut_check::DistanceFromVectors(floor, m.vectors, m.step);
    EXPECT_NEAR(reach.least, 0.0, m.tolerance);
    if (m.toolpath.GetBool(L"DoOutline", true)) {
        EXPECT_NEAR(reach.greatest, 0.0, m.tolerance);
        return;
    }
    const cut_check::Coverage coverage = cut_check::UncutFloor(m.vectors, floor, m.radius, m.metric ? 0.25 : 0.01);
    EXPECT_LT(coverage.UncutShare(), 0.0005) << coverage.uncutArea << " of " << coverage.floorArea << " uncut";
}

// Each kind's check, in the kind's place; none for a kind no job file builds. A kind added to
// toolpath/mcOperationKinds.h without its entry here leaves an empty place, which the test below
// names.
using CutCheck = void (*)(const CutMeasure&);
struct KindCutCheck {
    mcOperationKind kind;
    CutCheck check;
};
constexpr std::array<KindCutCheck, mcOperationKindCount> kCutChecks{{
    {mcOperationKind::Profile, ExpectProfileCuts},
    {mcOperationKind::Pocket, ExpectPocketCuts},
    {mcOperationKind::Drilling, ExpectDrillingCuts},
    {mcOperationKind::QuickEngrave, ExpectQuickEngraveCuts},
    {mcOperationKind::Imported, nullptr},
}};

// The check of kind, or none when its place holds another kind's entry or none.
CutCheck CutCheckOf(mcOperationKind kind)
{
    const KindCutCheck& entry = kCutChecks[static_cast<size_t>(kind)];
    return entry.kind == kind ? entry.check : nullptr;
}

// What a toolpath must cut, measured from its moves on the layer it was made from by its kind's
// check.
void ExpectCuts(const jobfile::Job& job, const jobfile::Operation& operation, mcToolpath& toolpath)
{
    const CutCheck check = CutCheckOf(operation.kind->kind);
    ASSERT_NE(check, nullptr) << "no cut check for " << operation.kind->section;
    jobfile::Drawing drawing;
    std::wstring why;
    ASSERT_TRUE(drawing.Read(job.folder / job.drawing, job.metric, why));
    std::unique_ptr<vdContourGroup> vectors = drawing.Contours(operation.layer);
    ASSERT_TRUE(vectors);
    ASSERT_TRUE(toolpath.GetTool());
    const std::vector<cut_check::Piece> moves = cut_check::Pieces(toolpath);
    ASSERT_FALSE(moves.empty());
    check({toolpath, moves, *vectors, toolpath.GetTool()->GetToolData().GetToolDia() / 2.0, job.metric ? 0.05 : 0.002,
           (job.metric ? 0.01 : 0.0004) * 1.1, job.metric});
}

// Every kind a job file can name has its cut check, so a new kind's golden job cannot pass on
// another kind's.
TEST(GoldenJobCuts, EveryKindAJobFileBuildsHasItsCheck)
{
    for (const mcOperationKindEntry& kind : mcOperationKinds) {
        if (kind.section) {
            EXPECT_NE(CutCheckOf(kind.kind), nullptr)
                << "no cut check for \"" << kind.section << "\" in jobfile/tests/GoldenJobs_test.cpp";
        }
    }
}

class GoldenJobs : public ::testing::TestWithParam<std::string> {
protected:
    utTempFolder folder;
};

TEST_P(GoldenJobs, WritesTheKeptGCodeThatCutsWhatItAsks)
{
    jobfile::Job job;
    std::string error;
    ASSERT_TRUE(jobfile::ReadJob(kGolden / GetParam() / "job", job, error)) << error;
    mcPostPInfo post;
    ASSERT_TRUE(jobfile::FindPost(ZENTU_SHIPPED_POSTS, job.post, post)) << utWideToUtf8(job.post);
    std::vector<std::string> notices;
    jobfile::BuiltJob built;
    ASSERT_TRUE(jobfile::BuildJob(job, {}, built, notices, error)) << error;
    ASSERT_EQ(built.size(), job.operations.size());
    EXPECT_TRUE(notices.empty()) << notices[0];

    const bool write = std::getenv("ZENTU_WRITE_GOLDEN") != nullptr;
    const bool interpreter = access(kRs274, X_OK) == 0;
    std::ostringstream table;  // the machine's tool table holds the job's tools
    for (const jobfile::Toolpaths& toolpaths : built) {
        ASSERT_EQ(toolpaths.size(), 1u);
        const mcToolData& data = toolpaths[0]->GetTool()->GetToolData();
        table << 'T' << data.GetToolNumber() << " P" << data.GetToolNumber() << " D" << data.GetToolDia() << '\n';
    }
    std::ofstream(folder.Path() / "tool.tbl") << table.str();

    for (size_t i = 0; i < job.operations.size(); ++i) {
        const jobfile::Operation& operation = job.operations[i];
        SCOPED_TRACE(operation.output);
        const fs::path written = folder.Path() / operation.output;
        mcToolpath& toolpath = *built[i][0];
        const std::string bytes = jobfile::SaveGCode({&toolpath}, post, written);
        ASSERT_FALSE(bytes.empty());
        if (write) {
            std::ofstream(job.folder / operation.output, std::ios::binary) << bytes;
        } else {
            const std::string kept = Bytes(job.folder / operation.output);
            EXPECT_EQ(kept, bytes) << FirstDifference(kept, bytes);
        }
        if (interpreter) {
            const fs::path log = folder.Path() / "rs274.log";
            EXPECT_EQ(Rs274(written, log, folder.Path() / "tool.tbl"), 0) << Bytes(log).substr(0, 2000);
        }
        // The toolpath names its kind's form, so Edit and Recalculate find it.
        EXPECT_EQ(toolpath.GetString(L"EditingDialog", L"", true), operation.kind->formName);
        ExpectCuts(job, operation, toolpath);
    }
    if (!interpreter)
        GTEST_SKIP() << "LinuxCNC's rs274 is not installed (scripts/setup installs it): the files were not read by it";
}

INSTANTIATE_TEST_SUITE_P(Folder, GoldenJobs, ::testing::ValuesIn(jobfile::ReadCaseList(kGolden / "cases")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace

}  // namespace GoldenJobs_test
