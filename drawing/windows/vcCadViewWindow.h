// The 2D view as the main frame's view notebook shows it: the drawing canvas with its scroll bars,
// the left and top guide rulers and the corner button between them. It is attached to one
// document; when the document goes, a page of a notebook removes itself. The view's commands are
// taken from the top-level window it is in.
#pragma once
#include <wx/window.h>
#include "util/controls/utCommandIds.h"

class vcDrawingHost;
class vcCadView;
class vcCadViewCanvas;
class vcGuideRuler;

class vcCadViewWindow : public wxWindow {
public:
    // Printing and print preview of what the view shows.
    enum { CmdPrint = cmd::Print, CmdPrintPreview = cmd::PrintPreview };

    explicit vcCadViewWindow(wxWindow* parent, vcDrawingHost* document = nullptr);

    vcCadView& GetView();
    vcCadViewCanvas* GetCanvas() const { return m_canvas; }
    vcGuideRuler* GetRuler(bool leftRuler) const { return leftRuler ? m_left : m_top; }
    vcGuideRuler* GetCorner() const { return m_corner; }
    // Its notebook page in front, titled with the job; the main window raised.
    void BringToFront();
    // The keys go to the drawing: focusing the view (after a form or a dialog closes) focuses its
    // canvas, not this frame around it, which takes no keys.
    void SetFocus() override;

private:
    void OnSize(wxSizeEvent& event);
    void OnViewCommand(wxCommandEvent& event);
    void OnViewCommandState(wxUpdateUIEvent& event);
    void DocumentChanged();

    vcCadViewCanvas* m_canvas = nullptr;
    vcGuideRuler* m_left = nullptr;
    vcGuideRuler* m_top = nullptr;
    vcGuideRuler* m_corner = nullptr;
};
