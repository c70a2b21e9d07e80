/*
 * Builds a circle object from its diameter and centre; a diameter that is zero, negative or NaN,
 * or an unset centre, gives null.
 */
#include "forms/CircleShapes.h"

#include "app/BramlexApp.h"
#include "drawing/vcCadContour.h"
#include "geometry/vdContour.h"

vcCadContour* CreateCircleObject(double diameter, const gePoint2& centre)
{
    if (!(diameter > 0.0) || centre.IsUnset())
        return nullptr;
    const double tolerance = GetBramlexApp().IsJobMetric() ? 0.001 : 0.00004;
    vdContour* circle = vdContour::CreateCircle(centre.x, centre.y, diameter / 2.0, tolerance, 0.0);
    return circle ? new vcCadContour(circle) : nullptr;
}
