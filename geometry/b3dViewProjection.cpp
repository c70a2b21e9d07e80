/*
 * Fits a box into the window by building a projection and a model view, then maps between model
 * points and pixels. A fit, rebuild or zoom updates the sizes, scale, pan or rotation and ends in
 * CaptureMatrices, which derives the screen matrix, view direction and pixel plane before passing
 * both matrices to the sink. The pixel queries work from those results, so a new pan, rotation or
 * centre does not show in them until the matrices are next rebuilt. The view size has to be set
 * before the first fit.
 */
#include "geometry/b3dViewProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/gePoint4.h"

namespace {

// Below the int maximum of about 2.147e9, so the cast in RoundPixel stays defined for points
// projected far outside the window.
constexpr double kPixelLimit = 1.0e9;

// A pixel coordinate from a window coordinate: add 0.5 and truncate, kept inside the int range.
int RoundPixel(double v)
{
    return static_cast<int>(std::clamp(v + 0.5, -kPixelLimit, kPixelLimit));
}

// Rotations may be stored before the centre is known; the origin stands in for an unset centre.
gePoint3 OrOrigin(const gePoint3& p)
{
    return p.IsUnset() ? gePoint3(0, 0, 0) : p;
}

}  // namespace

b3dViewProjection::b3dViewProjection()
    : m_trackball(geMatrix4::Identity()),
      m_projection(geMatrix4::Identity()),
      m_modelView(geMatrix4::Identity()),
      m_screen(geMatrix4::Identity()),
      m_inverseModelView(geMatrix4::Identity()),
      m_modelRotation(geMatrix4::Identity())
{
}

// Nothing is recomputed here: ProjectToPixel flips rows with the new height at once while m_screen
// keeps the old scaling, so a fit, rebuild or capture must follow.
void b3dViewProjection::SetViewSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

geMatrix4 b3dViewProjection::Frustum(double l, double r, double b, double t, double n, double f)
{
    // The last row copies -z into w, so the later divide by w shrinks distant points; z = -n ends
    // at -1 and z = -f at 1.
    return {{2 * n / (r - l), 0, (r + l) / (r - l), 0},
            {0, 2 * n / (t - b), (t + b) / (t - b), 0},
            {0, 0, -(f + n) / (f - n), -2 * f * n / (f - n)},
            {0, 0, -1, 0}};
}

geMatrix4 b3dViewProjection::Orthographic(double l, double r, double b, double t, double n, double f)
{
    return {{2 / (r - l), 0, 0, -(r + l) / (r - l)},
            {0, 2 / (t - b), 0, -(t + b) / (t - b)},
            {0, 0, -2 / (f - n), -(f + n) / (f - n)},
            {0, 0, 0, 1}};
}

bool b3dViewProjection::Unproject(double winX, double winY, double winZ, const geMatrix4& modelView,
                                  const geMatrix4& projection, int width, int height, gePoint3& out)
{
    if (width <= 0 || height <= 0)
        return false;
    geMatrix4 inverse;
    if (!(projection * modelView).Inverse(inverse))
        return false;
    const gePoint4 ndc(2.0 * winX / width - 1.0, 2.0 * winY / height - 1.0, 2.0 * winZ - 1.0, 1.0);
    const gePoint4 p = inverse.Transform(ndc);
    if (p.w == 0.0 || !std::isfinite(p.w))
        return false;
    out = gePoint3(p.x / p.w, p.y / p.w, p.z / p.w);
    return true;
}

void b3dViewProjection::SetOrthographicProjection()
{
    m_projection = Orthographic(-m_viewWidth / 2, m_viewWidth / 2, -m_viewHeight / 2, m_viewHeight / 2, m_near, m_far);
}

