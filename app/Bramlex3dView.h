// The program's one 3D view: a page of the main frame's client, made when first asked for.
#pragma once

class b3dGLView;

// The 3D view when it exists.
b3dGLView* BramlexGet3dView();
// The 3D view in front, made when there is none; none without a main frame or usable OpenGL
// (the message has then been shown and the program goes on).
b3dGLView* BramlexShow3dView();
// The main window's client shows the 3D view in front.
bool BramlexIsActiveView3d();
// Repaints the 3D view when it exists.
void BramlexRedraw3dView();
