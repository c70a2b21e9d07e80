// The simulation's redraw tracker: the tool's cuts into the simulation relief report where they
// changed it, and the tracker redraws those parts of the 3D view now and then. The simulation
// supplies the implementation; the tools only report to it.
#pragma once
#include "geometry/gePoint3.h"

class mcToolpathProgressMonitor {
public:
    virtual ~mcToolpathProgressMonitor() = default;
    // A cut at one tool position changed the relief within radius of it.
    virtual bool AddPoint(const gePoint3& position, float radius) = 0;
    // A level sweep changed the relief along the segment within radius of it.
    virtual bool AddSegment(const gePoint3& start, const gePoint3& end, float radius) = 0;
    // Redraws what is pending.
    virtual void Flush() = 0;
};
