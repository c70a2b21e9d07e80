#include "externallibs/powerapx/src/voronoi_side.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "externallibs/powerapx/src/apx_assert.h"
#include "externallibs/powerapx/src/apx_curveset.h"
#include "externallibs/powerapx/src/curve_approximation.h"

namespace voronoi_side_test {

using namespace apx;

namespace {
constexpr double kPi = 3.14159265358979323846;

std::vector<Pt> Circle(Pt c, double r, int n, bool ccw = true) {
    std::vector<Pt> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * kPi * k / n * (ccw ? 1 : -1);
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

std::vector<Pt> Rect(double x0, double y0, double x1, double y1, bool ccw = true) {
    std::vector<Pt> p{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!ccw) std::swap(p[1], p[3]);
    return p;
}

double SegDist(Pt p, Pt a, Pt b) {
    const Pt ab = b - a;
    const double l2 = Len2(ab);
    const double t = l2 > 0 ? std::clamp(Dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return Len(p - (a + t * ab));
}

// Signed distance to a closed polygon: positive on the left of its direction (inside of a
// counter-clockwise one).
double SignedDist(Pt p, const std::vector<Pt>& poly) {
    double best = 1e300;
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        best = std::min(best, SegDist(p, poly[j], poly[i]));
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    }
    double area = 0;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) area += Cross(poly[j], poly[i]);
    return (inside == (area > 0)) ? best : -best;
}

// Samples of every fitted element, per curve.
struct Sampler : OutputHandler {
    std::vector<std::vector<Pt>> curves;
    std::vector<int> elements;
    void BeginCurve(int n, double, double) override {
        curves.emplace_back();
        elements.push_back(n);
    }
    void Line(double x1, double y1, double x2, double y2) override {
        for (int k = 0; k <= 10; ++k) curves.back().push_back({x1 + (x2 - x1) * k / 10, y1 + (y2 - y1) * k / 10});
    }
    void Arc(double sx, double sy, double ex, double ey, double cx, double cy, bool ccw) override {
        const double r = std::hypot(sx - cx, sy - cy);
        const double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx);
        double d = a1 - a0;
        if (ccw && d < 0) d += 2 * kPi;
        if (!ccw && d > 0) d -= 2 * kPi;
        for (int k = 0; k <= 20; ++k)
            curves.back().push_back({cx + r * std::cos(a0 + d * k / 20), cy + r * std::sin(a0 + d * k / 20)});
    }
    void Cubic(double sx, double sy, double ax, double ay, double bx, double by, double ex, double ey) override {
        for (int k = 0; k <= 20; ++k) {
            const double t = k / 20.0, s = 1 - t;
            curves.back().push_back({s * s * s * sx + 3 * s * s * t * ax + 3 * s * t * t * bx + t * t * t * ex,
                                     s * s * s * sy + 3 * s * s * t * ay + 3 * s * t * t * by + t * t * t * ey});
        }
    }
};

void Feed(CurveApproximation& a, const std::vector<Pt>& pts, bool closed) {
    a.BeginCurve(closed);
    for (Pt p : pts) a.AddVertex(p.x, p.y);
}

// Collects the assertion reports of a scope.
struct Assertions {
    std::vector<AssertionReport> reports;
    AssertionReceiver previous;
    Assertions() {
        previous = SetAssertionReceiver([this](const AssertionReport& r) { reports.push_back(r); });
    }
    ~Assertions() { SetAssertionReceiver(previous); }
};

TEST(VoronoiSide, CircleCrossing) {
    struct Case {
        Pt p, q, c;
        double r;
        Pt want;
    } cases[] = {
        {{0, 0}, {4, 0}, {2, 1}, std::sqrt(2.0), {1, 0}},  // the nearer of the two crossings
        {{4, 0}, {0, 0}, {2, 1}, std::sqrt(2.0), {3, 0}},  // from the other end
        {{1.5, 0}, {4, 0}, {2, 1}, std::sqrt(2.0), {3, 0}},  // the first root lies before the segment
        {{0, 0}, {4, 0}, {1, 0}, 2.0, {3, 0}},             // centre on the line: towards the farther end
        {{0, 0}, {4, 0}, {3, 0}, 2.0, {1, 0}},
    };
    for (const Case& c : cases) {
        const Pt k = CircleCrossing(c.p, c.q, c.c, c.r);
        EXPECT_NEAR(k.x, c.want.x, 1e-12);
        EXPECT_NEAR(k.y, c.want.y, 1e-12);
    }
}


Pt World(const CurveApproximation& a, Pt p) { return {p.x / a.Scale() + a.Offset().x, p.y / a.Scale() + a.Offset().y}; }

double PolylineDist(Pt p, const std::vector<Pt>& line) {
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, SegDist(p, line[i], line[i + 1]));
    return best;
}

