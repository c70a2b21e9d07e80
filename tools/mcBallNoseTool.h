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

protected:
    bool BuildProfile() override;

private:
    static constexpr unsigned kDescriptionId = 264;
};
