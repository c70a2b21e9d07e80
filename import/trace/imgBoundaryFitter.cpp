#include "import/trace/imgBoundaryFitter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "import/trace/imgBoundary.h"
#include "import/trace/imgStraightRuns.h"
#include "util/utProgressBar.h"

namespace {
double g_cornerThreshold = 1.0;
constexpr double kOptimiseTolerance = 0.2;
constexpr double kCos179 = -0.999847695156;

int Mod(int a, int n)
{
    a %= n;
    return a < 0 ? a + n : a;
}

int Sign(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Whether b lies in the cyclic half-open range [a, c).
bool Cyclic(int a, int b, int c)
{
    if (a <= c)
        return a <= b && b < c;
    return a <= b || b < c;
}

double Cross(const gePoint2& a, const gePoint2& b)
{
    return a.x * b.y - a.y * b.x;
}

// (p1 - p0) x (p2 - p0)
double Para(const gePoint2& p0, const gePoint2& p1, const gePoint2& p2)
{
    return Cross(p1 - p0, p2 - p0);
}

// (p1 - p0) x (p3 - p2)
double CrossProd(const gePoint2& p0, const gePoint2& p1, const gePoint2& p2, const gePoint2& p3)
{
    return Cross(p1 - p0, p3 - p2);
}

// (p1 - p0) . (p2 - p0)
double InnerProd(const gePoint2& p0, const gePoint2& p1, const gePoint2& p2)
{
    return (p1 - p0).Dot(p2 - p0);
}

// (p1 - p0) . (p3 - p2)
double InnerProd4(const gePoint2& p0, const gePoint2& p1, const gePoint2& p2, const gePoint2& p3)
{
    return (p1 - p0).Dot(p3 - p2);
}

double Dist(const gePoint2& a, const gePoint2& b)
{
    return (b - a).Length();
}

gePoint2 Lerp(double t, const gePoint2& a, const gePoint2& b)
{
    return a + (b - a) * t;
}

gePoint2 Bezier(double t, const gePoint2& p0, const gePoint2& p1, const gePoint2& p2, const gePoint2& p3)
{
    const double s = 1 - t;
    return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * t * t * s) + p3 * (t * t * t);
}

// The parameter where the Bézier's tangent is parallel to q0q1, or -1 when there is none in [0, 1].
double Tangent(const gePoint2& p0, const gePoint2& p1, const gePoint2& p2, const gePoint2& p3, const gePoint2& q0,
               const gePoint2& q1)
{
    const double A = CrossProd(p0, p1, q0, q1);
    const double B = CrossProd(p1, p2, q0, q1);
    const double C = CrossProd(p2, p3, q0, q1);
    const double a = A - 2 * B + C;
    const double b = -2 * A + 2 * B;
    const double c = A;
    const double d = b * b - 4 * a * c;
    if (a == 0 || d < 0)
        return -1.0;
    const double s = std::sqrt(d);
    const double r1 = (-b + s) / (2 * a);
    const double r2 = (-b - s) / (2 * a);
    if (r1 >= 0 && r1 <= 1)
        return r1;
    if (r2 >= 0 && r2 <= 1)
        return r2;
    return -1.0;
}

// Counts steps of work; about every million asks the progress whether to go on. True once the fit
// is to stop.
bool Stop(imgPath& p, long steps)
{
    p.work += steps;
    if (p.progress && p.work >= (1L << 20)) {
        p.work = 0;
        if (!p.progress->Update())
            p.stopped = true;
    }
    return p.stopped;
}

gePoint2 Point(const imgPath& p, int i)
{
    return {static_cast<double>(p.px[static_cast<size_t>(i)]), static_cast<double>(p.py[static_cast<size_t>(i)])};
}

// Straight runs: for each point, the furthest point the boundary can reach from it along a
// straight line within a pixel, then the longest-run table derived from those pivots. A run ends
// before the step that would make it go all four ways, and at the first point that the line from
// its start cannot pass within a pixel of the points between (imgStraightRuns, which takes long
// straight stretches, level or slanted, in blocks). A point reaches no further than the point
// after it, which bounds each run.
void CalcLon(imgPath& p)
{
    const int n = p.n;
    // For each step of the chain taken twice over, the first step at or after it going each way;
    // a run from i may take the steps up to the one that would complete all four.
    std::vector<std::array<int, 4>> nextWay(2 * static_cast<size_t>(n) + 1, {4 * n, 4 * n, 4 * n, 4 * n});
    for (int s = 2 * n - 1; s >= 0; --s) {
        auto& next = nextWay[static_cast<size_t>(s)];
        next = nextWay[static_cast<size_t>(s) + 1];
        const int k = s % n, k1 = (s + 1) % n;
        const int dx = Sign(p.px[static_cast<size_t>(k1)] - p.px[static_cast<size_t>(k)]);
        const int dy = Sign(p.py[static_cast<size_t>(k1)] - p.py[static_cast<size_t>(k)]);
        if (dx != 0 || dy != 0)
            next[static_cast<size_t>((3 + 3 * dx + dy) / 2)] = s;
    }
    imgStraightRuns runs(p.px, p.py);
    std::vector<int> pivot(static_cast<size_t>(n));
    for (int i = n - 1; i >= 0; --i) {
        // Steps ahead of i: at most the reach of the point after, and never round to i again.
        int reach = n - 1;
        if (i < n - 1) {
            reach = Mod(pivot[static_cast<size_t>(i + 1)] - i, n);
            if (reach == 0)
                reach = n;
            reach = std::min(reach, n - 1);
        }
        const auto& next = nextWay[static_cast<size_t>(i)];
        const int allWays = std::max(std::max(next[0], next[1]), std::max(next[2], next[3]));
        reach = std::min(reach, allWays - i);
        const long before = runs.Work();
        pivot[static_cast<size_t>(i)] = Mod(i + runs.Reach(i, reach), n);
        if (Stop(p, runs.Work() - before + 1))
            return;
    }

    p.lon.assign(static_cast<size_t>(n), 0);
    int j = pivot[static_cast<size_t>(n - 1)];
    p.lon[static_cast<size_t>(n - 1)] = j;
    for (int i = n - 2; i >= 0; --i) {
        if (Cyclic(i + 1, pivot[static_cast<size_t>(i)], j))
            j = pivot[static_cast<size_t>(i)];
        p.lon[static_cast<size_t>(i)] = j;
    }
    for (int i = n - 1; i >= 0 && Cyclic(Mod(i + 1, n), j, p.lon[static_cast<size_t>(i)]); --i)
        p.lon[static_cast<size_t>(i)] = j;
}

void CalcSums(imgPath& p)
{
    p.x0 = p.px[0];
    p.y0 = p.py[0];
    p.sums.assign(static_cast<size_t>(p.n) + 1, {});
    for (int i = 0; i < p.n; ++i) {
        const double x = p.px[static_cast<size_t>(i)] - p.x0;
        const double y = p.py[static_cast<size_t>(i)] - p.y0;
        const auto& s = p.sums[static_cast<size_t>(i)];
        p.sums[static_cast<size_t>(i) + 1] = {s.x + x, s.y + y, s.x2 + x * x, s.xy + x * y, s.y2 + y * y};
    }
}

// How far the points i..j lie from the straight edge i -> j (j may run up to n, wrapping).
double Penalty(const imgPath& p, int i, int j)
{
    const int n = p.n;
    const auto& S = p.sums;
    bool wraps = false;
    if (j >= n) {
        j -= n;
        wraps = true;
    }
    const auto& a = S[static_cast<size_t>(j) + 1];
    const auto& b = S[static_cast<size_t>(i)];
    const auto& full = S[static_cast<size_t>(n)];
    const double w = wraps ? 1.0 : 0.0;
    const double x = a.x - b.x + w * full.x;
    const double y = a.y - b.y + w * full.y;
    const double x2 = a.x2 - b.x2 + w * full.x2;
    const double xy = a.xy - b.xy + w * full.xy;
    const double y2 = a.y2 - b.y2 + w * full.y2;
    const double k = j + 1 - i + (wraps ? n : 0);
    const double px = (p.px[static_cast<size_t>(i)] + p.px[static_cast<size_t>(j)]) / 2.0 - p.px[0];
    const double py = (p.py[static_cast<size_t>(i)] + p.py[static_cast<size_t>(j)]) / 2.0 - p.py[0];
    const double ey = p.px[static_cast<size_t>(j)] - p.px[static_cast<size_t>(i)];
    const double ex = -(p.py[static_cast<size_t>(j)] - p.py[static_cast<size_t>(i)]);
    const double A = (x2 - 2 * x * px) / k + px * px;
    const double B = (xy - x * py - y * px) / k + px * py;
    const double C = (y2 - 2 * y * py) / k + py * py;
    const double s = ex * ex * A + 2 * ex * ey * B + ey * ey * C;
    return std::sqrt(std::max(0.0, s));
}

// The polygon with the fewest edges whose edges all follow straight runs, the least penalty among
// those. An edge may end at j from any point of the window of points whose runs reach j; the
// windows' starts never move back, so the fewest edges to each point follow in one pass, and the
// points needing the same number of edges lie side by side, in levels. Each point of a level
// takes its start from the level before; where the windows are short every start is tried, as
// the penalty asks. Along long straight runs (a line of pixels thousands long) trying every start
// would cost the square of the run: there the best start of each point is found by halving, as
// one that never lies before the best start of the point before it, which holds along a straight
// run and keeps the work to about n log n.
void BestPolygon(imgPath& p)
{
    const int n = p.n;
    std::vector<int> clip(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int c = Mod(p.lon[static_cast<size_t>(Mod(i - 1, n))] - 1, n);
        if (c == i)
            c = Mod(i + 1, n);
        clip[static_cast<size_t>(i)] = c < i ? n : c;
    }
    // The window of j is [lowest[j], j - 1]: it ends just after the last point whose run stops
    // short of j. That point is the furthest one whose clip is below j.
    std::vector<int> lastBelow(static_cast<size_t>(n) + 2, -1);
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<size_t>(clip[static_cast<size_t>(i)]);
        lastBelow[c] = std::max(lastBelow[c], i);
    }
    std::vector<int> lowest(static_cast<size_t>(n) + 1, 0);
    int furthest = -1;
    for (int j = 1; j <= n; ++j) {
        furthest = std::max(furthest, lastBelow[static_cast<size_t>(j) - 1]);
        lowest[static_cast<size_t>(j)] = std::min(furthest + 1, j - 1);
    }
    std::vector<int> len(static_cast<size_t>(n) + 1, 0);
    for (int j = 1; j <= n; ++j)
        len[static_cast<size_t>(j)] = len[static_cast<size_t>(lowest[static_cast<size_t>(j)])] + 1;

