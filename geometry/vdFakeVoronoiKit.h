// A scriptable stand-in for the Voronoi toolkit, for testing the code that drives it: it
// restarts a given number of times (stepping the progress hook and calling the time-limit hook
// like the real one), then either aborts through the exit hook or computes the real diagram.
#pragma once
#include "externallibs/voronoi/vdVoronoiKit.h"

class vdFakeVoronoiKit : public vdVoronoiKit {
public:
    enum class Outcome { succeed, abort };
    struct Script {
        int restarts = 0;
        Outcome outcome = Outcome::succeed;
        int stepsPerRestart = 0; // progress steps before each restart
    };

    void SetScript(const Script& script) { m_script = script; }
    int ComputeCalls() const { return m_calls; }

    void ComputeVD() override;

private:
    Script m_script;
    int m_calls = 0;
};
