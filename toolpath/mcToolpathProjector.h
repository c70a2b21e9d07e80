// Projection of a finished 2D toolpath onto the job's height-grid model: every run of cutting
// moves is resampled at about the model's cell size, each sample moved up or down by the model's
// height there, the tool lifted to the safe height where the model has none, and the result thinned
// again within a tolerance. The result is a new contour-group toolpath that replaces the 2D one.
#pragma once
#include <memory>
#include <vector>

#include "geometry/geBox2.h"
#include "geometry/gePoint3.h"

class cmMeshModel;
class mcContourGroupToolpath;
class mcMaterialBlock;
class mcTool;
class mcToolpath;
class vdContour;
class vdProgress;

class mcToolpathProjector {
public:
    // The key under which the new toolpath keeps the tolerance it was thinned with.
    static constexpr const wchar_t* kToleranceKey = L"_3dToolpathTolerance";

    // noHeight: a node without height and a point off the grid have no height (else they count as
    // height 0 and minus the model's Z origin). everywhere: samples outside the model's extents are
    // looked up too. probeOffset: the tool's off-grid height. Without a tool with a profile, a model
    // or a height in it the projector is unusable and projects nothing.
    mcToolpathProjector(const mcTool* tool, cmMeshModel* model, bool noHeight, bool everywhere, float probeOffset,
                        bool metric, vdProgress* progress);
    ~mcToolpathProjector();
    mcToolpathProjector(const mcToolpathProjector&) = delete;
    mcToolpathProjector& operator=(const mcToolpathProjector&) = delete;

    bool IsUsable() const { return m_model != nullptr; }

    // The toolpath's cutting runs draped over the model, as a new toolpath; none when the toolpath or
    // the model is missing, the walk fails or nothing comes out. dropWithTool drops the tool's shape
    // instead of reading the model's height.
    mcContourGroupToolpath* ProjectToolpath(mcToolpath* toolpath, double tolerance, bool dropWithTool,
                                            const mcMaterialBlock& block);

    // One run (z relative to the material top) as one open contour, or none (no points, a
    // tolerance of 0 or less, or fewer than two points left).
    vdContour* DropPolyline(const gePoint3* points, int count, bool dropWithTool, double tolerance, double safeZ,
                            double zOffset, double minZ) const;

    float GetDropHeight() const { return m_dropHeight; }

private:
    // The model's height at the sample, false when it has none there.
    bool HeightAt(const gePoint3& sample, bool dropWithTool, double& height) const;

    std::unique_ptr<mcTool> m_tool;
    cmMeshModel* m_model = nullptr;
    bool m_metric = true;
    geBox2 m_extents;
    float m_originZ = 0.0f;
    float m_dropHeight = 0.0f;
    bool m_noHeight = true;
    bool m_everywhere = false;
    vdProgress* m_progress = nullptr;
};

// The height stored at the grid node whose cell holds the point (no interpolation): NoHeight for a
// node without height (0 with clamp) and off the grid (minus the model's Z origin with clamp).
double mcGetMeshNodeHeight(const gePoint3& point, bool metric, bool clamp, const cmMeshModel& model);

// Whether the points first..last (inclusive) can be replaced by the chord from first to last: at
// most two points; else the last turn is at most about 42 degrees and every point between lies
// within tolerance of the chord.
bool mcCanMergePolylinePoints(const gePoint3* points, int first, int last, double tolerance);
// Thins the points with one forward pass that keeps the anchors where the chord test fails; the
// first and last points always stay. Long runs (over 100,000 points) report progress.
int mcSimplifyPolyline(const gePoint3* points, int count, double tolerance, std::vector<gePoint3>& out,
                       vdProgress* progress);
