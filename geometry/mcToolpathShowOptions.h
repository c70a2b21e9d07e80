// Which link moves the 3D view draws with the toolpaths: rapids, plunges and retracts. Feeds are
// always drawn. The 3D view's commands toggle them; the quick engrave form changes them while it is
// open and puts them back when it closes.
#pragma once
#include <cstdint>

struct mcToolpathShowOptions {
    bool showRapids = true;
    bool showPlunges = true;
    bool showRetracts = true;
};

// The program's options (user-interface thread).
mcToolpathShowOptions& mcGetToolpathShowOptions();

// Pen colours of the toolpath drawing, 0x00BBGGRR.
constexpr uint32_t mcFeedColour = 0xF00000;
constexpr uint32_t mcRapidColour = 0x0000F0;
constexpr uint32_t mcPlungeColour = 0xF0F000;
constexpr uint32_t mcRetractColour = 0x33C800;
