// The machining data of one side of an imported triangle model: its hints, a parameter list, a
// number and two values. The program does not use them: they are read, held and written back
// unchanged.
#pragma once
#include <cstdint>

#include "components/triMC_HintList.h"
#include "util/utParameterObject.h"

class triMC_SideData : public triMC_HintList, public utParameterObject {
    DECLARE_SERIAL(triMC_SideData)
public:
    static constexpr int32_t ArchiveVersion = 2;

    triMC_SideData() = default;

    int32_t m_side = -1;
    double m_value1 = 0;
    // Not in version 1, which reads it equal to the first.
    double m_value2 = 0;

    // The hint list (its own version first), the parameters, then this class's version 2 fields.
    void Serialize(CArchive& ar) override;
};
