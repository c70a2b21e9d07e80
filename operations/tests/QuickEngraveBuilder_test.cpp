/*
 * Engraves a selected rectangle as an outline or as a fill and checks the moves, the keys stored
 * in the toolpath and its recalculation. The outline comes out as a profile on the vectors, the
 * fill as a pocket that reaches them, and Build's outline flag picks between the two. To judge a
 * toolpath, its moves are played into a RecordingSink and reduced to a depth range, limits or a
 * distance from the rectangle. Recalculation goes through the application's toolpath manager and
 * depends on the installed machining options, which one test swaps for its own.
 */
#include "operations/QuickEngraveBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/vdContour.h"
#include "operations/ToolpathPosForm.h"
#include "machining/tests/BuilderJob.h"
#include "operations/tests/MachiningJob.h"
#include "operations/uiMachiningOptions.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcProfileToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcVBitTool.h"
#include "util/tests/utTestStrings.h"
#include "util/utAppServices.h"
#include "util/utMessagePresenter.h"

namespace QuickEngraveBuilder_test {

using move_test::RecordingSink;

namespace {
using builder_job::MillData;

// Distance of a point from the outline of the rectangle 100..200 x 75..125.
double FromRectangle(double x, double y)
{
    // These are the distances beyond the sides of a box centred on 150, 100 with half sizes 50 and
    // 25, negative inside. At 210, 100 they are 10 and -25, which gives 10; at the centre they are
    // -50 and -25, where the second term gives -25 and the result is 25.
    const double qx = std::abs(x - 150) - 50, qy = std::abs(y - 100) - 25;
    return std::abs(std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0));
}

// The depth range starts inside out, so the first cutting move sets both ends. Without any cutting
// move lowest stays at 1e9 and a check of the depth fails.
struct Cut {
    double lowest = 1e9, highest = -1e9, worst = 0.0, length = 0.0;
    int moves = 0;
};

// The cutting moves (below the surface) of a toolpath: their Z range, length and how far their
// ends stray from the rectangle's outline.
Cut CutOf(mcToolpath& toolpath)
{
    RecordingSink sink;
    EXPECT_TRUE(toolpath.OutputMoves(&sink, true, nullptr));
    Cut cut;
    for (const mcOutputMove& m : sink.full) {
        // Rapids and feeds that end at or above the surface do not cut and are passed over.
        if (m.kind != mcMoveFeed || m.z >= 0.0)
            continue;
        ++cut.moves;
        cut.lowest = std::min(cut.lowest, m.z);
        cut.highest = std::max(cut.highest, m.z);
        cut.worst = std::max(cut.worst, FromRectangle(m.x, m.y));
        // Only moves level in Z add to the length, so plunges and ramps do not count.
        if (std::abs(m.fromZ - m.z) < 1e-9)
            cut.length += std::hypot(m.x - m.fromX, m.y - m.fromY);
    }
    return cut;
}

// A product that has quick engraving.
struct QuickEngraveProduct : uiMachiningOptions {
    // Answers true for this one option and hands back the caller's default for others, so nothing
    // else changes while it is installed.
    bool GetProductOptionBool(const std::wstring& name, bool defaultValue) const override
    {
        return name == L"QuickEngrave" ? true : defaultValue;
    }
};

// The fields here are the build's arguments, which a test may alter before calling Build. As doc
// refers to the job's pointer, job has to be declared before it.
class QuickEngraveBuilder : public ::testing::Test {
protected:
    QuickEngraveBuilder() : strings({{102, L"Nothing selected"}, {116, L"Preparing"}, {285, L"No toolpath"}})
    {
        // The application's position data is validated before it is read into the fixture's copy.
        ValidateGlobalToolpathPosData();
        GetGlobalToolpathPosData(position);
        record.m_toolpathName = L"Engrave 1";
        record.m_cutDepth = 1.0;
        record.m_doEngraving = true;
        record.m_preserveArcs = false;
        record.m_tolerance = 0.001;
        rectangle = job.Select(Rectangle(100, 75, 100, 50));
    }
    // The tool is lent for the call by address and remains with the test.
    mcToolpath* Build(bool outline, const mcTool& tool, bool interactive = true)
    {
        return BuildQuickEngraveToolpath(*doc, interactive ? uiWindowPresenter() : uiQuietPresenter(), outline, record,
                                         position, filter, &tool, nullptr, true);
    }

