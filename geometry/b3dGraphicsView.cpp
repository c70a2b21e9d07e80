/*
 * Sits between the drawables and the window's drawing calls. The public methods check their input,
 * keep a copy of the current pen, depth, lighting and polygon state, and pass on to the Apply and
 * primitive calls only what has to change or be drawn. While a line batch is open, polylines are
 * collected in it with their colour instead of being drawn. Drawing methods answer true when there
 * is nothing to draw, because a false from a drawable ends the scene's drawing pass. Zooming
 * changes the projection first and then asks for a repaint.
 */
#include "geometry/b3dGraphicsView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "geometry/b3dDrawableList.h"
#include "geometry/b3dLineBatch.h"
#include "geometry/b3dViewOptions.h"
#include "platform/LargeBuffer.h"

// A null scene stands for theDrawableList, so m_scene is set either way and is used below without
// a check.
b3dGraphicsView::b3dGraphicsView(b3dDrawableList* scene) : m_scene(scene ? scene : &theDrawableList)
{
    m_projection.SetMatrixSink(this);
    m_rememberedOrthographic = m_projection.IsOrthographic();
    // Without an application (a test of the view alone) the settings keep what they hold.
    if (const b3dViewOptions* options = b3dFindViewOptions()) {
        b3dReadBackgroundOptions(b3dGetDisplaySettings());
        b3dGetDisplaySettings().drawOrigin = options->Get3dViewOriginDrawn();
    }
}

void b3dReadBackgroundOptions(b3dDisplaySettings& display)
{
    if (const b3dViewOptions* options = b3dFindViewOptions()) {
        display.topColour = options->Get3dViewTopColour();
        // An unshaded background is a gradient whose two ends have the same colour.
        display.bottomColour = options->Get3dViewShaded() ? options->Get3dViewBottomColour() : display.topColour;
    }
}

b3dGraphicsView::~b3dGraphicsView()
{
    // Another view may have been attached since; only this view's own attachment is undone.
    if (m_scene->GetView() == this)
        m_scene->SetView(nullptr);
}

b3dDisplaySettings& b3dGetDisplaySettings()
{
    // One instance shared by all views, made at the first call, so a change through one view shows
    // in the others.
    static b3dDisplaySettings settings;
    return settings;
}

void b3dGraphicsView::SetPenColour(uint32_t colour)
{
    if (colour == m_penColour)
        return;
    m_penColour = colour;
    // In a batch the colour is only remembered, because each strip carries its own. The window's
    // pen stays as it was until the batch ends.
    if (!m_batch)
        ApplyPenColour(colour);
}

void b3dGraphicsView::SetDepthTest(bool on)
{
    if (on == m_depthTest)
        return;
    m_depthTest = on;
    ApplyDepthTest(on);
}

bool b3dGraphicsView::DrawPolyline(const gePoint3* points, int count)
{
    if (!points || count < 2)
        return true;
    if (m_batch) {
        m_batch->AddStrip(m_penColour, points, count);
        return true;
    }
    return DrawLineStrip(points, count);
}

void b3dGraphicsView::BeginLineBatch(b3dLineBatch& batch)
{
    // A second Begin without an End switches the target batch but keeps the pen saved by the
    // first. A single End then closes it.
    if (!m_batch)
        m_penBeforeBatch = m_penColour;
    m_batch = &batch;
}

void b3dGraphicsView::EndLineBatch()
{
    if (!m_batch)
        return;
    // A large batch made again (a zoom past its detail) let the one before it go, and the walk's
    // pieces: the heap's free pages go back to the system soon.
    if (m_batch->GetPointCount() >= largeBatchPoints)
        ReturnFreedMemorySoon();
    m_batch = nullptr;
    // No ApplyPenColour is needed: the window still has this pen, since colours set during the
    // batch were not passed on.
    m_penColour = m_penBeforeBatch;
}

