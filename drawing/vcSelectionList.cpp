/*
 * Keeps the selected objects in a linked list with an index beside it, so that looking one up
 * needs no walk. An object's place is stored in the object under this list's key, or in m_shared
 * while another live list holds it. Add asks the monitors, syncs the index, lists and indexes the
 * object, sets its selected bit, drops the cached bounds and then notifies; removal takes the same
 * pieces back. SyncIndex has to run before the index is used or changed, since it rebuilds an
 * index whose counts no longer match the list. The later methods fill the selection by rule or
 * collect tabs and contours.
 */
#include "drawing/vcSelectionList.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcObjectWalk.h"
#include "drawing/vcSelectionMonitor.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "geometry/veEntityGroup.h"

namespace {
// The keys of the selection lists alive: an object's place under a key no list has any more is
// free to take.
std::mutex g_keysLock;
std::vector<uint32_t> g_liveKeys;
// Key 0 is never handed out, because PlaceFor reads it as a place that no list has taken.
uint32_t g_lastKey = 0;

uint32_t TakeKey()
{
    std::lock_guard<std::mutex> lock(g_keysLock);
    // When the counter wraps from 4294967295 to 0, the second increment moves it on to 1.
    if (++g_lastKey == 0)
        ++g_lastKey;
    g_liveKeys.push_back(g_lastKey);
    return g_lastKey;
}

void RetireKey(uint32_t key)
{
    std::lock_guard<std::mutex> lock(g_keysLock);
    g_liveKeys.erase(std::remove(g_liveKeys.begin(), g_liveKeys.end(), key), g_liveKeys.end());
}

bool IsLiveKey(uint32_t key)
{
    std::lock_guard<std::mutex> lock(g_keysLock);
    return std::find(g_liveKeys.begin(), g_liveKeys.end(), key) != g_liveKeys.end();
}
}  // namespace

vcSelectionList::vcSelectionList() : vcCadObjectList(false), m_key(TakeKey()) {}

vcSelectionList::~vcSelectionList()
{
    // Clear runs while the key is live and the monitors are attached, so they still hear
    // SelectionCleared. It may also change m_key by syncing, which is why the key is retired after
    // it.
    Clear();
    RetireKey(m_key);
    while (!m_monitors.empty()) {
        vcSelectionMonitor* monitor = m_monitors.front();
        m_monitors.pop_front();
        // The monitor outlives its list here, and nulling the pointer keeps it from reaching a
        // destroyed selection.
        monitor->m_selection = nullptr;
    }
}

// Monitors must not attach or detach from a notification; a copy keeps a slip harmless. A few are
// copied on the stack: this runs for every object added or taken out.
template <typename Fn>
bool vcSelectionList::AllMonitors(Fn fn)
{
    constexpr std::size_t kOnStack = 8;
    // Eight monitors still fit the array, a ninth moves the copy to the heap. Both ways stop at
    // the first monitor that answers false.
    if (m_monitors.size() > kOnStack) {
        for (vcSelectionMonitor* monitor : std::vector<vcSelectionMonitor*>(m_monitors.begin(), m_monitors.end()))
            if (!fn(monitor))
                return false;
        return true;
    }
    vcSelectionMonitor* copy[kOnStack];
    const auto last = std::copy(m_monitors.begin(), m_monitors.end(), copy);
    return std::all_of(copy, last, fn);
}

template <typename Fn>
void vcSelectionList::ForEachMonitor(Fn fn)
{
    if (!m_monitors.empty())
        AllMonitors([&fn](vcSelectionMonitor* monitor) {
            // The answer is fixed at true, so a notification reaches every monitor and none can
            // cut it short.
            fn(monitor);
            return true;
        });
}

bool vcSelectionList::MonitorsAccept(vcCadObject* object)
{
    // One refusal is enough to keep the object out. Without monitors every object is accepted.
    return m_monitors.empty() || AllMonitors([object](vcSelectionMonitor* monitor) { return monitor->CanAdd(object); });
}