    utScopedStrings strings;
    vcCadContour* rectangle = nullptr;
    mcPocketParameterData record;
    mcToolpathPosData position;
    vcGeometryFilter filter;
    utScopedMessageResponder responder;
    MachiningJob job;
    std::unique_ptr<BramlexCadDoc>& doc = job.doc;
};

// Besides the cut itself, the toolpath must carry the keys by which the quick engrave form
// recognises it and reads its own parameters back. The defaults given to GetString and GetBool
// differ from the expected values, so a missing key fails the check.
TEST_F(QuickEngraveBuilder, AnOutlineIsAProfileOnTheVectorsThatReopensInTheQuickEngraveForm)
{
    const mcVBitTool vbit(90.0, MillData(12.0, 2.0));
    mcToolpath* toolpath = Build(true, vbit);
    ASSERT_TRUE(toolpath);
    EXPECT_TRUE(dynamic_cast<mcProfileToolpath*>(toolpath));
    EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiQuickEngraveDialog");
    EXPECT_TRUE(toolpath->GetBool(L"DoOutline", false));
    EXPECT_TRUE(mcHasPocketParameters(toolpath));
    // A V-bit without a nose cone leaves the simulation's floor alone.
    EXPECT_FALSE(toolpath->HasParameter(L"_SimulationMinZ", utParamDouble));
    // Lowest and highest are both -1, so the cut is made in one pass at full depth. The ends stay
    // within 0.002 of the outline, which shows that the tool's centre runs on the vectors without
    // an offset.
    const Cut cut = CutOf(*toolpath);
    EXPECT_NEAR(cut.lowest, -1.0, 1e-6);
    EXPECT_NEAR(cut.highest, -1.0, 1e-6);
    EXPECT_LE(cut.worst, 0.002);
    EXPECT_TRUE(responder.Shown().empty());

    // Read back, it gives what built it.
    mcPocketParameterData read;
    vcGeometryFilter readFilter;
    bool outline = false;
    std::unique_ptr<mcTool> tool;
    // Deselecting first makes the count of zero after the reading meaningful.
    doc->DeselectAll();
    ASSERT_TRUE(ReadQuickEngraveParametersFromToolpath(toolpath, outline, read, readFilter, tool));
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);  // reading back selects nothing
    EXPECT_TRUE(outline);
    EXPECT_EQ(read.m_toolpathId, toolpath->GetUUID());
    EXPECT_EQ(read.m_cutDepth, 1.0);
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->IsSameTool(&vbit));
}

// The fill's outermost ring has the tool's centre on the outline itself; a pocket that kept the
// cutter's edge inside would stop a radius short of these limits.
TEST_F(QuickEngraveBuilder, AFillIsAPocketWhoseFirstRingLiesOnTheVectors)
{
    const mcEndMillTool tool(MillData(3.0, 2.0));
    record.m_useNoseCone = 1;
    record.m_noseConeDepth = 0.5;
    mcToolpath* toolpath = Build(false, tool);
    ASSERT_TRUE(toolpath);
    EXPECT_EQ(toolpath->GetString(L"EditingDialog", L""), L"uiQuickEngraveDialog");
    EXPECT_FALSE(toolpath->GetBool(L"DoOutline", true));
    RecordingSink sink;
    ASSERT_TRUE(toolpath->OutputMoves(&sink, true, nullptr));
    // Limits that start inside out make the checks fail if no cutting move is found.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const mcOutputMove& m : sink.full)
        if (m.kind == mcMoveFeed && m.z < 0) {
            minX = std::min(minX, m.x), maxX = std::max(maxX, m.x);
            minY = std::min(minY, m.y), maxY = std::max(maxY, m.y);
        }
    EXPECT_NEAR(minX, 100, 1e-3);
    EXPECT_NEAR(maxX, 200, 1e-3);
    EXPECT_NEAR(minY, 75, 1e-3);
    EXPECT_NEAR(maxY, 125, 1e-3);
    // With the nose cone the simulation stops at its depth.
    EXPECT_NEAR(toolpath->GetDouble(L"_SimulationMinZ", 0.0), -0.5, 1e-9);
    vcCadToolpathPreview* preview = doc->FindToolpathPreview(toolpath->GetUUID());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->GetKind(), vcCadToolpathPreview::outlineOnly);
    EXPECT_FALSE(preview->ShowsStartMarkers());
}

// Recalculation is silent: the questions of the form's Calculate are not asked.
TEST_F(QuickEngraveBuilder, RecalculationReplacesTheToolpathInPlaceAndAsksNothing)
{
    const mcEndMillTool small(MillData(3.0, 2.0));
    mcToolpath* toolpath = Build(false, small);
    ASSERT_TRUE(toolpath);
    const UUID id = toolpath->GetUUID();
    // Without the product's "QuickEngrave" the toolpath is not recalculated.
    EXPECT_FALSE(theToolpathManager.RecalculateToolpath(toolpath, nullptr));
    // Declared before installed, so that the options outlive the scope object that puts them in
    // force until the test ends.
    const QuickEngraveProduct product;
    const uiScopedMachiningOptions installed(product);
    // Recalculated as it is, it is replaced in its place.
    EXPECT_TRUE(theToolpathManager.RecalculateToolpath(toolpath, nullptr));
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0)->GetUUID(), id);
    // Deeper than the material: the form asks, a recalculation does not.
    theToolpathManager.GetToolpath(0)->SetDouble(L"_pkpdCutDepth", 30.0);
    // The toolpath is fetched from the manager once more, since the recalculation before this one
    // replaced it.
    EXPECT_TRUE(theToolpathManager.RecalculateToolpath(theToolpathManager.GetToolpath(0), nullptr));
    EXPECT_TRUE(responder.Shown().empty());
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0)->GetUUID(), id);
    // The fixture's record still says 1.0, so a depth of -30 proves that the recalculation took
    // its value from the toolpath's own key.
    EXPECT_NEAR(CutOf(*theToolpathManager.GetToolpath(0)).lowest, -30.0, 1e-6);
}
}  // namespace

}  // namespace QuickEngraveBuilder_test
