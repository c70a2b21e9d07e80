// One hit-test request: the view worked in, the cursor in world units, the hit distance and what to
// look for. The first object that hits stores its result here; the query owns it.
#pragma once
#include <memory>

#include "drawing/vCursorHitInfo.h"
#include "geometry/gePoint2.h"

class vcCadView;

class vCursorHitQuery {
public:
    enum Mode { nodes = 1, anyPoint = 2 };

    vCursorHitQuery(vcCadView* view, const gePoint2& point, double tolerance, int mode)
        : view(view), point(point), tolerance(tolerance), toleranceSquared(tolerance * tolerance), mode(mode)
    {
    }

    vCursorHitInfo* GetResult() const { return m_result.get(); }
    // Takes the result (replacing an earlier one).
    void SetResult(vCursorHitInfo* result) { m_result.reset(result); }

    vcCadView* view;
    gePoint2 point;
    double tolerance;
    double toleranceSquared;
    int mode;

private:
    std::unique_ptr<vCursorHitInfo> m_result;
};
