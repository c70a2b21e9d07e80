/*
 * Drags the view by the mouse: a press captures it and stores the world point grabbed, each move
 * pans from that anchor, and the release or any way of leaving the tool clears the drag. Moves pan
 * only with capture held, the button down and an anchor set.
 */
#include "drawing/vcPanTool.h"

#include "drawing/vcToolHost.h"
#include "platform/vcKeyState.h"

IMPLEMENT_DYNAMIC(vcPanTool, vcCadTool)

vcPanTool::vcPanTool(const std::wstring& name, const vcToolRoles& roles, int cursorId)
    : vcCadTool(name, roles), m_cursorId(cursorId)
{
}

bool vcPanTool::Activate(vcCadView*)
{
    StopPanning();
    return true;
}

void vcPanTool::OnLButtonDown(vcCadView* view, unsigned, vcPixel, gePoint2 point)
{
    // Another window's drag goes on undisturbed.
    if (!view || view->IsMouseCaptureHeld())
        return;
    CaptureMouse(view);
    m_panning = true;
    m_anchor = point;
}

void vcPanTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    vcCadTool::OnMouseMove(view, flags, pixel, point);
    if (!GetViewHost() || !view)
        return;
    if (IsMouseCaptured() && (flags & MK_LBUTTON) && m_panning && !m_anchor.IsUnset()) {
        view->Pan(m_anchor, point);
        // The pan has shifted the view, so the same pixel may now be another world point; keeping
        // the old anchor would make the next move pan from a stale place.
        m_anchor = view->ClientToWorld(pixel);
    }
}

void vcPanTool::OnLButtonUp(vcCadView*, unsigned, vcPixel, gePoint2)
{
    if (!IsMouseCaptured())
        return;
    ReleaseMouse();
    StopPanning();
}

void vcPanTool::LeaveTool()
{
    StopPanning();
    if (vcToolHost* tools = GetToolHost())
        tools->ActivateSelectTool(false, false);
}

void vcPanTool::OnRButtonUp(vcCadView*, unsigned, vcPixel, gePoint2)
{
    ReleaseMouse();
    LeaveTool();
}

void vcPanTool::OnKeyDown(vcCadView*, int key, int, unsigned, vcPixel, gePoint2)
{
    if (key == VK_ESCAPE)
        LeaveTool();
}
