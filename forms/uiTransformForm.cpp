/*
 * Serves the transform forms with the selection's box, the select tool and the way into the shared
 * transform and undo functions. Each query asks GetDoc afresh and takes null as a job that has
 * gone, so a form may stay open after its document. Following the selection starts in
 * StartFollowing and ends in the destructor.
 */
#include "forms/uiTransformForm.h"

#include "components/BramlexModelManager.h"

#include "document/BramlexCadDoc.h"
#include "drawing/vcSelectionTransform.h"
#include "drawing/vcSelectionList.h"
#include "document/uiFormShell.h"
#include "geometry/geMatrix3.h"

gePoint2 uiSelectionAnchorPoint(const geBox2& box, int anchor)
{
    switch (anchor) {
    case 0: return {box.minX, box.maxY};
    case 1: return {box.maxX, box.maxY};
    case 2: return {box.minX, box.minY};
    case 3: return {box.maxX, box.minY};
    case 4: return box.GetCentre();
    default: return {0.0, 0.0};
    }
}

uiTransformForm::~uiTransformForm()
{
    --s_live;
    // Undoes the Attach of StartFollowing; it runs as well for a form that never started
    // following.
    Detach();
}

void uiTransformForm::ApplyTransform(BramlexCadDoc& doc, int undoKind, const geMatrix3& m)
{
    vcTransformSelection(doc, undoKind, m);
}

void uiTransformForm::AddUndoState(BramlexCadDoc& doc, umUndoRedoState* state)
{
    vcAddUndoStateThroughView(doc, state);
}

geBox2 uiTransformForm::GetSelectionBox() const
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc || doc->GetSelectionList().IsEmpty())
        return {};
    return doc->GetSelectionList().GetBounds();
}

bool uiTransformForm::HasSelectionOrNoDoc() const
{
    BramlexCadDoc* doc = GetDoc();
    return !doc || !doc->GetSelectionList().IsEmpty();
}

void uiTransformForm::OnClose()
{
    uiGetFormShell().CloseForm(m_window);
}

void uiTransformForm::ReselectHandles() const
{
    BramlexCadDoc* doc = GetDoc();
    if (doc && doc->IsSelectToolActive() && !doc->GetSelectionList().IsEmpty())
        doc->ActivateSelectTool(true, false);
}

void uiTransformForm::StartFollowing(bool handlesShown)
{
    if (BramlexCadDoc* doc = GetDoc()) {
        // The tool comes first: on a first call, selection changes made by the activation do not
        // reach this form.
        doc->ActivateSelectTool(handlesShown, false);
        Attach(&doc->GetSelectionList());
    }
}
