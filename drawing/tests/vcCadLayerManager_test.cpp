/*
 * Tests how a layer manager orders its layers, picks the active one, tells its monitors about
 * changes, finds the object under a cursor, and stores and reads a whole drawing. Among ordinary
 * layers and the objects on them, later means nearer the top. Inserting a visible ordinary layer
 * makes it active, and objects with no layer of their own go there unless they are pictures.
 * Layers own the objects added to them; removal hands ownership back to the caller. The storage
 * tests write a filled manager, read it into a new one and write it again, then try old, too new
 * and contradictory data.
 */
#include "drawing/vcCadLayerManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/tests/DrawingFixtures.h"
#include "drawing/vcCadLayerMonitor.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "platform/tests/ArchiveBytes.h"

using namespace archive_bytes;

namespace {

// Writes down every notification as a short text.
struct Recorder : vcCadLayerMonitor {
    // Without a manager the recorder stays unattached until AttachLayerMonitors gives it one.
    explicit Recorder(vcCadLayerManager* manager = nullptr) : vcCadLayerMonitor(manager) {}
    void LayerAdded(vcCadLayer* l) override { log.push_back(L"added " + l->GetName()); }
    // The name is copied into the log at once, so the log outlives the layer. It is read during
    // the call, so the manager must send this while the layer is still alive.
    void LayerRemoved(vcCadLayer* l) override { log.push_back(L"removed " + l->GetName()); }
    void LayerChanged(vcCadLayer* l) override { log.push_back(L"changed " + l->GetName()); }
    void ActiveLayerChanged(vcCadLayer* l) override { log.push_back(L"active " + (l ? l->GetName() : L"none")); }
    void LayersReordered() override { log.push_back(L"reordered"); }
    std::vector<std::wstring> log;
};

// Sets visibility and kind before the layer reaches a manager, because InsertLayer goes by both: a
// bitmap layer is placed at the head, and an invisible layer is not made active. The caller owns
// the result until it is inserted.
vcCadLayer* MakeLayer(const wchar_t* name, bool visible = true, bool bitmap = false)
{
    auto* layer = new vcCadLayer(name);
    layer->SetVisible(visible);
    layer->SetBitmapLayer(bitmap);
    return layer;
}

// Joins the names from head to tail and cuts the last comma off. With no layers size() - 1 wraps
// round to the largest value, which substr takes as everything there is, and the result is empty.
std::wstring Names(const vcCadLayerManager& manager)
{
    std::wstring names;
    for (const vcCadLayer* layer : manager.GetLayers())
        names += layer->GetName() + L",";
    return names.substr(0, names.size() - 1);
}

// Objects that the layers treat as component objects, by their class names.
struct FakeModelPreview : TestBox {
    static const CRuntimeClass cls;
    const CRuntimeClass* GetRuntimeClass() const override { return &cls; }
};
// This name decides how a layer treats the object; the name of the C++ type has no effect.
const CRuntimeClass FakeModelPreview::cls = {"vcCadModelPreview", 1, nullptr, RUNTIME_CLASS(vcCadObject)};
// Differs from the struct above in its class name, which puts it ahead of the model previews on a
// layer.
struct FakeActivePreview : TestBox {
    static const CRuntimeClass cls;
    const CRuntimeClass* GetRuntimeClass() const override { return &cls; }
};
const CRuntimeClass FakeActivePreview::cls = {"vcActiveComponentPreview", 1, nullptr, RUNTIME_CLASS(vcCadObject)};

}  // namespace

