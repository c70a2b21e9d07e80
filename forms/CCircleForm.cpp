/*
 * Keeps one circle's centre and radius in step with the window, the stored settings and the
 * selected object, and turns them into a new or a replacement contour. Sizes taken from the
 * drawing travel as a square whose diagonal is the diameter: TurnedBox makes it from an object's
 * bounds and SetFromBox turns it back into values. In the other direction Apply reads the
 * controls, checks them, then either creates a circle or hands over to ReplaceSelected.
 */
#include "forms/CCircleForm.h"

#include <cmath>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadObject.h"
#include "drawing/CircleShapes.h"
#include "drawing/RectangleEllipseShapes.h"
#include "forms/uiFormBeep.h"
#include "document/uiFormShell.h"
#include "geometry/vdContour.h"

namespace {
// The run-wide choice: every new circle form starts with the last one made.
bool g_useDiameter = false;
constexpr double kHalfSqrt2 = 0.7071067811865476;
}  // namespace

CCircleForm::CCircleForm(BramlexCadDoc& job) : uiDrawingPanelPresenter(L"uiCircleForm", &job)
{
    // The stored setting wins; the run-wide choice is just its default. Writing the result back
    // keeps the two equal.
    g_useDiameter = ReadInt(L"UseDiameter", g_useDiameter ? 1 : 0) != 0;
    useDiameter = g_useDiameter;
    centre.x = ReadDouble(L"CentreXPos", centre.x);
    centre.y = ReadDouble(L"CentreYPos", centre.y);
    radius = ReadDouble(L"Radius", radius);
    SetFullHeight(true);
    if (BramlexCadDoc* doc = GetDoc()) {
        doc->ActivateSelectTool(true, false);
        Attach(&doc->GetSelectionList());
    }
    vcSetDrawingForm(this);
}

CCircleForm::~CCircleForm()
{
    // Another form may have registered itself since, so the pointer is cleared only if it is still
    // this one.
    if (vcGetDrawingForm() == this)
        vcSetDrawingForm(nullptr);
    if (BramlexCadDoc* doc = GetDoc(); doc && doc->IsToolActive(L"vcDrawCircleTool"))
        doc->ActivateSelectTool(false, false);
    Detach();
}

bool CCircleForm::GetRunUseDiameter()
{
    return g_useDiameter;
}

void CCircleForm::SetUseDiameter(bool on)
{
    // The fields must be read while the old mode still holds. A typed radius of 10 is kept as 10
    // and then shown as diameter 20; read after the switch it would become radius 5.
    ReadControls();
    useDiameter = on;
    g_useDiameter = on;
    ShowValues();
    RefreshControls();
}

void CCircleForm::Start()
{
    RefreshControls();
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return;
    doc->ActivateTool(L"vcDrawCircleTool");
    if (vcCadObject* object = GetEditableSelection()) {
        SetFromBox(TurnedBox(object->GetBounds()));
    } else if (doc->GetSelectionList().GetCount() > 0) {
        doc->DeselectAll();
        doc->RedrawView(true);
        uiGetFormShell().UpdateSelectionStatus();
    }
    RefreshControls();
    uiGetFormShell().FocusView();
}

geBox2 CCircleForm::TurnedBox(const geBox2& bounds)
{
    if (bounds.IsEmpty())
        return bounds;
    // A circle of radius 10 has bounds 20 wide, so h is 10 * 0.7071 = 7.071 and the square's sides
    // are 14.142. Its diagonal is 20 again, which is what SetFromBox measures. Only the width is
    // used, so the bounds must be as high as they are wide.
    const gePoint2 c((bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2);
    const double h = bounds.GetWidth() / 2 * kHalfSqrt2;
    return geBox2(gePoint2(c.x - h, c.y - h), gePoint2(c.x + h, c.y + h));
}

void CCircleForm::SetFromBox(const geBox2& box)
{
    if (box.IsEmpty())
        return;
    radius = std::hypot(box.GetWidth(), box.GetHeight()) / 2;
    centre = {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
    ShowValues();
    RefreshControls();
}

void CCircleForm::SetCentrePoint(const gePoint2& point)
{
    if (point.IsUnset())
        return;
    centre = point;
    ShowValues();
}

bool CCircleForm::IsEditableCircle(vcCadObject* object)
{
    vdContour* contour = object ? object->GetContour() : nullptr;
    if (!contour || contour->IsEmpty())
        return false;
    if (IsCircleContour(*contour))
        return true;
    if (!IsEllipseContour(*contour))
        return false;
    // An ellipse passes when its axes agree within the tolerance: in a metric job 20 by 20.0005
    // counts as a circle, 20 by 20.002 does not.
    const geBox2 box = contour->GetExtents();
    const double tol = GetAppServices().IsJobMetric() ? 0.001 : 0.00004;
    return std::fabs(box.GetWidth() - box.GetHeight()) < tol;
}

vcCadObject* CCircleForm::GetEditableSelection()
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc || doc->GetSelectionList().GetCount() != 1)
        return nullptr;
    vcCadObject* object = doc->GetSelectionList().GetHead();
    return IsEditableCircle(object) ? object : nullptr;
}

