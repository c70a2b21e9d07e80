/*
 * Covers the manager's list itself: adding, replacing, moving, deleting, choosing the current
 * toolpath, visibility, simulation slots, and storing and reading. The fixture puts a recording
 * document and counting shell hooks in place of the program's, and a LogMonitor writes down the
 * manager's notifications, so a test can compare the list, the order of the events and the
 * repaints. A slot is a toolpath's index into a table of 256 marks; 1 to 255 are given out and 0
 * means that none was free. Stored forms are compared as bytes.
 */
#include "toolpath/mcToolpathManager.h"

#include <gtest/gtest.h>

#include "geometry/veEntityGroup.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcDicedPanelManager.h"
#include "toolpath/tests/ManagerTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"
#include "geometry/b3dDrawableList.h"

namespace mcToolpathManager_test {

using namespace archive_bytes;
using namespace manager_test;

namespace {
// The hooks are shared by the whole program and the ones set here capture the fixture, so they
// must be put back before it is destroyed.
class Manager : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        mcSetActiveToolpathDocument(&doc);
        // Copied before the two assignments below, or the originals could not be restored.
        hooks = mcGetToolpathShellHooks();
        mcGetToolpathShellHooks().repaintMainFrame = [this] { ++repaints; };
        mcGetToolpathShellHooks().removeToolpathForm = [this] { ++formsRemoved; };
    }
    void TearDown() override
    {
        // The toolpaths go first, while the document and the counting hooks are still in place;
        // after that the set-up is undone in reverse order.
        manager.DeleteAll();
        mcSetActiveToolpathDocument(nullptr);
        mcGetToolpathShellHooks() = hooks;
        ManagerTest::TearDown();
    }
    // The slots in list order, so that a test can compare them with Names().
    std::vector<int> Slots() const
    {
        std::vector<int> s;
        for (int i = 0; i < manager.GetCount(); ++i)
            s.push_back(manager.GetToolpath(i)->GetSimulationIndex());
        return s;
    }

    FakeDocument doc;
    mcToolpathShellHooks hooks;
    int repaints = 0;
    int formsRemoved = 0;
};
}  // namespace

