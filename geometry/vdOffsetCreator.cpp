/*
 * Turns the tours a bridge makes along Voronoi edges into offset rings or band pieces. The Create
 * methods scale world distances to toolkit units, set the distance, limit and depth members with a
 * fresh rejoiner, and start Walk, which clears the per-walk state and hands this object to the
 * bridge as its visitor. In ring mode an edge whose clearance rises through the distance opens an
 * offset element, and the next one that falls through it closes the element. Contours are joined
 * into closed rings only after the walk, so the rejoiner must live until its result is taken.
 */
#include "geometry/vdOffsetCreator.h"

#include <algorithm>
#include <cmath>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "externallibs/voronoi/vdProgressHook.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiBridge.h"
#include "externallibs/voronoi/vdVoronoiKit.h"

#include "geometry/vdOffsetGeometry.h"

using namespace vdOffsetGeometry;

vdOffsetCreator::vdOffsetCreator(bool metric, double tolerance) : m_metric(metric), m_tolerance(tolerance) {}

// Defined here, not in the header, because the unique_ptr members need the full contour and
// rejoiner types to delete them, and the header only declares those.
vdOffsetCreator::~vdOffsetCreator() = default;

// ---------------------------------------------------------------------------------------------
// The three operations.

bool vdOffsetCreator::Walk(vdVoronoiBridge* bridge, Mode mode)
{
    m_mode = mode;
    m_bridge = bridge;
    m_kit = bridge ? &bridge->Kit() : nullptr;
    // CreateOffsets walks once per ring with the same creator, so anything left from the previous
    // distance, such as an open element or a waiting arc run, would leak into the next ring.
    m_pending = false;
    m_holding = false;
    m_run = ArcRun();
    m_endAngle = EndAngle();
    m_current.reset();
    m_pieces.clear();
    m_arcsAtPoint.clear();
    if (m_kit) {
        m_arcsAtPoint.resize(static_cast<size_t>(std::max(0, m_kit->InputPointCount())));
        for (int k = 0; k < m_kit->ArcCount(); ++k)
            for (int p : {m_kit->Arc(k).start, m_kit->Arc(k).end})
                if (p >= 0 && p < static_cast<int>(m_arcsAtPoint.size()))
                    m_arcsAtPoint[static_cast<size_t>(p)].push_back(k);
    }
    m_inputPoints.assign(m_arcsAtPoint.size(), std::nullopt);
    if (m_kit && !m_arcsAtPoint.empty())
        for (int i = 0; i < m_kit->PointCount(); ++i) {
            const vdKitPointSite& p = m_kit->Point(i);
            if (p.inputIndex >= 0 && p.inputIndex < static_cast<int>(m_inputPoints.size()))
                m_inputPoints[static_cast<size_t>(p.inputIndex)] = vdKitXY{p.x, p.y};
        }
    if (!bridge || !bridge->VisitOffsets(this, true)) {
        // A failed walk drops its half-built pieces and the rejoiner too, so callers must return
        // without touching m_rejoiner.
        m_failed = true;
        m_current.reset();
        m_pieces.clear();
        m_rejoiner.reset();
        return false;
    }
    return true;
}

double vdOffsetCreator::JoinTolerance() const
{
    // Asking for less than the chords allow would leave the rings in pieces.
    return std::max(m_tolerance, ChordTolerance(m_metric));
}

vdContourGroup* vdOffsetCreator::CollectRings(bool withPoints)
{
    // FinishContour may hold open pieces back in m_pieces, so they have to reach the rejoiner
    // before it joins; otherwise they would be missing from the rings.
    HandOverPieces();
    m_rejoiner->Rejoin(JoinTolerance(), false, nullptr, true);
    vdContourGroup* result = m_rejoiner->TakeResult();
    if (withPoints)
        result->TakeContours(m_rejoiner->TakePoints());
    result->CloseAll();
    return result;
}

vdContourGroup* vdOffsetCreator::CreateOffsetsAtDistance(double distance, bool keepDepth, vdVoronoiBridge* bridge,
                                                         const vdToolProfile* tool)
{
    m_failed = false;
    m_nextId = 0;
    const double scale = bridge ? bridge->Kit().Scale() : 1.0;
    // Equal distance and limit make a plain ring: RingStep compares the two exactly, and ElementZ
    // and CornerZ give real depths only while they are equal.
    m_distance = m_limit = distance * scale;
    m_depth = m_distance;
    m_keepDepth = keepDepth;
    m_tool = tool;
    m_rejoiner = std::make_unique<vdContourRejoiner>();
    if (!Walk(bridge, modeRings))
        return nullptr;
    std::unique_ptr<vdContourGroup> result(CollectRings(true));
    m_rejoiner.reset();
    if (distance > 0.0 && keepDepth)
        result->LiftSurfacePortions(m_metric ? 0.5 : 0.02);
    TidyKeepingArcs(*result, m_metric);
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}

