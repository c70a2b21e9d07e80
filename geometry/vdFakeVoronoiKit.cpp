/*
 * Counts the call, plays the scripted restarts, then aborts or runs the base class's computation.
 */
#include "geometry/vdFakeVoronoiKit.h"

void vdFakeVoronoiKit::ComputeVD()
{
    ++m_calls;
    for (int r = 0; r < m_script.restarts; ++r) {
        for (int s = 0; s < m_script.stepsPerRestart; ++s) {
            if (!ProgressStep()) {
                // The break leaves just the step loop, so Restart still runs after a refused step,
                // with the count one short of kCancelRestarts.
                SetRestartCount(kCancelRestarts - 1);
                break;
            }
        }
        Restart();
    }
    if (m_script.outcome == Outcome::abort)
        Fatal("scripted abort");
    vdVoronoiKit::ComputeVD();
}
