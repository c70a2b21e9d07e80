// The tour kit's own search: Lin-Kernighan improvement of an open path with fixed ends.
//
// The path is kept as a cycle closed by an edge from the last point back to the first that is
// never broken, so the usual cycle moves apply. Moves look only at candidate edges (the two
// nearest points in each quadrant): chains of 2-opt steps in the Lin-Kernighan manner, and Or-opt
// moves of runs of one to three points. The local optimum is then kicked: two neighbouring runs of
// the path swap places, the path is re-optimised around them, and the result is kept unless it is
// longer.
#pragma once
#include "geometry/mcTourKit.h"

class mcTourKitLinKernighan : public mcTourKit {
public:
    bool FindOpenPath(const std::vector<mcTourKitPoint>& points, int kicks, std::mt19937& random,
                      std::vector<int>& order) override;
};
