// Writes each fuzz target's seeds, made by the program's own writers, into <folder>/<target>/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fzTarget.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    for (const fzTarget& target : fzTargets()) {
        std::vector<fzBytes> seeds;
        target.seeds(seeds);
        const fs::path folder = fs::path(argv[1]) / target.name;
        // Missing parent folders are made too, and a folder that is already there is accepted.
        // With no error code passed, a failure throws and ends the run.
        fs::create_directories(folder);
        for (size_t i = 0; i < seeds.size(); ++i) {
            // Numbered in the order the target appended them, so a second run replaces seed-0,
            // seed-1 and so on.
            std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        }
    }
    return 0;
}
