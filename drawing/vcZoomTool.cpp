/*
 * Turns a finished drag into a zoom to its box, or into a zoom about the release pixel when the
 * box is missing or tiny.
 */
#include "drawing/vcZoomTool.h"

#include "platform/vcKeyState.h"

IMPLEMENT_DYNAMIC(vcZoomTool, vcDrawTool)

vcZoomTool::vcZoomTool(const std::wstring& name, const vcToolRoles& roles, int cursorId)
    : vcDrawTool(name, roles, cursorId)
{
    m_clickFinishes = true;
    // A zoom box goes where the user drags it.
    EnableSnapping(false);
}

void vcZoomTool::Finish(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2)
{
    if (!view)
        return;
    geBox2 box;
    // In drawing units: a pick distance of 6 at scale 2 makes a box of 3 still a click.
    const double pick = view->pickTolerance / view->GetScale();
    if (!GetBandBox(box) || box.GetMaxDimension() <= pick)
        view->ZoomAtPoint(pixel.x, pixel.y, (flags & MK_SHIFT) ? -zoomDirection : zoomDirection);
    else
        view->ZoomToBox(box, boxMargin, true);
}