TEST(vcCadLayerManager, InsertLayerPlacesByPositionAndKind)
{
    vcCadLayerManager manager;
    manager.InsertLayer(MakeLayer(L"A"), -1);
    manager.InsertLayer(MakeLayer(L"B"), 0);
    manager.InsertLayer(MakeLayer(L"C"), 99);
    // Position -1 means the tail for an ordinary layer but the head for a bitmap layer, and 99,
    // past the end, was taken as the tail. B, A, C becomes Bmp, B, A, C.
    manager.InsertLayer(MakeLayer(L"Bmp", true, true), -1);
    // Positions count over the whole list, bitmap layer included: index 2 falls between B and A,
    // giving Bmp, B, D, A, C. The system layer then goes in at the head.
    manager.InsertLayer(MakeLayer(L"D"), 2);
    manager.GetSystemLayer(true);
    EXPECT_EQ(Names(manager), L",Bmp,B,D,A,C");  // the system layer's name string is not loaded here
    EXPECT_TRUE(manager.GetLayer(0)->IsSystemLayer());
    EXPECT_TRUE(utIsEqualUuid(manager.GetLayer(0)->GetGuid(), vcCadLayerManager::systemLayerId));
    EXPECT_EQ(manager.GetSystemLayer(true), manager.GetLayer(0));
    EXPECT_EQ(manager.GetOrdinaryLayerCount(), 4);
    EXPECT_EQ(manager.GetLayerIndex(manager.GetLayer(3)->GetGuid()), 3);

    vcCadLayer* a = manager.FindLayerByName(L"A");
    // A layer the manager already holds is refused, so it can't end up in the list twice.
    EXPECT_FALSE(manager.InsertLayer(a, 0));
    EXPECT_EQ(manager.FindLayerByName(L"a"), nullptr);
    // An empty name finds nothing, even though the system layer's name is empty here.
    EXPECT_EQ(manager.FindLayerByName(L""), nullptr);
}

TEST(vcCadLayerManager, ActiveLayerIsNeverTheSystemLayer)
{
    vcCadLayerManager manager;
    vcCadLayer* system = manager.GetSystemLayer(true);
    // PeekActiveLayer just looks and makes no layer, so it returns null while the system layer is
    // the one layer there is.
    EXPECT_EQ(manager.PeekActiveLayer(), nullptr);
    // Asked for the system layer, the manager makes an ordinary layer and activates that, which
    // brings the count to two.
    manager.SetActiveLayer(system);
    ASSERT_NE(manager.PeekActiveLayer(), nullptr);
    EXPECT_FALSE(manager.PeekActiveLayer()->IsSystemLayer());
    EXPECT_EQ(manager.GetLayerCount(), 2);

    // Inserting an invisible ordinary layer leaves the active layer alone; a visible one takes over.
    vcCadLayer* first = manager.PeekActiveLayer();
    manager.InsertLayer(MakeLayer(L"Hidden", false), -1);
    EXPECT_EQ(manager.PeekActiveLayer(), first);
    vcCadLayer* shown = MakeLayer(L"Shown");
    manager.InsertLayer(shown, -1);
    EXPECT_EQ(manager.PeekActiveLayer(), shown);
}

TEST(vcCadLayerManager, OnlyABitmapLayerStaysActiveUntilOneIsEnsured)
{
    vcCadLayerManager manager;
    // The bitmap layer is made on first request; later requests return the same one.
    vcCadLayer* bitmap = manager.GetBitmapLayer();
    EXPECT_TRUE(bitmap->IsBitmapLayer());
    EXPECT_EQ(manager.GetBitmapLayer(), bitmap);
    manager.SetActiveLayer(nullptr);
    EXPECT_EQ(manager.PeekActiveLayer(), bitmap);
    // A bitmap layer is not enough for EnsureActiveLayer: it adds an ordinary layer after it, at
    // index 1, and makes that one active.
    manager.EnsureActiveLayer();
    ASSERT_NE(manager.PeekActiveLayer(), bitmap);
    EXPECT_EQ(manager.GetLayerCount(), 2);
    EXPECT_EQ(manager.GetLayer(1), manager.PeekActiveLayer());

    // An invisible ordinary layer is shown rather than a new one made.
    vcCadLayerManager other;
    vcCadLayer* hidden = MakeLayer(L"Hidden", false);
    other.InsertLayer(hidden, -1);
    // Unlike PeekActiveLayer this call may change the drawing in order to return a usable layer.
    EXPECT_EQ(other.GetActiveLayer(), hidden);
    EXPECT_TRUE(hidden->IsVisible());
}

