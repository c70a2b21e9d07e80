#include "geometry/b3dGraphicsView.h"

#include <cstddef>

#include "geometry/b3dDrawableList.h"
#include "util/utAppServices.h"

b3dGraphicsView::b3dGraphicsView(b3dDrawableList* scene) : m_scene(scene ? scene : &theDrawableList)
{
    m_projection.SetMatrixSink(this);
    m_rememberedOrthographic = m_projection.IsOrthographic();
    // Without an application (a test of the view alone) the settings keep what they hold.
    if (const utAppServices* app = FindAppServices()) {
        b3dReadBackgroundOptions(b3dGetDisplaySettings());
        b3dGetDisplaySettings().drawOrigin = app->Get3dViewOriginDrawn();
    }
}

void b3dReadBackgroundOptions(b3dDisplaySettings& display)
{
    if (const utAppServices* app = FindAppServices()) {
        display.topColour = app->Get3dViewTopColour();
        display.bottomColour = app->Get3dViewShaded() ? app->Get3dViewBottomColour() : display.topColour;
    }
}

b3dGraphicsView::~b3dGraphicsView()
{
    if (m_scene->GetView() == this)
        m_scene->SetView(nullptr);
}

b3dDisplaySettings& b3dGetDisplaySettings()
{
    static b3dDisplaySettings settings;
    return settings;
}

void b3dGraphicsView::SetPenColour(uint32_t colour)
{
    if (colour == m_penColour)
        return;
    m_penColour = colour;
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
    return DrawLineStrip(points, count);
}

bool b3dGraphicsView::DrawPolylineAtHeight(const gePoint2* points, double z, int count)
{
    if (!points || count < 2)
        return true;
    std::vector<gePoint3> strip;
    strip.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        strip.emplace_back(points[i].x, points[i].y, z);
    return DrawLineStrip(strip.data(), count);
}

bool b3dGraphicsView::DrawCrossMarkers(const gePoint3* points, double halfSize, int count)
{
    if (!points)
        return true;
    for (int i = 0; i < count; ++i) {
        const gePoint3& p = points[i];
        const gePoint3 alongX[2] = {{p.x - halfSize, p.y, p.z}, {p.x + halfSize, p.y, p.z}};
        const gePoint3 alongY[2] = {{p.x, p.y - halfSize, p.z}, {p.x, p.y + halfSize, p.z}};
        if (!DrawLineStrip(alongX, 2) || !DrawLineStrip(alongY, 2))
            return false;
    }
    return true;
}

bool b3dGraphicsView::DrawBoxEdges(const geBox3& box)
{
    if (box.IsEmpty())
        return true;
    gePoint3 c[8];
    box.GetCorners(c);
    const gePoint3 bottom[5] = {c[0], c[1], c[2], c[3], c[0]};
    const gePoint3 top[5] = {c[4], c[5], c[6], c[7], c[4]};
    if (!DrawLineStrip(bottom, 5) || !DrawLineStrip(top, 5))
        return false;
    for (int i = 0; i < 4; ++i) {
        const gePoint3 side[2] = {c[i], c[i + 4]};
        if (!DrawLineStrip(side, 2))
            return false;
    }
    return true;
}

void b3dGraphicsView::SetRotaryDisplayMode(int mode)
{
    if (mode == m_rotaryDisplayMode)
        return;
    m_rotaryDisplayMode = mode;
    Redraw(true);
}

void b3dGraphicsView::Switch(bool& state, StateSwitch which, bool on)
{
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
    ApplyColour(colour & 0xFFFFFFu, alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
}

int b3dGraphicsView::AlphaFromOpacity(double opacity)
{
    if (!(opacity > 0))
        return 0;
    return opacity >= 1 ? 255 : static_cast<int>(opacity * 255);
}

void b3dGraphicsView::ResetPrimitiveState()
{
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
    const bool fitted = m_projection.ZoomToExtents(scene.GetBoundingBox(m_surfacesShown));
    Redraw(true);
    return fitted;
}
