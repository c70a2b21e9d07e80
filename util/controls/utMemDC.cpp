/*
 * Buffers one drawing pass in memory. The constructor fixes the area and decides whether to
 * buffer, then gives the memory context the target's drawing settings, scale and pixels; the
 * destructor copies the area back. The target is held by reference, so it must outlive the object.
 */
#include "util/controls/utMemDC.h"

#include <wx/dcprint.h>
#include <wx/dcps.h>

bool utMemDC::IsPrinter(const wxDC& dc)
{
    return dynamic_cast<const wxPrinterDC*>(&dc) != nullptr || dynamic_cast<const wxPostScriptDC*>(&dc) != nullptr;
}

utMemDC::utMemDC(wxDC& target) : m_target(target)
{
    wxCoord x, y, w, h;
    target.GetClippingBox(&x, &y, &w, &h);
    // An empty clipping box falls back to the target's whole surface, converted to logical units.
    if (w <= 0 || h <= 0) {
        const wxSize size = target.GetSize();
        x = target.DeviceToLogicalX(0);
        y = target.DeviceToLogicalY(0);
        w = target.DeviceToLogicalXRel(size.x);
        h = target.DeviceToLogicalYRel(size.y);
    }
    m_area = wxRect(x, y, w, h);
    if (IsPrinter(target) || w <= 0 || h <= 0) {
        if (IsPrinter(target) && w > 0 && h > 0) {
            target.SetBrush(wxBrush(target.GetBackground().IsOk() ? target.GetBackground().GetColour() : *wxWHITE));
            target.SetPen(*wxTRANSPARENT_PEN);
            target.DrawRectangle(m_area);
        }
        return;
    }
    m_offScreen = true;
    // The bitmap is sized in device pixels: at user scale 2, a 50-unit-wide area needs 100 pixels.
    m_bitmap.Create(target.LogicalToDeviceXRel(w), target.LogicalToDeviceYRel(h));
    m_memory.SelectObject(m_bitmap);
    m_memory.SetFont(target.GetFont());
    m_memory.SetBrush(target.GetBrush());
    m_memory.SetPen(target.GetPen());
    m_memory.SetTextForeground(target.GetTextForeground());
    m_memory.SetTextBackground(target.GetTextBackground());
    m_memory.SetBackgroundMode(target.GetBackgroundMode());
    m_memory.SetMapMode(target.GetMapMode());
    double sx, sy;
    target.GetUserScale(&sx, &sy);
    m_memory.SetUserScale(sx, sy);
    // Maps the area's corner to bitmap pixel 0, so callers keep the target's coordinates though
    // the bitmap covers only the area.
    m_memory.SetLogicalOrigin(m_area.x, m_area.y);
    // Drawing continues on what the target already shows.
    m_memory.Blit(m_area.x, m_area.y, m_area.width, m_area.height, &target, m_area.x, m_area.y);
}

utMemDC::~utMemDC()
{
    if (!m_offScreen)
        return;
    m_target.Blit(m_area.x, m_area.y, m_area.width, m_area.height, &m_memory, m_area.x, m_area.y);
    // m_bitmap is destroyed before m_memory, so it must be deselected first.
    m_memory.SelectObject(wxNullBitmap);
}
