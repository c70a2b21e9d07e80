// A job kept as files: a drawing, the operations' settings and the G-code each operation must
// write. The folder machining/tests/golden holds one folder per job and a list of them ("cases");
// the machining tests read every listed job, build it through the plain builders, write it through
// its post-processor and compare the bytes.
//
// A job file ("job") is lines of "key = value"; "#" starts a comment line. Its first lines
// describe the job:
//   drawing = door_sign.dxf            the DXF file, beside the job file
//   units = mm | inch
//   material = 600 400 18              width, height and thickness; the origin at the lower left
//   post = G-code RS274-NGC arcs (mm) (*.ngc)
// then each operation opens with a line "[profile]", "[pocket]" or "[drilling]" followed by
//   layer = Outline                    the drawing's layer the operation works on
//   output = door_sign_1.ngc           the expected G-code, beside the job file
//   tool = End Mill (6 mm)             a tool of the starter tool database
//   tool stepdown = 6                  (optional) the tool's stepdown and stepover
//   tool stepover = 2.4
//   tabs per vector = 4                (profile, optional) tabs placed evenly, the first at the start
// and any of the keys the operation's toolpath stores its settings under (for example
// "_ppdCutDepth = 18" or "_pkpdDoRaster = 1"), which take the place of the form's defaults. A key
// the operation does not store is an error, so a mistyped name cannot pass unnoticed.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace golden_job {

struct Setting {
    std::string key, value;
    int line = 0;
};

struct Operation {
    std::string kind;  // "profile", "pocket" or "drilling"
    std::wstring layer;
    std::string output;
    std::wstring tool;
    double stepdown = 0.0, stepover = 0.0;  // 0 keeps the tool's own
    int tabsPerVector = 0;
    std::vector<Setting> settings;  // the stored keys
};

struct Job {
    std::filesystem::path folder;
    std::string drawing;
    bool metric = true;
    double width = 0.0, height = 0.0, thickness = 0.0;
    std::wstring post;
    std::vector<Operation> operations;
};

// The names listed in a cases file, one a line ("#" comments and blank lines skipped).
std::vector<std::string> ReadCaseList(const std::filesystem::path& file);

// False with the file's line and what is wrong.
bool ReadJob(const std::filesystem::path& jobFile, Job& job, std::string& error);

// The job's operations built in order and added to the toolpath manager, on the material the job
// names (the caller keeps the one before). False with what failed.
bool BuildJob(const Job& job, std::string& error);

}  // namespace golden_job
