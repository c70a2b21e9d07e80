// The drawing view rendered into pictures of its own: the page picture of printing and print
// preview (what the window shows, with the material outline), and the preview window, whose control
// bar has no zoom (the page picture is made for one scale).
#pragma once
#include <wx/bitmap.h>
#include <wx/prntbase.h>

#include "drawing/vcCadView.h"
#include "util/controls/utNoZoomPreviewFrame.h"

class wxWindow;

// Keeps the view's mapping, client size and display switches and puts them back however a
// rendering ends, so that the window then shows exactly what it showed before.
class vcSavedViewMapping {
public:
    explicit vcSavedViewMapping(vcCadView& view);
    ~vcSavedViewMapping();
    vcSavedViewMapping(const vcSavedViewMapping&) = delete;
    vcSavedViewMapping& operator=(const vcSavedViewMapping&) = delete;

private:
    vcCadView& m_view;
    gePoint2 m_origin;
    double m_scale;
    int m_width;
    int m_height;
    bool m_outline;
    bool m_axes;
    bool m_background;
};

// A picture of exactly width x height pixels of the visible area (of the material box with
// materialOnly, or when the visible box is empty or flat) with a 5 % margin, on white, without axes
// or material background, with the material outline when drawOutline is set. An invalid bitmap for
// a side of 9 pixels or less, a view without document, or a material box 0.0001 or less on a side.
wxBitmap vcCreatePreviewImage(vcCadView& view, int width, int height, bool drawOutline, bool materialOnly);

// One page: the picture of the view's visible area, fitted to the page.
class vcCadViewPrintout : public wxPrintout {
public:
    vcCadViewPrintout(vcCadView& view, const wxString& title);
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override { return page == 1; }
    bool OnPrintPage(int page) override;

private:
    vcCadView& m_view;
};

// The print-preview window of the 2D view.
class vcPreviewView : public utNoZoomPreviewFrame {
public:
    vcPreviewView(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title);
};

// Command 57607: the print dialog, then the page. False when nothing was printed.
bool vcPrintView(vcCadView& view, wxWindow* parent);
// Command 57609: the preview window, shown; null (after message 61705) when it cannot start.
vcPreviewView* vcPrintPreviewView(vcCadView& view, wxWindow* parent);
