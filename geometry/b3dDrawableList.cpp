/*
 * Holds the scene's list and walks it for drawing, extents and picking. Membership is recorded
 * twice, in m_drawables and in each drawable's m_list, and Add, Remove and the destructor change
 * both together. The walks use the same tests, IsShown and IsSurface, to choose drawables.
 * Repaints go through the attached view and are dropped when there is none.
 */
#include "geometry/b3dDrawableList.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "geometry/b3dDrawable.h"
#include "geometry/b3dGraphicsView.h"
#include "geometry/b3dPositionReadout.h"

b3dDrawableList theDrawableList;

b3dDrawableList::~b3dDrawableList()
{
    // Drawables may outlive the scene; clearing their back pointers keeps their destructors from
    // calling Remove on a list that is gone.
    for (b3dDrawable* d : m_drawables)
        d->m_list = nullptr;
}

bool b3dDrawableList::SetView(b3dGraphicsView* view)
{
    m_view = view;
    return true;
}

void b3dDrawableList::Redraw()
{
    if (m_view)
        m_view->Redraw(true);
}

bool b3dDrawableList::Add(b3dDrawable* drawable, bool redraw, bool atHead)
{
    if (!drawable || Contains(drawable))
        return false;
    // Leaving the old scene first keeps the drawable in one list at a time, the one its m_list
    // names.
    if (drawable->m_list)
        drawable->m_list->Remove(drawable, redraw);
    if (atHead)
        m_drawables.push_front(drawable);
    else
        m_drawables.push_back(drawable);
    drawable->m_list = this;
    if (redraw)
        Redraw();
    return true;
}

bool b3dDrawableList::Remove(b3dDrawable* drawable, bool redraw)
{
    // The search compares addresses only, so a null or unlisted pointer is refused before anything
    // is read through it. A drawable can also call this from its own destructor.
    const auto it = std::find(m_drawables.begin(), m_drawables.end(), drawable);
    if (it == m_drawables.end())
        return false;
    m_drawables.erase(it);
    drawable->m_list = nullptr;
    if (redraw)
        Redraw();
    return true;
}

bool b3dDrawableList::Contains(const b3dDrawable* drawable) const
{
    return std::find(m_drawables.begin(), m_drawables.end(), drawable) != m_drawables.end();
}

void b3dDrawableList::Draw(b3dGraphicsView* view, bool surfaces)
{
    if (surfaces) {
        for (b3dDrawable* d : m_drawables) {
            if (d->IsShown() && d->IsSurface() && !d->Draw(view))
                return;
        }
    }
    for (b3dDrawable* d : m_drawables) {
        if (d->IsShown() && !d->IsSurface() && !d->Draw(view))
            return;
    }
}

geBox3 b3dDrawableList::GetBoundingBox(bool includeSurfaces)
{
    geBox3 box;
    int count = 0;
    for (b3dDrawable* d : m_drawables) {
        if (!d->IsShown() || (d->IsSurface() && !includeSurfaces))
            continue;
        const geBox3& b = d->GetBoundingBox();
        // The count takes in only drawables that have a box, so a shown but empty one is left out
        // of the logged number.
        if (!b.IsEmpty()) {
            box.AddBox(b);
            ++count;
        }
    }
    // A diagnostic for the developer. It goes to the debug log rather than a message box: this
    // runs inside painting and zooming, and a box there would re-enter the paint cycle.
    const b3dModifierKeys keys = m_debugLog ? ReadKeys() : b3dModifierKeys{};
    if (keys.shift && keys.control && keys.alt) {
        wchar_t text[512];
        std::swprintf(text, sizeof text / sizeof text[0],
                      L"Bounding Box: blc = (%4.3f, %4.3f, %4.3f) trc = (%4.3f, %4.3f, %4.3f)\r\nNum objects visible = %d",
                      box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ, count);
        m_debugLog(text);
    }
    return box;
}

b3dKeyStateSource b3dDrawableList::SetKeyStateSource(b3dKeyStateSource source)
{
    // Hands back the former source, so a caller can replace it for a while and then restore it.
    return std::exchange(m_keys, std::move(source));
}

b3dDebugLog b3dDrawableList::SetDebugLog(b3dDebugLog log)
{
    return std::exchange(m_debugLog, std::move(log));
}

b3dModifierKeys b3dDrawableList::ReadKeys() const
{
    return m_keys ? m_keys() : b3dModifierKeys{};
}

void b3dDrawableList::WriteReadout(bool show, double x, double y, double z, bool xyOnly)
{
    if (m_readout)
        m_readout->Set3dPositionText(show, x, y, z, xyOnly);
}

bool b3dDrawableList::Pick(b3dGraphicsView* view, int x, int y, gePoint3* point)
{
    // Cleared before the early returns, so the caller does not keep the point of an earlier pick.
    if (point)
        *point = gePoint3();
    const b3dModifierKeys keys = ReadKeys();
    if (!view || !view->AreSurfacesShown() || m_drawables.empty()) {
        WriteReadout(false, 0, 0, 0, false);
        return false;
    }
    bool answered = false;
    for (b3dDrawable* d : m_drawables) {
        if (!d->IsShown() || !d->IsSurface())
            continue;
        gePoint3 hit;
        int column = 0, row = 0;
        // Null for a surface without the read-out interface; the normal is then unavailable and
        // the origin height counts as 0.
        const auto* surface = dynamic_cast<const b3dSurfaceReadout*>(d);
        // The null flag asks for the strict test only.
        if (d->Pick(view, x, y, hit, column, row, nullptr)) {
            if (point) {
                *point = hit;
                return true;
            }
            gePoint3 normal;
            // Tested first, so with Shift, Ctrl and Alt all held the normal wins over the grid
            // cell.
            if (keys.shift && keys.alt && surface) {
                if (surface->GetReadoutNormal(column, row, normal))
                    WriteReadout(true, normal.x, normal.y, normal.z, false);
                else
                    WriteReadout(false, 0, 0, 0, false);
            } else if (keys.shift && keys.control) {
                WriteReadout(true, column, row, hit.z, false);
            } else if (keys.shift) {
                // Height relative to the surface's own origin: a hit at Z 5 on a surface with
                // origin Z 2 shows 3.
                WriteReadout(true, hit.x, hit.y, hit.z - (surface ? surface->GetReadoutOriginZ() : 0.0), false);
            } else {
                WriteReadout(true, hit.x, hit.y, hit.z, false);
            }
            answered = true;
            continue;
        }
        bool loose = false;
        hit = gePoint3();
        // Passing the flag is what permits the looser test; its value is not read afterwards. The
        // height of such a hit is not used, so 0 goes out with the X and Y only switch.
        if (d->Pick(view, x, y, hit, column, row, &loose)) {
            if (keys.shift && keys.control)
                WriteReadout(true, column, row, 0, true);
            else
                WriteReadout(true, hit.x, hit.y, 0, true);
            answered = true;
        } else if (!answered) {
            WriteReadout(false, 0, 0, 0, false);
            answered = true;
        }
    }
    if (!answered)
        WriteReadout(false, 0, 0, 0, false);
    return answered;
}
