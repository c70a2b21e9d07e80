/*
 * Sets a machine's folder and reads its configuration file once, at construction; a failed file
 * check counts as no file and throws nothing.
 */
#include "tools/mcMachineData.h"

#include <filesystem>

#include "util/utFilePaths.h"

mcMachineData::mcMachineData(const std::wstring& name, const std::wstring& machinesFolder)
    : m_name(name), m_folder(machinesFolder + name + L"/")
{
    const std::wstring cfg = m_folder + name + L".cfg";
    std::error_code ec;
    if (std::filesystem::is_regular_file(utFsPath(cfg), ec))
        GetParameterList().ReadDirectiveFile(cfg);
}
