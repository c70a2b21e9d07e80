// Moving round the 3D view: trackball, pan, zoom, the standard views, the button strip and the
// double-click handlers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "geometry/b3dDrawableList.h"
#include "geometry/b3dGraphicsView.h"
#include "geometry/b3dCommandIds.h"

namespace {

bcUnitQuaternion TurnAbout(double degrees, const bcVector3& axis)
{
    return bcUnitQuaternion::FromAngleAxis(static_cast<float>(degrees * std::numbers::pi / 180), axis);
}

// In the strip's cell order from left to right, as HitTestViewButtons indexes it; a strip picture
// with its buttons in another order would post the wrong commands.
constexpr int kStripCommands[5] = {cmd::ZoomToExtentsMaximized, cmd::IsometricView, cmd::TopView, cmd::SideView,
                                   cmd::FrontView};

}  // namespace

// Only hands the trackball's rotation to the projection. The mouse handlers follow it with
// RebuildModelView, while ShowStandardView goes on to a fit.
void b3dGraphicsView::ApplyTrackball()
{
    float m[16];
    m_trackball.GetRotationMatrix(m);
    m_projection.SetTrackballRotation(geMatrix4(m, true));
}

void b3dGraphicsView::ShowStandardView(int command)
{
    bcUnitQuaternion rotation;
    switch (command) {
    case cmd::IsometricView:
        // Quaternion products depend on their order, so swapping these three turns would give a
        // different view.
        rotation = rotation * TurnAbout(-15, {0, 0, 1}) * TurnAbout(34, {1, 0, 0}) * TurnAbout(-10, {0, 1, 0});
        break;
    case cmd::FrontView: rotation = TurnAbout(90, {1, 0, 0}); break;
    case cmd::SideView: rotation = TurnAbout(90, {1, 0, 0}) * TurnAbout(-90, {0, 1, 0}); break;
    default:  // 32978, the top view
        break;
    }
    m_trackball.SetRotation(rotation);
    ApplyTrackball();
    // The pan left from earlier navigation is dropped before the fit, which would otherwise start
    // from a shifted view.
    m_projection.SetPan(0, 0);
    ZoomToExtents(*m_scene);
}

void b3dGraphicsView::OnLButtonDown(int x, int y)
{
    // A press on a strip button ends here: without the capture and the dragging flag, moves that
    // follow count as hovering.
    if (const int command = HitTestViewButtons(x, y)) {
        PostCommand(command);
        return;
    }
    m_trackball.MouseDown(x, y);
    SetMouseCapture(true);
    m_lastX = x;
    m_lastY = y;
    m_leftDragging = true;
    ApplyTrackball();
    RebuildModelView();
}

void b3dGraphicsView::OnLButtonUp(int, int)
{
    m_trackball.MouseUp();
    // Cleared before the repaint below, because IsFastDrawing reads it and would keep the drawing
    // coarse.
    m_leftDragging = false;
    if (!m_rightDragging && !m_middleDragging)
        SetMouseCapture(false);
    ApplyTrackball();
    RebuildModelView();
    if (m_moved) {
        // The drag drew fast; the release brings the full picture.
        m_savedImageValid = false;
        Redraw(true);
    }
    m_moved = !m_rightDragging;
}

void b3dGraphicsView::OnRButtonDown(int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    m_rightDragging = true;
    SetMouseCapture(true);
}

void b3dGraphicsView::OnRButtonUp(int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    m_rightDragging = false;
    // While another button is held the drag goes on, so the capture stays and the full repaint is
    // left to a later release.
    if (!m_leftDragging && !m_middleDragging) {
        SetMouseCapture(false);
        m_savedImageValid = false;
        Redraw(true);
        m_moved = false;
    }
}

// The middle button pans; it holds the mouse like the others so that its drag is not taken for
// hovering.
void b3dGraphicsView::OnMButtonDown(int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    m_middleDragging = true;
    SetMouseCapture(true);
}

void b3dGraphicsView::OnMButtonUp(int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    m_middleDragging = false;
    if (!m_leftDragging && !m_rightDragging) {
        SetMouseCapture(false);
        m_savedImageValid = false;
        Redraw(true);
        m_moved = false;
    }
}

void b3dGraphicsView::OnMouseMove(const b3dMouseFlags& flags, int x, int y)
{
    enum { None, Pan, Zoom, Rotate } mode = None;
    // Combinations are tested first, since the single-button tests below would also match them and
    // turn a pan into a zoom or rotation.
    if ((flags.left && flags.right) || (flags.left && flags.control) || (flags.right && flags.control) || flags.middle)
        mode = Pan;
    else if (flags.right)
        mode = Zoom;
    else if (flags.left)
        mode = Rotate;

    // Hovering, and moves of a press that did not take the capture, go to the scene's picking. The
    // size test also protects the divisions by width and height below.
    if (mode == None || !HasMouseCapture() || m_width < 1 || m_height < 1) {
        m_scene->Pick(this, x, y);
        return;
    }
    switch (mode) {
    case Rotate:
        m_trackball.MouseMove(x, y);
        ApplyTrackball();
        break;
    case Pan:
        // Pan is kept as a fraction of the view: 50 pixels to the right in a view 500 wide adds
        // 0.1. Y is subtracted because pixel rows grow downwards.
        m_projection.SetPan(m_projection.GetPanX() + static_cast<double>(x - m_lastX) / m_width,
                            m_projection.GetPanY() - static_cast<double>(y - m_lastY) / m_height);
        // A rotation after the pan starts from here.
        m_trackball.MouseDown(x, y);
        break;
    case Zoom: {
        const int dy = y - m_lastY;
        // Ten steps for a drag over the full height, truncated. At height 400, 100 pixels give 2
        // steps; 6 pixels give 0, raised to 1 below; 5 pixels stay at 0.
        int n = static_cast<int>(std::abs(dy) * 10.0 / m_height);
        if (n == 0 && std::abs(dy) > 5)
            n = 1;
        if (n == 0)
            return;  // small moves add up until they pass the threshold
        m_projection.Zoom(dy > 0 ? -n : n, 0.1);
        break;
    }
    case None:
        break;
    }
    m_lastX = x;
    m_lastY = y;
    RebuildModelView();
    m_moved = true;
    m_savedImageValid = false;
    if (mode == Pan)
        RecentreAfterPan();
    Redraw(true);
}

