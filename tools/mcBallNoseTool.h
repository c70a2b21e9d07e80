// A ball nose cutter: a half-sphere tip of the tool's radius on a straight shank.
#pragma once
#include "tools/mcTool.h"

class mcBallNoseTool : public mcTool {
    DECLARE_SERIAL(mcBallNoseTool)
public:
    mcBallNoseTool();
    explicit mcBallNoseTool(const mcToolData& data);

    void Serialize(CArchive& ar) override;
    std::wstring GetDescription() const override;
    std::unique_ptr<mcTool> Clone(bool metric) const override;
    std::unique_ptr<mcTool> CreateOffsetTool(double offset, bool metric) const override;
    void SetDefaultName() override;
    bool IsSameTool(const CObject* other) const override;

    // The closed form of the profile over the grid cells.
    bool CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                       cmMeshModel& grid) const override;
    float GetTouchHeight(const gePoint3& point, float startHeight, const mcCellRange& range, float limitSquared,
                         const cmMeshModel& grid) const override;
protected:
    bool BuildProfile() override;

private:
    static constexpr unsigned kDescriptionId = 264;
};
