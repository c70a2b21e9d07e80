// What the 3D view's plain classes need of the desktop, over the window toolkit: picture files
// for textures (BMP, JPEG, PNG, TIFF through wxImage), the display monitors (wxDisplay), the
// modifier keys as they are now, and the debug log. Installed once by the main frame.
#pragma once

class b3dDrawableList;
class b3dImageLoader;
class b3dDisplaySource;

// Installs the image loader and the display source, and gives the scene the keyboard and the
// debug log.
void b3dInstallDesktopServices(b3dDrawableList& scene);
// Takes them away again (the scene keeps no key source or log).
void b3dUninstallDesktopServices(b3dDrawableList& scene);

// The loader and the source themselves, for tests.
b3dImageLoader& b3dDesktopImageLoader();
b3dDisplaySource& b3dDesktopDisplaySource();