    std::vector<double> pen(static_cast<size_t>(n) + 1, 0.0);
    std::vector<int> prev(static_cast<size_t>(n) + 1, 0);
    // The best start of j among [from, to]: the least penalty, the later start on a tie.
    const auto bestStart = [&](int j, int from, int to) {
        double bestPen = -1.0;
        int best = to;
        for (int k = to; k >= from; --k) {
            const double value = pen[static_cast<size_t>(k)] + Penalty(p, k, j);
            if (bestPen < 0 || value < bestPen) {
                bestPen = value;
                best = k;
            }
        }
        pen[static_cast<size_t>(j)] = bestPen;
        prev[static_cast<size_t>(j)] = best;
        return best;
    };
    // A level's starts by halving: the middle point's start bounds those of the points on each side.
    const auto halve = [&](auto& self, int jFrom, int jTo, int kFrom, int kTo) -> void {
        if (jFrom > jTo)
            return;
        const int mid = jFrom + (jTo - jFrom) / 2;
        const int best = bestStart(mid, std::max(kFrom, lowest[static_cast<size_t>(mid)]), kTo);
        self(self, jFrom, mid - 1, kFrom, best);
        self(self, mid + 1, jTo, best, kTo);
    };
    // A level whose windows are this long or shorter on average is searched whole.
    constexpr long kWholeWindow = 256;
    for (int levelStart = 1, previousLevel = 0; levelStart <= n;) {
        const int level = len[static_cast<size_t>(levelStart)];
        int levelEnd = levelStart;
        while (levelEnd < n && len[static_cast<size_t>(levelEnd) + 1] == level)
            ++levelEnd;
        // The starts of this level's points: the previous level, [previousLevel, levelStart - 1].
        long work = 0;
        for (int j = levelStart; j <= levelEnd; ++j)
            work += levelStart - lowest[static_cast<size_t>(j)];
        if (work <= kWholeWindow * (levelEnd - levelStart + 1)) {
            for (int j = levelStart; j <= levelEnd; ++j)
                bestStart(j, lowest[static_cast<size_t>(j)], levelStart - 1);
        } else {
            halve(halve, levelStart, levelEnd, previousLevel, levelStart - 1);
        }
        previousLevel = levelStart;
        levelStart = levelEnd + 1;
    }
    p.polygon.clear();
    for (int i = n; i > 0;) {
        i = prev[static_cast<size_t>(i)];
        p.polygon.push_back(i);
    }
    std::reverse(p.polygon.begin(), p.polygon.end());
}

