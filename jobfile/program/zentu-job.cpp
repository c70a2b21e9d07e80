// zentu-job: runs a job file (jobfile/JobFile.h) without windows and writes its G-code.
//   zentu-job JOB [-o FOLDER] [--post NAME] [--list-posts] [--check]
// Exit status 0 when the G-code was written (or the check passed), 2 for a mistake in the
// command or the job (nothing is written then), 1 when a file could not be written.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "jobfile/JobFile.h"
#include "jobfile/JobRun.h"
#include "platform/ThisProcess.h"
#include "post/mcPostPInfo.h"
#include "toolpath/mcToolpath.h"
#include "util/utAppServices.h"
#include "util/utProfile.h"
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

}  // namespace

int main(int argc, char** argv)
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

    // The runner reads settings of its own, never the window program's: a run neither changes
    // nor follows what the windows last chose (it writes none; the job names its post).
    utSetProfileName(L"ZentuJobV1");
    RunnerServices services;
    utScopedAppServices installed(services);
    jobfile::LoadProgramStrings();

    const fs::path posts = jobfile::PostFolder();
    if (listPosts) {
        for (const mcPostPInfo& post : jobfile::ScanPosts(posts))
            std::cout << utWideToUtf8(post.name) << "\n";
        if (jobArg.empty())
            return 0;
    }

    jobfile::Job job;
    std::string error;
    if (!jobfile::ReadJob(jobArg, job, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    if (!postArg.empty()) {
        job.post = utUtf8ToWide(postArg);
        job.postLine = 0;
    }
    mcPostPInfo post;
    if (!jobfile::FindPost(posts, job.post, post)) {
        std::cerr << (postArg.empty() ? job.Where(job.postLine) : std::string("zentu-job: --post: "))
                  << "no post-processor is named \"" << utWideToUtf8(job.post)
                  << "\" (zentu-job --list-posts lists them)\n";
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
        const fs::path folder = outArg.empty() ? (job.folder.empty() ? fs::path(".") : job.folder) : fs::path(outArg);
        std::error_code failed;
        fs::create_directories(folder, failed);
        for (size_t i = 0; i < built.size() && status == 0; ++i) {
            const std::vector<std::string> names = jobfile::OutputNames(job, built, i, post.extension);
            // Each toolpath of the operation alone in its file, as the save form writes the
            // current toolpath.
            for (size_t k = 0; k < built[i].size() && k < names.size(); ++k) {
                const fs::path path = folder / names[k];
                Progress("writing " + path.string());
                if (jobfile::SaveGCode({built[i][k].get()}, post, path).empty()) {
                    Progress("");
                    std::cerr << "zentu-job: " << path.string() << " could not be written\n";
                    status = 1;
                    break;
                }
                Progress("");
                std::cout << path.string() << "\n";
            }
        }
    }
    return status;
}
