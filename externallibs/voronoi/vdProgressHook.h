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

    // The calling thread's hook: the one a ThreadScope set on this thread, else the hook of
    // the process (which only the user-interface thread touches).
    static vdProgressHook& Global();

    // Whether a ThreadScope holds a hook of this thread's own.
    static bool HasThreadHook();

    // Makes a hook this thread's own while it lives (a worker computing a piece of a larger job).
    class ThreadScope {
    public:
        explicit ThreadScope(vdProgressHook& hook);
        ~ThreadScope();
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;

    private:
        vdProgressHook* m_previous;
    };
};
