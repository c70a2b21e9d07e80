/*
 * Keeps a toolpath's moves as one block of records of varying size and works by walking it:
 * statistics, bounds, edits in place, output to a sink, simulation and archiving. Records are
 * reached by offset through mcFirstMoveRecord and mcNextMoveRecord, whose takeArcs argument
 * chooses between whole arcs and their pieces. Code that replaces the block first calls
 * StopDrawingAside, because draw builds may be reading it, and afterwards drops the draw cache,
 * which also raises the revision that the kept walk blocks are compared with.
 */
#include "toolpath/mcToolpath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "util/utAppServices.h"
#include "geometry/veEntityGroup.h"
#include "geometry/geMatrix3.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/LargeBuffer.h"
#include "platform/HeapReserve.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathOutput.h"
#include "tools/mcTool.h"
#include "toolpath/mcDicedPanelManager.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utParameter.h"
#include "util/utWorkingFlag.h"
#include "geometry/b3dGraphicsView.h"
#include "toolpath/mcSimulationState.h"
#include "toolpath/mcToolpathDrawCache.h"
#include "toolpath/mcMoveWalkBlocks.h"
#include "util/utThreadPool.h"

IMPLEMENT_SERIAL(mcToolpath, b3dDrawable, 1)

namespace {
// Both hooks are shared by every toolpath and start as null. Until they are set, the time estimate
// stays at -1 and Simulate needs a sink from its caller.
mcToolpath::TimeEstimator s_estimator = nullptr;
mcToolpath::SimulationSinkMaker s_sinkMaker = nullptr;

constexpr const wchar_t* kNotes = L"ToolpathNotes";
constexpr const wchar_t* kRotary = L"IsRotaryToolpath";

double Distance3(const mcMovePoint& a, const mcMovePoint& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Calls f(record) for every record a walk sees (arcs as their pieces unless takeArcs), in order.
template <typename F>
void ForEachRecord(const uint8_t* data, int size, bool takeArcs, F&& f)
{
    // The next offset is worked out after f has run, so f may store new points or a new type in
    // place, but it must not alter record sizes or replace the block.
    for (int off = mcFirstMoveRecord(data, size, takeArcs); off >= 0; off = mcNextMoveRecord(data, size, off, takeArcs)) {
        mcMoveRecord r;
        // An unreadable record ends the walk silently; callers keep what they have gathered so
        // far.
        if (!mcReadMoveRecord(data, size, off, r))
            return;
        f(r);
    }
}

void SetMoveTo(mcOutputMove& m, int kind, double x, double y, double z)
{
    m.kind = kind;
    m.x = x;
    m.y = y;
    m.z = z;
}
}  // namespace

double mcGetMoveTolerance()
{
    // Both values are the same length: 0.001 mm divided by 25.4 gives 0.00003937 inch.
    return GetAppServices().IsJobMetric() ? 0.001 : 0.00003937007874;
}

// Measures a move around the X axis by adding up short chords. X, the angle and the distance from
// the axis each change evenly along the move, and the angle is in degrees.
double mcRotaryMoveLength(const mcMovePoint& from, const mcMovePoint& to)
{
    if (from.a == 0.0f && to.a == 0.0f)
        return Distance3(from, to);
    // Gives about two chords per degree: a turn of 90 degrees makes int(180.5) + 1 = 181. With
    // equal angles that are not zero the count is 1, a single straight chord, so n is never zero
    // in the division below.
    const int n = static_cast<int>(std::fabs(static_cast<double>(to.a) - from.a) * 2.0 + 0.5) + 1;
    const double r1 = std::sqrt(static_cast<double>(from.y) * from.y + static_cast<double>(from.z) * from.z);
    const double r2 = std::sqrt(static_cast<double>(to.y) * to.y + static_cast<double>(to.z) * to.z);
    constexpr double toRad = std::numbers::pi / 180.0;
    auto at = [&](int i, double& x, double& y, double& z) {
        const double t = static_cast<double>(i) / n;
        const double a = (from.a + (to.a - from.a) * t) * toRad;
        const double r = r1 + (r2 - r1) * t;
        x = from.x + (to.x - from.x) * t;
        y = -std::sin(a) * r;
        z = std::cos(a) * r;
    };
    double px, py, pz;
    at(0, px, py, pz);
    double length = 0.0;
    for (int i = 1; i <= n; ++i) {
        double x, y, z;
        at(i, x, y, z);
        length += std::sqrt((x - px) * (x - px) + (y - py) * (y - py) + (z - pz) * (z - pz));
        px = x;
        py = y;
        pz = z;
    }
    return length;
}

mcToolpath::mcToolpath()
{
    Init();
}

// Takes ownership of the raw tool pointer, so the caller must not delete it or hand it to a second
// toolpath this way.
mcToolpath::mcToolpath(const std::wstring& name, mcTool* tool, const mcToolpathPosData& posData, veEntityGroup* group)
    : mcToolpath(name, std::shared_ptr<mcTool>(tool), posData, group)
{
}

mcToolpath::mcToolpath(const std::wstring& name, std::shared_ptr<mcTool> tool, const mcToolpathPosData& posData,
                       veEntityGroup* group)
{
    Init();
    utCreateUuid(m_uuid);
    m_name = name;
    m_posData = posData;
    m_tool = std::move(tool);
    // The group is owned by this toolpath from here on, while the tool may be shared with other
    // holders of the pointer.
    m_group.reset(group);
}

mcToolpath::~mcToolpath()
{
    // Must run before the members are destroyed, since draw builds may still be reading the moves.
    StopDrawingAside();
}

void mcToolpath::StopDrawingAside() const
{
    mcStopDrawBuildsReading(this);
}

void mcToolpath::Init()
{
    utCreateUuid(m_uuid);
    utCreateNilUuid(m_sourceUuid);
    m_name.clear();
    m_tool.reset();
    m_posData = mcToolpathPosData();
    m_stats = mcMoveStatistics();
    m_drawMoves = true;
    m_drawFeedPoints = false;
    m_group.reset();
    // Has to come before the moves are cleared, for a draw build may be reading that memory.
    StopDrawingAside();
    m_moves.clear();
    m_tooManyMoves = false;
    DropDrawCache();
    m_scratch.clear();
    // -1 stands for an estimate not made yet and makes GetTimeEstimate ask for one.
    m_timeEstimate = -1;
    m_ownColour = 0;
    m_colourWord = NoColour;
}

void mcToolpath::SetTimeEstimator(TimeEstimator estimator)
{
    s_estimator = estimator;
}

void mcToolpath::SetSimulationSinkMaker(SimulationSinkMaker maker)
{
    s_sinkMaker = maker;
}

// To be called after moves were changed in place. The time estimate is left alone; a caller who
// wants a new one passes recompute to GetTimeEstimate.
void mcToolpath::InvalidateCaches()
{
    m_stats.valid = 0;
    DropDrawCache();
    InvalidateBoundingBox();
}

void mcToolpath::SetName(const std::wstring& name)
{
    // An empty name is ignored, so the present one stays.
    if (!name.empty())
        m_name = name;
}

bool mcToolpath::SetTool(const mcTool* tool)
{
    if (!tool)
        return false;
    // The toolpath gets a copy, so later changes to the caller's tool do not reach it. The pointer
    // is replaced and the old tool is not altered, so toolpaths sharing that one keep it; a failed
    // copy leaves everything as it was.
    std::unique_ptr<mcTool> copy = tool->Clone(tool->IsMetric());
    if (!copy)
        return false;
    m_tool = std::move(copy);
    return true;
}

void mcToolpath::SetVectorGroup(veEntityGroup* group)
{
    m_group.reset(group);
}

void mcToolpath::SetNotes(const std::wstring& text)
{
    SetString(kNotes, text);
}

std::wstring mcToolpath::GetNotes() const
{
    const utParameter* p = m_parameters.FindParameter(kNotes, utParamString);
    return p ? p->GetString() : std::wstring();
}

bool mcToolpath::IsRotary() const
{
    const utParameter* p = m_parameters.FindParameter(kRotary, utParamBool);
    return p && p->GetBool();
}

void mcToolpath::SetMoveBuffer(std::vector<uint8_t> buffer)
{
    StopDrawingAside();
    // Its size is counted in an int and stored in 32 bits: a larger block would wrap both.
    if (buffer.size() > static_cast<size_t>(mcMostMoveBufferSize)) {
        // A refused block does not leave the old moves in place: the toolpath ends up empty and
        // marked.
        RefuseTooManyMoves();
        return;
    }
    m_moves = std::move(buffer);
    m_tooManyMoves = false;
    DropDrawCache();
}

// Empties the toolpath and gives the memory back. The flag tells this state from a toolpath that
// merely has no moves; Init and an accepted SetMoveBuffer clear it again.
void mcToolpath::RefuseTooManyMoves()
{
    StopDrawingAside();
    m_moves.clear();
    m_moves.shrink_to_fit();
    m_tooManyMoves = true;
    DropDrawCache();
}

void mcToolpath::DropDrawCache()
{
    // The address and size of the block stay the same when moves are edited in place, so this
    // counter is what shows GetWalkBlocks that its blocks are out of date.
    ++m_movesRevision;
    m_drawCache.reset();
}

// The figures are kept until InvalidateCaches or Init resets the valid mark, so the reference
// shows new values after the next call that follows a change.
const mcMoveStatistics& mcToolpath::GetMoveStatistics()
{
    if (m_stats.valid)
        return m_stats;
    m_stats = mcMoveStatistics();
    m_stats.lowestZ = 99999.0;
    CollectMoveStatistics(m_stats);
    // 99999 marks that no height was found. Without records the collector's own lowest stays at
    // 999999.9, which is not below 99999, so the marker survives and becomes 0 here.
    if (m_stats.lowestZ == 99999.0)
        m_stats.lowestZ = 0.0;
    return m_stats;
}

// Adds the lengths to what stats already holds and only ever lowers lowestZ, so the caller must
// prepare the structure. Arcs are measured through their pieces, and a rotary toolpath is measured
// around its axis.
void mcToolpath::CollectMoveStatistics(mcMoveStatistics& stats)
{
    const bool rotary = IsRotary();
    double lowest = 999999.9;
    ForEachRecord(GetMoveBuffer(), GetMoveBufferSize(), false, [&](const mcMoveRecord& r) {
        const double len = rotary ? mcRotaryMoveLength(r.from, r.to) : Distance3(r.from, r.to);
        switch (r.type) {
        case mcMoveTypeFeed: case mcMoveRotaryFeed: stats.feedLength += len; break;
        case mcMoveTypePlunge: case mcMoveRotaryPlunge: stats.plungeLength += len; break;
        case mcMoveTypeRetract: case mcMoveRotaryRetract: stats.retractLength += len; break;
        case mcMoveTypeRapid: case mcMoveRotaryRapid: stats.rapidLength += len; break;
        // Contour marks and other records add no length, but their heights still count towards the
        // lowest Z below.
        default: break;
        }
        lowest = std::min({lowest, static_cast<double>(r.from.z), static_cast<double>(r.to.z)});
    });
    stats.valid = 1;
    if (lowest < stats.lowestZ)
        stats.lowestZ = lowest;
}

int mcToolpath::GetTimeEstimate(bool recompute)
{
    // Without an estimator the value stays -1, so each later call tries again and picks up an
    // estimator set in the meantime.
    if (m_timeEstimate == -1 || recompute)
        m_timeEstimate = s_estimator ? s_estimator(this) : -1;
    return m_timeEstimate;
}

void mcToolpath::ComputeBounds()
{
    m_boundingBox.Reset();
    const bool wrap = mcIsRotaryWrapActive();
    // Many moves are walked in blocks side by side, each into a box of its own, and the boxes
    // added in order give the box of the walk in one (every coordinate the first of its least or
    // greatest value). A coordinate that is not a number is kept only as the walk in one keeps it.
    if (!wrap && mcWalkSideBySide(static_cast<size_t>(GetMoveBufferSize()))) {
        const uint8_t* data = GetMoveBuffer();
        const int size = GetMoveBufferSize();
        // Fetched before the pool starts, because GetWalkBlocks may refill its kept list and takes
        // no lock for it.
        const std::vector<mcMoveWalkBlock>& blocks = GetWalkBlocks();
        if (blocks.size() > 1) {
            std::vector<geBox3> boxes(blocks.size());
            // Each task writes only the box with its own index, so the tasks need no lock between
            // them.
            utThreadPool::Shared().Run(static_cast<int>(blocks.size()), [&](int b) {
                // geBox3::AddXYZ step by step, kept in registers.
                bool first = true;
                double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
                auto add = [&](const mcMovePoint& p) {
                    const double v[3] = {p.x, p.y, p.z};
                    for (int i = 0; i < 3; ++i) {
                        lo[i] = first ? v[i] : std::min(lo[i], v[i]);
                        hi[i] = first ? v[i] : std::max(hi[i], v[i]);
                    }
                    first = false;
                };
                mcWalkMoveBlock(data, size, blocks[static_cast<size_t>(b)], [&](const mcMoveRecord& r) {
                    add(r.from);
                    add(r.to);
                });
                if (!first) {
                    geBox3& box = boxes[static_cast<size_t>(b)];
                    box.minX = lo[0], box.minY = lo[1], box.minZ = lo[2];
                    box.maxX = hi[0], box.maxY = hi[1], box.maxZ = hi[2];
                }
            });
            // std::min and std::max keep their first argument when a comparison with NaN fails, so
            // a NaN sticks only if it is the first value seen. Blocks have different first values
            // from the single walk; such a result is thrown away and the moves are walked again
            // below.
            const bool numbers = std::all_of(boxes.begin(), boxes.end(), [](const geBox3& box) {
                for (double v : {box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ})
                    if (std::isnan(v))
                        return false;
                return true;
            });
            if (numbers) {
                for (const geBox3& box : boxes)
                    m_boundingBox.AddBox(box);
                return;
            }
        }
    }
    const double circumference = mcGetRotaryWrapCircumference();
    auto add = [&](mcMovePoint p) {
        if (wrap)
            mcRotaryWrapPointForDisplay(p);
        m_boundingBox.AddXYZ(p.x, p.y, p.z);
    };
    ForEachRecord(GetMoveBuffer(), GetMoveBufferSize(), false, [&](const mcMoveRecord& r) {
        add(r.from);
        add(r.to);
        if (!wrap)
            return;
        // Once wrapped, a long straight move follows the cylinder and can reach beyond the box of
        // its two ends, so points along it are added too. They are interpolated on the flat move
        // and wrapped one by one in add.
        const double length = Distance3(r.from, r.to);
        if (length <= 0.05 * circumference)
            return;
        // One step for each twentieth of the circumference, but at least three. With a
        // circumference of 100, a move of 30 gives 30 / 5 = 6 steps and five inner points; a move
        // of 8 gives 1, raised to 3.
        const int n = std::max(3, static_cast<int>(length / (0.05 * circumference)));
        for (int i = 1; i < n; ++i) {
            const float t = static_cast<float>(i) / n;
            add({r.from.x + (r.to.x - r.from.x) * t, r.from.y + (r.to.y - r.from.y) * t,
                 r.from.z + (r.to.z - r.from.z) * t, 0.0f});
        }
    });
}

namespace {
// Where a walk of the moves into the 3D view may start a block: a record that first draws the
// run of feeds pending (a contour's mark, a rapid, a plunge or a retract). The bounds take any.
bool EndsFeedRun(int32_t type)
{
    return type == mcMoveContourStart || type == mcMoveContourEnd || type == mcMoveRotaryContourStart ||
           type == mcMoveRotaryContourEnd || type == mcMoveTypeRapid || type == mcMoveTypePlunge ||
           type == mcMoveTypeRetract;
}
}  // namespace

// Returns the blocks kept from an earlier call while they still fit the moves. The kept list is
// refilled inside this const method without a lock, so the first call after a change must not race
// with another one.
const std::vector<mcMoveWalkBlock>& mcToolpath::GetWalkBlocks() const
{
    WalkBlocks& kept = m_walkBlocks;
    // The revision catches edits in place, and the record count catches a changed block size;
    // address and size alone would miss both.
    if (kept.moves != GetMoveBuffer() || kept.size != GetMoveBufferSize() || kept.revision != m_movesRevision ||
        kept.records != mcMoveWalkSizes::blockRecords) {
        kept.moves = GetMoveBuffer();
        kept.size = GetMoveBufferSize();
        kept.revision = m_movesRevision;
        kept.records = mcMoveWalkSizes::blockRecords;
        kept.blocks = mcSplitMoveWalk(kept.moves, kept.size, kept.records, EndsFeedRun);
    }
    return kept.blocks;
}

// Covers feeds and plunges with both their ends. Rapids, retracts and contour marks are left out,
// so travel to and from home does not widen the box. Arcs count through their pieces.
geBox2 mcToolpath::GetCutExtents2D() const
{
    geBox2 box;
    ForEachRecord(GetMoveBuffer(), GetMoveBufferSize(), false, [&](const mcMoveRecord& r) {
        switch (r.type) {
        case mcMoveTypeFeed: case mcMoveRotaryFeed: case mcMoveTypePlunge: case mcMoveRotaryPlunge:
            box.AddXY(r.from.x, r.from.y);
            box.AddXY(r.to.x, r.to.y);
            break;
        default: break;
        }
    });
    return box;
}

// Moves the home position and the two places in the buffer that repeat it: the toolpath-start
// record and the start of the rapid that follows. The new home is already stored in m_posData when
// a later step returns false.
bool mcToolpath::SetStartPosition(const mcMovePoint& point)
{
    m_posData.m_homeX = point.x;
    m_posData.m_homeY = point.y;
    m_posData.m_homeZ = point.z;
    uint8_t* data = GetMoveBufferForEdit();
    const int size = GetMoveBufferSize();
    // Without moves there is nothing to patch, and the stored position alone is a success.
    if (!data)
        return true;
    mcMoveRecord start, next;
    if (!mcReadMoveRecord(data, size, 0, start) || start.type != mcMoveToolpathStart || start.size < mcMoveHeadSize)
        return false;
    mcMovePoint p = point;
    // The start record keeps its own angle; only X, Y and Z come from the new point.
    p.a = start.from.a;
    mcStoreMovePoints(data, 0, p, p);
    InvalidateCaches();
    // Only a plain rapid may have its start moved. Anything else directly after the start record
    // is left alone and reported as false.
    if (!mcReadMoveRecord(data, size, start.size, next) || next.type != mcMoveTypeRapid)
        return false;
    mcStoreMovePoints(data, start.size, point, next.to);
    return true;
}

mcMovePoint mcToolpath::GetEndPosition() const
{
    // The unset point is the answer when the walk meets no record; otherwise the end of the last
    // record wins.
    mcMovePoint end = mcMovePoint::MakeUnset();
    ForEachRecord(GetMoveBuffer(), GetMoveBufferSize(), false, [&](const mcMoveRecord& r) { end = r.to; });
    return end;
}

// Answers where the tool stands when the first feed or plunge begins, with the angle set to zero,
// or the unset point if nothing is cut.
mcMovePoint mcToolpath::GetFirstCutPosition() const
{
    const uint8_t* data = GetMoveBuffer();
    const int size = GetMoveBufferSize();
    for (int off = mcFirstMoveRecord(data, size, false); off >= 0; off = mcNextMoveRecord(data, size, off, false)) {
        mcMoveRecord r;
        if (!mcReadMoveRecord(data, size, off, r))
            break;
        if (r.type == mcMoveTypeFeed || r.type == mcMoveTypePlunge || r.type == mcMoveRotaryFeed ||
            r.type == mcMoveRotaryPlunge) {
            r.from.a = 0.0f;
            return r.from;
        }
    }
    return mcMovePoint::MakeUnset();
}

// Changes X and Y in two passes: the first takes the moves and arc pieces, the second the arc
// heads, which also hold a centre, a middle point and a radius. Heights and angles stay as they
// are.
bool mcToolpath::TransformMoves(const geMatrix3& matrix)
{
    uint8_t* data = GetMoveBufferForEdit();
    const int size = GetMoveBufferSize();
    auto tx = [&](mcMovePoint& p) {
        const gePoint2 q = matrix.TransformXY({p.x, p.y});
        p.x = static_cast<float>(q.x);
        p.y = static_cast<float>(q.y);
    };
    ForEachRecord(data, size, false, [&](mcMoveRecord r) {
        tx(r.from);
        tx(r.to);
        mcStoreMovePoints(data, r.offset, r.from, r.to);
    });
    ForEachRecord(data, size, true, [&](mcMoveRecord r) {
        mcArcHead arc;
        // This pass meets the straight moves a second time and must skip them, or the matrix would
        // be applied to them twice.
        if (r.type != mcMoveTypeArc || !mcReadArcHead(data, size, r.offset, arc))
            return;
        tx(r.from);
        tx(r.to);
        tx(arc.centre);
        tx(arc.mid);
        // The radius is measured again because the matrix may scale. A centre at (0, 0) and a
        // middle at (3, 4) have radius 5; doubled, the middle is (6, 8) and the radius 10.
        arc.radius = std::hypot(static_cast<double>(arc.mid.x) - arc.centre.x, static_cast<double>(arc.mid.y) - arc.centre.y);
        mcStoreMovePoints(data, r.offset, r.from, r.to);
        mcStoreArcHead(data, r.offset, arc);
    });
    InvalidateCaches();
    return true;
}

// Works in two passes over plain, non-rotary records. The first shifts cutting heights by dz and
// leaves ends at the old safe height; the second moves those ends to the new safe height. With
// safe height 5 and dz -1, a plunge from 5 to -2 becomes 5 to -3, and a new safe height of 8 then
// makes it 8 to -3.
bool mcToolpath::OffsetCuttingDepth(const mcToolpathPosData& posData, double dz)
{
    uint8_t* data = GetMoveBufferForEdit();
    const int size = GetMoveBufferSize();
    std::vector<mcMoveRecord> recs;
    // The records are copied out because a feed is judged by its neighbours. The copies are
    // updated along with the buffer, so the second pass sees the shifted heights.
    ForEachRecord(data, size, false, [&](const mcMoveRecord& r) { recs.push_back(r); });
    auto isFeed = [&](size_t i) { return i < recs.size() && recs[i].type == mcMoveTypeFeed; };
    constexpr float tol = 0.00001f;
    const float S = static_cast<float>(m_posData.GetSafeZ());
    const float d = static_cast<float>(dz);
    auto at = [](float z, float s) { return std::fabs(z - s) <= tol; };
    if (dz != 0.0) {
        for (size_t i = 0; i < recs.size(); ++i) {
            mcMoveRecord& r = recs[i];
            const bool prevFeed = i > 0 && isFeed(i - 1);
            switch (r.type) {
            case mcMoveContourStart: case mcMoveContourEnd:
                // A mark whose start lies at the safe height keeps that start, and its end moves
                // only if it lies elsewhere.
                if (at(r.from.z, S)) {
                    if (!at(r.to.z, S))
                        r.to.z += d;
                } else {
                    r.from.z += d;
                    if (!at(r.to.z, S))
                        r.to.z += d;
                }
                break;
            case mcMoveTypeRetract:
                // A retract begins where cutting stopped, so its start is shifted without a test;
                // an end at the safe height stays.
                r.from.z += d;
                if (!at(r.to.z, S))
                    r.to.z += d;
                break;
            case mcMoveTypeFeed:
                // At the start of a run of feeds, the safe height means the tool arrives from
                // travel, so it stays. After another feed the same height is part of the cut and
                // moves: with dz -1, a joint between two feeds at 5 goes to 4.
                if (!(at(r.from.z, S) && !prevFeed))
                    r.from.z += d;
                // The same rule at the other end. This test and the one on the start must agree,
                // or the joint between two feeds would come apart.
                if (!at(r.to.z, S) || isFeed(i + 1))
                    r.to.z += d;
                break;
            case mcMoveTypePlunge:
                if (!at(r.from.z, S))
                    r.from.z += d;
                r.to.z += d;
                break;
            // Skips the store below. Rapids are not shifted by dz; they take part in the second
            // pass only.
            default: continue;
            }
            mcStoreMovePoints(data, r.offset, r.from, r.to);
        }
        InvalidateCaches();
    }
    const double eq = GetAppServices().IsJobMetric() ? 0.001 : 0.000004;
    // With equal position data the safe height and home are unchanged, so the second pass is not
    // needed.
    if (posData.IsEqual(m_posData, eq))
        return true;
    const float S2 = static_cast<float>(posData.GetSafeZ());
    for (size_t i = 0; i < recs.size(); ++i) {
        mcMoveRecord& r = recs[i];
        const bool hasPrev = i > 0, hasNext = i + 1 < recs.size();
        switch (r.type) {
        case mcMoveContourStart: case mcMoveContourEnd: case mcMoveTypeRapid:
            if (at(r.from.z, S))
                r.from.z = S2;
            if (at(r.to.z, S))
                r.to.z = S2;
            break;
        case mcMoveTypeRetract:
            if (at(r.to.z, S))
                r.to.z = S2;
            break;
        case mcMoveTypeFeed:
            // Only the outer ends of a run of feeds follow the safe height. A joint inside the run
            // that happens to lie at that height belongs to the cut and is left.
            if (at(r.from.z, S) && hasPrev && !isFeed(i - 1))
                r.from.z = S2;
            if (at(r.to.z, S) && hasNext && !isFeed(i + 1))
                r.to.z = S2;
            break;
        case mcMoveTypePlunge:
            if (at(r.from.z, S))
                r.from.z = S2;
            break;
        default: continue;
        }
        mcStoreMovePoints(data, r.offset, r.from, r.to);
    }
    // Puts the new home into the start record and the first rapid. The full position data replaces
    // m_posData only after this, since the old safe height was needed until now.
    SetStartPosition({posData.m_homeX, posData.m_homeY, posData.m_homeZ, posData.m_homeA});
    m_posData = posData;
    InvalidateCaches();
    return true;
}

void mcToolpath::ScaleMoves(double factor)
{
    // A factor of zero or less is ignored, as it would collapse or mirror the moves. Angles are
    // not scaled.
    if (factor <= 0.0)
        return;
    uint8_t* data = GetMoveBufferForEdit();
    const float f = static_cast<float>(factor);
    ForEachRecord(data, GetMoveBufferSize(), false, [&](mcMoveRecord r) {
        for (mcMovePoint* p : {&r.from, &r.to}) {
            p->x *= f;
            p->y *= f;
            p->z *= f;
        }
        mcStoreMovePoints(data, r.offset, r.from, r.to);
    });
    InvalidateCaches();
}

// Raises move ends that lie below the level and lowers none: with a level of -3, an end at -5 goes
// to -3 and one at -1 stays.
void mcToolpath::ClampMinimumZ(double level)
{
    uint8_t* data = GetMoveBufferForEdit();
    const float l = static_cast<float>(level);
    ForEachRecord(data, GetMoveBufferSize(), false, [&](mcMoveRecord r) {
        r.from.z = std::max(r.from.z, l);
        r.to.z = std::max(r.to.z, l);
        mcStoreMovePoints(data, r.offset, r.from, r.to);
    });
    InvalidateCaches();
}

// Lifts the tool straight to the safe height and returns the offset after what was written. It
// sets current to the new position, so calls can be chained; with no buffer the same calls only
// measure.
int mcToolpath::WriteRetractMove(mcMovePoint& current, mcMoveCursor* buffer, int offset) const
{
    const float safeZ = static_cast<float>(m_posData.GetSafeZ());
    const double dz = static_cast<double>(current.z) - safeZ;
    // The limit is on the square, so height differences up to about 0.000003 write no record.
    if (dz * dz > 1e-11) {
        mcMovePoint up = current;
        up.z = safeZ;
        offset += mcWriteLineMove(mcMoveTypeRetract, current, up, buffer, offset);
        current = up;
    }
    return offset;
}

// Takes the tool from current to next by retract, rapid and plunge, leaving out steps that would
// not move it. With safe height 5, going from (0, 0, -2) to (10, 0, -2) gives a retract to 5, a
// rapid to (10, 0, 5) and a plunge to -2. The new offset is returned and current follows the tool.
int mcToolpath::WriteLinkMove(mcMovePoint& current, const mcMovePoint& next, mcMoveCursor* buffer, int offset) const
{
    const double tol = mcGetMoveTolerance();
    const float safeZ = static_cast<float>(m_posData.GetSafeZ());
    if (safeZ > current.z) {
        // If the next point is above or below the present one, no trip to the safe height is made:
        // from (0, 0, -2) to (0, 0, -4) is a single plunge. Within the tolerance nothing is
        // written and current keeps its value.
        if (current.IsNear(next, tol)) {
            if (std::fabs(static_cast<double>(current.z) - next.z) > tol) {
                offset += mcWriteLineMove(mcMoveTypePlunge, current, next, buffer, offset);
                current = next;
            }
            return offset;
        }
        offset = WriteRetractMove(current, buffer, offset);
    }
    // The rapid travels at the safe height and takes the home angle, whatever angle next has.
    const mcMovePoint r{next.x, next.y, safeZ, m_posData.m_homeA};
    const double dx = static_cast<double>(r.x) - current.x, dy = static_cast<double>(r.y) - current.y,
                 dz = static_cast<double>(r.z) - current.z;
    if (dx * dx + dy * dy + dz * dz > 1e-11) {
        offset += mcWriteLineMove(mcMoveTypeRapid, current, r, buffer, offset);
        current = r;
    }
    // When next lies at the safe height the rapid has already arrived, so no plunge follows and
    // current stays at the end of the rapid.
    if (std::fabs(static_cast<double>(current.z) - next.z) > 0.00001) {
        offset += mcWriteLineMove(mcMoveTypePlunge, current, next, buffer, offset);
        current = next;
    }
    return offset;
}

// Sends records to the sink from state's cursor onwards and can stop and resume: the cursor, the
// position reached and the status live in state, so a later call with the same state carries on. A
// given state brings its own sink, and the sink argument counts only when there is none. Stopping
// between steps still returns true; status tells whether more is left.
bool mcToolpath::OutputMoves(mcToolpathOutput* sink, bool, mcSimulationState* state, int)
{
    std::unique_ptr<mcSimulationState> owned;
    if (!state) {
        if (!sink)
            return false;
        owned = std::make_unique<mcSimulationState>(this, sink, nullptr);
        state = owned.get();
    }
    if (state->IsFailed() || !state->sink)
        return false;
    mcToolpathOutput* out = state->sink;
    const uint8_t* data = GetMoveBuffer();
    const int size = GetMoveBufferSize();
    const double startZ = m_posData.GetStartZ(0.0);
    const double safeZ = m_posData.GetSafeZ();
    mcOutputMove& mv = state->move;
    bool answer = true;
    bool failed = false;
    // Passes the first-move mark with the first rapid and clears it, so later rapids go out
    // without it, also when the output is resumed in another call.
    auto rapid = [&]() {
        mv.kind = mcMoveRapid;
        answer = out->OutputMove(mv, state->firstMove);
        state->firstMove = false;
    };
    while (state->cursor >= 0) {
        mcMoveRecord r;
        // An unreadable record ends the output as finished, not as failed, because the cursor
        // becomes -1 and answer is left as it was.
        if (!mcReadMoveRecord(data, size, state->cursor, r)) {
            state->cursor = -1;
            break;
        }
        ++state->moveCount;
        SetMoveTo(mv, mv.kind, r.to.x, r.to.y, r.to.z);
        mv.a = state->rotary ? r.to.a : 0.0;
        mv.fromX = r.from.x;
        mv.fromY = r.from.y;
        mv.fromZ = r.from.z;
        bool positional = true;
        switch (r.type) {
        // Marks send nothing and leave the last position alone. The toolpath start is not listed,
        // so it sends nothing either but does set the last position.
        case mcMoveContourStart: case mcMoveContourEnd: case mcMoveToolpathEnd:
        case mcMoveRotaryContourStart: case mcMoveRotaryContourEnd: case mcMoveRotaryToolpathEnd:
            positional = false;
            break;
        case mcMoveTypeRapid: case mcMoveRotaryRapid:
            rapid();
            break;
        case mcMoveTypeFeed: case mcMoveRotaryFeed:
            mv.kind = mcMoveFeed;
            answer = out->OutputMove(mv, false);
            break;
        case mcMoveTypeArc: {
            mcArcHead arc;
            if (!mcReadArcHead(data, size, r.offset, arc)) {
                state->cursor = -1;
                continue;
            }
            mv.arcStartX = r.from.x;
            mv.arcStartY = r.from.y;
            mv.arcMidX = arc.mid.x;
            mv.arcMidY = arc.mid.y;
            mv.arcCentreX = arc.centre.x;
            mv.arcCentreY = arc.centre.y;
            mv.radius = arc.radius;
            mv.angle = arc.sweep;
            // A negative bulge means clockwise; zero and positive values go out as
            // counter-clockwise.
            mv.kind = arc.bulge < 0.0 ? mcMoveCwArc : mcMoveCcwArc;
            answer = out->OutputMove(mv, false);
            break;
        }
        case mcMoveTypePlunge: case mcMoveRotaryPlunge:
            // A straight-down plunge from above the start height is split where the sink supports
            // it. With start height 1, a plunge from 5 to -2 goes out as a rapid to 1 and a plunge
            // from there to -2.
            if (state->supportsRapidPlunge && safeZ > startZ && r.from.IsNear(r.to, 0.00001) && startZ < r.from.z) {
                mv.z = startZ;
                rapid();
                if (answer && startZ > r.to.z) {
                    SetMoveTo(mv, mcMovePlunge, r.to.x, r.to.y, r.to.z);
                    answer = out->OutputMove(mv, false);
                }
            } else {
                mv.kind = mcMovePlunge;
                answer = out->OutputMove(mv, false);
            }
            break;
        case mcMoveTypeRetract: case mcMoveRotaryRetract:
            mv.kind = mcMoveRetract;
            answer = out->OutputMove(mv, false);
            break;
        default: break;
        }
        // Leaves before the cursor moves on, so it still points at the record the sink refused.
        if (!answer) {
            failed = true;
            break;
        }
        state->currentRecord = state->cursor;
        bool arcHead = false;
        int pieces = 0;
        state->cursor = mcNextMoveRecord(data, size, state->cursor, state->supportsArcs, &arcHead, &pieces);
        if (positional) {
            state->lastPosition[0] = r.to.x;
            state->lastPosition[1] = r.to.y;
            state->lastPosition[2] = r.to.z;
            state->lastPosition[3] = r.to.a;
        }
        if (state->cursor < 0)
            break;
        // Mode 1 stops when a plain rapid is next, so one call delivers a stretch of moves up to
        // the next travel. Consecutive rapids do not stop it, nor does the rapid right after the
        // toolpath start.
        if (state->mode == 1) {
            mcMoveRecord next;
            if (mcReadMoveRecord(data, size, state->cursor, next) && next.type == mcMoveTypeRapid &&
                r.type != mcMoveTypeRapid && r.type != mcMoveToolpathStart)
                break;
        } else if (state->mode == 2) {
            if (arcHead)
                state->arcCountdown = pieces;
            // Mode 2 stops after one move, and marks do not count as a step. An arc reported after
            // a move with 4 pieces leaves the countdown at 3; the next call then passes 3, 2 and 1
            // and stops at 0, having sent the four pieces as one step.
            if (positional) {
                if (arcHead) {
                    --state->arcCountdown;
                    break;
                }
                if (state->arcCountdown-- <= 0)
                    break;
            }
        }
    }
    state->status = failed ? mcSimulationState::SinkFailed
                           : (state->cursor >= 0 ? mcSimulationState::MoreToDo : mcSimulationState::Finished);
    return answer;
}

// Makes a sink through the hook and returns the one to write to: the new sink itself, or a panel
// that has been given it as output. The caller must keep owned alive while writing and detach the
// panel afterwards, as Simulate does.
mcToolpathOutput* mcToolpath::MakeSimulationSink(cmMeshModel* mesh, int mode, int option, void* listDialog,
                                                 std::unique_ptr<mcToolpathOutput>& owned, mcDicedPanel*& panel)
{
    panel = nullptr;
    if (!s_sinkMaker)
        return nullptr;
    owned = s_sinkMaker(this, mesh, mode, option, listDialog);
    if (!owned)
        return nullptr;
    // With tiling on, the simulation sees the current panel's moves.
    mcDicedPanelManager* panels = theToolpathManager.GetPanelManager(false);
    if (panels && panels->IsEnabled() && panels->GetCurrentPanel() >= 0) {
        panel = panels->GetPanel(panels->GetCurrentPanel());
        // The new sink stays in owned even here, so it is released with the caller's pointer.
        if (!panel)
            return nullptr;
        panel->SetOutput(2, owned.get());
        return panel;
    }
    return owned.get();
}

// Runs the moves through the given sink, or through one made here, and carries on from a given
// state. It needs a tool and moves. The caller of a stepwise simulation keeps both sink and state
// between calls.
bool mcToolpath::Simulate(cmMeshModel* mesh, int mode, mcToolpathOutput* sink, mcSimulationState* state, int option,
                          void* listDialog, int)
{
    if (!m_tool || IsEmpty())
        return false;
    utWorkingFlag working;
    std::unique_ptr<mcToolpathOutput> ownedSink;
    mcDicedPanel* panel = nullptr;
    if (!sink && !(sink = MakeSimulationSink(mesh, mode, option, listDialog, ownedSink, panel)))
        return false;
    // Declared after the sink's owner so that it is destroyed first, as the state was built on
    // that sink.
    std::unique_ptr<mcSimulationState> ownedState;
    if (!state) {
        ownedState = std::make_unique<mcSimulationState>(this, sink, nullptr);
        state = ownedState.get();
    }
    bool ok = !state->IsFailed();
    // A state that has already started is being resumed, and its output must not begin a second
    // time.
    if (ok && state->status == mcSimulationState::NotStarted)
        ok = sink->BeginOutput(&state->header, true, nullptr);
    if (ok) {
        ok = OutputMoves(sink, true, state);
        // Only output to a sink made here is ended here; with the caller's sink more steps may
        // follow, so ending it is left to the caller.
        if (ownedSink)
            sink->EndOutput();
    }
    // The panel outlives this call while the sink made here does not, so the link is cut before
    // returning, also after a failure.
    if (panel)
        panel->SetOutput(-1, nullptr);
    return ok;
}

// Joins the contours into one: a rapid right after a contour end becomes a feed, and the marks
// between the first start and the last end are dropped. Start, feed, end, rapid, start, feed, end
// thus becomes start, three feeds, end, and a closing toolpath-end record is added.
bool mcToolpath::CompactLegacyMoves()
{
    uint8_t* data = GetMoveBufferForEdit();
    const int size = GetMoveBufferSize();
    int32_t prevType = -1;
    ForEachRecord(data, size, false, [&](const mcMoveRecord& r) {
        if (r.type == mcMoveTypeRapid && prevType == mcMoveContourEnd)
            mcStoreMoveType(data, r.offset, mcMoveTypeFeed);
        // The record handed to this function is a copy that still has the old type, so the changed
        // type is worked out again here.
        prevType = r.type == mcMoveTypeRapid && prevType == mcMoveContourEnd ? mcMoveTypeFeed : r.type;
    });
    InvalidateCaches();
    int firstStart = -1, lastEnd = -1, lastEndSize = 0;
    int64_t sum = 0;
    ForEachRecord(data, size, false, [&](const mcMoveRecord& r) {
        if (r.type == mcMoveContourStart) {
            if (firstStart < 0) {
                firstStart = r.offset;
                sum += r.size;
            }
        } else if (r.type == mcMoveContourEnd) {
            lastEnd = r.offset;
            lastEndSize = r.size;
        } else {
            sum += r.size;
        }
    });
    // Without both a first start and a last end there is no contour to keep, and the block is not
    // rebuilt.
    if (firstStart < 0 || lastEnd < 0 || lastEndSize == 0)
        return false;
    std::vector<uint8_t> out;
    // The sum holds the first start and the unmarked records; adding the last end and the closing
    // record gives room for the whole result without growing.
    out.reserve(static_cast<size_t>(sum + lastEndSize + mcMoveHeadSize));
    ForEachRecord(data, size, false, [&](const mcMoveRecord& r) {
        if ((r.type == mcMoveContourStart && r.offset != firstStart) || (r.type == mcMoveContourEnd && r.offset != lastEnd))
            return;
        out.insert(out.end(), data + r.offset, data + r.offset + r.size);
    });
    mcMoveCursor end(mcMoveHeadSize);
    mcWritePointMove(mcMoveToolpathEnd, {m_posData.m_homeX, m_posData.m_homeY, m_posData.m_homeZ, 0.0f}, &end, 0);
    out.insert(out.end(), end.Data().begin(), end.Data().end());
    StopDrawingAside();
    m_moves = std::move(out);
    InvalidateCaches();
    return true;
}

// Copies the chosen parts and leaves moves, tool, name and position data alone. mergeParameters
// matters only together with copyParameters and is not enough by itself to make the call succeed.
bool mcToolpath::CopyFrom(const mcToolpath* other, bool copyGroup, bool copyParameters, bool mergeParameters,
                          bool copyUuids)
{
    if (!other || (!copyGroup && !copyParameters && !copyUuids))
        return false;
    // The group is cloned because each toolpath deletes its own.
    if (copyGroup)
        m_group.reset(other->m_group ? other->m_group->Clone() : nullptr);
    if (copyParameters) {
        if (mergeParameters)
            MergeParameters(other, true, true);
        else
            CopyParameters(other);
    }
    if (copyUuids) {
        // Afterwards both toolpaths answer to the same id, so this suits a copy that stands in for
        // the other one.
        m_uuid = other->m_uuid;
        m_sourceUuid = other->m_sourceUuid;
    }
    return true;
}

// The storing and the loading half must keep the same order of fields. Additions go to the end
// under a higher version, and loading reads them only if the file's version has them.
void mcToolpath::Serialize(CArchive& ar)
{
    uint8_t uuid[16];
    if (ar.IsStoring()) {
        ar << Version;
        utUuidToBytes(m_uuid, uuid);
        ar.Write(uuid, 16);
        ar << m_name;
        // Not entered in the archive's table: a tool shared with other toolpaths is written whole
        // with each of them, as it is read (a toolpath refuses a reference to another's tool).
        ar.WriteOwnedObject(m_tool.get());
        m_posData.Serialize(ar);
        ar << (m_group != nullptr);
        if (m_group)
            ar.WriteObject(m_group.get());
        ar << static_cast<int32_t>(m_moves.size());
        if (!m_moves.empty())
            ar.Write(m_moves.data(), m_moves.size());
        // A reserved byte that loading reads and ignores from version 2 on.
        ar << uint8_t{0};
        m_parameters.Serialize(ar);
        utUuidToBytes(m_sourceUuid, uuid);
        ar.Write(uuid, 16);
        ar << IsShown();
        ar << m_ownColour;
        ar << m_colourWord;
        return;
    }
    int32_t version = 0;
    ar >> version;
    // Older versions are accepted and handled by the tests further down; only newer ones are
    // refused.
    if (version > Version)
        throw PersistError(L"mcToolpath::Serialize - wrong version");
    ar.ReadExact(uuid, 16);
    utUuidFromBytes(m_uuid, uuid);
    ar >> m_name;
    // Objects read here are owned here: a back-reference to an object read elsewhere is refused.
    auto readOwned = [&ar](const CRuntimeClass* cls) {
        bool created = false;
        CObject* obj = ar.ReadObject(cls, &created);
        if (obj && !created)
            throw PersistError(L"mcToolpath::Serialize - invalid object");
        return obj;
    };
    // The regions of a pocket store the tool they share whole, each of them: read equal, they
    // share it again.
    m_tool = std::static_pointer_cast<mcTool>(ar.ReadSharedObject(RUNTIME_CLASS(mcTool)));
    if (m_tool && !m_tool->KindFitsClass())
        throw PersistError(L"mcToolpath::Serialize - the tool's kind does not fit its class");
    m_posData.Serialize(ar);
    bool hasGroup = false;
    ar >> hasGroup;
    m_group.reset(hasGroup ? static_cast<veEntityGroup*>(readOwned(RUNTIME_CLASS(veEntityGroup))) : nullptr);
    int32_t n = 0;
    ar >> n;
    if (n < 0)
        throw PersistError(L"mcToolpath::Serialize - invalid move data");
    std::vector<uint8_t> moves;
    if (n > 0) {
        ar.CheckCount(static_cast<uint64_t>(n), 1);
        try {
            // Reserved in one go so that the resizes below do not move the block, which would undo
            // the advice given for its memory.
            moves.reserve(static_cast<size_t>(n));
        } catch (const std::bad_alloc&) {
            throw PersistError(L"mcToolpath::Serialize - out of memory");
        }
        AdviseHugePages(moves.data(), moves.capacity());
        // The moves of a large toolpath are hundreds of megabytes: made and read a piece at a
        // time, the first touch of their memory is spread over the read, which moves the bar.
        constexpr size_t kPiece = size_t(4) << 20;
        // Reads pieces of 4 MiB until n bytes are there: 10 MiB come in as 4, 4 and 2.
        while (moves.size() < static_cast<size_t>(n)) {
            const size_t at = moves.size();
            moves.resize(std::min(static_cast<size_t>(n), at + kPiece));
            HeapReserve::NoteUse(moves.data() + moves.size());
            ar.ReadExact(moves.data() + at, moves.size() - at);
        }
        // Blocks no larger than mcMinMoveBufferSize are taken without this test.
        if (n > mcMinMoveBufferSize && !mcIsMoveBufferSound(moves.data(), n))
            throw PersistError(L"mcToolpath::Serialize - invalid move data");
    }
    // The moves were read into a local block, so a read that fails before this point leaves the
    // old moves in place, though the id, name, tool, position data and group may already be new.
    StopDrawingAside();
    m_moves = std::move(moves);
    InvalidateCaches();
    // What an older file does not hold is skipped, and the members concerned keep the values they
    // have.
    if (version >= 2) {
        uint8_t reserved = 0;
        ar >> reserved;
    }
    if (version >= 3) {
        m_parameters.Serialize(ar);
        ar.ReadExact(uuid, 16);
        utUuidFromBytes(m_sourceUuid, uuid);
    }
    if (version >= 4) {
        bool visible = true;
        ar >> visible;
        SetVisible(visible, false);
    }
    if (version >= 5) {
        ar >> m_ownColour;
        ar >> m_colourWord;
    }
}
