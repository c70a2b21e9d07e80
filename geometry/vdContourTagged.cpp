// vdContour: the tagged form inside the contour records of the component files.
#include <cmath>
#include <memory>

#include "util/tfStreamIO.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"

namespace {
// Writes a contour and its spans to a stream as fixed-layout binary records and reads them back. A
// contour record is a 48-byte header that ends in the span count, followed by that many span
// records. RecordType picks the layout of a span, and sizing and writing both go through it, so
// the two agree on the bytes. Reading takes the fields in the order they were written, since
// nothing in the stream names or delimits them.
enum SpanRecordType : uint8_t { recordStraight = 0, recordArc = 1, recordBezier = 2 };

// The arc test comes first, so a span that answers IsArc gets the arc record whatever its kind
// says. Whatever is neither arc nor Bezier falls back to the straight record.
uint8_t RecordType(const vdSpan* span)
{
    if (span->IsArc())
        return recordArc;
    if (span->GetKind() == vdKindBezier)
        return recordBezier;
    return recordStraight;
}

bool WritePoint(tfStreamIO* s, const gePoint3& p)
{
    const double v[3] = {p.x, p.y, p.z};
    return tfWrite24Bytes(s, v);
}

// Leaves p untouched when the read fails, because the values go through a local array first.
bool ReadPoint(tfStreamIO* s, gePoint3& p)
{
    double v[3];
    if (!tfRead24Bytes(s, v))
        return false;
    p = {v[0], v[1], v[2]};
    return true;
}

bool WriteXY(tfStreamIO* s, const gePoint2& p)
{
    const double v[2] = {p.x, p.y};
    return tfWrite16Bytes(s, v);
}

bool ReadXY(tfStreamIO* s, gePoint2& p)
{
    double v[2];
    if (!tfRead16Bytes(s, v))
        return false;
    p = {v[0], v[1]};
    return true;
}
}  // namespace

// The smallest span record: type, kind and two 3D points.
constexpr uint64_t kStraightSpanSize = 51;

// Must match what vdWriteSpanTagged puts out: 1 type byte, 2 kind bytes and two 24-byte points
// make 51. An arc adds an 8-byte bulge (59), a Bezier two 16-byte control points (83). A null span
// counts as 0.
uint32_t vdSpanTaggedSize(const vdSpan* span)
{
    if (!span)
        return 0;
    switch (RecordType(span)) {
    case recordArc: return 59;
    case recordBezier: return 83;
    default: return kStraightSpanSize;
    }
}

int vdWriteSpanTagged(tfStreamIO* stream, const vdSpan* span)
{
    if (!stream || !span)
        return vdTaggedNoSpan;
    const uint8_t type = RecordType(span);
    bool ok = tfWriteUInt8(stream, type) && tfWriteUInt16(stream, static_cast<uint16_t>(span->GetStoredKind())) &&
              WritePoint(stream, span->GetStart()) && WritePoint(stream, span->GetEnd());
    if (ok && type == recordArc) {
        const auto* arc = dynamic_cast<const vdArcSpan*>(span);
        // A span that claims to be an arc but is not a vdArcSpan still gets a bulge, 0.0, so the
        // record keeps its 59 bytes.
        const double bulge = arc ? arc->GetBulge() : 0.0;
        ok = tfWrite8Bytes(stream, &bulge);
    } else if (ok && type == recordBezier) {
        ok = WriteXY(stream, span->GetControlPoint(0)) && WriteXY(stream, span->GetControlPoint(1));
    }
    return ok ? tfResultOk : tfResultWriteFailed;
}

// On success the caller owns the new span; on failure span is null, and the unique_ptr has freed
// anything already built.
int vdReadSpanTagged(tfStreamIO* stream, vdSpan*& span)
{
    span = nullptr;
    if (!stream)
        return vdTaggedNoSpan;
    uint8_t type = 0;
    uint16_t kind = 0;
    gePoint3 start, end;
    if (!tfReadUInt8(stream, type) || !tfReadUInt16(stream, kind) || !ReadPoint(stream, start) ||
        !ReadPoint(stream, end))
        return tfResultReadFailed;
    std::unique_ptr<vdSpan> read;
    switch (type) {
    case recordStraight:
        read = std::make_unique<vdLineSpan>(start, end, kind);
        break;
    case recordArc: {
        double bulge = 0.0;
        if (!tfRead8Bytes(stream, &bulge) || !std::isfinite(bulge))
            return tfResultReadFailed;
        auto arc = std::make_unique<vdArcSpan>(start, end, 0.0, kind);
        arc->SetBulge(bulge);
        read = std::move(arc);
        break;
    }
    case recordBezier: {
        gePoint2 c1, c2;
        if (!ReadXY(stream, c1) || !ReadXY(stream, c2) || !std::isfinite(c1.x) || !std::isfinite(c1.y)
            || !std::isfinite(c2.x) || !std::isfinite(c2.y))
            return tfResultReadFailed;
        read = std::make_unique<vdBezierSpan>(start, end, c1, c2);
        break;
    }
    default:
        return tfResultReadFailed;
    }
    // The record type follows the kind on writing, so a kind that does not fit the record would
    // change the record on every save, and callers that take the class from the kind would cast
    // to the wrong one.
    if (!read->FitsKind(kind) || !read->HasFiniteEnds())
        return tfResultReadFailed;
    span = read.release();
    return tfResultOk;
}

