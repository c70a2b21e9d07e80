/*
 * Fills, stores and interprets the settings of a profile cut. SetDepths replaces the start depth
 * and pass list, Serialize carries the record to and from an archive without the start depth, and
 * IsReversed derives the contour direction from side, cut direction and orientation flag.
 */
#include "toolpath/mcProfileToolpathData.h"

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "toolpath/mcToolpathDepths.h"

void mcProfileToolpathData::SetDepths(const mcToolpathDepths& depths)
{
    m_startDepth = depths.GetStartDepth();
    m_passDepths.clear();
    for (int i = 0; i < depths.GetCount(); ++i)
        m_passDepths.push_back(depths.GetDepth(i));
}

bool mcProfileToolpathData::IsReversed() const
{
    if (!m_orientContours)
        return true;
    // Outside and on-vector share one rule and inside is its mirror: direction 0 reverses an
    // outside contour but not an inside one, direction 1 the other way round.
    if (m_profileType == mcProfileOutside || m_profileType == mcProfileOnVector)
        return m_cutDirection == 0;
    return m_profileType == mcProfileInside && m_cutDirection == 1;
}

void mcProfileToolpathData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << Version;
        ar << m_profileType << m_cutDirection;
        // Holds the place of the reserved double that loading expects between direction and count.
        ar << 0.0;
        ar << static_cast<int32_t>(m_passDepths.size());
        for (double d : m_passDepths)
            ar << d;
        ar << m_orientContours;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > Version)
        throw PersistError(L"mcProfileToolpathData::Serialize - wrong version");
    int32_t type = 0, direction = 0, count = 0;
    double reserved = 0.0;
    ar >> type >> direction >> reserved >> count;
    if (count < 0)
        throw PersistError(L"mcProfileToolpathData::Serialize - invalid data");
    // The count comes from the archive, so it is checked before it sizes the vector.
    ar.CheckCount(static_cast<uint64_t>(count), sizeof(double));
    std::vector<double> depths(static_cast<size_t>(count));
    for (double& d : depths)
        ar >> d;
    bool orient = true;
    if (version >= 2)
        ar >> orient;
    // Members change only after every read has succeeded, so an exception leaves the record as it
    // was.
    m_profileType = type;
    m_cutDirection = direction;
    m_reserved = reserved;
    m_passDepths = std::move(depths);
    m_orientContours = orient;
}
