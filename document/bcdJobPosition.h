// The job position data: one global mcToolpathPosData (safe and start Z gaps, home point) that
// every builder copies into its new toolpaths, kept from run to run in the settings section
// "Material" and stored in the project file's "ToolpathPosData" stream. The job position form
// (operations/ToolpathPosForm) edits it; the project file reads and writes it.
#pragma once
#include <cstdint>

#include "toolpath/mcToolpathPosData.h"

class CArchive;

namespace bcdJobPosition {
constexpr int32_t StreamVersion = 1;
constexpr unsigned IdsHomeBelowSafe = 149;
constexpr unsigned IdsSafeGapNotPositive = 159;

// The "ToolpathPosData" stream: version 1, a 32-bit 0 and a double 0.0 (read and ignored), then
// the position data. Reading replaces data's values; any other version throws and leaves them as
// they were.
void Serialize(CArchive& ar, mcToolpathPosData& data);
}  // namespace bcdJobPosition

// Made with the defaults of the job's units on first use.
void EnsureGlobalToolpathPosData();
void FreeGlobalToolpathPosData();
// Ensures the data and reads it from the settings section "Material".
void LoadGlobalToolpathPosData();
// Brings the global data to the job's units and copies it into data.
void GetGlobalToolpathPosData(mcToolpathPosData& data);
// The global data itself, in whatever units it holds (ensured).
mcToolpathPosData& GlobalToolpathPosData();
// The job position form's OK: data becomes the global and is written to the settings section
// "Material".
void StoreGlobalToolpathPosData(const mcToolpathPosData& data);
// The check builders run first: a safe gap not above 0 becomes the default with message 159, a
// home Z below the safe height is raised to it with message 149.
void ValidateGlobalToolpathPosData();
