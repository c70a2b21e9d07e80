// Circle events whose exact evaluation waits until it is needed.
//
// Boost.Polygon's builder evaluates every circle event whose floating estimate is not certain
// again in exact arithmetic at once, when the event is made. On flattened curves that is nearly
// every event (neighbouring chords are almost parallel), and more than half of those events are
// dropped again unused when the beach line changes under them. Here an uncertain event keeps its
// estimate and the error bound the estimate carries, and is evaluated exactly only when the
// builder needs it: when it is processed, or when its place in the queue cannot be told from the
// bounds. The exact evaluation is the library's own, with the same inputs, so every event that
// counts has the value to the bit the library gives it, and the queue keeps the library's order;
// the diagram is the same. On free-form outlines a third to a half of the exact evaluations are
// saved; where events tie (copies of one shape in a row or column, shapes symmetric about a
// horizontal line) the order needs the exact values of nearly all of them, and little is saved.
//
// The functor below is Boost.Polygon's lazy_circle_formation_functor (detail/
// voronoi_predicates.hpp, Boost 1.74) with the exact evaluation handed to the event instead of
// done at once:
//
//          Copyright Andrii Sydorchuk 2010-2012.
// Distributed under the Boost Software License, Version 1.0.
//    (See accompanying file LICENSE_1_0.txt or copy at
//          http://www.boost.org/LICENSE_1_0.txt)
#pragma once
#include <array>
#include <cstdint>
#include <cmath>

#include <boost/polygon/detail/voronoi_predicates.hpp>
#include <boost/polygon/detail/voronoi_structures.hpp>

#include "externallibs/voronoi/vdExactCircle.h"
#include "externallibs/voronoi/vdVoronoiCtypes.h"

// A circle event of the builder. While an exact evaluation is pending, x and y hold the floating
// estimate, lower_x lies within [Lowest(), Highest()] and y within [YLowest(), YHighest()]
// wherever their exact evaluations put them.
//
// The exact evaluation comes in two stages, as the builder needs them: the queue's order asks for
// lower_x (ResolveLowerX, which makes x with it where both are uncertain: they share most of
// their terms), and for y only where two events' lower_x are the same to the bit and their y
// bounds overlap (ResolveY): copies of one shape in a column tie in lower_x but lie far apart in
// y. The event asks for what is left when it is processed (Resolve). Each stage asks the library's exact
// functor for its own components only, and the functor makes each component alone from the sites,
// so every value is the one a single evaluation of all of them gives.
class vdCircleEvent : public boost::polygon::detail::circle_event<double> {
public:
    using site_type = boost::polygon::detail::site_event<int>;
    using Base = boost::polygon::detail::circle_event<double>;
    enum Kind : unsigned char { kNone, kPPP, kPPS, kPSS, kSSS };

    vdCircleEvent() = default;
    vdCircleEvent(double x, double y, double lowerX)
        : Base(x, y, lowerX), m_lowest(lowerX), m_highest(lowerX), m_yLowest(y), m_yHighest(y)
    {
    }

    // lower_x is not exact yet (it may be exact where only x or y were uncertain: then the
    // bounds are both lower_x).
    bool IsPending() const { return m_pendingLowerX; }
    // y is not exact yet.
    bool IsYPending() const { return m_cy; }
    double Lowest() const { return m_lowest; }
    double Highest() const { return m_highest; }
    double YLowest() const { return m_yLowest; }
    double YHighest() const { return m_yHighest; }

    // The estimate is not certain in the components flagged: keep what the exact evaluation
    // needs. lowerXUlps, yUlps: the estimates' relative error bounds in units of the epsilon.
    void defer(Kind kind, const site_type& s1, const site_type& s2, const site_type& s3, int index, bool cx, bool cy,
               bool lowerX, double lowerXUlps, double yUlps)
    {
        m_kind = kind;
        m_sites = {s1, s2, s3};
        m_index = static_cast<signed char>(index);
        m_cx = cx;
        m_cy = cy;
        m_lowerX = lowerX;
        m_pendingLowerX = true;
        const double lx = lower_x();
        if (lowerX) {
            if (!Bounds(lx, lowerXUlps, m_lowest, m_highest)) {
                Resolve();
                return;
            }
        } else {
            m_lowest = m_highest = lx;
        }
        if (!cy)
            m_yLowest = m_yHighest = y();
        else if (!Bounds(y(), yUlps, m_yLowest, m_yHighest))
            m_yLowest = -HUGE_VAL, m_yHighest = HUGE_VAL; // a tie in lower_x asks for the exact y
        // The builder checks the centre against vertical segments at once.
        if (cy && (Vertical(s1) || Vertical(s2) || Vertical(s3)))
            Resolve();
    }

    // lower_x exact, and x with it where it was uncertain too. y stays as it is for three
    // segments, whose y is a sum of square roots of its own; elsewhere it is made with lower_x,
    // from the terms they share, for little more than lower_x alone.
    void ResolveLowerX() const
    {
        if (!m_pendingLowerX)
            return;
        if (m_lowerX)
            Evaluate(m_cx, m_cy && m_kind != kSSS, true);
        auto& self = Self();
        self.m_pendingLowerX = false;
        self.m_lowest = self.m_highest = lower_x();
    }

