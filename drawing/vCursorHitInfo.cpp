/*
 * Keeps the distance squared, which saves a square root: cursor (3, 4) and hit (0, 0) give 25.
 */
#include "drawing/vCursorHitInfo.h"

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vCursorHitInfo, CObject, 1)

vCursorHitInfo::vCursorHitInfo(int k, vcCadObject* obj, const gePoint2& hit, const gePoint2& cursor)
    : kind(k), object(obj), hitPoint(hit), distanceSquared((cursor - hit).LengthSquared())
{
}