void vcSelectionList::SendChanged()
{
    // The counter goes up first, so a monitor that reads it during the notification sees the new
    // value.
    ++m_changeCounter;
    ForEachMonitor([](vcSelectionMonitor* m) { m->SelectionChanged(); });
}

bool vcSelectionList::IsGroupOrComponent(const vcCadObject* object)
{
    // Asked for every object added or taken out; the answer follows the object's type, and a
    // selection is mostly of one or a few types.
    thread_local const std::type_info* lastType = nullptr;
    thread_local bool lastAnswer = false;
    const std::type_info& type = typeid(*object);
    // Comparing addresses can only err towards a miss, which costs the casts again but never gives
    // a wrong answer. The object must not be null, because typeid would throw.
    if (&type != lastType) {
        lastAnswer = dynamic_cast<const vcCadObjectGroup*>(object) || IsComponentObject(object);
        lastType = &type;
    }
    return lastAnswer;
}

vcSelectionList::Place* vcSelectionList::PlaceOf(const vcCadObject* object) const
{
    // The list only reads and writes the place; the object stays as it is.
    Place& own = const_cast<vcCadObject*>(object)->m_selectionPlace;
    // The place in the object counts only under this list's key and with a count above 0. A place
    // left by another list, or by an earlier key of this one, reads as not found here unless
    // m_shared has the object.
    if (own.key == m_key && own.count > 0)
        return &own;
    if (m_shared.empty())
        return nullptr;
    auto it = m_shared.find(object);
    return it == m_shared.end() ? nullptr : &it->second;
}

vcSelectionList::Place& vcSelectionList::PlaceFor(vcCadObject* object)
{
    // The map is searched first so that an object indexed there stays there, even after the other
    // list lets it go. Otherwise its count would be split between two places.
    if (!m_shared.empty())
        if (auto it = m_shared.find(object); it != m_shared.end())
            return it->second;
    Place& own = object->m_selectionPlace;
    // The object's own place can be used if it is already ours, was never taken, has run down to 0
    // or belongs to a list that is gone. Only a place that another live list is counting in sends
    // the object to the map.
    if (own.key == m_key || own.key == 0 || own.count == 0 || !IsLiveKey(own.key)) {
        if (own.key != m_key)
            own = Place{m_key, 0, {}};
        return own;
    }
    return m_shared[object];  // another list holds it
}

void vcSelectionList::IndexAdded(Position position, bool atHead)
{
    Place& place = PlaceFor(*position);
    // The first place must be the one nearest the head. A second copy added at the tail raises the
    // count to 2 and leaves it alone, while one added at the head replaces it.
    if (place.count++ == 0 || atHead)
        place.first = position;
    ++m_indexed;
    if (IsGroupOrComponent(*position))
        ++m_groupPlaces;
}

// Before the place is erased from the list.
void vcSelectionList::IndexRemoving(Position position)
{
    vcCadObject* object = *position;
    Place* place = PlaceOf(object);
    if (!place)
        return;  // out of step: SyncIndex builds it again
    --m_indexed;
    if (IsGroupOrComponent(object))
        --m_groupPlaces;
    // At 0 a map entry is erased, but a place in the object just stays with count 0, which
    // PlaceFor treats as free. If copies remain and the first one leaves, the next is searched for
    // from there on, so only an object listed more than once costs a walk.
    if (--place->count == 0) {
        if (place != &object->m_selectionPlace)
            m_shared.erase(object);
    } else if (place->first == position) {
        place->first = std::find(std::next(position), m_objects.end(), object);
    }
}

void vcSelectionList::SyncIndex() const
{
    // Only the counts are compared, so a change to the base list is noticed by the size it leaves.
    // More map entries than indexed places also force a rebuild.
    if (m_indexed == m_objects.size() && m_shared.size() <= m_indexed)
        return;
    // The places kept under the old key are left behind; the new key reads none of them.
    auto* self = const_cast<vcSelectionList*>(this);
    RetireKey(m_key);
    m_key = TakeKey();
    m_shared.clear();
    m_indexed = 0;
    m_groupPlaces = 0;
    // Walking from the head with atHead false makes the first copy met the first place.
    for (auto it = self->m_objects.begin(); it != self->m_objects.end(); ++it)
        self->IndexAdded(it, false);
}

