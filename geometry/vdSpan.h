// One piece of a contour: a line, an arc, a cubic Bezier or a single point, from a start to an end in
// 3D. The kind says what the span is for (see vdSpanKind); the class says what it is. A plain vdSpan is
// a point span (kind 5) or, made by the default constructor for reading, of kind -1.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/vdSnapPoint.h"
#include "platform/CObject.h"

class geMatrix3;
class geMatrix4;
class vdSpan;

enum vdSpanKind {
    vdKindArc = 0,
    vdKindLine = 1,
    vdKindOffsetLine = 2,   // offset line along a corner edge of the Voronoi diagram
    vdKindOffsetPiece = 3,  // entry spoke of a clearance-band piece
    vdKindConnector = 4,    // exit spoke of a clearance-band piece
    vdKindPoint = 5,
    vdKindBezier = 6,
    vdKindTabLine = 7,
    vdKindLeadInLine = 8,
    vdKindLeadOutLine = 9,
    vdKindLine10 = 10,      // made by nothing; read back as a line
    vdKindLeadInArc = 11,
    vdKindLeadOutArc = 12,
    vdKindArc13 = 13,       // made by nothing; read back as an arc
    vdKindIslandLinkOut = 14,
    vdKindIslandLinkBack = 15,
};

// Codes of the points a flattening reports.
enum vdFlattenCode { vdFlattenFirst = 0, vdFlattenInterior = 1, vdFlattenLast = 2 };

// Receives each flattened point; answers false to stop the flattening. kind is 1 for every point of a
// flattened span, except that an arc flattened ends-only passes its own kind.
typedef bool (*vdFlattenCallback)(const gePoint3& point, int code, const vdSpan* span, int kind, void* userData);

class vdSpan : public CObject {
    DECLARE_SERIAL(vdSpan)
public:
    vdSpan() = default;
    vdSpan(const gePoint3& start, const gePoint3& end, int kind);
    // A point span.
    explicit vdSpan(const gePoint3& point);

    // What each kind of span overrides.
    void Serialize(CArchive& ar) override;
    // A new copy owned by the caller, or null (a plain span copies only as a point span).
    virtual vdSpan* Clone() const;
    // Splits at t into two new spans owned by the caller; at or beyond an end one of them is null and
    // the other a copy.
    virtual bool SplitAt(double t, vdSpan*& first, vdSpan*& second) const;
    virtual bool Flatten(vdFlattenCallback callback, void* userData, bool endsOnly, double tol) const;
    virtual bool Reverse();
    virtual double GetLength(double tol) const;
    // Each end becomes M * (x, y, z, 1) without the division by w.
    virtual bool Transform(const geMatrix4& m);
    // Each end's x and y through the affine transform; z kept.
    virtual bool TransformXY(const geMatrix3& m);
    // Squared distance from p to the span; the parameter and the point are written when asked.
    virtual double GetClosestPoint(const gePoint2& p, double* t, gePoint2* point, double tol) const;
    virtual gePoint2 PointAt(double t, double tol = 0.0) const;
    virtual void SetStartXY(const gePoint2& p);
    virtual void SetStart(const gePoint3& p);
    virtual void SetEndXY(const gePoint2& p);
    virtual void SetEnd(const gePoint3& p);
    virtual int GetControlPointCount() const;
    virtual gePoint2 GetControlPoint(int index) const;
    virtual bool SetControlPoint(int index, const gePoint2& p);
    virtual bool IsBezier() const;
    virtual gePoint2 GetStartDirection(bool normalise) const;
    virtual gePoint2 GetEndDirection(bool normalise) const;
    virtual int GetSnapPointCount() const;
    virtual void GetSnapPoint(int index, double tol, vdSnapPoint& snap) const;
    // Whether a span of this class may carry the kind (its low byte). Callers take the class from
    // the kind, so the readers refuse a span whose kind does not fit.
    virtual bool FitsKind(int kind) const { return (kind & 0xFF) == vdKindPoint; }

    const gePoint3& GetStart() const { return m_start; }
    const gePoint3& GetEnd() const { return m_end; }
    gePoint2 GetStartXY() const { return m_start.XY(); }
    gePoint2 GetEndXY() const { return m_end.XY(); }
    // The low byte of the stored kind.
    int GetKind() const { return m_kind & 0xFF; }
    int GetStoredKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    bool IsArc() const { return IsArcKind(GetKind()); }
    bool IsLine() const { return IsLineKind(GetKind()); }
    bool IsPoint() const { return GetKind() == vdKindPoint; }
    // Both ends have finite coordinates; the readers refuse any other span.
    bool HasFiniteEnds() const;
    static bool IsArcKind(int kind);
    static bool IsLineKind(int kind);

    // 3D distance from start to end.
    double GetChordLength() const;
    // Appends the flattened points (the first only when asked); answers how many were appended.
    int FlattenToPoints(std::vector<gePoint2>& points, double tol, bool includeFirst) const;
    int FlattenToPoints(std::vector<gePoint3>& points, double tol, bool includeFirst) const;

protected:
    // Chord end - start in x and y, (1, 0) when it has no length.
    gePoint2 ChordDirection(bool normalise) const;
    // Runs the straight-span flattening: the start and the end.
    bool FlattenEnds(vdFlattenCallback callback, void* userData, int kind) const;

    int32_t m_kind = -1;
    gePoint3 m_start;
    gePoint3 m_end;
};