TEST(vcCadLayerManager, MonitorsHearEveryChangeInOrder)
{
    vcCadLayerManager manager;
    Recorder rec(&manager);
    vcCadLayer* a = MakeLayer(L"A");
    manager.InsertLayer(a, -1);
    vcCadLayer* b = MakeLayer(L"B");
    manager.InsertLayer(b, -1);
    b->SetName(L"B2");
    // An empty name is not taken: nothing is logged for it, and the removal below still reports
    // B2.
    b->SetName(L"");
    EXPECT_EQ(rec.log, (std::vector<std::wstring>{L"added A", L"reordered", L"active A", L"added B", L"reordered",
                                                   L"active B", L"changed B2"}));
    rec.log.clear();
    // The active layer is switched before the removal is announced, so a monitor that follows it
    // has already moved to A when it hears that B2 is gone. The removed layer belongs to the
    // caller, here the unique_ptr.
    std::unique_ptr<vcCadLayer> removed(manager.RemoveLayer(b));
    EXPECT_EQ(removed.get(), b);
    EXPECT_EQ(manager.PeekActiveLayer(), a);
    EXPECT_EQ(rec.log, (std::vector<std::wstring>{L"active A", L"removed B2", L"reordered"}));
    // b is still alive in the unique_ptr, but the manager no longer holds it.
    EXPECT_EQ(manager.RemoveLayer(b), nullptr);
}

TEST(vcCadLayerManager, MovingLayersSkipsTheSystemLayer)
{
    vcCadLayerManager manager;
    manager.InsertLayer(MakeLayer(L"A"), -1);
    manager.InsertLayer(MakeLayer(L"B"), -1);
    vcCadLayer* system = manager.GetSystemLayer(true);
    system->SetName(L"S");
    manager.InsertLayer(MakeLayer(L"Bmp", true, true), -1);  // head, before the system layer
    EXPECT_EQ(Names(manager), L"Bmp,S,A,B");
    vcCadLayer* a = manager.FindLayerByName(L"A");
    // A goes past the system layer as if it were not there and lands before Bmp, the next layer
    // that counts: Bmp,S,A,B becomes A,Bmp,S,B.
    EXPECT_TRUE(manager.MoveLayerUp(a));
    EXPECT_EQ(Names(manager), L"A,Bmp,S,B");
    EXPECT_FALSE(manager.MoveLayerUp(a));
    EXPECT_FALSE(manager.MoveLayerUp(system));
    // Bmp goes past both S and B in one move. The bitmap layer is put at the head when inserted,
    // but it is not held there.
    EXPECT_TRUE(manager.MoveLayerDown(manager.FindLayerByName(L"Bmp")));
    EXPECT_EQ(Names(manager), L"A,S,B,Bmp");
    EXPECT_FALSE(manager.MoveLayerDown(manager.FindLayerByName(L"Bmp")));
}

TEST(vcCadLayerManager, MonitorRegistryAttachesLateMonitorsAndDestructionDetaches)
{
    // Made before there is any manager, so the registry is its way to get attached.
    Recorder early;
    auto manager = std::make_unique<vcCadLayerManager>();
    Recorder attached(manager.get());
    EXPECT_EQ(early.GetManager(), nullptr);
    // Attaches the monitors that have no manager yet, then tells both recorders to look at the
    // layer order afresh. The one already attached is not added again, so the count is 2.
    EXPECT_TRUE(AttachLayerMonitors(manager.get()));
    EXPECT_EQ(early.GetManager(), manager.get());
    EXPECT_EQ(early.log, std::vector<std::wstring>{L"reordered"});
    EXPECT_EQ(attached.log, std::vector<std::wstring>{L"reordered"});
    EXPECT_EQ(manager->GetMonitorCount(), 2);
    early.Detach();
    EXPECT_EQ(manager->GetMonitorCount(), 1);
    // A monitor may outlive its manager, because the destructor clears the monitor's pointer. It
    // sends no notification, as the two log entries at the end show: one from each
    // AttachLayerMonitors call.
    manager.reset();
    EXPECT_EQ(attached.GetManager(), nullptr);
    AttachLayerMonitors(nullptr);  // nothing to attach to; everyone still hears
    EXPECT_EQ(attached.log.size(), 2u);
}

// Sets up three layers for the hit and draw tests. The bitmap layer goes to the head although it
// is inserted last, so the order is Bitmaps, Back, Front. The manager owns the layers; the
// pointers kept here are for the tests to reach them.
class LayerHitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        back = MakeLayer(L"Back");
        front = MakeLayer(L"Front");
        bitmaps = MakeLayer(L"Bitmaps", true, true);
        manager.InsertLayer(back, -1);
        manager.InsertLayer(front, -1);
        manager.InsertLayer(bitmaps, -1);
    }
    // Asks for nodes within 0.5 of the point and returns the object hit, or null. The result is
    // read only after HitTest succeeds.
    vcCadObject* Hit(const gePoint2& at)
    {
        vCursorHitQuery query(&view, at, 0.5, vCursorHitQuery::nodes);
        return manager.HitTest(query) ? query.GetResult()->object : nullptr;
    }
    vcCadLayerManager manager;
    vcCadView view;
    vcCadLayer *back, *front, *bitmaps;
};