vcSelectionList::Position vcSelectionList::Find(const vcCadObject* object)
{
    SyncIndex();
    const Place* place = PlaceOf(object);
    return place ? place->first : m_objects.end();
}

bool vcSelectionList::Contains(const vcCadObject* object) const
{
    SyncIndex();
    return PlaceOf(object) != nullptr;
}

bool vcSelectionList::HasGroupsOrComponents() const
{
    SyncIndex();
    return m_groupPlaces > 0;
}

bool vcSelectionList::Add(vcCadObject* object, bool atTail, bool quiet)
{
    if (!object || !MonitorsAccept(object))
        return false;
    // This must come before the push. Afterwards the list would be one longer than the index, the
    // rebuild would count the new object, and IndexAdded would count it again.
    SyncIndex();
    if (atTail) {
        m_objects.push_back(object);
        IndexAdded(std::prev(m_objects.end()), false);
    } else {
        m_objects.push_front(object);
        IndexAdded(m_objects.begin(), true);
    }
    object->SetSelected(true);
    m_bounds.Reset();
    ForEachMonitor([object](vcSelectionMonitor* m) { m->ObjectAdded(object); });
    // A quiet add holds back only SelectionChanged and the counter; ObjectAdded has been sent
    // already.
    if (!quiet)
        SendChanged();
    return true;
}

bool vcSelectionList::AddList(vcCadObjectList* other, bool take)
{
    if (!other || other == this)
        return false;
    SyncIndex();
    for (vcCadObject* object : other->ToVector()) {
        // The object is taken out before it is added here, because leaving another selection
        // clears its selected bit, which is set again below. ToVector gives the loop a list of its
        // own, so these removals don't disturb it.
        if (take)
            other->RemoveAt(other->Find(object));
        if (!MonitorsAccept(object))
            continue;
        m_objects.push_back(object);
        IndexAdded(std::prev(m_objects.end()), false);
        object->SetSelected(true);
        ForEachMonitor([object](vcSelectionMonitor* m) { m->ObjectAdded(object); });
    }
    m_bounds.Reset();
    // The whole list is reported with one SelectionChanged, also when it was empty or every object
    // was refused.
    SendChanged();
    return true;
}

bool vcSelectionList::Remove(vcCadObject* object, bool quiet)
{
    if (!object)
        return false;
    // The bit is cleared before the lookup, so an object that is not in the list loses it too,
    // although the answer is false.
    object->SetSelected(false);
    auto it = Find(object);
    if (it == m_objects.end())
        return false;
    IndexRemoving(it);
    m_objects.erase(it);
    m_bounds.Reset();
    ForEachMonitor([object](vcSelectionMonitor* m) { m->ObjectRemoved(object); });
    if (!quiet)
        SendChanged();
    return true;
}

void vcSelectionList::RemoveAt(Position position)
{
    if (position == m_objects.end())
        return;
    vcCadObject* object = *position;
    // A rebuild touches the index and not m_objects, so the caller's position stays valid.
    SyncIndex();
    IndexRemoving(position);
    m_objects.erase(position);
    object->SetSelected(false);
    m_bounds.Reset();
    ForEachMonitor([object](vcSelectionMonitor* m) { m->ObjectRemoved(object); });
    SendChanged();
}

vcCadObject* vcSelectionList::RemoveHead()
{
    if (m_objects.empty())
        return nullptr;
    vcCadObject* object = m_objects.front();
    RemoveAt(m_objects.begin());
    return object;
}

vcCadObject* vcSelectionList::RemoveTail()
{
    if (m_objects.empty())
        return nullptr;
    vcCadObject* object = m_objects.back();
    RemoveAt(std::prev(m_objects.end()));
    return object;
}

