// The views the model manager asks to show its changes: the 2D drawing and the 3D views.
#pragma once

class cmViewRedraw {
public:
    virtual ~cmViewRedraw() = default;
    virtual void RedrawView() = 0;
    virtual void Redraw3dViews() = 0;
    // Shows the 3D view when there is none yet.
    virtual void Show3dView() = 0;
};
