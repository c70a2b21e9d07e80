/*
 * Drives the thumb from the pointer instead of from the native control and reports the result as
 * scroll events. The press, the mouse moves and a 15 ms timer each pass a point to MoveTo, which
 * answers whether the value changed, and a change is announced as a thumb track. The release,
 * whether it arrives as an event or is noticed by the timer, ends in EndDrag. m_dragging tells a
 * drag from stray events, and m_changed remembers whether the drag changed anything.
 */
#include "util/controls/utNiceSlider.h"

#include <wx/utils.h>

#include <algorithm>
#include <cmath>

utNiceSlider::utNiceSlider(wxWindow* parent, wxWindowID id, int value, int min, int max, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxSlider(parent, id, value, min, max, pos, size, style), m_dragTimer(this)
{
    Bind(wxEVT_LEFT_DOWN, &utNiceSlider::OnLeftDown, this);
    Bind(wxEVT_MOTION, &utNiceSlider::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &utNiceSlider::OnLeftUp, this);
    Bind(wxEVT_TIMER, &utNiceSlider::OnDragTimer, this);
}

int utNiceSlider::PositionFromPoint(int coord, int channelLeft, int channelRight, int min, int max)
{
    // Five pixels are left out at each end. For a channel from 0 to 110 and a range of 0 to 9,
    // coord 55 gives 50 / 100 * 10 = 5. The far end, coord 105, gives 10, one past the maximum, so
    // callers must clamp.
    const double length = channelRight - channelLeft - 10;
    if (length <= 0)
        return min;
    const double x = coord - channelLeft - 5;
    return static_cast<int>(std::trunc(x / length * (max - min + 1) + min));
}

bool utNiceSlider::MoveTo(const wxPoint& point)
{
    // The channel runs along the whole control here; the native slider keeps its thumb inside.
    const wxSize size = GetClientSize();
    const bool vertical = HasFlag(wxSL_VERTICAL);
    int pos = PositionFromPoint(vertical ? point.y : point.x, 0, vertical ? size.y : size.x, GetMin(), GetMax());
    // Mirrored before the clamp, because max + 1 turns into min - 1 here.
    if (HasFlag(wxSL_INVERSE))
        pos = GetMax() - (pos - GetMin());
    pos = std::clamp(pos, GetMin(), GetMax());
    if (pos == GetValue())
        return false;
    SetValue(pos);
    return true;
}

void utNiceSlider::Notify(wxEventType type)
{
    wxScrollEvent scroll(type, GetId(), GetValue(), HasFlag(wxSL_VERTICAL) ? wxVERTICAL : wxHORIZONTAL);
    scroll.SetEventObject(this);
    GetEventHandler()->ProcessEvent(scroll);
}

void utNiceSlider::OnLeftDown(wxMouseEvent& event)
{
    m_dragging = true;
    m_changed = false;
    SetFocus();
    if (MoveTo(event.GetPosition())) {
        m_changed = true;
        Notify(wxEVT_SCROLL_THUMBTRACK);
    }
    m_dragTimer.Start(15);
}

void utNiceSlider::OnMotion(wxMouseEvent& event)
{
    if (!m_dragging) {
        event.Skip();
        return;
    }
    if (MoveTo(event.GetPosition())) {
        m_changed = true;
        Notify(wxEVT_SCROLL_THUMBTRACK);
    }
}

void utNiceSlider::OnLeftUp(wxMouseEvent& event)
{
    if (!m_dragging) {
        event.Skip();
        return;
    }
    EndDrag(event.GetPosition());
}

void utNiceSlider::OnDragTimer(wxTimerEvent&)
{
    if (!m_dragging) {
        m_dragTimer.Stop();
        return;
    }
    const wxPoint point = ScreenToClient(wxGetMousePosition());
    if (!wxGetMouseState().LeftIsDown()) {
        EndDrag(point);
        return;
    }
    if (MoveTo(point)) {
        m_changed = true;
        Notify(wxEVT_SCROLL_THUMBTRACK);
    }
}

void utNiceSlider::EndDrag(const wxPoint& point)
{
    // The timer and the flag go first, so handlers run by Notify find the drag over and a later
    // release event is skipped.
    m_dragTimer.Stop();
    m_dragging = false;
    if (MoveTo(point)) {
        m_changed = true;
        Notify(wxEVT_SCROLL_THUMBTRACK);
    }
    if (m_changed) {
        Notify(wxEVT_SCROLL_THUMBRELEASE);
        m_changed = false;
    }
    // Sent even when the value never moved.
    Notify(wxEVT_SCROLL_CHANGED);
}
