/*
 * Draws and stores a holding tab whose position sits in the carriage base class and becomes a
 * point only when a contour is supplied. Painting gives a filled marker, while XOR mode gives an
 * outline that a second identical call erases.
 */
#include "drawing/vcToolpathTab.h"

#include "drawing/vcCadView.h"
#include "geometry/vdContour.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vcToolpathTab, vdContourCarriage, 1)

bool vcToolpathTab::s_display = false;

namespace {
constexpr uint32_t tabOutline = vcRGB(20, 120, 120);
constexpr uint32_t tabFill = vcRGB(240, 240, 0);
constexpr int tabHalfSize = 4;
}  // namespace

vcToolpathTab::vcToolpathTab(const vdContour* contour, const gePoint2& point)
{
    MoveToNearest(contour, point);
}

void vcToolpathTab::Draw(const vdContour* contour, vcCadView* view, bool xorMode, bool show) const
{
    if (!show || !view)
        return;
    const gePoint2 point = GetPoint(contour);
    if (point.IsUnset())
        return;
    if (xorMode) {
        view->DrawMarkerSquare(point, tabHalfSize, tabOutline, true, false, 0);
        return;
    }
    view->DrawMarkerSquare(point, tabHalfSize, tabOutline, false, true, tabFill);
    // The mark is laid out in client pixels, so zooming does not change its size: around (100, 50)
    // it runs (100, 52), (100, 48), (98, 48), (103, 48).
    const vcPixel c = view->WorldToClient(point);
    const vcPixel mark[4] = {{c.x, c.y + 2}, {c.x, c.y - 2}, {c.x - 2, c.y - 2}, {c.x + 3, c.y - 2}};
    view->SelectPen(vcRGB(0, 0, 0), false);
    view->DrawPixelPolyline(mark, 4, false);
}

void vcToolpathTab::Serialize(CArchive& ar)
{
    vdContourCarriage::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"vcToolpathTab::Serialize - wrong version");
}
