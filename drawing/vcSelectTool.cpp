#include "drawing/vcSelectTool.h"

#include "document/BramlexCadDoc.h"
#include "drawing/vcKeyState.h"

IMPLEMENT_DYNAMIC(vcSelectTool, vcCadTool)

vcSelectTool::vcSelectTool(const std::wstring& name, BramlexCadDoc* document, int handleMode, bool sticky)
    : vcCadTool(name, document), m_handleMode(handleMode), m_sticky(sticky)
{
}

void vcSelectTool::EndOnEscape(int key)
{
    if (key == VK_ESCAPE && GetDocument())
        GetDocument()->ActivateSelectTool(true, false);
}

void vcSelectTool::BeginGuideDrag(vcCadView* view, vcPixel pixel, const gePoint2& point, bool vertical)
{
    if (m_guideDragger.IsBusy())
        return;
    m_guideDragger.BeginNew(point, pixel, view, vertical);
    CaptureMouse(view);
}

void vcSelectTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (m_guideDragger.IsBusy()) {
        if (flags & MK_LBUTTON) {
            m_guideDragger.Move(point, pixel, view);
        } else {
            m_guideDragger.Cancel(view);
            ReleaseMouse();
        }
        return;
    }
    vcCadTool::OnMouseMove(view, flags, pixel, point);
}

void vcSelectTool::OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (m_guideDragger.IsBusy()) {
        m_guideDragger.End(point, pixel, view);
        ReleaseMouse();
        return;
    }
    vcCadTool::OnLButtonUp(view, flags, pixel, point);
}

void vcSelectTool::OnCaptureLost(vcCadView* view, vcPixel pixel, gePoint2 point)
{
    if (m_guideDragger.IsBusy()) {
        // Cut short: nothing is placed, and a guide being moved goes back where it was.
        m_guideDragger.Cancel(view);
        ReleaseMouse();
        return;
    }
    vcCadTool::OnCaptureLost(view, pixel, point);
}