bool b3dViewProjection::FitToBox(const geBox3& box)
{
    if (m_width < 1 || m_height < 1 || box.IsEmpty())
        return false;
    const double d = (box.Max() - box.Min()).Length();
    const double a = static_cast<double>(m_height) / m_width;
    // The diagonal bounds the box's outline in any rotation, so the window's shorter side gets
    // 1.05 d: with d = 100 at 800 x 600, a is 0.75, the height 105 and the width 140.
    m_viewWidth = m_viewHeight = 1.05 * d;
    if (m_width < m_height)
        m_viewHeight = a * m_viewWidth;
    else
        m_viewWidth = m_viewHeight / a;
    if (!m_orthographic)
        return SetupPerspective(box);

    // With the view direction known, tighten the fit to the box's outline in this rotation.
    b3dRect rect;
    if (!m_viewDirection.IsUnset() && ProjectBoxToScreenRect(box, rect, false)) {
        const gePoint3 topLeft = GetPixelPoint(rect.left, rect.top);
        const gePoint3 bottomRight = GetPixelPoint(rect.right, rect.bottom);
        const double l = std::fabs(topLeft.x - bottomRight.x);
        const double m = std::fabs(topLeft.y - bottomRight.y);
        if (l > 0 && m > 0) {
            // The side with fewer pixels per unit limits the fit, and the sizes only shrink. With
            // l = 100 and m = 50 in that window, 12 > 8, so the width drops from 140 to 105 and
            // the height to 78.75.
            if (m_height / m > m_width / l) {
                if (1.05 * l < m_viewWidth) {
                    m_viewWidth = 1.05 * l;
                    m_viewHeight = m_viewWidth * a;
                }
            } else if (1.05 * m < m_viewHeight) {
                m_viewHeight = 1.05 * m;
                m_viewWidth = m_viewHeight / a;
            }
        }
    }
    m_scale = 1.0;
    m_centre = box.GetCentre();
    m_near = 1.0;
    // The eye ends up 1.05 d + 1 from the centre and the box reaches at most d / 2 from it, so no
    // rotation pushes it through a clipping plane: d = 100 gives planes at 1 and 211 and a box
    // within 56 to 156.
    m_far = 2.1 * d + 1.0;
    SetOrthographicProjection();
    m_eyeDistance = (m_near + m_far) / 2;
    m_modelRotation = m_trackball;
    m_rotationStored = true;
    // Applied right to left: the centre moves to the origin, the rotation turns about it, then pan
    // and eye distance shift the result in eye coordinates.
    m_modelView = geMatrix4::Translation({m_panX * m_viewWidth, m_panY * m_viewHeight, -m_eyeDistance}) *
                  m_modelRotation * geMatrix4::Translation(-m_centre);
    CaptureMatrices();
    return true;
}

bool b3dViewProjection::SetupPerspective(const geBox3& box)
{
    if (m_orthographic || box.IsEmpty())
        return false;
    m_centre = box.GetCentre();
    // The cap keeps the half angle at 44 degrees or less, so c - s below stays positive.
    const double f = std::min(FieldOfView, 88.0);

    gePoint3 corners[8];
    box.GetCorners(corners);
    geBox3 b;
    for (gePoint3& c : corners)
        b.AddPoint(m_rotationStored ? m_modelRotation.TransformPoint(c) : c);

    const double h = f / 2 * std::numbers::pi / 180.0;
    const double a = static_cast<double>(m_width) / m_height;
    const double t = std::tan(h);
    // Makes the near plane's half width exactly 1.5; at 30 degrees m_near is about 5.6 and v about
    // 4.1.
    m_near = 1.5 / t;
    // Where the edge of the field of view meets the 45-degree line from the near plane.
    const double c = std::cos(h), s = std::sin(h);
    const double v = c - s != 0.0 ? 2.0 * m_near * s / (c - s) : 1.1 * m_near;

    const double wb = b.GetWidth() > 0 ? b.GetWidth() : 0.01;
    const double hb = b.GetHeight() > 0 ? b.GetHeight() : 0.01;
    // The tighter of width and height decides; the 0.01 floors above keep a flat box from dividing
    // by zero.
    m_scale = 1.2 * std::min(v / wb, (v / a) / hb);
    m_eyeDistance = b.GetDepth() * m_scale * 0.5 + m_near + v;
    m_far = m_eyeDistance + v;

    const double half = t * m_near;
    // The angle spans the window's width, and the height follows from a. The matrix gets three
    // times m_far, so GetFar answers a nearer distance than the plane in use.
    m_projection = Frustum(-half, half, -half / a, half / a, m_near, m_far * 3);
    m_viewWidth = m_eyeDistance * t * 2 / m_scale;
    m_viewHeight = m_viewWidth / a;

    m_modelRotation = m_trackball;
    m_rotationStored = true;
    m_modelView = geMatrix4::Translation({m_viewWidth * m_panX, m_viewHeight * m_panY, -m_eyeDistance}) *
                  geMatrix4::Scaling({m_scale, m_scale, m_scale}) * m_modelRotation *
                  geMatrix4::Translation(-m_centre);
    CaptureMatrices();
    return true;
}

