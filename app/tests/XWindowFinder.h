// Finds another program's top-level window on the X display the tests run on.
#pragma once
#include <string>

struct XWindowRect {
    bool found = false;
    int x = 0, y = 0, width = 0, height = 0;
};

// The first mapped window (searched down from the root) whose name is exactly name.
XWindowRect FindMappedXWindow(const std::string& name);
