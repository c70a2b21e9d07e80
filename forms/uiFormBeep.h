// The short warning tone of the drawing forms (Apply with values that make no shape). Tests put a
// recorder in its place.
#pragma once
#include <functional>

using uiBeepFunction = std::function<void(int frequency, int milliseconds)>;

// Sounds the tone: the installed function, or the toolkit's bell.
void uiFormBeep(int frequency = 2000, int milliseconds = 250);
// Replaces the tone; an empty function brings the bell back. Answers the one it replaced.
uiBeepFunction uiSetFormBeep(uiBeepFunction beep);
