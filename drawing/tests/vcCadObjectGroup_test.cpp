/*
 * Checks how lists and groups of drawing objects own, order, query, store and dissolve their
 * members. The list tests use both owning and merely referring lists, while the group tests share
 * a fixture in which one group is nested in another. A result seen on the innermost box c
 * therefore shows that a call on the outer group went down both levels. The last test builds its
 * own nested group from real contours, because the fixture's boxes do not count as contour
 * objects.
 */
#include "drawing/vcCadObjectGroup.h"

#include <gtest/gtest.h>

#include <memory>

#include "drawing/tests/DrawingFixtures.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcRecordingCanvas.h"
#include "geometry/vdContourGroup.h"
#include "platform/tests/ArchiveBytes.h"

using namespace archive_bytes;

namespace {

// Counts deletions, so a test can tell owning from referring.
struct Tracked : TestBox {
    explicit Tracked(int* deleted) : m_deleted(deleted) {}
    ~Tracked() override { ++*m_deleted; }
    int* m_deleted;
};

}  // namespace

TEST(vcCadObjectList, OwningListDeletesItsObjectsAndAReferringOneDoesNot)
{
    int deleted = 0;
    {
        // The inner scope ends both lists before the count is checked; if the referring list
        // deleted too, the count would go past 2.
        vcCadObjectList owning(true);
        owning.AddTail(new Tracked(&deleted));
        owning.AddTail(new Tracked(&deleted));
        vcCadObjectList referring(&owning);
        EXPECT_EQ(referring.GetCount(), 2);
        EXPECT_EQ(referring.GetHead(), owning.GetHead());
    }
    EXPECT_EQ(deleted, 2);
}

TEST(vcCadObjectList, InsertsAtPositionsAndTakesFromOtherLists)
{
    // These objects live on the stack, so the default list must not own them.
    TestBox a, b, c, d;
    vcCadObjectList list;
    list.AddTail(&b);
    list.InsertBefore(list.Find(&b), &a);
    list.InsertAfter(list.end(), &d);  // none: last
    list.InsertAfter(list.Find(&b), &c);
    EXPECT_EQ(list.ToVector(), (std::vector<vcCadObject*>{&a, &b, &c, &d}));

    vcCadObjectList other;
    // The flag true moves the objects instead of sharing them, which leaves the source empty.
    EXPECT_TRUE(other.AddList(&list, true));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(other.GetCount(), 4);
    EXPECT_FALSE(other.AddList(nullptr, false));
}

TEST(vcCadObjectList, SupportsAndClassQueriesAnswerForEveryObject)
{
    vcCadObjectList list;
    // An empty list has no object that could refuse, so every operation is supported, while a
    // search for at least one object of a class finds none.
    EXPECT_TRUE(list.SupportsOperation(vcOpRotate));
    EXPECT_FALSE(list.HasObjectsOfClass(RUNTIME_CLASS(vcCadObject), false));
    TestBox box;
    vcCadObjectGroup group;
    list.AddTail(&box);
    list.AddTail(&group);
    // One refusal decides for the whole list, and one refused bit for the whole mask: rotate with
    // move is denied, move alone passes.
    box.refused = vcOpRotate;
    EXPECT_FALSE(list.SupportsOperation(vcOpRotate | vcOpMove));
    EXPECT_TRUE(list.SupportsOperation(vcOpMove));
    // True asks whether all objects are of the class, false whether at least one is. Derived
    // classes count as matches.
    EXPECT_FALSE(list.HasObjectsOfClass(RUNTIME_CLASS(vcCadObjectGroup), true));
    EXPECT_TRUE(list.HasObjectsOfClass(RUNTIME_CLASS(vcCadObjectGroup), false));
    EXPECT_TRUE(list.HasObjectsOfClass(RUNTIME_CLASS(vcCadObject), true));
}

