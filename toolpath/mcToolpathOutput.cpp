/*
 * Gives sinks their default answer to feature questions and converts rates and lengths to and from
 * output units.
 */
#include "toolpath/mcToolpathOutput.h"

IMPLEMENT_DYNAMIC(mcToolpathOutput, CObject)

bool mcToolpathOutput::SupportsFeature(int) const
{
    return false;
}

double mcConvertRate(double rate, int rateUnits, bool outputMetric)
{
    // Inches per millimetre: 1000 mm/min becomes about 39.37 in/min.
    constexpr double toInch = 0.03937007874;
    if (outputMetric) {
        switch (rateUnits) {
        case 0: return rate * 60;
        case 1: return rate;
        case 2: return rate * 1000;
        case 3: return rate * 25.4 * 60;
        case 4: return rate * 25.4;
        // Feet to inches to millimetres: 10 ft/min gives 3048 mm/min.
        case 5: return rate * 12 * 25.4;
        default: return rate;
        }
    }
    switch (rateUnits) {
    case 0: return rate * toInch * 60;
    case 1: return rate * toInch;
    case 2: return rate * 1000 * toInch;
    case 3: return rate * 60;
    case 4: return rate;
    case 5: return rate * 12;
    default: return rate;
    }
}

float mcToOutputUnits(double length, bool jobMetric, bool outputMetric)
{
    // Narrowed before converting, so the arithmetic is single precision too.
    const float value = static_cast<float>(length);
    if (jobMetric == outputMetric) return value;
    return outputMetric ? value * mcInchToMMFloat : value / mcInchToMMFloat;
}

float mcToJobUnits(double length, bool jobMetric, bool outputMetric)
{
    const float value = static_cast<float>(length);
    if (jobMetric == outputMetric) return value;
    // Inverse of mcToOutputUnits: 50.8 mm of output is 2 in an inch job.
    return (outputMetric && !jobMetric) ? value / mcInchToMMFloat : value * mcInchToMMFloat;
}