    // y exact (lower_x may still be pending).
    void ResolveY() const
    {
        if (m_cy)
            Evaluate(false, true, false);
        Self().m_yLowest = Self().m_yHighest = y();
    }

    // Every component exact.
    void Resolve() const
    {
        if (m_cx || m_cy || m_lowerX)
            Evaluate(m_cx, m_cy, m_lowerX);
        auto& self = Self();
        self.m_pendingLowerX = false;
        self.m_lowest = self.m_highest = lower_x();
        self.m_yLowest = self.m_yHighest = y();
    }

private:
    static constexpr double kEpsilon = 2.220446049250313e-16; // 2^-52
    static constexpr double kExactUlps = 128.0;
    static constexpr double kMostRelative = 1e-6;

    static bool Vertical(const site_type& s) { return s.is_segment() && s.x0() == s.x1(); }

    // Where the exact evaluation of an estimate with the relative error bound ulps puts it: false
    // when that cannot be told closely enough to be of use.
    static bool Bounds(double estimate, double ulps, double& lowest, double& highest)
    {
        // Twice the bound (it is a first-order one) and room for the exact side's own error.
        const double relative = (2.0 * ulps + kExactUlps) * kEpsilon;
        if (!(relative < kMostRelative) || estimate == 0.0 || !std::isfinite(estimate))
            return false;
        const double width = std::fabs(estimate) * relative;
        lowest = estimate - width;
        highest = estimate + width;
        return true;
    }

    // The event sits in the builder's queue, where nothing is const.
    vdCircleEvent& Self() const { return const_cast<vdCircleEvent&>(*this); }

    // The library's exact evaluation of the components asked for, which are then no longer
    // uncertain. Components not asked for keep their values, but for what the library writes
    // along with them (x with lower_x of three points; all three at a centre on the point).
    void Evaluate(bool cx, bool cy, bool lowerX) const
    {
        using Exact = boost::polygon::detail::voronoi_predicates<vdVoronoiCtypes>::mp_circle_formation_functor<site_type, Base>;
        Exact exact;
        Base c(x(), y(), lower_x());
        const site_type& s1 = m_sites[0];
        const site_type& s2 = m_sites[1];
        const site_type& s3 = m_sites[2];
        switch (m_kind) {
        case kPPP: exact.ppp(s1, s2, s3, c, cx, cy, lowerX); break;
        case kPPS: exact.pps(s1, s2, s3, m_index, c, cx, cy, lowerX); break;
        case kPSS:
            if (!vdExactCircle::PointSegmentSegment(s1, s2, s3, m_index, c, cx, cy, lowerX))
                exact.pss(s1, s2, s3, m_index, c, cx, cy, lowerX);
            break;
        case kSSS: vdExactCircle::SegmentSegmentSegment(s1, s2, s3, c, cx, cy, lowerX, &Self().m_denominator); break;
        case kNone: break;
        }
        auto& self = Self();
        self.x(c.x());
        self.y(c.y());
        self.lower_x(c.lower_x());
        self.m_cx = self.m_cx && !cx;
        self.m_cy = self.m_cy && !cy;
        self.m_lowerX = self.m_lowerX && !lowerX;
    }

    double m_lowest = 0.0;
    double m_highest = 0.0;
    double m_yLowest = 0.0;
    double m_yHighest = 0.0;
    std::array<site_type, 3> m_sites;
    Kind m_kind = kNone;
    signed char m_index = 0;
    bool m_cx = false, m_cy = false, m_lowerX = false;
    bool m_pendingLowerX = false;
    // The denominator of three segments' centre, made by the first stage for the next.
    vdExactCircle::Denominator m_denominator;
};

namespace vdDeferredCirclesDetail {
using namespace boost::polygon::detail;

// The library's predicates with the circle events' formation deferred.
struct Predicates : voronoi_predicates<vdVoronoiCtypes> {
  template <typename Site, typename Circle>
  class deferred_circle_formation_functor {
   public:
    typedef robust_fpt<fpt_type> robust_fpt_type;
    typedef robust_dif<robust_fpt_type> robust_dif_type;
    typedef typename Site::point_type point_type;
    typedef Site site_type;
    typedef Circle circle_type;