// Centre of gravity and principal direction of the points i..j (indices may wrap either way).
void PointSlope(const imgPath& p, int i, int j, gePoint2& ctr, gePoint2& dir)
{
    const int n = p.n;
    const auto& S = p.sums;
    int r = 0;
    while (j >= n) { j -= n; r += 1; }
    while (i >= n) { i -= n; r -= 1; }
    while (j < 0) { j += n; r -= 1; }
    while (i < 0) { i += n; r += 1; }
    const auto& a = S[static_cast<size_t>(j) + 1];
    const auto& b = S[static_cast<size_t>(i)];
    const auto& full = S[static_cast<size_t>(n)];
    const double x = a.x - b.x + r * full.x;
    const double y = a.y - b.y + r * full.y;
    const double x2 = a.x2 - b.x2 + r * full.x2;
    const double xy = a.xy - b.xy + r * full.xy;
    const double y2 = a.y2 - b.y2 + r * full.y2;
    const double k = j + 1 - i + r * n;
    ctr = {x / k, y / k};
    double A = (x2 - x * x / k) / k;
    const double B = (xy - x * y / k) / k;
    double C = (y2 - y * y / k) / k;
    const double lambda2 = (A + C + std::sqrt((A - C) * (A - C) + 4 * B * B)) / 2;
    A -= lambda2;
    C -= lambda2;
    double l = 0;
    if (std::fabs(A) >= std::fabs(C)) {
        l = std::sqrt(A * A + B * B);
        if (l != 0)
            dir = {-B / l, A / l};
    } else {
        l = std::sqrt(C * C + B * B);
        if (l != 0)
            dir = {-C / l, B / l};
    }
    if (l == 0)
        dir = {0, 0};
}

