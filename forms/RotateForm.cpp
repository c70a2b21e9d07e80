#include "forms/RotateForm.h"

#include <cmath>

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadObject.h"
#include "geometry/geMatrix3.h"
#include "util/utMessageBox.h"

namespace {
int g_anchor = uiTransformForm::AnchorCentre;
int g_callbacks = 0;
}  // namespace

RotateForm::RotateForm() : anchor(g_anchor)
{
    SetFullHeight(true);
    StartFollowing(true);
}

int RotateForm::GetRunAnchor()
{
    return g_anchor;
}

void RotateForm::SaveControls()
{
    ReadControls();
    g_anchor = anchor;
}

void RotateForm::Start()
{
    RefreshControls();
    SaveControls();
    angle = 0.0;
    ShowValues();
}

void RotateForm::SetAnchor(int value)
{
    m_centre = gePoint2();
    SaveControls();
    anchor = g_anchor = value;
}

bool RotateForm::Apply()
{
    SaveControls();
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return false;
    if (doc->DeselectUnsupported(vcOpRotate) > 0) {
        utMessageBoxId(IdsCannotRotate, MB_USERICON);
        doc->RedrawView(true);
    }
    const geBox2 box = GetSelectionBox();
    if (box.IsEmpty())
        return false;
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
    CallbackGuard guard(g_callbacks);
    if (!guard.Entered())
        return;
    m_centre = gePoint2();
    ReselectHandles();
    RefreshControls();
    SaveControls();
}

void RotateForm::SelectionTransformed()
{
    RefreshControls();
    SaveControls();
}