TEST(vcCadObjectList, StoredNonOwningListIsReadBackOwning)
{
    vcCadObjectList list(false);
    TestBox a;
    vcCadObject b;
    list.AddTail(&b);
    const Bytes stored = Store([&](CArchive& ar) { list.Serialize(ar); });
    // A four-byte version comes first, which puts the owning byte at offset 4.
    EXPECT_EQ(stored[4], 0);  // the owning byte as written
    vcCadObjectList read(false);
    Load(stored, [&](CArchive& ar) { read.Serialize(ar); });
    // Objects made while reading have no other owner, so the list takes them over whatever the
    // stored byte says.
    EXPECT_TRUE(read.IsOwning());
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_TRUE(utIsEqualUuid(read.GetHead()->GetGuid(), b.GetGuid()));

    // The same object twice in one list would be deleted twice: refused.
    const Bytes twice = Store([&](CArchive& ar) {
        ar << int32_t(1) << true << int32_t(2);
        ar.WriteObject(&b);
        ar.WriteObject(&b);
    });
    vcCadObjectList refused;
    EXPECT_THROW(Load(twice, [&](CArchive& ar) { refused.Serialize(ar); }), CArchiveException);
    EXPECT_EQ(refused.GetCount(), 1);  // what was read before the refusal stays owned
    EXPECT_THROW(Load(Cat({Le32(2), {1}, Le32(0)}), [&](CArchive& ar) { refused.Serialize(ar); }), PersistError);
}

// The groups hold the boxes and the inner group; the raw pointers here only refer to them and are
// never deleted by the tests.
class GroupTest : public ::testing::Test {
protected:
    // outer { a, inner { b, c } }
    void SetUp() override
    {
        a = new TestBox({0, 0});
        b = new TestBox({10, 0});
        c = new TestBox({20, 5});
        inner = new vcCadObjectGroup;
        inner->AddObject(b);
        inner->AddObject(c);
        outer.AddObject(a);
        outer.AddObject(inner);
    }
    vcCadObjectGroup outer;
    vcCadObjectGroup* inner;
    TestBox *a, *b, *c;
};

TEST_F(GroupTest, TransformRaisesEveryEditCounterOnceAndRecomputesBounds)
{
    // Each box reaches 1 unit to every side of its position, so a at (0, 0) sets the low corner
    // and c at (20, 5) the high one.
    EXPECT_EQ(outer.GetBounds(), geBox2({-1, -1}, {21, 6}));
    outer.Transform(geMatrix3::Translation({1, 2}));
    EXPECT_EQ(outer.GetEditCount(), 1);
    EXPECT_EQ(inner->GetEditCount(), 1);
    EXPECT_EQ(a->GetEditCount(), 1);
    // Although c sits two levels down, its counter must be 1: the transform reaches it once,
    // through inner.
    EXPECT_EQ(c->GetEditCount(), 1);
    EXPECT_EQ(outer.GetBounds(), geBox2({0, 1}, {22, 8}));
}

TEST_F(GroupTest, HitOnANestedMemberReportsTheOutermostGroup)
{
    vcCadView view;
    // The cursor is 0.1 from the position of c, inside the 0.5 tolerance. The hit is found through
    // inner, yet the result names outer.
    vCursorHitQuery query(&view, {20.1, 5}, 0.5, vCursorHitQuery::nodes);
    ASSERT_TRUE(outer.HitTest(query));
    EXPECT_EQ(query.GetResult()->object, &outer);
    vCursorHitQuery miss(&view, {5, 5}, 0.5, vCursorHitQuery::nodes);
    EXPECT_FALSE(outer.HitTest(miss));
    EXPECT_EQ(miss.GetResult(), nullptr);
}

