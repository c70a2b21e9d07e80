// The black the drawing's tools outline their markers with. One constant for the drawing's
// sources, which the build compiles a few at a time as one unit (cmake/ZentuBatch.cmake).
#pragma once
#include <cstdint>

inline constexpr uint32_t vcMarkerBlack = 0;  // vcRGB(0, 0, 0)
