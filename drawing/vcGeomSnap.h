// Which points of the drawing the geometry snap attracts the cursor to, and the snap itself.
#pragma once
#include "geometry/gePoint2.h"

class vcCadLayerManager;

class vcGeomSnap {
public:
    bool snapObjectCentres = true;
    bool snapEnds = true;
    bool snapMidPoints = true;
    bool snapArcCentres = true;

    // Reads the "vcGeomSnap" settings group, each value with the current one as default.
    void LoadSettings();
    // The nearest answer of the visible, snappable objects on visible, snappable layers: 6 end,
    // 7 mid point, 8 arc centre, 9 object centre, 0 none (out untouched).
    int Snap(vcCadLayerManager* layers, const gePoint2& p, double tolerance, gePoint2& out) const;
};