template <typename Pred>
int vcSelectionList::RemoveWhere(Pred pred)
{
    int removed = 0;
    SyncIndex();
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        vcCadObject* object = *it;
        if (!pred(object)) {
            ++it;
            continue;
        }
        object->SetSelected(false);
        // The monitors hear of the object while it is still in the list, unlike in Remove and
        // RemoveAt, where it has gone by then. SelectionChanged follows once at the end, and not
        // at all when nothing matched.
        ForEachMonitor([object](vcSelectionMonitor* m) { m->ObjectRemoved(object); });
        IndexRemoving(it);
        it = m_objects.erase(it);
        ++removed;
    }
    if (removed > 0) {
        m_bounds.Reset();
        SendChanged();
    }
    return removed;
}

int vcSelectionList::RemoveUnsupported(uint32_t mask)
{
    return RemoveWhere([mask](const vcCadObject* o) { return !o->SupportsOperation(mask); });
}

int vcSelectionList::RemoveObjectsOfClass(const CRuntimeClass* cls)
{
    if (!cls)
        return 0;
    return RemoveWhere([cls](const vcCadObject* o) { return o->IsKindOf(cls); });
}

int vcSelectionList::RemoveObjectsOnLayer(const UUID& layerId)
{
    return RemoveWhere([&layerId](const vcCadObject* o) { return utIsEqualUuid(o->GetLayerId(), layerId); });
}

void vcSelectionList::Clear()
{
    Empty(true);
}

void vcSelectionList::ClearWithoutDeselecting()
{
    Empty(false);
}

void vcSelectionList::Empty(bool deselect)
{
    SyncIndex();
    vcForEachObjectAhead(m_objects.begin(), m_objects.end(), [this, deselect](vcCadObject* object) {
        if (deselect)
            object->SetSelected(false);
        // A place under another key belongs to another list and must survive; this list's own
        // record of such an object goes with m_shared below.
        if (object->m_selectionPlace.key == m_key)
            object->m_selectionPlace = Place{};
    });
    m_objects.clear();
    m_shared.clear();
    m_indexed = 0;
    m_groupPlaces = 0;
    m_bounds.Reset();
    ForEachMonitor([](vcSelectionMonitor* m) { m->SelectionCleared(); });
    // This is sent even if the list was empty already, so each clear raises the change counter.
    SendChanged();
}

geBox2 vcSelectionList::GetBounds()
{
    // An empty box stands for bounds not worked out yet. The union is then kept until something
    // resets it, so editing a selected object in place calls for InvalidateBounds.
    if (m_bounds.IsEmpty())
        for (vcCadObject* object : m_objects)
            m_bounds.AddBox(object->GetBounds());
    return m_bounds;
}

bool vcSelectionList::HitTest(vCursorHitQuery& query)
{
    for (vcCadObject* object : m_objects)
        if (object->IsVisible() && object->HitTest(query))
            return true;
    return false;
}

int vcSelectionList::CountUnsupported(uint32_t mask) const
{
    return static_cast<int>(std::count_if(m_objects.begin(), m_objects.end(),
                                          [mask](const vcCadObject* o) { return !o->SupportsOperation(mask); }));
}

bool vcSelectionList::GetCommonLayerId(UUID& layerId) const
{
    if (m_objects.empty()) {
        utCreateNilUuid(layerId);
        return false;
    }
    layerId = m_objects.front()->GetLayerId();
    // With objects on several layers the answer is false, but layerId keeps the first object's
    // layer. Only an empty selection sets it to nil.
    for (const vcCadObject* object : m_objects)
        if (!utIsEqualUuid(object->GetLayerId(), layerId))
            return false;
    return true;
}

void vcSelectionList::TransformAll(const geMatrix3& m)
{
    m_bounds.Reset();
    for (vcCadObject* object : m_objects)
        object->Transform(m);
    // A move is reported by SelectionTransformed alone. The change counter stays as it is, since
    // membership did not change.
    ForEachMonitor([](vcSelectionMonitor* monitor) { monitor->SelectionTransformed(); });
}

