/*
 * Turns a dragged box into a rectangle on the active layer and keeps the rectangle form's fields
 * in step with the drag. The base tool handles press, snapping and release; this one takes the
 * band box and the form's radius to build the shape. With no such form shown, the radius is 0 and
 * no clicked object is accepted.
 */
#include "drawing/vcDrawRectangleTool.h"

#include "drawing/vcCadContour.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcDrawingForm.h"
#include "drawing/RectangleEllipseShapes.h"

IMPLEMENT_DYNAMIC(vcDrawRectangleTool, vcDrawTool)

vcDrawRectangleTool::vcDrawRectangleTool(const std::wstring& name, const vcToolRoles& roles, int cursorId)
    : vcDrawTool(name, roles, cursorId)
{
}

void vcDrawRectangleTool::Finish(vcCadView*, unsigned, vcPixel, gePoint2)
{
    geBox2 box;
    if (!GetBandBox(box))
        return;
    auto* form = vcGetDrawingFormAs<vcRectangleEllipseFormOps>();
    const double radius = form ? form->GetCornerRadius() : 0.0;
    if (vcCadObject* shape = CreateRectangleObject(box.GetWidth(), box.GetHeight(), box.Min(), radius))
        AddShape(shape, KindRectangle);
}

bool vcDrawRectangleTool::AcceptsObject(vcCadObject* object)
{
    auto* form = vcGetDrawingFormAs<vcRectangleEllipseFormOps>();
    double radius = 0.0;
    return form && object && form->IsEditableShape(object, &radius);
}

void vcDrawRectangleTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    HideCoordinateTip(view);
    // Read before the base handler, because that call sets m_current; a first move with no point
    // yet can therefore fill the form without a drag.
    const bool known = !m_current.IsUnset();
    vcDrawTool::OnMouseMove(view, flags, pixel, point);
    geBox2 box;
    if ((IsMouseCaptured() || !known) && GetBandBox(box) && !(box == m_lastBox)) {
        m_lastBox = box;
        if (auto* form = vcGetDrawingFormAs<vcRectangleEllipseFormOps>())
            form->SetFromBox(box, form->GetCornerRadius());
    }
    if (!IsMouseCaptured())
        ShowCoordinateTip(view, pixel, m_current);
}
