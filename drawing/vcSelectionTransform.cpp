/*
 * Applies a matrix to the selection as one recorded step and picks where an undo state goes.
 * Recording comes first, then the transform under a model update hold, and the redraw and status
 * refresh follow once the hold's scope has closed.
 */
#include "drawing/vcSelectionTransform.h"

#include "components/BramlexModelManager.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/vcCadView.h"
#include "drawing/vcDrawingHost.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geMatrix3.h"

void vcTransformSelection(vcDrawingHost& host, int undoKind, const geMatrix3& m)
{
    vcSelectionList& selection = host.GetSelectionList();
    // Recorded before TransformAll, while the objects still have their old geometry.
    vcAddUndoStateThroughView(host, new umVectorTransformState(undoKind, &selection, m));
    {
        // Component previews among the selection rebuild the composite model once, at the end.
        cmModelUpdateHold hold(host.GetModelManager());
        selection.TransformAll(m);
    }
    host.RedrawView(true);
    vcDrawingShell::Get().UpdateSelectionStatus();
}

void vcAddUndoStateThroughView(vcDrawingHost& host, umUndoRedoState* state)
{
    if (vcCadView* view = host.GetView())
        view->AddUndoState(state);
    else
        host.AddUndoState(state);
}
