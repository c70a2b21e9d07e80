// The node-editing tool: asks the one selected object for its handles, draws them, picks, selects
// and drags them with a live preview, turns arrow and letter keys into node commands, opens the
// node and span context menus, and records every change as an undo step. It is a select tool, so a
// click elsewhere changes the selection as usual, and it watches the selection: a selection of
// several objects is cleared, and an object that cannot be node-edited is not kept selected.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/vcHandleList.h"
#include "drawing/vcRubberBand.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcSelectionMonitor.h"
#include "geometry/geBox2.h"

class umUndoRedoState;
class vcHandle;

class vcHandleEditTool : public vcSelectTool, public vcSelectionMonitor {
    DECLARE_DYNAMIC(vcHandleEditTool)
public:
    // Cursors of the language bundle: the tool's own, over a handle (and dragging without a snap),
    // over the selected object.
    static constexpr int cursorDefault = 306;
    static constexpr int cursorHandle = 313;
    static constexpr int cursorObject = 314;
    // Cursor types of SetHandleCursor beside the select tool's guide types.
    static constexpr int overObject = 2;
    static constexpr int overHandle = 22;
    static constexpr uint32_t dragPreviewColour = 0x00147878;  // RGB(120, 120, 20)
    // Undo kinds of the node-editing keys and drags.
    static constexpr int KindAlignY = 423;
    static constexpr int KindAlignX = 424;
    static constexpr unsigned IdsEditTextQuestion = 373;
    static constexpr unsigned IdsEditGroupQuestion = 382;

    vcHandleEditTool(const std::wstring& name, const vcToolRoles& roles);
    ~vcHandleEditTool() override;

    void RebuildHandles(vcCadView* view);
    void ResetDrag();
    vcHandle* FindHandleAt(const gePoint2& point, double tolerance) const;
    // The first selected handle at or after from (from the head when from is out of range), else
    // the first selected one before it; -1 when none is selected.
    int NextSelectedIndex(int from) const;
    // None for an empty selection; the caller owns the state.
    umUndoRedoState* MakeSelectionEditUndoState(int kind, vcSelectionList* selection) const;
    bool DeleteSelectedNodes(vcCadView* view);
    bool SmoothSelectedNodes(vcCadView* view);
    void RefreshSelection();

    vcHandleList* GetHandles() const { return m_handles; }
    int GetCurrentIndex() const { return m_currentIndex; }
    bool IsDragMoved() const { return m_moved; }
    bool IsBoxSelecting() const { return m_boxSelecting; }

    bool Activate(vcCadView* view) override;
    void Deactivate(vcCadView* view) override;
    void Draw(vcCadView* view, bool before) override;
    void OnUndoRedo(bool undo) override;
    void OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnRButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnRButtonUp(vcCadView*, unsigned, vcPixel, gePoint2) override {}
    void OnLButtonDblClk(vcCadView*, unsigned, vcPixel, gePoint2) override {}
    void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                   gePoint2 cursorPoint) override;
    void SetHandleCursor(vcCadView* view, int kind) override;

    // The selection changed: the handles belong to what was selected before.
    void SelectionChanged() override;

private:
    // Over no handle and no span of the selection: a menu that leaves node editing, so that the
    // way out is on a menu wherever the right button is pressed.
    void OfferToLeave(vcPixel pixel);

    static double Tolerance(const vcCadView* view);
    vcCadObject* FirstSelected() const;
    // Deletes the list; one a command of the list is still running in is kept until it returns.
    void DeleteHandleList();
    // The owner's EndNodeEdit, then the list goes.
    void EndEditing();
    // Begins node editing on the object: true when it gave handles.
    bool TakeHandlesOf(vcCadObject* object);
    void DrawDrag(vcCadView* view);
    gePoint2 DragDelta(const gePoint2& point) const;
    void AfterStructuralEdit(vcCadView* view);
    // Pushes the state and applies the moved handles to their owner.
    void ApplyMovedHandles(vcCadView* view, int kind);

    vcHandleList* m_handles = nullptr;
    std::vector<std::unique_ptr<vcHandleList>> m_retired;
    int m_commandDepth = 0;
    gePoint2 m_anchor;
    vcHandle* m_dragged = nullptr;
    bool m_boxSelecting = false;
    bool m_moved = false;
    bool m_selectedByPress = false;
    vcRubberBand m_nodeBand{true, vcRubberBand::nodeEditColour};
    geBox2 m_pressBox;
    int m_currentIndex = -1;
};
