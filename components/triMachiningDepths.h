// Machining depths of an imported triangle model. The program does not use them: they are read,
// held and written back unchanged.
#pragma once
#include <array>
#include <cstdint>

#include "platform/CObject.h"

class triMachiningDepths : public CObject {
    DECLARE_SERIAL(triMachiningDepths)
public:
    static constexpr int32_t ArchiveVersion = 2;

    triMachiningDepths() = default;

    int32_t m_value0 = 0;
    std::array<double, 6> m_values{};
    // Stored from version 2 on; version 1 leaves it true.
    bool m_flag = true;

    void Serialize(CArchive& ar) override;
};
