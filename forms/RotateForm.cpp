/*
 * Turns the selection about m_centre, which the first Apply to get that far derives from the
 * selection's box and later ones reuse. Values come in through SaveControls, which also copies the
 * anchor to g_rotateAnchor, where the next form's constructor picks it up.
 */
#include "forms/RotateForm.h"

#include <cmath>

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadObject.h"
#include "geometry/geMatrix3.h"
#include "util/utMessageBox.h"

namespace {
int g_rotateAnchor = uiTransformForm::AnchorCentre;
int g_rotateCallbacks = 0;
}  // namespace

RotateForm::RotateForm(BramlexCadDoc& job) : uiTransformForm(job), anchor(g_rotateAnchor)
{
    SetFullHeight(true);
    StartFollowing(true);
}

int RotateForm::GetRunAnchor()
{
    return g_rotateAnchor;
}

void RotateForm::SaveControls()
{
    ReadControls();
    g_rotateAnchor = anchor;
}

void RotateForm::Start()
{
    SaveControls();
    angle = 0.0;
    ShowValues();
    // After the 0 is in its field: the controls' state counts the fields' texts, and an empty
    // angle field greyed Apply with a reason while 0 showed.
    RefreshControls();
}

void RotateForm::SetAnchor(int value)
{
    m_centre = gePoint2();
    // Reading the controls may overwrite anchor, so the clicked value is stored after it.
    SaveControls();
    anchor = g_rotateAnchor = value;
}

bool RotateForm::Apply()
{
    SaveControls();
    if (RefusesTypedNumber())
        return false;
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return false;
    // Done before the box is taken, so that the box covers only what stays selected.
    if (doc->DeselectUnsupported(vcOpRotate) > 0) {
        utMessageBoxId(IdsCannotRotate, MB_USERICON);
        doc->RedrawView(true);
    }
    const geBox2 box = GetSelectionBox();
    if (box.IsEmpty())
        return false;
    // Leaves before m_centre is set; the absolute value lets -90 through.
    if (std::fabs(angle) < MinimumAngle)
        return false;
    if (m_centre.IsUnset())
        m_centre = uiSelectionAnchorPoint(box, anchor);
    ApplyTransform(*doc, KindRotate, geMatrix3::Rotation(m_centre, angle));
    SaveControls();
    return true;
}

void RotateForm::SelectionChanged()
{
    CallbackGuard guard(g_rotateCallbacks);
    if (!guard.Entered())
        return;
    m_centre = gePoint2();
    ReselectHandles();
    RefreshControls();
    SaveControls();
}

// Keeps m_centre, unlike SelectionChanged, so the next Apply turns about the same point.
void RotateForm::SelectionTransformed()
{
    RefreshControls();
    SaveControls();
}
