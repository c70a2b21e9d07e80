// A form tool: a cutter of any shape, given by its stored profile alone. It exists only as read
// from a tool record or copied from one.
#pragma once
#include "tools/mcTool.h"

class mcFormTool : public mcTool {
    DECLARE_SERIAL(mcFormTool)
public:
    mcFormTool();

    void Serialize(CArchive& ar) override;
    std::wstring GetDescription() const override;
    std::unique_ptr<mcTool> Clone(bool metric) const override;
    void SetDefaultName() override;
    // The same size and number and the same profile within 0.0001.
    bool IsSameTool(const CObject* other) const override;

private:
    static constexpr unsigned kDescriptionId = 330;
    // Profiles this close count as the same.
    static constexpr double kSameProfile = 0.0001;
};