TEST_F(GroupTest, MarksAndSheetsReachEveryMember)
{
    outer.SetState40(true);
    EXPECT_TRUE(outer.TestState40());
    c->SetState40(false);
    EXPECT_FALSE(outer.TestState40());
    EXPECT_TRUE(outer.TestState(vcStateMark40));  // the group's own bit is not asked
    EXPECT_TRUE(vcCadObjectGroup().TestState20());

    outer.SetSheetIndex(2);
    EXPECT_EQ(c->GetSheetIndex(), 2);
    EXPECT_EQ(outer.FindMember(c->GetGuid()), c);
    EXPECT_EQ(outer.FindMember(outer.GetGuid()), nullptr);

    std::vector<UUID> flat, top;
    // With true, nested groups are replaced by their members, giving a, b, c; with false only the
    // direct members a and inner are listed.
    outer.CollectObjects(flat, true);
    outer.CollectObjects(top, false);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_TRUE(utIsEqualUuid(flat[2], c->GetGuid()));
    ASSERT_EQ(top.size(), 2u);
    EXPECT_TRUE(utIsEqualUuid(top[1], inner->GetGuid()));
}

TEST_F(GroupTest, CloneAndNewGuidRenewEveryIdentity)
{
    const UUID before = c->GetGuid();
    std::unique_ptr<vcCadObjectGroup> copy(static_cast<vcCadObjectGroup*>(outer.Clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetCount(), 2);
    EXPECT_EQ(copy->FindMember(before), nullptr);
    outer.NewGuid();
    EXPECT_FALSE(utIsEqualUuid(c->GetGuid(), before));

    // One member without a copy makes the whole Clone fail, so no partial group is returned.
    outer.AddObject(new vcCadObject);  // cannot be copied
    EXPECT_EQ(outer.Clone(), nullptr);
}

TEST_F(GroupTest, CrossingBoxAsksMembersAndContoursAreGathered)
{
    vcCadView view;
    // This box holds c, which spans (19, 4) to (21, 6), but neither a nor b. Without crossing the
    // whole group must fit; with crossing one member is enough.
    const geBox2 aroundC({19, 4}, {21.5, 6.5});
    EXPECT_FALSE(outer.IsInBox(aroundC, false, &view));
    EXPECT_TRUE(outer.IsInBox(aroundC, true, &view));
    EXPECT_TRUE(outer.IsInBox(geBox2({-5, -5}, {30, 30}), false, &view));

    vdContourGroup contours;
    bool allMarked = true;
    EXPECT_TRUE(outer.AppendContours(contours, 0.01, &allMarked));
    EXPECT_EQ(contours.GetCount(), 3);
}

TEST_F(GroupTest, DrawingUsesTheOutermostGroupsPen)
{
    vcCadView view;
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    vcCadLayer layer(L"L");
    layer.SetColour(0x0000FF);
    outer.SetSelected(true);
    outer.Draw(&view, &layer, nullptr);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(c->draws, 1);
    // The highlight colour, made solid.
    EXPECT_EQ(view.GetPenColour(), vcRGB(255, 0, 255));
    EXPECT_FALSE(view.IsPenDotted());

    outer.DrawTransformed(&view, geMatrix3::Translation({5, 0}), 0x646464);
    EXPECT_EQ(c->transformedDraws, 1);
    EXPECT_EQ(view.GetPenColour(), 0x646464u);
}

TEST_F(GroupTest, SnapAnswersOnlyForContourGroups)
{
    vdSnapPoint answer;
    // Test boxes are not contour objects, so the group offers no snap point.
    EXPECT_FALSE(outer.IsContoursOnly());
    EXPECT_FALSE(outer.GetSnapPoint({0, 0}, 1.0, true, true, true, true, answer));
    EXPECT_FALSE(vcCadObjectGroup().IsContoursOnly());
}

TEST_F(GroupTest, UngroupPlacesMembersOnLayersAndDeletesInnerGroups)
{
    vcCadLayerManager manager;
    auto* target = new vcCadLayer(L"Target");
    auto* own = new vcCadLayer(L"Own");
    manager.InsertLayer(target, -1);
    manager.InsertLayer(own, -1);
    // The layer starts hidden so that the test can see Ungroup show it once b lands there.
    own->SetVisible(false);
    b->SetLayer(own);

    vcCadObjectList placed;
    // Members a and c name no layer and go to the target, while b keeps its own. The list of
    // placed objects follows member order, with inner replaced by its contents.
    ASSERT_TRUE(outer.Ungroup(target, true, true, &placed));
    EXPECT_EQ(outer.GetCount(), 0);
    EXPECT_EQ(placed.ToVector(), (std::vector<vcCadObject*>{a, b, c}));
    EXPECT_EQ(target->GetObjects().ToVector(), (std::vector<vcCadObject*>{a, c}));
    EXPECT_EQ(own->GetObjects().ToVector(), (std::vector<vcCadObject*>{b}));
    EXPECT_TRUE(own->IsVisible());
    EXPECT_TRUE(utIsEqualUuid(c->GetLayerId(), target->GetGuid()));
}

TEST_F(GroupTest, StoredGroupRoundTripsAndRefusesToHoldItself)
{
    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&outer); });
    Load(stored, [&](CArchive& ar) {
        std::unique_ptr<vcCadObjectGroup> read(
            static_cast<vcCadObjectGroup*>(ar.ReadObject(RUNTIME_CLASS(vcCadObjectGroup))));
        ASSERT_EQ(read->GetCount(), 2);
        EXPECT_NE(read->FindMember(c->GetGuid()), nullptr);
        EXPECT_EQ(Store([&](CArchive& out) { out.WriteObject(read.get()); }), stored);
    });

    // A group whose member is a reference back to the group itself.
    vcCadObjectGroup self;
    const Bytes loop = Store([&](CArchive& ar) {
        ar.WriteClass(RUNTIME_CLASS(vcCadObjectGroup));  // index 1
        self.vcCadObject::Serialize(ar);                 // the group is object index 2
        // Version 1, one member, then tag 2, which points back at the group still being read.
        ar << int32_t(1) << int32_t(1) << uint16_t(2);
    });
    EXPECT_THROW(Load(loop, [&](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(vcCadObject)); }),
                 CArchiveException);
    try {
        // The kept bytes are 6 of class record header, 16 of class name and 66 of base object
        // data. The group's own version comes next and is replaced by 2.
        Load(Cat({Bytes(stored.begin(), stored.begin() + 6 + 16 + 66), Le32(2)}),
             [&](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(vcCadObject)); });
        FAIL() << "version 2 group was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"vcCadObjectGroup::Serialize - wrong version");
    }
}

