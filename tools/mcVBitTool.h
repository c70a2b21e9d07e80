// A V-bit: a cone of an included angle, its point on the axis, on a shank.
#pragma once
#include "tools/mcTool.h"

class mcVBitTool : public mcTool {
    DECLARE_SERIAL(mcVBitTool)
public:
    mcVBitTool();
    mcVBitTool(double includedAngle, const mcToolData& data);

    void Serialize(CArchive& ar) override;
    std::wstring GetDescription() const override;
    std::unique_ptr<mcTool> Clone(bool metric) const override;
    // The cone itself, without limit at the tool's radius: slope x radius.
    float GetProfileHeight(float radius, bool metric) const override;
    // Height / slope.
    float GetProfileRadius(float height, bool metric) const override;
    void SetDefaultName() override;
    float GetFullWidthDepth(bool metric) const override;
    double GetIncludedAngle() const override;
    bool IsSameTool(const CObject* other) const override;
    // Passes that each remove the same cross-section area: with t = tan(angle / 2) and stepdown s,
    // pass 0 is s and pass k is the square root of q(k), where q(1) = 2 s^2 and
    // q(j + 1) = q(j) / t + s^2. A 90-degree V-bit gives s x sqrt(k + 1).
    float GetPassDepth(int index, double stepdown) const override;
    // The index of the first pass (0 to 99) that reaches the depth; 100 when none does.
    int GetNumberOfPasses(double stepdown, double depth) const override;
    virtual int GetKindNumber() const;

    // The closed form of the profile over the grid cells.
    bool CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                       cmMeshModel& grid) const override;
protected:
    static constexpr unsigned kDescriptionId = 146;
    // Passes counted at the most.
    static constexpr int kMostPasses = 100;

    bool BuildProfile() override;
    std::wstring VBitDescription() const;
    void CopyVBitFields(const mcVBitTool& from);

    double m_angle = 0.0;
    // Height gained per unit of radius: tan(90 - angle / 2).
    float m_slope = 0.0f;
};
