// A drill: a point of a given angle (0 for a flat end) on a straight body. Drills only plunge, so
// their feed rate always follows the plunge rate.
#pragma once
#include "tools/mcTool.h"

class mcDrillTool : public mcTool {
    DECLARE_SERIAL(mcDrillTool)
public:
    mcDrillTool();
    // The feed rate becomes the plunge rate x 3.123; a point angle below 0 or above 179.9 means a
    // flat end.
    explicit mcDrillTool(const mcToolData& data, double pointAngle = 0.0);

    void Serialize(CArchive& ar) override;
    std::wstring GetDescription() const override;
    std::unique_ptr<mcTool> Clone(bool metric) const override;
    std::unique_ptr<mcTool> CreateOffsetTool(double offset, bool metric) const override;
    void SetDefaultName() override;
    bool IsSameTool(const CObject* other) const override;
    virtual int GetKindNumber() const;

    double GetPointAngle() const { return m_pointAngle; }

protected:
    bool BuildProfile() override;

private:
    static constexpr unsigned kDescriptionId = 357;
    // The feed rate of a drill is this times its plunge rate.
    static constexpr double kFeedPerPlunge = 3.123;
    void FeedFromPlunge();

    double m_pointAngle = 0.0;
};
