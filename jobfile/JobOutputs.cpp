/*
 * Plans one output file per operation of a job and refuses those that would overwrite something
 * other than the job's own earlier G-code. The planned list carries each output's path, the job
 * line to blame and its bytes; the bytes start empty and must be filled in before the check
 * against existing files, which compares them with what is on disk. The name check needs only the
 * paths and the files the job reads, so it can run before any toolpath is built. For a post that
 * splits long programs, the last step sorts leftover parts beyond this run's count into the job's
 * own and others. A failed check returns false and leaves its reason in the error text.
 */
#include "jobfile/JobOutputs.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "jobfile/JobFile.h"
#include "jobfile/JobRun.h"
#include "platform/DiskFiles.h"
#include "post/mcConfigPostProcessor.h"
#include "post/mcPostPInfo.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"
#include "util/utStringConv.h"

namespace jobfile {
namespace fs = std::filesystem;
namespace {

// The same file: one file through two names (a link) when both exist, else the same place.
bool SameFile(const fs::path& a, const fs::path& b)
{
    std::error_code failed;
    // Only two existing files can be compared by identity, which also sees through hard links. An
    // output not written yet fails this test and is compared by its resolved path instead.
    if (fs::exists(a, failed) && fs::exists(b, failed)) {
        const bool same = fs::equivalent(a, b, failed);
        return same && !failed;
    }
    // Resolves links in the part of the path that exists and tidies the rest as text, so a new
    // file reached through a linked folder still matches its real place.
    const fs::path x = fs::weakly_canonical(fs::absolute(a, failed), failed);
    const fs::path y = fs::weakly_canonical(fs::absolute(b, failed), failed);
    return x == y;
}

// The same path written two ways ("out/a.ngc" and "./out/a.ngc"), not through a link.
bool SamePlace(const fs::path& a, const fs::path& b)
{
    std::error_code failed;
    return fs::absolute(a, failed).lexically_normal() == fs::absolute(b, failed).lexically_normal();
}

// The first count lines of text, each without its line end.
std::vector<std::string> FirstLines(const std::string& text, size_t count)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (lines.size() < count && at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a line end still counts, while a final line end adds no empty line:
        // "a\r\nb\n" gives "a" and "b", and empty text gives no lines.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// At most the first size bytes of a regular file.
std::string Head(const fs::path& path, size_t size)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(size, '\0');
    in.read(head.data(), static_cast<std::streamsize>(size));
    // Cuts the buffer to what was really read: a short file gives fewer bytes, and one that cannot
    // be opened gives an empty text.
    head.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return head;
}

}  // namespace

std::vector<PlannedOutput> PlanOutputs(const Job& job, const fs::path& folder, const std::wstring& extension)
{
    std::vector<PlannedOutput> outputs;
    for (size_t i = 0; i < job.operations.size(); ++i) {
        const Operation& operation = job.operations[i];
        // Entry i belongs to operation i, which the duplicate message in CheckOutputNames relies
        // on for its operation number. The line is that of the output setting when there is one,
        // else the operation's own.
        outputs.push_back({folder / job.OutputName(i, extension),
                           operation.outputLine > 0 ? operation.outputLine : operation.line,
                           {}});
    }
    return outputs;
}

std::vector<fs::path> JobInputs(const Job& job, const fs::path& postFolder)
{
    std::vector<fs::path> inputs = {job.file, job.folder / job.drawing};
    for (const std::wstring& database : ToolDatabaseFiles())
        inputs.push_back(utFsPath(database));
    std::error_code failed;
    // With the error code given, a folder that cannot be opened yields no entries instead of
    // throwing.
    for (const fs::directory_entry& entry : fs::directory_iterator(postFolder, failed))
        if (entry.path().extension() == ".pp")
            inputs.push_back(entry.path());
    return inputs;
}

bool CheckOutputNames(const Job& job, const std::vector<PlannedOutput>& outputs, const std::vector<fs::path>& inputs,
                      std::string& error)
{
    for (size_t i = 0; i < outputs.size(); ++i) {
        const PlannedOutput& output = outputs[i];
        const std::string where = job.Where(output.line) + "the output " + Shown(output.path.string(), 240);
        // A name written in another encoding would come out as other letters on every other
        // program's screen (a job file's own name can be one).
        const std::string name = output.path.filename().string();
        if (!utIsValidUtf8(name))
            return error = where + " is not a UTF-8 name: name the output in UTF-8 (output = NAME)", false;
        // The name the file system takes: refused here with its reason, before anything is built.
        if (const size_t longest = LongestFileName(output.path.parent_path().string()); name.size() > longest)
            return error = where + " cannot be made: " + std::strerror(ENAMETOOLONG) + " (" +
                           std::to_string(name.size()) + " bytes, where its folder takes " + std::to_string(longest) +
                           ")",
                   false;
        // The job file and the drawing are in JobInputs' list too; testing them first gives them a
        // message of their own instead of the general one below.
        if (SameFile(output.path, job.file))
            return error = where + " is the job file itself: name another output", false;
        if (SameFile(output.path, job.folder / job.drawing))
            return error = where + " is the job's drawing: name another output", false;
        for (const fs::path& input : inputs)
            if (SameFile(output.path, input))
                return error = where + " is " +
                               (SamePlace(output.path, input) ? std::string("a file")
                                                               : Shown(input.string(), 240) + ", a file") +
                               " the job reads: name another output",
                       false;
        // Looks back at earlier outputs only, so each pair is compared once and the later
        // operation is the one refused, naming the earlier.
        for (size_t j = 0; j < i; ++j)
            if (SameFile(output.path, outputs[j].path))
                return error = where + " is written by operation " + std::to_string(j + 1) + " (line " +
                           std::to_string(outputs[j].line) + ") too: give each operation an output of its own",
                       false;
    }
    return true;
}

bool CheckExistingOutputs(const Job& job, const std::vector<PlannedOutput>& outputs, std::string& error)
{
    for (const PlannedOutput& output : outputs) {
        std::error_code failed;
        // Looks at the link itself and not its target, so a link is refused below even when it
        // leads to a regular file.
        const fs::file_status status = fs::symlink_status(output.path, failed);
        if (status.type() == fs::file_type::not_found)
            continue;
        const std::string where = job.Where(output.line) + "the output " + Shown(output.path.string(), 240);
        if (status.type() != fs::file_type::regular)
            return error = where + " exists and is not a regular file: name another output", false;
        // Two lines must match for the file to count as this job's. An existing empty file has
        // none, so it is refused as soon as the fresh G-code has a line.
        const std::vector<std::string> kept = FirstLines(Head(output.path, 4096), 2);
        const std::vector<std::string> fresh = FirstLines(output.bytes, 2);
        if (kept != fresh) {
            // The first line that differs, as the file has it and as this job's G-code begins.
            size_t line = 0;
            while (line < kept.size() && line < fresh.size() && kept[line] == fresh[line])
                ++line;
            const std::string has = line < kept.size() ? "\"" + Shown(kept[line], 40) + "\"" : "nothing";
            const std::string wants = line < fresh.size() ? "\"" + Shown(fresh[line], 40) + "\"" : "nothing";
            return error = where + " exists and is not G-code this job wrote (its line " + std::to_string(line + 1) +
                       " is " + has + ", where this job's has " + wants + "): remove it or name another output",
                   false;
        }
    }
    return true;
}

EarlierParts FindEarlierParts(const mcPostPInfo& post, const fs::path& target, size_t count,
                              const std::string& firstPart)
{
    EarlierParts parts;
    utHeadlessMessagePresenter quiet;  // the post read well moments ago; nothing new to tell
    // Must come before the post is read to keep that reading quiet, and after the presenter it
    // points to, so that it is destroyed first.
    utScopedThreadMessagePresenter onThisThread(&quiet);
    const mcConfigPostProcessor reader(post.path);
    if (reader.IsInvalid() || reader.GetTapeMaxLines() <= 0 || count == 0)
        return parts;
    const std::vector<std::string> first = FirstLines(firstPart, 2);
    const std::string stem = target.stem().string();
    // Starts just past this run's parts: with a count of 3 it tries index 3, then 4, and ends at
    // the first name that is empty or not a regular file. Parts beyond a gap are not found.
    for (size_t index = count;; ++index) {
        const fs::path part = utFsPath(mcConfigPostProcessor::MakeSplitFileName(
            utWidePath(target), reader.GetSplitFormat(), reader.GetSplitStartIndex(), static_cast<int>(index)));
        std::error_code failed;
        if (part.empty() || fs::symlink_status(part, failed).type() != fs::file_type::regular)
            break;
        // The part's header as this run would begin it: the first part's, under the part's name.
        std::vector<std::string> expected = first;
        if (!expected.empty())
            if (const size_t at = expected[0].find(stem); at != std::string::npos && !stem.empty())
                expected[0].replace(at, stem.size(), part.stem().string());
        (FirstLines(Head(part, 4096), 2) == expected && !expected.empty() ? parts.earlier : parts.kept).push_back(part);
    }
    return parts;
}

}  // namespace jobfile
