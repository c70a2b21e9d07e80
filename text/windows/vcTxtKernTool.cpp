/*
 * Lets the user kern and bend one selected text block with the mouse. A press looks first for an
 * arc handle, then for a character, blank word or line gap, and otherwise goes to the ordinary
 * selection. A text hit is edited and recorded at once, while a handle starts a drag that mouse
 * moves apply to the block and the release records. The handle, start point, copy of the block and
 * modified flag belong to that drag and are reset together by ClearArcDrag.
 */
#include "text/windows/vcTxtKernTool.h"

#include <exception>

#include "drawing/vcToolHost.h"
#include "drawing/vcUndoHost.h"
#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorTransformState.h"
#include "platform/vcKeyState.h"
#include "drawing/vcMarkerColours.h"
#include "drawing/vcSelectionList.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "text/windows/txtArcText.h"
#include "text/windows/txtBlock.h"

IMPLEMENT_DYNAMIC(vcTxtKernTool, vcSelectTool)

namespace {
// Pushes the batch that replaces the old block (its copy taken before the edit) by the edited one.
void PushReplacement(vcUndoHost* doc, int kind, std::unique_ptr<vcCadObject> before, const txtBlock* after)
{
    // The delete of the old block and the create of the new one stand between the states that open
    // and close the batch. The copy is freed as soon as the delete state is built, so that state
    // must not keep the pointer.
    doc->AddUndoState(std::make_unique<umBatchUndoRedoState>(kind, true));
    doc->AddUndoState(std::make_unique<umVectorDeleteState>(kind, before.get()));
    before.reset();
    doc->AddUndoState(std::make_unique<umVectorCreateState>(kind, after));
    doc->AddUndoState(std::make_unique<umBatchUndoRedoState>(kind, false));
}

// Joins the extents before and after an edit, so that one redraw covers both the place the text
// left and the one it now takes. An empty second box adds nothing.
geBox2 Union(geBox2 a, const geBox2& b)
{
    if (!b.IsEmpty())
        a.AddBox(b);
    return a;
}

}  // namespace

vcTxtKernTool::vcTxtKernTool(const std::wstring& name, const vcToolRoles& roles)
    : vcSelectTool(name, roles, true, false)
{
    m_cursor = cursorText;
}

vcTxtKernTool::~vcTxtKernTool() = default;

// The caller owns the copy. An exception while writing or reading ends here as null.
vcCadObject* vcTxtKernTool::CopyObject(vcCadObject* object)
{
    if (!object)
        return nullptr;
    try {
        CMemFile file;
        {
            // The storing archive is closed and gone before the file is rewound, so everything
            // written has reached the file when loading starts.
            CArchive ar(&file, CArchive::store);
            ar.WriteObject(object);
            ar.Close();
        }
        file.Seek(0, CFile::begin);
        CArchive ar(&file, CArchive::load);
        return dynamic_cast<vcCadObject*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject)));
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool vcTxtKernTool::CanSelect(vcCadObject* object)
{
    return dynamic_cast<txtBlock*>(object) != nullptr;
}

// Looks at the head of the selection only. No selection, an empty one and a head that is not text
// all give null, so callers need just one test.
txtBlock* vcTxtKernTool::SelectedBlock() const
{
    vcSelectionList* selection = Selection();
    return selection && !selection->IsEmpty() ? dynamic_cast<txtBlock*>(selection->GetHead()) : nullptr;
}

void vcTxtKernTool::EnsureArcText(txtBlock* block, vcCadView* view)
{
    if (!block || block->HasArcText() || block->IsFitToCurveFlag())
        return;
    // CreateArcText comes first in the condition, so the layout is made even without a view; only
    // the redraw depends on the view and the document.
    if (vcViewHost* doc = GetViewHost(); block->CreateArcText() && view && doc)
        doc->RedrawView(true);
}

void vcTxtKernTool::ClearArcDrag()
{
    m_handle = 0;
    m_dragStart = gePoint2();
    m_snapshot.reset();
    m_modified = false;
}

// Shift picks the widening cursors because a click with Shift widens instead of tightening.
void vcTxtKernTool::SetKernCursor(vcCadView*, bool shift, bool, int hitKind)
{
    switch (hitKind) {
    case txtTextHit::lineGap: m_cursor = shift ? cursorLinesWiden : cursorLines; break;
    case txtTextHit::blankWord: m_cursor = shift ? cursorWordWiden : cursorWord; break;
    case txtTextHit::character: m_cursor = shift ? cursorKernWiden : cursorKern; break;
    default: m_cursor = cursorText; break;
    }
}