vdContourGroup* vdOffsetCreator::CreateBandOffsets(double distance, double bandMin, double bandMax, double depth,
                                                   vdVoronoiBridge* bridge)
{
    m_failed = false;
    m_nextId = 0;
    const double scale = bridge ? bridge->Kit().Scale() : 1.0;
    m_distance = m_limit = distance * scale;
    m_depth = depth * scale;
    m_bandMin = bandMin * scale;
    m_bandMax = bandMax * scale;
    m_keepDepth = false;
    m_tool = nullptr;
    m_rejoiner = std::make_unique<vdContourRejoiner>();
    if (!Walk(bridge, modeBand))
        return nullptr;
    std::unique_ptr<vdContourGroup> result(CollectRings(false));
    m_rejoiner.reset();
    TidyKeepingArcs(*result, m_metric);
    return result.release();
}

vdContourGroup* vdOffsetCreator::CreateOffsets(double firstDistance, double step, double depth, int count,
                                               double lastStep, bool adjustFirst, bool adjustOthers,
                                               vdVoronoiBridge* bridge)
{
    m_failed = false;
    m_stoppedShort = false;
    // Without a positive step the distance would never grow, so only a single ring can do without
    // one.
    if (step <= 0.0 && count != 1)
        return nullptr;
    m_nextId = 0;
    m_keepDepth = false;
    m_tool = nullptr;
    const double scale = bridge ? bridge->Kit().Scale() : 1.0;
    // A last step shorter than the step lets the rings follow the corners down to it.
    const bool shortLast = lastStep > 0.0 && lastStep < 0.99 * step;
    // How far the limit lies below a ring's distance. With step 2 and lastStep 0.5 it is 1.98 -
    // 0.5 = 1.48, so the ring at distance 4 follows the corners down to 2.52, just over lastStep
    // beyond the previous ring at 2.
    const double lowering = (0.99 * step - lastStep) * scale;
    m_distance = firstDistance * scale;
    m_limit = m_distance;
    if (adjustFirst && adjustOthers && shortLast)
        m_limit = m_distance - lowering;
    auto series = std::make_unique<vdContourGroup>(true);
    const int rings = count > 0 ? count : 999999;
    for (int i = 0; i < rings; ++i) {
        m_depth = m_distance;
        m_rejoiner = std::make_unique<vdContourRejoiner>();
        if (!Walk(bridge, modeRings))
            return nullptr;
        HandOverPieces();
        m_rejoiner->Rejoin(JoinTolerance(), false, nullptr, true);
        if ((m_rejoiner->ClosedCount() == 0 && m_rejoiner->PointCount() == 0) || m_rejoiner->OpenCount() > 10) {
            // A ring that should be there but did not close is a fault, not the end of the area. Near
            // the largest clearance the last ring may shrink to nothing the chords can hold.
            const double reached = m_distance / scale;
            // With step 2, a largest clearance of 10 and a join tolerance under 1, a series that
            // ends at 8.5 stopped short, while one that ends at 9.5 simply ran out of room.
            m_stoppedShort = bridge && reached < bridge->GetMaxClearance() - std::max(JoinTolerance(), 0.5 * step);
            break;
        }
        std::unique_ptr<vdContourGroup> ring(m_rejoiner->TakeResult());
        ring->TakeContours(m_rejoiner->TakePoints());
        // The walk gave the elements z from the ring's own distance, or 0 with a lowered limit;
        // here the whole ring goes to the one depth asked for, in world units.
        ring->SetZ(-depth);
        series->TakeContours(ring.release());
        m_distance += step * scale;
        // Set afresh from the new distance, so the lowering does not add up from ring to ring.
        m_limit = m_distance;
        if (adjustOthers && shortLast)
            m_limit -= lowering;
    }
    m_rejoiner.reset();
    if (series->IsEmpty())
        return nullptr;
    series->CloseAll();
    TidyKeepingArcs(*series, m_metric);
    return series.release();
}

// ---------------------------------------------------------------------------------------------
// The walk.

bool vdOffsetCreator::BeginVisit(bool, vdVoronoiBridge&)
{
    m_curveCount = 0;
    if (m_mode == modeRings)
        return m_rejoiner != nullptr;
    if (m_current)
        return false;
    if (!m_rejoiner)
        m_rejoiner = std::make_unique<vdContourRejoiner>();
    return true;
}

bool vdOffsetCreator::BeginCurve(vdVoronoiBridge&)
{
    ++m_curveCount;
    m_tourClearance = 0.0;
    m_tourPoint = gePoint3();
    m_tourMadeContour = false;
    m_firstElement = true;
    m_pending = false;
    m_holding = false;
    // Band mode opens no contour here; BeginPieceAt starts one when the first piece arrives.
    if (m_mode == modeRings)
        StartContour();
    else
        m_hasLastPiece = false;
    return true;
}

