/*
 * Decides which snap applies to a cursor point and supplies the rounding helpers that the grid
 * also uses. Snap tries its sources in turn and the first hit ends the search, so the order of the
 * blocks is the priority. Each exit after the cursors are loaded has set the cursor through one
 * local helper, keeping the returned kind and the cursor id in step. The settings are plain
 * members read afresh on each call.
 */
#include "drawing/vcSnapManager.h"

#include <cmath>
#include <numbers>

#include "util/utAppServices.h"
#include "drawing/vcDrawingHost.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcSnapGrid.h"
#include "util/utProfile.h"

namespace {
// Indexed by vcSnapKind. Kind 3 has no enumerator but still needs its slot, or the ids after it
// would shift; kinds 8 and 9 share 471.
constexpr int cursorIds[vcSnapManager::kindCount] = {475, 465, 466, 476, 467, 468, 469,
                                                     470, 471, 471, 472, 473, 474};
}  // namespace

vcSnapManager& GetSnapManager()
{
    static vcSnapManager manager;
    return manager;
}

double vcRoundToStep(double value, double step)
{
    // Rounds the magnitude and restores the sign, so both sides of zero behave alike: with step 5,
    // 7.5 gives 10 and -7.5 gives -10. The step must be above zero, which the grid code checks
    // before calling.
    const double a = std::abs(value);
    double n = std::floor(a / step);
    if (a - n * step >= step / 2.0)
        n += 1.0;
    const double r = n * step;
    return value < 0.0 ? -r : r;
}

double RoundSnapLength(double value, double b)
{
    // The limits are strict, so b = 50 falls in the next band and gets step 25. With that step 37
    // rounds to 25 and 38 to 50.
    double step;
    if (b > 50)
        step = 100;
    else if (b > 20)
        step = 25;
    else if (b > 10)
        step = 20;
    else if (b > 1)
        step = 10;
    else if (b > 0.1)
        step = 1;
    else if (b > 0.05)
        step = 0.5;
    else if (b > 0.01)
        step = 0.1;
    else if (b > 0.001)
        step = 0.01;
    else if (b > 0.0001)
        step = 0.001;
    else
        step = 0.00001;
    return vcRoundToStep(value, step);
}

void vcSnapManager::LoadSettings()
{
    const std::wstring section = L"vcSnapManager";
    utGetProfileInt(section, L"vcSM_Version", 1);
    snapGeometry = utGetProfileBool(section, L"vcSM_SnapGeometry", snapGeometry);
    snapConstraints = utGetProfileBool(section, L"vcSM_SnapConstraints", snapConstraints);
    snapVertHoriz = utGetProfileBool(section, L"vcSM_SnapVertHoriz", snapVertHoriz);
    snapAngular = utGetProfileBool(section, L"vcSM_SnapAngular", snapAngular);
    constraintAngle = utGetProfileDouble(section, L"vcSM_ConstraintAngle", constraintAngle);
    constraintAngleTolerance = utGetProfileDouble(section, L"vcSM_ConstraintAngleTol", constraintAngleTolerance);
    displayCursorText = utGetProfileBool(section, L"vcSM_DispCursorText", displayCursorText);
    display0To90Angles = utGetProfileBool(section, L"vcSM_Disp0_90_Angles", display0To90Angles);
    snapLengths = utGetProfileBool(section, L"vcSM_SnapLengths", snapLengths);
    snapGuideDragging = utGetProfileBool(section, L"vcSM_SnapGuideDragging", snapGuideDragging);
    m_geomSnap.LoadSettings();
}

int vcSnapManager::CursorId(int kind)
{
    return kind >= 0 && kind < kindCount ? cursorIds[kind] : 0;
}

void vcSnapManager::LoadCursors()
{
    for (int k = 0; k < kindCount; ++k)
        m_cursors[k] = cursorIds[k];
    m_cursorsLoaded = true;
}