    void ppp(const site_type& site1,
             const site_type& site2,
             const site_type& site3,
             circle_type& c_event) {
      fpt_type dif_x1 = to_fpt(site1.x()) - to_fpt(site2.x());
      fpt_type dif_x2 = to_fpt(site2.x()) - to_fpt(site3.x());
      fpt_type dif_y1 = to_fpt(site1.y()) - to_fpt(site2.y());
      fpt_type dif_y2 = to_fpt(site2.y()) - to_fpt(site3.y());
      fpt_type orientation = robust_cross_product(
          static_cast<int_x2_type>(site1.x()) -
          static_cast<int_x2_type>(site2.x()),
          static_cast<int_x2_type>(site2.x()) -
          static_cast<int_x2_type>(site3.x()),
          static_cast<int_x2_type>(site1.y()) -
          static_cast<int_x2_type>(site2.y()),
          static_cast<int_x2_type>(site2.y()) -
          static_cast<int_x2_type>(site3.y()));
      robust_fpt_type inv_orientation(to_fpt(0.5) / orientation, to_fpt(2.0));
      fpt_type sum_x1 = to_fpt(site1.x()) + to_fpt(site2.x());
      fpt_type sum_x2 = to_fpt(site2.x()) + to_fpt(site3.x());
      fpt_type sum_y1 = to_fpt(site1.y()) + to_fpt(site2.y());
      fpt_type sum_y2 = to_fpt(site2.y()) + to_fpt(site3.y());
      fpt_type dif_x3 = to_fpt(site1.x()) - to_fpt(site3.x());
      fpt_type dif_y3 = to_fpt(site1.y()) - to_fpt(site3.y());
      robust_dif_type c_x, c_y;
      c_x += robust_fpt_type(dif_x1 * sum_x1 * dif_y2, to_fpt(2.0));
      c_x += robust_fpt_type(dif_y1 * sum_y1 * dif_y2, to_fpt(2.0));
      c_x -= robust_fpt_type(dif_x2 * sum_x2 * dif_y1, to_fpt(2.0));
      c_x -= robust_fpt_type(dif_y2 * sum_y2 * dif_y1, to_fpt(2.0));
      c_y += robust_fpt_type(dif_x2 * sum_x2 * dif_x1, to_fpt(2.0));
      c_y += robust_fpt_type(dif_y2 * sum_y2 * dif_x1, to_fpt(2.0));
      c_y -= robust_fpt_type(dif_x1 * sum_x1 * dif_x2, to_fpt(2.0));
      c_y -= robust_fpt_type(dif_y1 * sum_y1 * dif_x2, to_fpt(2.0));
      robust_dif_type lower_x(c_x);
      lower_x -= robust_fpt_type(get_sqrt(
          (dif_x1 * dif_x1 + dif_y1 * dif_y1) *
          (dif_x2 * dif_x2 + dif_y2 * dif_y2) *
          (dif_x3 * dif_x3 + dif_y3 * dif_y3)), to_fpt(5.0));
      c_event = circle_type(
          c_x.dif().fpv() * inv_orientation.fpv(),
          c_y.dif().fpv() * inv_orientation.fpv(),
          lower_x.dif().fpv() * inv_orientation.fpv());
      bool recompute_c_x = c_x.dif().ulp() > static_cast<fpt_type>(ULPS);
      bool recompute_c_y = c_y.dif().ulp() > static_cast<fpt_type>(ULPS);
      bool recompute_lower_x = lower_x.dif().ulp() > static_cast<fpt_type>(ULPS);
      if (recompute_c_x || recompute_c_y || recompute_lower_x) {
        c_event.defer(Circle::kPPP, site1, site2, site3, 0,
            recompute_c_x, recompute_c_y, recompute_lower_x,
            lower_x.dif().ulp() + inv_orientation.ulp() + to_fpt(1.0),
            c_y.dif().ulp() + inv_orientation.ulp() + to_fpt(1.0));
      }
    }