std::vector<Pt> Wave() {
    std::vector<Pt> wave;
    for (int k = 0; k <= 100; ++k) wave.push_back({k * 0.1, std::sin(k / 10.0)});
    return wave;
}

// Every curve fitted in either mode stays inside its band: within the tolerance on each side. An
// open curve keeps its ends.
TEST(VoronoiSide, CurvesFittedInBothModesStayInsideTheirBands) {
    struct Shape {
        const char* name;
        bool closed;
        std::vector<std::vector<Pt>> curves;
    };
    const Shape shapes[] = {
        {"circle", true, {Circle({0, 0}, 10, 90)}},
        {"square", true, {Rect(0, 0, 10, 10)}},
        {"ring", true, {Circle({0, 0}, 10, 120), Circle({0, 0}, 6, 80, false)}},
        {"narrow ring", true, {Circle({0, 0}, 10, 120), Circle({0, 0}, 9.7, 100, false)}},
        {"open wave", false, {Wave()}},
    };
    for (const Shape& shape : shapes)
        for (int kind : {1, 2, 4})
            for (bool voronoi : {false, true}) {
                SCOPED_TRACE(std::string(shape.name) + " kind " + std::to_string(kind) + (voronoi ? " voronoi" : " band"));
                const double tol = 0.2;
                CurveApproximation a;
                a.SetParameters(kind, tol, -tol, false, true, voronoi);
                a.SetEndConstraints(!shape.closed, !shape.closed);
                for (const auto& c : shape.curves) Feed(a, c, shape.closed);
                Sampler s;
                ASSERT_TRUE(a.Approximate(s));
                ASSERT_EQ(s.curves.size(), shape.curves.size());
                for (size_t i = 0; i < s.curves.size(); ++i) {
                    const auto& input = shape.curves[i];
                    double worst = 0;
                    for (Pt p : s.curves[i])
                        worst = std::max(worst, shape.closed ? std::fabs(SignedDist(p, input)) : PolylineDist(p, input));
                    EXPECT_LE(worst, tol * 1.001);
                    EXPECT_GT(s.elements[i], 0);
                    if (!shape.closed) {
                        EXPECT_LT(Len(s.curves[i].front() - input.front()), 1e-9);
                        EXPECT_LT(Len(s.curves[i].back() - input.back()), 1e-9);
                    }
                }
            }
}

// A band that lies wholly on one side of the curve (both widths of one sign), with and without the
// transition pass: the fitted curve keeps between the two widths.
TEST(VoronoiSide, BandsOnOneSideOfTheCurveKeepTheirDistance) {
    const auto circle = Circle({0, 0}, 10, 90);
    struct Case {
        double left, right;
        bool transitions;
    } cases[] = {{0.3, 0.1, false}, {-0.1, -0.3, false}, {0.3, 0.1, true}};
    for (const Case& c : cases)
        for (int kind : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message() << c.left << " " << c.right << " kind " << kind);
            CurveApproximation a;
            a.SetParameters(kind, c.left, c.right, c.transitions, true, true);
            Feed(a, circle, true);
            Sampler s;
            ASSERT_TRUE(a.Approximate(s));
            for (Pt p : s.curves[0]) {
                const double d = SignedDist(p, circle);
                EXPECT_GE(d, c.right - 1e-6);
                EXPECT_LE(d, c.left + 1e-6);
            }
        }
}