bool b3dGraphicsView::DrawLineBatch(const b3dLineBatch& batch)
{
    if (batch.IsEmpty())
        return true;
    // With another batch open, the strips are copied into it under their own colours, and
    // m_penColour stays untouched.
    if (m_batch) {
        std::vector<gePoint3> points;
        for (const b3dLineBatch::Strip& strip : batch.GetStrips()) {
            points.clear();
            for (uint32_t i = 0; i < strip.count; ++i)
                points.push_back(batch.GetPoint(strip.first + i));
            m_batch->AddStrip(strip.colour, points.data(), static_cast<int>(points.size()));
        }
        return true;
    }
    const bool ok = DrawLineBatchPrimitive(batch);
    // The window's pen is what the last strip left.
    const uint32_t last = batch.GetStrips().back().colour;
    if (m_penColour != last) {
        m_penColour = last;
        ApplyPenColour(last);
    }
    return ok;
}

double b3dGraphicsView::GetLineBatchTolerance() const
{
    if (!m_keepsBatches)
        return 0.0;
    const gePoint3 step = m_projection.GetPixelStepX();
    double pixel = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
    // Written as a negated comparison so that NaN is caught too. The fallback is the average size
    // of a pixel across the view's width.
    if (!(pixel > 0.0) || !std::isfinite(pixel))
        pixel = m_width > 0 ? m_projection.GetViewWidth() / m_width : 0.0;
    if (!(pixel > 0.0) || !std::isfinite(pixel))
        return 0.0;
    // A tolerance of 0 means no batch: the smallest one kept is far below any job's precision.
    return std::max(std::exp2(std::floor(std::log2(pixel / 2.0))), 1e-9);
}

bool b3dGraphicsView::DrawLineBatchPrimitive(const b3dLineBatch& batch)
{
    bool ok = true;
    std::vector<gePoint3> points;
    for (const b3dLineBatch::Strip& strip : batch.GetStrips()) {
        SetPenColour(strip.colour);
        points.clear();
        for (uint32_t i = 0; i < strip.count; ++i)
            points.push_back(batch.GetPoint(strip.first + i));
        // The draw call stands before "&& ok", so a failed strip does not stop the later ones from
        // being drawn.
        ok = DrawLineStrip(points.data(), static_cast<int>(points.size())) && ok;
    }
    return ok;
}

bool b3dGraphicsView::DrawPolylineAtHeight(const gePoint2* points, double z, int count)
{
    if (!points || count < 2)
        return true;
    std::vector<gePoint3> strip;
    strip.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        strip.emplace_back(points[i].x, points[i].y, z);
    // Goes through DrawPolyline, so an open batch collects these lines as well.
    return DrawPolyline(strip.data(), count);
}

bool b3dGraphicsView::DrawCrossMarkers(const gePoint3* points, double halfSize, int count)
{
    if (!points || count <= 0)
        return true;
    const int h = static_cast<int>(std::lround(halfSize));
    std::vector<int> ends;
    ends.reserve(static_cast<size_t>(count) * 8);
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        if (!ProjectToPixel(points[i], x, y))
            continue;  // behind the eye: no window position
        // Two lines of four numbers each. With h = 3 at pixel (10, 20) they run from x 7 to 14 and
        // from y 17 to 24; where a line leaves out its end pixel, the cross is symmetric.
        ends.insert(ends.end(), {x - h, y, x + h + 1, y, x, y - h, x, y + h + 1});
    }
    return ends.empty() || DrawPixelLines(ends);
}

bool b3dGraphicsView::DrawCrossMarkers(const std::vector<gePoint3>& points, double halfSize, int count)
{
    const int n = static_cast<int>(points.size());
    // A count of zero or less, or one beyond the vector's size, means all the points.
    return DrawCrossMarkers(points.data(), halfSize, count > 0 && count < n ? count : n);
}

