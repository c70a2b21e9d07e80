// The chain of spans that every 2D vector of the program is made of. The contour owns its spans, knows
// whether it is closed, caches its signed area, extents, centroid and snap points, and carries an
// identity (UUID, id, group index). It is also the receiver of the paths the offset walkers trace.
//
// Building never leaves a gap: a new span starts at the midpoint of its requested start and the current
// end, and the current end moves there. A chain counts as closed when its ends meet within
// tolerance x 0.0001 and it was not cut open at a node.
//
// Sources by concern: vdContour.cpp (construction, building, archive), vdContourEdit.cpp (editing the
// span list), vdContourQuery.cpp (measures and derived contours), vdContourTagged.cpp (the tagged form
// of the component files), vdContourReshape.cpp (transforms and span conversions),
// vdContourOffsetClean.cpp (clean-up of clearance-band paths).
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/vdSnapPointCache.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiPathBuilder.h"
#include "platform/CObject.h"
#include "util/utUuid.h"

class vdToolProfile;
class geMatrix3;
class tfStreamIO;
class vdArcSpan;

using vdSpanList = std::list<vdSpan*>;
// A place in a contour's span list; the contour's EndPosition() stands for none.
using vdSpanPos = vdSpanList::iterator;

// Result codes of the tagged form beyond the shared ones (0 ok, 2 no memory or not appended, 3 no
// stream, 4 newer version, 9 write failed, 10 read failed).
enum vdContourTaggedResult {
    vdTaggedNoSpan = 5,         // no span, no stream for the span writer, or no place for a read span
    vdTaggedNotEmpty = 6,       // the contour to read into already has spans
};

class vdContour : public CObject, public vdVoronoiPathBuilder {
    DECLARE_SERIAL(vdContour)
public:
    vdContour();
    vdContour(int id, double tolerance);
    explicit vdContour(double tolerance);
    ~vdContour() override;
    vdContour(const vdContour&) = delete;
    vdContour& operator=(const vdContour&) = delete;

    // What a derived contour may override.
    void Serialize(CArchive& ar) override;
    // A deep copy owned by the caller (group index -1, snap points not copied), or null.
    virtual vdContour* Clone() const;
    // The flattened points (joints not repeated) written from index 0; the array grows as needed and is
    // not shrunk. Answers their number, 0 when the flattening fails.
    virtual int GetPoints(std::vector<gePoint2>& points, double tol) const;
    virtual void ClearCache();

    // The path builder side.
    bool AddLine(const gePoint3& start, const gePoint3& end) override;
    bool AddArc(const gePoint3& start, const gePoint3& end, double bulge, double extra) override;
    bool ContinuesAt(const gePoint3& point) override;
    // On an empty contour a point span; on any other contour nothing is added and the answer is whether
    // the point is where the contour ends.
    bool MoveTo(const gePoint3& point) override;
    bool MoveTo(const gePoint2& point) { return MoveTo(gePoint3(point, 0.0)); }
    bool MoveTo(double x, double y) { return MoveTo(gePoint3(x, y, 0.0)); }

    // Applies the default tolerance rule (<= 0: 0.001 for a metric job, 0.00004 for inches) and resets
    // id, group index, area, extents, link mark, forced-open flag and UUID; spans and centroid stay.
    void Init(double tolerance);
    // Four arcs through the quarter points, counter-clockwise for a positive radius and clockwise for a
    // negative one; null when |radius| is below 1e-11 or above 99999999.
    static vdContour* CreateCircle(double cx, double cy, double radius, double tolerance, double z);
    // A tolerance read from a file, held where the geometry stays workable: a value that is not a
    // positive number becomes 0.001, the rest is kept within [1e-7, 1e4].
    static double StoredTolerance(double tolerance);

