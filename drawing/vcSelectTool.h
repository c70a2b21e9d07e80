// The default tool and the base of every tool that selects objects. It selects by clicking and by
// stretching a box, shows transform handles round the selection and moves, scales, stretches and
// turns the selection by dragging them (Ctrl at the release makes a moved copy), nudges it with the
// arrow keys and turns it in 45-degree steps. Every change goes into the undo history.
#pragma once
#include <cstdint>

#include "drawing/vcCadTool.h"
#include "drawing/vcContextMenu.h"
#include "drawing/vcGuideDragger.h"
#include "drawing/vcRubberBand.h"
#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"

class vcCadObject;
class vcSelectionList;

// Selection tests the menus and the node editor ask.
bool SelectionIsTwoOpenContours(const vcSelectionList* selection);
bool SelectionIsSingleOpenContour(const vcSelectionList* selection);

class vcSelectTool : public vcCadTool {
    DECLARE_DYNAMIC(vcSelectTool)
public:
    // Handle kinds.
    enum Handle : int {
        handleNone = 0,
        handleObject = 2,
        handleCornerMinMin = 4,
        handleCornerMaxMin = 5,
        handleCornerMaxMax = 6,
        handleCornerMinMax = 7,
        handleLeft = 8,
        handleRight = 9,
        handleTop = 10,
        handleBottom = 11,
        handleRotateMinMin = 12,
        handleRotateMaxMin = 13,
        handleRotateMaxMax = 14,
        handleRotateMinMax = 15,
        handleCentre = 16,
        handleVerticalGuide = 25,
        handleHorizontalGuide = 26,
    };
    // Cursor ids: the language bundle's rotate and transform cursors and the desktop's stock ones
    // (by the stock cursors' classic numbers, which the window maps).
    enum Cursor : int {
        cursorRotate = 316,
        cursorTransform = 457,
        cursorArrow = 32512,
        cursorSizeNWSE = 32642,
        cursorSizeNESW = 32643,
        cursorSizeWE = 32644,
        cursorSizeNS = 32645,
        cursorSizeAll = 32646,
    };
    // Undo kinds of the transforms.
    static constexpr int KindTransform = 301;
    static constexpr int KindNudge = 302;
    static constexpr int KindMove = 303;
    static constexpr int KindRotate = 304;
    static constexpr int KindScale = 305;
    static constexpr unsigned IdsCannotRotate = 425;
    static constexpr uint32_t bandColour = 0x00147878;     // RGB(120, 120, 20)
    static constexpr uint32_t previewColour = 0x00787814;  // RGB(20, 120, 120)
    static constexpr int handleOffsetPixels = 9;

    // Single-object mode: no box and Shift never adds; without transforms the handles never show.
    vcSelectTool(const std::wstring& name, const vcToolRoles& roles, bool singleObject = false,
                 bool transformsAllowed = true);

    // 1 while the handles are shown, else 0.
    int GetHandleMode() const { return m_handlesShown ? 1 : 0; }
    bool AreHandlesShown() const { return m_handlesShown; }
    bool IsSticky() const { return m_sticky; }
    void SetHandleMode(bool shown, bool sticky);
    // Hides the handles unless they are sticky, and forgets any drag.
    void HideTransientHandles();
    int GetCursorId() const { return m_cursor; }
    int GetShownCursor() const override { return m_cursor; }
    int GetDragHandle() const { return m_dragHandle; }
    const geMatrix3& GetDragMatrix() const { return m_dragMatrix; }
    int GetUndoKind() const { return m_undoKind; }

    // The selection's transform for a handle drag from the handle point h to c, with the
    // selection's bounds at the start; modifierA is Shift (one axis, 15-degree steps, scaling about
    // the centre), modifierB Alt (free corners, turning about the opposite corner). Sets the undo
    // kind of the drag.
    geMatrix3 ComputeHandleTransform(vcCadView* view, int kind, const gePoint2& c, const gePoint2& h,
                                     const geBox2& box, bool modifierA, bool modifierB);
    static gePoint2 HandleAnchor(int kind, const geBox2& box);
    static gePoint2 KeepAspectPoint(int kind, const gePoint2& h, const gePoint2& c, const gePoint2& e);

