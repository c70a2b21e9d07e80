/*
 * Checks how a veEntityGroup, a list of either numeric ids or UUIDs, is stored, copied and matched
 * against the objects of a drawing. The storage tests build archive bytes by hand and load them
 * through ReadGroup, which pins the layout of versions 1 and 2. The others build a Drawing, name
 * some of its objects in a group and pass both to veSelectGroup or veAddGroupContours. Drawing
 * sizes lie on both sides of the point where the lookup changes from walking the layers to using
 * the object index.
 */
#include "drawing/veEntityGroupDrawing.h"

#include <gtest/gtest.h>

#include <memory>

#include "drawing/tests/DrawingFixtures.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectIndex.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "geometry/tests/StepCountingBar.h"
#include "platform/tests/ArchiveBytes.h"
#include "util/utThreadPool.h"

using namespace archive_bytes;

namespace {

// Feeds the bytes straight to Serialize, without the class record that WriteObject puts in front,
// so a body starts with its version number. Exceptions pass to the caller.
std::unique_ptr<veEntityGroup> ReadGroup(const Bytes& body)
{
    auto group = std::make_unique<veEntityGroup>();
    Load(body, [&](CArchive& ar) { group->Serialize(ar); });
    return group;
}

}  // namespace

TEST(veEntityGroup, CloneDropsRepeatedIdsButKeepsRepeatedUuids)
{
    // The numbers are version 1, count 3 and the ids 5, 7, 5; version 1 has no mode byte. Clone
    // keeps the first 5 and drops the last.
    auto numeric = ReadGroup(Cat({Le32(1), Le32(3), Le32(5), Le32(7), Le32(5)}));
    std::unique_ptr<veEntityGroup> idCopy(numeric->Clone());
    ASSERT_TRUE(idCopy->IsNumericMode());
    ASSERT_EQ(idCopy->GetCount(), 2);
    EXPECT_EQ(idCopy->GetId(0), 5u);
    EXPECT_EQ(idCopy->GetId(1), 7u);
    EXPECT_TRUE(utIsNilUuid(numeric->GetGuid(0)));

    UUID a, b;
    utCreateUuid(a);
    utCreateUuid(b);
    veEntityGroup guids;
    guids.AddGuid(a);
    guids.AddGuid(b);
    guids.AddGuid(a);
    std::unique_ptr<veEntityGroup> guidCopy(guids.Clone());
    ASSERT_FALSE(guidCopy->IsNumericMode());
    ASSERT_EQ(guidCopy->GetCount(), 3);
    EXPECT_TRUE(utIsEqualUuid(guidCopy->GetGuid(0), a));
    EXPECT_TRUE(utIsEqualUuid(guidCopy->GetGuid(1), b));
    EXPECT_TRUE(utIsEqualUuid(guidCopy->GetGuid(2), a));
    EXPECT_TRUE(utIsNilUuid(guidCopy->GetGuid(3)));
}

TEST(veEntityGroup, VersionOneGroupIsReadNumericAndWrittenAsVersionTwo)
{
    // Version 1, count 2, ids 5 and 7, each a little-endian 32-bit number. Writing puts version 2
    // first and adds a mode byte of 1 for numeric, so 16 bytes become 17.
    const Bytes v1 = {0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x05, 0, 0, 0, 0x07, 0, 0, 0};
    auto group = ReadGroup(v1);
    EXPECT_TRUE(group->IsNumericMode());
    EXPECT_TRUE(group->ContainsId(7));
    const Bytes written = Store([&](CArchive& ar) { group->Serialize(ar); });
    const Bytes expected = {0x02, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 0x05, 0, 0, 0, 0x07, 0, 0, 0};
    EXPECT_EQ(written, expected);
}

TEST(veEntityGroup, UuidGroupRoundTripsThroughTheObjectMechanism)
{
    veEntityGroup group;
    UUID a;
    utCreateUuid(a);
    group.AddGuid(a);
    // The class record takes 6 bytes and then the 13 letters of the class name. With the 25 bytes
    // of the body that makes 44.
    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&group); });
    // Class record, version 2, mode byte 0, count 1, the UUID.
    ASSERT_EQ(stored.size(), 6 + 13 + 4 + 1 + 4 + 16u);
    EXPECT_EQ(Bytes(stored.begin() + 6, stored.begin() + 19), Ascii("veEntityGroup"));
    Load(stored, [&](CArchive& ar) {
        std::unique_ptr<veEntityGroup> read(static_cast<veEntityGroup*>(ar.ReadObject(RUNTIME_CLASS(veEntityGroup))));
        ASSERT_EQ(read->GetCount(), 1);
        EXPECT_FALSE(read->IsNumericMode());
        EXPECT_TRUE(utIsEqualUuid(read->GetGuid(0), a));
    });
}

