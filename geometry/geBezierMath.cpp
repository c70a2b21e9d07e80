#include "geometry/geBezierMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

gePoint2 geBezierDeCasteljau(const gePoint2* ctrl, int degree, double t, gePoint2* left, gePoint2* right)
{
    constexpr int maxDegree = 5;
    if (degree < 0 || degree > maxDegree)
        return {};
    gePoint2 level[maxDegree + 1];
    std::copy(ctrl, ctrl + degree + 1, level);
    for (int k = 0;; ++k) {
        const int n = degree - k;  // last index of this level
        if (left)
            left[k] = level[0];
        if (right)
            right[degree - k] = level[n];
        if (n == 0)
            break;
        for (int i = 0; i < n; ++i)
            level[i] = level[i] * (1.0 - t) + level[i + 1] * t;
    }
    return level[0];
}

gePoint2 geBezierPoint(double t, const gePoint2 ctrl[4])
{
    return geBezierDeCasteljau(ctrl, 3, std::clamp(t, 0.0, 1.0));
}

void geBezierSplit(const gePoint2 ctrl[4], double t, gePoint2 left[4], gePoint2 right[4])
{
    geBezierDeCasteljau(ctrl, 3, t, left, right);
}

namespace {
constexpr int kDegree = 5;
constexpr int kMaxDepth = 64;
const double kEpsilon = std::ldexp(1.0, -65);

// Control points of f(t) = (B(t) - p) . B'(t) in Bernstein form: x is the abscissa k/5, y the value.
void ToBezierForm(const gePoint2& p, const gePoint2 v[4], gePoint2 w[kDegree + 1])
{
    static const double z[3][4] = {{1.0, 0.6, 0.3, 0.1}, {0.4, 0.6, 0.6, 0.4}, {0.1, 0.3, 0.6, 1.0}};
    gePoint2 c[4], d[3];
    for (int i = 0; i < 4; ++i)
        c[i] = v[i] - p;
    for (int j = 0; j < 3; ++j)
        d[j] = (v[j + 1] - v[j]) * 3.0;
    for (int k = 0; k <= kDegree; ++k)
        w[k] = {static_cast<double>(k) / kDegree, 0.0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            w[i + j].y += d[j].Dot(c[i]) * z[j][i];
}

int SignChanges(const gePoint2 w[kDegree + 1])
{
    int changes = 0;
    bool negative = w[0].y < 0.0;
    for (int i = 1; i <= kDegree; ++i) {
        const bool n = w[i].y < 0.0;
        if (n != negative)
            ++changes;
        negative = n;
    }
    return changes;
}

// Whether the band of the inner control points around the chord, seen on the t axis, is narrower than
// the epsilon.
bool FlatEnough(const gePoint2 w[kDegree + 1])
{
    const double a = w[0].y - w[kDegree].y;
    const double b = w[kDegree].x - w[0].x;
    const double c = w[0].x * w[kDegree].y - w[kDegree].x * w[0].y;
    double above = 0.0, below = 0.0;
    for (int i = 1; i < kDegree; ++i) {
        const double value = a * w[i].x + b * w[i].y + c;
        above = std::max(above, value);
        below = std::min(below, value);
    }
    // Where the lines a x + b y + c = above (and = below) cross y = 0.
    const double i1 = -(c - above) / a;
    const double i2 = -(c - below) / a;
    return std::fabs(i1 - i2) < kEpsilon;
}

double ChordRoot(const gePoint2 w[kDegree + 1])
{
    const gePoint2& f = w[0];
    const gePoint2& l = w[kDegree];
    return f.x - f.y * (l.x - f.x) / (l.y - f.y);
}

void FindRoots(const gePoint2 w[kDegree + 1], int depth, std::vector<double>& roots)
{
    const int changes = SignChanges(w);
    if (changes == 0)
        return;
    // Past the depth limit the interval is a few ulps wide; taking its middle also ends the search
    // where a multiple root keeps several sign changes alive forever.
    if (depth >= kMaxDepth) {
        roots.push_back((w[0].x + w[kDegree].x) / 2.0);
        return;
    }
    if (changes == 1) {
        if (FlatEnough(w)) {
            roots.push_back(ChordRoot(w));
            return;
        }
    }
    gePoint2 left[kDegree + 1], right[kDegree + 1];
    geBezierDeCasteljau(w, kDegree, 0.5, left, right);
    FindRoots(left, depth + 1, roots);
    FindRoots(right, depth + 1, roots);
}
}  // namespace

gePoint2 geBezierNearestPoint(const gePoint2& p, const gePoint2 ctrl[4], double& t)
{
    gePoint2 w[kDegree + 1];
    ToBezierForm(p, ctrl, w);
    std::vector<double> candidates{0.0};
    FindRoots(w, 0, candidates);
    candidates.push_back(1.0);

    double bestT = 0.0;
    gePoint2 best = geBezierPoint(0.0, ctrl);
    double bestDist = (best - p).LengthSquared();
    for (double c : candidates) {
        const gePoint2 q = geBezierPoint(c, ctrl);
        const double dist = (q - p).LengthSquared();
        if (dist < bestDist) {
            bestDist = dist;
            bestT = c;
            best = q;
        }
    }
    t = bestT;
    return best;
}
