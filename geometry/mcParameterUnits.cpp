/*
 * Compares the stored millimetre flag with the job's, so lengths already in the job's units get a
 * factor of exactly 1.
 */
#include "geometry/mcParameterUnits.h"

#include "util/utAppServices.h"
#include "util/utProfile.h"

bool mcJobIsMetric()
{
    return GetAppServices().IsJobMetric();
}

double mcStoredToJobScale(bool storedInMM)
{
    const bool job = mcJobIsMetric();
    if (storedInMM == job)
        return 1.0;
    // The two constants multiply to 0.999999999996, so converting there and back is not exact.
    return storedInMM ? mcMMToInch : mcInchToMM;
}

void mcReadProfileDouble(const std::wstring& section, const std::wstring& entry, double& value)
{
    if (utProfileStringExists(section, entry))
        value = utGetProfileDouble(section, entry, value);
}
