// The curve of a spline entity that stores only fit points: the cubic spline through the points,
// with chord-length parameters, as one cubic Bézier piece from each fit point to the next.
#pragma once

#include "geometry/gePoint3.h"

#include <array>
#include <optional>
#include <vector>

class dxfFitSpline {
public:
    using Piece = std::array<gePoint3, 4>;

    // An end tangent is the curve's direction at that end; its length is ignored, since the
    // parameter runs along the chords and so the curve leaves at about unit speed. An open end
    // without one takes the direction CAD programs estimate from the points near it (Akima's
    // five-point weighting); two points make a straight piece. A closed spline runs on from its last point to its first
    // and is smooth there as everywhere. Points that repeat their predecessor are passed over;
    // fewer than two distinct points give no pieces.
    static std::vector<Piece> Pieces(std::vector<gePoint3> fit, bool closed,
                                     const std::optional<gePoint3>& startTangent,
                                     const std::optional<gePoint3>& endTangent);

    static gePoint3 PointAt(const Piece& piece, double u);
};
