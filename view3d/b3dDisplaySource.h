// The desktop's display monitors, as the screen layout records them. The window side installs a
// source over the toolkit's display list; without one the desktop has no monitors.
#pragma once
#include <vector>

#include "geometry/b3dInstalledService.h"
#include "geometry/b3dRect.h"

class b3dDisplaySource {
public:
    virtual ~b3dDisplaySource() = default;
    // One rectangle per monitor in the desktop's own order, right and bottom exclusive.
    virtual std::vector<b3dRect> GetMonitorRects() = 0;
};

// Installs the source (null: none) and answers the one it replaces.
inline b3dDisplaySource* b3dSetDisplaySource(b3dDisplaySource* source) { return b3dInstallService(source); }
inline b3dDisplaySource* b3dGetDisplaySource() { return b3dInstalledService<b3dDisplaySource>(); }
