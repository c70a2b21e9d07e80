// What the operations' sources show alike: the style of their notices (an OK button and no icon)
// and the decimals of a length in the job's units. One place for them, as the build compiles a
// floor's sources a few at a time as one unit (cmake/ZentuBatch.cmake).
#pragma once
#include "util/utMessageBox.h"

inline constexpr unsigned kOperationNoticeStyle = MB_USERICON;

inline int JobLengthDecimals(bool metric)
{
    return metric ? 3 : 4;
}
