// Offsetting on the Voronoi diagram of a contour group. The creator walks the inner Voronoi edges
// of a bridge and writes the offset at a distance as contours: lines parallel to segments, arcs
// around corner points and arcs concentric with input arcs (one arc on the exact offset circle,
// however many chords the arc went in as). With keep depth the rings carry z = minus their
// distance and corner pieces that run up the Voronoi edges into the corners, z following the
// clearance: how V-carving sharpens its corners. Band mode builds the pieces of a clearance band
// for flat-bottom carving.
//
// Distances are world units; the side that is offset follows from the bridge's inner edges.
// Pieces carry the span kinds of offsetting: vdKindLine for offset lines, vdKindOffsetLine along
// corner edges in band mode, vdKindOffsetPiece and vdKindConnector for the spokes of band pieces.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "geometry/gePoint3.h"
#include "geometry/vdVisitor.h"
#include "externallibs/voronoi/vdVoronoiTypes.h"

class vdToolProfile;
class vdContour;
class vdContourGroup;
class vdContourRejoiner;
class vdSpan;
class vdVoronoiBridge;
class vdVoronoiKit;

// The curve an offset piece runs on, world units: the line through p and q, or the circle about p
// of radius r.
struct vdOffsetSupport {
    bool circle = false;
    vdKitXY p, q;
    double r = 0.0;
};

class vdOffsetCreator : public vdVisitor {
public:
    vdOffsetCreator(bool metric, double tolerance);
    ~vdOffsetCreator() override;
    vdOffsetCreator(const vdOffsetCreator&) = delete;
    vdOffsetCreator& operator=(const vdOffsetCreator&) = delete;

    // The rings at one distance; with keep depth they carry z = minus their distance and corner
    // pieces, and with a tool every ring is turned into the tool's depths. A new owning group, or
    // null when the walk failed or nothing came out.
    vdContourGroup* CreateOffsetsAtDistance(double distance, bool keepDepth, vdVoronoiBridge* bridge,
                                            const vdToolProfile* tool);
    // The pieces of the band between the clearances bandMin and bandMax, offset by distance from
    // the sites, at z = -depth. Answers the group also when it is empty; null when the walk failed.
    vdContourGroup* CreateBandOffsets(double distance, double bandMin, double bandMax, double depth,
                                      vdVoronoiBridge* bridge);
    // A series of rings from the first distance in steps until count rings (count <= 0: until no
    // ring comes out), all at z = -depth. With the adjust flags and 0 < lastStep < 0.99 step the
    // first ring and/or the later ones also follow the corners down to the previous ring's limit.
    vdContourGroup* CreateOffsets(double firstDistance, double step, double depth, int count, double lastStep,
                                  bool adjustFirst, bool adjustOthers, vdVoronoiBridge* bridge);

    bool IsFailed() const { return m_failed; }
    // After CreateOffsets: the series ended (no ring came out whole) more than half a step before
    // the bridge's largest clearance, so part of the area inside stays without a ring.
    bool StoppedShort() const { return m_stoppedShort; }

    // The walk.
    bool BeginVisit(bool cornersMarked, vdVoronoiBridge& bridge) override;
    bool BeginCurve(vdVoronoiBridge& bridge) override;
    bool VisitElement(int edge, bool reversed, bool secondPass, vdVoronoiBridge& bridge) override;
    bool EndCurve(vdVoronoiBridge& bridge) override;

private:
    enum Mode { modeRings = 1, modeBand = 2 };

    // An arc element waiting for the next one along the same input arc, so the pieces of one arc
    // come out as one.
    struct ArcRun {
        bool active = false;
        int arc = -1;
        bool inside = false;
        vdKitXY centre;      // world
        double radius = 0.0; // world
        gePoint3 start;
        gePoint3 end;
        double sweep = 0.0;  // radians, negative clockwise
        // How far putting the ends onto the exact circle moved them from where the diagram has
        // them; the junctions with the pieces beside them allow for it.
        double startMoved = 0.0;
        double endMoved = 0.0;
        // Inside an arc the offset runs within the arc's own angles about its centre: from `from`
        // counter-clockwise by `span` (radians), the way such a run goes. Not ranged where the
        // arc's ends are not known or it is a whole circle.
        bool ranged = false;
        double from = 0.0;
        double span = 0.0;
        // The start or end was put where a neighbour's curve crosses the circle.
        bool startMet = false;
        bool endMet = false;
        // Where a run that begins its contour really starts, as an angle in its range.
        bool leadSet = false;
        double leadAt = 0.0;
        // The ring entered the run round the corner at the arc's start: the contour's last span
        // is that corner arc, and the piece before it was an offset line or not.
        bool cornered = false;
        bool corneredAfterLine = false;
    };
    // The part of a run that is its arc's offset, and the stubs before and after it to where the
    // diagram has its ends (sweeps, 0 for none).
    struct RunPart {
        gePoint3 from, to;
        double sweep = 0.0;
        double lead = 0.0;
        double trail = 0.0;
    };

