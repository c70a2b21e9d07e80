#include "import/reader/dxfFitSpline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Solves a[i] x[i-1] + b[i] x[i] + c[i] x[i+1] = r[i] for i in [0, n); a[0] and c[n-1] are not
// used. The systems here are diagonally dominant, so no pivoting is needed.
template <typename T>
std::vector<T> SolveTridiagonal(const std::vector<double>& a, std::vector<double> b, const std::vector<double>& c,
                                std::vector<T> r)
{
    const std::size_t n = b.size();
    for (std::size_t i = 1; i < n; ++i) {
        const double w = a[i] / b[i - 1];
        b[i] -= w * c[i - 1];
        r[i] -= r[i - 1] * w;
    }
    std::vector<T> x(n);
    x[n - 1] = r[n - 1] / b[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) x[i] = (r[i] - x[i + 1] * c[i]) / b[i];
    return x;
}

// The same with the rows wrapping round: a[0] multiplies x[n-1] and c[n-1] multiplies x[0]
// (Sherman-Morrison on the plain solver; n of at least 3).
std::vector<gePoint3> SolveCyclic(const std::vector<double>& a, const std::vector<double>& b,
                                  const std::vector<double>& c, const std::vector<gePoint3>& r)
{
    const std::size_t n = b.size();
    const double corner = c[n - 1], top = a[0];
    const double gamma = -b[0];
    std::vector<double> bb = b;
    bb[0] -= gamma;
    bb[n - 1] -= corner * top / gamma;
    std::vector<gePoint3> x = SolveTridiagonal(a, bb, c, r);
    std::vector<double> u(n, 0.0);
    u[0] = gamma;
    u[n - 1] = corner;
    const std::vector<double> z = SolveTridiagonal(a, bb, c, u);
    const gePoint3 factor = (x[0] + x[n - 1] * (top / gamma)) / (1.0 + z[0] + top * z[n - 1] / gamma);
    for (std::size_t i = 0; i < n; ++i) x[i] -= factor * z[i];
    return x;
}

bool Same(const gePoint3& p, const gePoint3& q)
{
    const double scale = std::max({1.0, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return (p - q).Length() <= 1e-12 * scale;
}

// The end tangents CAD programs give a fit-point spline that stores none: Akima's five-point
// estimate, which weighs the chords next to an end by how sharply the chords beyond them turn,
// the chords before the first point and after the last extended by reflection. Null when the
// points give no direction (they all lie on one spot).
std::pair<std::optional<gePoint3>, std::optional<gePoint3>> EstimatedEndTangents(const std::vector<gePoint3>& p)
{
    const std::size_t n = p.size();
    // chord(k) is p[k] - p[k-1] for k from 1 to n-1, continued linearly on both sides.
    std::vector<gePoint3> q(n + 3);  // q[k + 1] holds chord k, for k from -1 to n+1
    auto chord = [&](int k) -> gePoint3& { return q[static_cast<std::size_t>(k + 1)]; };
    const int last = static_cast<int>(n) - 1;
    for (int k = 1; k <= last; ++k) chord(k) = p[static_cast<std::size_t>(k)] - p[static_cast<std::size_t>(k - 1)];
    chord(0) = chord(1) * 2.0 - chord(2);
    chord(last + 1) = chord(last) * 2.0 - chord(last - 1);
    chord(last + 2) = chord(last + 1) * 2.0 - chord(last);
    chord(-1) = chord(0) * 2.0 - chord(1);
    auto at = [&](int k) -> std::optional<gePoint3> {
        const double before = gePoint3::Cross(chord(k - 1), chord(k)).Length();
        const double after = gePoint3::Cross(chord(k + 1), chord(k + 2)).Length();
        // Straight on both sides: the two chords count alike.
        const double alpha = before + after > 0 ? before / (before + after) : 0.5;
        const gePoint3 t = chord(k) * (1.0 - alpha) + chord(k + 1) * alpha;
        if (!(t.Length() > 0)) return std::nullopt;
        return t;
    };
    return {at(0), at(last)};
}

}  // namespace

std::vector<dxfFitSpline::Piece> dxfFitSpline::Pieces(std::vector<gePoint3> fit, bool closed,
                                                      const std::optional<gePoint3>& startTangent,
                                                      const std::optional<gePoint3>& endTangent)
{
    std::vector<gePoint3> q;
    q.reserve(fit.size());
    for (const gePoint3& p : fit)
        if (q.empty() || !Same(p, q.back())) q.push_back(p);
    if (closed && q.size() > 1 && Same(q.back(), q.front())) q.pop_back();
    // Two points cannot make a smooth loop: run through them open.
    if (q.size() < 3) closed = false;
    if (q.size() < 2) return {};

    // Derivatives D[i] at the points: the spline is C2 where pieces meet, and each end is clamped
    // to its tangent or natural.
    const std::size_t m = q.size();
    const std::size_t segments = closed ? m : m - 1;
    std::vector<double> h(segments);
    std::vector<gePoint3> chord(segments);  // unit direction of each chord
    for (std::size_t i = 0; i < segments; ++i) {
        const gePoint3 d = q[(i + 1) % m] - q[i];
        h[i] = d.Length();
        chord[i] = d / h[i];
    }
    auto unit = [](const gePoint3& t) { return t / t.Length(); };
    // An open spline's missing end tangent is estimated from the points near that end, as CAD
    // programs do; two points make a straight piece either way.
    std::optional<gePoint3> startDirection = startTangent, endDirection = endTangent;
    if (!closed && m >= 3 && (!startDirection || !endDirection)) {
        const auto [first, last] = EstimatedEndTangents(q);
        if (!startDirection) startDirection = first;
        if (!endDirection) endDirection = last;
    }
    std::vector<double> a(m, 0.0), b(m, 0.0), c(m, 0.0);
    std::vector<gePoint3> r(m);
    for (std::size_t i = 0; i < m; ++i) {
        if (!closed && i == 0) {
            if (startDirection) {
                b[i] = 1;
                r[i] = unit(*startDirection);
            } else {
                b[i] = 2;
                c[i] = 1;
                r[i] = chord[0] * 3.0;
            }
        } else if (!closed && i == m - 1) {
            if (endDirection) {
                b[i] = 1;
                r[i] = unit(*endDirection);
            } else {
                a[i] = 1;
                b[i] = 2;
                r[i] = chord[m - 2] * 3.0;
            }
        } else {
            const std::size_t before = (i + m - 1) % m;
            const double hp = h[before], hn = h[i];
            a[i] = hn;
            b[i] = 2 * (hp + hn);
            c[i] = hp;
            r[i] = (chord[before] * hn + chord[i] * hp) * 3.0;
        }
    }
    const std::vector<gePoint3> d = closed ? SolveCyclic(a, b, c, r) : SolveTridiagonal(a, b, c, r);

    std::vector<Piece> pieces(segments);
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t j = (i + 1) % m;
        pieces[i] = {q[i], q[i] + d[i] * (h[i] / 3), q[j] - d[j] * (h[i] / 3), q[j]};
    }
    return pieces;
}

gePoint3 dxfFitSpline::PointAt(const Piece& p, double u)
{
    const double v = 1 - u;
    return p[0] * (v * v * v) + p[1] * (3 * v * v * u) + p[2] * (3 * v * u * u) + p[3] * (u * u * u);
}
