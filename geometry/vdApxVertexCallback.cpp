/*
 * Passes flattened points to AddVertex, dropping a span's first point once started is set; without
 * a feed or approximation it returns false.
 */
#include "geometry/vdApxVertexCallback.h"

#include "externallibs/powerapx/src/curve_approximation.h"

bool vdApxVertexCallback(const gePoint3& point, int code, const vdSpan*, int, void* userData)
{
    auto* feed = static_cast<vdApxVertexFeed*>(userData);
    if (!feed || !feed->approximation)
        return false;
    if (code != vdFlattenFirst || !feed->started) {
        feed->approximation->AddVertex(point.x, point.y);
        feed->started = true;
    }
    return true;
}
