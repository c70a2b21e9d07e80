/*
 * Narrows a segment's parameter interval to the part between two parallel faces.
 */
#include "geometry/geClip.h"

#include <cmath>

int geClipSlab(double p, double d, double lo, double hi, double epsilon, double& tIn, double& tOut)
{
    // Nearly parallel to the faces: the position alone decides, avoiding division by a tiny d.
    if (std::fabs(d) < epsilon)
        return (lo <= p && p <= hi) ? geClipNoChange : geClipMissed;
    // A negative d leaves through lo.
    const double tx = ((d < 0 ? lo : hi) - p) / d;
    if (tIn > tx)
        return geClipMissed;
    const double te = ((d < 0 ? hi : lo) - p) / d;
    if (te > tOut)
        return geClipMissed;
    if (tIn >= te && tOut <= tx)
        return geClipNoChange;
    if (tIn < te)
        tIn = te;
    if (tOut > tx)
        tOut = tx;
    return geClipNarrowed;
}