// An open curve's band in Voronoi mode is closed by caps at its ends; without fixed ends its end
// nodes sit in the middle of the band, with fixed ends on the curve.
TEST(VoronoiSide, AnOpenCurvesBandEndsInTheMiddleOfItsCaps) {
    const std::vector<Pt> line{{0, 0}, {5, 0}, {10, 1}};
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        CurveApproximation a;
        a.SetParameters(2, 0.4, fixed ? -0.2 : 0.0, false, true, true);
        a.SetEndConstraints(fixed, fixed);
        Feed(a, line, false);
        ASSERT_TRUE(a.Prepare());
        const auto& nodes = a.CurveSet()->curves[0]->m_anodes;
        ASSERT_GE(nodes.size(), 2u);
        const Pt first = World(a, nodes.front().pos), last = World(a, nodes.back().pos);
        const Pt wantFirst{0, fixed ? 0.0 : 0.2};
        const Pt n1 = Perp(Unit(Pt{5, 1}));
        const Pt wantLast = Pt{10, 1} + (fixed ? 0.0 : 0.2) * n1;
        EXPECT_LT(Len(first - wantFirst), 1e-6);
        EXPECT_LT(Len(last - wantLast), 1e-6);
    }
}

TEST(VoronoiSide, ASideOfWidthZeroIsTheCurveItself) {
    const auto square = Rect(0, 0, 10, 10);
    struct Case {
        double left, right;
    } cases[] = {{0.0, -0.5}, {0.5, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.left << " " << c.right);
        CurveApproximation a;
        a.SetParameters(2, c.left, c.right, false, true, true);
        Feed(a, square, true);
        ASSERT_TRUE(a.Prepare());
        const ApxCurve& curve = *a.CurveSet()->curves[0];
        const Boundary& zero = c.left == 0.0 ? curve.leftBoundary : curve.rightBoundary;
        const Boundary& wide = c.left == 0.0 ? curve.rightBoundary : curve.leftBoundary;
        ASSERT_FALSE(zero.empty());
        for (const BoundaryPiece& p : zero) {
            EXPECT_NEAR(SignedDist(World(a, p.start), square), 0.0, 1e-7);
            EXPECT_NEAR(SignedDist(World(a, p.end), square), 0.0, 1e-7);
        }
        // The other band edge keeps its distance, on its side.
        ASSERT_FALSE(wide.empty());
        const double want = c.left == 0.0 ? c.right : c.left;
        for (const BoundaryPiece& p : wide) EXPECT_NEAR(SignedDist(World(a, p.start), square), want, 0.01);
        // The band nodes lie inside the band.
        for (const BandNode& n : curve.m_anodes) {
            const double d = SignedDist(World(a, n.pos), square);
            EXPECT_GE(d, std::min(c.left, c.right) - 1e-7);
            EXPECT_LE(d, std::max(c.left, c.right) + 1e-7);
        }
    }
}

// A square ring whose gap of 2 is narrower than the two bands of 1.5: the walls down the middle
// of the gap split it, and each curve's band nodes stay on its own side.
TEST(VoronoiSide, NestedCurvesWithOverlappingBandsKeepTheirNodesApart) {
    const auto outer = Rect(0, 0, 10, 10), hole = Rect(2, 2, 8, 8, false);
    CurveApproximation a;
    a.SetParameters(2, 1.5, -1.5, false, true, true);
    Feed(a, outer, true);
    Feed(a, hole, true);
    ASSERT_TRUE(a.Prepare());
    const auto& curves = a.CurveSet()->curves;
    ASSERT_EQ(curves.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& own = i == 0 ? outer : hole;
        const auto& other = i == 0 ? hole : outer;
        ASSERT_GT(curves[i]->m_anodes.size(), 3u);
        for (const BandNode& n : curves[i]->m_anodes) {
            const Pt p = World(a, n.pos);
            EXPECT_LT(std::fabs(SignedDist(p, own)), std::fabs(SignedDist(p, other))) << i;
        }
        // The gap side of each band is the wall, as far from one curve as from the other, plus
        // (two-sided) the walls into the corners, which lie nearer to the curve's own side.
        const Boundary& gapSide = curves[i]->leftBoundary;
        ASSERT_FALSE(gapSide.empty());
        int middle = 0;
        for (const BoundaryPiece& p : gapSide)
            for (Pt q : {World(a, p.start), World(a, p.end)}) {
                const double dOwn = std::fabs(SignedDist(q, own)), dOther = std::fabs(SignedDist(q, other));
                if (std::fabs(dOwn - dOther) < 1e-6) ++middle;
                EXPECT_LE(dOwn, dOther + 1e-6);
                EXPECT_LE(dOwn, 1.5);
            }
        EXPECT_GT(middle, 0);
    }
}