    bool SelectAtPoint(vcCadView* view, bool add, const gePoint2& p, double tolerance, bool& clickedSelected);
    bool SelectInBox(bool add, const geBox2& box, bool crossing, vcCadView* view);
    void RotateSelection(vcCadView* view, double degrees);
    bool GroupSelection(vcCadView* view);
    bool UngroupSelection(vcCadView* view, bool allLevels, bool useOwnLayers);
    // Joining runs for two open contours or one (which it closes), closing for one open contour.
    bool JoinSelection(vcCadView* view, int joinMode);
    bool CloseSelection(vcCadView* view, int joinMode);
    // Whether the selection holds text (with all: only text); multiLine tells whether some selected
    // block has more than one line.
    bool SelectionHasText(vcCadView* view, bool all, bool* multiLine) const;

    // The context menu at a point, and what its commands do.
    vcContextMenu BuildContextMenu(vcCadView* view, const gePoint2& point);
    void RunContextCommand(vcCadView* view, int command, const gePoint2& point);
    bool MoveObjectInOrder(vcCadObject* object, bool toFront);

    // Tool events.
    bool Activate(vcCadView* view) override;
    void Deactivate(vcCadView* view) override;
    void Draw(vcCadView* view, bool before) override;
    void OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                   gePoint2 cursorPoint) override;
    void OnLButtonDblClk(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnRButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnCaptureLost(vcCadView* view, vcPixel pixel, gePoint2 point) override;

    // Guide lines: the view starts a new one when the left button goes down in a ruler (a drag
    // already running goes on); a press on an unlocked guide moves it (Ctrl: a copy); moves with
    // the button held drag it, the release places it, a move without the button or a lost capture
    // cancels it.
    vcGuideDragger& GetGuideDragger() { return m_guideDragger; }
    virtual void BeginGuideDrag(vcCadView* view, vcPixel pixel, const gePoint2& point, bool vertical);

    // Overridable by the tools built on this one.
    virtual bool CanSelect(vcCadObject* object);
    virtual void SetHandleCursor(vcCadView* view, int kind);
    virtual int HitHandle(vcCadView* view, const gePoint2& p, double tolerance, gePoint2& handlePoint);
    virtual bool HandleEnabled(uint32_t bits);

protected:
    // Tools derived from this one that are not built out yet give way to the select tool on Escape.
    void EndOnEscape(int key);
    vcSelectionList* Selection() const;
    void ClearDragState();
    void DrawHandles(vcCadView* view);
    void DrawDragPreview(vcCadView* view, const geMatrix3& m);
    // An offset that snaps the moved selection (its handle point or a point of its box).
    bool SnapMovedSelection(vcCadView* view, const gePoint2& c, const gePoint2& h, const geBox2& box,
                            gePoint2& offset);
    void FinishHandleDrag(vcCadView* view, vcPixel pixel);

    bool m_singleObject;
    bool m_transformsAllowed;
    vcPixel m_pressPixel;
    vcRubberBand m_band{true, bandColour};
    bool m_bandStarted = false;
    bool m_handlesShown = false;
    bool m_sticky = false;
    geMatrix3 m_dragMatrix = geMatrix3::Identity();
    int m_undoKind = KindTransform;
    int m_dragHandle = handleNone;
    geBox2 m_dragStartBox;
    gePoint2 m_dragHandlePoint;
    bool m_dragMoved = false;
    int32_t m_flagsCounter = -1;
    uint32_t m_flagBits = 0;
    bool m_clearOnEmptyClick = true;
    bool m_clickNeedsShift = false;
    bool m_bandEnabled = true;
    int m_cursor = cursorArrow;
    bool m_nudging = false;
    vcGuideDragger m_guideDragger;
    // The drag of the guide dragger began with a press on a guide in the drawing.
    bool m_guidePressed = false;
};
