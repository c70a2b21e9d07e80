// Installs the property dialogs of the drawing's objects where the drawing layer runs them: the
// node (from a contour handle), the guide line (the select tool's right click) and the bitmap;
// and the geometry selector, which the machining forms and the selection command run.
#pragma once

void uiInstallPropertyDialogs();
