/*
 * Keeps the drawing objects of one layer in a list whose order is the drawing order; hit testing
 * walks it backwards so that what was drawn last is found first. Placing an object keeps component
 * objects ahead of the others, and loading goes through the same Place as adding. Drawing and hit
 * testing consider only objects on the manager's current sheet. A drawing is made in passes, with
 * Draws deciding which pass an object belongs to, and can run in one go or in timed steps.
 * Removing an object hands it back to the caller, while DeleteAllObjects destroys what the list
 * holds.
 */
#include "drawing/vcCadLayer.h"

#include <iterator>

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcComponentObjects.h"
#include "platform/CArchive.h"
#include "util/utFileProgress.h"
#include "util/utLongWork.h"

IMPLEMENT_SERIAL(vcCadLayer, CObject, 1)

vcCadLayer::vcCadLayer()
{
    utCreateUuid(m_guid);
}

vcCadLayer::vcCadLayer(const std::wstring& name) : m_name(name)
{
    utCreateUuid(m_guid);
}

vcCadLayer::vcCadLayer(const std::wstring& name, const UUID& guid) : m_guid(guid), m_name(name), m_systemLayer(true)
{
}

void vcCadLayer::SetName(const std::wstring& name)
{
    // An empty name is ignored: the old one stays and the manager is not told.
    if (name.empty())
        return;
    m_name = name;
    NotifyChanged();
}

void vcCadLayer::NotifyChanged()
{
    if (m_manager)
        m_manager->NotifyLayerChanged(this);
}

int32_t vcCadLayer::CurrentSheet() const
{
    // A layer without a manager works on sheet 0.
    return m_manager ? m_manager->GetCurrentSheet() : 0;
}

// Leaves the sheet index alone, so objects being loaded are not moved to the current sheet. For
// ordinary objects AddTail gives the place InsertObjectOrdered would choose, without walking the
// list.
void vcCadLayer::Place(vcCadObject* object)
{
    if (IsComponentObject(object) || IsActiveComponentPreview(object)) {
        InsertObjectOrdered(object, true);
    } else {
        object->SetLayer(this);
        m_objects.AddTail(object);
    }
}

bool vcCadLayer::AddObject(vcCadObject* object, bool onCurrentSheet)
{
    if (!object)
        return false;
    if (onCurrentSheet && m_manager)
        object->SetSheetIndex(m_manager->GetCurrentSheet());
    Place(object);
    return true;
}

// Places an object relative to the component objects. With components A and B followed by x and y,
// a new component goes after B when atEnd and before A otherwise; another object goes after y when
// atEnd and between B and x otherwise. With no component in the list, the object goes to the head,
// except for an ordinary one with atEnd.
bool vcCadLayer::InsertObjectOrdered(vcCadObject* object, bool atEnd)
{
    if (!object)
        return false;
    Position first = m_objects.end();
    Position last = m_objects.end();
    for (Position it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (IsComponentObject(*it)) {
            if (first == m_objects.end())
                first = it;
            last = it;
        }
    }
    const bool none = first == m_objects.end();
    if (IsComponentObject(object) || IsActiveComponentPreview(object)) {
        if (none)
            m_objects.AddHead(object);
        else if (atEnd)
            m_objects.InsertAfter(last, object);
        else
            m_objects.InsertBefore(first, object);
    } else if (atEnd) {
        m_objects.AddTail(object);
    } else if (none) {
        m_objects.AddHead(object);
    } else {
        m_objects.InsertAfter(last, object);
    }
    object->SetLayer(this);
    return true;
}

bool vcCadLayer::InsertObjectAfter(vcCadObject* object, const UUID& after, bool onCurrentSheet)
{
    if (!object)
        return false;
    if (onCurrentSheet && m_manager)
        object->SetSheetIndex(m_manager->GetCurrentSheet());
    object->SetLayer(this);
    Position position = FindObjectPosition(after);
    // False means only that the guid was not found. The object has still joined the layer, at the
    // tail, so the caller must not delete it.
    if (position == m_objects.end()) {
        m_objects.AddTail(object);
        return false;
    }
    m_objects.InsertAfter(position, object);
    return true;
}

vcCadLayer::Position vcCadLayer::FindObjectPosition(const UUID& guid)
{
    for (Position it = m_objects.begin(); it != m_objects.end(); ++it)
        if (utIsEqualUuid((*it)->GetGuid(), guid))
            return it;
    return m_objects.end();
}

