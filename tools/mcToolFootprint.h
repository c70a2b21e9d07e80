// The probe points of a tool that is small against the height grid: the axis and five rings
// inside the tool's radius, each point with the height of the tool's profile at its distance from
// the axis. Dropping the tool is then a look at the grid under every point.
#pragma once
#include <vector>

#include "geometry/gePoint3.h"

class cmMeshModel;
class mcTool;

class mcToolFootprint {
public:
    // The rings: 16, 14, 12, 10 and 8 points, the outer one at 0.999 of the radius, each next one a
    // sixth of the radius further in, each turned half a step from the one outside it.
    mcToolFootprint(const mcTool& tool, bool metric);

    // Adds count points (at least 4) on a ring about the axis, starting at angle (radians); angle
    // comes back half a step on, for the next ring. False when the tool has no height there.
    bool AddRing(float ringRadius, int count, double& angle, const mcTool& tool);
    // The highest tip height at which no probe point is below the grid, starting from height
    // (cmMeshModel::NoHeight: none yet); probe points over no height play no part.
    float GetTouchHeight(const gePoint3& point, float height, const cmMeshModel& model) const;

    bool IsEmpty() const { return m_points.empty(); }
    int GetCount() const { return static_cast<int>(m_points.size()); }
    const std::vector<gePoint3>& GetPoints() const { return m_points; }
    float GetRadius() const { return m_radius; }

private:
    float m_radius = 0.0f;
    bool m_metric = true;
    // x, y: offset from the axis; z: the profile height there.
    std::vector<gePoint3> m_points;
};
