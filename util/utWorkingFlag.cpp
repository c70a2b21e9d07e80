/*
 * Marks the application as working while an object lives: construction sets the flag, calls
 * enable(false) and reports work, and Cancel, which the destructor also runs, undoes this once.
 */
#include "util/utWorkingFlag.h"

#include "util/utAppServices.h"
#include "util/utMessageBox.h"

utWorkingFlag::utWorkingFlag(unsigned char* flag, std::function<void(bool)> enable)
    : m_flag(flag), m_enable(std::move(enable)), m_active(true)
{
    if (m_flag)
        *m_flag = 1;
    if (m_enable)
        m_enable(false);
    SetAppWorking(true);
}

utWorkingFlag::~utWorkingFlag()
{
    Cancel();
}

void utWorkingFlag::Cancel()
{
    if (!m_active)
        return;
    // A flag already back at 0 is accepted; a value other than 0 or 1 is reported and left
    // unchanged.
    if (m_flag) {
        if (*m_flag == 1)
            *m_flag = 0;
        else if (*m_flag != 0)
            utMessageBox(L"Internal Error: (utWorkingFlag::Cancel) Please Save your Work and restart the program!",
                         MB_OK);
    }
    if (m_enable)
        m_enable(true);
    SetAppWorking(false);
    m_active = false;
    m_flag = nullptr;
}