TEST_F(LayerHitTest, LaterLayersAndObjectsAreOnTopAndTheBitmapLayerComesLast)
{
    auto* under = new TestBox({0, 0});
    auto* over = new TestBox({0, 0});
    auto* onFront = new TestBox({0, 0});
    auto* picture = new TestBox({0, 0});
    auto* lonePicture = new TestBox({5, 5});
    back->AddObject(under, true);
    back->AddObject(over, true);
    front->AddObject(onFront, true);
    bitmaps->AddObject(picture, true);
    bitmaps->AddObject(lonePicture, true);
    // From the top, the candidates at (0, 0) are onFront, over, under and picture. The steps below
    // take the top one away, by locking its layer, hiding the object or hiding the layer, and
    // expect the next in line.
    EXPECT_EQ(Hit({0, 0}), onFront);
    front->SetLocked(true);
    EXPECT_EQ(Hit({0, 0}), over);
    over->SetState(vcStateVisible, false);
    EXPECT_EQ(Hit({0, 0}), under);
    back->SetVisible(false);
    EXPECT_EQ(Hit({0, 0}), picture);
    EXPECT_EQ(Hit({5, 5}), lonePicture);
    bitmaps->SetLocked(true);
    EXPECT_EQ(Hit({5, 5}), nullptr);
}

TEST_F(LayerHitTest, ObjectsOnOtherSheetsAreNeitherHitNorCountedNorDrawn)
{
    auto* here = new TestBox({0, 0});
    auto* there = new TestBox({10, 10});
    back->AddObject(here, true);
    back->AddObject(there, true);
    there->SetSheetIndex(1);
    EXPECT_TRUE(manager.HasObjectsOnOtherSheets());
    EXPECT_EQ(Hit({10, 10}), nullptr);
    geBox2 box;
    // The object on sheet 1 sits at (10, 10) and would stretch the box well past (1, 1) if it were
    // counted.
    manager.GetExtents(box, true);
    EXPECT_EQ(box, geBox2({-1, -1}, {1, 1}));
    back->Draw(&view, vcCadLayer::DrawPass::Unselected);
    EXPECT_EQ(here->draws, 1);
    EXPECT_EQ(there->draws, 0);
}

TEST_F(LayerHitTest, DrawPassesSplitSelectedObjectsAndBitmaps)
{
    auto* plain = new TestBox;
    auto* chosen = new TestBox;
    auto* picture = new TestBox;
    auto* model = new FakeModelPreview;
    auto* hidden = new TestBox;
    picture->bitmap = model->bitmap = true;
    picture->SetSelected(true);
    chosen->SetSelected(true);
    hidden->SetState(vcStateVisible, false);
    // The flag is cleared along with the visible state, so the zero draws expected at the end are
    // for an object with neither.
    hidden->SetFlag(vcFlagDrawAlways, false);
    for (vcCadObject* o : std::vector<vcCadObject*>{plain, chosen, picture, model, hidden})
        back->AddObject(o, true);
    using Pass = vcCadLayer::DrawPass;
    // The counts are not reset between passes and stand for plain, chosen, picture and model. The
    // model goes with the component previews by its class although its bitmap flag is set. The
    // picture is selected, yet it is drawn with the pictures and not again with the selected
    // objects, so after four passes the four have been drawn once each.
    const std::vector<std::pair<Pass, std::vector<int>>> passes = {
        {Pass::ComponentPreviews, {0, 0, 0, 1}}, {Pass::Pictures, {0, 0, 1, 1}},
        {Pass::Unselected, {1, 0, 1, 1}},       {Pass::Selected, {1, 1, 1, 1}}};
    for (const auto& [pass, draws] : passes) {
        back->Draw(&view, pass);
        EXPECT_EQ((std::vector<int>{plain->draws, chosen->draws, picture->draws, model->draws}), draws)
            << static_cast<int>(pass);
    }
    EXPECT_EQ(hidden->draws, 0);
}

