/*
 * Keeps the job's material block as a box plus two modes that say where the XY datum and Z = 0 lie
 * on it, and converts between datum, corner, depth and Z. Define builds the box from a size and a
 * datum; SetThickness, SetZOrigin and SetUnits rebuild it from the size it already has, so they
 * depend on the box and modes agreeing. The settings and archive code save the same state and also
 * accept older forms of the two modes.
 */
#include "tools/mcMaterialBlock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "tools/mcJobServices.h"
#include "util/utProfile.h"

IMPLEMENT_SERIAL(mcMaterialBlock, CObject, 1)

mcMaterialBlock& GetJobMaterialBlock()
{
    if (mcJobServices* job = mcFindJobServices())
        return job->GetJobMaterialBlock();
    std::fputs(FindAppServices() ? "Internal error: the installed application services hold no job material block\n"
                                 : "Internal error: the job's material block was asked for before start-up installed "
                                   "the application's services\n",
               stderr);
    // The function returns a reference and there is no block to refer to, so the program ends once
    // the message is written.
    std::abort();
}

namespace {
constexpr int32_t kMaterialBlockVersion = 5;
constexpr double kMMToInch = 0.03937007874;

// The Z range of a block of thickness t for a Z origin mode.
void ZRange(int zOrigin, double t, double& low, double& high)
{
    switch (zOrigin) {
    case mcMaterialBlock::ZSurface: low = -t; high = 0.0; break;
    case mcMaterialBlock::ZMiddle: low = -t / 2; high = t / 2; break;
    case mcMaterialBlock::ZTable: low = 0.0; high = t; break;
    default: low = high = 0.0; break;
    }
}
}  // namespace

mcMaterialBlock::mcMaterialBlock() = default;
// Copying goes through operator=, so one list of members serves both; a new field has to be added
// there.
mcMaterialBlock::mcMaterialBlock(const mcMaterialBlock& other) : CObject() { *this = other; }
mcMaterialBlock::~mcMaterialBlock() = default;

mcMaterialBlock& mcMaterialBlock::operator=(const mcMaterialBlock& other)
{
    m_metric = other.m_metric;
    m_box = other.m_box;
    m_xyOrigin = other.m_xyOrigin;
    m_zOrigin = other.m_zOrigin;
    return *this;
}

void mcMaterialBlock::SetBox(double minX, double minY, double minZ, double maxX, double maxY, double maxZ)
{
    m_box = geBox3({minX, minY, minZ}, {maxX, maxY, maxZ});
}

void mcMaterialBlock::ClearBox()
{
    m_box.Reset();
}

// Worked out from the mode and the thickness, not read from the box's top, so it relies on the box
// having the Z range of its mode.
double mcMaterialBlock::GetSurfaceZ() const
{
    const double t = GetThickness();
    if (m_zOrigin == ZMiddle) return t / 2;
    if (m_zOrigin == ZTable) return t;
    return 0.0;
}

// Adds the Z of the top surface to z. In a block 10 thick, a point 3 below the surface (z = -3)
// gives -3 for ZSurface, 2 for ZMiddle and 7 for ZTable.
double mcMaterialBlock::MaterialZToOriginZ(double z) const
{
    switch (m_zOrigin) {
    case ZSurface: return z;
    case ZMiddle: return z + GetThickness() / 2;
    case ZTable: return z + GetThickness();
    default: return 0.0;
    }
}

// Undoes DepthToOriginZ by taking z from the surface's Z: with a thickness of 10, Z 7 above the
// table or Z 2 from the middle is a depth of 3.
double mcMaterialBlock::OriginZToDepth(double z) const
{
    if (m_zOrigin == ZMiddle) return GetThickness() / 2 - z;
    if (m_zOrigin == ZTable) return GetThickness() - z;
    return -z;
}

gePoint2 mcMaterialBlock::GetXYOrigin() const
{
    if (IsEmpty()) return {geUnset, geUnset};
    return CornerToOrigin(GetWidth(), GetHeight(), {m_box.minX, m_box.minY});
}