    void pps(const site_type& site1,
             const site_type& site2,
             const site_type& site3,
             int segment_index,
             circle_type& c_event) {
      fpt_type line_a = to_fpt(site3.y1()) - to_fpt(site3.y0());
      fpt_type line_b = to_fpt(site3.x0()) - to_fpt(site3.x1());
      fpt_type vec_x = to_fpt(site2.y()) - to_fpt(site1.y());
      fpt_type vec_y = to_fpt(site1.x()) - to_fpt(site2.x());
      robust_fpt_type teta(robust_cross_product(
          static_cast<int_x2_type>(site3.y1()) -
          static_cast<int_x2_type>(site3.y0()),
          static_cast<int_x2_type>(site3.x0()) -
          static_cast<int_x2_type>(site3.x1()),
          static_cast<int_x2_type>(site2.x()) -
          static_cast<int_x2_type>(site1.x()),
          static_cast<int_x2_type>(site2.y()) -
          static_cast<int_x2_type>(site1.y())), to_fpt(1.0));
      robust_fpt_type A(robust_cross_product(
          static_cast<int_x2_type>(site3.y0()) -
          static_cast<int_x2_type>(site3.y1()),
          static_cast<int_x2_type>(site3.x0()) -
          static_cast<int_x2_type>(site3.x1()),
          static_cast<int_x2_type>(site3.y1()) -
          static_cast<int_x2_type>(site1.y()),
          static_cast<int_x2_type>(site3.x1()) -
          static_cast<int_x2_type>(site1.x())), to_fpt(1.0));
      robust_fpt_type B(robust_cross_product(
          static_cast<int_x2_type>(site3.y0()) -
          static_cast<int_x2_type>(site3.y1()),
          static_cast<int_x2_type>(site3.x0()) -
          static_cast<int_x2_type>(site3.x1()),
          static_cast<int_x2_type>(site3.y1()) -
          static_cast<int_x2_type>(site2.y()),
          static_cast<int_x2_type>(site3.x1()) -
          static_cast<int_x2_type>(site2.x())), to_fpt(1.0));
      robust_fpt_type denom(robust_cross_product(
          static_cast<int_x2_type>(site1.y()) -
          static_cast<int_x2_type>(site2.y()),
          static_cast<int_x2_type>(site1.x()) -
          static_cast<int_x2_type>(site2.x()),
          static_cast<int_x2_type>(site3.y1()) -
          static_cast<int_x2_type>(site3.y0()),
          static_cast<int_x2_type>(site3.x1()) -
          static_cast<int_x2_type>(site3.x0())), to_fpt(1.0));
      robust_fpt_type inv_segm_len(to_fpt(1.0) /
          get_sqrt(line_a * line_a + line_b * line_b), to_fpt(3.0));
      robust_dif_type t;
      if (ot::eval(denom) == ot::COLLINEAR) {
        t += teta / (robust_fpt_type(to_fpt(8.0)) * A);
        t -= A / (robust_fpt_type(to_fpt(2.0)) * teta);
      } else {
        robust_fpt_type det = ((teta * teta + denom * denom) * A * B).sqrt();
        if (segment_index == 2) {
          t -= det / (denom * denom);
        } else {
          t += det / (denom * denom);
        }
        t += teta * (A + B) / (robust_fpt_type(to_fpt(2.0)) * denom * denom);
      }
      robust_dif_type c_x, c_y;
      c_x += robust_fpt_type(to_fpt(0.5) *
          (to_fpt(site1.x()) + to_fpt(site2.x())));
      c_x += robust_fpt_type(vec_x) * t;
      c_y += robust_fpt_type(to_fpt(0.5) *
          (to_fpt(site1.y()) + to_fpt(site2.y())));
      c_y += robust_fpt_type(vec_y) * t;
      robust_dif_type r, lower_x(c_x);
      r -= robust_fpt_type(line_a) * robust_fpt_type(site3.x0());
      r -= robust_fpt_type(line_b) * robust_fpt_type(site3.y0());
      r += robust_fpt_type(line_a) * c_x;
      r += robust_fpt_type(line_b) * c_y;
      if (r.pos().fpv() < r.neg().fpv())
        r = -r;
      lower_x += r * inv_segm_len;
      c_event = circle_type(
          c_x.dif().fpv(), c_y.dif().fpv(), lower_x.dif().fpv());
      bool recompute_c_x = c_x.dif().ulp() > static_cast<fpt_type>(ULPS);
      bool recompute_c_y = c_y.dif().ulp() > static_cast<fpt_type>(ULPS);
      bool recompute_lower_x = lower_x.dif().ulp() > static_cast<fpt_type>(ULPS);
      if (recompute_c_x || recompute_c_y || recompute_lower_x) {
        c_event.defer(Circle::kPPS, site1, site2, site3, segment_index,
            recompute_c_x, recompute_c_y, recompute_lower_x,
            lower_x.dif().ulp(), c_y.dif().ulp());
      }
    }