TEST_F(Manager, AddingGivesTheLowestFreeSlotAndMakesTheNewToolpathCurrent)
{
    LogMonitor monitor(&manager);
    mcToolpath* a = Add(L"A");
    Add(L"B");
    Add(L"C");
    EXPECT_EQ(Slots(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(manager.GetCurrentIndex(), 2);
    EXPECT_TRUE(theDrawableList.Contains(a));
    // Each addition marks the document as modified once.
    EXPECT_EQ(doc.modified, 3);
    EXPECT_EQ(monitor.Log()[0], "added A");
    EXPECT_EQ(monitor.Log()[1], "list");
    EXPECT_FALSE(manager.AddToolpath(nullptr));
    // May live on the stack because the manager turns down a UUID it already has and so does not
    // take ownership.
    mcToolpath twin(L"twin", nullptr, mcToolpathPosData(), nullptr);
    twin.SetUUID(a->GetUUID());
    EXPECT_FALSE(manager.AddToolpath(&twin));  // refused: stays the caller's

    manager.DeleteToolpathAt(1);
    // Deleting B freed slot 2, and D takes that one rather than 4. Slots therefore need not follow
    // the order of the list.
    Add(L"D");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A", L"C", L"D"}));
    EXPECT_EQ(Slots(), (std::vector<int>{1, 3, 2}));
    EXPECT_TRUE(manager.CheckSimulationSlots());
    const uint8_t* table = manager.GetSlotTable();
    // A slot in use is marked with 1, so three toolpaths give three marks.
    EXPECT_EQ(std::count(table, table + 256, uint8_t{1}), 3);
}

TEST_F(Manager, ReplacingByUuidKeepsThePlaceAndColourAndReportsAChange)
{
    Add(L"A");
    mcToolpath* b = Add(L"B");
    Add(L"C");
    b->SetUseOwnColour(true);
    b->SetColour(0x112233);
    // Makes A current, so that index 1 further down can only come from the replacement.
    manager.SetCurrentToolpath(0, false);
    LogMonitor monitor(&manager);
    mcToolpath* rebuilt = MakeToolpath(L"B2");
    // The UUID decides what is replaced; the name plays no part. From the next call on b must not
    // be used.
    rebuilt->SetUUID(b->GetUUID());
    ASSERT_TRUE(manager.AddOrReplaceToolpath(rebuilt, false));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A", L"B2", L"C"}));
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    EXPECT_TRUE(rebuilt->UsesOwnColour());
    EXPECT_EQ(rebuilt->GetColour(), 0x112233u);
    EXPECT_EQ(rebuilt->GetSimulationIndex(), 2);
    // Monitors hear of a change, not of a removal and an addition, and there is one report of the
    // list.
    EXPECT_EQ(monitor.Log(), (std::vector<std::string>{"changed B2", "list"}));
    EXPECT_TRUE(theDrawableList.Contains(rebuilt));

    // A new UUID without the group flag goes to the head.
    mcToolpath* fresh = MakeToolpath(L"N");
    ASSERT_TRUE(manager.AddOrReplaceToolpath(fresh, false));
    // AddToolpath appends, but this call puts a toolpath it does not know in front and makes it
    // current.
    EXPECT_EQ(manager.GetToolpath(0), fresh);
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
}

TEST_F(Manager, ANewGroupMemberReplacesItsSiblingsAndTakesTheLastOnesColour)
{
    UUID source;
    utCreateUuid(source);
    Add(L"A");
    mcToolpath* s1 = Add(L"S1");
    mcToolpath* s2 = Add(L"S2");
    Add(L"Z");
    s1->SetSourceUUID(source);
    s2->SetSourceUUID(source);
    s1->SetColour(0x010101);
    // The siblings get different colours so that the result shows which one was used: S2, the
    // last.
    s2->SetColour(0x020202);
    s2->SetUseOwnColour(true);
    mcToolpath* n = MakeToolpath(L"N");
    n->SetSourceUUID(source);
    // With true the members with the same source UUID are removed, although the new toolpath's own
    // UUID is not in the list. It takes the place of the first of them, index 1.
    ASSERT_TRUE(manager.AddOrReplaceToolpath(n, true));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A", L"N", L"Z"}));
    EXPECT_EQ(n->GetColour(), 0x020202u);
    EXPECT_TRUE(n->UsesOwnColour());
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    // The slots of both siblings have to be released, or the table would hold marks without a
    // toolpath.
    EXPECT_TRUE(manager.CheckSimulationSlots());
}

TEST_F(Manager, RemovingSiblingsBeforeTheCurrentToolpathKeepsItCurrent)
{
    UUID source;
    utCreateUuid(source);
    for (const wchar_t* n : {L"S1", L"S2", L"K", L"C"})
        Add(n);
    manager.GetToolpath(0)->SetSourceUUID(source);
    manager.GetToolpath(1)->SetSourceUUID(source);
    manager.GetToolpath(2)->SetSourceUUID(source);
    mcToolpath* current = manager.GetToolpath(3);
    LogMonitor monitor(&manager);
    // K has the same source UUID but is passed as the one to keep, so S1 and S2 go.
    manager.RemoveGroupSiblings(source, manager.GetToolpath(2), false);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"K", L"C"}));
    // The current index has to drop from 3 to 1 to stay on the same toolpath. As the toolpath does
    // not change, no "current" entry is logged.
    EXPECT_EQ(manager.GetCurrentToolpath(), current);
    EXPECT_EQ(monitor.Log(), (std::vector<std::string>{"removed S1", "removed S2", "list"}));
}

TEST_F(Manager, MovingTheCurrentToolpathSwapsItWithItsNeighbour)
{
    Add(L"A");
    Add(L"B");
    manager.SetCurrentToolpath(0, false);
    // At the head there is no neighbour above, so nothing moves and the answer is false; the same
    // holds for moving down from the end.
    EXPECT_FALSE(manager.MoveCurrentUp());
    EXPECT_TRUE(manager.MoveCurrentDown());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"B", L"A"}));
    // The index follows the toolpath: A stays current at its new place.
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    EXPECT_FALSE(manager.MoveCurrentDown());
    EXPECT_TRUE(manager.MoveCurrentUp());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A", L"B"}));
}

