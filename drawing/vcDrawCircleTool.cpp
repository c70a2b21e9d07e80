/*
 * Adapts the ellipse tool to circles by replacing the shape it makes and the form it talks to,
 * while the drag itself runs in the base class. The box it receives is centred on the press point.
 */
#include "drawing/vcDrawCircleTool.h"

#include <cmath>

#include "drawing/vcViewHost.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcDrawingForm.h"
#include "drawing/CircleShapes.h"

IMPLEMENT_DYNAMIC(vcDrawCircleTool, vcDrawEllipseTool)

vcDrawCircleTool::vcDrawCircleTool(const std::wstring& name, const vcToolRoles& roles, int cursorId)
    : vcDrawEllipseTool(name, roles, cursorId)
{
}

vcCadObject* vcDrawCircleTool::MakeShape(const geBox2& box)
{
    if (box.IsEmpty())
        return nullptr;
    // The cursor is a corner of the centred box, so the diagonal is the diameter. Dragging 3
    // across and 4 up gives a box of 6 by 8 and a diameter of 10.
    return CreateCircleObject(std::hypot(box.GetWidth(), box.GetHeight()), box.GetCentre());
}

void vcDrawCircleTool::ReportBox(vcCadView* view, const geBox2& box)
{
    auto* form = vcGetDrawingFormAs<vcCircleFormOps>();
    // A centred box is twice as wide as the drag, hence the doubled tolerance. Smaller boxes leave
    // the form's values alone.
    const double twice = view ? 2.0 * view->pickTolerance / view->GetScale() : 0.0;
    if (form && box.GetWidth() > twice && box.GetHeight() > twice)
        form->SetFromBox(box);
}

void vcDrawCircleTool::PlaceAtClick(const gePoint2& point)
{
    if (vcViewHost* doc = GetViewHost())
        doc->GetSelectionList().Clear();
    if (auto* form = vcGetDrawingFormAs<vcCircleFormOps>()) {
        form->SetCentrePoint(point);
        form->ApplyValues(true);
    }
}

bool vcDrawCircleTool::AcceptsObject(vcCadObject* object)
{
    auto* form = vcGetDrawingFormAs<vcCircleFormOps>();
    return form && object && form->IsEditableCircle(object);
}
