// The small "Cancel" picture button at the right end of the progress pane. Its pressed flag is
// set by a click, by the progress bar's poll of the mouse while the long work runs, or by a left
// press over it as the toolkit reads it from the display: long work that lets only paint events
// through keeps clicks queued until it ends, so a short click on Cancel would otherwise be seen
// only when it is too late. The flag is never cleared.
#pragma once
#include <wx/bitmap.h>
#include <wx/window.h>

class uiCancelButton : public wxWindow {
public:
    static constexpr int ControlId = 123;

    uiCancelButton(wxWindow* parent, const wxRect& rect);
    ~uiCancelButton() override;

    bool IsPressed() const { return m_pressed != 0; }
    void SetPressed() { m_pressed = 1; }
    // The button leaves the screen (the work has passed where Cancel could stop it), yet a left
    // press the toolkit reads from the display where it was still presses it, until it is
    // destroyed: a press made while it showed may still be among the events.
    void Withdraw();
    bool IsWithdrawn() const { return m_withdrawn; }
    // Returns once the display has done all that was asked of it so far: what it showed until
    // then is on the screen, and the events it sent before are waiting to be read.
    static void WaitForDisplay();

    // The display's top window the button lies in and its place on the screen (where it lay,
    // once withdrawn).
    void PlaceOnDisplay(unsigned long& top, wxRect& rect) const;

private:
    void OnPaint(wxPaintEvent&);
    void OnLeftDown(wxMouseEvent&);
    void OnLeftUp(wxMouseEvent&);
    void OnCaptureLost(wxMouseCaptureLostEvent&);

    bool m_watching = false;
    bool m_withdrawn = false;
    wxRect m_withdrawnRect;        // on the screen
    unsigned long m_withdrawnTop = 0;  // the display's window it lay in
    wxBitmap m_up;
    wxBitmap m_down;
    bool m_held = false;
    int32_t m_pressed = 0;
};