uint32_t vdContour::GetTaggedSize() const
{
    // Header bytes: version 2, id 4, tolerance 8, area flag 1, area 8, open flag 1, uuid 16, group
    // index 4, span count 4, together 48.
    uint32_t size = 48;
    for (const vdSpan* span : m_spans)
        size += vdSpanTaggedSize(span);
    return size;
}

int vdContour::WriteTagged(tfStreamIO* stream) const
{
    if (!stream)
        return tfResultNoStream;
    uint8_t uuid[16];
    utUuidToBytes(m_uuid, uuid);
    // The leading 1 is the format version that ReadTagged checks. Signed values travel as their
    // unsigned bit pattern: an id of -1 goes out as 0xFFFFFFFF and is cast back to -1 on reading.
    const bool ok = tfWriteUInt16(stream, 1) && tfWriteUInt32(stream, static_cast<uint32_t>(m_id)) &&
                    tfWrite8Bytes(stream, &m_tolerance) && tfWriteUInt8(stream, m_areaValid ? 1 : 0) &&
                    tfWrite8Bytes(stream, &m_signedArea) && tfWriteUInt8(stream, m_forcedOpen ? 1 : 0) &&
                    tfWrite16Bytes(stream, uuid) && tfWriteUInt32(stream, static_cast<uint32_t>(m_groupIndex)) &&
                    tfWriteUInt32(stream, static_cast<uint32_t>(m_spans.size()));
    if (!ok)
        return tfResultWriteFailed;
    for (const vdSpan* span : m_spans) {
        // The first span that fails ends the write with its own code, vdTaggedNoSpan for a null
        // one; the header and earlier spans are in the stream by then.
        const int result = vdWriteSpanTagged(stream, span);
        if (result != tfResultOk)
            return result;
    }
    return tfResultOk;
}

int vdContour::ReadTagged(tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    // Spans are appended below, so a filled contour is refused before anything is read from the
    // stream.
    if (!IsEmpty())
        return vdTaggedNotEmpty;
    uint16_t version = 0;
    if (!tfReadUInt16(stream, version))
        return tfResultReadFailed;
    if (version > 1)
        return tfResultNewerVersion;
    uint32_t id = 0, groupIndex = 0, count = 0;
    double tolerance = 0.0, area = 0.0;
    uint8_t areaValid = 0, forcedOpen = 0;
    uint8_t uuid[16];
    if (!tfReadUInt32(stream, id) || !tfRead8Bytes(stream, &tolerance) || !tfReadUInt8(stream, areaValid) ||
        !tfRead8Bytes(stream, &area) || !tfReadUInt8(stream, forcedOpen) || !tfRead16Bytes(stream, uuid) ||
        !tfReadUInt32(stream, groupIndex) || !tfReadUInt32(stream, count))
        return tfResultReadFailed;
    // Every span takes at least a straight span's bytes: a count beyond what is left is damaged.
    if (uint64_t{count} * kStraightSpanSize > stream->GetBytesLeft())
        return tfResultReadFailed;
    m_id = static_cast<int32_t>(id);
    m_tolerance = StoredTolerance(tolerance);
    m_forcedOpen = forcedOpen != 0;
    utUuidFromBytes(m_uuid, uuid);
    m_groupIndex = static_cast<int32_t>(groupIndex);
    for (uint32_t i = 0; i < count; ++i) {
        vdSpan* span = nullptr;
        const int result = vdReadSpanTagged(stream, span);
        if (result != tfResultOk)
            return result;
        if (!AddSpan(span)) {
            // A refused span is still owned here and has to be freed.
            delete span;
            return tfResultNoMemory;
        }
    }
    // Appending cleared the caches; the stored area stands as it was written.
    m_areaValid = areaValid != 0 && std::isfinite(area);
    // A stored area that is flagged invalid or is not finite becomes 0.0 with the flag off, and
    // the read still succeeds.
    m_signedArea = m_areaValid ? area : 0.0;
    return tfResultOk;
}
