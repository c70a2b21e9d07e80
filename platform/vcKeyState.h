// The keyboard's current state, as the tools and commands read it outside a mouse message. The
// window layer installs a source that asks the desktop; tests install their own. Without a
// source no key is down.
#pragma once
#include <functional>

enum : int {
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_DELETE = 0x2E,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
};

// The key-state flags of mouse events, as the tools receive them.
enum : unsigned {
    MK_LBUTTON = 0x01,
    MK_RBUTTON = 0x02,
    MK_SHIFT = 0x04,
    MK_CONTROL = 0x08,
    MK_MBUTTON = 0x10,
};

using vcKeyStateSource = std::function<bool(int virtualKey)>;

// Installs the source (empty: none) and answers the one it replaces.
vcKeyStateSource vcSetKeyStateSource(vcKeyStateSource source);
bool vcIsKeyDown(int virtualKey);
