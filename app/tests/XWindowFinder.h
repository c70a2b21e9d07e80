// Finds another program's top-level window on the X display the tests run on.
#pragma once
#include <string>
#include <vector>

struct XWindowRect {
    bool found = false;
    int x = 0, y = 0, width = 0, height = 0;
    unsigned long id = 0;
};

// The first mapped window (searched down from the root) whose name is exactly name.
XWindowRect FindMappedXWindow(const std::string& name);

// What the X server holds of the window named name (its own pixels and its children's), read
// from the window itself rather than from the root window, as RGB rows; empty when not found.
struct XWindowPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};
XWindowPixels CaptureMappedXWindow(const std::string& name);
