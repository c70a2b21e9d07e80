// Puts the application into its working state for the length of a long operation: raises the
// working count, optionally sets a flag byte of the caller to 1 and optionally disables one
// window; Cancel (or the destructor) undoes all three once. Guards nest.
#pragma once

class wxWindow;

class utWorkingFlag {
public:
    explicit utWorkingFlag(unsigned char* flag = nullptr, wxWindow* window = nullptr);
    ~utWorkingFlag();
    utWorkingFlag(const utWorkingFlag&) = delete;
    utWorkingFlag& operator=(const utWorkingFlag&) = delete;

    void Cancel();
    bool IsActive() const { return m_active; }

private:
    unsigned char* m_flag;
    wxWindow* m_window;
    bool m_active;
};
