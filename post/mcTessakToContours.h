// The move sink that turns a toolpath's moves into vectors instead of machine code. In the extents
// mode it yields one rectangle round everything the moves reach (the 2D outline preview of a
// toolpath); otherwise every cut (a plunge and the feeds below the material surface up to the
// next retract) becomes the closed outline of the groove a V-shaped tool leaves, widening and
// narrowing with the depth; a cut in one place becomes a circle, a drag tool's cut an open line.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/geBox2.h"
#include "geometry/gePoint3.h"
#include "toolpath/mcToolpathOutput.h"

class mcTool;
class mcToolpath;
class vdContourGroup;

class mcTessakToContours : public mcToolpathOutput {
    DECLARE_DYNAMIC(mcTessakToContours)
public:
    // surfaceZ: the material surface (points above it do not cut); tolerance: of every contour
    // made; centreLine: also a line from the first to the last point of each cut.
    mcTessakToContours(const mcToolpath* toolpath, double surfaceZ, double tolerance, bool centreLine,
                       bool extentsOnly);
    ~mcTessakToContours() override;

    // Set when the toolpath's tool could not be copied: the owner discards the sink.
    bool IsFailed() const { return m_failed; }
    // For a drag tool: each cut becomes the open polyline through its points.
    void SetPolylineMode(bool on) { m_polylineMode = on; }

    // No feature: arcs come as their line pieces.
    bool SupportsFeature(int feature) const override;
    // False while a group exists (one toolpath per sink).
    bool BeginOutput(mcToolpathInfo* header, bool firstToolpath, utParameterList* list) override;
    bool BeginToolpath(mcToolpathInfo*) override { return false; }
    bool OutputMove(const mcOutputMove& move, bool first) override;
    bool EndOutput() override;

    // Hands the contours over (none before BeginOutput or once taken).
    vdContourGroup* TakeContourGroup();
    // The collected points as one contour in the group; false without points or a group, or when
    // the cut starts or ends above the surface.
    bool BuildContour();

    const geBox2& GetExtents() const { return m_extents; }
    int64_t GetMoveCount() const { return m_moveCount; }

private:
    // The tool's cutting radius at the point's depth below the surface (at least 0.001).
    double RadiusAt(double z) const;

    bool m_failed = false;
    std::unique_ptr<mcTool> m_tool;
    double m_tolerance = 0.0;
    double m_surfaceZ = 0.0;
    bool m_metric = true;
    int64_t m_moveCount = 0;  // over every toolpath handed over, which may pass what an int counts
    bool m_polylineMode = false;
    bool m_centreLine = false;
    bool m_extentsOnly = false;
    float m_last[4];
    int m_lastKind = 9;
    std::vector<gePoint3> m_points;
    std::unique_ptr<vdContourGroup> m_group;
    geBox2 m_extents;
};
