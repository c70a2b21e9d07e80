// The one place every transform of the selection goes through (the move, size, rotate and mirror
// forms, MirrorSelection and the select tool's mirror keys), and the undo state recorded through
// the view.
#pragma once

class geMatrix3;
class umUndoRedoState;
class vcDrawingHost;

// Both take the whole job: a transform crosses its roles (the selection and view, the undo history
// and the component model rebuilt once).
// Transforms the host's selection by m as one undo step under undoKind: the transform state goes
// through the view, the selected objects are transformed (their monitors hear
// SelectionTransformed), the view is redrawn and the status bar follows.
void vcTransformSelection(vcDrawingHost& host, int undoKind, const geMatrix3& m);
// Records an undo state through the host's view (the host itself without one).
void vcAddUndoStateThroughView(vcDrawingHost& host, umUndoRedoState* state);
