/*
 * Finds the machines and materials that have tool databases on disk and works out which database
 * file is in use. Initialise scans the folders, picks a machine and, where the mode asks for it, a
 * material; later queries answer from that state. Mode 0 uses the default database, mode 1 one
 * database per machine and mode 2 one per machine and material. Names and machine objects sit in
 * parallel vectors, so a single index, which also numbers the menu commands, serves both. The
 * chosen machine is kept in the profile settings between runs.
 */
#include "tools/mcMachineList.h"

#include <algorithm>
#include <filesystem>

#include "util/utAppDataFolder.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"

namespace {

std::wstring WithSlash(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

std::wstring TrimBlanks(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return {};
    const size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

bool FileExists(const std::wstring& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(utFsPath(path), ec);
}

// Blanks at either end are ignored on both sides, and the first match wins. A blank name matches
// nothing, so it gives -1 as an unknown one does.
int FindName(const std::vector<std::wstring>& names, const std::wstring& name)
{
    const std::wstring wanted = TrimBlanks(name);
    if (wanted.empty())
        return -1;
    for (size_t i = 0; i < names.size(); ++i) {
        if (utParameterNamesEqual(TrimBlanks(names[i]), wanted))
            return static_cast<int>(i);
    }
    return -1;
}

// A code point as the UTF-16 unit that decides its order: surrogates for the supplementary planes.
uint32_t FirstUnit(wchar_t c)
{
    const auto cp = static_cast<uint32_t>(c);
    // U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D.
    return cp > 0xFFFF ? 0xD800 + ((cp - 0x10000) >> 10) : cp;
}

}  // namespace

// Orders names by UTF-16 units even where wchar_t holds a whole code point. U+1F600 therefore
// sorts before U+FF21, because 0xD83D is less than 0xFF21, although its code point is larger. A
// name that is the beginning of another comes first.
bool mcMachineList::Utf16Less(const std::wstring& a, const std::wstring& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        const uint32_t ua = FirstUnit(a[i]), ub = FirstUnit(b[i]);
        if (ua != ub)
            return ua < ub;
        // Same high surrogate: the low surrogates order as the code points do.
        return static_cast<uint32_t>(a[i]) < static_cast<uint32_t>(b[i]);
    }
    return a.size() < b.size();
}

// Gives the names of the direct subfolders, or an empty list if the folder cannot be opened.
std::vector<std::wstring> mcMachineList::ListFolders(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(utFsPath(folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // A separate error code, so that an entry whose type cannot be read is skipped without
        // ending the scan.
        std::error_code typeError;
        if (it->is_directory(typeError))
            names.push_back(utWidePath(it->path().filename()));
    }
    // Directory iteration has no set order; sorting makes the indexes, and with them the default
    // choice of entry 0, repeatable.
    std::sort(names.begin(), names.end(), Utf16Less);
    return names;
}

std::wstring mcMachineList::MachineDatabasePath(const std::wstring& machine) const
{
    return m_machinesFolder + machine + L"/" + machine + L".tool_db";
}

std::wstring mcMachineList::MaterialDatabasePath(const std::wstring& machine, const std::wstring& material) const
{
    return m_machinesFolder + machine + L"/Materials/" + material + L"/" + material + L".tool_db";
}

// Rebuilds the whole state for a mode. With no usable machine it returns false and falls back to
// mode 0, so GetToolDatabasePath still gives the default database.
bool mcMachineList::Initialise(const wchar_t* fileName, int mode, const std::wstring& dataFolder,
                               const wchar_t* machine, const wchar_t* material)
{
    m_mode = mode;
    if (dataFolder.empty())
        return false;
    m_machineNames.clear();
    m_materialNames.clear();
    // This destroys the machine objects, so pointers obtained earlier from the list are no longer
    // valid.
    m_machines.clear();
    m_selectedMachine = -1;
    m_selectedMaterial = -1;

    const std::wstring data = WithSlash(dataFolder);
    m_machinesFolder = data;
    // Taken from the plain data folder, before "Machines/" is appended to the member below.
    m_defaultDatabasePath = DefaultDatabasePath(fileName, data);
    if (m_mode == 0)
        return true;

    m_machinesFolder += L"Machines/";
    m_machineNames = ListFolders(m_machinesFolder);
    // In mode 2 the databases lie under each machine's materials, so LoadMaterials does the
    // checking there.
    if (m_mode == 1) {
        std::vector<std::wstring> kept;
        for (const auto& name : m_machineNames) {
            const std::wstring path = MachineDatabasePath(name);
            if (FileExists(path))
                kept.push_back(name);
            else
                utMessageBox(L"Machine:" + name + L" does not contain a tool database file\n" + path, MB_USERICON);
        }
        m_machineNames = std::move(kept);
    }
    if (m_machineNames.empty()) {
        utMessageBox(L"No valid machine tool databases found!", MB_USERICON);
        m_mode = 0;
        return false;
    }

    // A name of one character counts as none given, and the machine saved in the settings is tried
    // instead.
    const std::wstring wanted = machine && std::wstring(machine).size() > 1
        ? std::wstring(machine)
        : utGetProfileString(kSettingsSection, kSelectedMachineEntry, L"");
    // An unknown name gives -1, which becomes the first machine; the list is known not to be empty
    // here.
    m_selectedMachine = std::max(FindMachine(wanted), 0);
    LoadMachines();
    if (!m_machines.empty())
        utWriteProfileString(kSettingsSection, kSelectedMachineEntry, m_machineNames[m_selectedMachine]);

    if (m_mode == 2) {
        // Needs the selected machine, whose folder holds the materials.
        LoadMaterials();
        if (material && *material)
            m_selectedMaterial = FindMaterial(material);
        // Without a name, or with an unknown one, the first material is taken.
        if (m_selectedMaterial < 0 && !m_materialNames.empty())
            m_selectedMaterial = 0;
    }
    return true;
}

// Keeps the objects in the order of the names, which SelectMachine relies on when it uses one
// index for both.
void mcMachineList::LoadMachines()
{
    m_machines.clear();
    for (const auto& name : m_machineNames)
        m_machines.push_back(std::make_unique<mcMachineData>(name, m_machinesFolder));
}

// Refills the material names of the selected machine, dropping and reporting those without a
// database. The selected index is left to the caller.
bool mcMachineList::LoadMaterials()
{
    m_materialNames.clear();
    if (m_mode != 2)
        return false;
    const std::wstring* machine = GetSelectedMachineName();
    if (!machine || machine->empty())
        return false;
    std::vector<std::wstring> kept;
    for (const auto& name : ListFolders(m_machinesFolder + *machine + L"/Materials/")) {
        const std::wstring path = MaterialDatabasePath(*machine, name);
        if (FileExists(path))
            kept.push_back(name);
        else
            utMessageBox(L"Machine:" + *machine + L" does not contain a tool database file for material " + name +
                             L"\n" + path,
                         MB_USERICON);
    }
    m_materialNames = std::move(kept);
    return !m_materialNames.empty();
}

std::wstring mcMachineList::DefaultDatabasePath(const wchar_t* fileName, const std::wstring& dataFolder)
{
    std::wstring databaseFolder = utGetToolDatabaseFolder();
    // Without a configured folder, a data folder of "D:/Data" leads to "D:/Data/ToolDatabase/".
    databaseFolder = databaseFolder.empty() ? WithSlash(dataFolder) + L"ToolDatabase/" : WithSlash(databaseFolder);
    return databaseFolder + (fileName && *fileName ? fileName : kDefaultFileName);
}

// Works before the list is initialised, as the path depends on no member of it.
std::wstring mcUserToolDatabasePath()
{
    return mcMachineList::DefaultDatabasePath(mcMachineList::kDefaultFileName, utGetAppDataFolder());
}

// Falls back to the default database whenever the mode's machine or material has no selected name.
std::wstring mcMachineList::GetToolDatabasePath() const
{
    const std::wstring* machine = GetSelectedMachineName();
    if (m_mode == 1 && machine && !machine->empty())
        return MachineDatabasePath(*machine);
    const std::wstring* material = GetSelectedMaterialName();
    if (m_mode == 2 && machine && material && !machine->empty() && !material->empty())
        return MaterialDatabasePath(*machine, *material);
    return m_defaultDatabasePath;
}

mcMachineData* mcMachineList::GetSelectedMachine() const
{
    if (m_selectedMachine < 0 || static_cast<size_t>(m_selectedMachine) >= m_machines.size())
        return nullptr;
    return m_machines[m_selectedMachine].get();
}

// Null in mode 0 even if an index is set. The pointer refers into the vector of names, so it holds
// until the list is next initialised.
const std::wstring* mcMachineList::GetSelectedMachineName() const
{
    if (m_mode == 0 || m_selectedMachine < 0 || static_cast<size_t>(m_selectedMachine) >= m_machineNames.size())
        return nullptr;
    return &m_machineNames[m_selectedMachine];
}

const std::wstring* mcMachineList::GetSelectedMaterialName() const
{
    if (m_mode != 2 || m_selectedMaterial < 0 || static_cast<size_t>(m_selectedMaterial) >= m_materialNames.size())
        return nullptr;
    return &m_materialNames[m_selectedMaterial];
}

// Editing is allowed unless the selected machine's configuration has this parameter as a bool and
// it is false.
bool mcMachineList::CanEditToolDatabase() const
{
    mcMachineData* machine = GetSelectedMachine();
    if (!HasMachines() || !machine || !machine->HasParameter(L"CanEditToolDatabase", utParamBool))
        return true;
    return machine->GetBool(L"CanEditToolDatabase", true);
}

// Reverses the numbering of GetMachinesMenuItems: with base 1000, command 1002 is the machine at
// index 2, and ids outside the list give null.
mcMachineData* mcMachineList::GetMachineByCommand(int baseId, int commandId) const
{
    const long index = static_cast<long>(commandId) - baseId;
    if (index < 0 || static_cast<size_t>(index) >= m_machines.size())
        return nullptr;
    return m_machines[static_cast<size_t>(index)].get();
}

// Matches by address, so the pointer must come from this list; null or a foreign machine changes
// neither the selection nor the settings.
void mcMachineList::SelectMachine(const mcMachineData* machine)
{
    for (size_t i = 0; i < m_machines.size(); ++i) {
        if (m_machines[i].get() == machine) {
            m_selectedMachine = static_cast<int>(i);
            utWriteProfileString(kSettingsSection, kSelectedMachineEntry, m_machineNames[i]);
            return;
        }
    }
}

std::vector<std::pair<int, std::wstring>> mcMachineList::GetMachinesMenuItems(int baseId) const
{
    std::vector<std::pair<int, std::wstring>> items;
    for (size_t i = 0; i < m_machineNames.size(); ++i)
        items.emplace_back(baseId + static_cast<int>(i), m_machineNames[i]);
    return items;
}

int mcMachineList::FindMachine(const std::wstring& name) const { return FindName(m_machineNames, name); }

int mcMachineList::FindMaterial(const std::wstring& name) const { return FindName(m_materialNames, name); }

// One list shared by all callers, built at the first call; its contents come from Initialise.
mcMachineList& GetMachineList()
{
    static mcMachineList list;
    return list;
}
