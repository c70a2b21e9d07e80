// The DXF reader's last stage: entities with their block references into primitives for the sink.
#pragma once

#include "import/reader/dxfReadCollector.h"
#include "util/utNumberFormat.h"

namespace dxfRead {
// The reader's pieces keep internal linkage, as they had in one source.
namespace {

// Turns the collected entities into sink calls: Run walks the model space in order and Emit draws
// each entity, descending through Insert and back into Emit for block content with the transforms
// multiplied along the way. A transform that keeps circles round lets circles, arcs and bulged
// polylines through as such; any other has them cut into chords. Geometry is checked with Within
// before it reaches the sink, and that check names the entity Emit last noted in m_current. A
// refused entity goes through Fault, which ends a strict read but returns in a recover read, so
// the drawing code must leave the entity itself.
class Vectoriser {
public:
    Vectoriser(Collector& drawing, const Tally& tally, const std::map<std::string, dxfTextStyle>& styles,
               dxfGeometrySink& sink, const dxfReadOptions& options, std::vector<dxfAuditReport>& audit,
               std::size_t& count)
        : m_drawing(drawing), m_tally(tally), m_styles(styles), m_sink(sink), m_options(options), m_audit(audit),
          m_count(count)
    {
        // Only types that never become geometry are counted here; what blocks leave out is added
        // by Insert, once for each placed copy.
        for (const auto& [type, n] : tally.model)
            if (!IsTaken(type)) m_leftOut[type] += n;
    }

    // scale takes the drawing units into the job's.
    void Run(double scale)
    {
        // The unit scale is the outermost transform, so radii, elevations and block offsets below
        // are all in the job's units once transformed.
        const Xf root = Xf::Scale(scale, scale, scale);
        const std::size_t n = m_drawing.model.size();
        for (std::size_t i = 0; i < n; ++i) {
            // This stage reports the second half of the progress: with 200 entities, the 100th
            // index gives 0.5 + 0.5 * 0.5, or 75 percent.
            if (m_options.progress) Progress(m_options, 0.5 + 0.5 * static_cast<double>(i) / static_cast<double>(n));
            Emit(m_drawing.model[i], root, std::wstring(), 0);
            // Its lists are spent: the objects made next take their room on the heap rather
            // than fresh pages.
            m_drawing.model[i].Release();
        }
    }

    // What was left out by type, block content once per reference.
    const std::map<std::string, std::size_t>& LeftOut() const { return m_leftOut; }

private:
    // Returns only in a recover read, after noting the dropped entity in the audit. Callers must
    // therefore stop drawing the entity after the call.
    void Fault(const std::wstring& name, const std::wstring& value, const std::wstring& validation)
    {
        if (!m_options.recover) throw ReadFault{name};
        m_audit.push_back({true, name, value, validation, L"entity dropped"});
    }

    // Call it before each sink call that makes geometry. Exactly maxPrimitives pieces are
    // accepted; the next one throws directly, so the limit ends a recover read as well.
    void Count()
    {
        if (++m_count > m_options.maxPrimitives)
            throw ReadFault{L"The drawing holds more than " + std::to_wstring(m_options.maxPrimitives) +
                            L" pieces of geometry."};
    }

    void Layer(const std::wstring& name)
    {
        // The flag sets "no layer sent yet" apart from a layer with an empty name, so the first
        // call reaches the sink whatever the name is.
        if (m_hasLayer && name == m_layer) return;
        m_hasLayer = true;
        m_layer = name;
        m_sink.SetCurrentLayer(name);
    }

