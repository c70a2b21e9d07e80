// The process-wide mark that a machining form is changing the document's selection itself, so that
// its own selection monitor does not take the change for the user's. Held for a scope.
#pragma once

class uiSelectionChangeSuppressor {
public:
    uiSelectionChangeSuppressor() : m_old(s_on) { s_on = true; }
    ~uiSelectionChangeSuppressor() { s_on = m_old; }
    uiSelectionChangeSuppressor(const uiSelectionChangeSuppressor&) = delete;
    uiSelectionChangeSuppressor& operator=(const uiSelectionChangeSuppressor&) = delete;

    static bool IsOn() { return s_on; }
    static void Set(bool on) { s_on = on; }

private:
    bool m_old;
    static inline bool s_on = false;
};
