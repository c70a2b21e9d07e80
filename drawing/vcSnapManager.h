// The program-wide snap settings and the choice, in a fixed order of priority, of the snap that
// applies to a cursor point: guide lines, the grid, points of the drawing, then alignments with a
// reference point. Cursors are the ids of the language bundle's cursor pictures.
#pragma once
#include <array>

#include "drawing/vcGeomSnap.h"
#include "geometry/gePoint2.h"

enum vcSnapKind {
    vcSnapNothing = 0,
    vcSnapVerticalGuide = 1,
    vcSnapHorizontalGuide = 2,
    vcSnapGuideCrossing = 4,
    vcSnapGridPoint = 5,
    vcSnapEndPoint = 6,
    vcSnapMidPoint = 7,
    vcSnapArcCentre = 8,
    vcSnapObjectCentre = 9,
    vcSnapVerticalAlign = 10,
    vcSnapHorizontalAlign = 11,
    vcSnapAngular = 12,
};

class vcSnapManager {
public:
    static constexpr int kindCount = 13;

    vcSnapManager() = default;

    bool snapGeometry = true;
    bool snapConstraints = true;
    bool snapVertHoriz = true;
    bool snapAngular = true;
    double constraintAngle = 15.0;
    double constraintAngleTolerance = 3.0;
    bool displayCursorText = true;
    bool display0To90Angles = true;
    bool snapLengths = true;
    bool snapGuideDragging = true;

    vcGeomSnap& GetGeomSnap() { return m_geomSnap; }

    // Start-up: the "vcSnapManager" and "vcGeomSnap" groups, each value with the current one as
    // default. Nothing writes them.
    void LoadSettings();

    // The kind of snap at raw (see vcSnapKind); out gets the snapped point (raw for none) and
    // cursor, when given, the kind's cursor id. reference may be unset.
    int Snap(const gePoint2& raw, gePoint2& out, double tolerance, int* cursor, const gePoint2& reference);

    // The cursor id of a kind (0 for a kind out of range).
    int GetCursor(int kind);
    static int CursorId(int kind);
    bool AreCursorsLoaded() const { return m_cursorsLoaded; }

    // Angular alignment of p with the reference: the point on the nearest constraint ray at p's
    // distance, when within the angular tolerance and nearer than tolerance to p.
    bool SnapAngle(const gePoint2& p, const gePoint2& reference, double tolerance, gePoint2& out) const;

private:
    void LoadCursors();

    vcGeomSnap m_geomSnap;
    std::array<int, kindCount> m_cursors{};
    bool m_cursorsLoaded = false;
};

// The one snap manager.
vcSnapManager& GetSnapManager();

// v rounded to the nearest multiple of a step chosen from the reference size (halves away from 0).
double RoundSnapLength(double value, double referenceSize);
// v rounded to the nearest multiple of step, halves away from zero.
double vcRoundToStep(double value, double step);
