// The tour kit: orders points into a short open path that starts at the first point and ends at
// the last one. The ordering code hands it plain points (the midpoints of what it orders) and a
// random source, and gets the visiting order back. Distances are those of the plane rounded to
// whole numbers, as the kit measures and compares them.
#pragma once
#include <random>
#include <vector>

struct mcTourKitPoint {
    double x = 0.0;
    double y = 0.0;
};

// The distance the kit works with: Euclidean in the plane, rounded to the nearest integer.
long long mcTourKitDistance(const mcTourKitPoint& a, const mcTourKitPoint& b);

// The length of an open path over the points in the given order, in the kit's distances.
long long mcTourKitPathLength(const std::vector<mcTourKitPoint>& points, const std::vector<int>& order);

class mcTourKit {
public:
    mcTourKit() = default;
    virtual ~mcTourKit();
    mcTourKit(const mcTourKit&) = delete;
    mcTourKit& operator=(const mcTourKit&) = delete;

    // Fills order with the numbers 0 ... N-1 of the points, starting with 0 and ending with N-1.
    // The kit starts from the points in number order and may perturb its result `kicks` times,
    // drawing every random choice from `random`, so one seed gives one order. False when it
    // cannot (no points, or no memory); order is then left empty.
    virtual bool FindOpenPath(const std::vector<mcTourKitPoint>& points, int kicks, std::mt19937& random,
                              std::vector<int>& order) = 0;

    // How many kicks the ordering code asks for on N points: one per ten points, but never fewer
    // than a hundred, as small inputs are cheap and deserve a harder search.
    static int DefaultKicks(int pointCount);
};