    // Identity and flags.
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    double GetTolerance() const { return m_tolerance; }
    void SetTolerance(double tolerance) { m_tolerance = tolerance; }
    const UUID& GetUuid() const { return m_uuid; }
    void SetUuid(const UUID& uuid) { m_uuid = uuid; }
    int GetGroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index) { m_groupIndex = index; }
    uint8_t GetLinkMark() const { return m_linkMark; }
    void SetLinkMark(uint8_t mark) { m_linkMark = mark; }
    bool IsForcedOpen() const { return m_forcedOpen; }
    void SetForcedOpen(bool open) { m_forcedOpen = open; }
    vdSnapPointCache& GetSnapPointCache() { return m_snapCache; }

    // Questions.
    bool IsEmpty() const { return m_spans.empty(); }
    bool IsPoint() const;
    bool IsClosed() const;
    int GetSpanCount() const { return static_cast<int>(m_spans.size()); }
    vdSpan* GetFirstSpan() const { return m_spans.empty() ? nullptr : m_spans.front(); }
    vdSpan* GetLastSpan() const { return m_spans.empty() ? nullptr : m_spans.back(); }
    gePoint3 GetStartPoint() const;
    gePoint3 GetEndPoint() const;
    const vdSpanList& GetSpans() const { return m_spans; }

    // Building; each answers success. A refused span passed to AddSpan stays with the caller.
    bool AddSpan(vdSpan* span);
    bool AddLine(const gePoint3& start, const gePoint3& end, int kind);
    bool AddLine(const gePoint2& start, const gePoint2& end, int kind = vdKindLine);
    bool AddArc(const gePoint3& start, const gePoint3& end, double bulge, int kind);
    bool AddArc(const gePoint2& start, const gePoint2& end, double bulge, int kind = vdKindArc);
    bool AddBezier(const gePoint3& start, const gePoint3& end, const gePoint2& c1, const gePoint2& c2);
    bool AddBezier(const gePoint2& start, const gePoint2& end, const gePoint2& c1, const gePoint2& c2);
    bool LineTo(const gePoint3& end) { return LineTo(end, vdKindLine); }
    bool LineTo(double x, double y);
    bool LineTo(const gePoint3& end, int kind);
    bool LineTo(const gePoint2& end) { return LineTo(gePoint3(end, 0.0), vdKindLine); }
    bool ArcTo(const gePoint3& end, double bulge, int kind);
    bool ArcTo(const gePoint2& end, double bulge) { return ArcTo(gePoint3(end, 0.0), bulge, vdKindArc); }
    bool BezierTo(const gePoint3& end, const gePoint2& c1, const gePoint2& c2);
    bool BezierTo(const gePoint2& end, const gePoint2& c1, const gePoint2& c2)
    {
        return BezierTo(gePoint3(end, 0.0), c1, c2);
    }
    // The arc from the current end to end about centre (z 0, kind 0); more than a half circle becomes two.
    bool ArcToByCentre(const gePoint2& end, const gePoint2& centre, bool counterClockwise);
    // Makes nearly meeting ends meet at their midpoint; tol <= 0 means the contour's own.
    bool Close(double tol);

    // Navigation (vdContourEdit.cpp).
    vdSpanPos GetHeadPosition() { return m_spans.begin(); }
    vdSpanPos EndPosition() { return m_spans.end(); }
    vdSpan* GetSpan(int index) const;
    int GetSpanIndex(const vdSpan* span) const;
    vdSpanPos FindSpan(const vdSpan* span);
    // The span at pos; pos moves on, wrapping from the last to the first (back to the last for Prev).
    vdSpan* GetNextWrapping(vdSpanPos& pos);
    vdSpan* GetPrevWrapping(vdSpanPos& pos);
    bool GetNeighbours(vdSpanPos pos, vdSpan*& previous, vdSpan*& next);

    // Removing and inserting. Removed spans pass to the caller; inserted ones to the contour.
    void RemoveAllSpans();
    vdSpan* RemoveFirstSpan();
    vdSpan* RemoveLastSpan();
    vdSpan* RemoveSpanAt(vdSpanPos pos);
    bool DeleteFirstSpan();
    bool DeleteLastSpan();
    void RemoveSpanRange(const vdSpan* first, const vdSpan* last);
    // No continuity test and no cache clearing: for pieces that follow the existing path.
    bool InsertSpanBefore(vdSpanPos pos, vdSpan* span);
    bool ReplaceSpanAt(vdSpanPos pos, vdSpan* span);
    bool ReplaceSpan(const vdSpan* oldSpan, vdSpan* newSpan);

    // Joining and splitting.
    // Moves the other contour's spans to the end of this one and deletes the other (not when it is empty).
    bool Append(vdContour* other);
    // The spans from span to the end as a new contour (span itself deleted when drop is set); null when
    // nothing moved.
    vdContour* SplitOff(const vdSpan* span, bool drop);
    bool SplitSpanAt(vdSpan* span, double t, bool makeStart, vdSpan** firstPart = nullptr, vdSpan** secondPart = nullptr);
    bool SplitSpanAtIndex(int index, double t);
    bool SplitLineSpan(vdSpanPos pos, double t);
    bool MergeAdjacentSpans(vdSpan* a, vdSpan* b);

    // Direction and start.
    bool Reverse();
    bool SetStartSpan(const vdSpan* span);
    bool SetStartNearest(const gePoint2& point);
    // Closed contours only: starts at span index at parameter t (t <= 0 its start, t >= 1 the next
    // span's start, between: the span is split there and the second half starts). False for an
    // index out of range or an open contour.
    bool SetStartAt(int index, double t);
    bool SetStartAtLowestZ();
    bool SetStartNearestTo(const vdContour& other);
    // Links a closed island in with a line out (kind 14) and a line back (kind 15); the island is deleted.
    bool JoinIsland(vdContour* island, double distance, bool searchAll);

    // Queries (vdContourQuery.cpp).
    bool Flatten(vdFlattenCallback callback, void* userData, bool endsOnly, double tol) const;
    const geBox2& GetExtents() const;
    double GetSignedArea() const;
    double GetArea() const;
    bool IsClockwise() const { return GetSignedArea() < 0.0; }
    bool IsCounterClockwise() const { return !IsClockwise(); }
    gePoint2 GetCentroid() const;
    gePoint2 ComputeCentroid() const;
    double GetLength() const;
    // Nearest point in x and y; the span index (-1 when none) and its parameter are written when asked.
    gePoint2 GetClosestPoint(const gePoint2& p, int* spanIndex, double* t, double tol) const;
    bool ContainsPoint(const gePoint2& p, double tol) const;
    bool GetZRange(double& lowest, double& highest) const;
    gePoint3 GetLowestPoint() const;
    // The first span (after pos, or from the start) that turns from its predecessor by more than the
    // angle in degrees; EndPosition() when none.
    vdSpanPos FindCorner(vdSpanPos* pos, double angle, double minLength);
    bool HasCorner(double angle, double minLength);
    double GetLeadInLength(double tol) const;
    bool HasBezier() const;
    bool HasArc() const;
    vdContour* CreateMerged(double tol) const;
    vdContour* CreateLinearised(double tol, double maxLength) const;
    vdContour* CreateLeadingPart(double length, double tol, bool wrap) const;
    bool AppendSpanCopy(const vdSpan* span, double tol);

    // The tagged form (vdContourTagged.cpp).
    uint32_t GetTaggedSize() const;
    int WriteTagged(tfStreamIO* stream) const;
    int ReadTagged(tfStreamIO* stream);

    // Carving depths and surface portions (vdContourCarve.cpp). A distance contour holds in every z
    // the negated distance from the vectors it was offset from; a depth contour the tool's depth there.
    // Both ends of the span smaller in magnitude than the limit.
    static bool IsSpanAtSurface(const vdSpan* span, double limit);
    // Adds the line p1-p2 (z already the depths of the distances a and b), halving it while the depth
    // at its middle lies farther than the tolerance from the chord and depth stays below maxDepth.
    bool AddToolDepthLine(const gePoint3& p1, const gePoint3& p2, double a, double b, int kind, const vdToolProfile* tool,
                          bool metric, double tolSquared, int maxDepth, int& depth);
    // A new contour whose z values are the tool depths for this contour's distances; null without a
    // tool, for an empty contour or when a span cannot be added.
    vdContour* CreateToolDepthContour(const vdToolProfile* tool, bool metric) const;
    // Deletes the closed loops of a closed contour that run along the surface; false when the contour
    // cannot be started at its lowest point.
    bool RemoveSurfaceLoops();
    // Raises the runs along the surface to the height, with a line up before and a line down after
    // each run.
    bool LiftSurfacePortions(double height);

    // Holding tabs (vdContourTabs.cpp): runs of tab line spans whose ends a profile raises by a ratio
    // of the tab height. The triangular flag is for ShapeTabs; AddTabAt only makes the tab spans.
    bool AddTabAt(const gePoint2& point, double length, double height, bool triangular, double maxDistance);
    bool MakeTabOnSpan(vdSpan* span, double a, double b, double height);
    bool ConvertSpanToTabSpans(vdSpan* span, double height);
    bool ShapeTabs(bool triangular);
    bool ShapeTabRun(vdSpanPos first, vdSpanPos last, double runLength, bool triangular);
    bool InsertTabRamps(vdSpanPos first, vdSpanPos last, vdSpan* firstSpan, vdSpan* lastSpan, double height);
    bool SplitTabSpan(vdSpan* span, vdSpanPos pos, double l, double m);
    // An arc of the contour whose chord is shorter than the tolerance becomes a line of its kind's
    // straight kind; false when the span is no such arc.
    bool StraightenShortArc(vdSpan* span);
    // Reshaping (vdContourReshape.cpp).
    // A similarity keeps arcs (a mirror negates their bulges); any other transform turns them into
    // Beziers first. False when a span refuses; the spans after it stay as they were.
    bool Transform(const geMatrix3& m);
    bool ConvertArcsToBeziers();
    // The new Bezier (owned by the contour) or null when the span is not here or already a Bezier.
    vdSpan* ConvertSpanToBezier(vdSpan* span);
    bool ConvertSpanToLine(vdSpan* span);
    bool ConvertSpanToArc(vdSpan* span);
    void NegateBulges();
    bool SmoothBezierJoint(vdSpan* a, vdSpan* b);
    void SmoothBezierJoints();
    // tol <= 0 means the contour's own.
    bool Linearise(double tol, bool keepArcs);
    bool LineariseSpan(vdSpanPos pos, double tol);
    void OffsetZ(double dz);
    bool SetZ(double z);
    int RemoveShortSpans(double length);
    void Tidy();
    bool SharpenArcCorners(double radius, bool convex, double extraLength);

    // Clean-up of clearance-band offset paths (vdContourOffsetClean.cpp). Kind 3 spans are the offset
    // pieces, kind 4 the connectors; a connector followed by a piece is a corner.
    bool IsAllOffsetPieces() const;
    bool RemoveOffsetSpikes(double distance);
    int TrimAfterShortPieces(double distance);
    int TrimBeforeShortConnectors(double distance);
    // Removes the connector at c and the piece at k; the place of the span that followed them, or
    // EndPosition() when nothing is left.
    vdSpanPos RemoveSpike(vdSpanPos c, vdSpanPos k, bool closed);
    vdSpanPos ReplaceCornerByArc(vdSpanPos c, vdSpanPos k, bool closed);
    // A new arc (owned by the caller) from the connector's start to the piece's end; null when they meet.
    vdArcSpan* CreateJoiningArc(const vdSpan* connector, const vdSpan* piece) const;
    void MergeMarkedArcs();
    void CutIntersectingMarkedArcs();
    // Inserts the pieces of arc cut along the chord q1-q2 after pos; the caller removes the arc.
    bool CutChordIntoArc(const vdArcSpan* arc, vdSpanPos pos, const gePoint2& centre, const gePoint3& q1,
                         const gePoint3& q2);
    void SplitMarkedArcs();
    // Whether the span starts (ends) inside the circle; the part outside, when there is one, goes to
    // result (owned by the caller).
    bool TrimSpanStartInCircle(const vdSpan* span, const gePoint3& centre, double radius, vdSpan*& result) const;
    bool TrimSpanEndInCircle(const vdSpan* span, const gePoint3& centre, double radius, vdSpan*& result) const;
    bool CleanOffsetPath(double distance);
    bool IsDegenerate() const;