// Steps back from the datum by the part of the size that lies left of and below it. For a 100 x 50
// block with its datum at (0, 0), the corner is (-50, -25) for XYCentre and (-100, -50) for
// XYTopRight. Bottom left and unknown modes return the datum itself.
gePoint2 mcMaterialBlock::OriginToCorner(double width, double height, const gePoint2& datum) const
{
    switch (m_xyOrigin) {
    case XYBottomRight: return {datum.x - width, datum.y};
    case XYTopRight: return {datum.x - width, datum.y - height};
    case XYTopLeft: return {datum.x, datum.y - height};
    case XYCentre: return {datum.x - width / 2, datum.y - height / 2};
    default: return datum;
    }
}

// Each case must mirror the one in OriginToCorner, because SetUnits finds the datum here and
// Define turns it back into a corner there.
gePoint2 mcMaterialBlock::CornerToOrigin(double width, double height, const gePoint2& corner) const
{
    switch (m_xyOrigin) {
    case XYBottomRight: return {corner.x + width, corner.y};
    case XYTopRight: return {corner.x + width, corner.y + height};
    case XYTopLeft: return {corner.x, corner.y + height};
    case XYCentre: return {corner.x + width / 2, corner.y + height / 2};
    default: return corner;
    }
}

bool mcMaterialBlock::Define(bool metric, double width, double height, double thickness, int xyOrigin,
                             const gePoint2& datum, int zOrigin)
{
    // Written so that a NaN size is refused too.
    if (!(width > 0.0) || !(height > 0.0) || !(thickness > 0.0))
        return false;
    // The modes are stored first because OriginToCorner reads m_xyOrigin; called earlier, it would
    // place the block by the old datum mode.
    m_metric = metric;
    m_xyOrigin = xyOrigin;
    m_zOrigin = zOrigin;
    const gePoint2 corner = OriginToCorner(width, height, datum);
    double low = 0.0, high = 0.0;
    ZRange(zOrigin, thickness, low, high);
    // A 100 x 50 x 10 block with a centre datum at (0, 0) and ZSurface becomes the box (-50, -25,
    // -10) to (50, 25, 0).
    SetBox(corner.x, corner.y, low, corner.x + width, corner.y + height, high);
    return true;
}

bool mcMaterialBlock::SetThickness(double thickness)
{
    // The negated comparison refuses a NaN thickness as well. An empty box is refused because it
    // has no X and Y range to keep.
    if (!(thickness > 0.0) || IsEmpty())
        return false;
    double low = 0.0, high = 0.0;
    ZRange(m_zOrigin, thickness, low, high);
    m_box.minZ = low;
    m_box.maxZ = high;
    return true;
}

void mcMaterialBlock::SetZOrigin(int zOrigin)
{
    if (zOrigin == m_zOrigin)
        return;
    m_zOrigin = zOrigin;
    // The thickness is taken from the old box before SetThickness moves it, so -10..0 becomes
    // 0..10 on a change from ZSurface to ZTable. With an empty box the call is refused and just
    // the mode changes.
    SetThickness(GetThickness());
}

void mcMaterialBlock::SetUnits(bool metric, bool scale)
{
    if (metric == m_metric)
        return;
    if (scale && !IsEmpty()) {
        const double f = metric ? 25.4 : kMMToInch;
        // The datum is scaled, not the corner, since Define places the block from its datum. A
        // datum at (254, 0) mm comes out at about (10, 0) inches.
        const gePoint2 datum = GetXYOrigin() * f;
        if (Define(metric, GetWidth() * f, GetHeight() * f, GetThickness() * f, m_xyOrigin, datum, m_zOrigin))
            return;
        // A flat block (thickness 0 from an unknown Z mode) cannot be defined again: scale its
        // corners as they stand, so that units and coordinates never disagree.
        SetBox(m_box.minX * f, m_box.minY * f, m_box.minZ * f, m_box.maxX * f, m_box.maxY * f, m_box.maxZ * f);
    }
    // Reached when no scaling is asked for, when the box is empty, or after the flat block above;
    // a successful Define has already set the units.
    m_metric = metric;
}