void CCircleForm::ApplyValues(bool select)
{
    Apply(select);
}

bool CCircleForm::Apply(bool select)
{
    // Cleared before each read because the window only ever sets this flag; otherwise one empty
    // field would block every later Apply.
    fieldEmpty = false;
    ReadControls();
    if (RefusesTypedNumber())
        return false;
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (fieldEmpty || !(radius > 0.0)) {
        uiFormBeep(2000, 250);
        return false;
    }
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return false;
    // With an editable circle selected nothing is added, `select` has no effect and the settings
    // are not saved.
    if (vcCadObject* old = GetEditableSelection())
        return ReplaceSelected(old);
    vcCadContour* circle = CreateCircleObject(2 * radius, centre);
    if (!circle || !AddNewObject(*doc, circle, IdsNewCircle))
        return false;
    SaveSettings();
    if (select) {
        doc->DeselectAll();
        doc->GetSelectionList().Add(circle, true, false);
    }
    uiGetFormShell().UpdateSelectionStatus();
    doc->RedrawView(true);
    return true;
}

bool CCircleForm::ReplaceSelected(vcCadObject* old)
{
    BramlexCadDoc* doc = GetDoc();
    const geBox2 box = TurnedBox(old->GetBounds());
    if (!doc || box.IsEmpty())
        return false;
    // Clearing the selection leaves the typed values: an empty selection loads nothing.
    doc->DeselectAll();
    const double tol = GetChangeTolerance();
    const double oldRadius = std::hypot(box.GetWidth(), box.GetHeight()) / 2;
    const gePoint2 oldCentre((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
    const bool radiusChanged = IsSizeChanged(oldRadius, radius, tol);
    const bool centreMoved = IsPointMoved(box, oldCentre, centre, tol);
    if (!radiusChanged && !centreMoved)
        return false;
    // A value that did not change is taken from the old object rather than from the fields, so
    // moving just the centre leaves the radius exactly as it was.
    const double r = radiusChanged ? radius : oldRadius;
    const gePoint2 c = centreMoved ? centre : oldCentre;
    vcCadContour* circle = CreateCircleObject(2 * r, c);
    if (!circle || !ReplaceObject(*doc, old, circle, IdsReplaceShape))
        return false;
    doc->RedrawView(true);
    return true;
}

void CCircleForm::SaveSettings() const
{
    WriteInt(L"UseDiameter", useDiameter ? 1 : 0);
    WriteDouble(L"CentreXPos", centre.x);
    WriteDouble(L"CentreYPos", centre.y);
    WriteDouble(L"Radius", radius);
}

unsigned CCircleForm::GetApplyCaptionId()
{
    return GetEditableSelection() ? IdsApplyChange : IdsApplyCreate;
}

int CCircleForm::GetPictureIndex(int pictureId) const
{
    const int chosen = useDiameter ? PictureDiameter : PictureRadius;
    return pictureId == chosen ? 1 : 0;
}

void CCircleForm::SelectionChanged()
{
    // A selection that is empty, multiple or not a circle keeps the typed values; the refresh
    // still runs because the Apply caption depends on the selection.
    if (vcCadObject* object = GetEditableSelection())
        SetFromBox(TurnedBox(object->GetBounds()));
    RefreshControls();
}