    // Parameter steps for a curve of the given radius (in drawing units, before the transform).
    int Steps(double sweep, double radius, const Xf& t) const
    {
        double r = radius * t.MaxScale();
        double dev = m_options.deviation;
        // At or below the deviation the arc cosine below has no useful argument, so quarter turns
        // do: a full circle gets 4 steps. The negated test also catches a NaN radius.
        if (!(r > dev)) return std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2))));
        // A chord spanning the angle s leaves its arc by r * (1 - cos(s / 2)), which is solved
        // here for s. With r = 100 and a deviation of 0.01 the step is about 0.0283, so a full
        // circle takes 223 steps.
        double step = 2.0 * std::acos(1.0 - dev / r);
        double n = std::ceil(std::fabs(sweep) / step);
        return static_cast<int>(std::clamp(n, 1.0, 1e6));
    }

    // Samples at(t) evenly and transforms each point. The last sample uses t1 itself rather than a
    // rounded sum, and a closed curve ends on a copy of its first point, so no gap from rounding
    // remains.
    template <typename F>
    void Curve(F at, double t0, double t1, double radius, const Xf& t, bool closed)
    {
        int n = Steps(t1 - t0, radius, t);
        std::vector<gePoint3> pts;
        pts.reserve(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i <= n; ++i) pts.push_back(t.Apply(at(i == n ? t1 : t0 + (t1 - t0) * i / n)));
        if (closed) pts.back() = pts.front();
        Out(pts);
    }

    // One point beyond the range refuses the whole polyline, before it is counted. Fewer than two
    // points draw nothing and raise no fault.
    void Out(const std::vector<gePoint3>& pts)
    {
        if (pts.size() < 2) return;
        for (const gePoint3& p : pts)
            if (!Within(p)) return;
        Count();
        m_sink.PolylineOut(pts);
    }

    // Whether everything within reach of p lies inside the range a job can hold; otherwise the
    // entity being drawn is refused like a damaged one. NaN fails too.
    bool Within(const gePoint3& p, double reach = 0.0)
    {
        const double limit = dxfReader::MaxCoordinate;
        if (std::fabs(p.x) + reach < limit && std::fabs(p.y) + reach < limit && std::fabs(p.z) + reach < limit)
            return true;
        const std::wstring at = utReadableNumberW(std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) + reach);
        const std::wstring type = Wide(m_current->type);
        Fault((std::wcschr(L"AEIOU", type[0]) ? L"An " : L"A ") + type + L" reaches " + at +
                  L" from the origin, beyond the range a job can hold",
              at, L"less than " + utReadableNumberW(limit));
        return false;
    }

    // The same for the arc from a to b with a bulge: it keeps within its chord's half length of the
    // chord's middle when it is at most a half circle, else within its height.
    bool WithinArc(const gePoint3& a, const gePoint3& b, double bulge)
    {
        // The height of an arc is its half chord times the bulge. A chord of 10 with bulge 2
        // reaches 10 from the chord's middle; with bulge 0.5 the half chord of 5 is the larger
        // bound.
        const double half = std::hypot(b.x - a.x, b.y - a.y) / 2;
        return Within(gePoint3((a.x + b.x) / 2, (a.y + b.y) / 2, a.z), half * std::max(1.0, std::fabs(bulge)));
    }

    void Emit(const Entity& e, const Xf& parent, const std::wstring& insertLayer, int depth)
    {
        // Must be set before anything is drawn, since Within reads the type through it. Block
        // children overwrite it in turn.
        m_current = &e;
        // Inside a block, layer "0" stands for the layer of the reference. Insert hands down the
        // resolved name, so a line on "0" in a block placed on "0" within a block placed on
        // "WALLS" ends on "WALLS".
        const std::wstring& layer = (depth > 0 && *e.layer == L"0" && !insertLayer.empty()) ? insertLayer : *e.layer;
        // Takes points from the entity's own plane into the parent's space first, then through the
        // parent.
        Xf t = parent * Xf::Ocs(e.normal);
        double scale = 1.0;
        bool mirrored = false;
        // A reference scaled 2 by 2 stays similar, one scaled 2 by 1 does not. An extrusion of (0,
        // 0, -1) flips x alone and so counts as mirrored. When this is false, scale and mirrored
        // keep their initial values and must not be used.
        bool similar = t.PlanSimilarity(scale, mirrored);
        switch (e.kind) {
        case Kind::Line:
            Layer(layer);
            Out({t.Apply(e.points[0]), t.Apply(e.points[1])});
            break;
        case Kind::Pline3d: {
            Layer(layer);
            std::vector<gePoint3> pts;
            for (const auto& p : e.points) pts.push_back(t.Apply(p));
            // The sink call for plain polylines takes points only, so closing means repeating the
            // first one.
            if (e.closed && !pts.empty()) pts.push_back(pts.front());
            Out(pts);
            break;
        }
        case Kind::Pline:
            Layer(layer);
            Polyline(e, t, similar, mirrored);
            break;
        case Kind::Circle: {
            Layer(layer);
            gePoint3 c = e.points[0];
            double r = e.a;
            if (similar) {
                // The radius is the reach, so the whole circle must fit the range, not just its
                // centre.
                if (!Within(t.Apply(c), r * scale)) break;
                Count();
                m_sink.CircleProc(t.Apply(c), r * scale, gePoint3(0, 0, 1));
            } else {
                Curve([&](double a) { return gePoint3(c.x + r * std::cos(a), c.y + r * std::sin(a), c.z); }, 0,
                      2 * std::numbers::pi, r, t, true);
            }
            break;
        }
        case Kind::Arc: {
            Layer(layer);
            gePoint3 c = e.points[0];
            double r = e.a;
            // The remainder keeps the sign of the difference: from 350 to 10 degrees gives -340,
            // which the next line turns into a counterclockwise sweep of 20.
            double sweep = std::fmod(e.c - e.b, 2 * std::numbers::pi);
            if (sweep < 0) sweep += 2 * std::numbers::pi;
            if (similar) {
                // The start direction goes through the transform and so has the length of the
                // scale; multiplied by the unscaled radius it leads from the centre to the start
                // point.
                gePoint3 v = t.ApplyVector(gePoint3(std::cos(e.b), std::sin(e.b), 0));
                const gePoint3 centre = t.Apply(c), radial = v * r;
                // A mirroring transform reverses the direction of travel, so the sweep changes
                // sign while the start direction is already mirrored by the transform.
                const double turn = mirrored ? -sweep : sweep;
                const gePoint3 end(centre.x + radial.x * std::cos(turn) - radial.y * std::sin(turn),
                                   centre.y + radial.x * std::sin(turn) + radial.y * std::cos(turn), centre.z);
                // Up to a half circle the arc is bounded by its chord, the tangent of a quarter of
                // the sweep being its bulge. A shallow arc near the origin thus passes even when
                // its centre lies far outside the range. Larger arcs are bounded by their full
                // circle.
                const bool inRange = sweep > 0 && sweep <= std::numbers::pi
                                         ? WithinArc(centre + radial, end, std::tan(turn / 4))
                                         : Within(centre, r * scale);
                if (!inRange) break;
                Count();
                m_sink.ArcProc(t.Apply(c), r * scale, gePoint3(0, 0, 1), v, mirrored ? -sweep : sweep);
            } else {
                if (sweep == 0) sweep = 2 * std::numbers::pi;
                Curve([&](double a) { return gePoint3(c.x + r * std::cos(a), c.y + r * std::sin(a), c.z); }, e.b,
                      e.b + sweep, r, t, sweep == 2 * std::numbers::pi);
            }
            break;
        }
        case Kind::Ellipse: {
            Layer(layer);
            gePoint3 c = e.points[0], m = e.points[1];
            // For an ellipse the fit list carries the extrusion direction, which serves only to
            // find the minor axis. An absent or zero direction becomes the z axis.
            const std::vector<gePoint3>& extrusion = e.Extra().fit;
            gePoint3 n = extrusion.empty() ? gePoint3(0, 0, 1) : extrusion[0];
            double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            if (!(nl > 0)) n = gePoint3(0, 0, 1), nl = 1;
            n = gePoint3(n.x / nl, n.y / nl, n.z / nl);
            // The ratio times the normal crossed with the major axis. Normal (0, 0, 1), major axis
            // (10, 0, 0) and ratio 0.5 give (0, 5, 0).
            gePoint3 minor(e.a * (n.y * m.z - n.z * m.y), e.a * (n.z * m.x - n.x * m.z), e.a * (n.x * m.y - n.y * m.x));
            double t0 = e.b, t1 = e.c;
            while (t1 <= t0) t1 += 2 * std::numbers::pi;
            bool full = std::fabs(t1 - t0 - 2 * std::numbers::pi) < 1e-9;
            double major = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
            Curve([&](double a) {
                double ca = std::cos(a), sa = std::sin(a);
                return gePoint3(c.x + m.x * ca + minor.x * sa, c.y + m.y * ca + minor.y * sa,
                                c.z + m.z * ca + minor.z * sa);
            }, t0, t1, major, t, full);
            break;
        }
        case Kind::Spline:
            Layer(layer);
            Spline(e, t);
            break;
        case Kind::Face: {
            Layer(layer);
            std::vector<gePoint3> pts;
            // The face list is the corner count followed by the corner indices, so four corners
            // give 4, 0, 1, 2, 3.
            std::vector<int32_t> faces{static_cast<int32_t>(e.points.size())};
            for (std::size_t i = 0; i < e.points.size(); ++i) {
                pts.push_back(t.Apply(e.points[i]));
                faces.push_back(static_cast<int32_t>(i));
            }
            // Stops at the first corner out of range, so a face is reported once at most.
            if (!std::all_of(pts.begin(), pts.end(), [&](const gePoint3& p) { return Within(p); })) break;
            if (pts.size() >= 2) {
                Count();
                m_sink.ShellProc(pts, faces);
            }
            break;
        }
        case Kind::Insert:
            Insert(e, t, layer, depth);
            break;
        case Kind::Dimension:
            // A dimension without its picture block has nothing to draw.
            if (e.Extra().block.empty() || !m_drawing.blocks.count(e.Extra().block)) ++m_leftOut["DIMENSION"];
            else Insert(e, t, layer, depth);
            break;
        case Kind::Text:
        case Kind::MText:
            Layer(layer);
            // Both transforms go along because TEXT uses the one with the entity's plane in it,
            // while MTEXT builds its own frame under the parent.
            Text(e, parent, t);
            break;
        }
    }

    void Polyline(const Entity& e, const Xf& t, bool similar, bool mirrored)
    {
        if (e.points.empty()) return;
        // A vertex with no height of its own takes the polyline's elevation.
        auto ocs = [&](std::size_t i) {
            gePoint3 p = e.points[i];
            if (p.z == 0) p.z = e.elevation;
            return p;
        };
        if (similar) {
            std::vector<dxfVertex> v;
            v.reserve(e.points.size());
            for (std::size_t i = 0; i < e.points.size(); ++i) {
                gePoint3 w = t.Apply(ocs(i));
                // The bulge's sign gives the side the arc lies on, which a mirroring transform
                // swaps.
                v.push_back({w.x, w.y, mirrored ? -e.values[i] : e.values[i]});
                if (!Within(w)) return;
            }
            const std::size_t n = v.size();
            // Each segment is checked as well as each vertex, since a bulge can carry an arc
            // beyond both its ends. The segment back to the start counts only when closed.
            for (std::size_t i = 0; i + 1 < n || (e.closed && i < n); ++i) {
                const dxfVertex &a = v[i], &b = v[(i + 1) % n];
                if (!WithinArc(gePoint3(a.x, a.y, 0), gePoint3(b.x, b.y, 0), a.bulge)) return;
            }
            Count();
            m_sink.PlineProc(v, e.closed, gePoint3(0, 0, 1), t.Apply(ocs(0)).z);
            return;
        }
        // A distorting transform: bulged segments become elliptical, so tessellate.
        std::vector<gePoint3> pts{t.Apply(ocs(0))};
        std::size_t n = e.points.size();
        // The bulge at a vertex shapes the segment leaving it, so the last vertex's bulge matters
        // only in a closed polyline.
        std::size_t segs = e.closed ? n : n - 1;
        for (std::size_t i = 0; i < segs; ++i) {
            gePoint3 a = ocs(i), b = ocs((i + 1) % n);
            double bulge = e.values[i];
            if (bulge == 0) {
                pts.push_back(t.Apply(b));
                continue;
            }
            double chord = std::hypot(b.x - a.x, b.y - a.y);
            // The bulge is the tangent of a quarter of the sweep. From (0, 0) to (10, 0) with
            // bulge 0.5 the radius is 6.25 and the offset 3.75, which puts the centre at (5, 3.75)
            // and the arc's lowest point at (5, -2.5). A negative bulge makes the offset negative
            // and the centre changes sides.
            double sweep = 4 * std::atan(bulge);
            double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
            double ux = (b.x - a.x) / chord, uy = (b.y - a.y) / chord;
            double off = chord / 2 * (1 - bulge * bulge) / (2 * bulge);
            double cx = (a.x + b.x) / 2 - uy * off, cy = (a.y + b.y) / 2 + ux * off;
            double a0 = std::atan2(a.y - cy, a.x - cx);
            int steps = Steps(sweep, r, t);
            for (int k = 1; k <= steps; ++k) {
                double ang = a0 + sweep * k / steps;
                // The last step uses the end vertex itself, so the next segment starts exactly
                // there and keeps that vertex's height.
                pts.push_back(k == steps ? t.Apply(b) : t.Apply(gePoint3(cx + r * std::cos(ang), cy + r * std::sin(ang), a.z)));
            }
        }
        Out(pts);
    }

    // Evaluates the curve at u by de Boor's scheme. It needs at least p + 1 control points' worth
    // of knots, laid out as Spline checks them; in a rational spline the weights follow the knots
    // in the same list.
    static gePoint3 DeBoor(const Entity& e, int p, double u, bool rational)
    {
        const auto& k = e.values;
        int n = static_cast<int>(e.points.size());
        // Finds the knot span holding u. Stopping at n - 1 keeps the indices below within the
        // knots and points even when u is at or past the end.
        int s = p;
        while (s < n - 1 && u >= k[static_cast<std::size_t>(s + 1)]) ++s;
        std::vector<std::array<double, 4>> d(static_cast<std::size_t>(p + 1));
        for (int j = 0; j <= p; ++j) {
            const gePoint3& q = e.points[static_cast<std::size_t>(j + s - p)];
            double w = rational ? e.values[e.nKnots + static_cast<std::size_t>(j + s - p)] : 1.0;
            // Points are blended multiplied by their weights, with the weight as a fourth
            // coordinate, and divided by it at the end.
            d[static_cast<std::size_t>(j)] = {q.x * w, q.y * w, q.z * w, w};
        }
        // j runs downwards because each entry is built from its lower neighbour's value of the
        // previous round, which must not be overwritten yet.
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                double lo = k[static_cast<std::size_t>(j + s - p)], hi = k[static_cast<std::size_t>(j + 1 + s - r)];
                double a = hi - lo != 0 ? (u - lo) / (hi - lo) : 0.0;
                for (int c = 0; c < 4; ++c)
                    d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)] =
                        (1 - a) * d[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c)] +
                        a * d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
            }
        const auto& r = d[static_cast<std::size_t>(p)];
        double w = r[3] != 0 ? r[3] : 1.0;
        return {r[0] / w, r[1] / w, r[2] / w};
    }

    // Subdivides [t0, t1] until the middle of every piece lies within the deviation of its chord.
    template <typename F>
    void Refine(F at, double t0, const gePoint3& p0, double t1, const gePoint3& p1, int depth, double dev,
                std::vector<gePoint3>& out)
    {
        double tm = (t0 + t1) / 2;
        gePoint3 pm = at(tm);
        double dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
        double len2 = dx * dx + dy * dy + dz * dz;
        double ex = pm.x - p0.x, ey = pm.y - p0.y, ez = pm.z - p0.z;
        double dist2;
        // When both ends coincide there is no chord to measure from, so the distance to the start
        // point is taken.
        if (len2 > 0) {
            double f = (ex * dx + ey * dy + ez * dz) / len2;
            double qx = ex - f * dx, qy = ey - f * dy, qz = ez - f * dz;
            dist2 = qx * qx + qy * qy + qz * qz;
        } else {
            dist2 = ex * ex + ey * ey + ez * ez;
        }
        // The first three levels always split, giving at least 8 pieces, because an S-shaped curve
        // can cross its chord right at the middle and look straight. Depth 18 bounds the work at
        // 262144 pieces.
        if (depth < 18 && (depth < 3 || dist2 > dev * dev)) {
            Refine(at, t0, p0, tm, pm, depth + 1, dev, out);
            Refine(at, tm, pm, t1, p1, depth + 1, dev, out);
        } else {
            // Only the end is added, so the caller must have put the very first point in the list
            // already.
            out.push_back(p1);
        }
    }

    void Spline(const Entity& e, const Xf& t)
    {
        const EntityExtra& x = e.Extra();
        for (const auto* points : {&e.points, &x.fit})
            for (const gePoint3& p : *points)
                if (!Within(t.Apply(p))) return;
        // Refinement happens before the transform, so the deviation is divided by the largest
        // scale: 0.01 under a scale of 10 becomes 0.001.
        double dev = m_options.deviation / std::max(1e-12, t.MaxScale());
        std::vector<gePoint3> pts;
        int p = static_cast<int>(e.d);
        std::size_t n = e.points.size();
        // The knots must number the control points plus the degree plus one: a cubic with 4 points
        // needs 8. Otherwise the fit points are tried, and failing those the spline is refused.
        if (n >= 2 && p >= 1 && e.nKnots == n + static_cast<std::size_t>(p) + 1) {
            bool rational = e.values.size() == e.nKnots + n;
            auto at = [&](double u) { return DeBoor(e, p, u, rational); };
            const auto& k = e.values;
            // The curve is defined from knot p to knot n. For a cubic with 4 points and knots 0 0
            // 0 0 1 1 1 1 that is 0 to 1.
            double lo = k[static_cast<std::size_t>(p)], hi = k[n];
            gePoint3 prev = at(lo);
            pts.push_back(prev);
            // Refining span by span puts a point on every knot inside the range, where the curve
            // may have a corner. Repeated knots make empty spans, which are skipped.
            for (std::size_t s = static_cast<std::size_t>(p); s < n; ++s) {
                double a = std::max(lo, k[s]), b = std::min(hi, k[s + 1]);
                if (!(b > a)) continue;
                gePoint3 end = at(b == hi ? std::nextafter(hi, lo) : b);
                if (b == hi) end = DeBoorEnd(e, p, rational);
                Refine(at, a, prev, b, end, 0, dev, pts);
                prev = end;
            }
        } else if (x.fit.size() >= 2) {
            const auto pieces = dxfFitSpline::Pieces(x.fit, e.closed, x.startTangent, x.endTangent);
            if (!pieces.empty()) pts.push_back(pieces.front()[0]);
            for (const auto& piece : pieces)
                Refine([&](double u) { return dxfFitSpline::PointAt(piece, u); }, 0.0, piece[0], 1.0, piece[3], 0, dev,
                       pts);
        } else {
            Fault(L"A spline has knots that do not match its control points", std::to_wstring(e.nKnots),
                  std::to_wstring(n + static_cast<std::size_t>(std::max(p, 0)) + 1));
            return;
        }
        for (auto& q : pts) q = t.Apply(q);
        Out(pts);
    }

    static gePoint3 DeBoorEnd(const Entity& e, int p, bool rational)
    {
        // A clamped spline ends at its last control point; otherwise evaluate just inside the end.
        const auto& k = e.values;
        std::size_t n = e.points.size();
        bool clamped = true;
        // Clamped means the last p + 1 knots are equal, here knots n to n + p, so the knot count
        // must have been checked before.
        for (int i = 0; i <= p; ++i) clamped = clamped && k[n + static_cast<std::size_t>(i)] == k[n];
        if (clamped) return e.points.back();
        return DeBoor(e, p, std::nextafter(k[n], k[static_cast<std::size_t>(p)]), rational);
    }

    void Insert(const Entity& e, const Xf& t, const std::wstring& layer, int depth)
    {
        const EntityExtra& x = e.Extra();
        std::wstring name = Wide(x.block);
        auto it = m_drawing.blocks.find(x.block);
        if (it == m_drawing.blocks.end()) {
            Fault(L"Block \"" + name + L"\" is not defined", name, L"defined block");
            return;
        }
        // The stack holds the blocks being expanded at this moment, so a loop through several
        // blocks is found too, while the same block placed twice side by side is allowed.
        if (std::find(m_stack.begin(), m_stack.end(), x.block) != m_stack.end()) {
            Fault(L"Block \"" + name + L"\" inserts itself", name, L"block not inserting itself");
            return;
        }
        if (depth >= dxfReader::MaxNesting) {
            Fault(L"Blocks are nested deeper than " + std::to_wstring(dxfReader::MaxNesting), name,
                  L"at most " + std::to_wstring(dxfReader::MaxNesting) + L" levels");
            return;
        }
        // A block flattened in x or y draws nothing; it leaves before its left-out content is
        // counted.
        if (x.sx == 0 || x.sy == 0) return;
        // Every cell of the array repeats the left-out content: 3 such entities in 2 rows by 4
        // columns add 24.
        if (auto left = m_tally.blockLeftOut.find(x.block); left != m_tally.blockLeftOut.end())
            for (const auto& [type, n] : left->second) m_leftOut[type] += n * static_cast<std::size_t>(x.rows * x.cols);
        const BlockDef& b = it->second;
        m_stack.push_back(x.block);
        const gePoint3& ip = e.points[0];
        // Read from right to left: subtract the base, scale, shift to the cell, rotate, move to
        // the insertion point. With base (1, 0), scale 2, spacing 10, a quarter turn and insertion
        // at (100, 0), the child point (3, 0) in the second column lands at (100, 14). The spacing
        // is therefore rotated but not scaled by the reference.
        Xf placed = t * Xf::Translate(ip.x, ip.y, ip.z) * Xf::RotateZ(x.angle);
        Xf local = Xf::Scale(x.sx, x.sy, x.sz == 0 ? 1 : x.sz) * Xf::Translate(-b.base.x, -b.base.y, -b.base.z);
        for (int r = 0; r < x.rows; ++r)
            for (int c = 0; c < x.cols; ++c) {
                Xf full = placed * Xf::Translate(c * x.colSp, r * x.rowSp, 0) * local;
                // Block entities are not released after drawing, unlike those of the model, since
                // another reference may need them.
                for (const Entity& child : b.entities) Emit(child, full, layer, depth + 1);
            }
        m_stack.pop_back();
    }

    // Text as the closed outlines of its glyphs, each a closed polyline.
    void Text(const Entity& e, const Xf& parent, const Xf& t)
    {
        const TextData& d = *e.text;
        const auto style = m_styles.find(d.style);
        const dxfTextStyle fontStyle = style != m_styles.end() ? style->second : dxfTextStyle{};
        dxfTextPlacement p;
        p.lines = d.lines;
        p.height = d.height;
        p.widthFactor = d.widthFactor > 0 ? d.widthFactor : (fontStyle.widthFactor > 0 ? fontStyle.widthFactor : 1.0);
        // The entity's angle is optional, so an explicit zero overrides the style's slant, whereas
        // a width factor of zero or less falls through to the style and then to 1.
        p.oblique = d.oblique ? *d.oblique : fontStyle.oblique;
        p.horizontal = d.horizontal;
        p.vertical = d.vertical;
        p.backwards = d.backwards;
        p.upsideDown = d.upsideDown;
        p.lineSpacing = d.lineSpacing;
        p.wrapWidth = d.wrapWidth;
        const gePoint3& at = e.points[0];
        // TEXT lies in its entity's plane, where the anchor is; MTEXT is placed in world
        // coordinates along its own direction.
        Xf place = t;
        double z = at.z;
        if (e.kind == Kind::MText) {
            const Xf ocs = Xf::Ocs(e.normal);
            gePoint3 x = d.direction;
            // Without a usable direction the rotation, in degrees, is measured from the x axis of
            // the entity's plane.
            if (!(x.Length() > 1e-12)) {
                const double a = d.rotation * std::numbers::pi / 180.0;
                x = ocs.ApplyVector(gePoint3(std::cos(a), std::sin(a), 0));
            }
            const gePoint3 n = ocs.ApplyVector(gePoint3(0, 0, 1));
            x = x * (1.0 / x.Length());
            // Built on the parent, not on t, as the frame already contains the entity's plane and
            // t would apply it twice. The anchor is in the frame too, hence the zero height.
            place = parent * Xf::Translate(at.x, at.y, at.z) * Xf::Frame(x, n);
            z = 0.0;
        } else {
            p.anchor = gePoint2(at.x, at.y);
            p.second = gePoint2(d.second.x, d.second.y);
            p.rotation = d.rotation * std::numbers::pi / 180.0;
        }
        // Outlines are made before placement, so the deviation is taken back through the
        // placement's scale.
        const double tolerance = m_options.deviation / std::max(1e-12, place.MaxScale());
        for (const auto& outline : m_text.Build(fontStyle, p, tolerance)) {
            std::vector<dxfVertex> v;
            v.reserve(outline.size());
            double elevation = 0.0;
            for (const gePoint2& q : outline) {
                const gePoint3 w = place.Apply(gePoint3(q.x, q.y, z));
                if (!Within(w)) return;
                if (v.empty()) elevation = w.z;
                v.push_back({w.x, w.y, 0.0});
            }
            // Each outline counts as a piece of its own, so one text can use up many of the
            // allowed primitives.
            Count();
            m_sink.PlineProc(v, true, gePoint3(0, 0, 1), elevation);
        }
    }

    Collector& m_drawing;
    const Tally& m_tally;
    const std::map<std::string, dxfTextStyle>& m_styles;
    dxfTextOutlines m_text;
    std::map<std::string, std::size_t> m_leftOut;
    // Set by Emit and read by Within for its message; it does not own the entity.
    const Entity* m_current = nullptr;
    dxfGeometrySink& m_sink;
    const dxfReadOptions& m_options;
    std::vector<dxfAuditReport>& m_audit;
    std::size_t& m_count;
    std::vector<std::string> m_stack;
    std::wstring m_layer;
    bool m_hasLayer = false;
};

// HSV with hue in degrees, value and saturation from 0 to 1, as r + 256 g + 65536 b.
uint32_t Hsv(double hue, double sat, double val)
{
    double c = val * sat;
    double h = hue / 60.0;
    double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1) r = c, g = x;
    else if (h < 2) r = x, g = c;
    else if (h < 3) g = c, b = x;
    else if (h < 4) g = x, b = c;
    else if (h < 5) r = x, b = c;
    else r = c, b = x;
    // Raises all three channels equally so that the largest equals val. Hue 120 with full
    // saturation and value gives pure green, 65280.
    double m = val - c;
    auto q = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return q(r + m) | (q(g + m) << 8) | (q(b + m) << 16);
}

}  // namespace
}  // namespace dxfRead
