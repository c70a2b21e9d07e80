/*
 * Runs the drag of a centred box and shows the shape it would give as XOR feedback. Each mouse
 * move removes the old preview, lets the base class update the box, then draws the new preview and
 * reports a changed box to the form. On release a box larger than the pick tolerance counts as a
 * drag, and anything smaller as a click that the form answers. Derived tools change the shape and
 * the form through the virtual methods.
 */
#include "drawing/vcDrawEllipseTool.h"

#include <memory>

#include "drawing/vcCadContour.h"
#include "drawing/vcDrawingForm.h"
#include "drawing/RectangleEllipseShapes.h"

IMPLEMENT_DYNAMIC(vcDrawEllipseTool, vcDrawTool)

vcDrawEllipseTool::vcDrawEllipseTool(const std::wstring& name, const vcToolRoles& roles, int cursorId)
    : vcDrawTool(name, roles, cursorId)
{
    m_alwaysCentred = true;
    m_bandDrawn = false;
}

vcCadObject* vcDrawEllipseTool::MakeShape(const geBox2& box)
{
    if (box.IsEmpty())
        return nullptr;
    return CreateEllipseObject(box.GetWidth(), box.GetHeight(), box.Min());
}

void vcDrawEllipseTool::ReportBox(vcCadView*, const geBox2& box)
{
    if (auto* form = vcGetDrawingFormAs<vcRectangleEllipseFormOps>())
        form->SetFromBox(box, 0.0);
}

void vcDrawEllipseTool::PlaceAtClick(const gePoint2& point)
{
    if (auto* form = vcGetDrawingFormAs<vcRectangleEllipseFormOps>()) {
        form->SetAnchorPoint(point);
        form->OnApply();
    }
}

void vcDrawEllipseTool::DrawPreview(vcCadView* view, const geBox2& box)
{
    // The shape exists only for this drawing and is freed on return. MakeShape is virtual, so a
    // derived tool previews its own shape.
    std::unique_ptr<vcCadObject> shape(MakeShape(box));
    if (shape && view)
        shape->DrawTransformed(view, geMatrix3::Identity(), previewColour);
}

void vcDrawEllipseTool::Finish(vcCadView*, unsigned, vcPixel, gePoint2)
{
    geBox2 box;
    if (!GetBandBox(box))
        return;
    // Only the ellipse kind depends on this form; a derived kind such as the circle passes.
    if (ShapeKind() == KindEllipse && !vcGetDrawingFormAs<vcRectangleEllipseFormOps>())
        return;
    if (vcCadObject* shape = MakeShape(box))
        AddShape(shape, ShapeKind());
}

bool vcDrawEllipseTool::AcceptsObject(vcCadObject* object)
{
    auto* form = vcGetDrawingFormAs<vcRectangleEllipseFormOps>();
    // The form's check needs somewhere to put a radius; the value is not used.
    double radius = 0.0;
    return form && object && form->IsEditableShape(object, &radius);
}

void vcDrawEllipseTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    HideCoordinateTip(view);
    if (!IsMouseCaptured()) {
        vcCadTool::OnMouseMove(view, flags, pixel, point);
        if (!GetViewHost())
            return;
        m_current = SnapToolPoint(view, point);
        ShowStatusPosition(m_current);
        ShowCoordinateTip(view, pixel, m_current);
        return;
    }
    // The old preview must go while the base class still holds the old box. After its handler has
    // run, that box could not be drawn again to remove it.
    geBox2 old;
    const bool hadBox = GetBandBox(old);
    if (hadBox)
        DrawPreview(view, old);
    vcDrawTool::OnMouseMove(view, flags, pixel, point);
    geBox2 box;
    if (GetBandBox(box)) {
        DrawPreview(view, box);
        // Moves that snap to the same box do not write to the form again.
        if (!(box == m_lastBox)) {
            m_lastBox = box;
            ReportBox(view, box);
        }
    }
}

void vcDrawEllipseTool::OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (!IsMouseCaptured())
        return;
    geBox2 box;
    const bool hadBox = GetBandBox(box);
    if (hadBox)
        DrawPreview(view, box);  // the preview goes; the shape itself follows
    const double t = view ? view->pickTolerance / view->GetScale() : 0.0;
    // Taken before the base class handles the release, because the click is dealt with only
    // afterwards.
    const gePoint2 clicked = m_current;
    vcDrawTool::OnLButtonUp(view, flags, pixel, point);
    m_lastBox.Reset();
    // With a pick tolerance of 5 and a scale of 10, t is 0.5, so a box 0.4 wide still counts as a
    // click.
    if ((hadBox && box.GetMaxDimension() > t) || !GetViewHost() || clicked.IsUnset())
        return;
    PlaceAtClick(clicked);
}