using Quad = double[3][3];

double QuadForm(const Quad& Q, const gePoint2& w)
{
    const double v[3] = {w.x, w.y, 1};
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sum += v[i] * Q[i][j] * v[j];
    return sum;
}

// Solves [a b; c d] (x, y) = (e, f) by elimination with partial pivoting; false when singular.
bool Solve2(double a, double b, double c, double d, double e, double f, gePoint2& out)
{
    if (std::fabs(c) > std::fabs(a)) {
        std::swap(a, c);
        std::swap(b, d);
        std::swap(e, f);
    }
    if (a == 0.0)
        return false;
    const double m = c / a;
    const double d2 = d - m * b;
    const double f2 = f - m * e;
    if (d2 == 0.0)
        return false;
    out.y = f2 / d2;
    out.x = (e - b * out.y) / a;
    return true;
}

// Moves each polygon vertex, within the pixel square about its boundary point, to where it lies
// closest to the best-fit lines of its two edges.
void AdjustVertices(imgPath& p)
{
    const int n = p.n;
    const int m = static_cast<int>(p.polygon.size());
    std::vector<gePoint2> ctr(static_cast<size_t>(m)), dir(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        int j = p.polygon[static_cast<size_t>(Mod(i + 1, m))];
        j = Mod(j - p.polygon[static_cast<size_t>(i)], n) + p.polygon[static_cast<size_t>(i)];
        PointSlope(p, p.polygon[static_cast<size_t>(i)], j, ctr[static_cast<size_t>(i)], dir[static_cast<size_t>(i)]);
    }
    std::vector<std::array<std::array<double, 3>, 3>> q(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        auto& Qi = q[static_cast<size_t>(i)];
        const gePoint2& d = dir[static_cast<size_t>(i)];
        const double len2 = d.x * d.x + d.y * d.y;
        for (auto& row : Qi)
            row.fill(0.0);
        if (len2 == 0.0)
            continue;
        const gePoint2& c = ctr[static_cast<size_t>(i)];
        const double v[3] = {d.y, -d.x, -(-d.x) * c.y - d.y * c.x};
        for (int l = 0; l < 3; ++l)
            for (int k = 0; k < 3; ++k)
                Qi[static_cast<size_t>(l)][static_cast<size_t>(k)] = v[l] * v[k] / len2;
    }

    p.curve.assign(static_cast<size_t>(m), {});
    for (int i = 0; i < m; ++i) {
        const int vi = p.polygon[static_cast<size_t>(i)];
        const gePoint2 s(p.px[static_cast<size_t>(vi)] - p.x0, p.py[static_cast<size_t>(vi)] - p.y0);
        const int j = Mod(i - 1, m);
        Quad Q;
        for (int l = 0; l < 3; ++l)
            for (int k = 0; k < 3; ++k)
                Q[l][k] = q[static_cast<size_t>(j)][static_cast<size_t>(l)][static_cast<size_t>(k)] +
                          q[static_cast<size_t>(i)][static_cast<size_t>(l)][static_cast<size_t>(k)];
        gePoint2 w;
        for (int tries = 0;; ++tries) {
            if (Solve2(Q[0][0], Q[0][1], Q[1][0], Q[1][1], -Q[0][2], -Q[1][2], w))
                break;
            if (tries > 2) {
                w = s;
                break;
            }
            // The lines are parallel: add an axis through the square's centre, orthogonal to them.
            double v[3];
            if (Q[0][0] > Q[1][1]) {
                v[0] = -Q[0][1];
                v[1] = Q[0][0];
            } else if (Q[1][1] != 0.0) {
                v[0] = -Q[1][1];
                v[1] = Q[1][0];
            } else {
                v[0] = 1;
                v[1] = 0;
            }
            const double d = v[0] * v[0] + v[1] * v[1];
            v[2] = -v[1] * s.y - v[0] * s.x;
            for (int l = 0; l < 3; ++l)
                for (int k = 0; k < 3; ++k)
                    Q[l][k] += v[l] * v[k] / d;
        }
        gePoint2 best = w;
        if (std::fabs(w.x - s.x) > 0.5 || std::fabs(w.y - s.y) > 0.5) {
            // Outside the square: the least value on its sides and corners.
            double min = QuadForm(Q, s);
            best = s;
            if (Q[0][0] != 0.0) {
                for (int z = 0; z < 2; ++z) {
                    gePoint2 c;
                    c.y = s.y - 0.5 + z;
                    c.x = -(Q[0][1] * c.y + Q[0][2]) / Q[0][0];
                    const double cand = QuadForm(Q, c);
                    if (std::fabs(c.x - s.x) <= 0.5 && cand < min) {
                        min = cand;
                        best = c;
                    }
                }
            }
            if (Q[1][1] != 0.0) {
                for (int z = 0; z < 2; ++z) {
                    gePoint2 c;
                    c.x = s.x - 0.5 + z;
                    c.y = -(Q[1][0] * c.x + Q[1][2]) / Q[1][1];
                    const double cand = QuadForm(Q, c);
                    if (std::fabs(c.y - s.y) <= 0.5 && cand < min) {
                        min = cand;
                        best = c;
                    }
                }
            }
            for (int l = 0; l < 2; ++l)
                for (int k = 0; k < 2; ++k) {
                    const gePoint2 c(s.x - 0.5 + l, s.y - 0.5 + k);
                    const double cand = QuadForm(Q, c);
                    if (cand < min) {
                        min = cand;
                        best = c;
                    }
                }
        }
        p.curve[static_cast<size_t>(i)].vertex = {best.x + p.x0, best.y + p.y0};
    }
}

