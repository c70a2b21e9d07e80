// How far a straight line from each point of a closed chain of pixel corners can follow the chain.
// A point passes when the ray from the start towards it runs within one pixel (in each axis) of
// every point between them; the run ends at the first point that does not. Checking each point
// against those before it costs the square of a run's length, which a long slanted side (a
// staircase of thousands of steps) makes slow. A level or upright side is passed in one step, as
// the line passes the points between its ends when it passes both. The points ahead are also
// taken in aligned blocks: a block seen from the start lies within one quadrant (or on one
// half-axis), so each of its points bounds the ray by the same two corners of its square, and
// whether the block's points pass among themselves is a matter of where the start lies: inside a
// convex region made from the hulls of its halves. A block is passed whole when its points lie
// inside the bounds of those before it and the start inside its region; the bounds then move to
// the block's own extreme corners. Blocks of the same shape (a straight side repeats a few step
// patterns over and over) share their hull and regions, relative to their first point. The
// answer is the same as point by point, in about log-squared steps per start along a straight run.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class imgStraightRuns {
public:
    // A run goes point by point for this many points before it tries blocks: round a curve runs
    // are short, and a block's shape and regions cost more than the few points they would pass.
    static constexpr int kPointsFirst = 48;

    // The chain's corners; consecutive ones are a pixel apart (or equal), the last joins the first.
    imgStraightRuns(const std::vector<int>& px, const std::vector<int>& py, int pointsFirst = kPointsFirst);
    ~imgStraightRuns();
    imgStraightRuns(const imgStraightRuns&) = delete;
    imgStraightRuns& operator=(const imgStraightRuns&) = delete;

    // How many of the points after from, at most most of them (fewer than the chain's count),
    // pass one after the other, going round the chain past its end.
    int Reach(int from, int most);

    // Steps of work taken so far, for asking a progress now and then.
    long Work() const { return m_work; }

private:
    struct Vec {
        int64_t x = 0, y = 0;
    };
    // a * x + b * y + c >= 0 for the start (x, y).
    struct Line {
        int64_t a = 0, b = 0, c = 0;
    };
    struct Region;
    struct Shape;

    Vec At(int index) const { return m_points[static_cast<size_t>(index)]; }
    // The shape of the block of 2^level points from index << level.
    int GetShape(int level, int index);
    const Region& GetRegion(int shape, int side);
    bool PassBlock(int level, int index, Vec origin, Vec& c0, Vec& c1);
    bool PassPoint(int index, Vec origin, Vec& c0, Vec& c1) const;
    int PassSide(int from, int steps, Vec origin, Vec& c0, Vec& c1) const;

    int m_n = 0;
    int m_pointsFirst = kPointsFirst;
    std::vector<Vec> m_points;  // the chain twice over, relative to its lowest corner
    std::vector<int> m_side;  // the steps from each point on in one direction, level or upright
    Vec m_high;  // the highest corner, relative to the lowest
    bool m_blocks = true;  // false for a chain too wide for the regions' exact sums
    std::vector<std::vector<int>> m_levels;  // each block's shape, -1 until asked
    std::vector<std::unique_ptr<Shape>> m_shapes;
    std::map<std::vector<int64_t>, int> m_leafShapes;  // by the steps between the points
    std::map<std::array<int64_t, 4>, int> m_pairShapes;  // by the halves' shapes and offset
    long m_work = 0;
};
