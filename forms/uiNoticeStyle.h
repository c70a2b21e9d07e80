// The style of the forms' notices: an OK button and no icon. One constant for the forms' sources,
// which the build compiles a few at a time as one unit (cmake/ZentuBatch.cmake).
#pragma once
#include "util/utMessageBox.h"

inline constexpr unsigned kFormNoticeStyle = MB_USERICON;
