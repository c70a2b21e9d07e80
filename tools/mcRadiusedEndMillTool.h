// An end mill whose corners are rounded with a tip radius (a bull nose).
#pragma once
#include "tools/mcTool.h"

class mcRadiusedEndMillTool : public mcTool {
    DECLARE_SERIAL(mcRadiusedEndMillTool)
public:
    mcRadiusedEndMillTool();
    // The tip radius is at most half the diameter.
    mcRadiusedEndMillTool(double tipRadius, const mcToolData& data);

    void Serialize(CArchive& ar) override;
    std::wstring GetDescription() const override;
    std::unique_ptr<mcTool> Clone(bool metric) const override;
    std::unique_ptr<mcTool> CreateOffsetTool(double offset, bool metric) const override;
    void SetDefaultName() override;
    bool IsSameTool(const CObject* other) const override;
    virtual float GetTipRadius(bool metric) const;

protected:
    bool BuildProfile() override;
    void GrowFields(double offset) override;

private:
    static constexpr unsigned kDescriptionId = 411;
    float m_tipRadius = 0.0f;
};