vcCadObject* vcCadLayer::FindObject(const UUID& guid)
{
    Position position = FindObjectPosition(guid);
    return position == m_objects.end() ? nullptr : *position;
}

vcCadObject* vcCadLayer::FindObjectDeep(const UUID& guid)
{
    for (vcCadObject* object : m_objects) {
        if (utIsEqualUuid(object->GetGuid(), guid))
            return object;
        if (vcCadObject* member = object->FindMember(guid))
            return member;
    }
    return nullptr;
}

vcCadObject* vcCadLayer::FindObjectByLegacyId(int32_t id)
{
    // -1 marks an object without such an id, so a search for -1 finds nothing.
    for (vcCadObject* object : m_objects)
        if (object->GetLegacyId() != -1 && object->GetLegacyId() == id)
            return object;
    return nullptr;
}

vcCadObject* vcCadLayer::RemoveObjectAt(Position position)
{
    if (position == m_objects.end())
        return nullptr;
    vcCadObject* object = *position;
    // Only unlinks the object; the caller becomes responsible for it.
    m_objects.RemoveAt(position);
    return object;
}

vcCadObject* vcCadLayer::RemoveObject(vcCadObject* object)
{
    return object ? RemoveObjectAt(m_objects.Find(object)) : nullptr;
}

void vcCadLayer::DeleteAllObjects()
{
    // The methods that add objects refuse null, so a null from RemoveTail means the list is empty.
    // Each object is off the list before its destructor runs.
    while (vcCadObject* object = m_objects.RemoveTail())
        delete object;
}

bool vcCadLayer::MoveObjectsTo(vcCadLayer* other)
{
    // Moving onto itself would add to the list while it is being walked, and then empty it.
    if (!other || other == this)
        return false;
    for (vcCadObject* object : m_objects) {
        if (other->m_manager)
            object->SetSheetIndex(other->m_manager->GetCurrentSheet());
        other->Place(object);
    }
    // The objects now belong to the other layer, so they are dropped from this list and not
    // deleted.
    m_objects.RemoveAll();
    return true;
}

bool vcCadLayer::MoveObjectTo(const UUID& guid, vcCadLayer* other)
{
    // Tested before the removal; otherwise the object would be taken off this layer with nowhere
    // to go.
    if (!other)
        return false;
    vcCadObject* object = RemoveObjectAt(FindObjectPosition(guid));
    if (!object)
        return false;
    return other->AddObject(object, true);
}

bool vcCadLayer::MoveObjectInOrder(vcCadObject* object, bool toFront)
{
    if (!RemoveObject(object))
        return false;
    return InsertObjectOrdered(object, !toFront);
}

// Gives an object one pass at most: bitmap objects go by whether they are components, whatever
// their selection, and the rest by selection. A hidden object is still drawn if it carries
// vcFlagDrawAlways.
bool vcCadLayer::Draws(const vcCadObject* object, DrawPass pass, int32_t sheet) const
{
    if (object->GetSheetIndex() != sheet)
        return false;
    if (!object->IsVisible() && !(object->GetFlags() & vcFlagDrawAlways))
        return false;
    if (object->IsBitmapObject())
        return pass == (IsComponentObject(object) ? DrawPass::ComponentPreviews : DrawPass::Pictures);
    return pass == (object->IsSelected() ? DrawPass::Selected : DrawPass::Unselected);
}

void vcCadLayer::Draw(vcCadView* view, DrawPass pass)
{
    if (!m_visible)
        return;
    const int32_t sheet = CurrentSheet();
    for (vcCadObject* object : m_objects) {
        if (Draws(object, pass, sheet))
            object->Draw(view, this, nullptr);
        // A picture of a large drawing made under a step's bar lets the window answer.
        utLongWorkTick();
    }
}