void mcMaterialBlock::SaveToRegistry(const std::wstring& section) const
{
    // Leaving early keeps the last block that was saved in the section.
    if (IsEmpty())
        return;
    utWriteProfileBool(section, L"InMM", m_metric);
    utWriteProfileInt(section, L"ZOrigin", m_zOrigin);
    utWriteProfileInt(section, L"XYOrigin", m_xyOrigin);
    utWriteProfileDouble(section, L"MinX", m_box.minX);
    utWriteProfileDouble(section, L"MinY", m_box.minY);
    utWriteProfileDouble(section, L"MinZ", m_box.minZ);
    utWriteProfileDouble(section, L"MaxX", m_box.maxX);
    utWriteProfileDouble(section, L"MaxY", m_box.maxY);
    utWriteProfileDouble(section, L"MaxZ", m_box.maxZ);
}

void mcMaterialBlock::LoadFromRegistry(const std::wstring& section)
{
    // The units come first because they choose the default size further down.
    m_metric = utGetProfileBool(section, L"InMM", m_metric);
    // The full mode wins over the older yes/no entry, which can tell just the surface from the
    // table. When neither is stored, the present mode stays.
    if (utProfileIntExists(section, L"ZOrigin"))
        m_zOrigin = utGetProfileInt(section, L"ZOrigin", m_zOrigin);
    else if (utProfileIntExists(section, L"ZOriginOnSurface"))
        m_zOrigin = utGetProfileBool(section, L"ZOriginOnSurface", m_zOrigin == ZSurface) ? ZSurface : ZTable;
    if (utProfileIntExists(section, L"XYOrigin"))
        m_xyOrigin = utGetProfileInt(section, L"XYOrigin", m_xyOrigin);
    else if (utProfileIntExists(section, L"XYOriginInBlc"))
        m_xyOrigin = utGetProfileBool(section, L"XYOriginInBlc", m_xyOrigin == XYBottomLeft) ? XYBottomLeft : XYCentre;

    const double size = m_metric ? 250.0 : 10.0;
    const double thickness = m_metric ? 10.0 : 0.5;
    // Each coordinate falls back on its own, so a section holding only MaxX = 400 in millimetres
    // gives a 400 x 250 x 10 block. The box is replaced even when the section holds nothing.
    SetBox(utGetProfileDouble(section, L"MinX", 0.0), utGetProfileDouble(section, L"MinY", 0.0),
           utGetProfileDouble(section, L"MinZ", 0.0), utGetProfileDouble(section, L"MaxX", size),
           utGetProfileDouble(section, L"MaxY", size), utGetProfileDouble(section, L"MaxZ", thickness));
}

void mcMaterialBlock::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kMaterialBlockVersion;
        ar << static_cast<uint8_t>(m_metric ? 1 : 0);
        // This byte cannot express ZMiddle. The full mode written at the end does, and on loading
        // a version 5 record it replaces what the byte gave.
        ar << static_cast<uint8_t>(m_zOrigin == ZSurface ? 1 : 0);
        ar << m_box.minX << m_box.minY << m_box.minZ << m_box.maxX << m_box.maxY << m_box.maxZ;
        ar << static_cast<int32_t>(m_xyOrigin) << static_cast<int32_t>(m_zOrigin);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > kMaterialBlockVersion)
        throw PersistError(L"mcMaterialBlock::Serialize - wrong version");
    // Read whole before anything changes, so that a short record leaves the block as it was.
    uint8_t metric = 0, onSurface = 0;
    double minX, minY, minZ, maxX, maxY, maxZ;
    ar >> metric >> onSurface >> minX >> minY >> minZ >> maxX >> maxY >> maxZ;
    // Records below version 2 carry no XY datum, so the block's present mode is the starting
    // value.
    int32_t xyOrigin = m_xyOrigin;
    int32_t zOrigin = onSurface != 0 ? ZSurface : ZTable;
    // These two versions hold a single byte for the datum: nonzero means bottom left, 0 means
    // centre. From version 4 the full mode takes its place, and reading the byte there would shift
    // the fields after it.
    if (version == 2 || version == 3) {
        uint8_t bottomLeft = 0;
        ar >> bottomLeft;
        xyOrigin = bottomLeft != 0 ? XYBottomLeft : XYCentre;
    }
    if (version >= 4)
        ar >> xyOrigin;
    if (version >= 5)
        ar >> zOrigin;
    m_metric = metric != 0;
    m_xyOrigin = xyOrigin;
    m_zOrigin = zOrigin;
    SetBox(minX, minY, minZ, maxX, maxY, maxZ);
}
