// Joins open contours whose ends meet within a tolerance into longer ones, closes those that come back
// to their own start, and sorts the results into closed contours, open contours and single points.
// The offsetting collects its pieces here, and the join command of the drawing joins selected vectors.
#pragma once
#include <memory>
#include <vector>

#include "geometry/vdContourEnd.h"

class vdContour;
class vdContourGroup;
class veEntityGroup;

class vdContourRejoiner {
public:
    vdContourRejoiner();
    virtual ~vdContourRejoiner();
    vdContourRejoiner(const vdContourRejoiner&) = delete;
    vdContourRejoiner& operator=(const vdContourRejoiner&) = delete;

    // Takes the contour: a closed one (not a single point) waits with the results, anything else waits
    // to be joined. Refused (and left with the caller) when null or while a join runs.
    bool AddContour(vdContour* contour);
    // Joins the waiting contours whose ends meet within tol (at or below 0: the largest tolerance of
    // the waiting contours). With allowSameEnds a start may meet a start
    // (or an end an end) and one of the two is reversed; the UUIDs of the appended contours go into
    // group when one is given. False when the waiting contours have no extents, memory runs out or a
    // join fails; no contour is lost then: every one of them is still here for TakeResult.
    bool Rejoin(double tol, bool allowSameEnds, veEntityGroup* group, bool skipTangentCheck);
    // The closed contours followed by the open ones, owned by the caller; both lists start again empty.
    vdContourGroup* TakeResult();
    // The single points, or null when there are none; owned by the caller.
    vdContourGroup* TakePoints();

    int OpenCount() const;
    int ClosedCount() const;
    int PointCount() const;

private:
    // Everything the end records hold goes back into the groups: contours of closed records to the
    // closed group, all others to the open group.
    void HandBackContours();
    // Moves every open contour that closes within tol to the closed group and the single points to
    // the points group.
    void SortOpenContours(double tol, bool closeThem);

    std::unique_ptr<vdContourGroup> m_open;
    std::unique_ptr<vdContourGroup> m_closed;
    std::unique_ptr<vdContourGroup> m_points;
    std::vector<vdContourEnd> m_ends;
};