void b3dViewProjection::RebuildModelView()
{
    m_modelRotation = m_trackball;
    m_rotationStored = true;
    // The view sizes are in model units, so the pan is multiplied by m_scale to become a shift in
    // eye coordinates. The projection stays untouched.
    m_modelView = geMatrix4::Translation({m_viewWidth * m_panX * m_scale, m_viewHeight * m_panY * m_scale,
                                          -m_eyeDistance}) *
                  m_modelRotation * geMatrix4::Scaling({m_scale, m_scale, m_scale}) *
                  geMatrix4::Translation(-OrOrigin(m_centre));
    CaptureMatrices();
}

void b3dViewProjection::Zoom(int direction, double x)
{
    // Zooming in needs x below 1, or g reaches zero; a direction of 0 counts as in.
    const double g = direction < 0 ? 1.0 + x : 1.0 - x;
    m_viewWidth *= g;
    m_viewHeight *= g;
    if (m_orthographic) {
        SetOrthographicProjection();
        CaptureMatrices();
        return;
    }
    // Dividing scale and pan by g keeps the pan fixed in model units: x = 0.2 inward gives g =
    // 0.8, and a width of 100 with pan 0.1 becomes 80 with 0.125, still 10 units.
    m_scale /= g;
    m_panX /= g;
    m_panY /= g;
    RebuildModelView();
}

bool b3dViewProjection::ZoomToExtents(const geBox3& sceneBox)
{
    const geBox3 box = sceneBox.IsEmpty() ? geBox3({-50, -50, -50}, {50, 50, 50}) : sceneBox;
    m_panX = m_panY = 0.0;
    return FitToBox(box);
}

void b3dViewProjection::CaptureMatrices()
{
    // The shift by 1 acts before the divide by w, where it adds w to x and y; after the divide,
    // -1..1 has become 0..width and 0..height.
    m_screen = geMatrix4::Scaling({m_width / 2.0, m_height / 2.0, 1.0}) * geMatrix4::Translation({1, 1, 0}) *
               m_projection * m_modelView;
    geMatrix4 inverse;
    if (m_modelView.Inverse(inverse))
        m_inverseModelView = inverse;
    // The eye looks along -Z in eye coordinates; the rotation's inverse (its transpose) takes
    // that back into the model.
    const gePoint4 axis = m_modelRotation.GetTransposed().Transform(gePoint4(0, 0, 1, 0));
    // Must be set before the PixelToWorld calls below, which slide along it in orthographic mode.
    m_viewDirection = -gePoint3(axis.x, axis.y, axis.z);
    m_viewDirection.Normalise();

    // The plane Z = 0 under the corner pixels, so that GetPixelPoint needs no unprojection. The
    // steps span the pixels between the corners, so the corners map back exactly.
    const gePoint3 c0 = PixelToWorld(0, 0, 0);
    const gePoint3 c2 = PixelToWorld(m_width - 1, m_height - 1, 0);
    const gePoint3 c3 = PixelToWorld(0, m_height - 1, 0);
    if (c0.IsUnset() || c2.IsUnset() || c3.IsUnset()) {
        m_pixelOrigin = m_pixelStepX = m_pixelStepY = gePoint3();
    } else {
        m_pixelOrigin = c3;
        m_pixelStepX = (c2 - c3) / std::max(1, m_width - 1);
        m_pixelStepY = (c0 - c3) / std::max(1, m_height - 1);
    }
    if (m_sink)
        m_sink->LoadMatrices(m_projection, m_modelView);
}

