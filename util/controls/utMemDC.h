// Flicker-free drawing: everything of one pass goes into an off-screen picture of the target's
// clip area, which starts as a copy of what the target shows and is put back in one piece when
// the object goes. On a printer there is nothing to gain, and drawing goes straight to it.
#pragma once
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>

class utMemDC {
public:
    explicit utMemDC(wxDC& target);
    ~utMemDC();
    utMemDC(const utMemDC&) = delete;
    utMemDC& operator=(const utMemDC&) = delete;

    // The context to draw into, in the target's logical coordinates.
    wxDC& GetDC() { return m_offScreen ? static_cast<wxDC&>(m_memory) : m_target; }
    wxDC* operator->() { return &GetDC(); }
    bool IsOffScreen() const { return m_offScreen; }
    const wxRect& GetArea() const { return m_area; }

    static bool IsPrinter(const wxDC& dc);

private:
    wxDC& m_target;
    wxMemoryDC m_memory;
    wxBitmap m_bitmap;
    wxRect m_area;
    bool m_offScreen = false;
};