    bool Walk(vdVoronoiBridge* bridge, Mode mode);
    // The distance within which the pieces of a ring are joined.
    double JoinTolerance() const;
    vdContourGroup* CollectRings(bool withPoints);

    // One step of a walk along the edge e (number edge) with the clearances r1, r2 of its ends.
    bool RingStep(int edge, const vdKitEdge& e, double r1, double r2, bool reversed);
    bool BandStep(int edge, const vdKitEdge& e, double r1, double r2, bool reversed);
    bool EmitEdgePart(int edge, bool reversed, double from, double to, double elementEnd, bool cornerPieces);
    bool AddElement(const vdKitSite& site, vdKitXY a, vdKitXY b);
    // The offset of a segment, from start to end.
    bool AddOffsetLine(gePoint3 start, const gePoint3& end);
    // Adds the line held back, if there is one, as the diagram has it.
    bool AddHeldLine();
    bool AddCornerPiece(int edge, double from, double to);
    bool AddCornerChords(int edge, double c0, vdKitXY p0, double c1, vdKitXY p1, int level);

    // Building the current contour.
    bool ContinuesAt(const gePoint3& p);
    bool BeginPieceAt(const gePoint3& a);
    bool AddLine(const gePoint3& a, const gePoint3& b, int kind);
    bool AddArc(const gePoint3& a, const gePoint3& b, double bulge);
    bool FlushArcRun();
    // The angles inside which a run in an input arc lies, for a new run.
    void RangeRun();
    // A point's angle on a ranged run from the range's start, in the run's direction: negative
    // before the range, beyond span after it (the nearer side for a point off both ends).
    double RunAngle(const gePoint3& p) const;
    // How far a ranged run's ends may stray from its range, in radians.
    double RunAngleSlack() const;
    gePoint3 RunPoint(double angle, double z) const;
    // The part of the pending run to write: a ranged run's ends off its range that no neighbour
    // put there move to the range's ends (the way to where the diagram has them left as stubs),
    // and its sweep is the angle between them within the range. first: nothing comes before it.
    void SettleRun(bool first, RunPart& part) const;
    // Whether the pending run would begin its contour.
    bool RunBeginsContour() const;
    // Moves the junction of the line and the run's circle to where they really meet.
    bool MeetRunFromLine(vdSpan* line);
    bool MeetRunAtLineStart(gePoint3& lineStart, const gePoint3& lineEnd);
    void MeetFirstRun();
    // Neighbouring pieces of a plain ring meet where their curves cross. The bridge hands arcs over
    // as chords, so the ends the diagram gives lie off the true curves by up to the chord tolerance
    // (and further apart the further the offset): without this the ring would stay open there or
    // cut inside the distance at the join.
    bool Meeting() const;
    double JunctionGap() const;
    double JunctionReach() const;
    bool ElementSupport(const vdKitSite& site, int arc, bool inside, const gePoint3& a, const gePoint3& b,
                        vdOffsetSupport& out) const;
    // moved: how far the start was put from where the diagram has it; true when they now meet.
    // A line whose curve the current piece crosses past the line's end sets m_pastEnd.
    bool MeetCurrent(const vdOffsetSupport& next, gePoint3& start, double moved);
    // Where the next piece crosses the last line's curve at p behind the line's start, drops the
    // line and meets the piece before it with the next one instead (p: where they meet); false,
    // with nothing changed, when they do not meet within reach.
    bool DropUsedUpLine(const vdOffsetSupport& next, const gePoint3& start, double reach, vdKitXY& p);
    // The contour's span before its last (it has two or more).
    vdSpan* SpanBeforeLast() const;
    // Where the span's curve crosses the next piece's, p, when that lies within `within` of both the
    // span's end and the next piece's start.
    bool MeetsNextWithin(vdSpan* span, const vdOffsetSupport& next, const gePoint3& start, double within,
                         vdKitXY& p) const;
    // The other crossing q of a line that crosses a ranged run's circle at p, when it lies in the
    // run from the angle from on and past the arc's end point along the line.
    bool OtherCrossingInRun(const vdOffsetSupport& line, vdKitXY p, double from, vdKitXY& q) const;
    // Whether the curve touches the circle of a corner: it is the offset of a piece from there.
    bool Touches(const vdOffsetSupport& s, const vdOffsetSupport& corner) const;
    // Begins a new ranged run that the piece before met ahead of the arc's start at the arc's
    // start, with the corner arc about it from where the piece before meets that.
    void EnterRunAtCorner();
    // Ends a ranged run whose next piece meets its circle past the arc's end at the arc's end,
    // with the corner arc about that end to where the next piece meets it; true when they meet.
    // from: the angle the run starts at.
    bool MeetPastRun(const vdOffsetSupport& next, gePoint3& start, double moved, double from);
    // Drops a ranged run that holds nothing and meets the piece before it with the next one (or
    // lets the next one begin the ring); true when they now meet. A corner arc the ring entered
    // the run by goes with the run when only the piece before that meets the next one.
    bool DropRun(const vdOffsetSupport& next, gePoint3& start, double moved);
    // A ring that ends in a ranged run meets its own first piece there as the run would meet a
    // next piece.
    void MeetRunWithRingStart();
    void MeetClosure();
    // Hands the open pieces held back for meeting to the rejoiner.
    void HandOverPieces();
public:
    // Each piece's end meets the start nearest to it within gap (its own included, the later piece
    // on a tie) where their curves cross within reach. scanAll looks at every start for every end
    // (the plain form, kept to check the indexed one against).
    static void MeetPieceEnds(std::vector<std::unique_ptr<vdContour>>& pieces, double gap, double reach,
                              bool scanAll = false);
private:
    // Joins the arcs on one circle that the junctions left in two pieces.
    void MergeClosingRuns();
    void StartContour();
    bool FinishContour();

