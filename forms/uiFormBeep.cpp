#include "forms/uiFormBeep.h"

#include <wx/utils.h>

#include <utility>

namespace {
uiBeepFunction& Installed()
{
    static uiBeepFunction beep;
    return beep;
}
}  // namespace

void uiFormBeep(int frequency, int milliseconds)
{
    if (Installed())
        Installed()(frequency, milliseconds);
    else
        wxBell();  // the toolkit's bell has no pitch or length of its own
}

uiBeepFunction uiSetFormBeep(uiBeepFunction beep)
{
    return std::exchange(Installed(), std::move(beep));
}