// Corner analysis and smoothing: each vertex becomes a corner or a curve through the midpoints of
// its two edges.
void Smooth(imgPath& p)
{
    auto& c = p.curve;
    const int m = static_cast<int>(c.size());
    if (p.sign == '-')
        std::reverse(c.begin(), c.end());
    for (int i = 0; i < m; ++i) {
        const int j = Mod(i + 1, m), k = Mod(i + 2, m);
        const gePoint2 vi = c[static_cast<size_t>(i)].vertex;
        const gePoint2 vj = c[static_cast<size_t>(j)].vertex;
        const gePoint2 vk = c[static_cast<size_t>(k)].vertex;
        const gePoint2 p4 = Lerp(0.5, vk, vj);
        const double denom = std::fabs(vk.x - vi.x) + std::fabs(vk.y - vi.y);
        double alpha = 4.0 / 3.0;
        if (denom != 0.0) {
            const double dd = std::fabs(Para(vi, vj, vk)) / denom;
            alpha = (dd > 1 ? (1 - 1.0 / dd) : 0) / 0.75;
        }
        auto& seg = c[static_cast<size_t>(j)];
        seg.alpha0 = alpha;
        seg.beta = 0.5;
        if (alpha > p.cornerThreshold) {
            seg.tag = imgPath::kCorner;
            seg.c[1] = vj;
            seg.c[2] = p4;
            seg.alpha = alpha;
            continue;
        }
        alpha = std::clamp(alpha, 0.55, 1.0);
        seg.alpha = alpha;
        seg.c[0] = Lerp(0.5 + 0.5 * alpha, vi, vj);
        seg.c[1] = Lerp(0.5 + 0.5 * alpha, vk, vj);
        seg.c[2] = p4;
        seg.tag = imgPath::kCurve;
        if (Dist(Bezier(0.5, vi, seg.c[0], seg.c[1], p4), vj) > 3.0) {
            seg.tag = imgPath::kCorner;
            seg.c[1] = vj;
            seg.c[2] = p4;
        }
    }
    p.smoothed = true;
}