TEST(veEntityGroup, BadStoredGroupsAreRefused)
{
    try {
        // The mode byte and the zero count are well formed, so the version is the sole reason for
        // a refusal.
        ReadGroup(Cat({Le32(3), {0}, Le32(0)}));
        FAIL() << "version 3 was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"veEntityGroup::Serialize - wrong version");
    }
    // A count larger than the bytes left is an archive error, not a huge allocation.
    EXPECT_THROW(ReadGroup(Cat({Le32(2), {0}, Le32(0x10000000)})), CArchiveException);
    EXPECT_THROW(ReadGroup(Cat({Le32(2), {1}, Le32(3), Le32(1)})), CArchiveException);
}

namespace {

// A drawing of count test boxes spread over two layers, and its selection.
struct Drawing {
    // Nothing here deletes the layers or boxes once they are handed over; objects only borrows its
    // pointers. Even indexes go to the first layer, odd ones to the second, and box i gets the
    // legacy id 1000 + i.
    explicit Drawing(int count)
    {
        auto* one = new vcCadLayer(L"One");
        auto* two = new vcCadLayer(L"Two");
        layers.InsertLayer(one, -1);
        layers.InsertLayer(two, -1);
        for (int i = 0; i < count; ++i) {
            auto* box = new TestBox({double(i), 0});
            box->SetLegacyId(1000 + i);
            (i % 2 ? two : one)->AddObject(box, true);
            objects.push_back(box);
        }
    }
    // The body runs before the members are destroyed, so the selection lets go of the boxes while
    // they still exist.
    ~Drawing() { selection.ClearWithoutDeselecting(); }
    vcCadLayerManager layers;
    vcSelectionList selection;
    std::vector<TestBox*> objects;
};

}  // namespace

TEST(veEntityGroup, GroupFromTheSelectionCanLeaveBitmapsOut)
{
    Drawing drawing(3);
    drawing.objects[1]->bitmap = true;
    // Selected as 2, 1, 0, against the order of creation, to show that the group follows the
    // selection. Box 1 is the bitmap, so leaving it out gives 2, 0.
    drawing.selection.AddTail(drawing.objects[2]);
    drawing.selection.AddTail(drawing.objects[1]);
    drawing.selection.AddTail(drawing.objects[0]);
    const std::unique_ptr<veEntityGroup> owned = veGroupFromSelection(&drawing.selection, true);
    const veEntityGroup& group = *owned;
    EXPECT_FALSE(group.IsNumericMode());
    ASSERT_EQ(group.GetCount(), 2);
    EXPECT_TRUE(utIsEqualUuid(group.GetGuid(0), drawing.objects[2]->GetGuid()));
    EXPECT_TRUE(utIsEqualUuid(group.GetGuid(1), drawing.objects[0]->GetGuid()));
    EXPECT_EQ(veGroupFromSelection(&drawing.selection, false)->GetCount(), 3);
}

TEST(veEntityGroup, ManyUuidsAreSelectedThroughTheIndex)
{
    Drawing drawing(1000);
    veEntityGroup group;
    for (int i = 0; i < 100; ++i)
        group.AddGuid(drawing.objects[static_cast<size_t>(i * 7)]->GetGuid());
    UUID absent;
    utCreateUuid(absent);
    group.AddGuid(absent);
    ASSERT_EQ(group.GetCount(), 101);
    EXPECT_TRUE(group.UsesObjectIndex(drawing.layers.GetObjectCount()));

    // The whole group is one change of the selection, and selecting nothing new is none.
    const int32_t changes = drawing.selection.GetChangeCounter();
    // The result counts objects whose state changed: the absent UUID is not in it, and the second
    // call, with all 100 selected already, returns 0.
    EXPECT_EQ(veSelectGroup(group, &drawing.layers, &drawing.selection, true), 100);
    EXPECT_EQ(drawing.selection.GetChangeCounter(), changes + 1);
    EXPECT_EQ(drawing.selection.GetCount(), 100);
    EXPECT_TRUE(drawing.objects[693]->IsSelected());
    EXPECT_FALSE(drawing.objects[694]->IsSelected());
    EXPECT_EQ(drawing.selection.GetHead(), drawing.objects[0]);
    EXPECT_EQ(veSelectGroup(group, &drawing.layers, &drawing.selection, true), 0);
    EXPECT_EQ(drawing.selection.GetChangeCounter(), changes + 1);
    EXPECT_EQ(veSelectGroup(group, &drawing.layers, &drawing.selection, false), 100);
    EXPECT_EQ(drawing.selection.GetChangeCounter(), changes + 2);
    EXPECT_TRUE(drawing.selection.IsEmpty());
}

