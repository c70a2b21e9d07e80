#include "util/utFileProgress.h"

namespace {
// Saving and reading run on the main thread, which alone installs and takes the step.
utFileProgressStep g_step = nullptr;
}  // namespace

void utStepFileProgress()
{
    if (g_step)
        g_step();
}

utFileProgressStep utSetFileProgressStep(utFileProgressStep step)
{
    utFileProgressStep previous = g_step;
    g_step = step;
    return previous;
}
