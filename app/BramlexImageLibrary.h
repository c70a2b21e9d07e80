// The image library (GraphicsMagick), set up once at start-up and shut down at exit.
#pragma once

void BramlexInitImageLibrary(const char* programPath);
void BramlexShutImageLibrary();
