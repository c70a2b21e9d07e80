/*
 * Exercises the selection list from single adds and removes up to rules that choose objects from
 * layers and gather their contours. Adding sets an object's selected bit and removing clears it,
 * while attached monitors may refuse an object and are told of what happens. Randomised runs
 * compare the list with plain standard containers that receive the same steps. The rule tests
 * build layers of contours and boxes and check which objects are taken, in what order and with how
 * many change messages.
 */
#include "drawing/vcSelectionList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "drawing/tests/DrawingFixtures.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcSelectionMonitor.h"
#include "geometry/vdContourGroup.h"
#include "geometry/veEntityGroup.h"

namespace {

// Monitor that writes each message with its own name into a log shared with other watchers, so a
// test can check the order between monitors as well as between messages.
struct Watcher : vcSelectionMonitor {
    Watcher(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    bool CanAdd(vcCadObject* o) override { return o != refuse; }
    void ObjectAdded(vcCadObject*) override { log->push_back(name + " added"); }
    void ObjectRemoved(vcCadObject*) override { log->push_back(name + " removed"); }
    void SelectionChanged() override { log->push_back(name + " changed"); }
    void SelectionTransformed() override { log->push_back(name + " transformed"); }
    void SelectionCleared() override { log->push_back(name + " cleared"); }
    void SelectionEdited() override { log->push_back(name + " edited"); }
    std::vector<std::string>* log;
    std::string name;
    // Object that CanAdd turns down. While it is null, each real object is let in.
    vcCadObject* refuse = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

class SelectionTest : public ::testing::Test {
protected:
    // Objects outlive the selection, whose destructor deselects them.
    TestBox a{{0, 0}}, b{{10, 0}}, c{{0, 10}};
    // Members are destroyed in reverse order: the watchers go first and detach, then the
    // selection, then the log they write to. Moving the log below the watchers would break that
    // order.
    Log log;
    vcSelectionList selection;
    Watcher first{&log, "first"};
    Watcher last{&log, "last"};
    void SetUp() override
    {
        ASSERT_TRUE(first.Attach(&selection));
        ASSERT_TRUE(last.Attach(&selection));
        // A monitor that is already attached is turned down, so it can't be told twice of one
        // event.
        ASSERT_FALSE(last.Attach(&selection));
    }
};

TEST_F(SelectionTest, ClearOnAnEmptySelectionStillTellsAndCounts)
{
    selection.Clear();
    // The monitor attached last is told first, and both hear of one event before the next event is
    // sent.
    EXPECT_EQ(log, (Log{"last cleared", "first cleared", "last changed", "first changed"}));
    EXPECT_EQ(selection.GetChangeCounter(), 1);
}

TEST_F(SelectionTest, AddsSelectAndRemovesDeselect)
{
    EXPECT_TRUE(selection.AddTail(&a));
    EXPECT_TRUE(selection.AddHead(&b));
    EXPECT_TRUE(a.IsSelected());
    EXPECT_EQ(selection.ToVector(), (std::vector<vcCadObject*>{&b, &a}));
    EXPECT_EQ(selection.GetChangeCounter(), 2);
    // The end is no place to insert after, so the call fails and c stays out.
    EXPECT_FALSE(selection.InsertAfter(selection.end(), &c));

    log.clear();
    c.SetSelected(true);  // stray bit: cleared although c is not selected
    EXPECT_FALSE(selection.Remove(&c, false));
    EXPECT_FALSE(c.IsSelected());
    EXPECT_TRUE(log.empty());

    // With false as the second argument the removal also sends the change message, after the
    // removed messages.
    EXPECT_TRUE(selection.Remove(&a, false));
    EXPECT_FALSE(a.IsSelected());
    EXPECT_EQ(log, (Log{"last removed", "first removed", "last changed", "first changed"}));
    EXPECT_EQ(selection.RemoveTail(), &b);
    EXPECT_FALSE(b.IsSelected());
    EXPECT_EQ(selection.RemoveHead(), nullptr);
}

TEST_F(SelectionTest, QuietAddThenNotifyChangedSendsOneChange)
{
    // The third argument holds back the change message and the counter, but not the added
    // messages. A caller that adds many objects this way must finish with NotifyChanged, which
    // counts as one change.
    selection.Add(&a, true, true);
    selection.Add(&b, true, true);
    selection.NotifyChanged();
    EXPECT_EQ(log, (Log{"last added", "first added", "last added", "first added", "last changed", "first changed"}));
    EXPECT_EQ(selection.GetChangeCounter(), 1);
}

TEST_F(SelectionTest, AnyMonitorCanKeepAnObjectOut)
{
    first.refuse = &b;
    // The monitors are asked before the object is marked, so a refusal leaves its selected bit
    // clear.
    EXPECT_FALSE(selection.AddTail(&b));
    EXPECT_FALSE(b.IsSelected());
    vcCadObjectList other;
    other.AddTail(&a);
    other.AddTail(&b);
    other.AddTail(&c);
    log.clear();
    // The objects are moved, not copied, and the two that get in cause a single change message.
    EXPECT_TRUE(selection.AddList(&other, true));
    EXPECT_TRUE(other.IsEmpty());  // the refused object is in neither list
    EXPECT_EQ(selection.ToVector(), (std::vector<vcCadObject*>{&a, &c}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "first changed"), 1);
}

TEST_F(SelectionTest, TransformAllKeepsTheCounterAndRefreshesBounds)
{
    selection.AddTail(&a);
    selection.AddTail(&b);
    // Each test box reaches 1 to either side of its centre, so centres at x = 0 and x = 10 span -1
    // to 11. Asking here also means that the bounds have been worked out once before the
    // transform.
    EXPECT_EQ(selection.GetBounds(), geBox2({-1, -1}, {11, 1}));
    const int32_t counter = selection.GetChangeCounter();
    log.clear();
    // Moving the objects does not change which ones are selected, so the counter stands still and
    // only the transformed message goes out. The y range -1 to 1 must become 4 to 6, so bounds
    // kept from the earlier call would be wrong.
    selection.TransformAll(geMatrix3::Translation({0, 5}));
    EXPECT_EQ(selection.GetChangeCounter(), counter);
    EXPECT_EQ(log, (Log{"last transformed", "first transformed"}));
    EXPECT_EQ(selection.GetBounds(), geBox2({-1, 4}, {11, 6}));
    selection.NotifyEdited();
    EXPECT_EQ(log.back(), "first edited");
}

TEST_F(SelectionTest, CommonLayerAnswersForTheFirstObject)
{
    UUID layer;
    // With nothing selected there is no common layer, and the id comes back nil.
    EXPECT_FALSE(selection.GetCommonLayerId(layer));
    EXPECT_TRUE(utIsNilUuid(layer));
    UUID one, two;
    utCreateUuid(one);
    utCreateUuid(two);
    a.SetLayerId(one);
    b.SetLayerId(one);
    c.SetLayerId(two);
    selection.AddTail(&a);
    selection.AddTail(&b);
    EXPECT_TRUE(selection.GetCommonLayerId(layer));
    selection.AddTail(&c);
    // On a mismatch the call returns false but still fills in the first object's layer, so a
    // caller must look at the result before using the id as a common one.
    EXPECT_FALSE(selection.GetCommonLayerId(layer));
    EXPECT_TRUE(utIsEqualUuid(layer, one));

    log.clear();
    // Both objects on the layer leave with their own removed messages, followed by one change for
    // the whole call.
    EXPECT_EQ(selection.RemoveObjectsOnLayer(one), 2);
    EXPECT_EQ(log, (Log{"last removed", "first removed", "last removed", "first removed", "last changed",
                        "first changed"}));
    EXPECT_EQ(selection.RemoveObjectsOnLayer(one), 0);
}

TEST_F(SelectionTest, RemovalsByOperationAndClass)
{
    vcCadObjectGroup group;
    // Makes a the one object that does not support rotating, so the counts below are 1 and only a
    // is dropped.
    a.refused = vcOpRotate;
    selection.AddTail(&a);
    selection.AddTail(&b);
    selection.AddTail(&group);
    EXPECT_FALSE(selection.SupportsOperation(vcOpRotate));
    EXPECT_EQ(selection.CountUnsupported(vcOpRotate), 1);
    EXPECT_EQ(selection.RemoveUnsupported(vcOpRotate), 1);
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(selection.SupportsOperation(vcOpRotate));
    // The group is a local and dies before the fixture's selection does. Its removal here also
    // keeps the selection's destructor from touching a destroyed object.
    EXPECT_EQ(selection.RemoveObjectsOfClass(RUNTIME_CLASS(vcCadObjectGroup)), 1);
    // A null class matches nothing, so b stays selected.
    EXPECT_EQ(selection.RemoveObjectsOfClass(nullptr), 0);
    EXPECT_EQ(selection.ToVector(), std::vector<vcCadObject*>{&b});
}

TEST_F(SelectionTest, HitTestAsksVisibleObjectsFromTheHead)
{
    vcCadView view;
    // Lies exactly on a, so both could answer the query and only their order in the list decides.
    TestBox twin({0, 0});
    selection.AddTail(&a);
    selection.AddTail(&twin);
    vCursorHitQuery query(&view, {0, 0}, 0.5, vCursorHitQuery::nodes);
    ASSERT_TRUE(selection.HitTest(query));
    EXPECT_EQ(query.GetResult()->object, &a);
    // An invisible object is passed over and the next one in the list answers.
    a.SetState(vcStateVisible, false);
    vCursorHitQuery again(&view, {0, 0}, 0.5, vCursorHitQuery::nodes);
    ASSERT_TRUE(selection.HitTest(again));
    EXPECT_EQ(again.GetResult()->object, &twin);
    // The twin is destroyed at the end of this test, before the selection, so it must be taken out
    // first.
    selection.Remove(&twin, true);
}

TEST_F(SelectionTest, ClearingWithoutDeselectingLeavesTheBits)
{
    selection.AddTail(&a);
    // Empties the list but leaves a marked. From here on the list and the bits disagree, and a
    // later Clear reaches only the objects then in the list.
    selection.ClearWithoutDeselecting();
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_TRUE(a.IsSelected());
    selection.AddTail(&b);
    selection.Clear();
    EXPECT_FALSE(b.IsSelected());
}

// Each object's own place answers Find, Contains and "holds a group" at once; whatever the list
// goes through (objects in twice, at the head or the tail, taken out by place, by rule, by the
// base list's own RemoveAll), its answers are those of a walk over the list. Two lists share the
// objects, and one of them is now and then made anew, so an object is often held by both, or
// keeps a place under a list that has gone.
TEST(vcSelectionList, TheIndexAnswersAsAWalkOverTheListWould)
{
    // Declared before the lists, so the objects are still alive when the lists' destructors
    // deselect them.
    std::vector<std::unique_ptr<vcCadObject>> owned;
    for (int i = 0; i < 12; ++i) {
        // Objects 3, 7 and 11 are groups and the other nine are boxes.
        if (i % 4 == 3)
            owned.push_back(std::make_unique<vcCadObjectGroup>());
        else
            owned.push_back(std::make_unique<TestBox>(gePoint2(i, 0)));
    }
    std::unique_ptr<vcSelectionList> lists[2] = {std::make_unique<vcSelectionList>(),
                                                 std::make_unique<vcSelectionList>()};
    std::list<vcCadObject*> models[2];
    // The fixed seed repeats the same sequence on each run, so a step number in a failure message
    // can be reached again.
    std::mt19937 random(107);
    const auto pick = [&] { return owned[random() % owned.size()].get(); };
    const auto isGroup = [](const vcCadObject* o) { return dynamic_cast<const vcCadObjectGroup*>(o) != nullptr; };
    for (int step = 0; step < 6000; ++step) {
        // About one step in four goes to the second list, the rest to the first.
        const int which = random() % 4 == 0 ? 1 : 0;
        vcSelectionList& selection = *lists[which];
        std::list<vcCadObject*>& model = models[which];
        vcCadObject* object = pick();
        switch (random() % 10) {
        case 0: case 1: case 2:
            // The object is added without asking whether it is already in, so duplicates build up.
            // The model takes the same place at the tail.
            selection.Add(object, true, random() % 2);
            model.push_back(object);
            break;
        case 3:
            selection.AddHead(object);
            model.push_front(object);
            break;
        case 4: case 5: {
            // The expected answer is taken before the call changes the list. Remove takes out the
            // first place only, so the model erases the first match and any later one stays.
            const bool in = std::find(model.begin(), model.end(), object) != model.end();
            EXPECT_EQ(selection.Remove(object, random() % 2), in);
            if (in)
                model.erase(std::find(model.begin(), model.end(), object));
            break;
        }
        case 6:
            if (!model.empty()) {
                // A later place of an object that is in twice, or its first.
                const auto at = std::next(model.begin(), random() % model.size());
                // The model and the selection hold the same order here, so a distance in one gives
                // the place in the other. If the first of two places goes, Find must afterwards
                // give the later one; if the later one goes, the first must stand.
                selection.RemoveAt(std::next(selection.begin(), std::distance(model.begin(), at)));
                model.erase(at);
            }
            break;
        case 7:
            if (random() % 4 == 0) {
                // The count is of places, not of different objects: a group that is in twice
                // counts as two.
                EXPECT_EQ(selection.RemoveObjectsOfClass(RUNTIME_CLASS(vcCadObjectGroup)),
                          std::count_if(model.begin(), model.end(), isGroup));
                model.remove_if(isGroup);
            } else if (!model.empty()) {
                EXPECT_EQ(selection.RemoveTail(), model.back());
                model.pop_back();
            }
            break;
        case 8:
            if (random() % 8 == 0) {
                static_cast<vcCadObjectList&>(selection).RemoveAll();
                model.clear();
            }
            break;
        default:
            if (random() % 8 == 0) {
                selection.Clear();
                model.clear();
            } else if (which == 1 && random() % 8 == 0) {
                // The new list is built before the old one is destroyed. The old destructor then
                // runs on objects that the first list may still hold. The selection reference
                // above is dangling after this, so the checks below fetch the lists afresh.
                lists[1] = std::make_unique<vcSelectionList>();
                model.clear();
            }
            break;
        }
        // Both lists are checked after each step, since a change to one must not disturb the
        // answers of the other about a shared object.
        for (int l = 0; l < 2; ++l) {
            const std::list<vcCadObject*>& m = models[l];
            vcSelectionList& list = *lists[l];
            ASSERT_EQ(list.ToVector(), std::vector<vcCadObject*>(m.begin(), m.end())) << "step " << step;
            for (const auto& o : owned) {
                const auto first = std::find(m.begin(), m.end(), o.get());
                ASSERT_EQ(list.Contains(o.get()), first != m.end()) << "step " << step << " list " << l;
                // For an object that is not in the list both searches give the end, so the
                // distances are then the full lengths and must still agree.
                ASSERT_EQ(std::distance(list.begin(), list.Find(o.get())), std::distance(m.begin(), first))
                    << "step " << step << " list " << l;
            }
            ASSERT_EQ(list.HasGroupsOrComponents(), std::any_of(m.begin(), m.end(), isGroup)) << "step " << step;
        }
    }
}

// A large selection keeps its order and count through many objects taken out and put back in
// mixed order, as Shift + box does over a drawing, whichever of them were in twice.
TEST(vcSelectionList, ManyObjectsTakenOutAndPutBackKeepTheOrderTheyWereSelectedIn)
{
    constexpr int kObjects = 5000;
    std::vector<std::unique_ptr<TestBox>> owned;
    for (int i = 0; i < kObjects; ++i)
        owned.push_back(std::make_unique<TestBox>(gePoint2(i, 0)));
    vcSelectionList selection;
    std::vector<vcCadObject*> expected;
    for (const auto& o : owned) {
        selection.Add(o.get(), true, true);
        expected.push_back(o.get());
    }
    // Every third object in twice (once more at the head): its first place is the head's.
    for (int i = 0; i < kObjects; i += 3) {
        // Objects 0, 3, 6 up to 4998 go in again, 1667 of them, which makes 6667 places in all.
        // Each goes in front of the one before, so 4998 ends up at the head.
        selection.AddHead(owned[i].get());
        expected.insert(expected.begin(), owned[i].get());
    }
    std::mt19937 random(2026);
    std::vector<int> order(kObjects);
    for (int i = 0; i < kObjects; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    // Half taken out (each place it has), in random order, then a quarter put back at the tail.
    for (int k = 0; k < kObjects / 2; ++k) {
        vcCadObject* object = owned[order[k]].get();
        // Each call takes out one place, so the loop runs until Remove reports that none is left.
        // An object in twice needs two successful calls and a third that returns false.
        while (selection.Remove(object, true)) {}
        expected.erase(std::remove(expected.begin(), expected.end(), object), expected.end());
        EXPECT_FALSE(object->IsSelected());
        EXPECT_FALSE(selection.Contains(object));
    }
    // The first 1250 of the 2500 removed objects return, once each, even those that had two places
    // before. They follow the untouched objects in the order of this loop.
    for (int k = 0; k < kObjects / 4; ++k) {
        selection.Add(owned[order[k]].get(), true, true);
        expected.push_back(owned[order[k]].get());
    }
    // The adds and removes above were quiet, so this is the one change message for the whole run.
    selection.NotifyChanged();
    ASSERT_EQ(selection.GetCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(selection.ToVector(), expected);
    for (int i = 0; i < kObjects; ++i) {
        const auto first = std::find(expected.begin(), expected.end(), owned[i].get());
        ASSERT_EQ(std::distance(selection.begin(), selection.Find(owned[i].get())), std::distance(expected.begin(), first))
            << "object " << i;
        // The selected bit must agree with the list for each object, including those taken out and
        // put back.
        ASSERT_EQ(owned[i]->IsSelected(), first != expected.end()) << "object " << i;
    }
}

TEST(vcSelectionList, MonitorsAndSelectionForgetEachOther)
{
    Log log;
    // The watcher and the box are declared outside the inner block so that they outlive the
    // selection and can be asked what its destructor did to them.
    Watcher watcher(&log, "w");
    TestBox box;
    {
        vcSelectionList selection;
        EXPECT_FALSE(watcher.Attach(nullptr));
        EXPECT_TRUE(watcher.Attach(&selection));
        EXPECT_EQ(watcher.GetSelection(), &selection);
        {
            Watcher shortLived(&log, "s");
            // This watcher dies while the selection lives. Its destructor must detach it, or the
            // NotifyChanged below would call a destroyed object; the log shows that only the other
            // watcher is told.
            shortLived.Attach(&selection);
        }
        selection.NotifyChanged();
        EXPECT_EQ(log, Log{"w changed"});
        selection.AddTail(&box);
        log.clear();
    }
    // The selection's destructor cleared it (telling the monitor) and let the monitor go.
    EXPECT_EQ(log, (Log{"w cleared", "w changed"}));
    EXPECT_EQ(watcher.GetSelection(), nullptr);
    EXPECT_FALSE(box.IsSelected());
    // Detaching a monitor whose selection has already gone does nothing harmful.
    watcher.Detach();
}

namespace {
// Sets the sheet, adds the object to the layer and hands it back, so a test can create, place and
// keep it in one expression. Sheet 0 is the one the rules below treat as current.
vcCadObject* Put(vcCadLayer* layer, vcCadObject* object, int sheet = 0)
{
    object->SetSheetIndex(sheet);
    layer->AddObject(object, false);
    return object;
}

vcCadLayer* AddLayer(vcCadLayerManager& layers, const wchar_t* name, bool visible, bool locked)
{
    auto* layer = new vcCadLayer(name);
    layer->SetVisible(visible);
    layer->SetLocked(locked);
    // The index -1 puts the layer behind those added before it, so the order of the calls is the
    // layer order the tests expect.
    layers.InsertLayer(layer, -1);
    return layer;
}
}  // namespace

// The rules see only the current sheet's objects on layers a person can pick from.
TEST(SelectionRules, OpenVectorsAreTheOpenAndTheThereAndBackOnPickableLayers)
{
    vcCadLayerManager layers;
    vcCadLayer* plain = AddLayer(layers, L"plain", true, false);
    vcCadObject* open = Put(plain, new vcCadContour(TestLines({{0, 0}, {10, 0}, {10, 10}})));
    // Goes out and returns along the same line. It ends where it began, but the rule still counts
    // it as open.
    vcCadObject* backAgain = Put(plain, new vcCadContour(TestLines({{0, 0}, {10, 0}, {0, 0}})));
    vcCadObject* square = Put(plain, new vcCadContour(TestLines({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})));
    vcCadObject* otherSheet = Put(plain, new vcCadContour(TestLines({{0, 0}, {5, 5}})), 1);
    Put(AddLayer(layers, L"hidden", false, false), new vcCadContour(TestLines({{0, 0}, {5, 5}})));
    Put(AddLayer(layers, L"locked", true, true), new vcCadContour(TestLines({{0, 0}, {5, 5}})));
    Put(layers.GetSystemLayer(true), new vcCadContour(TestLines({{0, 0}, {5, 5}})));

    vcSelectionList selection;
    // The closed square is selected beforehand to show that SelectOpenVectors replaces the
    // selection and clears the bits of what was in it.
    selection.Add(square, true, false);
    selection.SelectOpenVectors(layers);
    EXPECT_EQ(std::vector<vcCadObject*>(selection.begin(), selection.end()), (std::vector<vcCadObject*>{open, backAgain}));
    EXPECT_FALSE(square->IsSelected());
    EXPECT_FALSE(otherSheet->IsSelected());

    // After bits were changed directly the list follows them, in layer order.
    open->SetSelected(false);
    square->SetSelected(true);
    // Rebuilds the list from the bits alone: backAgain still has its bit from the rule above,
    // square has just been given one and open has lost its own.
    selection.GatherSelectedObjects(layers);
    EXPECT_EQ(std::vector<vcCadObject*>(selection.begin(), selection.end()), (std::vector<vcCadObject*>{backAgain, square}));
}

TEST(SelectionRules, ALayersObjectsLeavePicturesOtherSheetsAndLockedLayersOut)
{
    vcCadLayerManager layers;
    vcCadLayer* layer = AddLayer(layers, L"layer", true, false);
    auto* picture = new TestBox({0, 0});
    // Makes this box report itself as a picture, which the layer rule passes over.
    picture->bitmap = true;
    Put(layer, picture);
    vcCadObject* box = Put(layer, new TestBox({5, 5}));
    vcCadObject* already = Put(layer, new TestBox({9, 9}));
    Put(layer, new TestBox({7, 7}), 1);
    vcCadLayer* locked = AddLayer(layers, L"locked", true, true);
    Put(locked, new TestBox({1, 1}));

    vcSelectionList selection;
    // Selected beforehand, this object stays at the head and is not added a second time: the rule
    // adds to the selection and does not replace it.
    selection.Add(already, true, false);
    const int32_t before = selection.GetChangeCounter();
    selection.SelectLayerObjects(layer, 0);
    EXPECT_EQ(std::vector<vcCadObject*>(selection.begin(), selection.end()), (std::vector<vcCadObject*>{already, box}));
    EXPECT_EQ(selection.GetChangeCounter(), before + 1);  // one change, however many came
    // A locked layer and a null layer both add nothing, so the count stays at 2.
    selection.SelectLayerObjects(locked, 0);
    selection.SelectLayerObjects(nullptr, 0);
    EXPECT_EQ(selection.GetCount(), 2);
}

// The contours the machining forms take from vectors: open ones (and there-and-back lines) leave
// when asked, duplicates but one leave when asked, and what left is counted for the messages.
TEST(SelectionContours, AGroupsContoursLoseTheOpenAndTheDuplicatesAsAsked)
{
    vcCadLayerManager layers;
    vcCadLayer* layer = AddLayer(layers, L"layer", true, false);
    const auto square = [] { return TestLines({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}); };
    std::vector<UUID> ids;
    for (vdContour* contour : {square(), square(), TestLines({{20, 0}, {30, 0}, {30, 10}}),
                               TestLines({{40, 0}, {50, 0}, {40, 0}}),
                               TestLines({{60, 0}, {70, 0}, {70, 10}, {60, 10}, {60, 0}})})
        ids.push_back(Put(layer, new vcCadContour(contour))->GetGuid());
    // Same shape as the first two squares. Were it gathered by mistake, the counts below would be
    // one too high.
    Put(layer, new vcCadContour(square()));  // not in the group
    const veEntityGroup vectors(ids);

    // Whether open contours are dropped, the tolerance for duplicates, and the counts expected
    // from the five contours. With both in force 2 open ones and 1 duplicate leave, so 5 - 2 - 1 =
    // 2 remain. A tolerance of 0 turns the duplicate check off, and open ones are counted only
    // when they are dropped.
    struct Case {
        bool dropOpen;
        double duplicates;
        int open, removedDuplicates, left;
    };
    for (const Case& c : {Case{false, 0.0, 0, 0, 5}, Case{true, 0.0, 2, 0, 3}, Case{false, 0.05, 0, 1, 4},
                          Case{true, 0.05, 2, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << c.dropOpen << " " << c.duplicates);
        const vcGatheredContours gathered =
            vcSelectionList::GatherGroupContours(vectors, layers, 0.001, c.dropOpen, c.duplicates);
        EXPECT_EQ(gathered.open, c.open);
        EXPECT_EQ(gathered.duplicates, c.removedDuplicates);
        ASSERT_TRUE(gathered.contours);
        EXPECT_EQ(gathered.contours->GetCount(), c.left);
    }

    // Only open vectors: nothing is left, and all of them are counted.
    const veEntityGroup open(std::vector<UUID>{ids[2], ids[3]});
    const vcGatheredContours none = vcSelectionList::GatherGroupContours(open, layers, 0.001, true, 0.05);
    // When nothing is left the result is a null pointer, not an empty group, so callers must test
    // it before use. The counts are still filled in.
    EXPECT_FALSE(none.contours);
    EXPECT_EQ(none.open, 2);
    EXPECT_FALSE(vcSelectionList::GatherGroupContours(veEntityGroup(), layers, 0.001, true, 0.05).contours);
}

TEST(SelectionContours, TheSelectedObjectsOnVisibleUnlockedLayersGiveTheirContoursInLayerOrder)
{
    vcCadLayerManager layers;
    vcCadLayer* first = AddLayer(layers, L"first", true, false);
    vcCadLayer* hidden = AddLayer(layers, L"hidden", false, false);
    vcCadLayer* locked = AddLayer(layers, L"locked", true, true);
    vcCadLayer* last = AddLayer(layers, L"last", true, false);
    vcSelectionList selection;
    // Nothing is selected yet, so the result is null. The last argument may be null when the
    // caller doesn't need the marks.
    EXPECT_FALSE(selection.GatherContours(layers, 0.001, nullptr));
    vcCadObject* b = Put(last, new vcCadContour(TestLines({{5, 5}, {6, 6}})));
    vcCadObject* a = Put(first, new vcCadContour(TestLines({{0, 0}, {1, 1}})));
    Put(first, new vcCadContour(TestLines({{9, 9}, {8, 8}})));  // not selected
    // b is selected before a, yet a must come out first because its layer comes first. The hidden
    // and the locked objects are selected too but give no contours.
    for (vcCadObject* o : {b, a, Put(hidden, new vcCadContour(TestLines({{2, 2}, {3, 3}}))),
                           Put(locked, new vcCadContour(TestLines({{3, 3}, {4, 4}})))})
        selection.Add(o, true, false);
    for (vcCadObject* o : {a, b})
        o->SetState(vcStateMark20 | vcStateMark40, true);
    bool marked = false;
    // The flag speaks for the gathered objects together: a and b carry both marks. The hidden and
    // locked objects carry neither, and don't spoil the answer.
    std::unique_ptr<vdContourGroup> contours = selection.GatherContours(layers, 0.001, &marked);
    ASSERT_TRUE(contours);
    ASSERT_EQ(contours->GetCount(), 2);
    EXPECT_EQ(contours->GetFirstContour()->GetStartPoint().x, 0.0);  // the first layer's first
    EXPECT_TRUE(marked);
    // One gathered object lacking one of the two marks is enough to turn the answer to false.
    b->SetState(vcStateMark40, false);
    selection.GatherContours(layers, 0.001, &marked);
    EXPECT_FALSE(marked);

    // A selected object of several contours, one of them open, is a mixed one.
    EXPECT_FALSE(vcSelectionList::HasSelectedMixedObject(layers, 0.001));
    auto* mixed = new vcCadObjectGroup;
    mixed->AddObject(new vcCadContour(TestLines({{0, 0}, {10, 0}, {10, 10}, {0, 0}})));
    mixed->AddObject(new vcCadContour(TestLines({{20, 0}, {30, 0}})));
    selection.Add(Put(last, mixed), true, false);
    EXPECT_TRUE(vcSelectionList::HasSelectedMixedObject(layers, 0.001));
}