bool b3dGraphicsView::DrawDragPolyline(const gePoint3* points, int count, const gePoint3& offset, b3dRect* rect,
                                       bool toFront)
{
    // Cleared first, so a call with nothing to draw reports an empty rectangle.
    if (rect)
        *rect = b3dRect{};
    if (!points || count < 1)
        return true;
    std::vector<gePoint3> moved;
    moved.reserve(static_cast<size_t>(count));
    // Starts inside out. If no point has a window position, left stays greater than right and the
    // covered rectangle is empty. Points at (10, 10) and (20, 15) give 9, 9, 22, 17, with the
    // right and bottom edges exclusive.
    b3dRect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < count; ++i) {
        moved.emplace_back(points[i].x + offset.x, points[i].y + offset.y, points[i].z + offset.z);
        int x = 0, y = 0;
        if (ProjectToPixel(moved.back(), x, y)) {
            bounds.left = std::min(bounds.left, x);
            bounds.top = std::min(bounds.top, y);
            bounds.right = std::max(bounds.right, x);
            bounds.bottom = std::max(bounds.bottom, y);
        }
    }
    // A line may light the pixel beside its end: one pixel of margin each way.
    const b3dRect covered = bounds.left > bounds.right
                                ? b3dRect{}
                                : b3dRect{bounds.left - 1, bounds.top - 1, bounds.right + 2, bounds.bottom + 2};
    if (rect)
        *rect = covered;
    const uint32_t pen = m_penColour;
    const bool depth = m_depthTest;
    // Without the depth test the dragged outline stays visible in front of the model. The pen and
    // the test are put back below, so the caller's state survives.
    SetDepthTest(false);
    SetPenColour(0x666666);  // (0.4, 0.4, 0.4)
    // A single point draws no line but still counts as success, and its rectangle is reported.
    const bool drawn = count < 2 || DrawLineStrip(moved.data(), count);
    SetPenColour(pen);
    SetDepthTest(depth);
    // The desktop shows nothing drawn into a front buffer: present the rectangle instead.
    if (toFront && !covered.IsEmpty())
        SwapRect(covered);
    return drawn;
}

bool b3dGraphicsView::DrawArrowX(const gePoint3& start, const ArrowShape& shape, uint32_t colour, bool filled)
{
    return DrawArrow(0, start, shape, colour, filled);
}

bool b3dGraphicsView::DrawArrowY(const gePoint3& start, const ArrowShape& shape, uint32_t colour, bool filled)
{
    return DrawArrow(1, start, shape, colour, filled);
}

