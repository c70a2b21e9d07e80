// The point-and-two-segments circle event in exact arithmetic, each shared term made once. The
// formulas are those of Boost.Polygon's mp_circle_formation_functor (detail/
// voronoi_predicates.hpp, Boost 1.74: pss, sqrt_expr_evaluator_pss4 and _pss3, and
// robust_sqrt_expr's eval2 and eval3), written out with the repeats taken apart:
//
//          Copyright Andrii Sydorchuk 2010-2012.
// Distributed under the Boost Software License, Version 1.0.
//    (See accompanying file LICENSE_1_0.txt or copy at
//          http://www.boost.org/LICENSE_1_0.txt)
#include "externallibs/voronoi/vdExactCircle.h"

#include <cstdint>
#include <optional>

namespace {
using Int = vdExactInt;
using Flt = vdExtendedFloat;

Flt Convert(const Int& v)
{
    const std::pair<double, int> p = v.Split();
    return Flt(p.first, p.second);
}

bool SameSide(const Flt& a, const Flt& b) { return (!a.is_neg() && !b.is_neg()) || (!a.is_pos() && !b.is_pos()); }

// A radicand with the square root of its conversion. A product by the radicand 1 is the other
// factor with its chunk count and all, and a product by its root is the other factor with its
// mantissa and exponent (a zero aside, whose exponent the product moves), so those products are
// left out.
struct Root {
    explicit Root(const Int& v) : value(v), root(Convert(v).sqrt()), unit(v.count() == 1 && v.chunk(0) == 1) {}
    Int value;
    Flt root;
    bool unit;
};

const Root& Unit()
{
    static const Root one{Int(1)};
    return one;
}

Int Times(const Int& a, const Root& b) { return b.unit ? a : a * b.value; }
Flt Times(const Flt& a, const Root& b) { return b.unit && !a.is_zero() ? a : a * b.root; }

// a0 sqrt(b0) + a1 sqrt(b1), the library's eval2, with the squares it may need made once and kept
// for the other evaluations that take the same pair.
class RootSum {
public:
    RootSum(const Int& a0, const Root& b0, const Int& a1, const Root& b1) : m_a0(a0), m_b0(b0), m_a1(a1), m_b1(b1) {}

    const Int& A0() const { return m_a0; }
    const Int& A1() const { return m_a1; }
    const Root& B0() const { return m_b0; }
    const Root& B1() const { return m_b1; }

    // a0 * a0 * b0 and a1 * a1 * b1.
    const Int& Square0()
    {
        if (!m_square0)
            m_square0 = Times(m_a0 * m_a0, m_b0);
        return *m_square0;
    }
    const Int& Square1()
    {
        if (!m_square1)
            m_square1 = Times(m_a1 * m_a1, m_b1);
        return *m_square1;
    }
    // a0 * a1 * 2.
    const Int& Cross()
    {
        if (!m_cross)
            m_cross = m_a0 * m_a1 * 2;
        return *m_cross;
    }