std::unique_ptr<ApxCurve> Curve(const std::vector<Pt>& pts, bool closed) {
    auto c = std::make_unique<ApxCurve>(closed);
    for (Pt p : pts) c->AddVertex(p.x, p.y);
    return c;
}

// Unmarked inner nodes can form a cycle: around the gap of a ring narrower than the width, every
// node of the gap lies within it. The wall walk must still end, without walls and within budget.
TEST(VoronoiSide, TheWallWalkEndsOnACycleOfUnmarkedInnerNodes) {
    ApxCurveSet set;
    set.curves.push_back(Curve(Rect(0, 0, 1, 1), true));
    set.curves.push_back(Curve(Rect(0.2, 0.2, 0.8, 0.8, false), true));
    set.left = 0.15;
    set.right = -0.15;
    VoronoiState state;
    ASSERT_TRUE(ComputeInputDiagram(state, set));
    const vdVoronoiKit& kit = state.kit;
    int start = -1;
    for (int k = 0; k < kit.EdgeCount() && start < 0; ++k) {
        const VEdge e(&kit, k);
        const int n = e.getStartNode();
        if (e.getLeftSite().getCurveID() * e.getRightSite().getCurveID() == 2 && VNode(&kit, n).inputPoint() < 0 &&
            VNode(&kit, n).clearance() < 0.15)
            start = n;
    }
    ASSERT_GE(start, 0);
    SideOffsets side(state, set, 0.15, state.isolated[0]);
    EXPECT_FALSE(side.AddMedialWalls(-1, start, false));
    EXPECT_FALSE(side.Exhausted());
    EXPECT_TRUE(state.offsets.empty());
}

