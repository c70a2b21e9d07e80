/*
 * Pairs GraphicsMagick's set-up with its tear-down, keeping the library's header out of callers.
 */
#include "app/BramlexImageLibrary.h"

#include <magick/api.h>

void BramlexInitImageLibrary(const char* programPath)
{
    InitializeMagick(programPath);
}

void BramlexShutImageLibrary()
{
    DestroyMagick();
}
