// Builds the program's geometry from the primitives of a DXF drawing: every layer of the drawing
// becomes a layer of the target manager, pieces whose ends meet are chained into one contour, and each
// finished contour becomes a vcCadContour on the layer of its entity, its height in "DXF_Z".
#pragma once

#include "import/dxfGeometrySink.h"

class vcCadLayer;
class vcCadLayerManager;
class vdContour;

class dxfContourSink : public dxfGeometrySink {
public:
    // Chained pieces continue a contour when they start closer than this to its end.
    static constexpr double JoinDistance = 0.001;

    // metric chooses the tolerance of new contours: 0.001 mm or 0.00004 inch.
    dxfContourSink(vcCadLayerManager* layers, bool metric);
    // Flushes the open contour.
    ~dxfContourSink() override;
    dxfContourSink(const dxfContourSink&) = delete;
    dxfContourSink& operator=(const dxfContourSink&) = delete;

    void AddLayer(const std::wstring& name, uint32_t colour) override;
    // Case ignored; a name that matches no layer changes nothing.
    void SetCurrentLayer(const std::wstring& name) override;
    void PlineProc(const std::vector<dxfVertex>& vertices, bool closed, const gePoint3& normal,
                   double elevation) override;
    void CircleProc(const gePoint3& centre, double radius, const gePoint3& normal) override;
    void ArcProc(const gePoint3& centre, double radius, const gePoint3& normal, const gePoint3& startVector,
                 double sweep) override;
    void ArcProc(const gePoint3& start, const gePoint3& middle, const gePoint3& end) override;
    void ShellProc(const std::vector<gePoint3>& vertices, const std::vector<int32_t>& faces) override;
    void PolylineOut(const std::vector<gePoint3>& points) override;

    // The open contour continued when it ends closer than JoinDistance to p, else a new one started
    // at p (when start is set).
    vdContour* StartContour(const gePoint3& p, bool start);
    void FlushContour();

private:
    double Tolerance() const { return m_metric ? 0.001 : 0.00004; }
    void EnsureLayer();
    void AddCircle(double cx, double cy, double radius, double z);
    void AddToActiveLayer(vdContour* contour, double height);

    vcCadLayerManager* m_layers;
    bool m_metric;
    vdContour* m_contour = nullptr;
};
