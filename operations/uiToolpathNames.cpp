/*
 * Keeps one shared set of counters, built on the first call.
 */
#include "operations/uiToolpathNames.h"

ToolpathNameCounters& uiToolpathNameCounters()
{
    static ToolpathNameCounters counters;
    return counters;
}
