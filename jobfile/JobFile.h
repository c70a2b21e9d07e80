// A machining job kept as a text file a person can write by hand: the drawing, the units, the
// material and its origin, the post-processor, and one section per operation with its layer, its
// tool and its settings. The command-line job runner (zentu-job) and the golden jobs of the tests
// read it here and build it through jobfile/JobRun.h. The user manual ("Running a job from the
// command line", resources/Help/Help.txt) describes the format for people; in short:
//
//   # a comment line
//   drawing = door_sign.dxf              the DXF file, beside the job file
//   units = mm | inch                    (optional when the drawing's header names its units)
//   material = 600 400 18                width, height and thickness
//   origin = lower left                  (optional) lower left, lower right, upper right, upper left, centre
//   z zero = surface                     (optional) surface, middle, table
//   post = G-code RS274-NGC arcs (mm) (*.ngc)
//
//   [profile]                            [profile], [pocket], [drilling] or [quick engrave]
//   layer = Outline                      the drawing's layer, or "all"
//   tool = End Mill (6 mm)               a tool of the tool database by name, or
//   tool = end mill 6                    a tool by its kind and diameter (when no tool has that name)
//   cut depth = 18                       the form's fields (JobKinds.cpp lists them) ...
//   _ppdUseTabs = 1                      ... or the keys the toolpath stores those under
//   output = door_sign_1.ngc             (optional) the G-code file; the job's name and number else
//
// Each key is given once; every number is finite and within the range the forms take for it
// (tools/mcValueRanges.h), in the job's units.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mcMaterialBlock.h"

struct mcOperationKindEntry;

namespace jobfile {

// One stored key of the operation and its value, with the job file's line it came from.
struct StoredSetting {
    std::string key, value;
    int line = 0;
    std::string written;  // "key = value" as the job file has it, for a message
};

struct Operation {
    const mcOperationKindEntry* kind = nullptr;
    std::string section;  // as the job file names it
    int line = 0;         // the section's line
    std::wstring layer;   // empty with allLayers
    bool allLayers = false;
    int layerLine = 0;
    std::string output;  // empty: named after the job
    int outputLine = 0;  // 0: named after the job
    // The tool: by name from the tool database, or by its kind and diameter.
    std::wstring tool;
    // A name that reads as "<kind> <diameter>" is also that kind and diameter, taken when the
    // database has no tool of that name.
    std::string toolKind;  // "end mill", "ball nose", "drill"; empty for a name only
    double toolDiameter = 0.0;
    int toolLine = 0;
    std::wstring clearanceTool;  // a pocket's second tool, which clears the floor; empty for none
    int clearanceToolLine = 0;
    // The clearance tool's own values in place of its database's, 0 keeps them.
    double clearanceStepdown = 0.0, clearanceStepover = 0.0, clearanceFeedRate = 0.0, clearancePlungeRate = 0.0;
    int clearanceValuesLine = 0;  // the first of them given, 0 for none
    int clearanceStepdownLine = 0, clearanceStepoverLine = 0;  // 0: not given
    double stepdown = 0.0, stepover = 0.0;  // 0 keeps the tool's own
    int stepdownLine = 0, stepoverLine = 0;  // 0: not given
    double feedRate = 0.0, plungeRate = 0.0;  // 0 keeps the tool's own
    int tabsPerVector = 0;  // profile: tabs placed evenly on each vector, the first at its start
    int equalPasses = 0;    // profile: the pass depth editor's N equal passes, 0 for the tool's stepdown
    int equalPassesLine = 0;
    std::vector<StoredSetting> settings;  // stored keys, the plain ones already translated
};

struct Job {
    std::filesystem::path file;    // as given
    std::filesystem::path folder;  // the job file's folder: the drawing's and outputs' names are relative to it
    std::string drawing;
    int drawingLine = 0;
    bool metric = true;
    int unitsLine = 0;  // 0: taken from the drawing
    double width = 0.0, height = 0.0, thickness = 0.0;
    int xyOrigin = 0;  // mcMaterialBlock::XYOrigin
    int zOrigin = 0;   // mcMaterialBlock::ZOrigin
    // The block of those units, size and origins, made by ReadJob; the job's toolpaths stand on it.
    mcMaterialBlock material;
    std::wstring post;
    int postLine = 0;
    std::vector<Operation> operations;
    // What ReadJob tells without refusing the job (the units taken from the drawing), one text each.
    std::vector<std::string> notices;

    // "FILE:LINE: " for a message about that line ("FILE: " for line 0).
    std::string Where(int line) const;
    // The G-code file of the operation at index: its output, or the job file's name and the
    // operation's number with the post's extension.
    std::string OutputName(size_t index, const std::wstring& extension) const;
};

// A text of the job file as a message shows it: a byte that is no printable UTF-8 as "?", and a
// text longer than most characters cut, ending in "...".
std::string Shown(std::string_view text, size_t most = 80);

// The names listed in a cases file, one a line ("#" comments and blank lines skipped).
std::vector<std::string> ReadCaseList(const std::filesystem::path& file);

// Lines end in LF, CR LF or CR alone. False with "FILE:LINE: what is wrong" for the first
// mistake: a file that is no text, a line it cannot read, a key given
// twice, a number that is not finite or lies outside the range the forms take for it
// (tools/mcValueRanges.h), a drawing that is no DXF file, no units where the drawing names none.
bool ReadJob(const std::filesystem::path& jobFile, Job& job, std::string& error);

}  // namespace jobfile
