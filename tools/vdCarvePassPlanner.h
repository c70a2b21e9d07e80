// The pass plan of a carving toolpath: the depths at which the shaping tool (a V-bit or any
// profiled tool) passes, how far from the boundary each pass runs and how many rings fill what it
// cannot reach in one go, and the depths and offsets of the flat clearance tool that clears the
// inside. Everything is computed from the region's largest clearance and the two tools.
//
// Lengths are in the units of the job (millimetres when metric); the tools convert their own.
#pragma once
#include <vector>

class mcTool;
class vdVoronoiBridge;

class vdCarvePassPlanner {
public:
    // The answers of the clearance lookups that mean "no step" and "beyond the profile".
    static constexpr double kNoStep = 99999.99;

    // depth 0 or less: as deep as the shaping tool must go to reach the largest clearance.
    // Either tool may be null; the tools are not owned. The levels are computed at once when
    // there is a shaping tool. The units and the largest clearance are the bridge's.
    vdCarvePassPlanner(vdVoronoiBridge* bridge, double depth, const mcTool* shaping, const mcTool* clearance);
    // The same for a region whose largest clearance is known already.
    vdCarvePassPlanner(double largestClearance, bool metric, double depth, const mcTool* shaping,
                       const mcTool* clearance);

    double GetLargestClearance() const { return m_largestClearance; }
    int GetLevelCount() const { return static_cast<int>(m_levels.size()); }
    // Level i, 0 when i is out of range.
    double GetLevel(int i) const;

    // The clearance tool's passes: their number and the depth of pass i.
    int GetPassCount() const;
    double GetPassDepth(int i) const;

    // The shaping tool's pass at level i; false when i is not a level index. ringCount is left as
    // the caller set it when the width left at a level is within a quarter step of nothing.
    bool GetCarvePass(int i, double& level, double& offset, double& ringStep, int& ringCount, double& clearanceOffset,
                      double& clearanceInset, bool& isLast) const;
    // The clearance tool's pass i: its depth, its distance from the boundary and its stepover.
    // Without a clearance tool or a depth: 0, 0, kNoStep and false.
    bool GetClearancePass(int i, double& depth, double& offset, double& step) const;

private:
    void ComputeLevels();

    bool m_metric = true;
    double m_largestClearance = 0.0;
    double m_depth = 0.0;
    const mcTool* m_shaping = nullptr;
    const mcTool* m_clearance = nullptr;
    std::vector<double> m_levels;
};
