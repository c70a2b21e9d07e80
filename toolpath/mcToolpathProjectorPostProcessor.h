// The move sink of the projection: collects each run of cutting moves (feeds and plunges up to
// the next retract) and hands it to the projector, which drapes it over the model as a contour.
#pragma once
#include <memory>
#include <vector>

#include "geometry/gePoint3.h"
#include "toolpath/mcToolpathOutput.h"

class mcMaterialBlock;
class mcToolpathProjector;
class vdContourGroup;

class mcToolpathProjectorPostProcessor : public mcToolpathOutput {
public:
    mcToolpathProjectorPostProcessor(const mcToolpathProjector* projector, bool dropWithTool, double tolerance,
                                     const mcMaterialBlock& block, double safeZ);
    ~mcToolpathProjectorPostProcessor() override;

    // No feature: arcs come as their line pieces.
    bool SupportsFeature(int feature) const override;
    bool BeginOutput(mcToolpathInfo* header, bool firstToolpath, utParameterList* list) override;
    // One toolpath only.
    bool BeginToolpath(mcToolpathInfo* header) override;
    bool OutputMove(const mcOutputMove& move, bool first) override;
    bool EndOutput() override;

    // The contours made, passed to the caller; none when there are none.
    vdContourGroup* TakeResult();

private:
    void FlushRun();

    const mcToolpathProjector* m_projector = nullptr;
    bool m_dropWithTool = false;
    double m_tolerance = 0.0;
    const mcMaterialBlock& m_block;
    std::unique_ptr<vdContourGroup> m_result;
    std::vector<gePoint3> m_run;
    float m_safeZ = 0.0f;
    float m_minZ = 0.0f;
};
