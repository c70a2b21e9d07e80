// A window as the computing core passes it on (the owner of a message box, the main window). The
// core never looks inside one; the window side converts with util/controls/utWxWindowHandle.h.
#pragma once

class utWindowHandle;
