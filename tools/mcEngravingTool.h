// An engraving tool: a cone of an included angle cut off at a flat tip of a given radius.
#pragma once
#include "tools/mcTool.h"

class mcEngravingTool : public mcTool {
    DECLARE_SERIAL(mcEngravingTool)
public:
    mcEngravingTool();
    mcEngravingTool(double includedAngle, double flatDiameter, const mcToolData& data);

    void Serialize(CArchive& ar) override;
    std::wstring GetDescription() const override;
    std::unique_ptr<mcTool> Clone(bool metric) const override;
    std::unique_ptr<mcTool> CreateOffsetTool(double offset, bool metric) const override;
    // The cone without limit: 0 over the flat, then (radius - flat radius) x slope.
    float GetProfileHeight(float radius, bool metric) const override;
    // The flat radius at height 0, else height x tan(angle / 2) + flat radius.
    float GetProfileRadius(float height, bool metric) const override;
    float GetFlatRadius(bool metric) const override;
    void SetDefaultName() override;
    bool HasFlatBottom() const override;
    float GetFullWidthDepth(bool metric) const override;
    double GetIncludedAngle() const override;
    bool IsSameTool(const CObject* other) const override;

    // The closed form of the profile over the grid cells.
    bool CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                       cmMeshModel& grid) const override;
protected:
    bool BuildProfile() override;
    void GrowFields(double offset) override;

private:
    static constexpr unsigned kDescriptionId = 265;
    double m_angle = 0.0;
    float m_flatRadius = 0.0f;
    float m_slope = 0.0f;
};
