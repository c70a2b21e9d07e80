// The height of a cell without one, short, for the tests that draw height grids as tables.
#pragma once

#include "components/cmMeshModel.h"
#include "components/cmObjectNodeProperties.h"

static_assert(cmNoHeight == cmMeshModel::NoHeight);

inline constexpr float N = cmNoHeight;
inline constexpr float kNo = cmMeshModel::NoHeight;