TEST_F(Manager, DeletingTheLastToolpathLeavesNoneCurrent)
{
    Add(L"A");
    manager.SetCurrentToolpath(0, false);
    LogMonitor monitor(&manager);
    repaints = 0;
    // Out of range: the list stays as it is, and the log and the repaint count below show no trace
    // of this call.
    manager.DeleteToolpathAt(5);
    EXPECT_EQ(manager.GetCount(), 1);
    manager.DeleteToolpathAt(0);
    EXPECT_EQ(manager.GetCurrentIndex(), -1);
    // Monitors hear of the removal before they hear that nothing is current, and the list comes
    // last.
    EXPECT_EQ(monitor.Log(), (std::vector<std::string>{"removed A", "current null", "list"}));
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(theDrawableList.GetCount(), 0);

    Add(L"B");
    Add(L"C");
    monitor.Log().clear();
    manager.DeleteAll();
    // DeleteAll works from the end of the list and reports the list once.
    EXPECT_EQ(monitor.Log(), (std::vector<std::string>{"removed C", "removed B", "list"}));
    EXPECT_EQ(formsRemoved, 1);
    const uint8_t* table = manager.GetSlotTable();
    // Every slot is free again, so numbering starts at 1 for the next toolpath.
    EXPECT_EQ(std::count(table, table + 256, uint8_t{0}), 256);
}

TEST_F(Manager, SelectingTheCurrentToolpathSelectsItsVectorsInTheDocument)
{
    mcToolpath* a = Add(L"A");
    Add(L"B");
    a->SetVectorGroup(new veEntityGroup);
    LogMonitor monitor(&manager);
    repaints = 0;
    manager.SetCurrentToolpath(0, true);
    // The vectors are selected before the tool, and the open form is closed last.
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"select group", "select tool", "close form"}));
    EXPECT_EQ(monitor.Log(), (std::vector<std::string>{"current A"}));
    EXPECT_EQ(repaints, 1);
    mcSetActiveToolpathDocument(nullptr);
    manager.SetCurrentToolpath(0, true);  // no document: ends before the repaint
    EXPECT_EQ(repaints, 1);
    // An index past the end is ignored and the current toolpath stays.
    manager.SetCurrentToolpath(7, true);
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
}

TEST_F(Manager, VisibilityChangesRedrawThePreviewsAndTellTheMonitors)
{
    Add(L"A");
    Add(L"B");
    Add(L"C");
    doc.hasPreview = true;
    LogMonitor monitor(&manager);
    // The last argument asks for the previews to be redrawn; further down the same call with false
    // leaves the document alone.
    manager.SetToolpathVisible(1, false, true);
    EXPECT_FALSE(manager.GetToolpath(1)->IsVisible());
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"redraw"}));
    manager.SetToolpathVisible(1, false, true);  // unchanged: nothing
    EXPECT_EQ(monitor.Log(), (std::vector<std::string>{"changed B"}));
    EXPECT_EQ(manager.CountVisibleToolpaths(), 2);

    // The last argument is the index to leave as it is, here C; -1 spares none.
    manager.SetAllVisible(false, false, 2);
    EXPECT_EQ(manager.CountVisibleToolpaths(), 1);
    EXPECT_TRUE(manager.GetToolpath(2)->IsVisible());
    manager.SetAllVisible(true, false, -1);
    EXPECT_EQ(manager.CountVisibleToolpaths(), 3);

    // The refresh before a preview lets the messages run and hides nothing: the list, the 2D
    // view and the output keep what the user ticked.
    doc.calls.clear();
    monitor.Log().clear();
    manager.SetToolpathVisible(1, false, false);
    int pumps = 0;
    // Counts the calls and answers true each time, as the count is above 0 once raised.
    mcGetToolpathShellHooks().pumpMessages = [&pumps] { return ++pumps > 0; };
    manager.RefreshDisplay();
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(manager.CountVisibleToolpaths(), 2);
    EXPECT_FALSE(manager.GetToolpath(1)->IsShown());
    EXPECT_TRUE(doc.calls.empty());
    manager.SetAllVisible(false, false, -1);
    monitor.Log().clear();
    manager.RefreshDisplay();  // nothing shown: nothing to draw
    EXPECT_EQ(pumps, 1);
    EXPECT_TRUE(monitor.Log().empty());
    // The counting hook refers to a local variable, while TearDown still deletes toolpaths before
    // it restores the hooks, so it is replaced here.
    mcGetToolpathShellHooks().pumpMessages = [] { return true; };
}

