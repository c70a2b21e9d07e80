// One machine of the machine list: its folder name, its folder, and the parameters of its
// configuration file (machines folder/<name>/<name>.cfg, a directive file). A machine without
// that file has no parameters, so every read gives its default.
#pragma once
#include <string>

#include "util/utParameterObject.h"

class mcMachineData : public utParameterObject {
public:
    // machinesFolder ends with '/'.
    mcMachineData(const std::wstring& name, const std::wstring& machinesFolder);

    const std::wstring& GetName() const { return m_name; }
    // The machine's folder with a trailing '/'.
    const std::wstring& GetFolder() const { return m_folder; }

private:
    std::wstring m_name;
    std::wstring m_folder;
};
