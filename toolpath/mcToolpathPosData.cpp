/*
 * Keeps the safe gap, the start gap and the home point in one unit system and turns gaps and
 * depths into heights through the material block. Both ways of loading take the values under the
 * unit flag they were stored with, then call SetUnits once to bring them to the job's units, so
 * the flag and the lengths must change together. GetSafeZ, GetStartZ and DepthToZ go through
 * MaterialZToOriginZ and follow the block's current state, whereas the home point is stored as
 * coordinates of its own.
 */
#include "toolpath/mcToolpathPosData.h"

#include <cmath>
#include <cstdint>

#include "tools/mcMaterialBlock.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "geometry/mcParameterUnits.h"
#include "util/utProfile.h"

IMPLEMENT_SERIAL(mcToolpathPosData, CObject, 1)

namespace {
constexpr int32_t kPosDataVersion = 2;

// A stored value replaces the one in memory; a missing one leaves it exactly as it is.
void ReadFloat(const std::wstring& section, const wchar_t* entry, float& value)
{
    double v = value;
    mcReadProfileDouble(section, entry, v);
    value = static_cast<float>(v);
}
}  // namespace

mcToolpathPosData::mcToolpathPosData()
{
    SetDefaults(mcJobIsMetric());
}

mcToolpathPosData::mcToolpathPosData(const mcToolpathPosData& other) : CObject()
{
    *this = other;
}

mcToolpathPosData::~mcToolpathPosData() = default;

mcToolpathPosData& mcToolpathPosData::operator=(const mcToolpathPosData& other)
{
    m_inMM = other.m_inMM;
    m_safeZGap = other.m_safeZGap;
    m_startZGap = other.m_startZGap;
    m_homeX = other.m_homeX;
    m_homeY = other.m_homeY;
    m_homeZ = other.m_homeZ;
    m_homeA = other.m_homeA;
    m_material = other.m_material;
    return *this;
}

void mcToolpathPosData::SetDefaults(bool inMM)
{
    m_inMM = inMM;
    m_safeZGap = m_startZGap = inMM ? 6.0 : 0.2;
    m_homeX = m_homeY = m_homeA = 0.0f;
    m_homeZ = inMM ? 20.0f : 0.8f;
}

void mcToolpathPosData::SetUnits(bool inMM)
{
    // Returning early keeps repeated calls from scaling twice. On a change to inches a 6 mm gap
    // becomes about 0.236, not the 0.2 default.
    if (inMM == m_inMM)
        return;
    m_inMM = inMM;
    const float f = inMM ? 25.4f : 0.03937007874f;
    m_safeZGap *= f;
    m_startZGap *= f;
    m_homeX *= f;
    m_homeY *= f;
    m_homeZ *= f;
}

double mcToolpathPosData::MaterialZToOriginZ(double z) const
{
    return m_material ? m_material->MaterialZToOriginZ(z) : z;
}

double mcToolpathPosData::GetSafeZ() const
{
    return MaterialZToOriginZ(m_safeZGap);
}

double mcToolpathPosData::GetStartZ(double offset) const
{
    // The size of the offset counts, so -2 and 2 both raise a 6 mm gap to 8 above the surface.
    return MaterialZToOriginZ(m_startZGap + std::fabs(offset));
}

double mcToolpathPosData::ProposedCutDepth(double kept) const
{
    if (!m_material)
        return kept;
    double thickness = m_material->GetThickness();
    // The block may be in other units than this data. A 0.5 in block seen from metric data is 12.7
    // thick, so a kept depth of 20 is cut to 12.7 and one of 10 stays.
    if (m_material->IsMetric() != m_inMM)
        thickness = m_inMM ? thickness * 25.4 : thickness / 25.4;
    return thickness > 0.0 && std::fabs(kept) > thickness ? thickness : kept;
}

float mcToolpathPosData::DepthToZ(double depth) const
{
    // Depth counts downwards, so a depth of 3 is looked up as material Z -3.
    return static_cast<float>(MaterialZToOriginZ(-depth));
}

void mcToolpathPosData::CheckValues()
{
    // Written as a negation so that NaN is repaired as well. In metric, a safe gap of 0 with a
    // start gap of 6 becomes 5 and 5, while a start gap of 4 stays.
    if (!(m_safeZGap > 0.0)) {
        m_safeZGap = m_inMM ? 5.0 : 0.2;
        if (m_startZGap > m_safeZGap)
            m_startZGap = m_safeZGap;
    }
    // Also after a repaired gap: a toolpath must never start below the safe Z.
    const double safeZ = (m_material ? m_material->GetSurfaceZ() : 0.0) + m_safeZGap;
    if (m_homeZ < safeZ)
        m_homeZ = static_cast<float>(safeZ);
}

bool mcToolpathPosData::IsEqual(const mcToolpathPosData& other, double tolerance) const
{
    if (m_inMM != other.m_inMM)
        return false;
    if (std::fabs(m_safeZGap - other.m_safeZGap) > tolerance || std::fabs(m_startZGap - other.m_startZGap) > tolerance)
        return false;
    if (std::fabs(m_homeA - other.m_homeA) > 0.001f)
        return false;
    const float dx = m_homeX - other.m_homeX, dy = m_homeY - other.m_homeY, dz = m_homeZ - other.m_homeZ;
    // Squares are compared, which avoids a square root. The material block takes no part in the
    // comparison.
    return dx * dx + dy * dy + dz * dz <= tolerance * tolerance;
}

void mcToolpathPosData::SaveToRegistry(const std::wstring& section) const
{
    utWriteProfileBool(section, L"InMM", m_inMM);
    utWriteProfileDouble(section, L"SafeZGap", m_safeZGap);
    utWriteProfileDouble(section, L"StartZGap", m_startZGap);
    utWriteProfileDouble(section, L"HomeX", m_homeX);
    utWriteProfileDouble(section, L"HomeY", m_homeY);
    utWriteProfileDouble(section, L"HomeZ", m_homeZ);
    utWriteProfileDouble(section, L"HomeA", m_homeA);
}

void mcToolpathPosData::LoadFromRegistry(const std::wstring& section)
{
    m_inMM = utGetProfileBool(section, L"InMM", m_inMM);
    mcReadProfileDouble(section, L"SafeZGap", m_safeZGap);
    mcReadProfileDouble(section, L"StartZGap", m_startZGap);
    ReadFloat(section, L"HomeX", m_homeX);
    ReadFloat(section, L"HomeY", m_homeY);
    ReadFloat(section, L"HomeZ", m_homeZ);
    ReadFloat(section, L"HomeA", m_homeA);
    SetUnits(mcJobIsMetric());
}

void mcToolpathPosData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kPosDataVersion << static_cast<uint8_t>(m_inMM ? 1 : 0) << m_safeZGap << m_startZGap;
        ar << m_homeX << m_homeY << m_homeZ << m_homeA;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > kPosDataVersion)
        throw PersistError(L"mcToolpathPosData::Serialize - wrong version");
    // Everything is read into locals first, so a read that throws midway leaves the object as it
    // was. Version 1 holds no A value, so the current one is kept.
    uint8_t inMM = 0;
    double safe = 0.0, start = 0.0;
    float x = 0.0f, y = 0.0f, z = 0.0f, a = m_homeA;
    ar >> inMM >> safe >> start >> x >> y >> z;
    if (version >= 2)
        ar >> a;
    m_inMM = inMM != 0;
    m_safeZGap = safe;
    m_startZGap = start;
    m_homeX = x;
    m_homeY = y;
    m_homeZ = z;
    m_homeA = a;
    SetUnits(mcJobIsMetric());
}
