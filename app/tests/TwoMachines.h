// A data folder with two machines, "Flat" and "Rotary" (the second with a rotary axis), and the
// program's machine list read from it with the named one selected. At the end of the scope, a
// failed ASSERT included, the selection is forgotten and the list is back on one tool database.
#pragma once
#include "tools/mcMachineList.h"
#include "util/tests/utTempFolder.h"
#include "util/utProfile.h"

class TwoMachines {
public:
    explicit TwoMachines(const wchar_t* selected)
    {
        m_data.Write("Machines/Flat/Flat.tool_db", "db");
        m_data.Write("Machines/Rotary/Rotary.tool_db", "db");
        m_data.Write("Machines/Rotary/Rotary.cfg", "B|SupportsRotary=1\n");
        utWriteProfileString(L"Machines", L"SelectedMachine", selected);
        m_read = GetMachineList().Initialise(nullptr, 1, m_data.WPath());
    }
    ~TwoMachines()
    {
        utWriteProfileString(L"Machines", L"SelectedMachine", nullptr);
        GetMachineList().Initialise(nullptr, 0, m_data.WPath());
    }
    TwoMachines(const TwoMachines&) = delete;
    TwoMachines& operator=(const TwoMachines&) = delete;

    // The machine list took the folder.
    bool IsRead() const { return m_read; }

private:
    utTempFolder m_data;
    bool m_read = false;
};
