// A colour ramp: a start, an end and a third colour and a list of coloured pegs. The classes are
// registered for the archive so that files holding them read; the program makes no gradient.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/CObject.h"

using COLORREF = uint32_t;  // 0x00BBGGRR

class utGradientPeg : public CObject {
    DECLARE_SERIAL(utGradientPeg)
public:
    utGradientPeg();
    utGradientPeg(COLORREF colour, float position);
    void Serialize(CArchive& ar) override;

    COLORREF m_colour = 0;
    float m_position = 0.0f;
    int32_t m_id;  // from a counter that rises for every peg made or read
};

class utGradient : public CObject {
    DECLARE_SERIAL(utGradient)
public:
    utGradient();
    void Serialize(CArchive& ar) override;

    std::vector<std::unique_ptr<utGradientPeg>> m_pegs;
    utGradientPeg m_start{0x000000, 0.0f};
    utGradientPeg m_end{0xFFFFFF, 1.0f};
    utGradientPeg m_third{0x000000, 0.0f};
    int32_t m_setting1 = 0;
    int32_t m_setting2 = -1;
    int32_t m_setting3 = 4;
};
