// A contour in one position-independent memory block: a header and fixed-size span records (lines,
// arcs by bulge, cubic Beziers) followed by an end record. The cutting tools keep their side profile
// in this form and write the block into tool database files byte for byte, so the layout is a stored
// format (little-endian):
//
//   header, 104 bytes: 0 size of the whole block (56 x count + 216), 4 flags (1), 8 UUID,
//     24 count of span records, 32 z of the profile's plane, 40/48/88 unset caches,
//     56 extents box (empty), 96 reserved 0
//   records from 104, 56 bytes each: 0 start x, y; 16 bulge or first control x; 24 an arc's cached
//     middle point, or first control y and second control x; 40 second control y; 48 flags, whose
//     low 4 bits are the type
//
// Records 0 .. count - 1 are spans, record count ends the profile and one spare slot follows. A span
// record ends where the next record starts.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/gePoint2.h"
#include "geometry/utCurveInterpolator.h"
#include "util/utUuid.h"

class vdContour;

enum geSpanRecordType {
    geRecordLine = 0,
    geRecordArc = 1,
    geRecordBezier = 2,
    geRecordOpenEnd = 3,
    geRecordClosedEnd = 4,
};

class geSpanProfile {
public:
    static constexpr int kHeaderSize = 104;
    static constexpr int kRecordSize = 56;

    // Receives the flattened points: code 0 is the first point of a record, 1 an interior point,
    // 2 its last point; kind 1 for an arc given by its ends only, else 0. Answers false to stop.
    using FlattenCallback = bool (*)(const gePoint2& point, int code, int record, int kind, void* userData);

    // Null for fewer than 2 points; closed when the last point is within 1e-8 of the first.
    static std::unique_ptr<geSpanProfile> CreateFromPolyline(const std::vector<gePoint2>& points);
    // Null for no contour, an empty one or a point. Arcs (kind 0) and Beziers (kind 6) keep their
    // shape; every other span becomes its chord.
    static std::unique_ptr<geSpanProfile> CreateFromContour(const vdContour* contour);
    // A block for count records with record 0 starting at (x, y) and an open end; the caller fills
    // the records. Null for a negative count.
    static std::unique_ptr<geSpanProfile> CreateEmpty(int count, double x, double y, double z);
    // The most spans a stored profile may hold.
    static constexpr int kMaxStoredSpans = 10000;
    // A profile from stored bytes; null unless the size field, the count and the length agree, the
    // count is at most kMaxStoredSpans, every record type is known and the last record ends the
    // profile.
    static std::unique_ptr<geSpanProfile> FromBytes(const uint8_t* data, size_t size);
    // A copy of the bytes, the UUID included.
    std::unique_ptr<geSpanProfile> Clone() const;

    const std::vector<uint8_t>& GetBytes() const { return m_block; }
    int32_t GetSize() const;
    int32_t GetFlags() const;
    int GetCount() const;
    UUID GetUuid() const;
    double GetZ() const;
    bool IsEmpty() const { return GetCount() == 0; }
    bool IsClosed() const { return GetRecordType(GetCount()) == geRecordClosedEnd; }
    bool HasBezier() const;

    // Records 0 .. count; the end record gives the final point.
    int GetRecordType(int record) const;
    gePoint2 GetRecordStart(int record) const;
    double GetRecordBulge(int record) const;
    // Bezier control 0 or 1.
    gePoint2 GetRecordControl(int record, int index) const;
    // Filling a block made by CreateEmpty.
    void SetLineRecord(int record, const gePoint2& start);
    void SetArcRecord(int record, const gePoint2& start, double bulge);
    void SetBezierRecord(int record, const gePoint2& start, const gePoint2& c1, const gePoint2& c2);
    void SetEndRecord(int type, const gePoint2& point);

    // Only while the profile has no span records and its end record has an unset start.
    bool SetStartPoint(double x, double y);
    // The record holding point number index (a line or an open end has one point, an arc two, a
    // Bezier three, a closed end none) and its sub-index there; -1 when there is none.
    int FindPoint(int index, int& subIndex) const;
    // Sub-index 0 the start; for an arc 1 its middle point (computed and cached in the record); for a
    // Bezier 1 and 2 its controls. Unset for anything else.
    gePoint2 GetRecordPoint(int record, int subIndex);
    // Every point of every record times the factor; bulges and z stay.
    void Scale(double factor);
    bool IsEqual(const geSpanProfile* other, double tol) const;

    // False for tol <= 0, a profile without records, or a record that fails.
    bool Flatten(FlattenCallback callback, void* userData, double tol, bool arcsEndsOnly) const;
    // Lines stay lines, Beziers become lines, arcs stay arcs unless flattened. Null when tol <= 0 or
    // nothing results.
    std::unique_ptr<geSpanProfile> CreateFlattened(bool flattenArcs, double tol) const;
    // The flattened points; an open profile starts with its start, a closed one does not (its last
    // point repeats it). False for tol <= 0.
    bool FlattenToPoints(std::vector<gePoint2>& points, double tol) const;
    // The profile as the tools' lookup tables read it; the profile must outlive the flattener.
    utCurveInterpolator::Flattener GetFlattener() const;

private:
    geSpanProfile() = default;
    void Allocate(int count);
    void ResetCaches();
    size_t RecordOffset(int record) const { return kHeaderSize + static_cast<size_t>(record) * kRecordSize; }
    template <typename T> T Get(size_t offset) const;
    template <typename T> void Put(size_t offset, T value);
    void PutPoint(size_t offset, const gePoint2& p);
    gePoint2 GetPoint(size_t offset) const;
    bool FlattenRecord(int record, FlattenCallback callback, void* userData, double tol, bool arcsEndsOnly) const;

    std::vector<uint8_t> m_block;
};
