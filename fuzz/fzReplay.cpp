// Replays, for every fuzz target, the seeds its writers make now and every input kept in
// fuzz/regressions/<target>/ (inputs that once crashed or hung a reader). Run by CTest in every
// build, so those faults stay mended without a fuzzing compiler.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fzTarget.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <regressions folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    int inputs = 0;
    for (const fzTarget& target : fzTargets()) {
        std::vector<fzBytes> seeds;
        target.seeds(seeds);
        if (seeds.empty()) {
            std::fprintf(stderr, "%s: its writers made no seed\n", target.name);
            return 1;
        }
        for (const fzBytes& seed : seeds)
            target.input(seed.data(), seed.size());
        inputs += static_cast<int>(seeds.size());
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root / target.name, ec)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const fzBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::printf("%s: %s\n", target.name, entry.path().filename().c_str());
            std::fflush(stdout);
            target.input(bytes.data(), bytes.size());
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
    return 0;
}
