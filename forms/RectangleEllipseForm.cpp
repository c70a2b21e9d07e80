/*
 * Creates a rectangle or ellipse from typed values, or rebuilds the single selected shape from
 * them. Selecting an editable shape loads its box and corner radius through SetFromBox; Apply then
 * chooses between ReplaceSelected and a new object by asking GetEditableSelection again. The
 * corner is held as a type plus a magnitude, and GetCornerRadius and SetFromBox convert to and
 * from one signed radius. The constructor registers the form as the current drawing form, and the
 * destructor takes it back.
 */
#include "forms/RectangleEllipseForm.h"

#include <cmath>
#include <memory>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcCadContour.h"
#include "drawing/RectangleEllipseShapes.h"
#include "document/uiFormShell.h"
#include "geometry/vdContour.h"

namespace {
const wchar_t* SectionOf(bool rectangle)
{
    return rectangle ? L"CreateRectangle" : L"CreateEllipse";
}
}  // namespace

RectangleEllipseForm::RectangleEllipseForm(BramlexCadDoc& job, bool rectangle)
    : uiDrawingPanelPresenter(SectionOf(rectangle), &job), m_rectangle(rectangle)
{
    // Set before the settings are read, because it is the default when no radius is stored.
    cornerRadius = GetAppServices().IsJobMetric() ? 10.0 : 0.25;
    anchorIndex = ReadInt(L"AnchorIndex", anchorIndex);
    // A stored index outside 0 to 4 falls back to 4.
    if (anchorIndex < 0 || anchorIndex > 4)
        anchorIndex = 4;
    anchor.x = ReadDouble(L"AnchorXPos", anchor.x);
    anchor.y = ReadDouble(L"AnchorYPos", anchor.y);
    width = ReadDouble(L"Width", width);
    height = ReadDouble(L"Height", height);
    // The sign belongs to cornerType, so a stored -3 is taken as 3.
    cornerRadius = std::fabs(ReadDouble(L"CornerRadius", cornerRadius));
    SetFullHeight(true);
    if (BramlexCadDoc* doc = GetDoc()) {
        doc->ActivateSelectTool(true, false);
        Attach(&doc->GetSelectionList());
    }
    vcSetDrawingForm(this);
}

RectangleEllipseForm::~RectangleEllipseForm()
{
    // Another form may have registered itself meanwhile, and its registration must stay.
    if (vcGetDrawingForm() == this)
        vcSetDrawingForm(nullptr);
    // The select tool replaces just this shape's own drawing tool; a different tool chosen since
    // stays active.
    if (BramlexCadDoc* doc = GetDoc(); doc && doc->IsToolActive(GetToolName()))
        doc->ActivateSelectTool(false, false);
    Detach();
}

const wchar_t* RectangleEllipseForm::GetToolName() const
{
    return m_rectangle ? L"vcDrawRectangleTool" : L"vcDrawEllipseTool";
}

void RectangleEllipseForm::Start()
{
    RefreshControls();
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return;
    doc->ActivateTool(GetToolName());
    double radius = 0.0;
    if (vcCadObject* object = GetEditableSelection(&radius)) {
        SetFromBox(object->GetBounds(), radius);
        RefreshControls();
    } else if (doc->GetSelectionList().GetCount() > 0) {
        doc->DeselectAll();
        doc->RedrawView(true);
        uiGetFormShell().UpdateSelectionStatus();
    }
    uiGetFormShell().FocusView();
}

double RectangleEllipseForm::GetCornerRadius()
{
    if (!m_rectangle)
        return 0.0;
    switch (cornerType) {
    case CornerRounded:
        return cornerRadius;
    case CornerInverted:
        // A magnitude of 3 gives -3 here, 3 for rounded corners and 0 for square ones.
        return -cornerRadius;
    default:
        return 0.0;
    }
}

void RectangleEllipseForm::SetFromBox(const geBox2& box, double signedCornerRadius)
{
    if (box.IsEmpty())
        return;
    width = box.GetWidth();
    height = box.GetHeight();
    const gePoint2 point = AnchorOfBox(box, anchorIndex);
    // Without a usable anchor point the previous anchor is kept, though the size has already been
    // taken over.
    if (!point.IsUnset())
        anchor = point;
    // A radius of -2.5 selects inverted corners with magnitude 2.5. Zero leaves the magnitude
    // alone, so it is still there when the user goes back to rounded corners.
    if (signedCornerRadius > 0.0) {
        cornerType = CornerRounded;
        cornerRadius = signedCornerRadius;
    } else if (signedCornerRadius < 0.0) {
        cornerType = CornerInverted;
        cornerRadius = -signedCornerRadius;
    } else {
        cornerType = CornerSquare;
    }
    ShowValues();
    RefreshControls();
}

void RectangleEllipseForm::SetAnchorPoint(const gePoint2& point)
{
    if (point.IsUnset())
        return;
    anchor = point;
    ShowValues();
}

bool RectangleEllipseForm::IsEditableShape(vcCadObject* object, double* radius)
{
    // Cleared first, so a refusal, an ellipse or a plain rectangle reports 0.
    if (radius)
        *radius = 0.0;
    vdContour* contour = object ? object->GetContour() : nullptr;
    if (!contour || contour->IsEmpty() || !contour->IsClosed())
        return false;
    if (!m_rectangle)
        return IsEllipseContour(*contour);
    // Four spans are tested as a plain rectangle; any other number must pass as rounded or
    // inverted, and that test supplies the radius.
    if (contour->GetSpanCount() == 4)
        return IsRectangleContour(*contour);
    return IsRoundedRectangleContour(*contour, radius);
}

