// What the move, size, rotate and mirror forms share: the five anchor points of the selection's
// box, the one place every transform of the selection goes through, the guard that keeps a
// selection callback from running inside another of the same form class, and the close that the
// main frame does for forms it hosts in the active toolbox.
#pragma once
#include "drawing/vcSelectionMonitor.h"
#include "forms/uiDrawingPanelPresenter.h"
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

class BramlexCadDoc;
class geMatrix3;
class umUndoRedoState;
class utTaskPanelDlg;

// Anchor index of the transform forms (box minimum X0, Y0, maximum X1, Y1): 0 top left (X0, Y1),
// 1 top right (X1, Y1), 2 bottom left (X0, Y0), 3 bottom right (X1, Y0), 4 centre; any other
// index gives (0, 0).
gePoint2 uiSelectionAnchorPoint(const geBox2& box, int anchor);

class uiTransformForm : public uiDrawingPanelPresenter, public vcSelectionMonitor {
public:
    static constexpr int AnchorCount = 5;
    static constexpr int AnchorCentre = 4;

    explicit uiTransformForm(BramlexCadDoc& job) : uiDrawingPanelPresenter(L"", &job) { ++s_live; }
    ~uiTransformForm() override;

    // How many transform forms exist. A toolbox makes the next form before it removes the one it
    // shows, so while a form goes this tells whether another has taken its place.
    static int GetLiveCount() { return s_live; }

    // Transforms the document's selection by m as one undo step under undoKind: the transform
    // state goes through the view, the selected objects are transformed (their monitors hear
    // SelectionTransformed), the view is redrawn and the status bar follows. Every transform of
    // these forms, of MirrorSelection and of the select tool's mirror keys comes through here.
    static void ApplyTransform(BramlexCadDoc& doc, int undoKind, const geMatrix3& m);
    // Records an undo state through the document's view (the document itself without one).
    static void AddUndoState(BramlexCadDoc& doc, umUndoRedoState* state);

    // The selection's box while the form's job is open and something is selected; empty otherwise.
    geBox2 GetSelectionBox() const;
    // True while something is selected, or once the form's job has gone (the controls then stay
    // as they are and every button does nothing).
    bool HasSelectionOrNoDoc() const;

    // The window the shell hosts (the close hands it to the shell).
    void SetWindow(utTaskPanelDlg* window) { m_window = window; }
    // Close (control 2): the main frame removes the form from its toolbox (not while the
    // program works), shows the toolbox's groups again, makes the select tool active without
    // handles and focuses the view.
    void OnClose() override;

protected:
    // With the select tool active and something selected, the handles are shown again.
    void ReselectHandles() const;

    // Counts a selection callback of one form class in and out; a callback that finds its class's
    // counter raised returns at once.
    class CallbackGuard {
    public:
        explicit CallbackGuard(int& counter) : m_counter(counter), m_entered(counter == 0) { ++m_counter; }
        ~CallbackGuard() { --m_counter; }
        CallbackGuard(const CallbackGuard&) = delete;
        CallbackGuard& operator=(const CallbackGuard&) = delete;
        bool Entered() const { return m_entered; }

    private:
        int& m_counter;
        bool m_entered;
    };

    // Makes the select tool active with or without handles and follows the selection (with a job
    // open).
    void StartFollowing(bool handlesShown);

private:
    static inline int s_live = 0;
    utTaskPanelDlg* m_window = nullptr;
};
