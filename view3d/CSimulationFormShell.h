// What the simulation form needs of the application around it: the 3D view, the toolpath toolbox
// that a run keeps usable, the message pump between the moves of an animation, closing the form,
// the beep, the picture of the view and the simulation of the open job. The shell installs its own;
// without one the form works on the scene's view as it is and pumps nothing.
#pragma once

class b3dGraphicsView;

class CSimulationFormShell {
public:
    virtual ~CSimulationFormShell() = default;
    // The 3D view; with show it is brought forward (made when there is none). None when there is
    // none.
    virtual b3dGraphicsView* Get3dView(bool show);
    virtual bool IsActiveView3d() { return false; }
    virtual void Focus3dView() {}
    // The view's own save-picture command.
    virtual void Save3dViewImage() {}
    // The toolpath pane stays usable while a run keeps the program working.
    virtual void EnableToolpathToolbox(bool /*enable*/) {}
    // Lets the waiting messages of the form and its controls run; false once the program is
    // quitting: the animation then ends its run, and the shell asks for the quit again after it.
    virtual bool PumpMessages() { return true; }
    // The animation's run has returned, however it ended. A quit that came while the run waited
    // elsewhere than in PumpMessages (inside a toolpath's own steps) is asked for again here.
    virtual void RunEnded() {}
    virtual void CloseForm() {}
    virtual void Beep(int /*hertz*/, int /*milliseconds*/) {}
    // The simulation block of the open job, made when it has none.
    virtual void SimulateActiveDoc() {}

    // The installed shell (not owned); none puts the stand-in back.
    static void Install(CSimulationFormShell* shell);
    static CSimulationFormShell& Get();
};
