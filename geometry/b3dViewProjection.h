// How the 3D view turns the scene's extents, the trackball rotation, the pan and the zoom into a
// projection and a model-view matrix, and how it maps between model points and window pixels
// afterwards. Every matrix is computed here (geMatrix4, column vectors) and handed to the view
// through a sink, which loads it into the graphics library; nothing is read back from there.
//
// Two projections: perspective (the default) and orthographic (while surfaces are hidden).
// Pixels have their origin at the top-left corner; window coordinates (the screen matrix) at the
// bottom-left.
#pragma once
#include "geometry/geBox3.h"
#include "geometry/geMatrix4.h"
#include "geometry/gePoint3.h"
#include "geometry/b3dRect.h"

// Receives every new pair of matrices. The view loads the model view after placing light 0 at
// (1, 1, -100, 0) under an identity model view, so the light stays fixed to the eye.
class b3dMatrixSink {
public:
    virtual ~b3dMatrixSink() = default;
    virtual void LoadMatrices(const geMatrix4& projection, const geMatrix4& modelView) = 0;
};

class b3dViewProjection {
public:
    // The vertical field of view of the perspective, in degrees.
    static constexpr double FieldOfView = 30.0;

    b3dViewProjection();

    void SetMatrixSink(b3dMatrixSink* sink) { m_sink = sink; }
    // The client size in pixels (the viewport); below 1 x 1 nothing can be fitted.
    void SetViewSize(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    bool IsOrthographic() const { return m_orthographic; }
    void SetOrthographic(bool on) { m_orthographic = on; }

    // The trackball's rotation, used by the next fit or model-view rebuild.
    void SetTrackballRotation(const geMatrix4& rotation) { m_trackball = rotation; }
    const geMatrix4& GetTrackballRotation() const { return m_trackball; }
    // Pan offsets, as fractions of the view's width and height in model units.
    void SetPan(double x, double y) { m_panX = x; m_panY = y; }
    double GetPanX() const { return m_panX; }
    double GetPanY() const { return m_panY; }

    // Fits the box: orthographically, or through SetupPerspective in perspective mode. False for
    // an empty box or a view smaller than 1 x 1 pixel (the matrices stay as they were).
    bool FitToBox(const geBox3& box);
    // The perspective fit; false in orthographic mode or for an empty box.
    bool SetupPerspective(const geBox3& box);
    // Model view for the current rotation, pan and scale.
    void RebuildModelView();
    // Zooms in for a positive direction and out for a negative one, by the step fraction x:
    // W and H are multiplied by 1 - x (in) or 1 + x (out).
    void Zoom(int direction, double x);
    // Fits the scene's extents with the pan cleared; an empty scene fits -50..50 on every axis.
    bool ZoomToExtents(const geBox3& sceneBox);
    // Derives the mapping state (screen matrix, inverse model view, view direction, pixel plane)
    // from the current matrices and hands the matrices to the sink. Every change above ends here.
    void CaptureMatrices();

    // Model point to pixel (top-left origin). False when the point cannot be projected (it lies
    // in the eye's plane).
    bool ProjectToPixel(const gePoint3& point, int& x, int& y) const;
    // The pixel bounds of the box's eight corners. With clip: false when they lie wholly outside
    // the window, else clamped into it.
    bool ProjectBoxToScreenRect(const geBox3& box, b3dRect& rect, bool clip) const;
    // Eye coordinates to model coordinates.
    gePoint3 TransformPoint(const gePoint3& eyePoint) const;
    // The eye position in model coordinates.
    gePoint3 GetTransformedOrigin() const;
    // The model point under a pixel (top-left origin): in perspective the unprojected point at
    // window depth near; in orthographic mode its projection along the view direction onto the
    // plane Z = z, unless the view is almost edge-on to that plane. Unset when the matrices
    // cannot be inverted.
    gePoint3 PixelToWorld(int x, int y, double z) const;
    // The pixel's point on the plane Z = 0 from the captured pixel plane.
    gePoint3 GetPixelPoint(int x, int y) const;

    // The state, as the navigation and the drawables read it.
    const geMatrix4& GetProjectionMatrix() const { return m_projection; }
    const geMatrix4& GetModelViewMatrix() const { return m_modelView; }
    const geMatrix4& GetScreenMatrix() const { return m_screen; }
    const geMatrix4& GetInverseModelView() const { return m_inverseModelView; }
    const geMatrix4& GetModelRotation() const { return m_modelRotation; }
    bool IsRotationStored() const { return m_rotationStored; }
    const gePoint3& GetCentre() const { return m_centre; }
    // The centre of rotation, taken by the next model-view rebuild.
    void SetCentre(const gePoint3& centre) { m_centre = centre; }
    double GetViewWidth() const { return m_viewWidth; }
    double GetViewHeight() const { return m_viewHeight; }
    double GetNear() const { return m_near; }
    double GetFar() const { return m_far; }
    double GetScale() const { return m_scale; }
    double GetEyeDistance() const { return m_eyeDistance; }
    // Unset until the matrices were first captured.
    const gePoint3& GetViewDirection() const { return m_viewDirection; }
    const gePoint3& GetPixelPlaneOrigin() const { return m_pixelOrigin; }
    const gePoint3& GetPixelStepX() const { return m_pixelStepX; }
    const gePoint3& GetPixelStepY() const { return m_pixelStepY; }

    // gluUnProject's arithmetic on our matrices: window point (bottom-left origin) and window
    // depth (values outside 0..1 extrapolate along the view ray) to a model point. False when
    // projection x model view cannot be inverted or the point lies at infinity.
    static bool Unproject(double winX, double winY, double winZ, const geMatrix4& modelView,
                          const geMatrix4& projection, int width, int height, gePoint3& out);
    // glFrustum and glOrtho as matrices.
    static geMatrix4 Frustum(double left, double right, double bottom, double top, double zNear, double zFar);
    static geMatrix4 Orthographic(double left, double right, double bottom, double top, double zNear, double zFar);

private:
    void SetOrthographicProjection();

    b3dMatrixSink* m_sink = nullptr;
    int m_width = -1;
    int m_height = -1;
    bool m_orthographic = false;

    gePoint3 m_centre;
    double m_panX = 0.0;
    double m_panY = 0.0;
    double m_viewWidth = 1.0;
    double m_viewHeight = 1.0;
    double m_near = 1.0;
    double m_far = 100.0;
    double m_scale = 1.0;
    double m_eyeDistance = 49.5;
    gePoint3 m_viewDirection;
    gePoint3 m_pixelOrigin;
    gePoint3 m_pixelStepX;
    gePoint3 m_pixelStepY;

    geMatrix4 m_trackball;
    geMatrix4 m_projection;
    geMatrix4 m_modelView;
    geMatrix4 m_screen;
    geMatrix4 m_inverseModelView;
    geMatrix4 m_modelRotation;
    bool m_rotationStored = false;
};
