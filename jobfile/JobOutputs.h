// The G-code files a run of a job writes, checked before any is written so that a run never loses
// a file: an output that is one of the job's inputs (the job file, its drawing, the tool database,
// a post-processor), two operations writing one file, or an output that exists and is not G-code
// an earlier run of the same job wrote is refused, naming the job file's line.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct mcPostPInfo;

namespace jobfile {

struct Job;

// One G-code file a run is to write.
struct PlannedOutput {
    std::filesystem::path path;
    int line = 0;  // the output's line, or its operation's section line when named after the job
    std::string bytes;  // what is to be written; empty until the toolpath has been written out
};

// The outputs of the built job in folder: each operation's output name (Job::OutputName) with the
// chosen post's extension.
std::vector<PlannedOutput> PlanOutputs(const Job& job, const std::filesystem::path& folder,
                                       const std::wstring& extension);

// The files a run reads: the job file, its drawing, the tool databases it may read and the
// post-processors of the folder.
std::vector<std::filesystem::path> JobInputs(const Job& job, const std::filesystem::path& postFolder);

// False with "FILE:LINE: what would be lost" when an output is one of the inputs or two outputs
// are one file (also through a link).
bool CheckOutputNames(const Job& job, const std::vector<PlannedOutput>& outputs,
                      const std::vector<std::filesystem::path>& inputs, std::string& error);

// False with "FILE:LINE: ..." when an output exists and is not a regular file whose first two
// lines are those of its new bytes: G-code of the same post under the same name, which the shipped
// post-processors begin with the file's name and the post's. A file written by an earlier run of
// the job is replaced; anything else (a drawing, a text, another program's file) is kept.
bool CheckExistingOutputs(const Job& job, const std::vector<PlannedOutput>& outputs, std::string& error);

// The later parts of an output that an earlier, longer run left beside it, when the post splits
// its output into parts: the post's part names after the count parts this run made, as long as
// one follows the other. Earlier output of the job (its first two lines those of this run's first
// part, firstPart, with the part's own name) is to be removed; anything else is kept and told.
struct EarlierParts {
    std::vector<std::filesystem::path> earlier, kept;
};
EarlierParts FindEarlierParts(const mcPostPInfo& post, const std::filesystem::path& target, size_t count,
                              const std::string& firstPart);

}  // namespace jobfile
