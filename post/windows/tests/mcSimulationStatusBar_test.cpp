#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <memory>

#include "components/cmMeshModel.h"
#include "post/mcSimulationPostProcessor.h"
#include "post/windows/mcSimulationStatusBar.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/tests/mcToolTestKit.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathInfo.h"
#include "util/controls/CSkinProgress.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utAppServices.h"
#include "util/utProfile.h"

namespace {
mcOutputMove Feed(double x, double y, double z)
{
    mcOutputMove m;
    m.kind = mcMoveFeed;
    m.x = x, m.y = y, m.z = z;
    return m;
}
}  // namespace

// The status bar shows the share cut; a click on its Cancel button stops the run after the move
// whose share it sees, and the cut so far stays.
TEST(mcSimulationStatusBar, ShowsTheShareCutAndCancelStopsTheRun)
{
    StandInFrame frame;
    frame.Show();
    RunPendingEvents();
    utWriteProfileBool(L"Shading", L"AnimateSimulation", false);
    const bool wasMetric = GetJobMaterialBlock().IsMetric();
    GetJobMaterialBlock().SetMetric(true);
    cmMeshModel grid;
    ASSERT_TRUE(grid.Initialise(200, 20, 200.0f, 20.0f));
    grid.Fill(0.0f);
    mcToolpath toolpath(L"Slot", new mcEndMillTool(tool_kit::Data(true, 6)), mcToolpathPosData(), nullptr);
    mcSimulationStatusBar bar(L"Simulating the toolpath");
    mcSimulationPostProcessor sink(&toolpath, &grid, nullptr, nullptr, &bar, false);
    mcToolpathInfo header;
    header.position.homeX = 0, header.position.homeY = 10, header.position.homeZ = -1;
    ASSERT_TRUE(sink.BeginOutput(&header, true, nullptr));
    // No feed length in the toolpath's own moves: the total is 1, so every millimetre is 100 %.
    ASSERT_TRUE(sink.OutputMove(Feed(0.5, 10, -1), false));
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0), "Simulating the toolpath (50%)");

    uiCancelButton* cancel = bar.GetBar().GetCancelButton();
    ASSERT_TRUE(cancel);
    const wxRect button = cancel->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
    RunPendingEvents();
    sim.MouseClick();
    ASSERT_TRUE(RunEventsUntil([&] { return bar.IsCancelled(); }, std::chrono::seconds(2)));
    // The next move cuts, sees the cancel in its report and stops the walk.
    EXPECT_FALSE(sink.OutputMove(Feed(100, 10, -1), false));
    EXPECT_FLOAT_EQ(grid.Height(60, 10), -1.0f);
    EXPECT_TRUE(sink.EndOutput());
    GetJobMaterialBlock().SetMetric(wasMetric);
}
