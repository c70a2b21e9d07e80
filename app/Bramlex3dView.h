// The program's one 3D view: a page of the main frame's client, made when first asked for.
#pragma once

class b3dGLView;
class wxWindow;

// The main frame hands the 3D view's own commands to it (once, when the frame is made).
void BramlexBind3dViewCommands(wxWindow* frame);
// Whether the command is one of the 3D view's own, which the frame hands on to it.
bool BramlexIs3dViewCommand(int id);

// The 3D view when it exists.
b3dGLView* BramlexGet3dView();
// The 3D view in front, made when there is none; none without a main frame or usable OpenGL
// (the message has then been shown and the program goes on).
b3dGLView* BramlexShow3dView();
// The main window's client shows the 3D view in front.
bool BramlexIsActiveView3d();
// The 3D view belongs to the job: its page goes when the job closes.
void BramlexClose3dView();
// The job shown flat again after the rotary wrap was reset: the 3D view leaves its rotary display
// mode (re-fitting the view) and the job's flat material takes the wrapped one's place.
void BramlexLeaveRotaryDisplay();
// Repaints the 3D view when it exists.
void BramlexRedraw3dView();
