/*
 * Asks the visible, snappable objects for their own snap point near the cursor and keeps the
 * closest, with the four public switches deciding which kinds of point they may offer.
 */
#include "drawing/vcGeomSnap.h"

#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "util/utProfile.h"

void vcGeomSnap::LoadSettings()
{
    const std::wstring section = L"vcGeomSnap";
    utGetProfileInt(section, L"vcGSM_Version", 1);
    snapObjectCentres = utGetProfileBool(section, L"vcGSM_SnapObjCentres", snapObjectCentres);
    snapEnds = utGetProfileBool(section, L"vcGSM_SnapEnds", snapEnds);
    snapMidPoints = utGetProfileBool(section, L"vcGSM_SnapMidPoints", snapMidPoints);
    snapArcCentres = utGetProfileBool(section, L"vcGSM_SnapArcCentres", snapArcCentres);
}

int vcGeomSnap::Snap(vcCadLayerManager* layers, const gePoint2& p, double tolerance, gePoint2& out) const
{
    if (!layers)
        return 0;
    int bestType = vdSnapNone;
    gePoint2 bestPoint;
    double bestDistance = 0.0;
    for (auto* layer : layers->GetLayers()) {
        if (!layer->IsVisible() || !layer->IsSnappable())
            continue;
        for (auto* object : layer->GetObjects()) {
            if (!object->TestState(vcStateVisible) || !object->TestState(vcStateSnappable))
                continue;
            vdSnapPoint answer;
            // A type outside start to centroid is passed over, because the returned code is
            // computed from the type.
            if (!object->GetSnapPoint(p, tolerance, snapEnds, snapMidPoints, snapArcCentres, snapObjectCentres,
                                      answer) ||
                answer.type < vdSnapStart || answer.type > vdSnapCentroid)
                continue;
            // Squared lengths rank like lengths without the root: 3 across and 4 up gives 25. On a
            // tie the object met first stays.
            const double d = (answer.pt - p).LengthSquared();
            if (bestType == vdSnapNone || d < bestDistance) {
                bestType = answer.type;
                bestPoint = answer.pt;
                bestDistance = d;
            }
        }
    }
    if (bestType == vdSnapNone)
        return 0;
    out = bestPoint;
    // Type 1 comes back as 6, type 4 as 9.
    return bestType + 5;
}