void vcSelectionList::NotifyChanged()
{
    SendChanged();
}

void vcSelectionList::NotifyEdited()
{
    ForEachMonitor([](vcSelectionMonitor* m) { m->SelectionEdited(); });
}

bool vcSelectionList::AddMonitor(vcSelectionMonitor* monitor)
{
    if (!monitor || std::find(m_monitors.begin(), m_monitors.end(), monitor) != m_monitors.end())
        return false;
    // A monitor watches one selection at a time, so it leaves its old one first. It then goes to
    // the front, which means the newest monitor is asked and told first.
    if (monitor->m_selection && monitor->m_selection != this)
        monitor->m_selection->RemoveMonitor(monitor);
    m_monitors.push_front(monitor);
    monitor->m_selection = this;
    return true;
}

bool vcSelectionList::RemoveMonitor(vcSelectionMonitor* monitor)
{
    auto it = std::find(m_monitors.begin(), m_monitors.end(), monitor);
    if (it == m_monitors.end())
        return false;
    m_monitors.erase(it);
    monitor->m_selection = nullptr;
    return true;
}

namespace {
// Open, or closed by two spans that enclose nothing: a line drawn there and back.
bool IsOpenVector(vcCadObject* object)
{
    auto* contour = dynamic_cast<vcCadContour*>(object);
    const vdContour* c = contour ? contour->GetContour() : nullptr;
    if (!c)
        return false;
    // A line drawn there and back has two spans and area 0, so it counts as open. Two spans that
    // enclose 0.5 stay closed, and so does any closed contour of three spans or more.
    return !c->IsClosed() || (c->GetSpanCount() == 2 && std::abs(c->GetSignedArea()) < 1e-6);
}

bool IsSelectableLayer(const vcCadLayer* layer)
{
    return layer->IsVisible() && !layer->IsLocked() && !layer->IsSystemLayer();
}
}  // namespace

void vcSelectionList::SelectOpenVectors(const vcCadLayerManager& layers)
{
    Clear();
    const int sheet = layers.GetCurrentSheet();
    for (vcCadLayer* layer : layers.GetLayers()) {
        if (!IsSelectableLayer(layer))
            continue;
        for (vcCadObject* object : layer->GetObjects())
            if (object->GetSheetIndex() == sheet && IsOpenVector(object))
                Add(object, true, false);
    }
}

void vcSelectionList::SelectLayerObjects(const vcCadLayer* layer, int sheet)
{
    if (layer && layer->IsVisible() && !layer->IsLocked()) {
        // The selection is not cleared, so these objects join what is selected already. Add does
        // not look for duplicates, and the IsSelected test is what keeps an object from going in
        // twice.
        for (vcCadObject* object : layer->GetObjects())
            if (object->GetSheetIndex() == sheet && !object->IsBitmapObject() &&
                !vcIsOfClassNamed(object, "vcCadToolpathOutline") && !object->IsSelected())
                Add(object, true, true);
    }
    // This is sent for a null, hidden or locked layer too, even though nothing was added.
    NotifyChanged();
}

void vcSelectionList::GatherSelectedObjects(const vcCadLayerManager& layers)
{
    // Clear would wipe the very bits that the loop is about to read. Hidden and locked layers are
    // searched as well.
    ClearWithoutDeselecting();
    for (vcCadLayer* layer : layers.GetLayers())
        for (vcCadObject* object : layer->GetObjects())
            if (object->IsSelected())
                Add(object, true, false);
}

bool vcSelectionList::HasTabs() const
{
    for (auto* object : *this) {
        if (auto* contour = dynamic_cast<vcCadContour*>(object); contour && contour->GetTabCount() > 0)
            return true;
        if (auto* group = dynamic_cast<vcCadObjectGroup*>(object); group && group->CountTabs() > 0)
            return true;
    }
    return false;
}