    void pss(const site_type& site1,
             const site_type& site2,
             const site_type& site3,
             int point_index,
             circle_type& c_event) {
      const point_type& segm_start1 = site2.point1();
      const point_type& segm_end1 = site2.point0();
      const point_type& segm_start2 = site3.point0();
      const point_type& segm_end2 = site3.point1();
      fpt_type a1 = to_fpt(segm_end1.x()) - to_fpt(segm_start1.x());
      fpt_type b1 = to_fpt(segm_end1.y()) - to_fpt(segm_start1.y());
      fpt_type a2 = to_fpt(segm_end2.x()) - to_fpt(segm_start2.x());
      fpt_type b2 = to_fpt(segm_end2.y()) - to_fpt(segm_start2.y());
      bool recompute_c_x, recompute_c_y, recompute_lower_x;
      fpt_type lower_x_ulp = 0, c_y_ulp = 0;
      robust_fpt_type orientation(robust_cross_product(
        static_cast<int_x2_type>(segm_end1.y()) -
        static_cast<int_x2_type>(segm_start1.y()),
        static_cast<int_x2_type>(segm_end1.x()) -
        static_cast<int_x2_type>(segm_start1.x()),
        static_cast<int_x2_type>(segm_end2.y()) -
        static_cast<int_x2_type>(segm_start2.y()),
        static_cast<int_x2_type>(segm_end2.x()) -
        static_cast<int_x2_type>(segm_start2.x())), to_fpt(1.0));
      if (ot::eval(orientation) == ot::COLLINEAR) {
        robust_fpt_type a(a1 * a1 + b1 * b1, to_fpt(2.0));
        robust_fpt_type c(robust_cross_product(
            static_cast<int_x2_type>(segm_end1.y()) -
            static_cast<int_x2_type>(segm_start1.y()),
            static_cast<int_x2_type>(segm_end1.x()) -
            static_cast<int_x2_type>(segm_start1.x()),
            static_cast<int_x2_type>(segm_start2.y()) -
            static_cast<int_x2_type>(segm_start1.y()),
            static_cast<int_x2_type>(segm_start2.x()) -
            static_cast<int_x2_type>(segm_start1.x())), to_fpt(1.0));
        robust_fpt_type det(
            robust_cross_product(
                static_cast<int_x2_type>(segm_end1.x()) -
                static_cast<int_x2_type>(segm_start1.x()),
                static_cast<int_x2_type>(segm_end1.y()) -
                static_cast<int_x2_type>(segm_start1.y()),
                static_cast<int_x2_type>(site1.x()) -
                static_cast<int_x2_type>(segm_start1.x()),
                static_cast<int_x2_type>(site1.y()) -
                static_cast<int_x2_type>(segm_start1.y())) *
            robust_cross_product(
                static_cast<int_x2_type>(segm_end1.y()) -
                static_cast<int_x2_type>(segm_start1.y()),
                static_cast<int_x2_type>(segm_end1.x()) -
                static_cast<int_x2_type>(segm_start1.x()),
                static_cast<int_x2_type>(site1.y()) -
                static_cast<int_x2_type>(segm_start2.y()),
                static_cast<int_x2_type>(site1.x()) -
                static_cast<int_x2_type>(segm_start2.x())),
            to_fpt(3.0));
        robust_dif_type t;
        t -= robust_fpt_type(a1) * robust_fpt_type((
             to_fpt(segm_start1.x()) + to_fpt(segm_start2.x())) * to_fpt(0.5) -
             to_fpt(site1.x()));
        t -= robust_fpt_type(b1) * robust_fpt_type((
             to_fpt(segm_start1.y()) + to_fpt(segm_start2.y())) * to_fpt(0.5) -
             to_fpt(site1.y()));
        if (point_index == 2) {
          t += det.sqrt();
        } else {
          t -= det.sqrt();
        }
        t /= a;
        robust_dif_type c_x, c_y;
        c_x += robust_fpt_type(to_fpt(0.5) * (
            to_fpt(segm_start1.x()) + to_fpt(segm_start2.x())));
        c_x += robust_fpt_type(a1) * t;
        c_y += robust_fpt_type(to_fpt(0.5) * (
            to_fpt(segm_start1.y()) + to_fpt(segm_start2.y())));
        c_y += robust_fpt_type(b1) * t;
        robust_dif_type lower_x(c_x);
        if (is_neg(c)) {
          lower_x -= robust_fpt_type(to_fpt(0.5)) * c / a.sqrt();
        } else {
          lower_x += robust_fpt_type(to_fpt(0.5)) * c / a.sqrt();
        }
        recompute_c_x = c_x.dif().ulp() > static_cast<fpt_type>(ULPS);
        recompute_c_y = c_y.dif().ulp() > static_cast<fpt_type>(ULPS);
        recompute_lower_x = lower_x.dif().ulp() > static_cast<fpt_type>(ULPS);
        lower_x_ulp = lower_x.dif().ulp();
        c_y_ulp = c_y.dif().ulp();
        c_event =
            circle_type(c_x.dif().fpv(), c_y.dif().fpv(), lower_x.dif().fpv());
      } else {
        robust_fpt_type sqr_sum1(get_sqrt(a1 * a1 + b1 * b1), to_fpt(2.0));
        robust_fpt_type sqr_sum2(get_sqrt(a2 * a2 + b2 * b2), to_fpt(2.0));
        robust_fpt_type a(robust_cross_product(
          static_cast<int_x2_type>(segm_end1.x()) -
          static_cast<int_x2_type>(segm_start1.x()),
          static_cast<int_x2_type>(segm_end1.y()) -
          static_cast<int_x2_type>(segm_start1.y()),
          static_cast<int_x2_type>(segm_start2.y()) -
          static_cast<int_x2_type>(segm_end2.y()),
          static_cast<int_x2_type>(segm_end2.x()) -
          static_cast<int_x2_type>(segm_start2.x())), to_fpt(1.0));
        if (!is_neg(a)) {
          a += sqr_sum1 * sqr_sum2;
        } else {
          a = (orientation * orientation) / (sqr_sum1 * sqr_sum2 - a);
        }
        robust_fpt_type or1(robust_cross_product(
            static_cast<int_x2_type>(segm_end1.y()) -
            static_cast<int_x2_type>(segm_start1.y()),
            static_cast<int_x2_type>(segm_end1.x()) -
            static_cast<int_x2_type>(segm_start1.x()),
            static_cast<int_x2_type>(segm_end1.y()) -
            static_cast<int_x2_type>(site1.y()),
            static_cast<int_x2_type>(segm_end1.x()) -
            static_cast<int_x2_type>(site1.x())), to_fpt(1.0));
        robust_fpt_type or2(robust_cross_product(
            static_cast<int_x2_type>(segm_end2.x()) -
            static_cast<int_x2_type>(segm_start2.x()),
            static_cast<int_x2_type>(segm_end2.y()) -
            static_cast<int_x2_type>(segm_start2.y()),
            static_cast<int_x2_type>(segm_end2.x()) -
            static_cast<int_x2_type>(site1.x()),
            static_cast<int_x2_type>(segm_end2.y()) -
            static_cast<int_x2_type>(site1.y())), to_fpt(1.0));
        robust_fpt_type det = robust_fpt_type(to_fpt(2.0)) * a * or1 * or2;
        robust_fpt_type c1(robust_cross_product(
            static_cast<int_x2_type>(segm_end1.y()) -
            static_cast<int_x2_type>(segm_start1.y()),
            static_cast<int_x2_type>(segm_end1.x()) -
            static_cast<int_x2_type>(segm_start1.x()),
            static_cast<int_x2_type>(segm_end1.y()),
            static_cast<int_x2_type>(segm_end1.x())), to_fpt(1.0));
        robust_fpt_type c2(robust_cross_product(
            static_cast<int_x2_type>(segm_end2.x()) -
            static_cast<int_x2_type>(segm_start2.x()),
            static_cast<int_x2_type>(segm_end2.y()) -
            static_cast<int_x2_type>(segm_start2.y()),
            static_cast<int_x2_type>(segm_end2.x()),
            static_cast<int_x2_type>(segm_end2.y())), to_fpt(1.0));
        robust_fpt_type inv_orientation =
            robust_fpt_type(to_fpt(1.0)) / orientation;
        robust_dif_type t, b, ix, iy;
        ix += robust_fpt_type(a2) * c1 * inv_orientation;
        ix += robust_fpt_type(a1) * c2 * inv_orientation;
        iy += robust_fpt_type(b1) * c2 * inv_orientation;
        iy += robust_fpt_type(b2) * c1 * inv_orientation;

        b += ix * (robust_fpt_type(a1) * sqr_sum2);
        b += ix * (robust_fpt_type(a2) * sqr_sum1);
        b += iy * (robust_fpt_type(b1) * sqr_sum2);
        b += iy * (robust_fpt_type(b2) * sqr_sum1);
        b -= sqr_sum1 * robust_fpt_type(robust_cross_product(
            static_cast<int_x2_type>(segm_end2.x()) -
            static_cast<int_x2_type>(segm_start2.x()),
            static_cast<int_x2_type>(segm_end2.y()) -
            static_cast<int_x2_type>(segm_start2.y()),
            static_cast<int_x2_type>(-site1.y()),
            static_cast<int_x2_type>(site1.x())), to_fpt(1.0));
        b -= sqr_sum2 * robust_fpt_type(robust_cross_product(
            static_cast<int_x2_type>(segm_end1.x()) -
            static_cast<int_x2_type>(segm_start1.x()),
            static_cast<int_x2_type>(segm_end1.y()) -
            static_cast<int_x2_type>(segm_start1.y()),
            static_cast<int_x2_type>(-site1.y()),
            static_cast<int_x2_type>(site1.x())), to_fpt(1.0));
        t -= b;
        if (point_index == 2) {
          t += det.sqrt();
        } else {
          t -= det.sqrt();
        }
        t /= (a * a);
        robust_dif_type c_x(ix), c_y(iy);
        c_x += t * (robust_fpt_type(a1) * sqr_sum2);
        c_x += t * (robust_fpt_type(a2) * sqr_sum1);
        c_y += t * (robust_fpt_type(b1) * sqr_sum2);
        c_y += t * (robust_fpt_type(b2) * sqr_sum1);
        if (t.pos().fpv() < t.neg().fpv()) {
          t = -t;
        }
        robust_dif_type lower_x(c_x);
        if (is_neg(orientation)) {
          lower_x -= t * orientation;
        } else {
          lower_x += t * orientation;
        }
        recompute_c_x = c_x.dif().ulp() > static_cast<fpt_type>(ULPS);
        recompute_c_y = c_y.dif().ulp() > static_cast<fpt_type>(ULPS);
        recompute_lower_x = lower_x.dif().ulp() > static_cast<fpt_type>(ULPS);
        lower_x_ulp = lower_x.dif().ulp();
        c_y_ulp = c_y.dif().ulp();
        c_event = circle_type(
            c_x.dif().fpv(), c_y.dif().fpv(), lower_x.dif().fpv());
      }
      if (recompute_c_x || recompute_c_y || recompute_lower_x) {
          c_event.defer(Circle::kPSS, site1, site2, site3, point_index,
              recompute_c_x, recompute_c_y, recompute_lower_x,
              lower_x_ulp, c_y_ulp);
      }
    }

