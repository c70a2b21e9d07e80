// A flat end mill: square tip of the tool's diameter on a straight shank.
#pragma once
#include "tools/mcTool.h"

class mcEndMillTool : public mcTool {
    DECLARE_SERIAL(mcEndMillTool)
public:
    mcEndMillTool();
    // A flute length of 0 means 25 mm (1 inch for inch data). The flag changes nothing; it is
    // kept for the callers that pass it.
    mcEndMillTool(const mcToolData& data, double fluteLength = 0.0, bool flag = false);

    void Serialize(CArchive& ar) override;
    std::wstring GetDescription() const override;
    std::unique_ptr<mcTool> Clone(bool metric) const override;
    std::unique_ptr<mcTool> CreateOffsetTool(double offset, bool metric) const override;
    float GetFlatRadius(bool metric) const override;
    void SetDefaultName() override;
    bool HasFlatBottom() const override;
    bool IsSameTool(const CObject* other) const override;
    virtual int GetKindNumber() const;

    // The closed form of the profile over the grid cells.
    bool CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                       cmMeshModel& grid) const override;
protected:
    bool BuildProfile() override;
    bool BuildProfile(double fluteLength);

private:
    static constexpr unsigned kDescriptionId = 145;
};