TEST_F(LayerHitTest, VectorsUnderAPictureOrAComponentPreviewAreHitFirst)
{
    // A component made from the whole material lies over every vector of the layers below.
    auto* vector = new TestBox({0, 0});
    auto* model = new FakeModelPreview;
    model->bitmap = true;
    auto* picture = new TestBox({0, 0}, 10.0);
    picture->bitmap = true;
    back->AddObject(vector, true);
    front->AddObject(model, true);
    bitmaps->AddObject(picture, true);
    // The model lies on a higher layer, yet the vector wins: bitmap objects get their turn after
    // the vectors, whatever layer those are on.
    EXPECT_EQ(Hit({0, 0}), vector);
    back->SetVisible(false);
    EXPECT_EQ(Hit({0, 0}), model);  // the pictures then, the top one first
    front->SetVisible(false);
    EXPECT_EQ(Hit({0, 0}), picture);
}

TEST(vcCadLayer, ComponentObjectsKeepOneBlockAtTheHead)
{
    vcCadLayer layer(L"L");
    auto* plain1 = new TestBox;
    auto* plain2 = new TestBox;
    auto* model1 = new FakeModelPreview;
    auto* model2 = new FakeModelPreview;
    auto* active = new FakeActivePreview;
    // Model previews go behind the previews already there, not to the tail: after plain1, model1,
    // plain2 and model2 the order is model1, model2, plain1, plain2. The active preview then goes
    // before both models.
    layer.AddObject(plain1, false);
    layer.AddObject(model1, false);
    layer.AddObject(plain2, false);
    layer.AddObject(model2, false);
    layer.InsertObjectOrdered(active, false);
    EXPECT_EQ(layer.GetObjects().ToVector(), (std::vector<vcCadObject*>{active, model1, model2, plain1, plain2}));
    EXPECT_TRUE(utIsEqualUuid(model2->GetLayerId(), layer.GetGuid()));
    // True moves the object one place towards the head, so plain2 changes places with plain1 and
    // the block of previews stays as it was.
    EXPECT_TRUE(layer.MoveObjectInOrder(plain2, true));
    EXPECT_EQ(layer.GetObjects().ToVector(), (std::vector<vcCadObject*>{active, model1, model2, plain2, plain1}));
}

TEST(vcCadLayer, FindsMovesAndRemovesObjects)
{
    vcCadLayerManager manager;
    vcCadLayer* from = MakeLayer(L"From");
    vcCadLayer* to = MakeLayer(L"To");
    manager.InsertLayer(from, -1);
    manager.InsertLayer(to, -1);
    auto* group = new vcCadObjectGroup;
    auto* member = new TestBox;
    group->AddObject(member);
    auto* loose = new TestBox;
    loose->SetLegacyId(12);
    from->AddObject(group, true);
    from->AddObject(loose, true);
    // FindObjectByGuid looks at the objects directly on the layers, FindObjectDeep inside groups
    // as well. GetObjectCount also stays at the top level and counts the group as one.
    EXPECT_EQ(manager.FindObjectByGuid(member->GetGuid()), nullptr);
    EXPECT_EQ(manager.FindObjectDeep(member->GetGuid()), member);
    EXPECT_EQ(manager.FindObjectByLegacyId(12), loose);
    EXPECT_EQ(manager.FindObjectByLegacyId(-1), nullptr);
    EXPECT_EQ(manager.GetObjectCount(), 2);

    auto* after = new TestBox;
    EXPECT_TRUE(from->InsertObjectAfter(after, group->GetGuid(), true));
    EXPECT_EQ(from->GetObjects().ToVector(), (std::vector<vcCadObject*>{group, after, loose}));

    ASSERT_TRUE(manager.SetCurrentSheet(0));
    // Moved objects join the tail of the target layer and take on its id. loose arrives first;
    // group and after follow in the order they had.
    EXPECT_TRUE(from->MoveObjectTo(loose->GetGuid(), to));
    EXPECT_TRUE(utIsEqualUuid(loose->GetLayerId(), to->GetGuid()));
    EXPECT_TRUE(from->MoveObjectsTo(to));
    EXPECT_EQ(from->GetObjectCount(), 0);
    EXPECT_EQ(to->GetObjects().ToVector(), (std::vector<vcCadObject*>{loose, group, after}));

    // The object is taken out but not deleted. The second call finds nothing, and the test has to
    // free the object itself.
    EXPECT_TRUE(manager.RemoveObject(after));
    EXPECT_FALSE(manager.RemoveObject(after));
    delete after;
    // The member sits inside the group and not on a layer, so the list gets the group alone. The
    // list owns it, since no layer does any more.
    std::unique_ptr<vcCadObjectList> removed(manager.RemoveObjectsByGuids({group->GetGuid(), member->GetGuid()}));
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->IsOwning());
    EXPECT_EQ(removed->GetCount(), 1);
    EXPECT_EQ(manager.RemoveObjectsByGuids({}), nullptr);
    std::unique_ptr<vcCadObjectList> found(manager.FindObjectsByGuids({loose->GetGuid()}));
    ASSERT_TRUE(found);
    // The object found is still on its layer, so a list that owned it would delete it from under
    // that layer.
    EXPECT_FALSE(found->IsOwning());
}

