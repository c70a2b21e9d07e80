/*
 * Moves and scales the view's window onto the drawing. Zooming, panning and scrolling change the
 * origin or the scale, then call SetClientSize, and only after that UpdateScrollBars, which reads
 * m_visibleBox. The bars span three times the scroll range, and ScrollDelta turns a thumb place
 * back into a world shift by reversing UpdateScrollBar's arithmetic. World y grows upwards and
 * client y downwards, so the vertical code flips signs.
 */
#include "drawing/vcCadView.h"

#include <algorithm>
#include <cmath>

#include "drawing/vcCadLayerManager.h"
#include "drawing/vcDrawingHost.h"
#include "tools/mcMachineProperties.h"

// ---------------------------------------------------------------------------------------------
// Zooming, panning and scrolling

void vcCadView::RedrawWorldBox(const geBox2& box, int margin)
{
    if (box.IsEmpty())
        return;
    const vcPixel a = WorldToClient(box.Min());
    const vcPixel b = WorldToClient(box.Max());
    // The y flip puts the box's Min at the larger pixel y, so each side is sorted anew. The 1 is
    // there because right and bottom are exclusive: pixels 10 and 20 with margin 2 give 8 to 23.
    vcPixelRect rect{std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, std::max(a.x, b.x) + margin + 1,
                     std::max(a.y, b.y) + margin + 1};
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, m_clientWidth);
    rect.bottom = std::min(rect.bottom, m_clientHeight);
    // After clipping, a box out of sight has no width or height left and nothing is repainted.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    InvalidateRect(rect, true);
}

void vcCadView::ZoomToBox(const geBox2& box, double margin, bool redraw)
{
    const int w = m_clientWidth;
    const int h = m_clientHeight;
    if (w <= 0 || h <= 0 || box.IsEmpty())
        return;
    double bw = box.GetWidth();
    double bh = box.GetHeight();
    // A level or upright line has one extent of zero; the other stands in for it, as both are
    // divisors below. A single point has neither and leaves the view as it was.
    if (bw == 0.0)
        bw = bh;
    if (bh == 0.0) {
        if (bw == 0.0)
            return;
        bh = bw;
    }
    double ww;
    double hh;
    // The side that fills the window first sets the scale. A 100 by 100 box in an 800 by 400
    // window gives 4 against 8, so the height decides: without margin ww is 200, hh is 100 and the
    // scale is 4.
    if (h / bh > w / bw) {
        ww = bw * (1.0 + margin);
        hh = bw * (static_cast<double>(h) / w) * (1.0 + margin);
    } else {
        ww = bh * (static_cast<double>(w) / h) * (1.0 + margin);
        hh = bh * (1.0 + margin);
    }
    m_originX = (box.minX + box.maxX) / 2.0 - ww / 2.0;
    m_originY = (box.minY + box.maxY) / 2.0 - hh / 2.0;
    m_scale = w / ww;
    SetClientSize(w, h);
    if (redraw) {
        UpdateScrollBars();
        Invalidate(true);
    }
}

void vcCadView::ZoomToDrawing(bool useSheets, double margin)
{
    if (!m_document)
        return;
    geBox2 box = m_document->GetMaterialBounds();
    if (box.IsEmpty())
        return;
    vcCadLayerManager* layers = m_document->GetLayerManager();
    if (useSheets && layers && layers->HasObjectsOnOtherSheets()) {
        geBox2 sheets;
        layers->GetSheetsBounds(sheets);
        if (!sheets.IsEmpty())
            box = sheets;
    }
    ZoomToBox(box, margin, true);
}

