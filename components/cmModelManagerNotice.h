// What the model manager's sources show the user alike: the style of its notices (an OK button
// and no icon) and the text its progress bar shows. One place for them, as the build compiles a
// floor's sources a few at a time as one unit (cmake/ZentuBatch.cmake).
#pragma once
#include "util/utMessageBox.h"

inline constexpr unsigned kNoticeStyle = MB_USERICON;
inline const wchar_t* const kProgressText = L" ";