bool vdOffsetCreator::VisitElement(int edge, bool reversed, bool, vdVoronoiBridge&)
{
    // The edge and its ends are read once here and handed to the step.
    const vdKitEdge& e = m_kit->Edge(edge);
    const vdKitNode& n1 = m_kit->Node(e.n1);
    const vdKitNode& n2 = m_kit->Node(e.n2);
    for (const vdKitNode* node : {&n1, &n2}) {
        if (node->clearance > m_tourClearance) {
            m_tourClearance = node->clearance;
            m_tourPoint = World({node->x, node->y}, -node->clearance / m_kit->Scale());
        }
    }
    m_firstElement = false;
    return m_mode == modeRings ? RingStep(edge, e, n1.clearance, n2.clearance, reversed)
                               : BandStep(edge, e, n1.clearance, n2.clearance, reversed);
}

bool vdOffsetCreator::EndCurve(vdVoronoiBridge&)
{
    if (m_mode == modeBand) {
        if (m_hasLastPiece && Dist(m_lastPieceEnd, m_lastEdgePoint) > 1e-6) {
            const double z = -m_depth / m_kit->Scale();
            if (!AddLine(World(m_lastPieceEnd, z), World(m_lastEdgePoint, z), vdKindConnector))
                return false;
        }
    } else {
        if (!AddHeldLine())
            return false;
        MeetRunWithRingStart();
        // A waiting arc run is not yet in the contour, so it must be written before the test for
        // an empty one, or a ring made of a single run would pass for a tour without a ring.
        if (!FlushArcRun())
            return false;
        // A tour too narrow for the distance still leaves its deepest point for the carving.
        const bool empty = !m_current || m_current->IsEmpty();
        // For example, at distance 5 a tour whose widest node has clearance 3 gives no ring, but
        // leaves a single point there at z = -3.
        if (empty && !m_tourMadeContour && m_keepDepth && m_tourClearance > 0.0
            && m_tourClearance < m_distance + 0.001) {
            StartContour();
            m_current->MoveTo(m_tourPoint);
        }
    }
    const bool ok = FinishContour();
    m_current.reset();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Rings.

bool vdOffsetCreator::RingStep(int edge, const vdKitEdge& e, double r1, double r2, bool reversed)
{
    const double rmin = std::min(r1, r2), rmax = std::max(r1, r2);
    const double ra = reversed ? r2 : r1, rb = reversed ? r1 : r2;
    const bool pure = m_limit == m_distance;
    const bool corner = m_bridge->IsCorner(edge);
    const bool cornerPieces = !corner && (!pure || m_keepDepth);

    if (m_limit > rmax)
        return EmitEdgePart(edge, reversed, ra, rb, ra, m_keepDepth && !corner);
    if (m_distance < rmin)
        return true;
    // The part of the edge between limit and distance. At distance 5 an edge with clearances 3 and
    // 8 gives 3 to 5 on a plain ring, and 4 to 5 with the limit at 4.
    const double lo = std::max(rmin, pure ? rmin : m_limit);
    const double hi = std::min(rmax, m_distance);
    if (rb > ra) {
        if (!EmitEdgePart(edge, reversed, lo, hi, lo, cornerPieces))
            return false;
        if (rmax >= m_distance) {
            vdKitXY p;
            if (!m_kit->EdgePointAt(edge, m_distance, p))
                return false;
            // The element's end is not known yet. If the clearance goes 3 to 8, 8 to 9, then 9 to
            // 2 at distance 5, it starts at 5 on the first edge, the second is skipped, and the
            // third ends it where the clearance is back at 5.
            m_pending = true;
            m_pendingSite = reversed ? e.left : e.right;
            m_pendingPoint = p;
        }
        return true;
    }
    if (!EmitEdgePart(edge, reversed, hi, lo, hi, cornerPieces))
        return false;
    // Below a lowered limit nothing is traced, so the contour ends here and a new one takes up the
    // ring; an edge that runs down to clearance 0 does not break it.
    if (!pure && rb > 0.0 && rb < m_limit) {
        if (!FinishContour())
            return false;
        StartContour();
    }
    return true;
}

bool vdOffsetCreator::EmitEdgePart(int edge, bool, double from, double to, double elementEnd, bool cornerPieces)
{
    // The waiting element comes first because contours are built in walking order: callers pass
    // the same clearance as elementEnd and from, so the corner piece starts where the element
    // ends.
    if (m_pending) {
        vdKitXY b;
        if (!m_kit->EdgePointAt(edge, elementEnd, b))
            return false;
        m_pending = false;
        if (!AddElement(m_pendingSite, m_pendingPoint, b))
            return false;
    }
    return !cornerPieces || AddCornerPiece(edge, from, to);
}