// Many objects named out of any layer's order (every other one on each of two layers, the list
// backwards): each is taken out once, in the order named; a UUID named twice or not in the drawing
// takes nothing more.
TEST(vcCadLayerManager, RemovingManyObjectsOutOfOrderTakesEachOnceInTheOrderNamed)
{
    vcCadLayerManager manager;
    vcCadLayer* a = MakeLayer(L"A");
    vcCadLayer* b = MakeLayer(L"B");
    manager.InsertLayer(a, -1);
    manager.InsertLayer(b, -1);
    std::vector<UUID> named;
    for (int i = 0; i < 600; ++i) {
        auto* object = new vcCadObject;
        (i % 2 ? b : a)->AddObject(object, false);
        // Inserting at the front makes the list run backwards, and neighbouring names belong to
        // different layers.
        named.insert(named.begin(), object->GetGuid());
    }
    // The copy lands at index 10 and pushes the original from 20 to 21. The object is therefore
    // expected at place 10 of the result, and index 21 has no object of its own.
    named.insert(named.begin() + 10, named[20]);
    UUID stranger;
    utCreateUuid(stranger);
    named.push_back(stranger);

    std::unique_ptr<vcCadObjectList> removed(manager.RemoveObjectsByGuids(named));
    ASSERT_TRUE(removed);
    ASSERT_EQ(removed->GetCount(), 600);
    EXPECT_EQ(manager.GetObjectCount(), 0);
    size_t i = 0;
    for (const vcCadObject* object : *removed) {
        // From here on the index runs one ahead of the position in the list. It ends at 601, the
        // index of the unknown UUID, which is never compared.
        if (i == 21)
            ++i;  // the second naming of the object named at 10 too
        EXPECT_TRUE(utIsEqualUuid(object->GetGuid(), named[i])) << i;
        ++i;
    }
}

TEST(vcCadLayerManager, AddObjectsSendsEachObjectToItsLayer)
{
    vcCadLayerManager manager;
    vcCadLayer* own = MakeLayer(L"Own");
    vcCadLayer* active = MakeLayer(L"Active");
    manager.InsertLayer(own, -1);
    manager.InsertLayer(active, -1);
    auto* mine = new TestBox;
    // The object now carries the id of Own without being on it; AddObjects goes by that id before
    // it turns to the active layer.
    mine->SetLayer(own);
    auto* stranger = new TestBox;
    auto* picture = new TestBox;
    picture->bitmap = true;
    auto* model = new FakeModelPreview;
    model->bitmap = true;
    mine->SetSheetIndex(2);

    // The list owns the objects until AddObjects hands them to their layers and empties it. Were
    // they left in it, both the list and the layers would delete them.
    vcCadObjectList list(true);
    for (vcCadObject* o : std::vector<vcCadObject*>{mine, stranger, picture, model})
        list.AddTail(o);
    EXPECT_TRUE(manager.AddObjects(&list, true, true));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(own->GetObjects().ToVector(), std::vector<vcCadObject*>{mine});
    EXPECT_EQ(mine->GetSheetIndex(), 2);
    // The model has its bitmap flag set like the picture, but as a component preview it goes to
    // the active layer, and to its head, ahead of stranger.
    EXPECT_EQ(active->GetObjects().ToVector(), (std::vector<vcCadObject*>{model, stranger}));
    vcCadLayer* bitmaps = manager.GetBitmapLayer();
    EXPECT_EQ(bitmaps->GetObjects().ToVector(), std::vector<vcCadObject*>{picture});
    EXPECT_FALSE(manager.AddObjects(&list, true, true));
}

