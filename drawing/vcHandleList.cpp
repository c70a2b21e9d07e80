/*
 * Keeps one object's handles in order and runs picking, selection, moving and drawing as passes
 * over that list. A drag depends on the order of calls: SaveStartPositions records where each
 * handle stands, MoveSelected and AlignSelected then give MoveBy an offset from there, and
 * RestoreStartPositions puts the handles back. Handles removed with keepAlive wait in m_retired
 * until the list is destroyed. The span commands here do nothing and report no change, which
 * leaves them to derived lists.
 */
#include "drawing/vcHandleList.h"

#include "drawing/vcCadView.h"
#include "drawing/vcHandle.h"

IMPLEMENT_DYNAMIC(vcHandleList, CObject)

vcHandleList::vcHandleList(vcCadObject* owner) : m_owner(owner) {}

vcHandleList::~vcHandleList()
{
    DeleteHandles();
    // A derived list's own storage is destroyed before this destructor runs, so handles it kept
    // there must not be touched here.
    if (m_ownsHandles)
        for (vcHandle* handle : m_retired)
            delete handle;
}

void vcHandleList::AddHandle(vcHandle* handle)
{
    // The index stays equal to the place in m_handles because handles are only appended or all
    // cleared together; IndexOf uses it instead of searching.
    handle->m_listIndex = static_cast<int>(m_handles.size());
    m_handles.push_back(handle);
}

void vcHandleList::DeleteHandles(bool keepAlive)
{
    if (!m_ownsHandles) {
        // The storage goes with the list.
    } else if (keepAlive) {
        m_retired.insert(m_retired.end(), m_handles.begin(), m_handles.end());
    } else {
        for (vcHandle* handle : m_handles)
            delete handle;
    }
    m_handles.clear();
}

void vcHandleList::MoveSelected(double dx, double dy)
{
    const bool several = HasMultipleSelected();
    for (vcHandle* handle : m_handles)
        if (handle->IsSelected())
            handle->MoveBy(dx, dy, several, this);
}

void vcHandleList::AlignSelected(bool alongX, double value)
{
    if (!HasMultipleSelected())
        return;
    for (vcHandle* handle : m_handles) {
        if (!handle->IsSelected())
            continue;
        // MoveBy counts from the start position.
        const gePoint2 target = alongX ? gePoint2(value, handle->position.y) : gePoint2(handle->position.x, value);
        // With start (10, 4) and position (12, 7), aligning x to 15 gives target (15, 7) and
        // offset (5, 3), so the move already made in y is kept.
        const gePoint2 d = target - handle->startPosition;
        handle->MoveBy(d.x, d.y, true, this);
    }
}

void vcHandleList::Draw(vcCadView* view, bool xorMode)
{
    for (vcHandle* handle : m_handles)
        handle->Draw(view, xorMode);
}

void vcHandleList::SaveStartPositions()
{
    for (vcHandle* handle : m_handles)
        handle->startPosition = handle->position;
}

void vcHandleList::RestoreStartPositions()
{
    for (vcHandle* handle : m_handles)
        handle->position = handle->startPosition;
}

void vcHandleList::Detach()
{
    m_owner = nullptr;
    DeleteHandles(true);
}

bool vcHandleList::OnSpanContextMenu(vcSelectTool*, vCursorHitQuery&, vcCadView*, unsigned, vcPixel, gePoint2)
{
    return false;
}

bool vcHandleList::OnSpanKey(vcSelectTool*, vCursorHitQuery&, vcCadView*, int, int, unsigned, vcPixel, gePoint2)
{
    return false;
}

vcHandle* vcHandleList::FindNearest(const gePoint2& point, double tolerance) const
{
    if (point.IsUnset())
        return nullptr;
    double best = 9999999.999;
    vcHandle* found = nullptr;
    for (vcHandle* handle : m_handles) {
        const double d = (handle->position - point).LengthSquared();
        if (d < best) {
            best = d;
            found = handle;
        }
    }
    // Both sides are squared, so no root is needed: a tolerance of 3 accepts a squared distance up
    // to and including 9.
    return best > tolerance * tolerance ? nullptr : found;
}

vcHandle* vcHandleList::GetFirstSelected() const
{
    for (vcHandle* handle : m_handles)
        if (handle->IsSelected())
            return handle;
    return nullptr;
}

int vcHandleList::GetSelectedCount() const
{
    int n = 0;
    for (const vcHandle* handle : m_handles)
        n += handle->IsSelected() ? 1 : 0;
    return n;
}

bool vcHandleList::HasMultipleSelected() const
{
    int n = 0;
    for (const vcHandle* handle : m_handles)
        if (handle->IsSelected() && ++n > 1)
            return true;
    return false;
}

int vcHandleList::IndexOf(const vcHandle* handle) const
{
    // A retired handle still carries its old index, so comparing the pointer is what rejects it.
    // The handle is read here and must not have been deleted.
    if (!handle || handle->m_listIndex < 0 || handle->m_listIndex >= GetCount() ||
        m_handles[static_cast<size_t>(handle->m_listIndex)] != handle)
        return -1;
    return handle->m_listIndex;
}

vcHandle* vcHandleList::HandleAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_handles[static_cast<size_t>(index)] : nullptr;
}

geBox2 vcHandleList::GetBounds(bool selectedOnly) const
{
    geBox2 box;
    for (const vcHandle* handle : m_handles)
        if (!selectedOnly || handle->IsSelected())
            box.AddPoint(handle->position);
    return box;
}

void vcHandleList::DeselectAll()
{
    for (vcHandle* handle : m_handles)
        handle->SetSelected(false, nullptr, false);
}

bool vcHandleList::SelectInBox(const geBox2& box, bool toggle)
{
    bool changed = false;
    for (vcHandle* handle : m_handles) {
        const bool was = handle->IsSelected();
        const bool inside = box.ContainsStrictly(handle->position, 0.0);
        // Toggling flips the handles inside and leaves those outside as they were. Without it the
        // result is simply inside, so a selected handle that stays inside gets no SetSelected
        // call.
        const bool now = inside ? !(was && toggle) : (was && toggle);
        if (now != was) {
            handle->SetSelected(now, this, false);
            changed = true;
        }
    }
    return changed;
}
