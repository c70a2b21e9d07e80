// The print-preview window of the 2D and 3D views: the toolkit's preview frame with a page that
// neither a click nor Ctrl with the wheel zooms, and a control bar with printing (when there is a
// printout to print), the page buttons and closing, but no zoom.
#pragma once
#include <wx/print.h>

class utNoZoomPreviewFrame : public wxPreviewFrame {
public:
    utNoZoomPreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title, const wxSize& size);

protected:
    void CreateCanvas() override;
    void CreateControlBar() override;
};