struct Opti {
    double pen = 0;
    gePoint2 c[2];
    double t = 0, s = 0, alpha = 0;
};

// Whether the curve segments i+1..j can be replaced by one Bézier; true when they cannot.
bool OptiPenalty(const imgPath& p, int i, int j, Opti& res, const std::vector<int>& convc,
                 const std::vector<double>& areac)
{
    const auto& c = p.curve;
    const int m = static_cast<int>(c.size());
    auto V = [&](int at) -> const gePoint2& { return c[static_cast<size_t>(Mod(at, m))].vertex; };
    auto C2 = [&](int at) -> const gePoint2& { return c[static_cast<size_t>(Mod(at, m))].c[2]; };
    if (i == j)
        return true;
    const int i1 = Mod(i + 1, m);
    const int conv = convc[static_cast<size_t>(i1)];
    if (conv == 0)
        return true;
    const double d = Dist(V(i), V(i1));
    for (int k = i1, k1; k != j; k = k1) {
        k1 = Mod(k + 1, m);
        const int k2 = Mod(k + 2, m);
        if (convc[static_cast<size_t>(k1)] != conv)
            return true;
        if (Sign(CrossProd(V(i), V(i1), V(k1), V(k2))) != conv)
            return true;
        if (InnerProd4(V(i), V(i1), V(k1), V(k2)) < d * Dist(V(k1), V(k2)) * kCos179)
            return true;
    }
    const gePoint2 p0 = C2(i);
    gePoint2 p1 = V(i + 1);
    gePoint2 p2 = V(j);
    const gePoint2 p3 = C2(j);

    double area = areac[static_cast<size_t>(j)] - areac[static_cast<size_t>(i)];
    area -= Para(V(0), C2(i), C2(j)) / 2;
    if (i >= j)
        area += areac[static_cast<size_t>(m)];

    const double A1 = Para(p0, p1, p2);
    const double A2 = Para(p0, p1, p3);
    const double A3 = Para(p0, p2, p3);
    const double A4 = A1 + A3 - A2;
    if (A2 == A1 || A3 == A4)
        return true;
    const double t = A3 / (A3 - A4);
    const double s = A2 / (A2 - A1);
    const double A = A2 * t / 2.0;
    if (A == 0.0)
        return true;
    const double R = area / A;
    const double root = 4 - R / 0.3;
    if (root < 0)
        return true;
    const double alpha = 2 - std::sqrt(root);
    res.c[0] = Lerp(t * alpha, p0, p1);
    res.c[1] = Lerp(s * alpha, p3, p2);
    res.alpha = alpha;
    res.t = t;
    res.s = s;
    p1 = res.c[0];
    p2 = res.c[1];
    res.pen = 0;

    for (int k = Mod(i + 1, m), k1; k != j; k = k1) {
        k1 = Mod(k + 1, m);
        const double tt = Tangent(p0, p1, p2, p3, V(k), V(k1));
        if (tt < -0.5)
            return true;
        const gePoint2 pt = Bezier(tt, p0, p1, p2, p3);
        const double dd = Dist(V(k), V(k1));
        if (dd == 0.0)
            return true;
        const double d1 = Para(V(k), V(k1), pt) / dd;
        if (std::fabs(d1) > p.optimiseTolerance)
            return true;
        if (InnerProd(V(k), V(k1), pt) < 0 || InnerProd(V(k1), V(k), pt) < 0)
            return true;
        res.pen += d1 * d1;
    }
    for (int k = i, k1; k != j; k = k1) {
        k1 = Mod(k + 1, m);
        const double tt = Tangent(p0, p1, p2, p3, C2(k), C2(k1));
        if (tt < -0.5)
            return true;
        const gePoint2 pt = Bezier(tt, p0, p1, p2, p3);
        const double dd = Dist(C2(k), C2(k1));
        if (dd == 0.0)
            return true;
        double d1 = Para(C2(k), C2(k1), pt) / dd;
        double d2 = Para(C2(k), C2(k1), V(k1)) / dd;
        d2 *= 0.75 * c[static_cast<size_t>(k1)].alpha;
        if (d2 < 0) {
            d1 = -d1;
            d2 = -d2;
        }
        if (d1 < d2 - p.optimiseTolerance)
            return true;
        if (d1 < d2)
            res.pen += (d1 - d2) * (d1 - d2);
    }
    return false;
}

