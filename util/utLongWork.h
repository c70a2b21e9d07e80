// Long work on the main thread (the undo of a large import, ...) lets the window repaint now and
// then. The work calls utLongWorkTick() between items; while a utLongWorkScope lives, a tick at
// least a tenth of a second after the last repaint runs the scope's repaint. Without a scope a
// tick does nothing, so core code may tick freely.
#pragma once
#include <functional>

class utLongWorkScope {
public:
    explicit utLongWorkScope(std::function<void()> repaint);
    ~utLongWorkScope();
    utLongWorkScope(const utLongWorkScope&) = delete;
    utLongWorkScope& operator=(const utLongWorkScope&) = delete;

private:
    std::function<void()> m_repaint;
    utLongWorkScope* m_outer;
    friend void utLongWorkTick();
};

void utLongWorkTick();