TEST_F(Manager, TheSlotCheckRepairsDuplicatesAndRunsOutQuietlyPast255)
{
    Add(L"A");
    mcToolpath* b = Add(L"B");
    // Gives B the slot A already has. The check answers false because it had to repair: A keeps 1,
    // B gets the lowest free slot, and a second check finds nothing to do.
    b->SetSimulationIndex(1);
    EXPECT_FALSE(manager.CheckSimulationSlots());
    EXPECT_EQ(Slots(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(manager.CheckSimulationSlots());

    manager.DeleteAll();
    for (int i = 0; i < 256; ++i)
        manager.AddToolpath(MakeToolpath(L"T"));
    // Slots 1 to 255 went to the first 255 toolpaths. The last one is still accepted, but with
    // slot 0.
    EXPECT_EQ(manager.GetToolpath(255)->GetSimulationIndex(), 0);
    // The repair marks slot 0 for the toolpath past the 255th; the table is sound from then on.
    EXPECT_TRUE(manager.CheckSimulationSlots());
    EXPECT_EQ(manager.GetSlotTable()[0], 1);
    EXPECT_EQ(manager.GetToolpath(255)->GetSimulationIndex(), 0);
}

TEST_F(Manager, StoredFormReadsBackToTheSameBytes)
{
    Add(L"A");
    Add(L"B")->SetVisible(false, false);
    Add(L"C");
    manager.SetCurrentToolpath(1, false);
    // Panels of 250 on a job of 600 by 400 need three columns and two rows, which gives the 6
    // expected after reading.
    manager.GetPanelManager(true)->Rebuild(250, 250, 0, mcDicedBorders());
    const Bytes bytes = Store([&](CArchive& ar) { manager.Serialize(ar); });

    mcToolpathManager other;
    LogMonitor monitor(&other);
    Load(bytes, [&](CArchive& ar) { other.Serialize(ar); });
    EXPECT_EQ(other.GetCount(), 3);
    EXPECT_EQ(other.GetCurrentIndex(), 1);
    EXPECT_FALSE(other.GetToolpath(1)->IsVisible());
    ASSERT_NE(other.GetPanelManager(false), nullptr);
    EXPECT_EQ(other.GetPanelManager(false)->GetPanelCount(), 6);
    EXPECT_EQ(monitor.Log()[0], "added A");
    // Comparing bytes also covers what the checks above do not look at one by one.
    EXPECT_EQ(Store([&](CArchive& ar) { other.Serialize(ar); }), bytes);

    // Reading the same toolpaths again: their UUIDs are taken, so they are refused and dropped.
    Load(bytes, [&](CArchive& ar) { other.Serialize(ar); });
    EXPECT_EQ(other.GetCount(), 3);
    other.DeleteAll();

    Bytes later = bytes;
    // The stream starts with its version, low byte first, so this makes it version 4, which the
    // reader must refuse with an exception instead of reading on.
    later[0] = 4;
    EXPECT_THROW(Load(later, [&](CArchive& ar) { other.Serialize(ar); }), PersistError);
}

TEST_F(Manager, ToolpathsTakenInStandOnTheJobsBlockAndFollowItsChanges)
{
    // The job's block has Z 0 on the table of 18 mm; the toolpaths are made on no block.
    mcMaterialBlock job;
    ASSERT_TRUE(job.Define(true, 600, 400, 18, 0, {0, 0}, mcMaterialBlock::ZTable));
    // The manager and its toolpaths keep pointing at this block, as the checks below show, so it
    // is detached at the end of the test before the block goes out of scope.
    manager.SetJobMaterial(&job);
    Add(L"Profile");
    auto* pocket = new mcCompositeToolpath(L"Pocket", nullptr, mcToolpathPosData(), nullptr);
    ASSERT_TRUE(pocket->AddToolpath(MakeToolpath(L"Region")));
    ASSERT_TRUE(manager.AddToolpath(pocket));
    // Surface at 18 plus the gap of 5. The region inside the pocket must give the same, so the
    // block has to be passed on to children too.
    EXPECT_EQ(manager.GetToolpath(0)->GetPosData().GetSafeZ(), 23.0);
    EXPECT_EQ(pocket->GetChild(0)->GetPosData().GetSafeZ(), 23.0);

    // The block is not stored: read back, the toolpaths stand on the reading manager's job; a
    // copy stands where its original does.
    const Bytes bytes = Store([&](CArchive& ar) { manager.Serialize(ar); });
    mcMaterialBlock other;
    ASSERT_TRUE(other.Define(true, 600, 400, 10, 0, {0, 0}, mcMaterialBlock::ZMiddle));
    mcToolpathManager read;
    read.SetJobMaterial(&other);
    Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.GetCount(), 2);
    const auto* readPocket = dynamic_cast<const mcCompositeToolpath*>(read.GetToolpath(1));
    ASSERT_TRUE(readPocket);
    // With Z 0 in the middle of a block of 10 the surface is at 5, and the gap of 5 makes 10.
    EXPECT_EQ(read.GetToolpath(0)->GetPosData().GetSafeZ(), 10.0);
    EXPECT_EQ(readPocket->GetChild(0)->GetPosData().GetSafeZ(), 10.0);
    const std::unique_ptr<mcToolpath> copy(manager.CloneToolpath(pocket));
    EXPECT_EQ(dynamic_cast<mcCompositeToolpath&>(*copy).GetChild(0)->GetPosData().GetMaterial(), &job);

    // The job's setup moves Z 0 to the surface: the toolpaths' heights follow without a rebuild.
    job.SetZOrigin(mcMaterialBlock::ZSurface);
    // The heights are worked out from the block when asked for: the surface is now at 0, which
    // leaves the gap of 5.
    EXPECT_EQ(manager.GetToolpath(0)->GetPosData().GetSafeZ(), 5.0);
    EXPECT_EQ(pocket->GetChild(0)->GetPosData().GetSafeZ(), 5.0);
    read.DeleteAll();
    manager.DeleteAll();
    manager.SetJobMaterial(nullptr);
}

TEST_F(Manager, SavingAndReadingStepTheFileProgressForEveryToolpathAndEveryPocketRegion)
{
    // A pocket of a big job is one toolpath with a child for each region: the bar must move
    // while its children are written and read, not once for the whole pocket.
    constexpr int kRegions = 300;
    auto* pocket = new mcCompositeToolpath(L"Pocket", nullptr, mcToolpathPosData(), nullptr);
    for (int i = 0; i < kRegions; ++i)
        ASSERT_TRUE(pocket->AddToolpath(MakeToolpath(L"Region")));
    ASSERT_TRUE(manager.AddToolpath(pocket));
    Add(L"Profile");
    int steps = 0;
    mcGetToolpathShellHooks().stepLoadSaveProgress = [&steps] { ++steps; };
    const Bytes bytes = Store([&](CArchive& ar) { manager.Serialize(ar); });
    // 300 regions, the pocket itself and the profile make 302. More steps are allowed, fewer would
    // mean that some part is written without moving the bar.
    EXPECT_GE(steps, kRegions + 2);
    steps = 0;
    mcToolpathManager other;
    Load(bytes, [&](CArchive& ar) { other.Serialize(ar); });
    EXPECT_GE(steps, kRegions + 2);
    ASSERT_EQ(other.GetCount(), 2);
    other.DeleteAll();

    // A step may end the serialiser (the file bar's Cancel throws).
    struct Cancelled {};
    steps = 0;
    mcGetToolpathShellHooks().stepLoadSaveProgress = [&steps] {
        // The tenth step falls among the pocket's regions, so the exception has to pass through
        // the nested writing and reach the caller unchanged.
        if (++steps == 10)
            throw Cancelled();
    };
    EXPECT_THROW(Store([&](CArchive& ar) { manager.Serialize(ar); }), Cancelled);
}

TEST_F(Manager, AVersionOneStreamKeepsTheSlotsMadeWhileInserting)
{
    mcToolpath* a = MakeToolpath(L"A");
    // Put together by hand with the version number 1 in front. The cast to CObject picks the
    // archive's operator for object pointers, which stores the class along with the data.
    const Bytes v1 = Cat({Le32(1), Le32(1), Store([&](CArchive& ar) { ar << static_cast<const CObject*>(a); }), Le32(0)});
    // The bytes hold what is needed, and reading them creates a new toolpath.
    delete a;
    Load(v1, [&](CArchive& ar) { manager.Serialize(ar); });
    // The slot comes from inserting the toolpath into the empty manager, and the table must agree
    // with it.
    EXPECT_EQ(Slots(), (std::vector<int>{1}));
    EXPECT_EQ(manager.GetSlotTable()[1], 1);
    EXPECT_EQ(manager.GetPanelManager(false), nullptr);
}

TEST_F(Manager, ThePanelManagerCoversTheJobAndStaysWhileWorking)
{
    // With true a missing panel manager is created; with false the call just looks and may return
    // null.
    mcDicedPanelManager* panels = manager.GetPanelManager(true);
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->GetPanelCount(), 1);
    EXPECT_EQ(panels->GetPanel(0)->GetPanelBox(), geBox2({0, 0}, {600, 400}));
    // While the program is marked as working, the deletion is ignored, so the panels are still
    // there until it is asked for again afterwards.
    SetAppWorking(true);
    manager.DeletePanelManager();
    SetAppWorking(false);
    EXPECT_NE(manager.GetPanelManager(false), nullptr);
    manager.DeletePanelManager();
    EXPECT_EQ(manager.GetPanelManager(false), nullptr);
}

}  // namespace mcToolpathManager_test
