// The exact evaluation of the circle events made of a point and two segments that are not
// parallel, the kind nearly every event of a flattened curve's inside is.
//
// Boost.Polygon's mp_circle_formation_functor evaluates the centre's x and y, lower_x and the
// common denominator each from scratch: four sums of square roots that share their radicands,
// the factor sqrt(sqrt(B0 B1) + B2) and most of their products, each made again in every one of
// them. Here each of those is made once and handed on. Every exact number is made by the same
// operations on the same operands in the same order as the library makes it (the count of
// chunks of a product or a difference depends on how it was grouped), and every extended float
// likewise, so the results are the library's to the bit; only repeats are left out.
#pragma once
#include <boost/polygon/detail/voronoi_structures.hpp>

#include "externallibs/voronoi/vdExactInt.h"
#include "externallibs/voronoi/vdExtendedFloat.h"

class vdExactCircle {
public:
    using site_type = boost::polygon::detail::site_event<int>;
    using circle_type = boost::polygon::detail::circle_event<double>;

    // The library's pss for sites whose segments are not parallel: false (nothing written) when
    // they are, which the library's own path then takes.
    static bool PointSegmentSegment(const site_type& site1, const site_type& site2, const site_type& site3,
                                    int pointIndex, circle_type& c, bool cx, bool cy, bool lowerX);
    // The denominator of the centre's components, kept by a caller that asks for them in turns.
    struct Denominator {
        double value = 0.0;
        bool known = false;
    };

    // The library's sss: the circle touching three segments. denominator: made when not known
    // yet, read when it is.
    static bool SegmentSegmentSegment(const site_type& site1, const site_type& site2, const site_type& site3,
                                      circle_type& c, bool cx, bool cy, bool lowerX, Denominator* denominator = nullptr);
};