    const Flt& Value()
    {
        if (!m_value) {
            const Flt a = Times(Convert(m_a0), m_b0);
            const Flt b = Times(Convert(m_a1), m_b1);
            if (SameSide(a, b))
                m_value = a + b;
            else
                m_value = Convert(Square0() - Square1()) / (a - b);
        }
        return *m_value;
    }

private:
    const Int& m_a0;
    const Root& m_b0;
    const Int& m_a1;
    const Root& m_b1;
    std::optional<Int> m_square0, m_square1, m_cross;
    std::optional<Flt> m_value;
};

Flt Eval2(const Int& a0, const Root& b0, const Int& a1, const Root& b1) { return RootSum(a0, b0, a1, b1).Value(); }

// pair + a2 sqrt(b2), the library's eval3; product: the radicand b0 b1 of the pair with its root.
Flt Eval3(RootSum& pair, const Int& a2, const Root& b2, const Root& product)
{
    const Flt a = pair.Value();
    const Flt b = Times(Convert(a2), b2);
    if (SameSide(a, b))
        return a + b;
    const Int t3 = pair.Square0() + pair.Square1() - Times(a2 * a2, b2);
    return Eval2(t3, Unit(), pair.Cross(), product) / (a - b);
}

// The library's eval4 of the segments' circle: pair + a2 sqrt(b2) + a3, its fourth radicand 1.
Flt Eval4(RootSum& pair, const Int& a2, const Root& b2, const Int& a3, const Root& product, const Root& one)
{
    const Flt a = pair.Value();
    const Flt b = Eval2(a2, b2, a3, one);
    if (SameSide(a, b))
        return a + b;
    const Int t0 = pair.Square0() + pair.Square1() - Times(a2 * a2, b2) - a3 * a3;
    const Int t2 = a2 * a3 * -2;
    // The radicands b2 * 1 and 1 * product are b2 and product.
    RootSum inner(t0, one, pair.Cross(), product);
    return Eval3(inner, t2, b2, product) / (a - b);
}

// What every evaluation of one event shares: the radicands B0..B3 of the library's
// sqrt_expr_evaluator_pss4, B0 B1, the unit radicand and the factor sqrt(sqrt(B0 B1) + B2).
struct Radicands {
    Radicands(const Int& b0, const Int& b1, const Int& b2, const Int& b3)
        : B0(b0), B1(b1), B2(b2), B3(b3), B01(b0 * b1), One(Int(1)), Factor(Eval2(Int(1), B01, B2, One).sqrt())
    {
    }
    Root B0, B1;
    Int B2;
    Root B3, B01, One;
    Flt Factor;
};

// The library's sqrt_expr_evaluator_pss3 for the coefficients its pss4 hands it, whose radicands
// are B0, B1, 1 and B0 B1.
Flt Pss3(const Int& a0, const Int& a1, const Int& a2, const Int& a3, const Radicands& r)
{
    RootSum left(a0, r.B0, a1, r.B1);
    const Flt lh = left.Value();
    const Flt rh = Eval2(a2, r.One, a3, r.B01);
    if (SameSide(lh, rh))
        return lh + rh;
    const Int n0 = left.Square0() + left.Square1() - a2 * a2 - a3 * a3 * r.B0.value * r.B1.value;
    const Int n1 = (a0 * a1 - a2 * a3) * 2;
    return Eval2(n0, r.One, n1, r.B01) / (lh - rh);
}

// The library's sqrt_expr_evaluator_pss4: A0 sqrt(B0) + A1 sqrt(B1) + A2 sqrt(B3 (sqrt(B0 B1) + B2))
// + A3, with A0 and A1 in `pair`.
Flt Pss4(RootSum& pair, const Int& a2, const Int& a3, const Radicands& r)
{
    const Flt rh = Convert(a2) * r.B3.root * r.Factor;
    if (a3.is_zero()) {
        const Flt lh = pair.Value();
        if (SameSide(lh, rh))
            return lh + rh;
        const Int a2a2b3 = a2 * a2 * r.B3.value;
        const Int n0 = pair.Square0() + pair.Square1() - a2a2b3 * r.B2;
        const Int n1 = pair.Cross() - a2a2b3;
        return Eval2(n0, r.One, n1, r.B01) / (lh - rh);
    }
    // The library's eval3 of A0, A1, A3 over B0, B1, 1.
    const Flt lh = Eval3(pair, a3, r.One, r.B01);
    if (SameSide(lh, rh))
        return lh + rh;
    const Int c0 = a3 * pair.A0() * 2;
    const Int c1 = a3 * pair.A1() * 2;
    const Int c2 = pair.Square0() + pair.Square1() + a3 * a3 - a2 * a2 * r.B2 * r.B3.value;
    const Int c3 = pair.Cross() - a2 * a2 * r.B3.value;
    return Pss3(c0, c1, c2, c3, r) / (lh - rh);
}
} // namespace

