// What a closing job held is freed a piece at a time: a group's members and a batch's undo states
// one by one, with nothing left in the job's own lists, under a bar that comes up only when the
// free takes a while and is gone when it ends.
#include "document/bcdJobRemains.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drawing/umCompositeUndoRedoState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadToolpathPreview.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "util/controls/CSkinProgress.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utAppServices.h"

namespace bcdJobRemains_test {

int g_live = 0;  // counted objects and undo states not yet freed

// A drawing object that counts itself, and may take a while to go.
class CountedObject : public vcCadObject {
public:
    explicit CountedObject(std::function<void()> onDelete = {}) : m_onDelete(std::move(onDelete)) { ++g_live; }
    ~CountedObject() override
    {
        --g_live;
        if (m_onDelete)
            m_onDelete();
    }

private:
    std::function<void()> m_onDelete;
};

class CountedState : public umUndoRedoState {
public:
    CountedState() : umUndoRedoState(1) { ++g_live; }
    ~CountedState() override { --g_live; }
};

vcCadObjectGroup* GroupOf(int members)
{
    auto* group = new vcCadObjectGroup;
    for (int i = 0; i < members; ++i)
        group->AddObject(new CountedObject);
    return group;
}

TEST(bcdJobRemains, AClosedJobIsFreedOnePieceAtATimeOutOfReachOfTheJob)
{
    g_live = 0;
    vcCadLayerManager layers;
    layers.InsertLayer(new vcCadLayer(L"Layer 1"), -1);
    layers.InsertLayer(new vcCadLayer(L"Layer 2"), -1);
    vcCadLayer* first = layers.GetLayers().front();
    for (int i = 0; i < 3; ++i)
        first->AddObject(new CountedObject, false);
    // A group of 200 holding a group of 100: each member is a piece of its own.
    vcCadObjectGroup* group = GroupOf(200);
    group->AddObject(GroupOf(100));
    layers.GetLayers().back()->AddObject(group, false);
    // A toolpath's preview of 40 paths: each path is a piece of its own.
    auto* paths = new vdContourGroup;
    for (int i = 0; i < 40; ++i)
        paths->AddContour(vdContour::CreateCircle(10.0 * i, 0, 2, 0.001, 0));
    first->AddObject(new vcCadToolpathPreview(paths, UUID{}, 0, 3.0, true, false), false);

    umUndoRedoManager undo;
    umCompositeUndoRedoState::StateList batch;
    for (int i = 0; i < 150; ++i)
        batch.push_back(std::make_unique<CountedState>());
    ASSERT_TRUE(undo.Push(std::make_unique<CountedState>()));
    ASSERT_TRUE(undo.Push(std::make_unique<umCompositeUndoRedoState>(1, std::move(batch))));
    ASSERT_TRUE(undo.Push(std::make_unique<CountedState>()));
    const int counted = 3 + 300 + 152;
    ASSERT_EQ(g_live, counted);

    bcdJobRemains remains;
    remains.TakeLayers(layers, nullptr);
    remains.TakeUndo(undo);
    EXPECT_TRUE(layers.GetLayers().empty());
    EXPECT_EQ(undo.GetUndoCount() + undo.GetRedoCount(), 0);
    // Every counted object and state, both groups, both layers, the batch itself, and the preview
    // with its paths.
    const size_t pieces = remains.CountPieces();
    EXPECT_EQ(pieces, static_cast<size_t>(counted + 2 + 2 + 1 + 1 + 40));

    size_t steps = 0;
    int before = g_live, mostAtOnce = 0;
    remains.Free([&] {
        ++steps;
        mostAtOnce = std::max(mostAtOnce, before - g_live);
        before = g_live;
    });
    EXPECT_EQ(steps, pieces);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_EQ(g_live, 0);
    EXPECT_TRUE(remains.IsEmpty());
    EXPECT_EQ(remains.CountPieces(), 0u);
}

// A free that lasts shows "Closing the job" and holds the working state (commands wait) until its
// last piece has gone, pumping the window meanwhile; a short one shows nothing.
TEST(bcdJobRemains, TheClosingBarComesUpForALongFreeAndGoesWithItsLastPiece)
{
    StandInFrame frame;
    static int pumps;
    pumps = 0;
    CSkinProgress::SetPumpObserver([] { ++pumps; });
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow" : "quick");
        pumps = 0;
        std::vector<std::pair<bool, std::string>> seen;  // working, status text at each piece
        auto look = [&] {
            seen.emplace_back(IsAppWorking(), frame.GetStatusBar()->GetStatusText(0).ToStdString());
            if (slow)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        vcCadLayerManager layers;
        layers.InsertLayer(new vcCadLayer(L"Layer 1"), -1);
        const int objects = slow ? 200 : 20;
        for (int i = 0; i < objects; ++i)
            layers.GetLayers().front()->AddObject(new CountedObject(look), false);
        {
            bcdJobRemains remains;
            remains.TakeLayers(layers, nullptr);
            remains.FreeUnderBar();
            EXPECT_TRUE(remains.IsEmpty());
        }
        ASSERT_EQ(seen.size(), static_cast<size_t>(objects));
        const auto shown = std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.first; });
        EXPECT_EQ(shown != seen.end(), slow);
        if (slow) {
            EXPECT_NE(shown->second.find("Closing the job"), std::string::npos) << shown->second;
            // Once up, it stays up to the last piece.
            EXPECT_TRUE(std::all_of(shown, seen.end(), [](const auto& s) { return s.first; }));
            EXPECT_GT(pumps, 0);
        } else {
            EXPECT_EQ(pumps, 0);
        }
        EXPECT_FALSE(IsAppWorking());
        EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0).ToStdString().find("Closing the job"), std::string::npos);
    }
    CSkinProgress::SetPumpObserver(nullptr);
}

}  // namespace bcdJobRemains_test
