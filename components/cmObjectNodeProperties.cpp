/*
 * Keeps a node's settings consistent with its transform and moves them to and from tagged streams.
 * Tilt and fade arrive as points in parent coordinates, are stored in node coordinates through the
 * inverse matrix, and are turned into planes derived from those points. The tilt plane also
 * depends on the transform, so both matrices have to be settled before it is built. Tagged reading
 * and writing share one fixed field order, leave the planes out of the stream and rebuild them
 * afterwards. Copying works by flag groups and duplicates owned objects, so no two nodes share a
 * plane or parameter list.
 */
#include "components/cmObjectNodeProperties.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "util/tfStreamIO.h"
#include "util/utParameterList.h"

namespace {

constexpr double kPointTolerance = 0.00001;

// Two points this close give no dependable direction for a slope, so they are refused along with
// unset ones.
bool PointsUsable(const gePoint2& a, const gePoint2& b)
{
    return !a.IsUnset() && !b.IsUnset() && !gePoint2::IsNear(a, b, kPointTolerance);
}

// A set point with finite coordinates.
bool IsFinite(const gePoint2& p)
{
    return !p.IsUnset() && std::isfinite(p.x) && std::isfinite(p.y);
}

// Whether inverse undoes transform: their product is the identity but for the rounding its entries
// can carry (relative to the sizes of the terms that make each one).
bool Undoes(const geMatrix3& transform, const geMatrix3& inverse)
{
    constexpr double kRelativeTolerance = 1e-9;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // size adds the magnitudes of the same terms that sum adds with their signs. Large
            // terms that cancel, as with far translations, leave rounding in proportion to their
            // size: terms of 1e6 and -1e6 give size 2e6 and so allow an error of 0.002, where a
            // fixed 1e-9 would reject a good inverse.
            double sum = 0.0, size = 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += transform[i][k] * inverse[k][j];
                size += std::fabs(transform[i][k] * inverse[k][j]);
            }
            const double error = std::fabs(sum - (i == j ? 1.0 : 0.0));
            // Also false for a non-finite entry.
            if (!(error <= kRelativeTolerance * std::max(size, 1.0)))
                return false;
        }
    return true;
}

// A plane through (start, z0) that changes by rise from start to end and is level across the
// direction; none for coincident points.
std::unique_ptr<gePlane> MakeSlopePlane(const gePoint2& s, const gePoint2& e, double z0, double rise)
{
    const gePoint2 d = e - s;
    if (d.LengthSquared() == 0.0)
        return nullptr;
    // The direction turned by a quarter. The third point lies along it at the start's height z0,
    // which is what makes the plane level across the slope.
    const gePoint2 across(-d.y, d.x);
    auto plane = std::make_unique<gePlane>(gePoint3(s.x, s.y, z0), gePoint3(e.x, e.y, z0 + rise),
                                           gePoint3(s.x + across.x, s.y + across.y, z0));
    if (plane->IsUnset())
        return nullptr;
    return plane;
}

bool WriteBox(tfStreamIO* s, const geBox2& b)
{
    const double v[4] = {b.minX, b.minY, b.maxX, b.maxY};
    return tfWrite32Bytes(s, v);
}

// One geUnset coordinate is enough to leave the box as Reset makes it; otherwise it is rebuilt by
// adding both stored corners. On a short read b keeps its old value.
bool ReadBox(tfStreamIO* s, geBox2& b)
{
    double v[4];
    if (!tfRead32Bytes(s, v))
        return false;
    b.Reset();
    if (v[0] != geUnset && v[1] != geUnset && v[2] != geUnset && v[3] != geUnset) {
        b.AddXY(v[0], v[1]);
        b.AddXY(v[2], v[3]);
    }
    return true;
}

bool WritePoint(tfStreamIO* s, const gePoint2& p)
{
    const double v[2] = {p.x, p.y};
    return tfWrite16Bytes(s, v);
}

bool ReadPoint(tfStreamIO* s, gePoint2& p)
{
    double v[2];
    if (!tfRead16Bytes(s, v))
        return false;
    p = gePoint2(v[0], v[1]);
    return true;
}

// Floats travel as their 32-bit pattern, so a value comes back bit for bit.
bool WriteFloat(tfStreamIO* s, float v) { return tfWriteUInt32(s, std::bit_cast<uint32_t>(v)); }

