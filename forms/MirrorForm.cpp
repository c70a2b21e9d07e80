/*
 * Mirrors the selection, or a copy of it, by a type number, and decides which controls are usable.
 * Selection changes refresh the controls, and Mirror reads the copy box just before it acts.
 */
#include "forms/MirrorForm.h"

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcSelectionList.h"
#include "drawing/MirrorSelection.h"

namespace {
int g_mirrorCallbacks = 0;
}  // namespace

MirrorForm::MirrorForm(BramlexCadDoc& job) : uiTransformForm(job)
{
    SetFullHeight(true);
    StartFollowing(false);
}

void MirrorForm::Start()
{
    RefreshControls();
}

bool MirrorForm::AreButtonsEnabled() const
{
    BramlexCadDoc* doc = GetDoc();
    return doc && !doc->GetSelectionList().IsEmpty();
}

bool MirrorForm::IsCopyEnabled() const
{
    // The first test also ensures that GetDoc is not null in the second.
    return AreButtonsEnabled() &&
           !GetDoc()->GetSelectionList().HasObjectsOfClass(RUNTIME_CLASS(vcCadToolpathOutline), false);
}

bool MirrorForm::Mirror(int type)
{
    ReadControls();
    BramlexCadDoc* doc = GetDoc();
    const bool mirrored = doc && MirrorSelection(type, &doc->GetSelectionList(), copy, false);
    RefreshControls();
    return mirrored;
}

void MirrorForm::SelectionChanged()
{
    // ReselectHandles can touch the selection again; the shared counter lets a nested notification
    // return at once.
    CallbackGuard guard(g_mirrorCallbacks);
    if (!guard.Entered())
        return;
    ReselectHandles();
    RefreshControls();
}

void MirrorForm::SelectionTransformed()
{
    RefreshControls();
}
