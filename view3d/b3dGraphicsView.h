// The drawing side of the 3D view: what drawables call to put lines on the screen. The OpenGL
// window implements the primitives; tests use b3dRecordingView. Plain C++, so drawables never
// depend on the window toolkit.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/geBox3.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "view3d/b3dViewProjection.h"

class b3dDrawableList;

class b3dGraphicsView : protected b3dMatrixSink {
public:
    b3dGraphicsView();
    ~b3dGraphicsView() override = default;
    // The projection hands its matrices to this view: a copy would feed the original.
    b3dGraphicsView(const b3dGraphicsView&) = delete;
    b3dGraphicsView& operator=(const b3dGraphicsView&) = delete;

    // Colours are 0x00BBGGRR (red in the low byte).
    uint32_t GetPenColour() const { return m_penColour; }
    // Sets the colour of the lines drawn from now on; nothing when it is already the pen colour.
    void SetPenColour(uint32_t colour);

    // One line strip of the first count points in the pen colour; fewer than two points draw
    // nothing. True unless the drawing failed.
    bool DrawPolyline(const gePoint3* points, int count);
    bool DrawPolyline(const std::vector<gePoint3>& points) { return DrawPolyline(points.data(), static_cast<int>(points.size())); }
    // The same strip with every point at height z.
    bool DrawPolylineAtHeight(const gePoint2* points, double z, int count);

    // Two short lines crossing at each of the first count points, halfSize from the point along X
    // and along Y.
    bool DrawCrossMarkers(const gePoint3* points, double halfSize, int count);
    // The twelve edges of the box; nothing for an empty box.
    bool DrawBoxEdges(const geBox3& box);
    // 0 shows the job flat; another mode shows wrapped jobs round their rotary axis. A change
    // repaints the view.
    int GetRotaryDisplayMode() const { return m_rotaryDisplayMode; }
    void SetRotaryDisplayMode(int mode);

    // Whether what is drawn from now on is hidden behind nearer things (on in a new view).
    bool IsDepthTestOn() const { return m_depthTest; }
    void SetDepthTest(bool on);

    // Fill state for the lit primitives (two-sided lighting, colour material, blending with
    // source alpha over one minus source alpha). Each call reaches the window only on a change.
    enum PolygonMode { PolygonFill, PolygonLines };
    void SetLighting(bool on);
    void SetTwoSidedLighting(bool on);
    void SetColourMaterial(bool on);
    void SetBlending(bool on);
    void SetPolygonMode(PolygonMode mode);
    bool IsLightingOn() const { return m_lighting; }
    bool IsTwoSidedLightingOn() const { return m_twoSided; }
    bool IsColourMaterialOn() const { return m_colourMaterial; }
    bool IsBlendingOn() const { return m_blending; }
    PolygonMode GetPolygonMode() const { return m_polygonMode; }
    // The colour of the filled primitives from now on: 0x00BBGGRR and an alpha of 0 to 255.
    void SetColour(uint32_t colour, int alpha);
    // An opacity of 0 to 1 as an alpha of 0 to 255 (truncated; anything outside clamped).
    static int AlphaFromOpacity(double opacity);
    // What the lit primitives leave behind: fill mode, one-sided lighting, depth test, blending,
    // colour material and lighting off, colour white.
    void ResetPrimitiveState();
    // One flat quad, or triangles given by index triples into the vertices with one normal each.
    bool DrawQuad(const gePoint3& normal, const gePoint3 corners[4]);
    bool DrawTriangles(const std::vector<gePoint3>& vertices, const std::vector<int>& indices,
                       const std::vector<gePoint3>& normals);

    // Relief surfaces are drawn, picked and counted in the extents while shown.
    bool AreSurfacesShown() const { return m_surfacesShown; }
    void SetSurfacesShown(bool shown) { m_surfacesShown = shown; }

    // The projection and the mapping between model points and pixels (see b3dViewProjection).
    b3dViewProjection& GetProjection() { return m_projection; }
    const b3dViewProjection& GetProjection() const { return m_projection; }
    bool FitToBox(const geBox3& box) { return m_projection.FitToBox(box); }
    bool SetupPerspective(const geBox3& box) { return m_projection.SetupPerspective(box); }
    void RebuildModelView() { m_projection.RebuildModelView(); }
    void CaptureMatrices() { m_projection.CaptureMatrices(); }
    // Zooms (positive direction in) and repaints.
    void Zoom(int direction, double x);
    // Fits the scene (surfaces counted while shown) and repaints.
    bool ZoomToExtents(b3dDrawableList& scene);
    bool ProjectToPixel(const gePoint3& p, int& x, int& y) const { return m_projection.ProjectToPixel(p, x, y); }
    bool ProjectBoxToScreenRect(const geBox3& box, b3dRect& rect, bool clip) const
    {
        return m_projection.ProjectBoxToScreenRect(box, rect, clip);
    }
    gePoint3 TransformPoint(const gePoint3& p) const { return m_projection.TransformPoint(p); }
    gePoint3 GetTransformedOrigin() const { return m_projection.GetTransformedOrigin(); }
    gePoint3 PixelToWorld(int x, int y, double z) const { return m_projection.PixelToWorld(x, y, z); }
    gePoint3 GetPixelPoint(int x, int y) const { return m_projection.GetPixelPoint(x, y); }

    // Marks the view's picture invalid and asks for a repaint (erase: clear the background first).
    virtual void Redraw(bool erase) = 0;

protected:
    // Loads the matrices the projection computed (light 0 placed under an identity model view).
    void LoadMatrices(const geMatrix4&, const geMatrix4&) override {}
    // The primitives a real view implements.
    virtual void ApplyPenColour(uint32_t colour) = 0;
    // At least two points.
    virtual bool DrawLineStrip(const gePoint3* points, int count) = 0;
    virtual void ApplyDepthTest(bool) {}
    enum StateSwitch { StateLighting, StateTwoSidedLighting, StateColourMaterial, StateBlending };
    virtual void ApplyState(StateSwitch which, bool on) = 0;
    virtual void ApplyPolygonMode(PolygonMode mode) = 0;
    virtual void ApplyColour(uint32_t colour, int alpha) = 0;
    virtual bool DrawQuadPrimitive(const gePoint3& normal, const gePoint3 corners[4]) = 0;
    // Index triples already checked against the vertices; one normal per triple.
    virtual bool DrawTrianglePrimitives(const std::vector<gePoint3>& vertices, const std::vector<int>& indices,
                                        const std::vector<gePoint3>& normals) = 0;

private:
    void Switch(bool& state, StateSwitch which, bool on);

    b3dViewProjection m_projection;
    bool m_surfacesShown = true;
    bool m_lighting = false;
    bool m_twoSided = false;
    bool m_colourMaterial = false;
    bool m_blending = false;
    PolygonMode m_polygonMode = PolygonFill;
    uint32_t m_penColour = 0;
    int m_rotaryDisplayMode = 0;
    bool m_depthTest = true;
};
