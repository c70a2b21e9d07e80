// The style of the document's notices: an OK button and no icon. One constant for the document's
// sources, which the build compiles a few at a time as one unit (cmake/ZentuBatch.cmake).
#pragma once
#include "util/utMessageBox.h"

inline constexpr unsigned StyleNotice = MB_USERICON;
