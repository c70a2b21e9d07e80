/*
 * Supplies the default behaviour of a scene member: lazy bounds, no hit, and repaints passed on to
 * its list.
 */
#include "geometry/b3dDrawable.h"

#include "geometry/b3dDrawableList.h"

IMPLEMENT_DYNAMIC(b3dDrawable, CObject)

b3dDrawable::~b3dDrawable()
{
    if (m_list) {
        m_list->Remove(this, true);
        m_list = nullptr;
    }
}

void b3dDrawable::Serialize(CArchive&) {}

const geBox3& b3dDrawable::GetBoundingBox()
{
    // An empty box doubles as "not computed", so a drawable with nothing to show computes again on
    // each call.
    if (m_boundingBox.IsEmpty())
        ComputeBoundingBox();
    return m_boundingBox;
}

bool b3dDrawable::Pick(b3dGraphicsView*, int, int, gePoint3&, int&, int&, bool*)
{
    return false;
}

void b3dDrawable::SetVisible(bool visible, bool redraw)
{
    m_visible = visible;
    if (redraw && m_list)
        m_list->Redraw();
}

void b3dDrawable::Redraw()
{
    if (IsShown())
        m_list->Redraw();
}