bool ReadFloat(tfStreamIO* s, float& v)
{
    uint32_t bits = 0;
    if (!tfReadUInt32(s, bits))
        return false;
    v = std::bit_cast<float>(bits);
    return true;
}

// Any non-zero byte reads as true. The byte goes through a local, so v is unchanged when the read
// fails.
bool ReadBool(tfStreamIO* s, bool& v)
{
    uint8_t b = 0;
    if (!tfReadUInt8(s, b))
        return false;
    v = b != 0;
    return true;
}

}  // namespace

// Entries go out row by row: index 5 is row 1, column 2. cmReadTaggedMatrix uses the same mapping,
// and the two must change together.
bool cmWriteTaggedMatrix(tfStreamIO* s, const geMatrix3& m)
{
    double v[9];
    for (int i = 0; i < 9; ++i)
        v[i] = m[i / 3][i % 3];
    return tfWrite72Bytes(s, v);
}

bool cmReadTaggedMatrix(tfStreamIO* s, geMatrix3& m)
{
    double v[9];
    if (!tfRead72Bytes(s, v))
        return false;
    for (int i = 0; i < 9; ++i)
        m[i / 3][i % 3] = v[i];
    return true;
}

// The GUID passes through a byte array rather than being written as a struct, so utUuidToBytes and
// its counterpart decide the stored byte order.
bool cmWriteTaggedGuid(tfStreamIO* s, const GUID& g)
{
    uint8_t b[16];
    utUuidToBytes(g, b);
    return tfWrite16Bytes(s, b);
}

bool cmReadTaggedGuid(tfStreamIO* s, GUID& g)
{
    uint8_t b[16];
    if (!tfRead16Bytes(s, b))
        return false;
    utUuidFromBytes(g, b);
    return true;
}

// A new node gets a fresh GUID and uses its text as the name until another is set, so the name is
// not blank from the start.
cmObjectNodeProperties::cmObjectNodeProperties()
{
    utCreateUuid(m_guid);
    m_name = utUuidToString(m_guid);
    utCreateNilUuid(m_parentGuid);
    utCreateNilUuid(m_previewGuid);
}

// Defined here because destroying the owned parameter list needs the complete utParameterList
// type.
cmObjectNodeProperties::~cmObjectNodeProperties() = default;

void cmObjectNodeProperties::SetName(const std::wstring& name) { m_name = name; }
void cmObjectNodeProperties::SetGuid(const GUID& guid) { m_guid = guid; }
void cmObjectNodeProperties::SetCombineMode(int mode) { m_combineMode = mode; }
void cmObjectNodeProperties::SetVisible(bool visible) { m_visible = visible; }
void cmObjectNodeProperties::SetTiltOn(bool on) { m_tiltOn = on; }
void cmObjectNodeProperties::SetFadeOn(bool on) { m_fadeOn = on; }

// The height is stored divided by the XY scale: 6 at a scale of 2 is kept as 3. With a zero scale
// it is kept as given, which avoids the division.
void cmObjectNodeProperties::SetBaseHeight(float height)
{
    m_baseHeight = m_xyScale != 0.0f ? height / m_xyScale : height;
}

// The list is made on first demand only. With create false the result is null for a node that has
// none, so callers must check it.
utParameterList* cmObjectNodeProperties::GetParameters(bool create)
{
    if (!m_parameters && create)
        m_parameters = std::make_unique<utParameterList>();
    return m_parameters.get();
}

// A zero angle counts as no tilt even when it is switched on and both points are set.
bool cmObjectNodeProperties::HasActiveTilt() const
{
    return m_tiltOn && !m_tiltStart.IsUnset() && !m_tiltEnd.IsUnset() && m_tiltAngle != 0.0;
}

bool cmObjectNodeProperties::HasActiveFade() const
{
    return m_fadeOn && !m_fadeStart.IsUnset() && !m_fadeEnd.IsUnset() && m_fadeAmount != 0.0;
}