private:
    void ResetIdentity();
    // The join rule: the start a new span takes when the contour already has spans.
    gePoint3 JoinPoint(const gePoint3& start);
    void DeleteSpans();

    vdSpanList m_spans;
    int32_t m_id = -1;
    double m_tolerance = 1.0;
    mutable bool m_areaValid = false;
    mutable double m_signedArea = 0.0;
    mutable geBox2 m_extents;
    mutable gePoint2 m_centroid;
    uint8_t m_linkMark = 0;
    bool m_forcedOpen = false;
    UUID m_uuid{};
    int32_t m_groupIndex = -1;
    vdSnapPointCache m_snapCache{this};
};

// The crossing-number step: toggles inside when the edge a->b straddles the horizontal line through p
// (half-open in y) and meets it strictly right of p.
void vdCrossingStep(const gePoint2& p, const gePoint2& a, const gePoint2& b, bool& inside);

// Tagged span records of the component files.
uint32_t vdSpanTaggedSize(const vdSpan* span);
int vdWriteSpanTagged(tfStreamIO* stream, const vdSpan* span);
// The read span (owned by the caller) in span; a result code.
int vdReadSpanTagged(tfStreamIO* stream, vdSpan*& span);

// The signed tool depth for a signed distance: the tool's profile height at |distance|, negated for a
// negative distance.
double vdToolDepthAt(double distance, const vdToolProfile* tool, bool metric);

// The triangular tab profile at a fraction t of the run: rising from 0 to 1 at the middle and back.
double vdTabRampRatio(double t);
