/*
 * Keeps the scene's drawables as plain pointers in drawing order and passes them to a view. Each
 * listed drawable points back to its list through m_list, and Add, Remove and the destructor keep
 * the two sides in step. A drawable must leave the list before it is destroyed, or the list keeps
 * a dangling pointer.
 */
#include "view3d/b3dDrawableList.h"

#include <algorithm>

#include "view3d/b3dDrawable.h"
#include "view3d/b3dGraphicsView.h"

b3dDrawableList theDrawableList;

b3dDrawableList::~b3dDrawableList()
{
    // Clears the back pointers, so that drawables outliving the scene do not refer to a list that
    // is gone.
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
    // Done before linking here, because m_list can name only one scene.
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
    for (b3dDrawable* d : m_drawables) {
        if (!d->IsShown() || (d->IsSurface() && !includeSurfaces))
            continue;
        const geBox3& b = d->GetBoundingBox();
        // Empty boxes are skipped, so a drawable without extent does not affect the union.
        if (!b.IsEmpty())
            box.AddBox(b);
    }
    return box;
}
