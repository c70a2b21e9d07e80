// Arc arithmetic by bulge: b = tan(theta/4) of the included angle theta, positive for an arc that runs
// counter-clockwise (bulging to the right of the chord start->end). Chords are measured in x and y;
// points made here take the start's z.
#pragma once
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"

// Twice the signed distance of p to the right of the chord over the chord length: the exact bulge when
// p is the arc's middle point. 0 when start = end.
double geBulgeFromMidPoint(const gePoint3& start, const gePoint3& end, const gePoint2& p);
// tan(asin(h/r)/2), h half the chord; the caller keeps h/r within [-1, 1].
double geBulgeFromRadius(const gePoint3& start, const gePoint3& end, double r);
double geBulgeFromSagitta(const gePoint3& start, const gePoint3& end, double s);
// The radius signed like b; 0 for b = 0.
double geRadiusFromBulge(const gePoint3& start, const gePoint3& end, double b);
double geSagittaFromBulge(const gePoint3& start, const gePoint3& end, double b);
// Writes the centre and answers |R|; for b = 0 the chord's midpoint and 0.
double geArcCentreFromBulge(const gePoint3& start, const gePoint3& end, double b, gePoint3& centre);
// The arc's middle point; unset when the ends lie within 1e-9 in 3D.
gePoint3 geArcMidPoint(const gePoint3& start, const gePoint3& end, double b);
// The middle point of the arc about centre with the signed radius r (positive counter-clockwise);
// unset when the chord's midpoint lies within 1e-6 of the centre.
gePoint2 geArcMidPointFromCentre(const gePoint3& start, const gePoint3& end, double r, const gePoint2& centre);
// The bulge of that arc, clamped to [-1, 1]; the unclamped twin serves callers that split larger arcs.
double geBulgeFromCentre(const gePoint3& start, const gePoint3& end, double r, const gePoint2& centre);
double geBulgeFromCentreUnclamped(const gePoint3& start, const gePoint3& end, double r, const gePoint2& centre);

// Flattening an arc: the most chords one arc is ever cut into.
constexpr int geMaxArcChords = 10000;
// The number of chords that keep an arc of the given sweep (radians) and radius within tol of the
// curve, no chord sweeping more than maxStep (0: no such limit). Always within [1, geMaxArcChords]:
// a tolerance tiny against the radius would otherwise ask for endless or astronomically many chords.
int geArcChordCount(double sweep, double radius, double tol, double maxStep);
