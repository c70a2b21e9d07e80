// Curves as arcs and lines: what a toolpath along the vectors cuts, instead of the chords of the
// curves' flattening.
#pragma once

class vdContourGroup;

// Replaces every Bezier span (with bezierOnly clear, every curve span that is no arc) of each
// contour of group by arcs and lines within tolerance (the contour's own when tolerance is 0 or
// less); lines and arcs stay as they are. False when a run of them could not be fitted (that
// contour keeps its spans).
bool vdReplaceBezierSpans(vdContourGroup& group, double tolerance, bool bezierOnly);
