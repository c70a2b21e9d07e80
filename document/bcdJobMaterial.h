// The questions on the job material that every toolpath command asks.
#pragma once

// Maximum minus minimum Z of the job material, 0 while it has no extents.
double GetMaterialThickness();
bool IsMaterialThicknessSet();
bool IsZZeroOnMaterialSurface();
