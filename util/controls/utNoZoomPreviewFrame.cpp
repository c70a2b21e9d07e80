/*
 * Replaces the two parts wxPreviewFrame lets a subclass create, the canvas and the control bar.
 * The canvas filters mouse input before the toolkit's own handling, and the bar is given a button
 * set without zoom.
 */
#include "util/controls/utNoZoomPreviewFrame.h"

namespace {
class NoZoomPreviewCanvas : public wxPreviewCanvas {
public:
    NoZoomPreviewCanvas(wxPrintPreviewBase* preview, wxWindow* parent) : wxPreviewCanvas(preview, parent)
    {
        // An empty handler that does not call Skip ends the event here, so the base canvas never
        // gets the click.
        for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK})
            Bind(type, [](wxMouseEvent&) {});
        Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& event) {
            // A plain wheel turn is passed on and still scrolls.
            if (!event.ControlDown())
                event.Skip();
        });
    }
};
}  // namespace

utNoZoomPreviewFrame::utNoZoomPreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title,
                                           const wxSize& size)
    : wxPreviewFrame(preview, parent, title, wxDefaultPosition, size)
{
}

void utNoZoomPreviewFrame::CreateCanvas()
{
    m_previewCanvas = new NoZoomPreviewCanvas(m_printPreview, this);
}

void utNoZoomPreviewFrame::CreateControlBar()
{
    long buttons = wxPREVIEW_PREVIOUS | wxPREVIEW_NEXT | wxPREVIEW_FIRST | wxPREVIEW_LAST | wxPREVIEW_GOTO;
    if (m_printPreview->GetPrintoutForPrinting())
        buttons |= wxPREVIEW_PRINT;
    m_controlBar = new wxPreviewControlBar(m_printPreview, buttons, this);
    m_controlBar->CreateButtons();
}
