// The tools a new user starts with: end mills, ball noses and V-bits in millimetres and inches,
// and a drill, in named groups. The build writes them into the starter database shipped beside
// the program, which the program copies into the user's "ToolDatabase" folder when that has none.
#pragma once
#include "tools/mcToolDatabaseFile.h"

mcToolList mcMakeStarterTools();
