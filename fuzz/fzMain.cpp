// The libFuzzer entry of one target; FZ_TARGET_NAME is set per executable by the build.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fzTarget* target = fzFindTarget(FZ_TARGET_NAME);
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", FZ_TARGET_NAME);
        std::abort();
    }
    target->input(data, size);
    return 0;
}
