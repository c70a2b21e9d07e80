// Replays, for every fuzz target, the seeds its writers make now and every input kept in
// fuzz/regressions/<target>/ (inputs that once crashed or hung a reader). Run by CTest in every
// build, so those faults stay mended without a fuzzing compiler. Each input must end within a time
// limit (a tighter one when its target sets one), take no more than a bounded amount of memory
// beyond what the replay held before it, and leave no file behind in the temporary folder (nor in
// the program's private one).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fuzz/fzTarget.h"
#include "post/mcTempFile.h"
#include "util/utFilePaths.h"

namespace fs = std::filesystem;

namespace {
constexpr int kInputLimitSeconds = 60;
// How much more resident memory than at its start one input may take.
constexpr long kMemoryGrowthMegabytes = 256;

// The input being replayed, for the watchdog that ends the replay when one runs too long or takes
// too much memory.
std::mutex g_lock;
std::string g_current;
std::chrono::steady_clock::time_point g_started;
long g_startMemory = 0;
std::atomic<bool> g_busy{false};

long ResidentMegabytes()
{
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

[[noreturn]] void Fail(const char* why)
{
    std::fprintf(stderr, "%s: %s\n", g_current.c_str(), why);
    std::fflush(stderr);
    _exit(1);
}

void Watchdog()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!g_busy)
            continue;
        const long memory = ResidentMegabytes();
        std::lock_guard guard(g_lock);
        if (!g_busy)
            continue;
        // A target that bounds its own work has said how long that may take.
        const int own = fzGetInputTimeLimit();
        const int limit = own > 0 ? own : kInputLimitSeconds;
        if (std::chrono::steady_clock::now() - g_started > std::chrono::seconds(limit)) {
            const std::string why = "still running after " + std::to_string(limit) + " seconds (" +
                                    (own > 0 ? "past the limits it sets itself" : "a hang") + ")";
            Fail(why.c_str());
        }
        if (memory - g_startMemory > kMemoryGrowthMegabytes) {
            const std::string why = "took " + std::to_string(memory - g_startMemory) +
                                    " MB more memory than it began with";
            Fail(why.c_str());
        }
    }
}

// What lies in the temporary folder (its top level) and in the program's private folder (all of
// it), less the fuzz scratch file that lives for the whole run.
std::set<std::string> TemporaryEntries()
{
    std::set<std::string> entries;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(ec), ec))
        if (entry.path().filename().string().rfind("zentu-fuzz-", 0) != 0)
            entries.insert(entry.path().string());
    const std::string own = utNativePath(mcPrivateTempFolder());
    if (!own.empty())
        for (const auto& entry : fs::recursive_directory_iterator(own, ec))
            entries.insert(entry.path().string());
    return entries;
}

// Runs one input under the time limit; false (with the files named) when it left any behind.
bool Replay(const fzTarget& target, const std::string& name, const fzBytes& bytes)
{
    const std::set<std::string> before = TemporaryEntries();
    {
        std::lock_guard guard(g_lock);
        g_current = std::string(target.name) + ": " + name;
        g_started = std::chrono::steady_clock::now();
        g_startMemory = ResidentMegabytes();
        fzSetInputTimeLimit(0);
        g_busy = true;
    }
    target.input(bytes.data(), bytes.size());
    g_busy = false;
    bool clean = true;
    for (const std::string& entry : TemporaryEntries())
        if (!before.count(entry)) {
            std::fprintf(stderr, "%s: %s: left %s behind\n", target.name, name.c_str(), entry.c_str());
            clean = false;
        }
    return clean;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <regressions folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    mcPrivateTempFolder();  // made once, before the first listing
    std::thread(Watchdog).detach();
    int inputs = 0;
    bool clean = true;
    for (const fzTarget& target : fzTargets()) {
        std::vector<fzBytes> seeds;
        target.seeds(seeds);
        if (seeds.empty()) {
            std::fprintf(stderr, "%s: its writers made no seed\n", target.name);
            return 1;
        }
        for (size_t i = 0; i < seeds.size(); ++i)
            clean = Replay(target, "seed " + std::to_string(i), seeds[i]) && clean;
        inputs += static_cast<int>(seeds.size());
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root / target.name, ec)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const fzBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::printf("%s: %s\n", target.name, entry.path().filename().c_str());
            std::fflush(stdout);
            clean = Replay(target, entry.path().filename().string(), bytes) && clean;
            ++inputs;
        }
    }
    // A folder named after no target is a typo that would silently replay nothing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec))
        if (entry.is_directory() && !fzFindTarget(entry.path().filename().string())) {
            std::fprintf(stderr, "%s: no fuzz target of that name\n", entry.path().c_str());
            return 1;
        }
    std::printf("%d inputs replayed through %zu targets\n", inputs, fzTargets().size());
    return clean ? 0 : 1;
}
