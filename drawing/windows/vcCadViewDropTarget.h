// The drawing window's drop target: a file let go over the drawing is imported at that point
// (vcDroppedFiles.h). The desktop tells what is dragged only when it is dropped, so a drag shows
// the copy cursor and an unsuitable drop is refused then.
#pragma once
#include <wx/dnd.h>

class vcCadViewCanvas;

class vcCadViewDropTarget : public wxFileDropTarget {
public:
    explicit vcCadViewDropTarget(vcCadViewCanvas& canvas) : m_canvas(canvas) {}
    // x and y are client pixels of the canvas where the file was let go.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    vcCadViewCanvas& m_canvas;
};