// Draws one pass in steps, and returns true once the list is done. When it returns false, the
// caller passes the same cursor again to go on, with the same pass; at.object counts the objects
// finished or skipped, and piece and drawing describe one left half drawn.
bool vcCadLayer::DrawFrom(vcCadView* view, DrawPass pass, DrawCursor& at, vcDrawDeadline until)
{
    if (!m_visible || at.object >= static_cast<size_t>(m_objects.GetCount()))
        return true;
    const int32_t sheet = CurrentSheet();
    // The place is kept as a count, not a position: whatever happened to the list between two
    // steps, the walk stays inside it.
    auto it = m_objects.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(at.object));
    int sinceClock = 0;
    for (; it != m_objects.end(); ++it) {
        vcCadObject* object = *it;
        if (Draws(object, pass, sheet)) {
            // An object begun in pieces goes on where it stopped; another in its place starts anew.
            const size_t from = at.drawing == object ? at.piece : 0;
            const size_t next = object->DrawFrom(view, this, from, until);
            // A result other than 0 is the piece to resume at. The object is not counted as done,
            // so the next step comes back to it.
            if (next != 0) {
                at.piece = next;
                at.drawing = object;
                return false;
            }
        }
        ++at.object;
        at.piece = 0;
        at.drawing = nullptr;
        // The clock is read every few objects: most draw in microseconds.
        if (++sinceClock == 16) {
            sinceClock = 0;
            // If time runs out exactly at the end of the list, the answer is still true. With the
            // deadline past after 16 objects, a list of 40 returns false with at.object at 16,
            // while a list of 16 is finished.
            if (std::chrono::steady_clock::now() >= until)
                return at.object >= static_cast<size_t>(m_objects.GetCount());
        }
    }
    return true;
}

// One call looks either at bitmap objects or at the others, as pictures says, so covering both
// takes two calls. The first object hit ends the search.
bool vcCadLayer::HitTest(vCursorHitQuery& query, bool pictures)
{
    const int32_t sheet = CurrentSheet();
    for (Position it = m_objects.end(); it != m_objects.begin();) {
        vcCadObject* object = *--it;
        if (object->IsBitmapObject() == pictures && object->IsVisible() && object->GetSheetIndex() == sheet &&
            object->HitTest(query))
            return true;
    }
    return false;
}

void vcCadLayer::AddExtents(geBox2& box, bool visibleOnly)
{
    const int32_t sheet = CurrentSheet();
    for (vcCadObject* object : m_objects) {
        if (object->GetSheetIndex() != sheet || (visibleOnly && !object->IsVisible()))
            continue;
        const geBox2 bounds = object->GetBounds();
        // The box is added to and not reset, so a caller can gather several layers in it.
        if (!bounds.IsEmpty())
            box.AddBox(bounds);
    }
}

void vcCadLayer::Serialize(CArchive& ar)
{
    uint8_t bytes[16];
    if (ar.IsStoring()) {
        ar << int32_t(4);
        utUuidToBytes(m_guid, bytes);
        ar.Write(bytes, 16);
        ar << m_name << m_colour << m_reserved << m_locked << m_snappable << static_cast<int32_t>(m_objects.GetCount());
        int countdown = 100;
        for (const vcCadObject* object : m_objects) {
            ar.WriteObject(object);
            // The value is tested before it is lowered, so a step comes with every 101st object;
            // reading counts the same way.
            if (countdown-- == 0) {
                utStepFileProgress();
                countdown = 100;
            }
        }
        ar << m_visible << m_bitmapLayer << m_systemLayer;
        return;
    }

    int32_t version = 0;
    ar >> version;
    if (version < 0 || version > 4)
        throw PersistError(L"vcCadLayer::Serialize - wrong version");
    ar.ReadExact(bytes, 16);
    utUuidFromBytes(m_guid, bytes);
    int32_t count = 0;
    ar >> m_name >> m_colour >> m_reserved >> m_locked >> m_snappable >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative object count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    int countdown = 100;
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        auto* object = static_cast<vcCadObject*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject), &created));
        if (object) {
            // An object that this read did not create was already met in the archive and has an
            // owner; two owners would delete it twice.
            if (!created)
                throw CArchiveException(CArchiveException::badIndex, "layer object already has an owner");
            Place(object);
        }
        if (countdown-- == 0) {
            utStepFileProgress();
            countdown = 100;
        }
    }
    // Values for data older than the fields that follow: version 1 has none of the three, version
    // 2 only the first and version 3 the first two. They must be set before the reads, which
    // overwrite them.
    m_visible = true;
    m_bitmapLayer = false;
    m_systemLayer = false;
    if (version >= 2)
        ar >> m_visible;
    if (version >= 3)
        ar >> m_bitmapLayer;
    if (version >= 4)
        ar >> m_systemLayer;
}