vcCadObject* RectangleEllipseForm::GetEditableSelection(double* radius)
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc || doc->GetSelectionList().GetCount() != 1)
        return nullptr;
    vcCadObject* object = doc->GetSelectionList().GetHead();
    return IsEditableShape(object, radius) ? object : nullptr;
}

bool RectangleEllipseForm::Apply()
{
    ReadControls();
    if (RefusesTypedNumber())
        return false;
    if (!IsApplyEnabled()) {
        RefreshControls();
        return false;
    }
    ShowValues();
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return false;
    double radius = 0.0;
    // An editable selection is replaced and nothing is added; the settings are written just for
    // new shapes.
    if (vcCadObject* object = GetEditableSelection(&radius))
        return ReplaceSelected(object->GetBounds(), radius);

    const gePoint2 corner = CornerFromAnchor(anchorIndex, anchor, width, height);
    // The casts give both branches of the conditional the same pointer type.
    vcCadObject* shape = m_rectangle ? static_cast<vcCadObject*>(CreateRectangleObject(width, height, corner, GetCornerRadius()))
                                     : static_cast<vcCadObject*>(CreateEllipseObject(width, height, corner));
    if (!shape || !AddNewObject(*doc, shape, m_rectangle ? IdsNewRectangle : IdsNewEllipse))
        return false;
    SaveSettings();
    uiGetFormShell().UpdateSelectionStatus();
    doc->RedrawView(true);
    return true;
}

bool RectangleEllipseForm::ReplaceSelected(const geBox2& box, double oldRadius)
{
    ReadControls();
    BramlexCadDoc* doc = GetDoc();
    if (!doc || box.IsEmpty() || doc->GetSelectionList().GetCount() != 1)
        return false;
    // The pointer is fetched before DeselectAll, after which the selection no longer leads to the
    // object.
    vcCadObject* old = doc->GetSelectionList().GetHead();
    // Clearing the selection leaves the typed values: an empty selection loads nothing.
    doc->DeselectAll();

    const double tol = GetChangeTolerance();
    const bool widthChanged = IsSizeChanged(box.GetWidth(), width, tol);
    const bool heightChanged = IsSizeChanged(box.GetHeight(), height, tol);
    const bool anchorMoved = IsPointMoved(box, AnchorOfBox(box, anchorIndex), anchor, tol);
    // Signed radii are compared, so going from rounded 2 to inverted 2 is a difference of 4
    // although the magnitude is the same.
    const bool cornerChanged = std::fabs(GetCornerRadius() - oldRadius) > tol;
    double newWidth = width;
    if (!widthChanged) {
        if (!(heightChanged || anchorMoved || cornerChanged))
            return false;
        // An unchanged size comes from the box, not from the field, so small differences within
        // the tolerance do not alter the shape. For a 40 by 20 box with 40 and 25 typed, the width
        // is the box's 40 and the height the typed 25.
        newWidth = box.GetWidth();
    }
    const double newHeight = heightChanged ? height : box.GetHeight();
    const gePoint2 corner = CornerFromAnchor(anchorIndex, anchor, newWidth, newHeight);
    vcCadObject* shape = m_rectangle
                             ? static_cast<vcCadObject*>(CreateRectangleObject(newWidth, newHeight, corner, GetCornerRadius()))
                             : static_cast<vcCadObject*>(CreateEllipseObject(newWidth, newHeight, corner));
    if (!shape || !ReplaceObject(*doc, old, shape, IdsReplaceShape))
        return false;
    doc->RedrawView(true);
    return true;
}

void RectangleEllipseForm::OnAnchorClicked()
{
    // Picks up the new anchor index. With an editable shape selected, its box then reloads the
    // position for that anchor, along with the size; otherwise the typed position stays and
    // applies to the new anchor.
    ReadControls();
    double radius = 0.0;
    if (vcCadObject* object = GetEditableSelection(&radius))
        SetFromBox(object->GetBounds(), radius);
}

void RectangleEllipseForm::OnCornerClicked()
{
    // The corner type must be read before the refresh, which depends on it for the radius field
    // and the pictures.
    ReadControls();
    RefreshControls();
}

void RectangleEllipseForm::SaveSettings() const
{
    // The corner type is not stored, so a new form begins with square corners unless a selected
    // shape supplies others.
    WriteInt(L"AnchorIndex", anchorIndex);
    WriteDouble(L"AnchorXPos", anchor.x);
    WriteDouble(L"AnchorYPos", anchor.y);
    WriteDouble(L"Width", width);
    WriteDouble(L"Height", height);
    WriteDouble(L"CornerRadius", cornerRadius);
}

unsigned RectangleEllipseForm::GetApplyCaptionId()
{
    return GetEditableSelection(nullptr) ? IdsApplyChange : IdsApplyCreate;
}

int RectangleEllipseForm::GetCornerPictureIndex(int pictureId) const
{
    const int chosen = cornerType == CornerRounded ? PictureRounded
                       : cornerType == CornerInverted ? PictureInverted
                                                      : PictureSquare;
    return pictureId == chosen ? 1 : 0;
}

void RectangleEllipseForm::SelectionChanged()
{
    double radius = 0.0;
    // Other selections, an empty one included, leave the typed values alone; the refresh below
    // still runs, because the Apply caption depends on the selection.
    if (vcCadObject* object = GetEditableSelection(&radius))
        SetFromBox(object->GetBounds(), radius);
    RefreshControls();
    uiGetFormShell().UpdateSelectionStatus();
}