TEST(vcCadObjectGroup, TabsOnContourMembersAtAnyDepth)
{
    auto contour = [](double y) {
        auto* c = new vdContour(-1, 0.001);
        c->AddLine(gePoint2(0, y), gePoint2(300, y));
        return new vcCadContour(c);
    };
    vcCadObjectGroup outer;
    auto* inner = new vcCadObjectGroup;
    vcCadContour* a = contour(0);
    vcCadContour* b = contour(10);
    outer.AddObject(a);
    inner->AddObject(b);
    inner->AddObject(new vcCadContour);  // no geometry: gets no tabs
    outer.AddObject(inner);
    outer.AddObject(new TestBox({0, 0}));
    EXPECT_FALSE(outer.IsContoursOnly());
    EXPECT_EQ(vcCadObjectGroup().CountTabs(), 0);

    EXPECT_EQ(outer.AddEvenlySpacedTabs(100, 2, 0, false), 2);
    EXPECT_EQ(a->GetTabCount(), 3);
    EXPECT_EQ(b->GetTabCount(), 3);
    EXPECT_EQ(outer.CountTabs(), 6);
    b->AddTab({5, 10});
    EXPECT_EQ(outer.CountTabs(), 7);
    // Spacing 0 removes the tabs, the one placed by hand included.
    EXPECT_EQ(outer.AddEvenlySpacedTabs(0, 0, 0, false), 2);
    EXPECT_EQ(outer.CountTabs(), 0);

    vcCadObject* empty = inner->GetMembers().back();
    // Removing a member hands it back to the caller, who must delete it.
    inner->RemoveMember(empty);
    delete empty;
    EXPECT_TRUE(inner->IsContoursOnly());
}