TEST(veEntityGroup, SmallGroupsAndLegacyIdsWalkTheLayers)
{
    Drawing drawing(5);
    veEntityGroup byUuid;
    byUuid.AddGuid(drawing.objects[3]->GetGuid());
    byUuid.AddGuid(drawing.objects[3]->GetGuid());
    // The choice depends on the number of objects: the same group walks the layers for 5 and takes
    // the index for 101. A numeric group walks even for 5000.
    EXPECT_FALSE(byUuid.UsesObjectIndex(5));
    EXPECT_TRUE(byUuid.UsesObjectIndex(101));
    EXPECT_EQ(veSelectGroup(byUuid, &drawing.layers, &drawing.selection, true), 1);
    EXPECT_EQ(veSelectGroup(byUuid, nullptr, &drawing.selection, true), 0);

    // Ids 1001 and 1004 are boxes 1 and 4. Box 3 stays selected from the earlier call, hence the
    // final count of 3.
    auto numeric = ReadGroup(Cat({Le32(1), Le32(2), Le32(1001), Le32(1004)}));
    EXPECT_FALSE(numeric->UsesObjectIndex(5000));
    EXPECT_EQ(veSelectGroup(*numeric, &drawing.layers, &drawing.selection, true), 2);
    EXPECT_TRUE(drawing.objects[1]->IsSelected());
    EXPECT_TRUE(drawing.objects[4]->IsSelected());
    EXPECT_EQ(drawing.selection.GetCount(), 3);
}

TEST(veEntityGroup, GroupMembersAreNotTopLevelObjects)
{
    // 150 boxes are enough for the lookup to use the index, while the 2 of the second drawing are
    // walked. The group names the member's own UUID, not that of the object holding it.
    Drawing drawing(150);
    auto* group = new vcCadObjectGroup;
    auto* member = new TestBox;
    group->AddObject(member);
    drawing.layers.GetLayer(0)->AddObject(group, true);
    veEntityGroup entities;
    entities.AddGuid(member->GetGuid());
    EXPECT_EQ(veSelectGroup(entities, &drawing.layers, &drawing.selection, true), 0);  // through the index
    Drawing small(2);
    small.layers.GetLayer(0)->AddObject(static_cast<vcCadObjectGroup*>(group->Clone()), true);
    EXPECT_EQ(veSelectGroup(entities, &small.layers, &small.selection, true), 0);  // walking
}

TEST(vcCadObjectIndex, FindsByBinarySearchAndAnswersNoneOtherwise)
{
    vcCadObjectIndex empty;
    UUID any;
    utCreateUuid(any);
    EXPECT_EQ(empty.Find(any), nullptr);
    EXPECT_FALSE(empty.Build(nullptr));

    // A binary search needs one sorted order over both layers, 129 boxes and 128, so every box is
    // looked up.
    Drawing drawing(257);
    vcCadObjectIndex index(&drawing.layers);
    ASSERT_EQ(index.GetCount(), 257);
    for (TestBox* box : drawing.objects)
        ASSERT_EQ(index.Find(box->GetGuid()), box);
    EXPECT_EQ(index.Find(any), nullptr);
}

