// The cutting tool's profile, as the carving depths of a contour follow it. The cutting tools
// (mcTool, one floor up) implement it.
#pragma once

class vdToolProfile {
public:
    virtual ~vdToolProfile() = default;
    // The height of the tool's side above its tip at the radius.
    virtual float GetProfileHeight(float radius, bool metric) const = 0;
    // The radius of the flat part of the tip (0 for tools without one).
    virtual float GetFlatRadius(bool metric) const = 0;
};