    void sss(const site_type& site1,
             const site_type& site2,
             const site_type& site3,
             circle_type& c_event) {
      robust_fpt_type a1(to_fpt(site1.x1()) - to_fpt(site1.x0()));
      robust_fpt_type b1(to_fpt(site1.y1()) - to_fpt(site1.y0()));
      robust_fpt_type c1(robust_cross_product(
          site1.x0(), site1.y0(),
          site1.x1(), site1.y1()), to_fpt(1.0));

      robust_fpt_type a2(to_fpt(site2.x1()) - to_fpt(site2.x0()));
      robust_fpt_type b2(to_fpt(site2.y1()) - to_fpt(site2.y0()));
      robust_fpt_type c2(robust_cross_product(
          site2.x0(), site2.y0(),
          site2.x1(), site2.y1()), to_fpt(1.0));

      robust_fpt_type a3(to_fpt(site3.x1()) - to_fpt(site3.x0()));
      robust_fpt_type b3(to_fpt(site3.y1()) - to_fpt(site3.y0()));
      robust_fpt_type c3(robust_cross_product(
          site3.x0(), site3.y0(),
          site3.x1(), site3.y1()), to_fpt(1.0));

      robust_fpt_type len1 = (a1 * a1 + b1 * b1).sqrt();
      robust_fpt_type len2 = (a2 * a2 + b2 * b2).sqrt();
      robust_fpt_type len3 = (a3 * a3 + b3 * b3).sqrt();
      robust_fpt_type cross_12(robust_cross_product(
          static_cast<int_x2_type>(site1.x1()) -
          static_cast<int_x2_type>(site1.x0()),
          static_cast<int_x2_type>(site1.y1()) -
          static_cast<int_x2_type>(site1.y0()),
          static_cast<int_x2_type>(site2.x1()) -
          static_cast<int_x2_type>(site2.x0()),
          static_cast<int_x2_type>(site2.y1()) -
          static_cast<int_x2_type>(site2.y0())), to_fpt(1.0));
      robust_fpt_type cross_23(robust_cross_product(
          static_cast<int_x2_type>(site2.x1()) -
          static_cast<int_x2_type>(site2.x0()),
          static_cast<int_x2_type>(site2.y1()) -
          static_cast<int_x2_type>(site2.y0()),
          static_cast<int_x2_type>(site3.x1()) -
          static_cast<int_x2_type>(site3.x0()),
          static_cast<int_x2_type>(site3.y1()) -
          static_cast<int_x2_type>(site3.y0())), to_fpt(1.0));
      robust_fpt_type cross_31(robust_cross_product(
          static_cast<int_x2_type>(site3.x1()) -
          static_cast<int_x2_type>(site3.x0()),
          static_cast<int_x2_type>(site3.y1()) -
          static_cast<int_x2_type>(site3.y0()),
          static_cast<int_x2_type>(site1.x1()) -
          static_cast<int_x2_type>(site1.x0()),
          static_cast<int_x2_type>(site1.y1()) -
          static_cast<int_x2_type>(site1.y0())), to_fpt(1.0));

      // denom = cross_12 * len3 + cross_23 * len1 + cross_31 * len2.
      robust_dif_type denom;
      denom += cross_12 * len3;
      denom += cross_23 * len1;
      denom += cross_31 * len2;

      // denom * r = (b2 * c_x - a2 * c_y - c2 * denom) / len2.
      robust_dif_type r;
      r -= cross_12 * c3;
      r -= cross_23 * c1;
      r -= cross_31 * c2;

      robust_dif_type c_x;
      c_x += a1 * c2 * len3;
      c_x -= a2 * c1 * len3;
      c_x += a2 * c3 * len1;
      c_x -= a3 * c2 * len1;
      c_x += a3 * c1 * len2;
      c_x -= a1 * c3 * len2;

      robust_dif_type c_y;
      c_y += b1 * c2 * len3;
      c_y -= b2 * c1 * len3;
      c_y += b2 * c3 * len1;
      c_y -= b3 * c2 * len1;
      c_y += b3 * c1 * len2;
      c_y -= b1 * c3 * len2;

      robust_dif_type lower_x = c_x + r;

      robust_fpt_type denom_dif = denom.dif();
      robust_fpt_type c_x_dif = c_x.dif() / denom_dif;
      robust_fpt_type c_y_dif = c_y.dif() / denom_dif;
      robust_fpt_type lower_x_dif = lower_x.dif() / denom_dif;

      bool recompute_c_x = c_x_dif.ulp() > static_cast<fpt_type>(ULPS);
      bool recompute_c_y = c_y_dif.ulp() > static_cast<fpt_type>(ULPS);
      bool recompute_lower_x = lower_x_dif.ulp() > static_cast<fpt_type>(ULPS);
      c_event = circle_type(c_x_dif.fpv(), c_y_dif.fpv(), lower_x_dif.fpv());
      if (recompute_c_x || recompute_c_y || recompute_lower_x) {
        c_event.defer(Circle::kSSS, site1, site2, site3, 0,
            recompute_c_x, recompute_c_y, recompute_lower_x,
            lower_x_dif.ulp(), c_y_dif.ulp());
      }
    }

