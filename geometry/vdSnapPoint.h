// A point that the drawing layer's snapping attracts the cursor to.
#pragma once
#include "geometry/gePoint2.h"

enum vdSnapPointType {
    vdSnapNone = 0,
    vdSnapStart = 1,     // a span's start, or the end of an open contour
    vdSnapMiddle = 2,    // a span's middle point
    vdSnapCentre = 3,    // an arc's centre
    vdSnapCentroid = 4,  // the contour's centroid
};

struct vdSnapPoint {
    int type = vdSnapNone;
    gePoint2 pt;
};
