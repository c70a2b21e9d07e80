/*
 * Cuts a move buffer into contour segments, has the base class order them and rewrites the buffer
 * in that order. OptimiseToolpath does the first two steps and remembers the buffer's address and
 * size; Apply fetches the order and runs WriteOrdered twice, once to measure and once to fill a
 * cursor of that size. Segments hold offsets into the old buffer instead of copies of its moves,
 * so the buffer has to stay as it was between the two calls. Apply clears the result once it has
 * tried to use it, so one optimisation serves one Apply.
 */
#include "toolpath/mcTPO_ToolpathOptimiser.h"

#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcToolpath.h"
#include "util/utMessageBox.h"

#include <cstring>
#include <new>

const wchar_t* const mcTPO_DifferentLevelsMessage =
    L"Internal Error: Attempt to optimize toolpath segments with different z values\n\n"
    L"Optimisation pass ignored\n\nPlease report this problem to Bramlex";

namespace {

// Two positions count as one when A agrees within 0.001 and they lie under 0.0001 apart.
constexpr double kSamePoint = 0.0001;

// Drops the rotary bit, so that one comparison covers the plain and the rotary form of a type.
int BaseType(int32_t type) { return type & ~mcMoveRotaryBit; }

mcMovePoint ToMove(const mcTPO_Point& p) { return {p.x, p.y, p.z, p.a}; }
mcTPO_Point ToTpo(const mcMovePoint& p) { return {p.x, p.y, p.z, p.a}; }

// The output side of the rewrite: counts bytes when measuring, fills the cursor otherwise.
class Writer {
public:
    Writer(mcMoveCursor* cursor, bool rotary) : m_cursor(cursor), m_rotary(rotary) {}

    void Copy(const uint8_t* src, int count)
    {
        // Without a cursor only the count moves on. A null from Reserve skips the copy but still
        // counts the bytes, so the count alone does not prove a complete write and Apply also asks
        // the cursor about overflow.
        if (m_cursor)
            if (uint8_t* p = m_cursor->Reserve(mcWriteOffset(m_cursor, m_offset), count))
                std::memcpy(p, src, static_cast<size_t>(count));
        m_offset += count;
    }

    // A straight or point record; rotary buffers get the rotary form of the type with both angles.
    void Record(int32_t plainType, const mcMovePoint& from, const mcMovePoint& to)
    {
        if (!m_rotary) {
            m_offset += mcWriteLineMove(plainType, from, to, m_cursor, mcWriteOffset(m_cursor, m_offset));
            return;
        }
        uint8_t head[mcRotaryHeadSize];
        // The head is laid out by hand: type at byte 0, start at 4 to 12, end at 16 to 24, the
        // record's own size at 28, then the two angles at 32 and 36.
        mc_detail::Put(head, 0, static_cast<int32_t>(plainType | mcMoveRotaryBit));
        mc_detail::Put(head, 4, from.x);
        mc_detail::Put(head, 8, from.y);
        mc_detail::Put(head, 12, from.z);
        mc_detail::Put(head, 16, to.x);
        mc_detail::Put(head, 20, to.y);
        mc_detail::Put(head, 24, to.z);
        mc_detail::Put(head, 28, static_cast<int32_t>(mcRotaryHeadSize));
        mc_detail::Put(head, 32, from.a);
        mc_detail::Put(head, 36, to.a);
        Copy(head, mcRotaryHeadSize);
    }

    // Keeps rapids of no length out of the output. When nothing is written, the following record
    // simply begins at its own stored point, within the tolerance.
    void RapidIfApart(const mcMovePoint& from, const mcMovePoint& to)
    {
        if (!from.IsNear3D(to, kSamePoint))
            Record(mcMoveTypeRapid, from, to);
    }

    int64_t Offset() const { return m_offset; }

private:
    mcMoveCursor* m_cursor;
    bool m_rotary;
    // Counted in 64 bits: the rapids the new order adds may take moves near what one toolpath
    // holds past it.
    int64_t m_offset = 0;
};

}  // namespace

mcTPO_ToolpathOptimiser::mcTPO_ToolpathOptimiser(const mcToolpath* toolpath, const mcSequencingData& data)
{
    m_data.CopyFrom(data);
    if (toolpath)
        OptimiseToolpath(toolpath, m_data);
}

mcTPO_ToolpathOptimiser::~mcTPO_ToolpathOptimiser() = default;

void mcTPO_ToolpathOptimiser::Clear()
{
    // Reset has to come before the segments are deleted, because the base class was given raw
    // pointers to the objects m_owned holds.
    Reset();
    m_owned.clear();
    m_optimised = false;
    m_buffer = nullptr;
    m_bufferSize = 0;
}