   private:
    to_fpt_converter to_fpt;
  };

};
} // namespace vdDeferredCirclesDetail

using vdDeferredPredicates = vdDeferredCirclesDetail::Predicates;

// The order of the builder's events: the library's, asked of the exact values only when the
// bounds of a pending event cannot tell it. The circle events among themselves are ordered by
// vdCircleEventKey below.
struct vdDeferredEventComparison {
    using site_type = boost::polygon::detail::site_event<int>;
    using Library = vdDeferredPredicates::event_comparison_predicate<site_type, vdCircleEvent::Base>;
    using UlpCompare = boost::polygon::detail::ulp_comparison<double>;

    bool operator()(const site_type& lhs, const site_type& rhs) const { return Library()(lhs, rhs); }

    // A site against a circle event looks at lower_x alone.
    bool operator()(const site_type& lhs, const vdCircleEvent& rhs) const
    {
        if (rhs.IsPending()) {
            // The comparison only moves one way as lower_x grows.
            const double x = static_cast<double>(lhs.x0());
            const UlpCompare::Result low = UlpCompare()(x, rhs.Lowest(), vdDeferredPredicates::ULPS);
            if (low == UlpCompare()(x, rhs.Highest(), vdDeferredPredicates::ULPS))
                return low == UlpCompare::LESS;
            rhs.ResolveLowerX();
        }
        return Library()(lhs, static_cast<const vdCircleEvent::Base&>(rhs));
    }

