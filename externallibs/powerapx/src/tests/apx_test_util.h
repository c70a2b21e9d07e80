#pragma once
// Small builders shared by the curve approximation tests.

#include <initializer_list>
#include <memory>
#include <vector>

#include "externallibs/powerapx/src/apx_curve.h"

namespace apxtest {

// A preprocessed curve with tangents and band widths, ready for its band parts.
inline std::unique_ptr<apx::ApxCurve> MakeCurve(std::initializer_list<apx::Pt> pts, bool closed,
                                                double dl, double dr) {
    auto c = std::make_unique<apx::ApxCurve>(closed);
    for (auto p : pts) c->AddVertex(p.x, p.y);
    c->Preprocess();
    c->ComputeTangents();
    c->SetWidths(dl, dr);
    return c;
}

inline std::vector<apx::ApxVertex*> Vertices(const apx::ApxCurve& c) {
    std::vector<apx::ApxVertex*> v;
    for (apx::ApxVertex* x = c.First(); x; x = apx::NextVertex(x)) {
        v.push_back(x);
        if (apx::NextVertex(x) == c.First()) break;
    }
    return v;
}

inline bool Near(apx::Pt a, apx::Pt b, double eps = 1e-9) { return apx::Len(a - b) < eps; }

}  // namespace apxtest