// In the group's order, whether the members are found by walking the layers (a small drawing) or
// through the index (a large one), an absent member left out.
TEST(veEntityGroup, ContoursOfTheNamedObjectsAreGathered)
{
    for (const int objects : {3, 150}) {
        SCOPED_TRACE(objects);
        Drawing drawing(objects);
        veEntityGroup group;
        group.AddGuid(drawing.objects[2]->GetGuid());
        UUID absent;
        utCreateUuid(absent);
        group.AddGuid(absent);
        group.AddGuid(drawing.objects[0]->GetGuid());
        vdContourGroup contours;
        bool allMarked = true;
        // Without a place for the flag, or without layers, the call is refused. All three calls
        // share one contour group, so the count of 2 also shows that the refused ones added
        // nothing.
        EXPECT_FALSE(veAddGroupContours(group, &drawing.layers, &contours, 0.01, nullptr));
        EXPECT_FALSE(veAddGroupContours(group, nullptr, &contours, 0.01, &allMarked));
        ASSERT_TRUE(veAddGroupContours(group, &drawing.layers, &contours, 0.01, &allMarked));
        ASSERT_EQ(contours.GetCount(), 2);
        EXPECT_TRUE(utIsEqualUuid(contours.GetFirstContour()->GetUuid(), drawing.objects[2]->GetGuid()));
        EXPECT_TRUE(utIsEqualUuid(contours.GetLastContour()->GetUuid(), drawing.objects[0]->GetGuid()));
    }
}


// The copies of many plain contours are made side by side, the other objects add theirs in their
// place: the contours come in the group's order, each with its object's UUID and shape.
TEST(veEntityGroup, ManyPlainContoursAreCopiedSideBySideInTheGroupsOrder)
{
    // Set to four so that the copying is shared out whatever the machine's own thread count is.
    utThreadPool::SetSharedThreadCount(4);
    Drawing drawing(5);
    std::vector<vcCadObject*> objects;
    for (int i = 0; i < 5000; ++i) {
        auto* contour = new vdContour(1, 0.001);
        contour->AddLine(gePoint2(i, 0), gePoint2(i, 1));
        auto* object = new vcCadContour(contour);
        drawing.layers.GetLayer(0)->AddObject(object, true);
        objects.push_back(object);
        // True for i = 500, 1500 and so on to 4500, which slips boxes 0 to 4 in among the contours
        // and makes 5005 objects.
        if (i % 1000 == 500)
            objects.push_back(drawing.objects[static_cast<size_t>(i / 1000)]);
    }
    veEntityGroup group;
    // Added in reverse, so that contours returned in the layer's order would fail the check below.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        group.AddGuid((*it)->GetGuid());
    vdContourGroup contours;
    bool allMarked = true;
    ASSERT_TRUE(veAddGroupContours(group, &drawing.layers, &contours, 0.01, &allMarked));
    ASSERT_EQ(contours.GetCount(), static_cast<int>(objects.size()));
    auto object = objects.rbegin();
    for (const vdContour* c : contours.GetContours()) {
        ASSERT_TRUE(utIsEqualUuid(c->GetUuid(), (*object)->GetGuid()));
        EXPECT_EQ(c->GetStartPoint(), (*object)->GetContour()->GetStartPoint());
        ++object;
    }
    utThreadPool::SetSharedThreadCount(utThreadCount());
}

// Gathering the contours of a big selection moves the running operation's bar every few hundred
// objects, and its Cancel stops the gathering.
TEST(veEntityGroup, GatheringMovesTheRunningOperationsBarAndStopsAtItsCancel)
{
    constexpr int kObjects = 3000;
    Drawing drawing(kObjects);
    veEntityGroup group;
    for (TestBox* box : drawing.objects)
        group.AddGuid(box->GetGuid());
    vdProgress::SetBarMaker(&StepCountingBar::Make);
    StepCountingBar::updates = 0;
    StepCountingBar::cancelAt = -1;
    bool allMarked = true;
    {
        vdProgress progress(L"Pocket");
        const int before = StepCountingBar::updates;
        vdContourGroup contours;
        ASSERT_TRUE(veAddGroupContours(group, &drawing.layers, &contours, 0.01, &allMarked));
        EXPECT_EQ(contours.GetCount(), kObjects);
        // 3000 / 301 is 9 in whole numbers, so at least 8 updates are needed: one for every few
        // hundred objects, with one to spare.
        EXPECT_GE(StepCountingBar::updates - before, kObjects / 301 - 1);
    }
    {
        vdProgress progress(L"Pocket");
        // The count of updates runs on from the first gathering, so the cancel is placed relative
        // to it, three updates further on.
        StepCountingBar::cancelAt = StepCountingBar::updates + 3;
        vdContourGroup contours;
        veAddGroupContours(group, &drawing.layers, &contours, 0.01, &allMarked);
        EXPECT_GT(contours.GetCount(), 0);
        EXPECT_LT(contours.GetCount(), kObjects / 2);
        EXPECT_TRUE(vdProgress::CancelRequested());
    }
    vdProgress::SetBarMaker(nullptr);
}