// The end of each side, found from the start of the curve's last segment. Where the space between
// a curve and its neighbour lies within the width all round, the border between them becomes band
// edge structure: every node of it, each as far from one curve as from the other, and only once.
// Where the space reaches beyond the width, nothing is recorded. A curve alone whose side lies
// wholly within the width gets its band collapsed to the node farthest from it, its side end.
TEST(VoronoiSide, SideEndsFollowTheBorderBetweenCurvesOrCollapseTheBand) {
    struct Case {
        const char* name;
        std::vector<std::vector<Pt>> shapes;
        double t;
        bool border;     // the whole border between the two curves is recorded
        bool collapses;  // the first curve's band collapses to a point
        Pt end;
    } cases[] = {
        {"ring, gap within the width", {Rect(0, 0, 10, 10), Rect(2, 2, 8, 8, false)}, 1.5, true, false, {}},
        {"ring, gap wider than the width", {Rect(0, 0, 10, 10), Rect(2, 2, 8, 8, false)}, 0.5, false, false, {}},
        {"ring, outside", {Rect(0, 0, 10, 10), Rect(2, 2, 8, 8, false)}, -1.5, false, false, {}},
        {"small square, inside", {Rect(0, 0, 1, 1)}, 1.0, false, true, {0.5, 0.5}},
        {"small square, outside", {Rect(0, 0, 1, 1)}, -1.0, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApxCurveSet set;
        for (const auto& s : c.shapes) set.curves.push_back(Curve(s, true));
        set.left = std::fabs(c.t);
        set.right = -std::fabs(c.t);
        VoronoiState state;
        ASSERT_TRUE(ComputeInputDiagram(state, set));
        auto& isolated = state.isolated[c.t > 0 ? 0 : 1];
        SideOffsets side(state, set, c.t, isolated);
        side.ComputeVoronoiOffsets();
        side.RecordLastSegments();
        state.candidates.clear();
        state.structure.clear();
        for (auto& curve : set.curves) side.FindOffsetEnd(*curve, curve->curveId);

        // Every node recorded once, as a candidate and as marked structure.
        const vdVoronoiKit& kit = state.kit;
        std::set<int> recorded;
        for (const NodeRecord& r : state.candidates) {
            EXPECT_EQ(r.elem, -1);
            EXPECT_TRUE(side.IsMarked(r.node));
            EXPECT_TRUE(recorded.insert(r.node).second);
            EXPECT_TRUE(std::any_of(state.structure.begin(), state.structure.end(), [&](const NodeRecord& s) { return s.node == r.node; }));
        }
        // The border: the ends of every edge between the two curves.
        std::set<int> border;
        for (int k = 0; c.border && k < kit.EdgeCount(); ++k) {
            const VEdge e(&kit, k);
            if (!e.isDeleted() && e.getLeftSite().getCurveID() * e.getRightSite().getCurveID() == 2) {
                border.insert(e.getStartNode());
                border.insert(e.getEndNode());
            }
        }
        for (int n : border) {
            const Pt p = VNode(&kit, n).getPoint();
            EXPECT_NEAR(std::fabs(SignedDist(p, c.shapes[0])), std::fabs(SignedDist(p, c.shapes[1])), 1e-9);
        }
        if (c.collapses) {
            ASSERT_EQ(isolated.size(), 1u);
            ASSERT_EQ(recorded.size(), 1u);
            EXPECT_LT(Len(VNode(&kit, *recorded.begin()).getPoint() - c.end), 1e-9);
            EXPECT_LT(Len(isolated[0].pos - c.end), 1e-9);
            EXPECT_EQ(isolated[0].curveId, 1);
            EXPECT_LT(Len(set.curves[0]->leftSideEnd - c.end), 1e-9);
        } else {
            EXPECT_TRUE(isolated.empty());
            EXPECT_EQ(recorded, border);
            if (c.border) {
                EXPECT_GE(border.size(), 12u);  // four sides and two arcs round each corner
            }
        }
    }
}

// The band pinched to a point where the right band edge touches the left one: the walk meets a
// node without clearance and the curve gets no band nodes; a dent that stops short leaves them.
TEST(VoronoiSide, ABandPinchedToNothingGivesNoNodes) {
    for (double dent : {1.0, 1.5}) {
        SCOPED_TRACE(dent);
        ApxCurveSet set;
        set.curves.push_back(Curve(Rect(-1.5, -1.5, 1.5, 1.5), true));
        set.left = 0.5;
        set.right = -0.5;
        VoronoiState state;
        auto chain = [&](const std::vector<Pt>& pts) {
            for (size_t i = 0; i < pts.size(); ++i) {
                OffsetElement el;
                el.start = pts[i];
                el.end = pts[(i + 1) % pts.size()];
                el.id1 = 1;
                state.offsets.push_back(el);
            }
        };
        chain(Rect(-1, -1, 1, 1));
        state.marker = state.offsets.size();
        chain({{-2, -2}, {2, -2}, {2, -0.5}, {dent, 0}, {2, 0.5}, {2, 2}, {-2, 2}});
        ASSERT_TRUE(ComputeBandDiagram(state, set));
        EXPECT_EQ(set.curves[0]->m_anodes.empty(), dent == 1.0);
        EXPECT_EQ(set.curves[0]->BuildVoronoiBand(state), dent != 1.0);
        // Without band nodes the curve cannot be fitted, and with it the run fails.
        EXPECT_EQ(set.curves[0]->Approximate(2, false, 1, 1, true), dent != 1.0);
    }
}

TEST(VoronoiSide, PruningDropsNodesOnTopOfANeighbourAndNearReversals) {
    auto chain = [](std::vector<Pt> pts) {
        BandNodeList nodes;
        for (Pt p : pts) nodes.push_back({p, {}});
        return nodes;
    };
    auto positions = [](const BandNodeList& nodes) {
        std::vector<Pt> v;
        for (const BandNode& n : nodes) v.push_back(n.pos);
        return v;
    };
    const double a3 = 3 * kPi / 180, a10 = 10 * kPi / 180;
    struct Case {
        const char* name;
        std::vector<Pt> in;
        size_t kept;
    } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4},
        {"node 1e-9 from its neighbour", {{0, 0}, {1, 0}, {1, 1e-9}, {1, 1}, {0, 1}}, 4},
        {"node 1e-7 from its neighbour", {{0, 0}, {1, 0}, {1, 1e-7}, {1, 1}, {0, 1}}, 5},
        // A spike at (2, 0.5) whose way back turns 3 degrees short of a full reversal...
        {"reversal within 4 degrees", {{0, 0}, {1, 0}, {1, 0.5}, {2, 0.5}, {2 - std::cos(a3), 0.5 + std::sin(a3)}, {0, 1}}, 5},
        // ... and one that turns 10 degrees short.
        {"reversal by 10 degrees", {{0, 0}, {1, 0}, {1, 0.5}, {2, 0.5}, {2 - std::cos(a10), 0.5 + std::sin(a10)}, {0, 1}}, 6},
    };
    for (const Case& c : cases) {
        auto nodes = chain(c.in);
        PruneBandNodes(nodes);
        EXPECT_EQ(nodes.size(), c.kept) << c.name;
        if (std::string(c.name) == "reversal within 4 degrees") {
            for (Pt p : positions(nodes)) EXPECT_FALSE(p == (Pt{2, 0.5}));
        }
    }
}

