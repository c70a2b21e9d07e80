// Machining margins of an imported triangle model. The program does not use them: they are read,
// held and written back unchanged.
#pragma once
#include <array>
#include <cstdint>

#include "platform/CObject.h"

class triModelMargins : public CObject {
    DECLARE_SERIAL(triModelMargins)
public:
    static constexpr int32_t ArchiveVersion = 2;

    triModelMargins() = default;

    std::array<double, 6> m_values{};
    bool m_flag1 = true;
    double m_value7 = 0;
    bool m_flag2 = false;
    // Not in version 1, which reads it as true.
    bool m_flag3 = false;

    void Serialize(CArchive& ar) override;
};