namespace {

// A drawing with every kind of layer, nested groups and three sheets.
void FillDrawing(vcCadLayerManager& manager)
{
    // Builds the sheet manager's stored form by hand: version 1, the layout values, then a count
    // of 3 and the sheets with indexes 0 to 2. Reading it back is how the drawing gets its three
    // sheets.
    const Bytes sheets = Store([](CArchive& ar) {
        ar << int32_t(1);
        gePoint2(0, 0).Serialize(ar);
        ar << 600.0 << 400.0 << 0.0;
        geMatrix3::Identity().Serialize(ar);
        ar << int32_t(3);
        vcCadSheet sheets[3] = {vcCadSheet(0), vcCadSheet(1), vcCadSheet(2)};
        for (const vcCadSheet& sheet : sheets)
            ar.WriteObject(&sheet);
    });
    Load(sheets, [&](CArchive& ar) { manager.GetSheetManager().Serialize(ar); });
    manager.SetSheetLayout({0, 0}, 600, 400);

    vcCadLayer* ordinary = MakeLayer(L"Ordinary");
    ordinary->SetColour(0x00FF00);
    vcCadLayer* hidden = MakeLayer(L"Locked hidden", false);
    hidden->SetLocked(true);
    hidden->SetSnappable(false);
    manager.InsertLayer(ordinary, -1);
    // This layer is invisible and so does not take over from Ordinary as the active layer, which
    // the read drawing is checked for.
    manager.InsertLayer(hidden, -1);
    // The bitmap layer is made at the head and the system layer then goes before it, giving
    // Program, Pictures, Ordinary, Locked hidden.
    manager.GetBitmapLayer()->SetName(L"Pictures");
    manager.GetSystemLayer(true)->SetName(L"Program");

    // A group inside a group, so that storing has to go down more than one level.
    auto* inner = new vcCadObjectGroup;
    inner->AddObject(new vcCadObject);
    inner->AddObject(new vcCadObject);
    auto* outer = new vcCadObjectGroup;
    outer->AddObject(inner);
    outer->AddObject(new vcCadObject);
    outer->SetParameterString(L"Note", L"kept");
    ordinary->AddObject(outer, true);
    auto* onSheet2 = new vcCadObject;
    onSheet2->SetSheetIndex(2);
    ordinary->AddObject(onSheet2, false);
    hidden->AddObject(new vcCadObject, true);
    manager.GetBitmapLayer()->AddObject(new vcCadObject, true);
}

}  // namespace

