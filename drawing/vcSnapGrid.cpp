/*
 * Keeps one set of grid values for the whole program and uses it to snap points, draw the grid and
 * store it in an archive. Since the accessors, the constructor and Serialize all work on that set,
 * making or loading a grid changes what every other grid object reports. Snapping and drawing both
 * take grid points as whole multiples of the spacing from the world origin.
 */
#include "drawing/vcSnapGrid.h"

#include <algorithm>
#include <cmath>

#include "util/utAppServices.h"
#include "drawing/vcCadView.h"
#include "drawing/vcSnapManager.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "util/utProfile.h"

IMPLEMENT_SERIAL(vcSnapGrid, CObject, 1)

namespace {
struct GridValues {
    bool visible = false;
    bool snap = false;
    double spacing = 0.0;
};

GridValues& SharedGridValues()
{
    static GridValues values;
    return values;
}
}  // namespace

vcSnapGrid::vcSnapGrid()
{
    auto& v = SharedGridValues();
    const bool metric = GetAppServices().IsJobMetric();
    // Only a spacing still at zero gets the unit default; a value already in use stays and becomes
    // the fallback for the profile read below.
    if (v.spacing == 0.0)
        v.spacing = metric ? 5.0 : 0.25;
    const std::wstring section = L"vcSnapGrid";
    utGetProfileInt(section, L"vcSnapGridVersion", 1);
    v.visible = utGetProfileBool(section, L"vcSnapGridVisible", v.visible);
    v.snap = utGetProfileBool(section, L"vcSnapGridDoSnap", v.snap);
    v.spacing = utGetProfileDouble(section, metric ? L"vcSnapGridSpacingMM" : L"vcSnapGridSpacingInches", v.spacing);
}

bool vcSnapGrid::IsVisible() { return SharedGridValues().visible; }
void vcSnapGrid::SetVisible(bool on) { SharedGridValues().visible = on; }
bool vcSnapGrid::IsSnapEnabled() { return SharedGridValues().snap; }
void vcSnapGrid::SetSnapEnabled(bool on) { SharedGridValues().snap = on; }
double vcSnapGrid::GetSpacing() { return SharedGridValues().spacing; }
void vcSnapGrid::SetSpacing(double spacing) { SharedGridValues().spacing = spacing; }

bool vcSnapGrid::IsSnapOn() const
{
    return SharedGridValues().snap && SharedGridValues().spacing > 0.0;
}

bool vcSnapGrid::SnapPoint(const gePoint2& p, double tolerance, gePoint2& out) const
{
    if (!IsSnapOn())
        return false;
    const double s = SharedGridValues().spacing;
    // Each axis rounds separately: with spacing 5, (12.4, 7.6) gives (10, 10), about 3.39 away, so
    // a tolerance of 4 snaps and 3 does not. On failure out is left untouched.
    const gePoint2 candidate(vcRoundToStep(p.x, s), vcRoundToStep(p.y, s));
    if (!((candidate - p).LengthSquared() < tolerance * tolerance))
        return false;
    out = candidate;
    return true;
}

void vcSnapGrid::Serialize(CArchive& ar)
{
    auto& v = SharedGridValues();
    if (ar.IsStoring()) {
        ar << version << v.visible << v.snap << v.spacing;
        return;
    }
    int32_t stored = 0;
    ar >> stored;
    if (stored > version)
        throw PersistError(L"vcSnapGrid::Serialize - wrong version");
    // Read into a local first, so an exception part-way through leaves the shared values as they
    // were.
    GridValues read;
    ar >> read.visible >> read.snap >> read.spacing;
    v = read;
}

void DrawSnapGrid(vcCadView* view)
{
    const auto& v = SharedGridValues();
    if (!view || !v.visible || !(v.spacing > 0.0))
        return;
    const geBox2& box = view->GetVisibleBox();
    if (box.IsEmpty())
        return;
    const double s = v.spacing;
    const double scale = view->GetScale();
    const long long columns = static_cast<long long>(box.GetWidth() / s) + 1;
    const long long rows = static_cast<long long>(box.GetHeight() / s) + 1;
    long long f = 1;
    // Thins a dense grid by drawing every f-th point. With spacing 5 and scale 1, 25 / 5 + 0.5
    // truncates to f = 5, so marks stand 25 units apart.
    if (s < 25.0 / scale)
        f = std::max(1LL, static_cast<long long>(25.0 / scale / s + 0.5));
    // Rounding to a multiple of f * s, not to the box edge, keeps the marks at fixed world
    // positions while the view pans.
    const double firstX = vcRoundToStep(box.minX, f * s);
    const double firstY = vcRoundToStep(box.minY, f * s);
    view->SelectPen(vcSnapGrid::colour, false);
    for (long long i = 0; i < columns; i += f) {
        for (long long j = 0; j < rows; j += f) {
            const vcPixel c = view->WorldToClient(gePoint2(firstX + i * s, firstY + j * s));
            // One polyline draws the plus: across, back to the centre, then up and down through
            // it.
            const vcPixel plus[5] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
            view->DrawPixelPolyline(plus, 5, false);
        }
    }
}
