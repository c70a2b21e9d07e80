// The constraints of the automatic layout into a box: how the text may be scaled when the width
// or the height is the limit, its justification and the four margins the margin type gives.
#pragma once
#include <cstdint>

#include "platform/CObject.h"
#include "text/txtConstraintValue.h"

class txtConstraints : public CObject {
    DECLARE_SERIAL(txtConstraints)
public:
    // Made for reading: margin type -1.
    txtConstraints();
    // Margin type 0, 1, 2: relative margins of 0, 0.1, 0.2; any other: absolute margins of 0.
    txtConstraints(int32_t marginType, int32_t vertical, int32_t horizontal, int32_t justification);

    // Version 1: the two constraints, justification, margin type, then left, right, top, bottom.
    void Serialize(CArchive& ar) override;

    int32_t GetVertical() const { return m_vertical; }
    int32_t GetHorizontal() const { return m_horizontal; }
    int32_t GetJustification() const { return m_justification; }
    int32_t GetMarginType() const { return m_marginType; }
    const txtConstraintValue& GetLeft() const { return m_left; }
    const txtConstraintValue& GetRight() const { return m_right; }
    const txtConstraintValue& GetTop() const { return m_top; }
    const txtConstraintValue& GetBottom() const { return m_bottom; }

private:
    int32_t m_vertical = 0;
    int32_t m_horizontal = 0;
    int32_t m_justification = 0;
    int32_t m_marginType = -1;
    txtConstraintValue m_left, m_right, m_top, m_bottom;
};
