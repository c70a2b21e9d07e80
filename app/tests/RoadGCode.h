// G-code as the shipped RS274/NGC post-processors write it, read back into moves for the
// first-job test: modal G0/G1/G2/G3 with X, Y, Z and incremental arc centres (G91.1), and the
// "(Toolpath NAME)" comment that starts each toolpath's moves.
#pragma once
#include <string>
#include <vector>

#include "geometry/gePoint2.h"

struct RoadMove {
    int g = 0;  // 0 rapid, 1 feed, 2 clockwise arc, 3 counter-clockwise arc
    double x0 = 0, y0 = 0, z0 = 0;  // where it starts
    double x = 0, y = 0, z = 0;     // where it ends
    double cx = 0, cy = 0;          // an arc's centre
    std::string toolpath;           // the toolpath whose moves these are
    int line = 0;

    bool IsArc() const { return g == 2 || g == 3; }
    gePoint2 Start() const { return {x0, y0}; }
    gePoint2 End() const { return {x, y}; }
    // A point half way along (an arc's middle on its circle).
    gePoint2 Middle() const;
};

// Every move of the text in order; error names the first line that could not be read.
std::vector<RoadMove> ReadRoadGCode(const std::string& text, std::string& error);
