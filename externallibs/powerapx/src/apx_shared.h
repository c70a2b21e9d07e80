// Small helpers several of the library's sources use. The build compiles a library's sources a
// few at a time as one unit (cmake/ZentuBatch.cmake), so each lives here once.
#pragma once

#include "externallibs/powerapx/src/apx_curve.h"

namespace apx {

inline constexpr double kPi = 3.14159265358979323846;

// Calls f with each vertex of the curve once, from its first, for open and closed curves alike.
template <class F>
void ForEachVertex(const ApxCurve& c, F f) {
    for (ApxVertex* v = c.First(); v; v = NextVertex(v)) {
        f(v);
        if (NextVertex(v) == c.First()) break;
    }
}

}  // namespace apx