bool vdExactCircle::PointSegmentSegment(const site_type& site1, const site_type& site2, const site_type& site3,
                                        int pointIndex, circle_type& c, bool recomputeX, bool recomputeY,
                                        bool recomputeLowerX)
{
    const auto& start1 = site2.point1();
    const auto& end1 = site2.point0();
    const auto& start2 = site3.point0();
    const auto& end2 = site3.point1();
    const Int a0(static_cast<int64_t>(end1.x()) - static_cast<int64_t>(start1.x()));
    const Int b0(static_cast<int64_t>(end1.y()) - static_cast<int64_t>(start1.y()));
    const Int a1(static_cast<int64_t>(end2.x()) - static_cast<int64_t>(start2.x()));
    const Int b1(static_cast<int64_t>(end2.y()) - static_cast<int64_t>(start2.y()));
    const Int orientation = a1 * b0 - a0 * b1;
    if (orientation.is_zero())
        return false;

    const Int c0 = b0 * static_cast<int32_t>(end1.x()) - a0 * static_cast<int32_t>(end1.y());
    const Int c1 = a1 * static_cast<int32_t>(end2.y()) - b1 * static_cast<int32_t>(end2.x());
    const Int ix = a0 * c1 + a1 * c0;
    const Int iy = b0 * c1 + b1 * c0;
    const Int dx = ix - orientation * static_cast<int32_t>(site1.x());
    const Int dy = iy - orientation * static_cast<int32_t>(site1.y());
    if (dx.is_zero() && dy.is_zero()) {
        const double denom = orientation.d();
        const double x = ix.d() / denom;
        const double y = iy.d() / denom;
        c = circle_type(x, y, x);
        return true;
    }

    const Int sign(static_cast<int32_t>((pointIndex == 2 ? 1 : -1) * (orientation.is_neg() ? 1 : -1)));
    const Int minusDx = -dx, minusDy = -dy;
    const Int d0 = a1 * minusDx + b1 * minusDy;
    const Int d1 = a0 * minusDx + b0 * minusDy;
    const Radicands r(a0 * a0 + b0 * b0, a1 * a1 + b1 * b1, a0 * a1 + b0 * b1, (a0 * dy - b0 * dx) * (a1 * dy - b1 * dx) * -2);
    const Int zero;

    RootSum denomPair(d0, r.B0, d1, r.B1);
    const double temp = Pss4(denomPair, sign, zero, r).d();
    const double denom = temp * orientation.d();

    const Int square = dx * dx + dy * dy;
    const Int along1 = dx * a1 + dy * b1;
    const Int along0 = dx * a0 + dy * b0;
    if (recomputeY) {
        const Int y0 = b1 * square - iy * along1;
        const Int y1 = b0 * square - iy * along0;
        RootSum pair(y0, r.B0, y1, r.B1);
        c.y(Pss4(pair, iy * sign, zero, r).d() / denom);
    }
    if (recomputeX || recomputeLowerX) {
        const Int x0 = a1 * square - ix * along1;
        const Int x1 = a0 * square - ix * along0;
        const Int x2 = ix * sign;
        RootSum pair(x0, r.B0, x1, r.B1);
        if (recomputeX)
            c.x(Pss4(pair, x2, zero, r).d() / denom);
        if (recomputeLowerX) {
            const Int x3 = orientation * square * (temp < 0 ? -1 : 1);
            c.lower_x(Pss4(pair, x2, x3, r).d() / denom);
        }
    }
    return true;
}

bool vdExactCircle::SegmentSegmentSegment(const site_type& site1, const site_type& site2, const site_type& site3,
                                          circle_type& c, bool recomputeX, bool recomputeY, bool recomputeLowerX,
                                          Denominator* denominator)
{
    const site_type* sites[3] = {&site1, &site2, &site3};
    Int a[3], b[3], cc[3];
    for (int i = 0; i < 3; ++i) {
        const site_type& s = *sites[i];
        a[i] = Int(static_cast<int64_t>(s.x1()) - static_cast<int64_t>(s.x0()));
        b[i] = Int(static_cast<int64_t>(s.y1()) - static_cast<int64_t>(s.y0()));
        cc[i] = Int(static_cast<int64_t>(s.x0()) * static_cast<int64_t>(s.y1()) -
                    static_cast<int64_t>(s.y0()) * static_cast<int64_t>(s.x1()));
    }
    const Root b0(a[0] * a[0] + b[0] * b[0]), b1(a[1] * a[1] + b[1] * b[1]), b2(a[2] * a[2] + b[2] * b[2]);
    const Root product(b0.value * b1.value);
    // The three coefficients of one component: u[j] v[k] - u[k] v[j].
    auto cross = [](const Int* u, const Int* v, Int* out) {
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            out[i] = u[j] * v[k] - u[k] * v[j];
        }
    };
    double denom;
    if (denominator && denominator->known) {
        denom = denominator->value;
    } else {
        Int d[3];
        cross(a, b, d);
        RootSum denomPair(d[0], b0, d[1], b1);
        denom = Eval3(denomPair, d[2], b2, product).d();
        if (denominator)
            *denominator = {denom, true};
    }

    if (recomputeY) {
        Int y[3];
        cross(b, cc, y);
        RootSum pair(y[0], b0, y[1], b1);
        c.y(Eval3(pair, y[2], b2, product).d() / denom);
    }
    if (recomputeX || recomputeLowerX) {
        Int x[3];
        cross(a, cc, x);
        RootSum pair(x[0], b0, x[1], b1);
        if (recomputeX)
            c.x(Eval3(pair, x[2], b2, product).d() / denom);
        if (recomputeLowerX) {
            Int x3(0);
            for (int i = 0; i < 3; ++i)
                x3 = x3 + x[i] * b[i];
            c.lower_x(Eval4(pair, x[2], b2, x3, product, Unit()).d() / denom);
        }
    }
    return true;
}