bool b3dViewProjection::ProjectToPixel(const gePoint3& point, int& x, int& y) const
{
    const gePoint4 p = m_screen.Transform(gePoint4(point));
    if (p.w == 0.0 || !std::isfinite(p.w))
        return false;
    x = RoundPixel(p.x / p.w);
    // In a window 600 high, window row 10 becomes pixel row 589, the flip that PixelToWorld
    // undoes.
    y = m_height - RoundPixel(p.y / p.w) - 1;
    return true;
}

bool b3dViewProjection::ProjectBoxToScreenRect(const geBox3& box, b3dRect& rect, bool clip) const
{
    if (box.IsEmpty())
        return false;
    gePoint3 corners[8];
    box.GetCorners(corners);
    bool first = true;
    for (const gePoint3& c : corners) {
        int x = 0, y = 0;
        if (!ProjectToPixel(c, x, y))
            return false;
        if (first) {
            // The first corner seeds the bounds, so rect may have changed even when a later corner
            // or the clip test answers false.
            rect = {x, y, x, y};
            first = false;
        } else {
            rect.left = std::min(rect.left, x);
            rect.top = std::min(rect.top, y);
            rect.right = std::max(rect.right, x);
            rect.bottom = std::max(rect.bottom, y);
        }
    }
    if (!clip)
        return true;
    if (rect.right < 0 || rect.bottom < 0 || rect.left > m_width - 1 || rect.top > m_height - 1)
        return false;
    rect.left = std::clamp(rect.left, 0, m_width - 1);
    rect.right = std::clamp(rect.right, 0, m_width - 1);
    rect.top = std::clamp(rect.top, 0, m_height - 1);
    rect.bottom = std::clamp(rect.bottom, 0, m_height - 1);
    return true;
}

gePoint3 b3dViewProjection::TransformPoint(const gePoint3& eyePoint) const
{
    return m_inverseModelView.TransformPoint(eyePoint);
}

gePoint3 b3dViewProjection::GetTransformedOrigin() const
{
    return TransformPoint({0, 0, 0});
}

gePoint3 b3dViewProjection::PixelToWorld(int x, int y, double z) const
{
    // Pixel row y (from the top) is window row height - 1 - y (from the bottom).
    const double winX = x;
    const double winY = m_height - 1 - y;
    gePoint3 p1, p2;
    if (!Unproject(winX, winY, m_near, m_modelView, m_projection, m_width, m_height, p1))
        return {};
    if (!m_orthographic || m_viewDirection.IsUnset())
        return p1;
    if (std::fabs(m_viewDirection.x) > 0.999 || std::fabs(m_viewDirection.y) > 0.999)
        return p1;  // almost edge-on to the plane: no useful intersection
    // Slides p1 along the view direction to the plane: from (2, 3, 10) looking along (0, 0, -1)
    // with z = 0, the factor is 10 and the result (2, 3, 0).
    if (std::fabs(m_viewDirection.z) > 1e-12)
        return p1 + m_viewDirection * ((z - p1.z) / m_viewDirection.z);
    if (!Unproject(winX, winY, m_far, m_modelView, m_projection, m_width, m_height, p2))
        return p1;
    // The view runs parallel to the plane, so there is no crossing and the middle of two points on
    // the ray stands in.
    return (p1 + p2) * 0.5;
}

gePoint3 b3dViewProjection::GetPixelPoint(int x, int y) const
{
    if (m_pixelOrigin.IsUnset())
        return {};
    return m_pixelOrigin + m_pixelStepX * x + m_pixelStepY * (m_height - y - 1);
}
