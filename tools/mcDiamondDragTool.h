// A diamond drag tool: a V-bit shaped point dragged over the surface, scratching a line of a
// given width.
#pragma once
#include "tools/mcVBitTool.h"

class mcDiamondDragTool : public mcVBitTool {
    DECLARE_SERIAL(mcDiamondDragTool)
public:
    mcDiamondDragTool();
    // Named as the V-bit of the angle unless the data has a name; the stepdown becomes 0.99 of the
    // cone's height at the tool's radius.
    mcDiamondDragTool(double lineWidth, double includedAngle, const mcToolData& data);

    void Serialize(CArchive& ar) override;
    std::wstring GetDescription() const override;
    std::unique_ptr<mcTool> Clone(bool metric) const override;
    bool IsSameTool(const CObject* other) const override;
    int GetKindNumber() const override;

    // In the tool's units.
    double GetLineWidth() const { return m_lineWidth; }

private:
    static constexpr unsigned kDescriptionId = 367;
    double m_lineWidth = 0.1;
};