    // Toolkit helpers.
    gePoint3 World(vdKitXY p, double z) const;
    double ElementZ() const;
    double CornerZ(double clearance) const;
    // The input arc an element along the site belongs to, or -1; a corner point between two chords
    // of one arc, or where a line meets an arc tangentially, counts as that arc.
    int ArcFor(const vdKitSite& site, vdKitXY a, vdKitXY b, bool& inside) const;

    bool m_failed = false;
    bool m_stoppedShort = false;
    bool m_metric = true;
    int m_nextId = 0;
    double m_distance = 0.0;  // D, toolkit units
    double m_limit = 0.0;     // L, toolkit units
    bool m_keepDepth = false;
    bool m_firstElement = false;
    double m_tolerance = 0.01;
    int m_curveCount = 0;
    double m_tourClearance = 0.0;
    gePoint3 m_tourPoint;
    bool m_tourMadeContour = false;
    Mode m_mode = modeRings;
    std::unique_ptr<vdContour> m_current;
    std::unique_ptr<vdContourRejoiner> m_rejoiner;
    std::vector<std::unique_ptr<vdContour>> m_pieces;
    double m_depth = 0.0;  // toolkit units
    const vdToolProfile* m_tool = nullptr;

    bool m_pending = false;
    vdKitSite m_pendingSite;
    vdKitXY m_pendingPoint;

    double m_bandMin = 0.0;
    double m_bandMax = 0.0;
    bool m_hasLastPiece = false;
    vdKitXY m_lastPieceEnd;
    vdKitXY m_lastEdgePoint;

    ArcRun m_run;
    // The angle of the last arc element's end about its circle's centre: the next element along
    // the same arc starts exactly there, and measures its sweep from it.
    struct EndAngle {
        bool known = false;
        vdKitXY at;
        vdKitXY centre;
        double angle = 0.0;
    };
    EndAngle m_endAngle;
    double AngleAbout(vdKitXY p, vdKitXY centre) const;
    void KeepEndAngle(vdKitXY p, vdKitXY centre, double angle);
    // A short offset line the piece before crosses past its end, held back: the piece after it
    // may meet the piece before directly, the line lying wholly within the distance of that.
    bool m_holding = false;
    gePoint3 m_heldStart;
    gePoint3 m_heldEnd;
    bool m_pastEnd = false;
    // Where an offset line meets an offset arc the two are made to meet on the exact circle.
    bool m_firstIsOffsetLine = false;
    bool m_lastIsOffsetLine = false;
    bool m_firstIsRun = false;
    vdKitXY m_firstRunCentre;
    double m_firstRunRadius = 0.0;
    bool m_firstRunCcw = false;
    // The runs' moves at the ring's start and at its end so far, for its closure.
    double m_firstRunMoved = 0.0;
    double m_lastRunEndMoved = 0.0;
    // The current contour's stubs of ranged runs at its start and its end, if it has them.
    vdSpan* m_leadStub = nullptr;
    vdSpan* m_trailStub = nullptr;

    int m_finished = 0;
    vdVoronoiBridge* m_bridge = nullptr;
    const vdVoronoiKit* m_kit = nullptr;
    // The input arcs that start or end at each input point.
    std::vector<std::vector<int>> m_arcsAtPoint;
    // Each input point in toolkit units; unknown for a point the diagram has no site for.
    std::vector<std::optional<vdKitXY>> m_inputPoints;
};
