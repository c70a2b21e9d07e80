// Puts the curves back into contours that came out of the polygon clipper. The clipper returns straight
// edges only; wherever a result contour follows the flattening of an arc or Bezier span of the clipping
// input, the run of edges is replaced by that span again (or the part of it the result keeps).
//
// The table lists both ends of every span of the input, keyed by the squared distance of the end from a
// point beyond the input's extents, so that the span starting (or ending) at a given point is found by
// a binary search.
//
// A run that keeps only part of an arc keeps the arc's centre; where the result goes on along a straight
// edge, the cut lies where that edge's line meets the circle, so neither the arc nor the edge is bent
// by the chord the clipper cut.
#pragma once
#include <vector>

#include "geometry/gePoint2.h"

class vdContour;
class vdContourGroup;
class vdSpan;

class vdSpanEndTable {
public:
    // The table over the input of the clipping; the group is deleted with the table when owning is set.
    vdSpanEndTable(vdContourGroup* reference, bool owning);
    ~vdSpanEndTable();
    vdSpanEndTable(const vdSpanEndTable&) = delete;
    vdSpanEndTable& operator=(const vdSpanEndTable&) = delete;

    // A new contour (owned by the caller) with the curves restored; null when the table is empty, the
    // contour is null or empty, or tol is 0 or less. tol must be the tolerance the input was flattened at.
    vdContour* RestoreCurves(const vdContour* contour, double tol) const;

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        bool isStart;
        double key;
        const vdSpan* span;
    };

    double Key(const gePoint2& p) const { return (p - m_reference).LengthSquared(); }
    // The input span whose flattening starts with the edge line, or (reversed) ends with it reversed.
    // Its flattened points go to points, in the direction the edge runs.
    const vdSpan* FindReference(const vdSpan& line, double tol, std::vector<gePoint2>& points, bool& reversed) const;
    void RestorePass(vdContour& contour, double tol) const;

    vdContourGroup* m_group;
    bool m_owning;
    gePoint2 m_reference;
    std::vector<Entry> m_entries;
};
