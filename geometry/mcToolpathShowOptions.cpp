/*
 * Keeps one shared options object, created on the first call.
 */
#include "geometry/mcToolpathShowOptions.h"

mcToolpathShowOptions& mcGetToolpathShowOptions()
{
    static mcToolpathShowOptions options;
    return options;
}
