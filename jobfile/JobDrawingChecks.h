// What the job runner asks of a job's drawing before and after it reads it: that the file is a DXF
// drawing at all (not a folder, a device, a pipe or a picture), the units its header names when
// the job names none, and whether its vectors lie on the material.
#pragma once
#include <filesystem>
#include <string>

class dxfJobDrawing;

namespace jobfile {

struct Job;

// Why the file cannot be the job's drawing ("is a folder", "is a PNG picture, not a DXF drawing");
// empty when it is a DXF file or a text the reader is to judge. Reads at most its first bytes, and
// only from a regular file.
std::string DrawingFileProblem(const std::filesystem::path& path);

enum class DrawingUnits { None, Millimetres, Inches };
// The units the drawing's header names ($INSUNITS): metric units are millimetres, imperial ones
// inches; None for a drawing without units, with units of neither kind or that does not read.
DrawingUnits ReadDrawingUnits(const std::filesystem::path& path);

// A notice when the drawing's vectors reach outside the job's material (the toolpaths would cut
// beside the block); empty when they lie on it.
std::string DrawingOutsideMaterialNotice(const Job& job, const dxfJobDrawing& drawing);

}  // namespace jobfile
