// Scratch data a tool keeps for its contact with a height grid, and the three cached outlines that
// the simulation draws in turn so that the tool appears to spin. Every tool owns one; a copy of a
// tool starts with a fresh one.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/gePoint3.h"

class mcToolContactData {
public:
    // One cached outline and the units its points are in (true = millimetres).
    struct Outline {
        std::vector<gePoint3> points;
        bool metric = true;
    };
    static constexpr int kOutlineCount = 3;

    // Counts the outline requests, to cycle through the copies.
    uint32_t m_outlineCounter = 0;
    Outline m_outlines[kOutlineCount];
};
