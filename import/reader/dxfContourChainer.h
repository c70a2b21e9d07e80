// Builds contours from the primitives of a DXF drawing: pieces whose ends meet are chained into one
// contour, curves become arcs, circles closed contours, and each finished contour (at Z 0, its
// height apart) goes to AddContour. Where the contours go is the subclass's: the layers of the
// drawing (import/dxfContourSink.h) or plain groups per layer (dxfLayerContours).
#pragma once

#include "import/reader/dxfGeometrySink.h"

class vdContour;

class dxfContourChainer : public dxfGeometrySink {
public:
    // Chained pieces continue a contour when they start closer than this to its end.
    static constexpr double JoinDistance = 0.001;

    // metric chooses the tolerance of new contours: 0.001 mm or 0.00004 inch.
    explicit dxfContourChainer(bool metric) : m_metric(metric) {}
    // A subclass flushes the open contour in its own destructor (FlushContour), while it can
    // still take it.
    ~dxfContourChainer() override;
    dxfContourChainer(const dxfContourChainer&) = delete;
    dxfContourChainer& operator=(const dxfContourChainer&) = delete;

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

protected:
    double Tolerance() const { return m_metric ? 0.001 : 0.00004; }
    // Whether there is anywhere to put contours: circles and tessellated curves are not even made
    // without it.
    virtual bool HasTarget() const = 0;
    // Takes over a finished contour of the current layer at height (its Z, the drawing's "DXF_Z").
    virtual void AddContour(vdContour* contour, double height) = 0;

private:
    void AddCircle(double cx, double cy, double radius, double z);

    bool m_metric;
    vdContour* m_contour = nullptr;
};

// Layer names as a person reads them (utSameName): the case of every letter ignored, either
// Unicode form of an accented letter the same, as tool names are matched.
bool dxfSameNameIgnoringCase(const std::wstring& a, const std::wstring& b);
