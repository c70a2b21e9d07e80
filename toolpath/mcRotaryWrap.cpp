/*
 * Turns flat coordinates into angles about a rotary axis, from one shared set of wrap settings.
 * The settings must be made before points are converted, since both conversions read them. The
 * display form builds on the plain one: it takes the angle and radius that one yields and places
 * them back in 3D.
 */
#include "toolpath/mcRotaryWrap.h"

#include <numbers>
#include <cmath>

#include "tools/mcMaterialBlock.h"
#include "toolpath/mcMovePoint.h"

namespace {

struct WrapSettings {
    int axis = mcWrapNone;
    float circumference = 0.0f;
    float zOffset = 0.0f;
};

WrapSettings& Settings()
{
    static WrapSettings settings;
    return settings;
}
}  // namespace

void mcResetRotaryWrap()
{
    Settings() = WrapSettings();
}

bool mcSetRotaryWrap(int axis, const mcMaterialBlock& block, double diameter)
{
    return mcSetRotaryWrap(axis, block.GetThickness(), block.GetZOriginMode(), diameter);
}

bool mcSetRotaryWrap(int axis, double thickness, int zOrigin, double diameter)
{
    if (thickness < 0.0) thickness = 0.0;
    WrapSettings& s = Settings();
    if (diameter > 0.0) s.circumference = static_cast<float>(diameter * std::numbers::pi);
    if (axis != mcWrapX && axis != mcWrapY) {
        mcResetRotaryWrap();
        // Both cases have cleared the settings, including a circumference just set; only the
        // explicit request for no wrap counts as success.
        return axis == mcWrapNone;
    }
    s.axis = axis;
    // The thickness serves as radius, so a thickness of 10 gives a circumference of about 62.8.
    if (diameter <= 0.0) s.circumference = static_cast<float>(2.0 * thickness * std::numbers::pi);
    switch (zOrigin) {
    case 0: s.zOffset = static_cast<float>(thickness); break;
    case 1: s.zOffset = static_cast<float>(thickness / 2.0); break;
    case 2: s.zOffset = 0.0f; break;
    default: break;
    }
    return true;
}

bool mcUpdateRotaryWrap(const mcMaterialBlock& block)
{
    // The diameter of 0 makes the thickness decide the circumference again, replacing one set from
    // an explicit diameter.
    return mcSetRotaryWrap(Settings().axis, block, 0.0);
}

int mcGetRotaryWrapAxis() { return Settings().axis; }
float mcGetRotaryWrapCircumference() { return Settings().circumference; }
float mcGetRotaryWrapZOffset() { return Settings().zOffset; }

bool mcIsRotaryWrapActive()
{
    return Settings().axis != mcWrapNone && Settings().circumference > mcMinWrapCircumference;
}

bool mcRotaryWrapCoords(float& x, float& y, float& z, float& a)
{
    const WrapSettings& s = Settings();
    if (s.axis == mcWrapNone) return true;
    // Tested before any coordinate is touched, so a refused point comes back unchanged.
    if (!(s.circumference > mcMinWrapCircumference)) return false;
    if (s.axis == mcWrapX) {
        a = x / s.circumference * 360.0f;
        x = 0.0f;
    } else {
        // With a circumference of 100, a y of 25 becomes 90 + 90 = 180 degrees, whereas an x of 25
        // becomes 90.
        a = y / s.circumference * 360.0f + 90.0f;
        y = 0.0f;
    }
    z += s.zOffset;
    return true;
}

bool mcRotaryWrapCoordsForDisplay(float& x, float& y, float& z, float& a)
{
    const int axis = Settings().axis;
    if (axis == mcWrapNone) return true;
    if (!mcRotaryWrapCoords(x, y, z, a)) return false;
    // After the plain wrap, z is measured from the cylinder's axis and so is the radius.
    const double r = z;
    const double angle = a * 0.017453292519943295;
    if (axis == mcWrapY) {
        y = static_cast<float>(-std::cos(angle) * r);
        z = static_cast<float>(std::sin(angle) * r);
    } else {
        // The quarter turn that the Y wrap already has in its angle is added here, so a flat
        // coordinate of 0 lands at the top, at z = r, for both axes.
        const double b = angle + 1.5707963267948966;
        x = static_cast<float>(-std::cos(b) * r);
        z = static_cast<float>(std::sin(b) * r);
    }
    a = 0.0f;
    return true;
}

bool mcRotaryWrapPoint(mcMovePoint& p)
{
    return mcRotaryWrapCoords(p.x, p.y, p.z, p.a);
}

bool mcRotaryWrapPointForDisplay(mcMovePoint& p)
{
    return mcRotaryWrapCoordsForDisplay(p.x, p.y, p.z, p.a);
}