int vcSnapManager::GetCursor(int kind)
{
    // Loads on first use, as Snap does, so callers need no set-up call.
    if (!m_cursorsLoaded)
        LoadCursors();
    return kind >= 0 && kind < kindCount ? m_cursors[kind] : 0;
}

bool vcSnapManager::SnapAngle(const gePoint2& p, const gePoint2& r, double tolerance, gePoint2& out) const
{
    const double A = constraintAngle;
    const double T = constraintAngleTolerance;
    if (!(A > 0.0) || !(T > 0.0))
        return false;
    const gePoint2 v = p - r;
    double alpha = (v.x == 0.0 && v.y == 0.0) ? 0.0 : std::atan2(v.y, v.x) * 180.0 / std::numbers::pi;
    // Brings atan2's range to 0 to 360, so the division below counts steps from the positive x
    // axis.
    if (alpha < 0.0)
        alpha += 360.0;
    // With 15 degree steps and a tolerance of 3, 43 degrees rounds to 45 and passes, being 2 off.
    // 359 rounds to 360, which is the same ray as 0, so no wrap-around case is needed.
    double n = std::floor(alpha / A);
    if (alpha - n * A >= A / 2.0)
        n += 1.0;
    const double beta = n * A;
    if (std::abs(beta - alpha) > T)
        return false;
    const double length = std::sqrt(v.LengthSquared());
    const double b = beta * std::numbers::pi / 180.0;
    const gePoint2 q = r + gePoint2(std::cos(b), std::sin(b)) * length;
    // The angular test alone would allow large jumps far from r: 2 degrees at a distance of 100
    // moves the point about 3.5, so the shift must also be under the tolerance.
    if (!((q - p).LengthSquared() < tolerance * tolerance))
        return false;
    out = q;
    return true;
}

int vcSnapManager::Snap(const gePoint2& p, gePoint2& out, double t, int* cursor, const gePoint2& r)
{
    if (!m_cursorsLoaded)
        LoadCursors();
    out = p;
    auto finish = [&](int kind) {
        if (cursor)
            *cursor = m_cursors[kind];
        return kind;
    };
    // Sets the cursor before the early return, so a call with no active document still leaves out
    // and cursor valid.
    finish(vcSnapNothing);
    // The active job as a whole: a snap reads its guide lines and grid and its drawing's layers.
    vcDrawingHost* doc = vcDrawingHost::GetActive();
    if (!doc)
        return vcSnapNothing;

    if (auto* guides = doc->GetGuideLineManager(); guides && guides->AreGuidesShown()) {
        const int kind = guides->SnapToGuides(p, t, out);
        if (kind == vcSnapVerticalGuide || kind == vcSnapHorizontalGuide || kind == vcSnapGuideCrossing)
            return finish(kind);
    }
    if (auto* grid = doc->GetSnapGrid(); grid && grid->IsSnapOn() && grid->SnapPoint(p, t, out))
        return finish(vcSnapGridPoint);
    if (snapGeometry) {
        const int kind = m_geomSnap.Snap(doc->GetLayerManager(), p, t, out);
        if (kind >= vcSnapEndPoint && kind <= vcSnapObjectCentre)
            return finish(kind);
    }
    if (snapConstraints && (snapVertHoriz || snapAngular) && !r.IsUnset()) {
        // Being level with r is tested before being above or below it, so a point close to r on
        // both axes gets the horizontal alignment.
        if (snapVertHoriz && std::abs(r.y - p.y) < t) {
            out = gePoint2(p.x, r.y);
            return finish(vcSnapHorizontalAlign);
        }
        if (snapVertHoriz && std::abs(r.x - p.x) < t) {
            out = gePoint2(r.x, p.y);
            return finish(vcSnapVerticalAlign);
        }
        if (snapAngular && constraintAngle > 0.0 && SnapAngle(p, r, t, out))
            return finish(vcSnapAngular);
    }
    // The attempts above were handed out to write to, so the raw point is put back.
    out = p;
    return finish(vcSnapNothing);
}