// Joins runs of curve segments into single Béziers where they fit within the tolerance: fewest
// segments first, then the least penalty.
void OptimiseCurve(imgPath& p)
{
    const auto& c = p.curve;
    const int m = static_cast<int>(c.size());
    std::vector<int> convc(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        convc[static_cast<size_t>(i)] =
            c[static_cast<size_t>(i)].tag == imgPath::kCurve
                ? Sign(Para(c[static_cast<size_t>(Mod(i - 1, m))].vertex, c[static_cast<size_t>(i)].vertex,
                            c[static_cast<size_t>(Mod(i + 1, m))].vertex))
                : 0;
    }
    std::vector<double> areac(static_cast<size_t>(m) + 1, 0.0);
    double area = 0.0;
    const gePoint2 origin = c[0].vertex;
    for (int i = 0; i < m; ++i) {
        const int i1 = Mod(i + 1, m);
        const auto& s1 = c[static_cast<size_t>(i1)];
        if (s1.tag == imgPath::kCurve) {
            const double alpha = s1.alpha;
            area += 0.3 * alpha * (4 - alpha) * Para(c[static_cast<size_t>(i)].c[2], s1.vertex, s1.c[2]) / 2;
            area += Para(origin, c[static_cast<size_t>(i)].c[2], s1.c[2]) / 2;
        }
        areac[static_cast<size_t>(i) + 1] = area;
    }

    std::vector<int> pt(static_cast<size_t>(m) + 1, -1), len(static_cast<size_t>(m) + 1, 0);
    std::vector<double> pen(static_cast<size_t>(m) + 1, 0.0);
    std::vector<Opti> opt(static_cast<size_t>(m) + 1);
    for (int j = 1; j <= m; ++j) {
        pt[static_cast<size_t>(j)] = j - 1;
        pen[static_cast<size_t>(j)] = pen[static_cast<size_t>(j) - 1];
        len[static_cast<size_t>(j)] = len[static_cast<size_t>(j) - 1] + 1;
        if (Stop(p, 1))
            return;
        for (int i = j - 2; i >= 0; --i) {
            Opti o;
            const bool apart = OptiPenalty(p, i, Mod(j, m), o, convc, areac);
            p.work += j - i;
            if (apart)
                break;
            const auto ui = static_cast<size_t>(i), uj = static_cast<size_t>(j);
            if (len[uj] > len[ui] + 1 || (len[uj] == len[ui] + 1 && pen[uj] > pen[ui] + o.pen)) {
                pt[uj] = i;
                pen[uj] = pen[ui] + o.pen;
                len[uj] = len[ui] + 1;
                opt[uj] = o;
            }
        }
    }
    const int om = len[static_cast<size_t>(m)];
    p.optimised.assign(static_cast<size_t>(om), {});
    std::vector<double> s(static_cast<size_t>(om)), t(static_cast<size_t>(om));
    int j = m;
    for (int i = om - 1; i >= 0; --i) {
        auto& out = p.optimised[static_cast<size_t>(i)];
        const auto& src = c[static_cast<size_t>(Mod(j, m))];
        if (pt[static_cast<size_t>(j)] == j - 1) {
            out = src;
            s[static_cast<size_t>(i)] = t[static_cast<size_t>(i)] = 1.0;
        } else {
            const Opti& o = opt[static_cast<size_t>(j)];
            out.tag = imgPath::kCurve;
            out.c[0] = o.c[0];
            out.c[1] = o.c[1];
            out.c[2] = src.c[2];
            out.vertex = Lerp(o.s, src.c[2], src.vertex);
            out.alpha = out.alpha0 = o.alpha;
            s[static_cast<size_t>(i)] = o.s;
            t[static_cast<size_t>(i)] = o.t;
        }
        j = pt[static_cast<size_t>(j)];
    }
    for (int i = 0; i < om; ++i) {
        const int i1 = Mod(i + 1, om);
        p.optimised[static_cast<size_t>(i)].beta = s[static_cast<size_t>(i)] / (s[static_cast<size_t>(i)] + t[static_cast<size_t>(i1)]);
    }
}

gePoint2 SegmentEnd(const imgPath::Segment& seg)
{
    return seg.tag == imgPath::kCorner && seg.c[2] == seg.c[1] ? seg.c[1] : seg.c[2];
}

void AddSegments(vdContour& contour, const std::vector<imgPath::Segment>& segments, bool skipEqualCorner)
{
    contour.MoveTo(SegmentEnd(segments.back()));
    for (const auto& seg : segments) {
        if (seg.tag == imgPath::kCorner) {
            contour.LineTo(seg.c[1]);
            if (!skipEqualCorner || !(seg.c[2] == seg.c[1]))
                contour.LineTo(seg.c[2]);
        } else {
            contour.BezierTo(seg.c[2], seg.c[0], seg.c[1]);
        }
    }
}
}  // namespace

