// The smallest side a box of vectors needs for an envelope to distort what it holds: a box whose
// sides are both shorter holds nothing to distort. One constant for the envelope's sources.
#pragma once

inline constexpr double vcMinimumDistortSide = 0.00001;
