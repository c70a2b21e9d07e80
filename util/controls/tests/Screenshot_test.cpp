#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include "util/controls/CSkinProgress.h"
#include "util/controls/tests/GuiTestSupport.h"

namespace {
// Pixels of the determinate bar's blue inside the rectangle.
int BluePixels(const wxImage& image, const wxRect& r)
{
    int count = 0;
    for (int y = r.y; y < r.GetBottom(); ++y)
        for (int x = r.x; x < r.GetRight(); ++x)
            if (image.GetBlue(x, y) > 150 && image.GetRed(x, y) < 140)
                ++count;
    return count;
}
}  // namespace

TEST(Screenshot, StandInFrameWithARunningProgressBar)
{
    StandInFrame frame;
    CSkinProgress bar(L"Calculating offsets", 100, 1, true);
    bar.SetPercent(60);
    wxImage shot = CaptureWindow(&frame, "standin_frame_progress.png");
    ASSERT_TRUE(shot.IsOk());
    // The bar is drawn inside the status bar: its filled part shows the blue of the skin, and
    // the empty track to its right does not.
    wxRect barRect = bar.GetWindow()->GetScreenRect();
    barRect.Offset(-frame.GetScreenPosition());
    const int filled = BluePixels(shot, wxRect(barRect.x, barRect.y, barRect.width / 2, barRect.height));
    const int empty = BluePixels(shot, wxRect(barRect.x + barRect.width * 3 / 4, barRect.y, barRect.width / 4, barRect.height));
    EXPECT_GT(filled, barRect.width / 4 * 4);
    EXPECT_EQ(empty, 0);
}