// Makes the world point under the middle of the window the projection's centre and sets the pan
// back to zero. Nothing changes when there is no such point, the scene is empty or the point lies
// outside its box.
void b3dGraphicsView::RecentreAfterPan()
{
    const gePoint3 p = PixelToWorld(m_width / 2, m_height / 2, 0);
    if (p.IsUnset())
        return;
    geBox3 box = m_scene->GetBoundingBox(m_surfacesShown);
    if (box.IsEmpty())
        return;
    const gePoint3 size = box.Max() - box.Min();
    // One percent of the longest side, used on all three axes so that a flat scene still has some
    // room in Z. A box of 200 x 100 x 20 gets 2, so X from 0 to 200 accepts -2 to 202.
    const double margin = 0.01 * std::max({size.x, size.y, size.z});
    if (p.x < box.Min().x - margin || p.x > box.Max().x + margin || p.y < box.Min().y - margin ||
        p.y > box.Max().y + margin || p.z < box.Min().z - margin || p.z > box.Max().z + margin)
        return;
    m_projection.SetCentre(p);
    m_projection.SetPan(0, 0);
    RebuildModelView();
}

bool b3dGraphicsView::OnMouseWheel(int delta, bool control)
{
    if (delta == 0)
        return true;
    // Only the sign of delta counts, so a delta of 240 zooms no further than one of 120.
    m_projection.Zoom(delta > 0 ? 1 : -1, control ? 0.4 : 0.2);
    RebuildModelView();
    m_savedImageValid = false;
    Redraw(true);
    return true;
}

// Callback and document together identify an entry, so one callback may serve several documents.
// Handlers are later asked in the order they were added.
bool b3dGraphicsView::AddDblClk(std::vector<DblClkRecord>& list, b3dDblClkCallback callback, b3dViewDocument* document)
{
    if (!callback)
        return false;
    for (const DblClkRecord& r : list)
        if (r.callback == callback && r.document == document)
            return false;
    list.push_back({callback, document});
    return true;
}

void b3dGraphicsView::CallDblClk(const std::vector<DblClkRecord>& list, unsigned keyFlags, int x, int y)
{
    if (IsApplicationWorking())
        return;
    const b3dViewEventRecord record;
    // A handler may register another; walk a copy.
    const std::vector<DblClkRecord> handlers = list;
    for (const DblClkRecord& r : handlers)
        if (r.callback(this, keyFlags, x, y, record, r.document))
            return;
}

bool b3dGraphicsView::SetOverlayBitmap(const std::vector<uint8_t>& rgbaTopDown, int width, int height, bool fromTop,
                                       int offset, int rightMargin)
{
    // The old strip goes before the checks, so a refused bitmap leaves the view with no strip.
    m_strip.clear();
    if (width <= 0 || height <= 0 || rgbaTopDown.size() < static_cast<size_t>(width) * height * 4)
        return false;
    const size_t row = static_cast<size_t>(width) * 4;
    m_strip.resize(row * height);
    // Turns the rows over for the bottom-up drawing: with a height of 3, source row 0 lands in row
    // 2.
    for (int r = 0; r < height; ++r)
        std::copy_n(&rgbaTopDown[row * r], row, &m_strip[row * (height - 1 - r)]);
    m_stripWidth = width;
    m_stripHeight = height;
    m_stripFromTop = fromTop;
    m_stripOffset = offset;
    m_stripMargin = rightMargin;
    return true;
}

int b3dGraphicsView::HitTestViewButtons(int x, int y) const
{
    // A width below 5 would make the cell width used as divisor below zero pixels wide.
    if (m_strip.empty() || m_stripWidth < 5)
        return 0;
    const int left = m_width - m_stripMargin - m_stripWidth;
    const int top = m_stripFromTop ? m_stripOffset : m_height - m_stripOffset - m_stripHeight;
    if (x < left || x >= left + m_stripWidth || y < top || y >= top + m_stripHeight)
        return 0;
    // The integer cell width can leave a few pixels over at the right: a strip 203 wide has cells
    // of 40, and its pixels 200 to 202 give cell 5, which answers 0.
    const int cell = (x - left) / (m_stripWidth / 5);
    return cell >= 0 && cell <= 4 ? kStripCommands[cell] : 0;
}

void b3dGraphicsView::DrawOverlayBitmap()
{
    const int left = m_width - m_stripMargin - m_stripWidth;
    // The same place as in HitTestViewButtons, but measured from the bottom of the window. With
    // height 600, offset 10 and a strip 40 high hung from the top, the hit test has top 10 and
    // this gives 550.
    const int bottom = m_stripFromTop ? m_height - m_stripOffset - m_stripHeight : m_stripOffset;
    m_renderer->DrawPixels(left, bottom, m_stripWidth, m_stripHeight, m_strip.data(), true);
}