// Gives the parent units per node unit along the direction from start to end, both in parent
// coordinates. A step of one parent unit is mapped into the node and its length inverted: for a
// node scaled by 2 the step becomes 0.5 long, so the factor is 2. Unset or coincident points, or a
// step that collapses to nothing, give the neutral 1.
double cmObjectNodeProperties::GetTiltScaleFactor(const gePoint2& start, const gePoint2& end) const
{
    if (start.IsUnset() || end.IsUnset())
        return 1.0;
    gePoint2 d = end - start;
    const double length = d.Length();
    if (length == 0.0)
        return 1.0;
    d /= length;
    const double nodeLength = (m_inverse.TransformXY(start + d) - m_inverse.TransformXY(start)).Length();
    return nodeLength > 0.0 ? 1.0 / nodeLength : 1.0;
}

// The points come in parent coordinates and are tested there, before the inverse maps them.
// Refused points leave the previous tilt untouched.
bool cmObjectNodeProperties::SetTilt(const gePoint2& start, const gePoint2& end, double angle)
{
    if (!PointsUsable(start, end))
        return false;
    m_tiltStart = m_inverse.TransformXY(start);
    m_tiltEnd = m_inverse.TransformXY(end);
    // The limit keeps the tangent in RebuildTiltPlane away from its pole at 90 degrees; at 80 it
    // is about 5.67.
    m_tiltAngle = std::clamp(angle, -80.0, 80.0);
    RebuildTiltPlane();
    return true;
}

bool cmObjectNodeProperties::SetFade(const gePoint2& start, const gePoint2& end, double amount)
{
    if (!PointsUsable(start, end))
        return false;
    m_fadeStart = m_inverse.TransformXY(start);
    m_fadeEnd = m_inverse.TransformXY(end);
    m_fadeAmount = std::clamp(amount, 0.0, 1.0);
    RebuildFadePlane();
    return true;
}

// Settles the matrix pair after loading. The transform must have a working inverse of its own,
// whatever was stored; false means it has none. The stored inverse is kept when it matches, and is
// replaced by the computed one only when it does not.
bool cmObjectNodeProperties::TakeStoredTransform()
{
    geMatrix3 inverse;
    if (!m_transform.Inverse(inverse))
        return false;
    // Entries so large that the product overflows count as no inverse.
    if (!Undoes(m_transform, inverse))
        return false;
    if (!Undoes(m_transform, m_inverse))
        m_inverse = inverse;
    return true;
}

// For points already placed in the members in node coordinates. They are mapped to the parent for
// the distance test, so the tolerance means the same as in SetTilt. The matrices must be settled
// first; on false the angle and plane stay as they were.
bool cmObjectNodeProperties::TakeStoredTilt(double angle)
{
    if (!IsFinite(m_tiltStart) || !IsFinite(m_tiltEnd) || !PointsUsable(m_transform.TransformXY(m_tiltStart), m_transform.TransformXY(m_tiltEnd)))
        return false;
    m_tiltAngle = std::clamp(angle, -80.0, 80.0);
    RebuildTiltPlane();
    return true;
}

// The fade counterpart of TakeStoredTilt, with the same order of calls and the same effect on
// refusal.
bool cmObjectNodeProperties::TakeStoredFade(double amount)
{
    if (!IsFinite(m_fadeStart) || !IsFinite(m_fadeEnd) || !PointsUsable(m_transform.TransformXY(m_fadeStart), m_transform.TransformXY(m_fadeEnd)))
        return false;
    m_fadeAmount = std::clamp(amount, 0.0, 1.0);
    RebuildFadePlane();
    return true;
}

void cmObjectNodeProperties::RebuildTiltPlane()
{
    m_tiltPlane.reset();
    if (m_tiltStart.IsUnset() || m_tiltEnd.IsUnset())
        return;
    // The slope is given per world unit; the plane lies in node coordinates.
    const double f = GetTiltScaleFactor(m_transform.TransformXY(m_tiltStart), m_transform.TransformXY(m_tiltEnd));
    // Example: at 45 degrees in a node scaled by 2, points 10 node units apart are 20 apart in the
    // parent, and the rise is 1 * 2 * 10 = 20.
    const double rise = std::tan(m_tiltAngle * std::numbers::pi / 180.0) * f * (m_tiltEnd - m_tiltStart).Length();
    m_tiltPlane = MakeSlopePlane(m_tiltStart, m_tiltEnd, 0.0, rise);
}

