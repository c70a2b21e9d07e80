/*
 * Gives handles their default behaviour: they draw as a square, move relative to their drag start,
 * and decline menu and key commands by returning false.
 */
#include "drawing/vcHandle.h"

#include "drawing/vcCadView.h"

IMPLEMENT_DYNAMIC(vcHandle, CObject)

vcHandle::vcHandle(const gePoint2& point, int index) : position(point), startPosition(point), spanIndex(index) {}

void vcHandle::Draw(vcCadView* view, bool xorMode)
{
    if (!view)
        return;
    view->DrawMarkerSquare(position, halfSize, outlineColour, xorMode, !xorMode && IsSelected(), selectedFill);
}

void vcHandle::MoveBy(double dx, double dy, bool, vcHandleList*)
{
    // Measured from the start position, so repeated calls in one drag do not add up: from 10, a dx
    // of 3 and then 5 ends at 15, not 18.
    position = startPosition + gePoint2(dx, dy);
}

void vcHandle::SetSelected(bool on, vcHandleList*, bool)
{
    selected = on ? 1 : 0;
}

bool vcHandle::OnContextMenu(vcSelectTool*, vcHandleList*&, vcCadView*, unsigned, vcPixel, gePoint2)
{
    return false;
}

bool vcHandle::OnKey(vcSelectTool*, vcHandleList*, vcCadView*, int, int, unsigned, vcPixel, gePoint2)
{
    return false;
}
