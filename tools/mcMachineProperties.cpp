/*
 * Converts a machine's bed from its own units and origin offset into a rectangle in job
 * coordinates, and stores its fields in a versioned archive record. The overload without an
 * argument asks the application services for the job's units and hands them to the other, which
 * does the arithmetic.
 */
#include "tools/mcMachineProperties.h"

#include "util/utAppServices.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(mcMachineProperties, CObject, 1)

namespace {
constexpr int32_t kMachinePropertiesVersion = 1;
}  // namespace

mcMachineProperties::mcMachineProperties() = default;

mcMachineProperties::mcMachineProperties(const std::wstring& name, double bedWidth, double bedHeight, bool inMM,
                                         uint32_t colour)
    : m_name(name), m_inMM(inMM), m_bedWidth(bedWidth), m_bedHeight(bedHeight), m_colour(colour)
{
}

mcMachineProperties::~mcMachineProperties() = default;

geBox2 mcMachineProperties::GetBedRectangle() const
{
    return GetBedRectangle(GetAppServices().IsJobMetric());
}

geBox2 mcMachineProperties::GetBedRectangle(bool jobInMM) const
{
    // The factor stays 1 when bed and job share units. A 600 x 400 mm bed with offset (100, 50) in
    // an inch job runs from about (-3.94, -1.97) to (19.69, 13.78).
    double f = 1.0;
    if (m_inMM && !jobInMM)
        f = 0.03937007874;
    else if (!m_inMM && jobInMM)
        f = 25.4;
    return geBox2({-m_originOffsetX * f, -m_originOffsetY * f},
                  {(m_bedWidth - m_originOffsetX) * f, (m_bedHeight - m_originOffsetY) * f});
}

void mcMachineProperties::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The load below takes the fields in this same order, so the two lists must change
        // together.
        ar << kMachinePropertiesVersion << m_name << m_inMM << m_bedWidth << m_bedHeight << m_colour << m_useBedArea
           << m_bedDisplayFlag << m_originOffsetX << m_originOffsetY;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kMachinePropertiesVersion)
        throw PersistError(L"mcMachineProperties::Serialize - wrong version");
    // Read whole first, so that a short record leaves the machine as it was.
    mcMachineProperties read;
    ar >> read.m_name >> read.m_inMM >> read.m_bedWidth >> read.m_bedHeight >> read.m_colour >> read.m_useBedArea >>
        read.m_bedDisplayFlag >> read.m_originOffsetX >> read.m_originOffsetY;
    *this = read;
}
