// A slider whose thumb jumps straight to the clicked point and follows the mouse while the
// button is held; the parent gets the usual scroll events (thumb track while moving, thumb
// release once when anything changed, then changed).
#pragma once
#include <wx/slider.h>
#include <wx/timer.h>

class utNiceSlider : public wxSlider {
public:
    utNiceSlider(wxWindow* parent, wxWindowID id, int value, int min, int max,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxSL_HORIZONTAL);

    // The position for a point at coord along a channel from channelLeft to channelRight:
    // (coord - left - 5) / (right - left - 10) * (max - min + 1) + min, truncated toward zero.
    static int PositionFromPoint(int coord, int channelLeft, int channelRight, int min, int max);

    bool IsDragging() const { return m_dragging; }

private:
    bool MoveTo(const wxPoint& point);
    void Notify(wxEventType type);
    void OnLeftDown(wxMouseEvent&);
    void OnMotion(wxMouseEvent&);
    void OnLeftUp(wxMouseEvent&);
    void OnDragTimer(wxTimerEvent&);
    void EndDrag(const wxPoint& point);

    // GTK's own slider takes the button release and the moves for itself once pressed, so the
    // drag follows the pointer by polling it.
    wxTimer m_dragTimer;
    bool m_dragging = false;
    bool m_changed = false;
};