bool mcTPO_ToolpathOptimiser::OptimiseToolpath(const mcToolpath* toolpath, const mcSequencingData& data)
{
    // Runs ahead of the null test, so a call without a toolpath also discards an earlier result
    // and a later Apply returns false.
    Clear();
    if (!toolpath)
        return false;
    try {
        const uint8_t* buffer = toolpath->GetMoveBuffer();
        const int size = toolpath->GetMoveBufferSize();
        if (!BuildSegments(buffer, size, m_owned) || !CheckSameZ(m_owned)) {
            m_owned.clear();
            return false;
        }
        // The base class works on plain pointers while m_owned keeps ownership, so m_owned must
        // not change until Reset or until the order has been used.
        std::vector<mcTPO_Segment*> segments;
        segments.reserve(m_owned.size());
        for (const auto& s : m_owned)
            segments.push_back(s.get());
        const mcToolpathPosData& pos = toolpath->GetPosData();
        const mcTPO_Point home{pos.m_homeX, pos.m_homeY, pos.m_homeZ, pos.m_homeA};
        if (!Optimise(segments, data, home)) {
            Reset();
            m_owned.clear();
            return false;
        }
        // Set only after the ordering succeeded. The address and size let Apply recognise the
        // buffer that the segment offsets belong to.
        m_optimised = true;
        m_buffer = buffer;
        m_bufferSize = size;
        return true;
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
}

// Makes one pass in which openAt is the offset of the contour-start still waiting for its end, or
// -1 between contours. An end without a start, a start inside an open contour and a contour left
// open all fail the buffer. A failure in mid-walk can leave earlier segments in the list, which
// OptimiseToolpath clears.
bool mcTPO_ToolpathOptimiser::BuildSegments(const uint8_t* data, int size,
                                             std::vector<std::unique_ptr<mcTPO_SegmentMcToolpath>>& segments)
{
    segments.clear();
    if (!mcIsMoveBufferSound(data, size))
        return false;
    int openAt = -1;
    mcMovePoint entry;
    geBox2 extents;
    // Arcs are walked as their pieces here, so the extents follow the curve and not just its two
    // ends.
    for (int off = mcFirstMoveRecord(data, size, false); off >= 0; off = mcNextMoveRecord(data, size, off, false)) {
        mcMoveRecord r;
        if (!mcReadMoveRecord(data, size, off, r))
            return false;
        const int type = BaseType(r.type);
        if (type == mcMoveContourEnd) {
            if (openAt < 0)
                return false;
            auto segment = std::make_unique<mcTPO_SegmentMcToolpath>(openAt, off);
            segment->m_start = ToTpo(entry);
            segment->m_end = ToTpo(r.to);
            segment->m_extents = extents;
            segments.push_back(std::move(segment));
            openAt = -1;
            continue;
        }
        if (type == mcMoveContourStart) {
            if (openAt >= 0)
                return false;
            openAt = off;
            // The start record's from point is the contour's entry. It is kept until the matching
            // end record supplies the exit.
            entry = r.from;
            extents.Reset();
        }
        if (openAt >= 0) {
            extents.AddPoint(gePoint2(r.from.x, r.from.y));
            extents.AddPoint(gePoint2(r.to.x, r.to.y));
        }
    }
    if (openAt >= 0 || segments.empty()) {
        segments.clear();
        return false;
    }
    return true;
}

bool mcTPO_ToolpathOptimiser::CheckSameZ(const std::vector<std::unique_ptr<mcTPO_SegmentMcToolpath>>& segments)
{
    if (segments.size() < 2)
        return true;
    // Only entry heights are compared. With the first entry at -1.0, one at -1.002 differs by
    // 0.002 and is refused.
    const double z0 = segments.front()->m_start.z;
    for (const auto& s : segments)
        if (std::fabs(double(s->m_start.z) - z0) > 0.001) {
            utMessageBox(mcTPO_DifferentLevelsMessage, MB_OK);
            return false;
        }
    return true;
}

int64_t mcTPO_ToolpathOptimiser::WriteOrdered(const uint8_t* data, int size,
                                              const std::vector<mcTPO_Segment*>& order, mcMoveCursor* cursor)
{
    if (order.empty())
        return 0;
    // Where the contours begin and end in the old buffer, and how it closes.
    int firstStart = -1, lastEnd = -1;
    // The whole buffer is scanned because the lead-out follows the contour that was last in the
    // old order, which need not be the last in the new one.
    for (int off = mcFirstMoveRecord(data, size, true); off >= 0; off = mcNextMoveRecord(data, size, off, true)) {
        const int type = BaseType(mc_detail::Get<int32_t>(data, off));
        if (type == mcMoveContourStart && firstStart < 0)
            firstStart = off;
        if (type == mcMoveContourEnd)
            lastEnd = off;
    }
    mcMoveRecord first;
    if (firstStart < 0 || lastEnd < 0 || !mcReadMoveRecord(data, size, 0, first))
        return 0;
    // The first contour-start decides for the whole output whether added rapids and the closing
    // record take the rotary form.
    const bool rotary = mcIsRotaryMoveType(mc_detail::Get<int32_t>(data, firstStart));
    Writer out(cursor, rotary);
    const mcMovePoint firstEntry = ToMove(order.front()->m_start);

    // Lead-in: everything before the first contour, its last record aimed at the first segment.
    int before = -1;
    for (int off = mcFirstMoveRecord(data, size, true); off >= 0 && off != firstStart;
         off = mcNextMoveRecord(data, size, off, true)) {
        // Each record is held back until another one follows it, so the last record before the
        // first contour is still unwritten after the loop and can be treated separately.
        if (before >= 0)
            out.Copy(data + before, mc_detail::RecordExtent(data, size, before));
        before = off;
    }
    if (before >= 0) {
        mcMoveRecord r;
        mcReadMoveRecord(data, size, before, r);
        const int type = BaseType(r.type);
        // A rapid here led to the old first contour, so it is written again towards the new one,
        // or dropped if the tool is already there. Other records are copied; a bare toolpath start
        // gets a rapid added after it.
        if (type == mcMoveTypeRapid) {
            out.RapidIfApart(r.from, firstEntry);
        } else {
            out.Copy(data + before, mc_detail::RecordExtent(data, size, before));
            if (type == mcMoveToolpathStart)
                out.RapidIfApart(r.from, firstEntry);
        }
    }

    // The contours in their new order, joined by single rapids.
    mcMovePoint current;
    bool firstSegment = true;
    for (const mcTPO_Segment* s : order) {
        // The cast relies on the order holding contour segments, as the list built in
        // OptimiseToolpath does.
        const auto* segment = static_cast<const mcTPO_SegmentMcToolpath*>(s);
        const mcMovePoint entry = ToMove(segment->m_start);
        // The lead-in has already brought the tool to the first contour, so joins start with the
        // second.
        if (!firstSegment)
            out.RapidIfApart(current, entry);
        firstSegment = false;
        const int begin = segment->GetStartRecord();
        // The range runs past the contour-end record itself, so a contour is copied byte for byte
        // with both its marks.
        const int end = segment->GetEndRecord() + mc_detail::RecordExtent(data, size, segment->GetEndRecord());
        out.Copy(data + begin, end - begin);
        current = ToMove(segment->m_end);
    }

    // Lead-out: what followed the last contour, its rapids leaving from where the tool now is.
    for (int off = mcNextMoveRecord(data, size, lastEnd, false); off >= 0;
         off = mcNextMoveRecord(data, size, off, false)) {
        mcMoveRecord r;
        mcReadMoveRecord(data, size, off, r);
        // The stored start of a rapid belongs to the old order, so it is replaced by the current
        // position; its target stays.
        if (BaseType(r.type) == mcMoveTypeRapid) {
            out.RapidIfApart(current, r.to);
            current = r.to;
            continue;
        }
        out.Copy(data + off, r.size);
        current = mcMoveRecordGetEndPoint(data, size, off);
    }

    // Home again.
    out.Record(mcMoveToolpathEnd, first.from, first.from);
    return out.Offset();
}

bool mcTPO_ToolpathOptimiser::Apply(mcToolpath* toolpath)
{
    if (!m_optimised || !toolpath)
        return false;
    const uint8_t* data = toolpath->GetMoveBuffer();
    const int size = toolpath->GetMoveBufferSize();
    bool done = false;
    // A different address or size means the segment offsets no longer describe this buffer, so
    // nothing is written.
    if (data == m_buffer && size == m_bufferSize) {
        try {
            if (std::unique_ptr<std::vector<mcTPO_Segment*>> order = GetOrderedSegments()) {
                // Moves the new order would take past what one toolpath holds stay in their
                // own order.
                const int64_t measured = WriteOrdered(data, size, *order, nullptr);
                // Zero means WriteOrdered found nothing to write. The fit test must come before
                // the cast to int in the next step.
                if (measured > 0 && mcFitsMoveBuffer(measured)) {
                    mcMoveCursor cursor(static_cast<int>(measured));
                    const int64_t written = WriteOrdered(data, size, *order, &cursor);
                    if (written == measured && !cursor.Overflowed()) {
                        toolpath->SetMoveBuffer(std::move(cursor.Data()));
                        done = true;
                    }
                }
            }
        } catch (const std::bad_alloc&) {
            done = false;
        }
    }
    // Reached on success and failure alike, so a second Apply needs a new OptimiseToolpath.
    Clear();
    return done;
}
