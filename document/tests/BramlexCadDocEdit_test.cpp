/*
 * Runs the document's delete, group, ungroup and select-all commands on squares placed by the
 * fixture, then compares the layer, the selection list and the undo manager with what the command
 * should leave. Commands go in by number through OnCommand or straight through Group. Objects are
 * compared by GUID across undo and redo, so those checks do not depend on a restored object
 * keeping its address. The order of steps matters: a command works on the selection that the
 * earlier steps left, and an undo takes back the latest recorded step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "document/tests/EditFixture.h"
#include "document/bcdCommandTable.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcSelectTool.h"
#include "geometry/vdContourGroup.h"

namespace {
class DocEdit : public EditFixture {
protected:
    // Keeps the order of the objects, so comparing two results also compares their order on the
    // layer.
    std::vector<UUID> Guids(const std::vector<vcCadObject*>& objects)
    {
        std::vector<UUID> ids;
        for (auto* o : objects)
            ids.push_back(o->GetGuid());
        return ids;
    }
    std::vector<UUID> LayerGuids(vcCadLayer* layer)
    {
        return Guids(layer->GetObjects().ToVector());
    }
};

TEST_F(DocEdit, DeletingThreeObjectsIsOneStepWhoseUndoBringsThemBack)
{
    Add(EditSquare(0, 0), true);
    Add(EditSquare(2, 0), true);
    Add(EditSquare(4, 0), true);
    const auto ids = LayerGuids(Active());

    ASSERT_TRUE(doc->OnCommand(33061));
    EXPECT_EQ(UserObjectCount(), 0);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    EXPECT_EQ(UndoText(), L"Delete");

    doc->EditUndo();
    EXPECT_EQ(LayerGuids(Active()), ids);
    doc->EditRedo();
    EXPECT_EQ(UserObjectCount(), 0);

    // Nothing selected, or the program busy: nothing happens.
    SetAppWorking(true);
    doc->EditUndo();
    SetAppWorking(false);
    doc->EditUndo();
    // The selection is filled again by hand, so the busy flag is what keeps the delete from
    // working.
    for (auto* o : Active()->GetObjects())
        doc->GetSelectionList().Add(o, true, false);
    SetAppWorking(true);
    doc->OnCommand(33061);
    SetAppWorking(false);
    EXPECT_EQ(UserObjectCount(), 3);
}

TEST_F(DocEdit, GroupMakesOneSelectedGroupOnTheActiveLayerAndUndoes)
{
    auto* a = Add(EditSquare(0, 0), true);
    auto* b = Add(EditSquare(2, 0), true);
    Add(EditSquare(9, 0), false);
    const auto before = LayerGuids(Active());

    EXPECT_TRUE(doc->CanGroup());
    ASSERT_TRUE(doc->OnCommand(33078));
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    auto* group = dynamic_cast<vcCadObjectGroup*>(doc->GetSelectionList().GetHead());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetMembers(), (std::list<vcCadObject*>{a, b}));
    // The group stands in for its two members and the unselected square at x 9 stays: two objects
    // where there were three.
    EXPECT_EQ(Active()->GetObjectCount(), 2);
    EXPECT_EQ(UndoText(), L"Group");

    // Undo brings the members back (at the end of the layer) and takes the group away.
    doc->EditUndo();
    auto after = LayerGuids(Active());
    // Both lists are sorted because the order changes: the unselected square, last before, now
    // stands ahead of the two members.
    auto sorted = before;
    std::sort(after.begin(), after.end(), utUuidLess());
    std::sort(sorted.begin(), sorted.end(), utUuidLess());
    EXPECT_EQ(after, sorted);

    // Not with another tool current.
    doc->ActivateTool(L"vcDrawRectangleTool");
    EXPECT_FALSE(doc->CanGroup());
}

TEST_F(DocEdit, AGroupThatFailsPutsTheMovedObjectsBackAndLeavesNoUndoState)
{
    auto* a = Add(EditSquare(0, 0), true);
    // An unselected square between the two selected ones makes the order count: members merely
    // appended after the failure would follow it, and the comparison with before would fail.
    Add(EditSquare(5, 0), false);
    auto* b = Add(EditSquare(2, 0), true);
    // Selected but on no layer: it cannot be taken off one, so the group cannot be made.
    vcCadContour stray(EditSquare(7, 0));
    doc->GetSelectionList().Add(&stray, true, false);
    const auto before = LayerGuids(Active());
    const int undoCount = doc->GetUndoManager().GetUndoCount();

    EXPECT_FALSE(doc->Group(&view));
    EXPECT_EQ(LayerGuids(Active()), before);
    EXPECT_EQ(a->GetLayerId(), Active()->GetGuid());
    EXPECT_EQ(b->GetLayerId(), Active()->GetGuid());
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoCount);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    // stray is a local, so the list must not keep a pointer to it. EXPECT does not end the test,
    // so this runs even when the check above fails.
    doc->GetSelectionList().Clear();
}

TEST_F(DocEdit, GroupDropsBitmapsAndPreviewsWithAMessage)
{
    // A plain contour that answers true to IsBitmapObject, which is enough for Group to turn it
    // away.
    struct Bitmap : vcCadContour {
        using vcCadContour::vcCadContour;
        bool IsBitmapObject() const override { return true; }
    };
    for (double x : {0.0, 2.0}) {
        auto* bitmap = new Bitmap(EditSquare(x, 0));
        Active()->AddObject(bitmap, true);
        doc->GetSelectionList().Add(bitmap, true, false);
    }
    EXPECT_FALSE(doc->Group(&view));
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Bitmaps");
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
}

TEST_F(DocEdit, UngroupWithShiftDissolvesNestedGroupsInOneStep)
{
    Add(EditSquare(0, 0), true);
    Add(EditSquare(2, 0), true);
    ASSERT_TRUE(doc->Group(&view));
    // Group leaves the new group selected, so this square joins it in the selection and the next
    // Group nests the first group inside a second.
    Add(EditSquare(4, 0), true);
    ASSERT_TRUE(doc->Group(&view));
    ASSERT_EQ(Active()->GetObjectCount(), 1);
    const int steps = doc->GetUndoManager().GetUndoCount();

    keys.Hold({VK_SHIFT});
    EXPECT_TRUE(doc->CanUngroup());
    ASSERT_TRUE(doc->OnCommand(33370));
    EXPECT_EQ(Active()->GetObjectCount(), 3);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 3);
    for (auto* o : Active()->GetObjects())
        EXPECT_EQ(dynamic_cast<vcCadObjectGroup*>(o), nullptr);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Ungroup All Levels");

    doc->EditUndo();
    ASSERT_EQ(Active()->GetObjectCount(), 1);
    auto* outer = dynamic_cast<vcCadObjectGroup*>(Active()->GetObjects().GetHead());
    ASSERT_TRUE(outer);
    // The inner group and the square at x 4; the two squares inside the inner group are not
    // counted.
    EXPECT_EQ(outer->GetCount(), 2);

    // Without Shift one level goes: the inner group stays.
    keys.Hold({});
    doc->GetSelectionList().Clear();
    doc->GetSelectionList().Add(outer, true, false);
    ASSERT_TRUE(doc->OnCommand(33370));
    EXPECT_EQ(Active()->GetObjectCount(), 2);
    EXPECT_EQ(UndoText(), L"Ungroup");
}

TEST_F(DocEdit, SelectAllTakesVisibleUnlockedObjectsOfTheCurrentSheet)
{
    auto* a = Add(EditSquare(0, 0), false);
    auto* otherSheet = Add(EditSquare(2, 0), false);
    // Each object other than a fails one condition: this one is on another sheet, the next on an
    // invisible layer, and the last is a toolpath preview.
    otherSheet->SetSheetIndex(1);
    auto* hidden = new vcCadLayer(L"Hidden");
    doc->GetLayers().InsertLayer(hidden, -1);
    hidden->SetVisible(false);
    Add(EditSquare(4, 0), false, hidden);
    doc->GetLayers().SetActiveLayer(doc->GetLayers().GetLayer(doc->GetLayers().GetLayerIndex(a->GetLayerId())));
    doc->AddToolpathPreview(new vdContourGroup(true), UUID{}, 0, 1.0, true, false);

    ASSERT_TRUE(doc->OnCommand(32981));
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    EXPECT_EQ(doc->GetSelectionList().GetHead(), a);
    EXPECT_GT(shell.statusUpdates, 0);
}
}  // namespace
