// A radiused engraving tool: a cone of an included angle ending in a ball tip of a given radius
// whose centre lies on the axis at the tip radius. The ball meets the cone at the tangent radius
// and tangent height.
#pragma once
#include "tools/mcTool.h"

class mcRadiusedEngravingTool : public mcTool {
    DECLARE_SERIAL(mcRadiusedEngravingTool)
public:
    mcRadiusedEngravingTool();
    // An angle above 179.9 is halved, and one still above becomes 90; the tip radius is at most
    // half the diameter.
    mcRadiusedEngravingTool(double includedAngle, double tipRadius, const mcToolData& data);

    void Serialize(CArchive& ar) override;
    std::wstring GetDescription() const override;
    std::unique_ptr<mcTool> Clone(bool metric) const override;
    std::unique_ptr<mcTool> CreateOffsetTool(double offset, bool metric) const override;
    void SetDefaultName() override;
    float GetFullWidthDepth(bool metric) const override;
    double GetIncludedAngle() const override;
    bool IsSameTool(const CObject* other) const override;
    virtual float GetTipRadius(bool metric) const;

    float GetTangentRadius(bool metric) const { return ToUnits(m_tangentRadius, metric); }
    float GetTangentHeight(bool metric) const { return ToUnits(m_tangentHeight, metric); }

    // The closed form of the profile over the grid cells.
    bool CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                       cmMeshModel& grid) const override;
    float GetTouchHeight(const gePoint3& point, float startHeight, const mcCellRange& range, float limitSquared,
                         const cmMeshModel& grid) const override;
protected:
    bool BuildProfile() override;
    void GrowFields(double offset) override;

private:
    static constexpr unsigned kDescriptionId = 407;
    static constexpr double kLargestAngle = 179.9;
    double m_angle = 0.0;
    float m_tipRadius = 0.0f;
    float m_slope = 0.0f;
    float m_tangentRadius = 0.0f;
    float m_tangentRadiusSquared = 0.0f;
    float m_tangentHeight = 0.0f;
};
