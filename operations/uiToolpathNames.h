// The counters the machining forms propose toolpath names from, held by the window program for
// its run: each form kind counts from 1 at the start and again in a new job.
#pragma once
#include "machining/FormChecks.h"

ToolpathNameCounters& uiToolpathNameCounters();
