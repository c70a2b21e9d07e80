// The readers of stored and outside data, each as a fuzz target: a function that takes any bytes
// and must neither crash, hang nor leak, and the seeds the program's own writers make for it.
// The fuzzers (-DZENTU_FUZZ=ON), the seed writer and the replay of fuzz/regressions in every
// build all run the same targets from this one list.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using fzBytes = std::vector<uint8_t>;

struct fzTarget {
    const char* name;
    void (*input)(const uint8_t* data, size_t size);
    // Appends sample inputs written the way the program writes them.
    void (*seeds)(std::vector<fzBytes>& seeds);
};

// Every registered target, in no particular order.
std::vector<fzTarget>& fzTargets();
const fzTarget* fzFindTarget(const std::string& name);
bool fzRegister(const fzTarget& target);

// One line registers a target: FZ_TARGET(name, input function, seed function).
#define FZ_TARGET(name, input, seeds) \
    static const bool fz_registered_##name = fzRegister({#name, input, seeds})

// A tighter time limit, in seconds, for the input being replayed: a target whose reader bounds its
// own work (the PostScript import stops its converter at limits of its own) says how long that may
// take, and the replay fails the input past it. The replay clears it before each input; a fuzzer
// has a time limit of its own and does not read it.
void fzSetInputTimeLimit(int seconds);
int fzGetInputTimeLimit();

// A private scratch file for readers that only take a path: the bytes are written there and the
// path answered. Removed when the next input comes or at exit.
std::wstring fzScratchFile(const uint8_t* data, size_t size);

// A tool database whose first entry the reader leaves out (its kind does not fit its class) and
// whose last entry is a back-reference to it: a seed for the readers of tool databases.
fzBytes fzToolDatabaseWithDroppedEntry();