void vcCadView::ZoomAtPoint(int x, int y, int direction)
{
    if (direction == 0)
        return;
    const gePoint2 world = ClientToWorld(vcPixel{x, y});
    // Opposite directions cancel out: 1 gives 1.25 and -1 gives 0.8, 2 gives 2.5 and -2 gives 0.4.
    // Reaching minScale or maxScale breaks that symmetry.
    double s = m_scale * (direction > 0 ? direction * 1.25 : 0.8 / -direction);
    s = std::clamp(s, minScale, maxScale);
    m_scale = s;
    // Solves for the origin that keeps the same world point under (x, y) at the new scale, which
    // is why world is taken before m_scale changes.
    m_originX = world.x - x / s;
    m_originY = world.y - (m_clientHeight - y - 1) / s;
    SetClientSize(m_clientWidth, m_clientHeight);
    UpdateScrollBars();
    Invalidate(true);
}

bool vcCadView::Pan(const gePoint2& from, const gePoint2& to)
{
    if (from.IsUnset() || to.IsUnset())
        return false;
    const gePoint2 v = from - to;
    // A move shorter than one pixel is refused and the origin kept; at scale 4 that is less than
    // 0.25 world units.
    if (std::sqrt(v.LengthSquared()) < 1.0 / m_scale)
        return false;
    m_originX += v.x;
    m_originY += v.y;
    SetClientSize(m_clientWidth, m_clientHeight);
    UpdateScrollBars();
    // The picture moves against the origin: dragging to the right makes v.x negative and dx
    // positive.
    const double dx = -v.x * m_scale;
    const double dy = v.y * m_scale;
    const int w = m_clientWidth;
    const int h = m_clientHeight;
    // Below a quarter of the window both ways, the pixels already shown are shifted and just the
    // uncovered strips repainted; a larger move repaints everything.
    if (w > 0 && h > 0 && std::abs(dx) / w < 0.25 && std::abs(dy) / h < 0.25) {
        const int sx = static_cast<int>(std::lround(dx));
        const int sy = static_cast<int>(std::lround(dy));
        ScrollWindow(sx, sy);
        // The uncovered strips, each two pixels wider than the shift.
        if (sx > 0)
            InvalidateRect({0, 0, sx + 2, h}, false);
        else if (sx < 0)
            InvalidateRect({w + sx - 2, 0, w, h}, false);
        if (sy > 0)
            InvalidateRect({0, 0, w, sy + 2}, true);
        else if (sy < 0)
            InvalidateRect({0, h + sy - 2, w, h}, true);
    } else {
        Invalidate(true);
    }
    UpdateWindow();
    return true;
}

geBox2 vcCadView::GetScrollRangeBox() const
{
    if (!m_document)
        return {};
    geBox2 range = m_document->GetMaterialBounds();
    if (range.IsEmpty())
        return range;
    if (const mcMachineProperties* machine = GetMachine(); machine && machine->GetBedWidth() > 0.0 &&
                                                           machine->GetBedHeight() > 0.0)
        range.AddBox(machine->GetBedRectangle());
    return range;
}

void vcCadView::UpdateScrollBars()
{
    if (!m_document)
        return;
    const geBox2 range = GetScrollRangeBox();
    if (range.IsEmpty() || m_visibleBox.IsEmpty())
        return;
    const double w = range.GetWidth();
    const double h = range.GetHeight();
    // One range width of room on either side: a range from 0 to 100 gives a bar from -100 to 200.
    UpdateScrollBar(false, range.minX - w, range.maxX + w, m_visibleBox.minX, m_visibleBox.maxX, m_hPage);
    UpdateScrollBar(true, range.minY - h, range.maxY + h, m_visibleBox.minY, m_visibleBox.maxY, m_vPage);
}

void vcCadView::UpdateScrollBar(bool vertical, double lo, double hi, double vlo, double vhi, int& page)
{
    if (vhi < lo || hi < vlo) {
        // Nothing of the range is in sight: the thumb fills the bar.
        lo = vlo;
        hi = vhi;
    } else {
        vlo = std::max(vlo, lo);
        vhi = std::min(vhi, hi);
    }
    const double length = hi - lo;
    if (!(length > 0.0))
        return;
    // The page is the visible share of the bar, at least 1 so that deep zooming still leaves a
    // thumb. On a bar from -100 to 200, a view from 0 to 150 takes half of scrollResolution.
    page = std::max(1, static_cast<int>(std::trunc((vhi - vlo) / length * scrollResolution)));
    double pos = ((vlo + vhi) / 2.0 - lo) / length;
    if (vertical)
        pos = 1.0 - pos;
    // The thumb is given by its leading edge, so half a page comes off the centre; ScrollDelta
    // adds the same half back.
    const int thumb = static_cast<int>(std::trunc(pos * scrollResolution - page / 2));
    SetScrollBar(vertical, page, thumb);
}

