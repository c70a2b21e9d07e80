// zentu-job: runs a job file (jobfile/JobFile.h) without windows and writes its G-code.
//   zentu-job JOB [-o FOLDER] [--post NAME] [--list-posts] [--check]
// Exit status 0 when the G-code was written (or the check passed), 2 for a mistake in the
// command or the job (nothing is written then), 1 when a file could not be written.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "jobfile/JobFile.h"
#include "jobfile/JobOutputs.h"
#include "jobfile/JobRun.h"
#include "platform/ThisProcess.h"
#include "post/mcPostPInfo.h"
#include "post/mcTempFile.h"
#include "toolpath/mcToolpath.h"
#include "util/utAppServices.h"
#include "util/utFilePaths.h"
#include "util/utProfile.h"
#include "util/utReplaceFile.h"
#include "util/utStringConv.h"

#ifndef ZENTU_VERSION
#error "ZENTU_VERSION names the program's version (the build sets it from the project)"
#endif

namespace {
namespace fs = std::filesystem;

// The services of a run without windows: the units of the job being run, no material block (the
// job's toolpaths stand on its own), no main window, no queue.
class RunnerServices : public utAppServices, public jobfile::JobUnitsHost {
public:
    void SetWorking(bool on) override { m_working += on ? 1 : (m_working > 0 ? -1 : 0); }
    int GetWorkingCount() const override { return m_working; }
    std::wstring GetTitle() const override { return DefaultTitle; }
    void SetSplashCloser(std::function<void()>) override {}
    void HideSplash() override {}
    utWindowHandle* GetMainWnd() const override { return nullptr; }
    void SetMainWnd(utWindowHandle*) override {}
    bool IsJobMetric() const override { return m_metric; }
    void SetJobMetric(bool metric) override { m_metric = metric; }
    std::wstring GetUnitLabel() const override { return IsJobMetric() ? L"mm" : L"inches"; }
    bool HasOpenCadDoc() const override { return true; }
    int GetToolpathGeometryFixingTimeout() const override { return DefaultGeometryFixingTimeout; }
    void QueueOnUi(std::function<void()> work) override { work(); }

private:
    int m_working = 0;
    bool m_metric = false;
};

const char* const kUsage = "Usage: zentu-job JOB [-o FOLDER] [--post NAME] [--check]\n"
                           "       zentu-job --list-posts\n";

void Help()
{
    std::cout << kUsage
              << "Builds the toolpaths of the job file JOB and writes each one's G-code.\n"
                 "\n"
                 "  -o FOLDER     write the G-code files into FOLDER (made when missing);\n"
                 "                without it, beside the job file\n"
                 "  --post NAME   write through the post-processor NAME instead of the job's\n"
                 "  --check       read and build the job and say what it would cut (toolpaths,\n"
                 "                depths, extents, time), writing nothing\n"
                 "  --list-posts  list the post-processors a job can name\n"
                 "  --help        print this help and exit\n"
                 "  --version     print the version and exit\n"
                 "\n"
                 "No G-code is written over the job file, its drawing or another input, nor over\n"
                 "a file that is not G-code an earlier run of the job wrote.\n"
                 "\n"
                 "The job file's format is in the user manual (\"Running a job from the command\n"
                 "line\"). Exit status: 0 done, 2 a mistake in the command or the job (nothing\n"
                 "written), 1 a file could not be written.\n";
}

int Usage(const std::string& message)
{
    std::cerr << "zentu-job: " << message << "\n" << kUsage;
    return 2;
}

// The progress line, on a terminal only; cleared with an empty text.
void Progress(const std::string& text)
{
    static const bool terminal = ErrorOutputIsTerminal();
    if (terminal)
        std::cerr << "\r\033[K" << text << std::flush;
}

// A folder removed with all it holds when the run leaves the scope, however it leaves it.
struct ScratchFolder {
    fs::path path;
    ~ScratchFolder()
    {
        std::error_code failed;
        fs::remove_all(path, failed);
    }
};

// Each toolpath's G-code made in a private folder first, under its output's name (the post writes
// that name into the file, and a post that splits long files names the parts after it), so that
// every file can be checked against what is there before any is written: 0 when all were
// written, 2 when one would lose a file, 1 when one could not be made or written.
int WriteOutputs(const jobfile::Job& job, const jobfile::BuiltJob& built, const mcPostPInfo& post,
                 const std::vector<fs::path>& inputs, const std::vector<jobfile::PlannedOutput>& planned)
{
    // In the program's private folder of the temporary folder, which a later run (of either
    // program) removes when this one is killed before it could.
    const fs::path scratch = utFsPath(mcCreateTempFolder(L"job-"));
    if (scratch.empty()) {
        std::error_code unknown;
        std::cerr << "zentu-job: no private folder could be made in " << fs::temp_directory_path(unknown).string()
                  << "\n";
        return 1;
    }
    const ScratchFolder removed{scratch};
    // Every file's name checked before any is made: a clearance toolpath's is longer than its
    // output's.
    std::vector<jobfile::PlannedOutput> named;
    for (size_t i = 0; i < built.size() && i < planned.size(); ++i)
        for (const std::string& name : jobfile::OutputNames(job, built, i, post.extension))
            named.push_back({planned[i].path.parent_path() / name, planned[i].line, {}});
    if (std::string error; !jobfile::CheckOutputNames(job, named, inputs, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    std::vector<jobfile::PlannedOutput> files;
    // Parts an earlier, longer run of a post that splits its output left past this run's last.
    std::vector<fs::path> earlierParts, keptParts;
    int status = 0;
    int madeFolders = 0;
    for (size_t i = 0; i < built.size() && i < planned.size() && status == 0; ++i) {
        // Each toolpath of the operation alone in its file, as the save form writes the current
        // toolpath: a clearance toolpath in a file of its own beside the operation's.
        const std::vector<std::string> names = jobfile::OutputNames(job, built, i, post.extension);
        for (size_t k = 0; k < built[i].size() && k < names.size() && status == 0; ++k) {
            const fs::path target = planned[i].path.parent_path() / names[k];
            Progress("making " + target.filename().string());
            const fs::path own = scratch / std::to_string(++madeFolders);
            std::error_code failed;
            fs::create_directory(own, failed);
            int why = 0;
            jobfile::SaveGCode({built[i][k].get()}, post, own / target.filename(), &why);
            std::vector<fs::path> made;
            for (const fs::directory_entry& entry : fs::directory_iterator(own, failed))
                made.push_back(entry.path());
            std::sort(made.begin(), made.end());
            std::string firstPart;
            for (const fs::path& file : made) {
                std::ifstream in(file, std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                files.push_back({target.parent_path() / file.filename(), planned[i].line, bytes.str()});
                if (file.filename() == target.filename())
                    firstPart = files.back().bytes;
            }
            const jobfile::EarlierParts parts = jobfile::FindEarlierParts(post, target, made.size(), firstPart);
            earlierParts.insert(earlierParts.end(), parts.earlier.begin(), parts.earlier.end());
            keptParts.insert(keptParts.end(), parts.kept.begin(), parts.kept.end());
            if (made.empty() || files.back().bytes.empty()) {
                std::cerr << "zentu-job: the G-code of " << target.string() << " could not be made"
                          << (why != 0 ? std::string(": ") + std::strerror(why) : std::string()) << "\n";
                status = 1;
            }
        }
    }
    std::error_code failed;
    Progress("");
    if (status != 0)
        return status;
    std::string error;
    if (!jobfile::CheckOutputNames(job, files, inputs, error) || !jobfile::CheckExistingOutputs(job, files, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    if (!files.empty())
        fs::create_directories(files.front().path.parent_path(), failed);
    for (const jobfile::PlannedOutput& file : files) {
        Progress("writing " + file.path.string());
        int written = 0;
        utReplaceFile::WriteWhole(utWidePath(file.path), file.bytes.data(), file.bytes.size(), &written);
        Progress("");
        if (written != 0) {
            std::cerr << "zentu-job: " << file.path.string() << " could not be written: " << std::strerror(written)
                      << "\n";
            return 1;
        }
        std::cout << file.path.string() << "\n";
    }
    // Never an input of the job, however it is named.
    const auto isInput = [&inputs](const fs::path& part) {
        std::error_code failed;
        return std::any_of(inputs.begin(), inputs.end(),
                           [&](const fs::path& input) { return fs::equivalent(part, input, failed); });
    };
    for (const fs::path& part : earlierParts) {
        std::error_code failed;
        if (isInput(part) || !fs::remove(part, failed))
            keptParts.push_back(part);
    }
    for (const fs::path& part : keptParts)
        std::cerr << "zentu-job: notice: " << part.string()
                  << " is left as it is: it has the name of a later part of this output, but this run wrote fewer "
                     "parts and did not write it\n";
    return 0;
}

int Run(int argc, char** argv)
{
    std::string jobArg, outArg, postArg;
    bool check = false, listPosts = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Help();
            return 0;
        }
        if (arg == "--version") {
            std::cout << "zentu-job (Zentu " ZENTU_VERSION ")\n";
            return 0;
        }
        if (arg == "--check") {
            check = true;
        } else if (arg == "--list-posts") {
            listPosts = true;
        } else if (arg == "-o" || arg == "--post") {
            if (i + 1 >= argc)
                return Usage(arg + " needs a value");
            (arg == "-o" ? outArg : postArg) = argv[++i];
        } else if (arg.starts_with("--post=")) {
            postArg = arg.substr(7);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage("unknown option " + arg);
        } else if (jobArg.empty()) {
            jobArg = arg;
        } else {
            return Usage("one job at a time (" + jobArg + ", then " + arg + ")");
        }
    }
    if (jobArg.empty() && !listPosts)
        return Usage("no job file given");

    // The runner keeps no settings: what the saver would remember stays in this run's memory, so
    // a job writes the same bytes whatever ran before it, and a run never changes what the window
    // program shows or where it writes. (No settings factory is installed: the profile is only
    // named, never opened as a file.) Only --check reads the window program's settings file, for
    // Machining time's settings, and never writes it (jobfile::DescribeBuiltJob).
    utSetProfileName(L"ZentuJobV1");
    RunnerServices services;
    utScopedAppServices installed(services);
    jobfile::LoadProgramStrings();
    // What killed runs (and killed window programs) left in the temporary folder.
    mcRemoveAbandonedTempFolders();

    const fs::path posts = jobfile::PostFolder();
    if (listPosts) {
        for (const mcPostPInfo& post : jobfile::ScanPosts(posts))
            std::cout << utWideToUtf8(post.name) << "\n";
        // On the errors, so that the list stays one name a line.
        for (const std::string& leftOut : jobfile::LeftOutPosts())
            std::cerr << "zentu-job: left out: " << leftOut << "\n";
        if (jobArg.empty())
            return 0;
    }

    jobfile::Job job;
    std::string error;
    if (!jobfile::ReadJob(jobArg, job, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    for (const std::string& notice : job.notices)
        std::cerr << jobArg << ": notice: " << notice << "\n";
    if (!postArg.empty()) {
        job.post = utUtf8ToWide(postArg);
        job.postLine = 0;
    }
    mcPostPInfo post;
    if (!jobfile::FindPost(posts, job.post, post)) {
        const std::string where = postArg.empty() ? job.Where(job.postLine) : std::string("zentu-job: --post: ");
        const std::vector<std::string> leftOut = jobfile::LeftOutPosts(job.post);
        if (!leftOut.empty())
            std::cerr << where << "the post-processor " << leftOut.front()
                      << ": allow only its owner to write to it (chmod go-w)\n";
        else
            std::cerr << where << "no post-processor is named \"" << jobfile::Shown(utWideToUtf8(job.post))
                      << "\" (zentu-job --list-posts lists them)\n";
        return 2;
    }

    // The outputs checked before anything is built: a run never writes over its own inputs, nor
    // one file twice.
    const fs::path folder = outArg.empty() ? (job.folder.empty() ? fs::path(".") : job.folder) : fs::path(outArg);
    const std::vector<jobfile::PlannedOutput> outputs =
        jobfile::PlanOutputs(job, folder, post.extension);
    const std::vector<fs::path> inputs = jobfile::JobInputs(job, posts);
    if (!jobfile::CheckOutputNames(job, outputs, inputs, error)) {
        std::cerr << error << "\n";
        return 2;
    }

    jobfile::BuildOptions options;
    options.progress = [&](size_t index, const jobfile::Operation& operation) {
        Progress("building " + std::to_string(index + 1) + "/" + std::to_string(job.operations.size()) + ": " +
                 operation.section);
    };
    std::vector<std::string> notices;
    jobfile::BuiltJob built;
    const bool ok = jobfile::BuildJob(job, options, built, notices, error);
    Progress("");
    for (const std::string& notice : notices)
        std::cerr << jobArg << ": notice: " << notice << "\n";
    if (!ok) {
        std::cerr << error << "\n";
        return 2;
    }

    int status = 0;
    if (check) {
        for (const std::string& line : jobfile::DescribeBuiltJob(job, built))
            std::cout << line << "\n";
    } else {
        status = WriteOutputs(job, built, post, inputs, outputs);
    }
    return status;
}
}  // namespace

int main(int argc, char** argv)
{
    // What no check foresaw (a file system error, memory) ends the run with its reason, not with
    // an abort; the private folder goes with the scopes the exception leaves.
    try {
        return Run(argc, argv);
    } catch (const std::exception& failure) {
        Progress("");
        std::cerr << "zentu-job: " << failure.what() << "\n";
    } catch (...) {
        Progress("");
        std::cerr << "zentu-job: the run failed for a reason it cannot name\n";
    }
    return 1;
}
