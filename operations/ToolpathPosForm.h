// The job position data: one global mcToolpathPosData (safe and start Z gaps, home point) that
// every builder copies into its new toolpaths, kept from run to run in the settings section
// "Material" and stored in the project file's "ToolpathPosData" stream; and the questions on the
// job material that every toolpath command asks.
#pragma once
#include <cstdint>

class CArchive;
class mcToolpathPosData;

// Made with the defaults of the job's units on first use.
void EnsureGlobalToolpathPosData();
void FreeGlobalToolpathPosData();
// Ensures the data and reads it from the settings section "Material".
void LoadGlobalToolpathPosData();
// Brings the global data to the job's units and copies it into data.
void GetGlobalToolpathPosData(mcToolpathPosData& data);
// The global data itself, in whatever units it holds (ensured).
mcToolpathPosData& GlobalToolpathPosData();
// The check builders run first: a safe gap not above 0 becomes the default with message 159, a
// home Z below the safe height is raised to it with message 149.
void ValidateGlobalToolpathPosData();

// Maximum minus minimum Z of the job material, 0 while it has no extents.
double GetMaterialThickness();
bool IsMaterialThicknessSet();
bool IsZZeroOnMaterialSurface();

class ToolpathPosForm {
public:
    static constexpr int32_t StreamVersion = 1;
    static constexpr unsigned IdsHomeBelowSafe = 149;
    static constexpr unsigned IdsSafeGapNotPositive = 159;

    // The "ToolpathPosData" stream: version 1, a 32-bit 0 and a double 0.0 (read and ignored),
    // then the global position data. Reading replaces the global's values; any other version
    // throws and leaves them as they were.
    static void Serialize(CArchive& ar);
    // The same for a position data of the caller (a project read into fresh objects).
    static void Serialize(CArchive& ar, mcToolpathPosData& data);
};