void SetTraceCornerThreshold(double value)
{
    g_cornerThreshold = std::clamp(value, 0.1, 5.0);
}

double GetTraceCornerThreshold()
{
    return g_cornerThreshold;
}

void MergeStraightTraceSpans(vdContour& contour)
{
    vdSpan* previous = nullptr;
    for (auto pos = contour.GetHeadPosition(); pos != contour.EndPosition();) {
        vdSpan* span = *pos;
        if (previous && previous->GetKind() == vdKindLine && span->GetKind() == vdKindLine) {
            const gePoint2 sum = previous->GetStartDirection(true) + span->GetStartDirection(true);
            const gePoint2 a = previous->GetStartXY(), joint = span->GetStartXY(), b = span->GetEndXY();
            const gePoint2 off = gePoint2::VectorToSegment(joint, a, b, false);
            if (sum.LengthSquared() > 3.9 && off.LengthSquared() < 0.16) {
                vdSpan* first = previous;
                ++pos;
                if (contour.MergeAdjacentSpans(first, span)) {
                    // The merged line is not compared with the next.
                    previous = nullptr;
                    continue;
                }
                previous = span;
                continue;
            }
        }
        previous = span;
        ++pos;
    }
}

std::unique_ptr<vdContour> PathToContour(const imgPath& path)
{
    if (path.n < 3)
        return nullptr;
    // A non-positive tolerance takes the job units' own.
    auto contour = std::make_unique<vdContour>(-1, 0.0);
    if (path.optimised.size() > 2) {
        AddSegments(*contour, path.optimised, false);
    } else if (path.smoothed && path.curve.size() > 2) {
        AddSegments(*contour, path.curve, true);
    } else {
        std::vector<int> indices = path.polygon;
        if (indices.size() <= 2) {
            indices.resize(static_cast<size_t>(path.n));
            for (int i = 0; i < path.n; ++i)
                indices[static_cast<size_t>(i)] = i;
        }
        contour->MoveTo(Point(path, indices.front()));
        for (size_t i = 1; i < indices.size(); ++i)
            contour->LineTo(Point(path, indices[i]));
    }
    if (!contour->IsClosed())
        contour->LineTo(contour->GetStartPoint());
    MergeStraightTraceSpans(*contour);
    return contour;
}

std::unique_ptr<vdContour> TraceBoundaryToContour(const imgBoundary& boundary, bool fitPolygon, bool adjustVertices,
                                                  bool smooth, bool optimise)
{
    return TraceBoundaryToContour(boundary, fitPolygon, adjustVertices, smooth, optimise, kOptimiseTolerance);
}

std::unique_ptr<vdContour> TraceBoundaryToContour(const imgBoundary& boundary, bool fitPolygon, bool adjustVertices,
                                                  bool smooth, bool optimise, double optimiseTolerance)
{
    return TraceBoundaryToContour(boundary, fitPolygon, adjustVertices, smooth, optimise, optimiseTolerance,
                                  g_cornerThreshold);
}

std::unique_ptr<vdContour> TraceBoundaryToContour(const imgBoundary& boundary, bool fitPolygon, bool adjustVertices,
                                                  bool smooth, bool optimise, double optimiseTolerance,
                                                  double cornerThreshold, utProgressBar* progress)
{
    const auto& pts = boundary.Points();
    if (pts.size() < 3)
        return nullptr;
    imgPath path;
    path.optimiseTolerance = optimiseTolerance > 0 ? optimiseTolerance : kOptimiseTolerance;
    path.cornerThreshold = std::clamp(cornerThreshold, 0.1, 5.0);
    path.progress = progress;
    path.n = static_cast<int>(pts.size());
    path.sign = boundary.IsHole() ? '-' : '+';
    path.px.reserve(pts.size());
    path.py.reserve(pts.size());
    for (const auto& pt : pts) {
        path.px.push_back(pt.x);
        path.py.push_back(pt.y);
    }
    if (fitPolygon) {
        CalcLon(path);
        if (path.stopped)
            return nullptr;
        CalcSums(path);
        BestPolygon(path);
        if (adjustVertices && path.polygon.size() > 2) {
            AdjustVertices(path);
            if (smooth) {
                Smooth(path);
                if (optimise)
                    OptimiseCurve(path);
                if (path.stopped)
                    return nullptr;
            }
        }
    }
    return PathToContour(path);
}
