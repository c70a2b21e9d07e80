// Running a job file (jobfile/JobFile.h) without windows: the drawing read through the plain DXF
// reader, each operation built through its kind's builder after the rules its form applies
// (machining/BuildRules.h), each operation's toolpaths written through the post-processor the job
// names, by the writer the save form writes through (post/mcMachineFileWriter.h). The
// command-line job runner and the golden-job tests go this one road; it touches neither the
// toolpath manager nor the program's settings.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/reader/dxfJobDrawing.h"
#include "jobfile/JobFile.h"
#include "post/mcPostPInfo.h"
#include "tools/mcToolDatabaseFile.h"

class mcToolpath;

namespace jobfile {

// The drawing a job reads (import/reader/dxfJobDrawing.h).
using Drawing = dxfJobDrawing;

// The program's texts (messages and notices) from the English language bundle beside the
// program; false when it is not there (the texts are then empty).
bool LoadProgramStrings();

// The tool database a job names its tools from: the user's (as the program keeps it), else the
// one shipped beside the program, else the starter tools the program is built with.
mcToolList LoadToolDatabase();
// The files LoadToolDatabase reads from, in its order.
std::vector<std::wstring> ToolDatabaseFiles();
// A copy of the list's tool of that name as a person reads it (utSameName: the case of every
// letter ignored, Unicode normalised), in its own units; null for none, and null with twoTools
// naming them ("\"A\" (T18) and \"a\" (T18, in Imported)") when more than one tool is so named.
std::unique_ptr<mcTool> FindTool(const mcToolList& tools, const std::wstring& name, std::string* twoTools = nullptr);

// The post-processors a job can name: the user's post-processor folder, else the one shipped
// beside the program.
std::filesystem::path PostFolder();
// The valid post-processors of the folder, by name.
std::vector<mcPostPInfo> ScanPosts(const std::filesystem::path& folder);
// The folder's valid post of that name; false when it has none.
bool FindPost(const std::filesystem::path& folder, const std::wstring& name, mcPostPInfo& post);
// The definitions the last ScanPosts left out, each as "FILE (post "NAME") can be changed by
// other users and is ignored"; only those giving that name when name is not empty.
std::vector<std::string> LeftOutPosts(const std::wstring& name = {});

// The role the application services of a program that runs jobs play: they answer the units of
// the job being run (utAppServices::IsJobMetric), the units the toolpath records write and read
// their lengths in. BuildJob sets them; such services hold no material block of their own, since
// each job's toolpaths stand on the job's (Job::material).
class JobUnitsHost {
public:
    virtual ~JobUnitsHost() = default;
    virtual void SetJobMetric(bool metric) = 0;
};

struct BuildOptions {
    const mcToolList* tools = nullptr;  // none: LoadToolDatabase()
    // Told before each operation is built (a progress line).
    std::function<void(size_t index, const Operation& operation)> progress;
};

// Each operation's toolpaths, in the job's order: one each, two for a pocket with a clearance
// tool (its carving, then the clearance of its floor).
using Toolpaths = std::vector<std::unique_ptr<mcToolpath>>;
using BuiltJob = std::vector<Toolpaths>;

// The job's operations built in order, on the job's material block, which must outlive the
// toolpaths. The installed services must play JobUnitsHost: they are given the job's units. What
// the builders tell is added to notices. False with "FILE:LINE: what failed".
bool BuildJob(const Job& job, const BuildOptions& options, BuiltJob& built, std::vector<std::string>& notices,
              std::string& error);

// The toolpaths written together through the post into path, as the save form writes them (the
// file replaced whole); the file's bytes, empty when nothing was written, with the system's error
// code of the file that failed in error (0 when none told one).
std::string SaveGCode(const std::vector<mcToolpath*>& toolpaths, const mcPostPInfo& post,
                      const std::filesystem::path& path, int* error = nullptr);

// The G-code files of the operation at index: its output for its first toolpath, and for a
// clearance toolpath after it the same name with "_clearance" before the extension.
std::vector<std::string> OutputNames(const Job& job, const BuiltJob& built, size_t index,
                                     const std::wstring& extension);

// What a built job cuts, a line per toolpath: its name, tool, depths, extents and the machining
// time estimate; a last line with the job's time. The times are Machining time's
// (machining/MachiningTime.h), with the settings the window program keeps in its settings file,
// read and never written, or their defaults without the file; the last line says which.
std::vector<std::string> DescribeBuiltJob(const Job& job, const BuiltJob& built);

}  // namespace jobfile
