/*
 * Hands out one shared options object, built on the first call.
 */
#include "toolpath/mcToolpathShowOptions.h"

mcToolpathShowOptions& mcGetToolpathShowOptions()
{
    static mcToolpathShowOptions options;
    return options;
}