void cmObjectNodeProperties::RebuildFadePlane()
{
    m_fadePlane.reset();
    if (m_fadeStart.IsUnset() || m_fadeEnd.IsUnset())
        return;
    // The plane carries a factor, not a height: 1 at the start and 1 minus the amount at the end,
    // so an amount of 0.25 gives 0.75 there. It needs no scale factor because the change is set
    // per whole distance, not per unit.
    m_fadePlane = MakeSlopePlane(m_fadeStart, m_fadeEnd, 1.0, -m_fadeAmount);
}

void cmObjectNodeProperties::ResetGeometry()
{
    // Both matrices are reset together, so they remain each other's inverse.
    m_transform = m_inverse = geMatrix3::Identity();
    m_localExtents.Reset();
    m_bounds.Reset();
}

// Fields are assigned directly, without the virtual setters, so nothing a derived class adds to
// those runs here. No flag covers the preview GUID or the height range; the target keeps its own.
void cmObjectNodeProperties::CopyFrom(const cmObjectNodeProperties* o, unsigned flags)
{
    if (!o || flags == 0 || o == this)
        return;
    if (flags & cmCopyGuid)
        m_guid = o->m_guid;
    if (flags & cmCopyName)
        m_name = o->m_name;
    if (flags & cmCopyCombineMode)
        m_combineMode = o->m_combineMode;
    if (flags & cmCopyColour) {
        m_colourMode = o->m_colourMode;
        m_colour = o->m_colour;
    }
    if (flags & cmCopyScales) {
        m_heightScale = o->m_heightScale;
        m_baseHeight = o->m_baseHeight;
        m_xyScale = o->m_xyScale;
    }
    if (flags & cmCopyTilt) {
        m_tiltOn = o->m_tiltOn;
        m_tiltAngle = o->m_tiltAngle;
        m_tiltStart = o->m_tiltStart;
        m_tiltEnd = o->m_tiltEnd;
        // The plane is duplicated because each node owns its own; a source without one clears the
        // target's.
        m_tiltPlane = o->m_tiltPlane ? std::make_unique<gePlane>(*o->m_tiltPlane) : nullptr;
    }
    if (flags & cmCopyFade) {
        m_fadeOn = o->m_fadeOn;
        m_fadeAmount = o->m_fadeAmount;
        m_fadeStart = o->m_fadeStart;
        m_fadeEnd = o->m_fadeEnd;
        m_fadePlane = o->m_fadePlane ? std::make_unique<gePlane>(*o->m_fadePlane) : nullptr;
    }
    if (flags & cmCopyParameters)
        m_parameters = o->m_parameters ? std::make_unique<utParameterList>(*o->m_parameters) : nullptr;
    if (flags & cmCopyGeometry) {
        m_transform = o->m_transform;
        m_inverse = o->m_inverse;
        m_localExtents = o->m_localExtents;
        m_bounds = o->m_bounds;
    }
    // Sets only this node's side of the link: the parent pointer and its GUID.
    if (flags & cmCopyParent) {
        m_parent = o->m_parent;
        m_parentGuid = o->m_parentGuid;
    }
    if (flags & cmCopyVisible)
        m_visible = o->m_visible;
}

// Visibility is masked out whatever the caller passes, so the target keeps its own. If it was the
// only flag, CopyFrom gets 0 and does nothing.
void cmObjectNodeProperties::CopyTo(cmObjectNodeProperties* other, unsigned flags) const
{
    if (other)
        other->CopyFrom(this, flags & ~unsigned(cmCopyVisible));
}

// Must equal what WriteTagged puts out, in the same field order: 370 bytes besides the name and
// the parameter list. A field added there needs its size added here.
uint32_t cmObjectNodeProperties::GetTaggedSize() const
{
    uint32_t size = 2 + 16 + tfGetStringSize(m_name) + 6 + 1 + 12 + 6 + 4 + 1 + 8 + 32 + 1 + 8 + 32 + 144 + 64 +
                    16 + 16 + 1;
    if (m_parameters && !m_parameters->IsEmpty())
        size += m_parameters->GetTaggedSize();
    return size;
}