bool b3dGraphicsView::DrawArrow(int axis, const gePoint3& start, const ArrowShape& shape, uint32_t colour, bool filled)
{
    const double L = shape.length;
    // A point of the arrow's plane: along the axis and across it.
    auto at = [&](double along, double across) {
        // For Y the shape is turned a quarter turn to the left, not mirrored. The corners
        // therefore keep their anticlockwise order seen from above, which agrees with the upward
        // normal.
        return axis == 0 ? gePoint3(start.x + along, start.y + across, start.z)
                         : gePoint3(start.x - across, start.y + along, start.z);
    };
    // The widths are fractions of the length, halved to measure from the axis. With length 10,
    // shaftWidth 0.1, headWidth 0.2 and headLength 0.3, shaft is 0.5, head is 1 and neck is 7.
    const double shaft = shape.shaftWidth * L / 2, head = shape.headWidth * L / 2, neck = L - shape.headLength * L;
    bool ok = true;
    if (filled) {
        // Lets the plain colour take effect under lighting; the former setting is restored after
        // the head is drawn.
        const bool material = m_colourMaterial;
        SetColourMaterial(true);
        SetColour(colour, 255);
        const gePoint3 up(0, 0, 1);
        const gePoint3 quad[4] = {at(0, -shaft), at(neck, -shaft), at(neck, shaft), at(0, shaft)};
        ok = DrawQuad(up, quad);
        const std::vector<gePoint3> tip = {at(neck, -head), at(L, 0), at(neck, head)};
        ok = DrawTriangles(tip, {0, 1, 2}, {up}) && ok;
        SetColourMaterial(material);
    } else {
        SetPenColour(colour);
        const gePoint3 outline[8] = {at(0, -shaft), at(neck, -shaft), at(neck, -head), at(L, 0),
                                     at(neck, head),  at(neck, shaft), at(0, shaft),   at(0, -shaft)};
        ok = DrawPolyline(outline, 8);
    }
    // The letter: each stroke an outline of stroke width, in a box labelWidth by labelHeight
    // that starts labelGap beyond the tip (X reads along the X axis, Y stands along the Y axis).
    SetPenColour(colour);
    // Here s is half the stroke's width: a letter 2 wide with labelStroke 0.2 gives 0.2, so
    // strokes 0.4 wide.
    const double w = shape.labelWidth * L, h = shape.labelHeight * L, s = w * shape.labelStroke / 2;
    const double gap = L + shape.labelGap * L;
    // Box corners in letter space (u right, v up) to the plane.
    auto letter = [&](double u, double v) {
        // The letter is centred on the arrow's axis: by its height for X and by its width for Y.
        return axis == 0 ? gePoint3(start.x + gap + u, start.y - h / 2 + v, start.z)
                         : gePoint3(start.x - w / 2 + u, start.y + gap + v, start.z);
    };
    auto stroke = [&](double u0, double v0, double u1, double v1) {
        const double du = u1 - u0, dv = v1 - v0, len = std::hypot(du, dv);
        // A stroke without length has no direction, and the division below would fail.
        if (len <= 0)
            return true;
        // The unit vector across the stroke, scaled to s. Adding it at both ends gives one long
        // side and subtracting it the other; the fifth point closes the outline.
        const double nu = -dv / len * s, nv = du / len * s;
        const gePoint3 outline[5] = {letter(u0 + nu, v0 + nv), letter(u1 + nu, v1 + nv), letter(u1 - nu, v1 - nv),
                                     letter(u0 - nu, v0 - nv), letter(u0 + nu, v0 + nv)};
        return DrawPolyline(outline, 5);
    };
    if (axis == 0) {
        ok = stroke(0, 0, w, h) && ok;
        ok = stroke(0, h, w, 0) && ok;
    } else {
        // Two arms from the upper corners meet in the middle of the box, and a stem runs down from
        // there.
        ok = stroke(0, h, w / 2, h / 2) && ok;
        ok = stroke(w, h, w / 2, h / 2) && ok;
        ok = stroke(w / 2, h / 2, w / 2, 0) && ok;
    }
    return ok;
}

bool b3dGraphicsView::DrawBoxEdges(const geBox3& box)
{
    if (box.IsEmpty())
        return true;
    gePoint3 c[8];
    box.GetCorners(c);
    const gePoint3 bottom[5] = {c[0], c[1], c[2], c[3], c[0]};
    const gePoint3 top[5] = {c[4], c[5], c[6], c[7], c[4]};
    // Drawn directly, so an open line batch does not collect the box. The first failure ends it.
    if (!DrawLineStrip(bottom, 5) || !DrawLineStrip(top, 5))
        return false;
    for (int i = 0; i < 4; ++i) {
        // Relies on GetCorners listing both rings in the same order, so that corner i + 4 lies
        // opposite corner i.
        const gePoint3 side[2] = {c[i], c[i + 4]};
        if (!DrawLineStrip(side, 2))
            return false;
    }
    return true;
}

void b3dGraphicsView::PushMatrix(const geMatrix4& transform)
{
    ++m_matrixDepth;
    ApplyPushMatrix(transform);
}

void b3dGraphicsView::PopMatrix()
{
    // A pop without a matching push is ignored, which keeps the depth from going below zero.
    if (m_matrixDepth == 0)
        return;
    --m_matrixDepth;
    ApplyPopMatrix();
}

