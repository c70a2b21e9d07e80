/*
 * Runs the undo and redo states of vector drawing against a small two-layer drawing and checks
 * that objects, groups and layers come back as they were. The fixture is itself the document the
 * states act on, so tests pass `this` to Undo and Redo and find the results again by UUID, since a
 * deleted object returns as a new one. Order matters when a state is built: those for deleting,
 * modifying, grouping and ungrouping are made before the change, because they need the objects as
 * they were, while those for creation, transforms and layer moves are made after it. Push merely
 * records a step; the test makes the change itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drawing/umUndoDocument.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/umLayerUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorGroupState.h"
#include "drawing/umVectorLayerMoveState.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/umVectorUnGroupState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/vdContour.h"
#include "platform/CArchive.h"

namespace umVectorStates_test {

namespace {

// Gives a closed outline that starts and ends at its lower-left corner (x, y). The caller must
// hand the new object to a layer, group or owning list.
vcCadContour* Rectangle(double x, double y, double w = 10, double h = 5)
{
    auto* c = new vdContour(-1, 0.001);
    // AddLine sets both ends of the first side; the LineTo calls go on from the last point, so the
    // fourth side must end at the start to close the outline.
    c->AddLine(gePoint2(x, y), gePoint2(x + w, y));
    c->LineTo(gePoint2(x + w, y + h));
    c->LineTo(gePoint2(x, y + h));
    c->LineTo(gePoint2(x, y));
    return new vcCadContour(c);
}

class Drawing : public umUndoDocument, public ::testing::Test {
protected:
    void SetUp() override
    {
        first = new vcCadLayer(L"First");
        second = new vcCadLayer(L"Second");
        // Inserting at -1 appends, so First gets index 0 and Second index 1, which the layer tests
        // count on.
        layers.InsertLayer(first, -1);
        layers.InsertLayer(second, -1);
    }
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }

    vcCadObject* Add(vcCadLayer* layer, vcCadObject* object)
    {
        layer->AddObject(object, true);
        return object;
    }
    // Asks the layers in order and returns the first that knows the UUID, or null when the object
    // is on none. It goes by UUID because the object may have been built anew since the test took
    // its pointer.
    vcCadLayer* LayerOf(const UUID& guid)
    {
        for (vcCadLayer* layer : layers.GetLayers())
            if (layer->FindObject(guid))
                return layer;
        return nullptr;
    }
    // Deletes the objects as a command would after recording them.
    void DeleteObjects(const std::vector<vcCadObject*>& objects)
    {
        // RemoveObject hands the object back and the delete frees it. Each object must be on a
        // layer at this point, as the result of LayerOf is used without a check.
        for (vcCadObject* object : objects)
            delete LayerOf(object->GetGuid())->RemoveObject(object);
    }

    // Members are destroyed in reverse order, so the history and the selection go while the layers
    // still exist.
    vcCadLayerManager layers;
    vcSelectionList selection;
    vcCadLayer* first = nullptr;
    vcCadLayer* second = nullptr;
    umUndoRedoManager manager;
};

}  // namespace

TEST_F(Drawing, CreatedObjectComesBackWithItsIdentityOnItsLayerUnselected)
{
    vcCadObject* rectangle = Add(second, Rectangle(0, 0));
    const UUID id = rectangle->GetGuid();
    // Selected before the step, so that the unselected object after the redo shows what the step
    // does to the selection.
    rectangle->SetSelected(true);
    ASSERT_TRUE(manager.Push(std::make_unique<umVectorCreateState>(329, rectangle)));

    ASSERT_TRUE(manager.Undo(this));
    EXPECT_EQ(layers.FindObjectByGuid(id), nullptr);
    // The same state object moves between the undo and redo sides, so this pointer stays usable
    // after the redo below. Undoing wrote the removed object to the second file, and its bytes
    // come on top of 32 for the state and 16 for the one UUID.
    auto* state = static_cast<umVectorCreateState*>(manager.PeekRedo());
    EXPECT_TRUE(state->HasSecondFile());
    EXPECT_GT(state->GetMemorySize(), 32 + 16);

    ASSERT_TRUE(manager.Redo(this));
    vcCadObject* back = layers.FindObjectByGuid(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(LayerOf(id), second);
    EXPECT_FALSE(back->IsSelected());
    EXPECT_EQ(back->GetBounds(), geBox2({0, 0}, {10, 5}));
    // Redo has read the object back and let go of the file, so the size falls to 32 + 16 = 48.
    EXPECT_FALSE(state->HasSecondFile());
    EXPECT_EQ(state->GetMemorySize(), 32 + 16);
}

// A step of many objects (an import) is written into room made for it at once, and the bytes of
// the last large file read back are the room of the next one: round after round, every object
// comes back the same, on its layer, in its place. The objects alternate between the layers, so
// the step names them in no layer's order: taking them out must not search a layer for each.
TEST_F(Drawing, ALargeMixedStepComesBackTheSameRoundAfterRound)
{
    constexpr int count = 20000;
    std::vector<UUID> ids;
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<vcCadObject*> made;
    for (int i = 0; i < count; ++i) {
        vcCadObject* object = nullptr;
        // One in a hundred (7, 107, 207 and so on) is a group, 200 in all. The others differ in
        // size, parameters and tabs, so the records vary in length and a misplaced read would
        // show.
        if (i % 100 == 7) {
            auto* group = new vcCadObjectGroup;
            group->AddObject(Rectangle(i, 0));
            group->AddObject(Rectangle(i, 20, 3, 3));
            object = group;
        } else {
            object = Rectangle(i, i % 13, 1 + i % 5, 2);
            if (i % 3 == 0)
                object->SetParameterDouble(L"DXF_Z", 0.25 * i);
            if (i % 11 == 0)
                static_cast<vcCadContour*>(object)->AddTab({static_cast<double>(i), 0});
        }
        // Even numbers go to first and odd ones to second, so first holds ids 0, 2, 4 and second
        // ids 1, 3, 5. The groups all have odd numbers and so land on second.
        Add(i % 2 ? second : first, object);
        ids.push_back(object->GetGuid());
        made.push_back(object);
        // Saved after the last change to the object, as the reference for the comparison in every
        // round.
        bytes.push_back(umVectorUndoRedoState::SaveObject(object)->Data());
    }
    veEntityGroup group;
    for (const UUID& id : ids)
        group.AddGuid(id);
    // What the step keeps: the objects' list written on its own, no byte more.
    int32_t kept = 0;
    {
        // The list does not own its objects, so they stay on their layers when it goes out of
        // scope.
        vcCadObjectList all(false);
        for (vcCadObject* object : made)
            all.AddTail(object);
        // The fixed part is 32 + 16 * 20000 = 320032 bytes; the rest is the length of the written
        // list.
        kept = 32 + 16 * count + static_cast<int32_t>(umVectorUndoRedoState::SaveObjects(&all)->GetLength());
    }
    ASSERT_TRUE(manager.Push(std::make_unique<umVectorCreateState>(500, &group)));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.Undo(this));
        EXPECT_EQ(layers.GetObjectCount(), 0);
        EXPECT_EQ(manager.PeekRedo()->GetMemorySize(), kept);
        ASSERT_TRUE(manager.Redo(this));
        ASSERT_EQ(first->GetObjectCount(), count / 2);
        ASSERT_EQ(second->GetObjectCount(), count / 2);
        for (vcCadLayer* layer : {first, second}) {
            // Since the objects alternate, a layer's n-th object has id 2n on first and 2n + 1 on
            // second. The walk therefore checks the order on the layer as well as the content.
            size_t i = layer == first ? 0 : 1;
            for (vcCadObject* back : layer->GetObjects()) {
                ASSERT_TRUE(utIsEqualUuid(back->GetGuid(), ids[i])) << i;
                ASSERT_EQ(umVectorUndoRedoState::SaveObject(back)->Data(), bytes[i]) << i;
                i += 2;
            }
        }
    }
}

TEST_F(Drawing, DeletedObjectsReturnToTheirLayers)
{
    std::vector<vcCadObject*> objects = {Add(first, Rectangle(0, 0)), Add(second, Rectangle(20, 0)),
                                         Add(first, Rectangle(40, 0))};
    vcCadObjectList list(false);
    std::vector<UUID> ids;
    for (vcCadObject* object : objects) {
        list.AddTail(object);
        ids.push_back(object->GetGuid());
    }
    // The constructor already copies the objects into the first file, so it has to run before they
    // are deleted.
    auto state = std::make_unique<umVectorDeleteState>(326, &list);
    EXPECT_TRUE(state->HasFirstFile());
    // Emptied before the objects are deleted, so that the list does not keep pointers to freed
    // objects.
    list.RemoveAll();
    DeleteObjects(objects);
    manager.Push(std::move(state));
    EXPECT_EQ(layers.GetObjectCount(), 0);

    ASSERT_TRUE(manager.Undo(this));
    EXPECT_EQ(LayerOf(ids[0]), first);
    EXPECT_EQ(LayerOf(ids[1]), second);
    EXPECT_EQ(LayerOf(ids[2]), first);
    ASSERT_TRUE(manager.Redo(this));
    EXPECT_EQ(layers.GetObjectCount(), 0);
    // A second undo shows that the stored copy can still be read after a redo.
    ASSERT_TRUE(manager.Undo(this));
    EXPECT_EQ(layers.GetObjectCount(), 3);
}

TEST_F(Drawing, ModifiedObjectIsSwappedBackAndForth)
{
    auto* object = static_cast<vcCadContour*>(Add(first, Rectangle(0, 0)));
    object->AddTab({5, 0});
    const UUID id = object->GetGuid();
    // This keeps the object with its tab and old colour. Nothing tells the state about the edits
    // that follow, so the changed form has to be picked up when undo runs.
    manager.Push(std::make_unique<umVectorModifyState>(296, object));
    object->RemoveAllTabs();
    object->SetColour(0x0000FF);

    ASSERT_TRUE(manager.Undo(this));
    // Looked up by UUID, as the swap may have put another object in place of the one edited above.
    auto* before = dynamic_cast<vcCadContour*>(layers.FindObjectByGuid(id));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->GetTabCount(), 1);
    EXPECT_EQ(before->GetColour(), 0u);
    ASSERT_TRUE(manager.Redo(this));
    // Taken from the head of the layer: together with the count of 1 below, this shows that the
    // swap leaves no second copy behind.
    auto* after = dynamic_cast<vcCadContour*>(first->GetObjects().GetHead());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->GetTabCount(), 0);
    EXPECT_EQ(after->GetColour(), 0x0000FFu);
    EXPECT_EQ(first->GetObjectCount(), 1);
}

TEST_F(Drawing, TransformIsUndoneByItsInverse)
{
    vcCadObject* object = Add(first, Rectangle(0, 0));
    const geMatrix3 rotation = geMatrix3::Rotation({5, 5}, 90);
    object->Transform(rotation);
    auto state = std::make_unique<umVectorTransformState>(304, object, rotation);
    // Two 3 x 3 matrices of doubles take 2 * 9 * 8 = 144 bytes. The step keeps no copy of the
    // object, so its size does not depend on the outline.
    EXPECT_EQ(state->GetMemorySize(), 32 + 16 + 144);
    const geMatrix3 expected = geMatrix3::Rotation({5, 5}, -90);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(state->GetInverse()[r][c], expected[r][c], 1e-12);
    manager.Push(std::move(state));
    // A turn of 90 degrees about (5, 5) takes (x, y) to (10 - y, x), so the 10 x 5 rectangle now
    // covers x from 5 to 10 and y from 0 to 10.
    EXPECT_NEAR(object->GetBounds().minX, 5, 1e-9);
    EXPECT_NEAR(object->GetBounds().maxY, 10, 1e-9);

    // This step changes the object in place, so the old pointer is still good after undo and redo.
    ASSERT_TRUE(manager.Undo(this));
    geBox2 box = object->GetBounds();
    EXPECT_NEAR(box.minX, 0, 1e-9);
    EXPECT_NEAR(box.maxX, 10, 1e-9);
    EXPECT_NEAR(box.maxY, 5, 1e-9);
    ASSERT_TRUE(manager.Redo(this));
    EXPECT_NEAR(object->GetBounds().maxY, 10, 1e-9);

    // A scale by zero cannot be taken back.
    umVectorTransformState flat(305, object, geMatrix3::Scaling({0, 1}));
    // With x scaled by 0 the determinant is 0 and there is no inverse, so Undo reports failure.
    EXPECT_FALSE(flat.Undo(this));
}

TEST_F(Drawing, GroupIsSwappedWithItsMembers)
{
    vcCadObject* a = Add(first, Rectangle(0, 0));
    vcCadObject* b = Add(first, Rectangle(20, 0));
    const UUID idA = a->GetGuid(), idB = b->GetGuid();
    vcCadObjectList members(false);
    members.AddTail(a);
    members.AddTail(b);
    auto* group = new vcCadObjectGroup;
    // Built while the members are still on their layer. The group is empty and on no layer yet, so
    // the state is given its UUID and not its content.
    manager.Push(std::make_unique<umVectorGroupState>(306, group->GetGuid(), &members));
    // The members leave the layer before they join the group, so that they do not have two holders
    // at once.
    first->RemoveObject(a);
    first->RemoveObject(b);
    group->AddObject(a);
    group->AddObject(b);
    Add(first, group);
    const UUID groupId = group->GetGuid();

    ASSERT_TRUE(manager.Undo(this));
    EXPECT_EQ(layers.FindObjectByGuid(groupId), nullptr);
    EXPECT_EQ(LayerOf(idA), first);
    EXPECT_EQ(LayerOf(idB), first);
    ASSERT_TRUE(manager.Redo(this));
    auto* again = dynamic_cast<vcCadObjectGroup*>(layers.FindObjectByGuid(groupId));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetCount(), 2);
    // The group counts as one object on the layer; its two members are not counted there.
    EXPECT_EQ(first->GetObjectCount(), 1);

    // Without the group object the undo fails: that step goes, the rest of the history stays.
    delete first->RemoveObject(again);
    manager.Push(std::make_unique<umVectorCreateState>(329, Add(second, Rectangle(0, 0))));
    // The first undo takes out the new rectangle. The second reaches the group step, fails, and
    // that step is dropped from both sides, which leaves 0 steps to undo and the creation step to
    // redo.
    manager.Undo(this);
    EXPECT_FALSE(manager.Undo(this));
    EXPECT_EQ(manager.GetUndoCount(), 0);
    EXPECT_EQ(manager.GetRedoCount(), 1);
    EXPECT_TRUE(manager.Redo(this));
}

TEST_F(Drawing, UngroupIsSwappedWithTheGroup)
{
    auto* inner = new vcCadObjectGroup;
    inner->AddObject(Rectangle(0, 0));
    inner->AddObject(Rectangle(20, 0));
    auto* group = new vcCadObjectGroup;
    group->AddObject(inner);
    group->AddObject(Rectangle(40, 0));
    Add(second, group);
    const UUID groupId = group->GetGuid();

    // The flag matches the one given to Ungroup below. With true the nested group is broken up
    // too, so 2 + 1 rectangles end up on the layer.
    manager.Push(std::make_unique<umVectorUnGroupState>(308, group, true));
    second->RemoveObject(group);
    ASSERT_TRUE(group->Ungroup(second, true, false, nullptr));
    // Ungroup has moved the members out, so deleting the emptied group does not take them along.
    delete group;
    ASSERT_EQ(second->GetObjectCount(), 3);

    ASSERT_TRUE(manager.Undo(this));
    ASSERT_EQ(second->GetObjectCount(), 1);
    auto* back = dynamic_cast<vcCadObjectGroup*>(layers.FindObjectByGuid(groupId));
    ASSERT_TRUE(back);
    // Two entries, the inner group and the single rectangle: the nesting is back and not flattened
    // into three.
    EXPECT_EQ(back->GetCount(), 2);
    ASSERT_TRUE(manager.Redo(this));
    EXPECT_EQ(second->GetObjectCount(), 3);
    EXPECT_EQ(layers.FindObjectByGuid(groupId), nullptr);
}

TEST_F(Drawing, UngroupUndoLeavesTheDrawingAloneWhenMembersAreMissing)
{
    auto* group = new vcCadObjectGroup;
    vcCadObject* a = Rectangle(0, 0);
    group->AddObject(a);
    group->AddObject(Rectangle(20, 0));
    Add(first, group);
    umVectorUnGroupState state(307, group, false);
    first->RemoveObject(group);
    group->Ungroup(first, false, false, nullptr);
    delete group;
    // After Ungroup the rectangle sits on the layer itself, so it can be taken off with the
    // pointer from before.
    delete first->RemoveObject(a);
    EXPECT_FALSE(state.Undo(this));
    // One object and not two: the failed undo has put no group beside the rectangle that is left.
    EXPECT_EQ(first->GetObjectCount(), 1);
}

TEST_F(Drawing, LayerMoveGoesBackToTheSourceLayer)
{
    vcCadObject* a = Add(first, Rectangle(0, 0));
    vcCadObject* b = Add(first, Rectangle(20, 0));
    vcCadObjectList moved(false);
    moved.AddTail(a);
    moved.AddTail(b);
    first->MoveObjectsTo(second);
    manager.Push(std::make_unique<umVectorLayerMoveState>(500, &moved, first, second));

    ASSERT_TRUE(manager.Undo(this));
    // A move hands over the same objects, so a and b are still valid here.
    EXPECT_EQ(LayerOf(a->GetGuid()), first);
    EXPECT_EQ(LayerOf(b->GetGuid()), first);
    ASSERT_TRUE(manager.Redo(this));
    EXPECT_EQ(second->GetObjectCount(), 2);

    // Without a list there is nothing to move, which counts as success and not as an error.
    umVectorLayerMoveState nothing(500, nullptr, first, second);
    EXPECT_TRUE(nothing.Undo(this));
    // This layer is never inserted into the manager, so the state cannot find its source and the
    // undo fails.
    vcCadLayer gone(L"Gone");
    umVectorLayerMoveState missing(500, &moved, &gone, second);
    EXPECT_FALSE(missing.Undo(this));
}

TEST_F(Drawing, StatesNameObjectsByEntityGroupsToo)
{
    vcCadObject* a = Add(first, Rectangle(0, 0));
    selection.AddTail(a);
    const std::unique_ptr<veEntityGroup> owned = veGroupFromSelection(&selection, false);
    veEntityGroup& named = *owned;
    // Cleared before the state is built, to show that the entity group keeps the identities itself
    // and does not lean on the selection.
    selection.Clear();
    umVectorCreateState state(322, &named);
    ASSERT_EQ(state.GetObjectGuids().size(), 1u);
    EXPECT_TRUE(utIsEqualUuid(state.GetObjectGuids()[0], a->GetGuid()));
    EXPECT_TRUE(state.Undo(this));
    EXPECT_EQ(layers.GetObjectCount(), 0);
    EXPECT_FALSE(state.Undo(this));  // nothing left to take out
}

TEST_F(Drawing, MemoryFilesHoldAVersionAndAnObjectListAndRefuseOthers)
{
    vcCadObjectList list(true);
    list.AddTail(Rectangle(0, 0));
    std::unique_ptr<CMemFile> file = umVectorUndoRedoState::SaveObjects(&list);
    ASSERT_TRUE(file);
    // The file comes back rewound, so it can be passed to LoadObjects as it is.
    EXPECT_EQ(file->GetPosition(), 0u);
    const std::vector<uint8_t>& bytes = file->Data();
    // Version 1 takes the first four bytes; the last two give the length 15 of the class name that
    // follows.
    const std::vector<uint8_t> head = {1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 15, 0};
    ASSERT_GT(bytes.size(), head.size() + 15);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
    EXPECT_EQ(std::string(bytes.begin() + head.size(), bytes.begin() + head.size() + 15), "vcCadObjectList");

    std::unique_ptr<vcCadObjectList> back(umVectorUndoRedoState::LoadObjects(file.get()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsOwning());
    EXPECT_EQ(back->GetCount(), 1);
    // A null list and an empty one both give no file, so callers must expect null here.
    EXPECT_EQ(umVectorUndoRedoState::SaveObjects(nullptr), nullptr);
    vcCadObjectList empty;
    EXPECT_EQ(umVectorUndoRedoState::SaveObjects(&empty), nullptr);

    std::vector<uint8_t> other = bytes;
    other[0] = 2;
    CMemFile otherVersion(other);
    EXPECT_EQ(umVectorUndoRedoState::LoadObjects(&otherVersion), nullptr);
    // Half of the bytes breaks the record off partway; the reader answers with null, as it does
    // for a wrong version.
    CMemFile cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    EXPECT_EQ(umVectorUndoRedoState::LoadObjects(&cut), nullptr);
    std::vector<uint8_t> huge = bytes;
    // The list's count (after its version and owning byte) made larger than the data.
    const size_t countAt = head.size() + 15 + 4 + 1;
    // The count starts at 10 + 15 + 4 + 1 = 30. Setting its highest byte turns 1 into 0x10000001,
    // more than 268 million objects, which the reader must refuse.
    huge[countAt + 3] = 0x10;
    CMemFile lying(huge);
    EXPECT_EQ(umVectorUndoRedoState::LoadObjects(&lying), nullptr);

    // A delete state whose copy cannot be read back fails its undo.
    vcCadObject* a = Add(first, Rectangle(0, 0));
    umVectorDeleteState state(326, a);
    // This rectangle is built like the one in the list above, so its file has the same length and
    // the sizes can be compared.
    EXPECT_EQ(state.GetMemorySize(), static_cast<int32_t>(32 + 16 + bytes.size()));
    EXPECT_FALSE(umVectorDeleteState(326, static_cast<vcCadObject*>(nullptr)).Undo(this));
}

namespace {
// Lists the names in layer order, so that comparing two results checks the order along with the
// names.
std::vector<std::wstring> LayerNames(const vcCadLayerManager& layers)
{
    std::vector<std::wstring> names;
    for (const vcCadLayer* layer : layers.GetLayers())
        names.push_back(layer->GetName());
    return names;
}

TEST_F(Drawing, ADeletedEmptyLayerComesBackAtItsPlaceAndGoesAgainOnRedo)
{
    // A third layer leaves two behind the deleted one, so a layer put back at the end instead of
    // at index 0 would be noticed.
    layers.InsertLayer(new vcCadLayer(L"Third"), -1);
    const auto before = LayerNames(layers);
    const UUID guid = first->GetGuid();
    // The layer must still be in the manager here, since its content and its place are recorded
    // from it.
    manager.Push(std::make_unique<umLayerDeleteState>(1, first, &layers));
    delete layers.RemoveLayer(first);
    ASSERT_EQ(layers.FindLayerByGuid(guid), nullptr);
    EXPECT_GT(manager.PeekUndo()->GetMemorySize(), umUndoRedoState::baseMemorySize);

    ASSERT_TRUE(manager.Undo(this));
    EXPECT_EQ(LayerNames(layers), before);
    EXPECT_EQ(layers.GetLayerIndex(guid), 0);
    ASSERT_TRUE(manager.Redo(this));
    EXPECT_EQ(layers.FindLayerByGuid(guid), nullptr);
    ASSERT_TRUE(manager.Undo(this));
    EXPECT_EQ(LayerNames(layers), before);
}

TEST_F(Drawing, ALayerMovedUpMovesDownOnUndoAndUpAgainOnRedo)
{
    ASSERT_TRUE(layers.MoveLayerUp(second));
    manager.Push(std::make_unique<umLayerOrderChange>(umLayerOrderChange::KindMoveUp, second->GetGuid(), true));
    EXPECT_EQ(manager.PeekUndo()->GetMemorySize(), 52);
    // Redo must give the same order as the direct move did.
    const auto up = LayerNames(layers);
    ASSERT_TRUE(manager.Undo(this));
    EXPECT_EQ(LayerNames(layers), (std::vector<std::wstring>{L"First", L"Second"}));
    ASSERT_TRUE(manager.Redo(this));
    EXPECT_EQ(LayerNames(layers), up);

    // The layer gone: the step fails.
    delete layers.RemoveLayer(second);
    EXPECT_FALSE(manager.Undo(this));
}

TEST_F(Drawing, UndoingTheCreationOfALayerThatNowHoldsObjectsFails)
{
    auto* made = new vcCadLayer(L"Made");
    layers.InsertLayer(made, -1);
    manager.Push(std::make_unique<umLayerCreateState>(1, made));
    Add(made, Rectangle(0, 0));
    // A layer with objects on it is not taken out, as the rectangle would go with it. The failed
    // step leaves the history, so a new one is pushed below.
    EXPECT_FALSE(manager.Undo(this));
    EXPECT_EQ(layers.FindLayerByGuid(made->GetGuid()), made);  // left with its objects
    EXPECT_EQ(made->GetObjectCount(), 1);
    EXPECT_EQ(manager.GetUndoCount(), 0);

    // Empty again: undo takes it out, redo puts it back where it was.
    manager.Push(std::make_unique<umLayerCreateState>(1, made));
    // The step was pushed while the layer still held the rectangle; what counts is that the layer
    // is empty when undo runs.
    delete made->RemoveObject(made->GetObjects().GetHead());
    // Read before the undo, after which the old layer pointer is no longer used.
    const UUID guid = made->GetGuid();
    ASSERT_TRUE(manager.Undo(this));
    EXPECT_EQ(layers.FindLayerByGuid(guid), nullptr);
    ASSERT_TRUE(manager.Redo(this));
    EXPECT_EQ(layers.GetLayerIndex(guid), 2);
}
}  // namespace

}  // namespace umVectorStates_test
