// What the operations' sources show alike: the style of their notices (an OK button and no icon),
// of the builders' questions (OK and Cancel, Cancel the default) and the decimals of a length in the job's units. One place for them, as the build compiles a
// floor's sources a few at a time as one unit (cmake/ZentuBatch.cmake).
#pragma once
#include "machining/MachiningContext.h"
#include "util/utMessageBox.h"

inline constexpr unsigned kOperationNoticeStyle = MB_USERICON;
inline constexpr unsigned kOperationQuestionStyle = MB_OKCANCEL | MB_DEFBUTTON2 | MB_USERICON;

// The box a builder's notice is shown in, by its kind.
inline unsigned BuildNoticeStyle(BuildNoticeKind kind)
{
    return kind == BuildNoticeKind::Question ? kOperationQuestionStyle : kOperationNoticeStyle;
}

inline int JobLengthDecimals(bool metric)
{
    return metric ? 3 : 4;
}
