// What quick engraving computes on the shared job without a document: the outline along the
// vectors at the depth, and the floor the simulation stops at for each tool and Z origin.
#include "machining/QuickEngraveBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "machining/tests/BuilderJob.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcProfileToolpath.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/CutCheck.h"
#include "util/tests/utTestStrings.h"
#include "util/utParameter.h"

namespace QuickEngraveBuilder_test {

using namespace builder_job;

namespace {
class MachiningQuickEngrave : public BuilderJobTest {
protected:
    MachiningQuickEngrave() : strings({{116, L"Preparing"}, {967, L"Too many offsets"}})
    {
        record.m_toolpathName = L"Engrave 1";
        record.m_cutDepth = 1.0;
        record.m_doEngraving = true;
        record.m_preserveArcs = false;
        record.m_tolerance = 0.001;
        position.m_inMM = true;
        position.m_safeZGap = 5.0;
    }
    std::unique_ptr<mcToolpath> Build(bool outline, const mcTool& tool)
    {
        return MakeQuickEngraveToolpath({.job = job,
                                         .outline = outline,
                                         .contours = OwnedContours(Contours({Rectangle(100, 75, 100, 50)})),
                                         .record = record,
                                         .position = position,
                                         .tool = &tool})
            .toolpath;
    }

    utScopedStrings strings;
    mcPocketParameterData record;
};
}  // namespace

TEST_F(MachiningQuickEngrave, AVBitOutlineRunsOnTheVectorsAtTheDepth)
{
    const std::unique_ptr<mcTool> vbit = VBit(2.0);
    std::unique_ptr<mcToolpath> toolpath = Build(true, *vbit);
    ASSERT_TRUE(toolpath);
    EXPECT_TRUE(dynamic_cast<mcProfileToolpath*>(toolpath.get()));
    EXPECT_EQ(CutOf(*toolpath).levels, std::set<double>{-1.0});
    double length = 0.0;
    for (const cut_check::Piece& p : cut_check::FloorPieces(cut_check::Pieces(*toolpath)))
        length += std::hypot(p.b.x - p.a.x, p.b.y - p.a.y);
    EXPECT_NEAR(length, 300.0, 0.01);
    vdContourGroup rectangle(true);
    rectangle.AddContour(Rectangle(100, 75, 100, 50));
    EXPECT_LE(cut_check::DistanceFromVectors(cut_check::Pieces(*toolpath), rectangle, 0.5).greatest, 0.002);
}

// A V-bit without a nose cone leaves the simulation's floor alone; a nose cone stops it at the
// cone's depth; a diamond drag without height at half its line width scratches just below the
// surface, in either Z origin.
TEST_F(MachiningQuickEngrave, TheSimulationFloorFollowsTheToolAndTheZOrigin)
{
    const std::unique_ptr<mcTool> vbit = VBit(2.0), mill = EndMill(3.0, 2.0), drag = DragTool(2.0);
    struct Case {
        const char* what;
        const mcTool* tool;
        bool outline;
        bool noseCone;
        int zOrigin;
        double minZ;  // NAN: no floor
    };
    for (const Case& c : {Case{"V-bit outline", vbit.get(), true, false, mcMaterialBlock::ZSurface, NAN},
                          Case{"fill with a nose cone", mill.get(), false, true, mcMaterialBlock::ZSurface, -0.5},
                          Case{"drag, surface", drag.get(), true, false, mcMaterialBlock::ZSurface, -0.1},
                          Case{"drag, table", drag.get(), true, false, mcMaterialBlock::ZTable, 17.9}}) {
        SCOPED_TRACE(c.what);
        Material(18.0, c.zOrigin);
        record.m_useNoseCone = c.noseCone;
        record.m_noseConeDepth = 0.5;
        std::unique_ptr<mcToolpath> toolpath = Build(c.outline, *c.tool);
        ASSERT_TRUE(toolpath);
        if (std::isnan(c.minZ)) {
            EXPECT_FALSE(toolpath->HasParameter(L"_SimulationMinZ", utParamDouble));
        } else {
            EXPECT_NEAR(toolpath->GetDouble(L"_SimulationMinZ", 0.0), c.minZ, 1e-6);
        }
    }
}

// The fill's offsets are counted at the stepover it clears with, its own engraving stepover when it
// has one: 25 mm across at a ten-thousandth of a millimetre is refused before it runs for minutes,
// as the tool's stepover that small would be.
TEST_F(MachiningQuickEngrave, TheFillsOffsetsAreCountedAtItsOwnStepover)
{
    const std::unique_ptr<mcTool> mill = EndMill(3.0, 2.0);
    for (const double stepover : {0.0, 0.0001}) {
        SCOPED_TRACE(stepover);
        record.m_engravingStepover = stepover;
        const QuickEngraveResult built =
            MakeQuickEngraveToolpath({.job = job,
                                      .outline = false,
                                      .contours = OwnedContours(Contours({Rectangle(100, 75, 100, 50)})),
                                      .record = record,
                                      .position = position,
                                      .tool = mill.get()});
        EXPECT_EQ(built.toolpath == nullptr, stepover > 0.0);
        const bool told = std::any_of(built.notices.begin(), built.notices.end(),
                                      [](const BuildNotice& notice) { return notice.text == L"Too many offsets"; });
        EXPECT_EQ(told, stepover > 0.0);
    }
}

}  // namespace QuickEngraveBuilder_test
