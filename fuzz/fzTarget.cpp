/*
 * Holds what the fuzz programs share: the list of targets that FZ_TARGET fills before main starts,
 * the time limit that a running input sets and the replay's watchdog thread reads, and one scratch
 * file per process.
 */
#include "fuzz/fzTarget.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>


std::vector<fzTarget>& fzTargets()
{
    // Made on first use, because registrations run during static initialisation, in no fixed order
    // between source files.
    static std::vector<fzTarget> targets;
    return targets;
}

const fzTarget* fzFindTarget(const std::string& name)
{
    for (const fzTarget& t : fzTargets())
        if (name == t.name)
            return &t;
    return nullptr;
}

bool fzRegister(const fzTarget& target)
{
    fzTargets().push_back(target);
    // The result only gives FZ_TARGET's constant an initialiser, which is what makes the call run.
    return true;
}

namespace {
std::atomic<int> g_inputTimeLimit{0};
}  // namespace

void fzSetInputTimeLimit(int seconds)
{
    g_inputTimeLimit = seconds;
}

int fzGetInputTimeLimit()
{
    return g_inputTimeLimit;
}

namespace {
struct Scratch {
    std::string path;
    Scratch()
    {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zentu-fuzz-" + std::to_string(getpid());
    }
    ~Scratch() { std::remove(path.c_str()); }
};
}  // namespace

std::wstring fzScratchFile(const uint8_t* data, size_t size)
{
    // Each call overwrites the same file, so the previous input must be finished with.
    static Scratch scratch;
    FILE* f = std::fopen(scratch.path.c_str(), "wb");
    if (f) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return std::wstring(scratch.path.begin(), scratch.path.end());
}
