// The marker of a missing coordinate. Every geometry type and every caller tests for this one value,
// so it is spelt once.
#pragma once
#include <limits>

inline constexpr double geUnset = std::numeric_limits<double>::max();