int vcSelectionList::AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool firstAtStart, int& without)
{
    int placed = 0;
    for (auto* object : *this) {
        if (auto* contour = dynamic_cast<vcCadContour*>(object)) {
            if (contour->AddEvenlySpacedTabs(spacing, minCount, maxCount, firstAtStart) && contour->GetTabCount() > 0)
                ++placed;
        } else if (auto* group = dynamic_cast<vcCadObjectGroup*>(object)) {
            // The count is added to what the caller passed in, so the caller has to start it at 0.
            // With a contour that takes tabs, a group that has tabs but reports 2 without, and a
            // picture, the result is 2 placed and 3 without.
            without += group->AddEvenlySpacedTabs(spacing, minCount, maxCount, firstAtStart);
            if (group->CountTabs() > 0)
                ++placed;
        } else {
            ++without;
        }
    }
    return placed;
}

std::unique_ptr<vdContourGroup> vcSelectionList::GatherContours(const vcCadLayerManager& layers, double tolerance,
                                                                bool* allMarked) const
{
    // This return leaves allMarked unwritten, whereas a selection that merely yields no contours
    // still sets it.
    if (IsEmpty())
        return nullptr;
    bool marked = true;
    auto group = std::make_unique<vdContourGroup>(true);
    for (vcCadLayer* layer : layers.GetLayers()) {
        if (!layer->IsVisible() || layer->IsLocked())
            continue;
        // The selected bits are read here, not the list, so the contours come in layer order
        // rather than the order of selection.
        for (vcCadObject* object : layer->GetObjects())
            if (object->TestState(vcStateSelected))
                object->AppendContours(*group, tolerance, &marked);
    }
    if (allMarked)
        *allMarked = marked;
    if (group->IsEmpty())
        return nullptr;
    return group;
}

vcGatheredContours vcSelectionList::GatherGroupContours(const veEntityGroup& vectors, vcCadLayerManager& layers,
                                                        double tolerance, bool dropOpen, double duplicateTolerance)
{
    vcGatheredContours gathered;
    // The defaults go back unchanged: no contours, allMarked true and both counts 0.
    if (vectors.GetCount() == 0)
        return gathered;
    auto group = std::make_unique<vdContourGroup>(true);
    veAddGroupContours(vectors, &layers, group.get(), tolerance, &gathered.allMarked);
    if (group->IsEmpty())
        return gathered;
    if (dropOpen) {
        for (auto pos = group->GetHeadPosition(); pos != group->EndPosition();) {
            vdProgress::Step();
            vdContour* contour = group->GetAt(pos);
            if (!contour->IsClosed() || std::abs(contour->GetSignedArea()) < 1e-9) {
                // The next position is taken first, because removing the contour ends the use of
                // this one. RemoveAt hands the contour back and it is deleted here.
                auto next = std::next(pos);
                delete group->RemoveAt(pos);
                pos = next;
                ++gathered.open;
            } else {
                ++pos;
            }
        }
    }
    // Open contours have left by now, so two identical open ones count as 2 open and not as a
    // duplicate. A tolerance of 0 or less skips this step.
    if (duplicateTolerance > 0.0)
        gathered.duplicates = group->RemoveDuplicates(duplicateTolerance);
    if (!group->IsEmpty())
        gathered.contours = std::move(group);
    return gathered;
}

bool vcSelectionList::HasSelectedMixedObject(const vcCadLayerManager& layers, double tolerance)
{
    for (vcCadLayer* layer : layers.GetLayers()) {
        if (!layer->IsVisible() || layer->IsLocked())
            continue;
        for (vcCadObject* object : layer->GetObjects()) {
            if (!object->TestState(vcStateSelected))
                continue;
            // A fresh group for each object keeps the counts apart. A circle and a line selected
            // separately give 1 contour each and don't count, but grouped they give 2 with 1 open,
            // and the answer is true.
            vdContourGroup contours(true);
            object->AppendContours(contours, tolerance, nullptr);
            if (contours.GetCount() > 1 && contours.CountOpen() > 0)
                return true;
        }
    }
    return false;
}
