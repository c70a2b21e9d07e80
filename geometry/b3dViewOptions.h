// The 3D view's program options: the two colours of the shaded background (0x00BBGGRR), whether
// it is shaded (else plain in the top colour), whether the origin is drawn and whether a printed
// view keeps the shaded background (off unless asked for in this run). The application's
// services play this role beside utAppServices; services that do not answer the built-in values.
#pragma once
#include "util/utAppServices.h"

class b3dViewOptions {
public:
    virtual ~b3dViewOptions() = default;
    virtual unsigned Get3dViewTopColour() const { return 0xFFB4B4; }
    virtual unsigned Get3dViewBottomColour() const { return 0xFFE2E2; }
    virtual bool Get3dViewShaded() const { return true; }
    virtual void Set3dViewShaded(bool) {}
    virtual bool Get3dViewOriginDrawn() const { return false; }
    virtual bool GetPrintShadedBackground() const { return false; }
};

// The installed services' options, the built-in ones when they play no such role; null when no
// services are installed (a view alone keeps the settings it holds).
inline b3dViewOptions* b3dFindViewOptions()
{
    if (!FindAppServices())
        return nullptr;
    if (b3dViewOptions* options = FindAppRole<b3dViewOptions>())
        return options;
    static b3dViewOptions builtIn;
    return &builtIn;
}