    bool operator()(const vdCircleEvent& lhs, const site_type& rhs) const
    {
        if (lhs.IsPending()) {
            const double x = static_cast<double>(rhs.x0());
            const UlpCompare::Result low = UlpCompare()(lhs.Lowest(), x, vdDeferredPredicates::ULPS);
            if (low == UlpCompare()(lhs.Highest(), x, vdDeferredPredicates::ULPS))
                return low == UlpCompare::LESS;
            lhs.ResolveLowerX();
        }
        return Library()(static_cast<const vdCircleEvent::Base&>(lhs), rhs);
    }
};

// What the builder's queue sorts its circle events by: the event's address with a copy of what
// the order looks at (the bounds of lower_x, both lower_x once it is exact; y once it is exact),
// so sifting reads the heap's own array instead of an event per comparison. The copy is read
// again after each exact evaluation. Event: the queue's pair of a vdCircleEvent and its node.
template <class Event>
struct vdCircleEventKey {
    static_assert(alignof(Event) >= 4, "two bits of the address say what is pending");

    explicit vdCircleEventKey(Event* e) : tagged(reinterpret_cast<std::uintptr_t>(e)) { load(); }
    Event* event() const { return reinterpret_cast<Event*>(tagged & ~kTags); }
    // lower_x is not exact yet.
    bool pending() const { return tagged & kLowerX; }
    // y is not exact yet.
    bool yPending() const { return tagged & kY; }
    void load() const
    {
        const vdCircleEvent& c = event()->first;
        lowest = c.Lowest();
        highest = c.Highest();
        tagged &= ~kTags;
        if (c.IsPending())
            tagged |= kLowerX;
        if (c.IsYPending())
            tagged |= kY;
        else
            y = c.y();
    }

    // The event of lhs comes before that of rhs: the library's order of its circle events.
    static bool Before(const vdCircleEventKey& lhs, const vdCircleEventKey& rhs)
    {
        // Apart (or, once exact, different lower_x): decided by the bounds alone, with no branch
        // on the values.
        const unsigned less = lhs.highest < rhs.lowest;
        unsigned decided = less | (rhs.highest < lhs.lowest);
        // One test of both (the compiler would otherwise branch on each, a guess on every level).
        __asm__("" : "+r"(decided));
        if (__builtin_expect(decided, 1))
            return less;
        return Tied(lhs, rhs);
    }

    // The bounds of lower_x overlap (Before could not tell): lower_x exact where it is not yet, and
    // y where the two lower_x are the same and the bounds of y overlap.
    static bool Tied(const vdCircleEventKey& lhs, const vdCircleEventKey& rhs)
    {
        if (lhs.pending())
            lhs.resolve(&vdCircleEvent::ResolveLowerX);
        if (rhs.pending())
            rhs.resolve(&vdCircleEvent::ResolveLowerX);
        if (lhs.lowest != rhs.lowest)
            return lhs.lowest < rhs.lowest;
        if (lhs.yPending() || rhs.yPending()) {
            const vdCircleEvent& l = lhs.event()->first;
            const vdCircleEvent& r = rhs.event()->first;
            if (l.YHighest() < r.YLowest())
                return true;
            if (r.YHighest() < l.YLowest())
                return false;
            if (lhs.yPending())
                lhs.resolve(&vdCircleEvent::ResolveY);
            if (rhs.yPending())
                rhs.resolve(&vdCircleEvent::ResolveY);
        }
        return lhs.y < rhs.y;
    }

    // One stage of the event's exact evaluation, and the copy read again.
    void resolve(void (vdCircleEvent::*stage)() const) const
    {
        (event()->first.*stage)();
        load();
    }

    static constexpr std::uintptr_t kLowerX = 1, kY = 2, kTags = 3;
    mutable double lowest;
    mutable double highest;
    mutable double y = 0.0;
    mutable std::uintptr_t tagged;
};
