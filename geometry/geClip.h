// Liang-Barsky slab clipping of a segment p + t*d on one axis, shared by geBox2 and geBox3.
#pragma once

enum geClipResult { geClipNoChange = 0, geClipMissed = 1, geClipNarrowed = 2 };

// p and d are the segment's coordinate and direction on this axis, lo and hi the slab; tIn and tOut the
// running entry and exit parameters, narrowed in place. Answers a geClipResult.
int geClipSlab(double p, double d, double lo, double hi, double epsilon, double& tIn, double& tOut);