TEST(VoronoiSide, AccessorsReportBadIndicesThroughLiveAssertions) {
    Assertions reports;
    vdVoronoiKit kit;  // no diagram: every index is out of range
    EXPECT_EQ(VSite(&kit, 3, SEG).start().idx(), -1);
    EXPECT_EQ(VEdge(&kit, 0).getStartNode(), -1);
    EXPECT_EQ(VNode(&kit, 5).getEdge(), -1);
    ASSERT_EQ(reports.reports.size(), 3u);
    EXPECT_EQ(reports.reports[0].text, "InSegsList(m_idx)");
    EXPECT_EQ(reports.reports[1].text, "InEdgesList(m_edge)");
    EXPECT_EQ(reports.reports[2].text, "InNodesList(m_node)");
    EXPECT_NE(reports.reports[0].file.find("vroniwrapper"), std::string::npos);
    // A point site's start is itself; another kind has none.
    EXPECT_EQ(VSite(&kit, 7, PNT).start().idx(), 7);
    EXPECT_EQ(VSite(&kit, 7, 9).end().idx(), -1);
}

}  // namespace

// In a two-sided run the structure nodes also number the input points their unmarked
// surroundings reach, and the diagram's edges between those points and the band edges become
// walls that stop on the circle of the band width about each point. A one-sided run has none of
// them; every one of them lies within the width of the input.
TEST(VoronoiSide, TwoSidedRunsAddCircleWallsAboutInputPoints) {
    const std::vector<std::vector<Pt>> shapes{Rect(0, 0, 10, 10), Rect(2, 2, 8, 8, false)};
    auto run = [&](bool twoSided) {
        ApxCurveSet set;
        for (const auto& s : shapes) set.curves.push_back(Curve(s, true));
        set.left = 1.5;
        set.right = -1.5;
        set.twoSided = twoSided;
        VoronoiState state;
        EXPECT_TRUE(ComputeInputDiagram(state, set));
        EXPECT_TRUE(ComputeBandOffsets(state, set));
        return state.offsets;
    };
    const auto one = run(false), two = run(true);
    auto same = [](const OffsetElement& a, const OffsetElement& b) {
        return Len2(a.start - b.start) < 1e-20 && Len2(a.end - b.end) < 1e-20 && a.kind == b.kind;
    };
    int extra = 0, circleWalls = 0;
    for (const OffsetElement& el : two) {
        if (std::any_of(one.begin(), one.end(), [&](const OffsetElement& o) { return same(o, el); })) continue;
        ++extra;
        // A spoke from the band edge towards a corner (no second curve), or a wall along the
        // diagram inside one curve's corner; both stop on the circle of the width about the
        // corner, never beyond the width.
        EXPECT_EQ(el.kind, 0);
        ASSERT_GE(el.id1, 1);
        if (el.id2 == el.id1)
            ++circleWalls;
        else
            EXPECT_EQ(el.id2, -1);
        const auto& own = shapes[el.id1 - 1];
        EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](Pt v) { return std::fabs(Len(el.end - v) - 1.5) < 1e-9; }));
        for (Pt q : {el.start, el.end}) EXPECT_LE(std::fabs(SignedDist(q, own)), 1.5 + 1e-9);
    }
    EXPECT_EQ(two.size(), one.size() + static_cast<size_t>(extra));
    // The gap between the curves lies within the width: from its nodes the walls reach into the
    // outer curve's four corners.
    EXPECT_EQ(circleWalls, 4);
}

}  // namespace voronoi_side_test
