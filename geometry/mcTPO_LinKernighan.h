// The tour orderer: one open path from the start point through the midpoints of all segments,
// found by the tour kit. The segment whose exit lies farthest from the start is always cut last,
// as the path's far end is fixed there.
#pragma once
#include "geometry/mcTPO_Base.h"

class mcTourKit;

struct mcTPO_LK_Node {
    mcTPO_Segment* m_segment = nullptr;
    double m_x = 0.0; // the midpoint of entry and exit
    double m_y = 0.0;
};

class mcTPO_LinKernighan : public mcTPO_Base {
public:
    // The seed the program orders with, so that one job always gives one machine file.
    static constexpr unsigned kSeed = 20061;

    // The kit is borrowed; none means the program's own Lin-Kernighan kit.
    explicit mcTPO_LinKernighan(unsigned seed = kSeed, mcTourKit* kit = nullptr);

    bool IsFailed() const override { return false; }
    bool AddSegment(mcTPO_Segment* segment) override;
    bool Optimise(const mcTPO_Point& start) override;
    bool GetOrderedSegments(std::vector<mcTPO_Segment*>& out) const override;
    mcTPO_Point GetFirstPoint() const override;
    mcTPO_Point GetLastPoint() const override;

private:
    unsigned m_seed;
    mcTourKit* m_kit;
    std::vector<mcTPO_LK_Node> m_nodes;
};
