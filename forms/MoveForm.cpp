/*
 * Moves the selection to a typed position or by typed offsets. RefreshFields loads the fields from
 * the selection's box, and Apply turns them into a translation. Both first save the controls,
 * which also copies anchor and mode into the run-wide variables that the next form starts from.
 */
#include "forms/MoveForm.h"

#include <cmath>

#include "document/BramlexCadDoc.h"
#include "geometry/geMatrix3.h"

namespace {
int g_moveAnchor = uiTransformForm::AnchorCentre;
bool g_absolute = true;
int g_moveCallbacks = 0;
}  // namespace

MoveForm::MoveForm(BramlexCadDoc& job) : uiTransformForm(job), anchor(g_moveAnchor), absolute(g_absolute)
{
    SetFullHeight(true);
    StartFollowing(true);
}

MoveForm::~MoveForm()
{
    // A transform form taking this one's place has set the handles it wants already.
    if (BramlexCadDoc* doc = GetDoc(); doc && GetLiveCount() == 1)
        doc->ActivateSelectTool(false, false);
}

int MoveForm::GetRunAnchor()
{
    return g_moveAnchor;
}

bool MoveForm::GetRunAbsolute()
{
    return g_absolute;
}

void MoveForm::SaveControls()
{
    ReadControls();
    g_moveAnchor = anchor;
    g_absolute = absolute;
}

void MoveForm::Start()
{
    RefreshControls();
    RefreshFields();
}

void MoveForm::SetAnchor(int value)
{
    // The controls are read first, since a later read could replace the new value with the old
    // one.
    SaveControls();
    anchor = g_moveAnchor = value;
    RefreshFields();
}

void MoveForm::SetAbsolute(bool value)
{
    SaveControls();
    absolute = g_absolute = value;
    RefreshControls();
    RefreshFields();
}

bool MoveForm::AreFieldsEnabled() const
{
    return HasSelectionOrNoDoc();
}

bool MoveForm::AreAnchorsEnabled() const
{
    return AreFieldsEnabled() && absolute;
}

void MoveForm::RefreshFields()
{
    SaveControls();
    const geBox2 box = GetSelectionBox();
    if (box.IsEmpty()) {
        fieldsEmpty = true;
        applyEnabled = false;
    } else {
        // Relative mode starts from 0, 0, so the fields hold offsets and not a position.
        const gePoint2 a = absolute ? uiSelectionAnchorPoint(box, anchor) : gePoint2(0.0, 0.0);
        x = a.x;
        y = a.y;
        fieldsEmpty = false;
        applyEnabled = true;
    }
    ShowValues();
    RefreshControls();
}

bool MoveForm::Apply()
{
    SaveControls();
    if (RefusesTypedNumber())
        return false;
    BramlexCadDoc* doc = GetDoc();
    const geBox2 box = GetSelectionBox();
    if (!doc || box.IsEmpty())
        return false;
    gePoint2 d(x, y);
    if (absolute) {
        const gePoint2 a = uiSelectionAnchorPoint(box, anchor);
        // With the anchor at 10, 5 and 25, 5 typed, the offset is 15, 0.
        d = {x - a.x, y - a.y};
    }
    // Both offsets must be tiny to be refused; 0.00005 across and 1 up still moves.
    if (std::fabs(d.x) < MinimumMove && std::fabs(d.y) < MinimumMove)
        return false;
    ApplyTransform(*doc, KindMove, geMatrix3::Translation(d));
    // Shows the anchor's new position, or sets relative offsets back to 0 so that a second Apply
    // does not repeat the move.
    RefreshFields();
    return true;
}

void MoveForm::SelectionChanged()
{
    // Reselecting the handles can raise this notification again; the nested call returns at once.
    CallbackGuard guard(g_moveCallbacks);
    if (!guard.Entered())
        return;
    ReselectHandles();
    RefreshControls();
    RefreshFields();
}

void MoveForm::SelectionTransformed()
{
    RefreshControls();
    RefreshFields();
}
