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

private:
    void OnPaint(wxPaintEvent&);
    void OnLeftDown(wxMouseEvent&);
    void OnLeftUp(wxMouseEvent&);
    void OnCaptureLost(wxMouseCaptureLostEvent&);

    bool m_watching = false;
    wxBitmap m_up;
    wxBitmap m_down;
    bool m_held = false;
    int32_t m_pressed = 0;
};