void vcTxtKernTool::SetArcHandleCursor(vcCadView*, bool, bool, int handleKind)
{
    switch (handleKind) {
    case txtArcText::top: m_cursor = cursorBendTop; break;
    case txtArcText::bottom: m_cursor = cursorBendInside; break;
    case txtArcText::outerStart:
    case txtArcText::outerEnd: m_cursor = cursorRotate; break;
    case txtArcText::innerStart:
    case txtArcText::innerEnd: m_cursor = cursorRadius; break;
    case txtArcText::middle: m_cursor = cursorSizeAll; break;
    default: m_cursor = cursorText; break;
    }
}

// The tool starts with exactly one text block selected or with nothing: a selection of several
// objects or of another kind is cleared.
bool vcTxtKernTool::Activate(vcCadView* view)
{
    if (view)
        view->SetHighlight(highlightColour, false);
    vcViewHost* doc = GetViewHost();
    if (!doc)
        return false;
    vcSelectionList* selection = Selection();
    // Noted before the selection may be cleared, so that the view is redrawn after a clear too.
    const bool hadSelection = !selection->IsEmpty();
    txtBlock* block = selection->GetCount() == 1 ? dynamic_cast<txtBlock*>(selection->GetHead()) : nullptr;
    if (block)
        EnsureArcText(block, view);
    else if (hadSelection)
        selection->Clear();
    if (hadSelection)
        doc->RedrawView(true);
    ClearArcDrag();
    m_cursor = cursorText;
    return true;
}

void vcTxtKernTool::Deactivate(vcCadView* view)
{
    ClearArcDrag();
    vcCadTool::Deactivate(view);
    vcSelectionList* selection = Selection();
    if (selection && !selection->IsEmpty()) {
        selection->Clear();
        if (vcViewHost* doc = GetViewHost())
            doc->RedrawView(true);
    }
}

void vcTxtKernTool::OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    vcUndoHost* doc = GetUndoHost();
    txtBlock* block = SelectedBlock();
    if (!doc || !view || !block || point.IsUnset()) {
        vcSelectTool::OnLButtonDown(view, flags, pixel, point);
        return;
    }
    // Turns the pick tolerance into drawing units, so that handles are equally easy to catch at
    // any zoom: 6 at a scale of 2 becomes 3.
    const double t = view->pickTolerance / view->GetScale();
    EnsureArcText(block, view);
    int kind = 0;
    gePoint2 handlePoint;
    // Handles are tested before the text, so a handle lying over a character wins.
    if (block->HasArcText() && block->GetArcText()->HitTestHandles(point, t, kind, handlePoint)) {
        m_handle = kind;
        m_dragStart = handlePoint;
        m_modified = false;
        CaptureMouse(view);
        // MoveHandle bends the block in place, so the copy for undo has to be taken here, before
        // the first move.
        m_snapshot.reset(CopyObject(block));
        return;
    }
    txtTextHit hit;
    if (block->HitTestCharacter(point, &hit)) {
        const geBox2 before = block->GetBounds();
        // A plain click tightens by 0.05, with Ctrl by 0.2; Shift widens by the same amounts.
        const double amount = (flags & MK_CONTROL) ? 0.2 : 0.05;
        const bool tighten = !(flags & MK_SHIFT);
        // Copied before MoveHitItem changes the block; when nothing moves, the copy is dropped and
        // no undo state is made.
        std::unique_ptr<vcCadObject> snapshot(CopyObject(block));
        if (block->MoveHitItem(hit, tighten, amount, amount)) {
            view->RedrawWorldBox(Union(before, block->GetBounds()), 5);
            PushReplacement(doc, KindKern, std::move(snapshot), block);
        }
        // A click that hit the text ends here even if nothing moved, so it never changes the
        // selection.
        return;
    }
    vcSelectTool::OnLButtonDown(view, flags, pixel, point);
}

void vcTxtKernTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    vcSelectionList* selection = Selection();
    if (!selection || selection->IsEmpty()) {
        ClearArcDrag();
        vcSelectTool::OnMouseMove(view, flags, pixel, point);
        m_cursor = cursorText;
        return;
    }
    txtBlock* block = SelectedBlock();
    if (!block || !view) {
        SetKernCursor(view, false, false, 0);
        return;
    }
    const bool shift = (flags & MK_SHIFT) != 0, ctrl = (flags & MK_CONTROL) != 0;
    // During a drag the hover tests below are skipped and the cursor stays as it was at the press.
    if (IsMouseCaptured()) {
        if (m_handle != 0 && block->HasArcText()) {
            const geBox2 before = block->GetBounds();
            const gePoint2 moved = block->GetArcText()->MoveHandle(m_handle, point, ctrl, m_dragStart);
            // An unset point means the handle did not move. The modified flag then stays as it is,
            // and a drag without any real move leaves no undo batch.
            if (!moved.IsUnset()) {
                // The selection's box follows the bent text (its handles and the status bar).
                if (vcSelectionList* selection = Selection())
                    selection->InvalidateBounds();
                view->RedrawWorldBox(Union(before, block->GetBounds()), 5);
                m_modified = true;
            }
        }
        return;
    }
    const double t = view->pickTolerance / view->GetScale();
    int kind = 0;
    gePoint2 handlePoint;
    txtTextHit hit;
    // The same order of tests as in OnLButtonDown, so the cursor shows what a click would do.
    if (block->HasArcText() && block->GetArcText()->HitTestHandles(point, t, kind, handlePoint))
        SetArcHandleCursor(view, shift, ctrl, kind);
    else if (block->HitTestCharacter(point, &hit))
        SetKernCursor(view, shift, ctrl, hit.kind);
    else
        SetKernCursor(view, shift, ctrl, 0);
}

void vcTxtKernTool::OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (m_handle != 0) {
        // Has to run before ClearArcDrag, which drops the copy and the modified flag it reads.
        CommitArcEdit(view);
        ClearArcDrag();
        ReleaseMouse();
        return;
    }
    vcSelectTool::OnLButtonUp(view, flags, pixel, point);
    m_cursor = cursorText;
    // The base class may have just selected another block, which then needs its arc layout for the
    // handles.
    EnsureArcText(SelectedBlock(), view);
}

bool vcTxtKernTool::CommitArcEdit(vcCadView*)
{
    txtBlock* block = SelectedBlock();
    vcUndoHost* doc = GetUndoHost();
    if (!m_modified || !m_snapshot || !block || !doc)
        return false;
    // Moving the copy out leaves the member empty, so a second call records nothing.
    PushReplacement(doc, KindArc, std::move(m_snapshot), block);
    if (vcSelectionList* selection = Selection())
        selection->InvalidateBounds();
    vcDrawingShell::Get().UpdateSelectionStatus();
    return true;
}

void vcTxtKernTool::OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                              gePoint2 cursorPoint)
{
    vcViewHost* doc = GetViewHost();
    vcSelectionList* selection = Selection();
    if (!doc || !selection)
        return;
    if (key == VK_ESCAPE) {
        if (!selection->IsEmpty())
            selection->Clear();
        if (IsMouseCaptured())
            ReleaseMouse();
        ClearArcDrag();
        GetToolHost()->ActivateSelectTool(false, false);
        doc->RedrawView(true);
        return;
    }
    if (selection->IsEmpty()) {
        vcSelectTool::OnKeyDown(view, key, repeat, keyFlags, cursorPixel, cursorPoint);
        return;
    }
    // With a block selected, keys other than Escape and the arrows are swallowed here and do not
    // reach the base class.
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)
        return;
    const geBox2 before = selection->GetBounds();
    const geMatrix3 m = geMatrix3::Translation(NudgeVector(key, view, vcIsKeyDown(VK_SHIFT), vcIsKeyDown(VK_CONTROL)));
    // The undo state receives the selection while the objects still stand in their old place,
    // before TransformAll moves them.
    GetUndoHost()->AddUndoState(std::make_unique<umVectorTransformState>(KindNudge, selection, m));
    selection->TransformAll(m);
    if (view)
        view->RedrawWorldBox(Union(before, selection->GetBounds()), 5);
}

void vcTxtKernTool::Draw(vcCadView* view, bool before)
{
    vcSelectTool::Draw(view, before);
    txtBlock* block = SelectedBlock();
    // The handles go on top of the drawing, so they are left out of the pass before it.
    if (before || !view || !block || !block->HasArcText() || block->GetLineCount() != 1)
        return;
    txtArcText& arc = *block->GetArcText();
    for (int kind = txtArcText::top; kind <= txtArcText::middle; ++kind) {
        const gePoint2 p = arc.GetHandlePoint(kind);
        if (p.IsUnset())
            continue;
        // The colours are chosen by range and so rely on the order of the handle kinds: up to
        // bottom green, up to outerEnd red, up to innerEnd blue. The middle handle keeps 0.
        uint32_t fill = 0;
        if (kind <= txtArcText::bottom)
            fill = vcRGB(0, 200, 0);
        else if (kind <= txtArcText::outerEnd)
            fill = vcRGB(200, 0, 0);
        else if (kind <= txtArcText::innerEnd)
            fill = vcRGB(0, 0, 200);
        view->DrawMarkerSquare(p, 3, vcMarkerBlack, false, kind != txtArcText::middle, fill);
    }
}
