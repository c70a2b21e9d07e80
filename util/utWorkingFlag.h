// Puts the application into its working state for the length of a long operation: raises the
// working count, optionally sets a flag byte of the caller to 1 and optionally disables one
// window (through enable, which the window layer gives: enable(false) now, enable(true) at the
// end); Cancel (or the destructor) undoes all three once. Guards nest.
#pragma once
#include <functional>

class utWorkingFlag {
public:
    explicit utWorkingFlag(unsigned char* flag = nullptr, std::function<void(bool enabled)> enable = {});
    ~utWorkingFlag();
    utWorkingFlag(const utWorkingFlag&) = delete;
    utWorkingFlag& operator=(const utWorkingFlag&) = delete;

    void Cancel();
    bool IsActive() const { return m_active; }

private:
    unsigned char* m_flag;
    std::function<void(bool)> m_enable;
    bool m_active;
};
