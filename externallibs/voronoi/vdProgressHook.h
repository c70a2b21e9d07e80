// The process-wide progress hook that long geometry loops call without knowing any window.
// vdProgress installs the callback while it lives; the Voronoi toolkit and the offset builder
// count their steps through it and stop when the callback answers 0.
#pragma once

class vdProgressHook {
public:
    using Callback = int (*)(void* context, int value);

    Callback m_callback = nullptr;
    void* m_context = nullptr;
    int m_period = 300;
    int m_countdown = 0;

    // One step of a long loop. Every (period + 1)th step calls the callback with -1; answers
    // false when the callback asked to stop. Without a callback it always answers true.
    bool Step();

    // The one hook of the process (only the user-interface thread touches it).
    static vdProgressHook& Global();
};
