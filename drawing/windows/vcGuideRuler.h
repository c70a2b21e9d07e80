// One of the two thin rulers beside the drawing view (left and top), marked in job units. Pressing
// the left button in one drags a new guide line out of it: a vertical guide from the left ruler, a
// horizontal one from the top ruler. The corner button between them shows or hides the guides.
#pragma once
#include <wx/window.h>

#include "geometry/gePoint2.h"

class vcCadViewCanvas;

class vcGuideRuler : public wxWindow {
public:
    static constexpr int thickness = 18;
    enum Kind { left, top, corner };

    vcGuideRuler(wxWindow* parent, Kind kind, vcCadViewCanvas* canvas);

    Kind GetKind() const { return m_kind; }
    // Repaints when the view's mapping changed since the last paint.
    void FollowView();
    // The step between marks, in world units, for a scale in pixels a unit: 1, 2 or 5 times a
    // power of ten, at least 50 pixels apart.
    static double MarkStep(double scale);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    Kind m_kind;
    vcCadViewCanvas* m_canvas;
    gePoint2 m_paintedOrigin;
    double m_paintedScale = 0.0;
};
