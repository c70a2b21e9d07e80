#include "drawing/vcShapeBuilders.h"

#include "app/BramlexApp.h"
#include "drawing/vcCadContour.h"
#include "geometry/vdContour.h"

namespace {
double JobDefaultTolerance()
{
    return GetBramlexApp().IsJobMetric() ? 0.001 : 0.00004;
}
}  // namespace

vcCadContour* CreateCircleObject(double diameter, const gePoint2& centre)
{
    if (!(diameter > 0.0) || centre.IsUnset())
        return nullptr;
    vdContour* circle = vdContour::CreateCircle(centre.x, centre.y, diameter / 2.0, JobDefaultTolerance(), 0.0);
    return circle ? new vcCadContour(circle) : nullptr;
}
