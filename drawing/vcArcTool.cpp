/*
 * Turns mouse moves and button releases into points for the arc form, with m_step telling which
 * point comes next: 0 start, 1 end, 2 bulge. Moves update the pending point and the preview,
 * releases fix it and advance the step, and the third release has the form create the arc. The
 * form is looked up on each event, and nothing is set without it.
 */
#include "drawing/vcArcTool.h"

#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingForm.h"
#include "platform/vcKeyState.h"

IMPLEMENT_DYNAMIC(vcArcTool, vcDrawTool)

vcArcTool::vcArcTool(const std::wstring& name, const vcToolRoles& roles, int cursorId)
    : vcDrawTool(name, roles, cursorId)
{
    m_alwaysCentred = true;
    m_bandDrawn = false;
}

void vcArcTool::Draw(vcCadView*, bool)
{
    // The form's preview lives in the view's feedback overlay, which a repaint keeps.
}

void vcArcTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    HideCoordinateTip(view);
    auto* form = vcGetDrawingFormAs<vcArcFormOps>();
    if (!form)
        return;
    // With an arc selected in the form, the points still follow the cursor but no preview is
    // drawn.
    const bool drawing = form->GetSelectedArcSpan() == nullptr;
    if (IsMouseCaptured()) {
        vcDrawTool::OnMouseMove(view, flags, pixel, point);
        return;
    }
    vcCadTool::OnMouseMove(view, flags, pixel, point);
    if (drawing)
        form->DrawPreview(view, true);
    m_current = SnapToolPoint(view, point);
    ShowStatusPosition(m_current);
    if (m_step == 1)
        form->SetEndPoint(m_current);
    else if (m_step == 2)
        form->SetBulgeFromPoint(m_current);
    if (drawing)
        form->DrawPreview(view, false);
    ShowCoordinateTip(view, pixel, m_current);
}

void vcArcTool::OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (!IsMouseCaptured())
        return;
    vcDrawTool::OnLButtonUp(view, flags, pixel, point);
    auto* form = vcGetDrawingFormAs<vcArcFormOps>();
    if (!form)
        return;
    form->DrawPreview(view, true);
    const gePoint2 p = SnapToolPoint(view, point);
    switch (m_step) {
    case 0:
        if (vcViewHost* doc = GetViewHost())
            doc->GetSelectionList().Clear();
        form->SetStartPoint(p);
        // The first click also sets end and bulge to the same point, so the form holds no end from
        // an earlier arc.
        [[fallthrough]];
    case 1:
        form->SetEndPoint(p);
        form->SetBulgeFromPoint(p);
        form->DrawPreview(view, false);
        break;
    default:
        form->SetBulgeFromPoint(p);
        form->CreateArc(true);
        break;
    }
    m_step = (m_step + 1) % 3;
}

void vcArcTool::OnRButtonUp(vcCadView*, unsigned, vcPixel, gePoint2)
{
    m_step = 0;
    EndTool();
}

void vcArcTool::OnKeyDown(vcCadView*, int key, int, unsigned, vcPixel, gePoint2)
{
    if (key != VK_ESCAPE)
        return;
    // Escape gives up a half-made arc, so the next use begins at the start point.
    m_step = 0;
    EndTool();
}