int cmObjectNodeProperties::WriteTagged(tfStreamIO* s) const
{
    if (!s)
        return tfResultNoStream;
    // An empty list is stored as none, so it comes back as a null pointer rather than an empty
    // list.
    const bool hasParameters = m_parameters && !m_parameters->IsEmpty();
    const bool ok = tfWriteUInt16(s, 1) && cmWriteTaggedGuid(s, m_guid) && tfWriteString(s, m_name) &&
                    tfWriteSizedUInt32(s, static_cast<uint32_t>(m_combineMode)) && tfWriteUInt8(s, m_visible) &&
                    WriteFloat(s, m_heightScale) && WriteFloat(s, m_baseHeight) && WriteFloat(s, m_xyScale) &&
                    tfWriteSizedUInt32(s, static_cast<uint32_t>(m_colourMode)) && tfWriteUInt32(s, m_colour) &&
                    tfWriteUInt8(s, m_tiltOn) && tfWrite8Bytes(s, &m_tiltAngle) && WritePoint(s, m_tiltStart) &&
                    WritePoint(s, m_tiltEnd) && tfWriteUInt8(s, m_fadeOn) && tfWrite8Bytes(s, &m_fadeAmount) &&
                    WritePoint(s, m_fadeStart) && WritePoint(s, m_fadeEnd) && cmWriteTaggedMatrix(s, m_transform) &&
                    cmWriteTaggedMatrix(s, m_inverse) && WriteBox(s, m_localExtents) && WriteBox(s, m_bounds) &&
                    cmWriteTaggedGuid(s, m_parentGuid) && cmWriteTaggedGuid(s, m_previewGuid) && tfWriteUInt8(s, hasParameters);
    if (!ok)
        return tfResultWriteFailed;
    return hasParameters ? m_parameters->WriteTagged(s) : tfResultOk;
}

int cmObjectNodeProperties::ReadTagged(tfStreamIO* s)
{
    if (!s)
        return tfResultNoStream;
    uint16_t version = 0;
    if (!tfReadUInt16(s, version))
        return tfResultReadFailed;
    // Versions 0 and 1 are read with the same layout; a higher one is refused before any member
    // changes.
    if (version > 1)
        return tfResultNewerVersion;
    uint32_t combine = 0, colourMode = 0;
    bool hasParameters = false;
    const bool ok = cmReadTaggedGuid(s, m_guid) && tfReadString(s, m_name) && tfReadSizedUInt32(s, combine) &&
                    ReadBool(s, m_visible) && ReadFloat(s, m_heightScale) && ReadFloat(s, m_baseHeight) &&
                    ReadFloat(s, m_xyScale) && tfReadSizedUInt32(s, colourMode) && tfReadUInt32(s, m_colour) &&
                    ReadBool(s, m_tiltOn) && tfRead8Bytes(s, &m_tiltAngle) && ReadPoint(s, m_tiltStart) &&
                    ReadPoint(s, m_tiltEnd) && ReadBool(s, m_fadeOn) && tfRead8Bytes(s, &m_fadeAmount) &&
                    ReadPoint(s, m_fadeStart) && ReadPoint(s, m_fadeEnd) && cmReadTaggedMatrix(s, m_transform) &&
                    cmReadTaggedMatrix(s, m_inverse) && ReadBox(s, m_localExtents) && ReadBox(s, m_bounds) &&
                    cmReadTaggedGuid(s, m_parentGuid) && cmReadTaggedGuid(s, m_previewGuid) && ReadBool(s, hasParameters);
    // A transform that cannot be inverted is damage, as a short read is.
    if (!ok || !TakeStoredTransform())
        return tfResultReadFailed;
    // The modes travel as unsigned and are cast back, so a negative value survives: -1 is written
    // as 0xFFFFFFFF and returns as -1.
    m_combineMode = static_cast<int32_t>(combine);
    m_colourMode = static_cast<int32_t>(colourMode);
    m_parameters.reset();
    if (hasParameters) {
        // Read into a local first, so a list that fails part-way is freed and m_parameters stays
        // null.
        auto list = std::make_unique<utParameterList>();
        const int result = list->ReadTagged(s);
        if (result != tfResultOk)
            return result;
        m_parameters = std::move(list);
    }
    // Planes are not in the stream. They are rebuilt only now, since the tilt plane needs the
    // matrices settled by TakeStoredTransform, and only for a tilt or fade that is switched on.
    m_tiltPlane.reset();
    m_fadePlane.reset();
    if (m_tiltOn)
        RebuildTiltPlane();
    if (m_fadeOn)
        RebuildFadePlane();
    // The height range is not stored either, so the old one is dropped.
    m_minHeight = m_maxHeight = cmNoHeight;
    return tfResultOk;
}