TEST(vcCadLayerManagerStore, DrawingWritesReadsAndWritesAgainByteForByte)
{
    vcCadLayerManager manager;
    FillDrawing(manager);
    const Bytes first = Store([&](CArchive& ar) { manager.Serialize(ar); });

    vcCadLayerManager read;
    Recorder rec(&read);
    Load(first, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(Names(read), L"Program,Pictures,Ordinary,Locked hidden");
    EXPECT_EQ(read.GetSheetCount(), 3);
    // Counts objects directly on layers: the outer group, the object on sheet 2, and one each on
    // the hidden and the bitmap layer.
    EXPECT_EQ(read.GetObjectCount(), 4);
    EXPECT_EQ(read.PeekActiveLayer(), read.FindLayerByName(L"Ordinary"));
    vcCadLayer* hidden = read.FindLayerByName(L"Locked hidden");
    EXPECT_TRUE(hidden->IsLocked());
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_FALSE(hidden->IsSnappable());
    EXPECT_TRUE(read.GetLayer(0)->IsSystemLayer());
    EXPECT_TRUE(read.GetLayer(1)->IsBitmapLayer());
    EXPECT_EQ(rec.log.front(), L"added Program");

    const Bytes second = Store([&](CArchive& ar) { read.Serialize(ar); });
    // Equal bytes also cover what the checks above do not look at, such as the nested members and
    // the group's parameter string.
    EXPECT_EQ(second, first);
}

TEST(vcCadLayerManagerStore, OldAndNewerVersionsOfLayers)
{
    // A version-1 layer: no visible, bitmap or system bytes; read visible, ordinary.
    UUID id;
    utCreateUuid(id);
    const Bytes v1 = Store([&](CArchive& ar) {
        uint8_t bytes[16];
        utUuidToBytes(id, bytes);
        ar << int32_t(1);
        ar.Write(bytes, 16);
        ar << std::wstring(L"Old") << uint32_t(5) << int32_t(0) << false << true << int32_t(0);
    });
    vcCadLayer layer;
    // Set to the opposite of the expected value, so the check below shows that the read itself
    // turns visibility on.
    layer.SetVisible(false);
    Load(v1, [&](CArchive& ar) { layer.Serialize(ar); });
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_FALSE(layer.IsBitmapLayer());
    EXPECT_FALSE(layer.IsSystemLayer());
    EXPECT_EQ(layer.GetName(), L"Old");
    EXPECT_TRUE(utIsEqualUuid(layer.GetGuid(), id));

    // Pairs each reader with the error text expected from it, which names the class that refused.
    struct Case {
        std::function<void(CArchive&)> read;
        const wchar_t* text;
    } cases[] = {
        {[](CArchive& ar) { vcCadLayer l; l.Serialize(ar); }, L"vcCadLayer::Serialize - wrong version"},
        {[](CArchive& ar) { vcCadLayerManager m; m.Serialize(ar); }, L"vcCadLayerManager::Serialize - wrong version"},
        {[](CArchive& ar) { vcCadSheet s; s.Serialize(ar); }, L"vcCadSheet::Serialize - wrong version"},
        {[](CArchive& ar) { vcCadSheetManager s; s.Serialize(ar); }, L"vcCadSheetManager::Serialize - wrong version"},
    };
    for (const Case& c : cases) {
        try {
            // Version 5 is followed by 200 zero bytes, so the read has data to go on with and must
            // be stopped by the version check, not by the end of the archive.
            Load(Cat({Le32(5), Bytes(200, 0)}), c.read);
            // ADD_FAILURE does not leave the test, so the remaining classes are still tried.
            ADD_FAILURE() << "read a newer version";
        } catch (const PersistError& e) {
            EXPECT_EQ(e.Text(), c.text);
        }
    }

    // Version 1 of the manager has no sheet layout.
    vcCadLayerManager manager;
    // With no layout in the data the manager still reports one sheet.
    Load(Cat({Le32(1), Le32(0)}), [&](CArchive& ar) { manager.Serialize(ar); });
    EXPECT_EQ(manager.GetSheetCount(), 1);
}

TEST(vcCadLayerManagerStore, AnObjectOwnedTwiceIsRefused)
{
    // In one archive: an object on a layer, then a group that claims the same object as a member.
    vcCadLayerManager manager;
    vcCadLayer* layer = MakeLayer(L"L");
    manager.InsertLayer(layer, -1);
    auto* shared = new vcCadObject;
    auto* group = new vcCadObjectGroup;
    layer->AddObject(shared, true);
    layer->AddObject(group, true);
    // The object is now both on the layer and in the group. It was put on the layer first, so by
    // the time the group is written it is already in the archive and the group's claim is a
    // reference back to it.
    group->AddObject(shared);
    const Bytes claimed = Store([&](CArchive& ar) { manager.Serialize(ar); });
    // The double claim is undone as soon as the bytes are written, here and for the second layer
    // below. Otherwise two owners would delete the same object when this manager goes.
    group->RemoveMember(shared);

    // And a layer that claims an object of the layer before it.
    vcCadLayer* second = MakeLayer(L"Second");
    manager.InsertLayer(second, -1);
    // Goes straight to the object list, past the layer's own AddObject, to make a claim while the
    // first layer still holds the object.
    second->GetObjects().AddTail(shared);
    const Bytes twoLayers = Store([&](CArchive& ar) { manager.Serialize(ar); });
    second->GetObjects().RemoveAll();

    for (const Bytes& bytes : {claimed, twoLayers}) {
        // A new manager for each archive, destroyed at the end of the pass, so that freeing a
        // half-read drawing is exercised too.
        vcCadLayerManager read;
        EXPECT_THROW(Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }), CArchiveException);
        // Whatever was read before the refusal belongs to the manager alone.
        EXPECT_LE(read.GetObjectCount(), 2);
    }
}
