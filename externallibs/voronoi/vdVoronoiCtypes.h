// The number types the toolkit hands to Boost.Polygon's Voronoi builder: 32-bit input and double
// output as the library's own traits for int have them, with the exact side of the circle events
// on vdExactInt and vdExtendedFloat, which give the library's results bit for bit, faster.
#pragma once
#include <boost/polygon/detail/voronoi_ctypes.hpp>

#include "externallibs/voronoi/vdExactInt.h"
#include "externallibs/voronoi/vdExtendedFloat.h"

struct vdVoronoiCtypes {
    // Conversion to double: ordinary numbers by a cast, the exact ones as the library's do it.
    struct ToDouble {
        template <typename T>
        double operator()(const T& v) const
        {
            return static_cast<double>(v);
        }
        double operator()(const vdExactInt& v) const { return v.d(); }
        double operator()(const vdExtendedFloat& v) const { return v.d(); }
    };
    struct ToExtendedFloat {
        vdExtendedFloat operator()(const vdExactInt& v) const
        {
            const std::pair<double, int> p = v.p();
            return vdExtendedFloat(p.first, p.second);
        }
    };

    using int_type = boost::polygon::detail::int32;
    using int_x2_type = boost::polygon::detail::int64;
    using uint_x2_type = boost::polygon::detail::uint64;
    using big_int_type = vdExactInt;
    using fpt_type = boost::polygon::detail::fpt64;
    using efpt_type = vdExtendedFloat;
    using ulp_cmp_type = boost::polygon::detail::ulp_comparison<fpt_type>;
    using to_fpt_converter_type = ToDouble;
    using to_efpt_converter_type = ToExtendedFloat;
};