double vcCadView::ScrollDelta(int code, unsigned thumb, double vlo, double vlen, double lo, double hi, int page)
{
    double step = 0.0;
    switch (code) {
    case lineUp:
    case pageUp:
        step = (code == lineUp ? 0.05 : 0.5) * vlen;
        // A step that would pass the end of the bar is cut to land on it.
        if (vlo - step < lo)
            return lo - vlo;
        return -step;
    case lineDown:
    case pageDown:
        step = (code == lineDown ? 0.05 : 0.5) * vlen;
        if (vlo + vlen + step > hi)
            return hi - (vlo + vlen);
        return step;
    case thumbPosition:
    case thumbTrack:
        // The first part is the world centre the thumb asks for, the last the present centre;
        // their difference is the shift.
        return lo + (thumb + page / 2) / static_cast<double>(scrollResolution) * (hi - lo) - (vlo + vlen / 2.0);
    default:
        return 0.0;
    }
}

void vcCadView::OnHScroll(int code, unsigned thumb)
{
    if (!m_document || m_visibleBox.IsEmpty())
        return;
    const geBox2 range = GetScrollRangeBox();
    if (range.IsEmpty())
        return;
    const double w = range.GetWidth();
    const double d = ScrollDelta(code, thumb, m_visibleBox.minX, m_visibleBox.GetWidth(), range.minX - w,
                                 range.maxX + w, m_hPage);
    if (d == 0.0)
        return;
    m_originX += d;
    SetClientSize(m_clientWidth, m_clientHeight);
    UpdateScrollBars();
    Invalidate(true);
}

void vcCadView::OnVScroll(int code, unsigned thumb)
{
    if (!m_document || m_visibleBox.IsEmpty())
        return;
    const geBox2 range = GetScrollRangeBox();
    if (range.IsEmpty())
        return;
    // The bar's top is the high y: work on y' = -y.
    const double h = range.GetHeight();
    // Negating swaps the ends: a visible y from 20 to 80 becomes a start of -80 with length 60,
    // and the range's upper end becomes the low limit.
    const double d = ScrollDelta(code, thumb, -m_visibleBox.maxY, m_visibleBox.GetHeight(), -(range.maxY + h),
                                 -(range.minY - h), m_vPage);
    if (d == 0.0)
        return;
    // The shift is in y', so it is subtracted from the origin.
    m_originY -= d;
    SetClientSize(m_clientWidth, m_clientHeight);
    UpdateScrollBars();
    Invalidate(true);
}

void vcCadView::OnSize(int cx, int cy)
{
    // Worked out before SetClientSize takes the new size, after which a first sizing could no
    // longer be told from a later one.
    const bool zoomDue = zoomOnNextSize || (m_clientWidth == 0 && m_clientHeight == 0);
    const vcViewWindowState state = GetWindowState();
    bool apply = state.visible || !state.activeView;
    // A size as large as the restored main window is a passing state of the frame, not the view's.
    if (apply && !state.mainMaximized && state.mainWidth > 0 && state.mainHeight > 0 &&
        (cx >= state.mainWidth || cy >= state.mainHeight))
        apply = false;
    // A refused size leaves zoomOnNextSize set, so the zoom waits for the next accepted one.
    if (!apply || cx <= 0 || cy <= 0)
        return;
    SetClientSize(cx, cy);
    UpdateScrollBars();
    if (zoomDue)
        ZoomToDrawing(false, 0.05);
    zoomOnNextSize = false;
}