void b3dGraphicsView::SetRotaryDisplayMode(int mode)
{
    // Keeps the mode ApplyRotaryWrap returns, which need not be the one asked for. The saved image
    // shows the former shape, so it is dropped before the view is fitted again.
    m_rotaryDisplayMode = ApplyRotaryWrap(mode);
    m_savedImageValid = false;
    ZoomToExtents(*m_scene);
}

bool b3dGraphicsView::IsFixedLight() const { return m_fixedLight || b3dGetDisplaySettings().fixedLight; }

void b3dGraphicsView::Switch(bool& state, StateSwitch which, bool on)
{
    // Skips the call when nothing changes. This holds only while the window's state is changed
    // through these setters; a change made elsewhere would leave the stored flag out of step.
    if (state == on)
        return;
    state = on;
    ApplyState(which, on);
}

void b3dGraphicsView::SetLighting(bool on) { Switch(m_lighting, StateLighting, on); }
void b3dGraphicsView::SetTwoSidedLighting(bool on) { Switch(m_twoSided, StateTwoSidedLighting, on); }
void b3dGraphicsView::SetColourMaterial(bool on) { Switch(m_colourMaterial, StateColourMaterial, on); }
void b3dGraphicsView::SetBlending(bool on) { Switch(m_blending, StateBlending, on); }

void b3dGraphicsView::SetPolygonMode(PolygonMode mode)
{
    if (mode == m_polygonMode)
        return;
    m_polygonMode = mode;
    ApplyPolygonMode(mode);
}

void b3dGraphicsView::SetColour(uint32_t colour, int alpha)
{
    // Only the low 24 bits of the colour are passed on, and alpha is held to 0..255. Unlike the
    // pen, this colour is not remembered, so each call reaches the window.
    ApplyColour(colour & 0xFFFFFFu, alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
}

int b3dGraphicsView::AlphaFromOpacity(double opacity)
{
    // Also catches NaN, which would otherwise reach the conversion to int. Values between 0 and 1
    // are cut, not rounded: 0.5 gives 127.
    if (!(opacity > 0))
        return 0;
    return opacity >= 1 ? 255 : static_cast<int>(opacity * 255);
}

void b3dGraphicsView::ResetPrimitiveState()
{
    // Going through the setters keeps the stored flags in step with the window and passes on only
    // the switches that differ.
    SetPolygonMode(PolygonFill);
    SetTwoSidedLighting(false);
    SetDepthTest(false);
    SetBlending(false);
    SetColourMaterial(false);
    SetColour(0xFFFFFF, 255);
    SetLighting(false);
}

bool b3dGraphicsView::DrawQuad(const gePoint3& normal, const gePoint3 corners[4])
{
    return corners ? DrawQuadPrimitive(normal, corners) : true;
}

bool b3dGraphicsView::DrawTriangles(const std::vector<gePoint3>& vertices, const std::vector<int>& indices,
                                    const std::vector<gePoint3>& normals)
{
    // A triangle list must agree with itself before it reaches the window.
    const size_t count = indices.size() / 3;
    if (count == 0)
        return true;
    // One normal per triangle is the least accepted: six indices need two normals, and seven
    // indices are refused.
    if (indices.size() % 3 != 0 || normals.size() < count)
        return false;
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= vertices.size())
            return false;
    return DrawTrianglePrimitives(vertices, indices, normals);
}

void b3dGraphicsView::Zoom(int direction, double x)
{
    m_projection.Zoom(direction, x);
    Redraw(true);
}

bool b3dGraphicsView::ZoomToExtents(b3dDrawableList& scene)
{
    // Surfaces count only while the view shows them, so a hidden one does not widen the fit. The
    // repaint follows even when nothing could be fitted.
    const bool fitted = m_projection.ZoomToExtents(scene.GetBoundingBox(m_surfacesShown));
    Redraw(true);
    return fitted;
}
