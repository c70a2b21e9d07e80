// The machine list decides which tool database file is used. Mode 0: the one database in the
// data folder's "ToolDatabase" folder. Mode 1: the selected machine's database, each machine a
// subfolder of "Machines" holding <name>.tool_db and optionally <name>.cfg. Mode 2: per machine,
// the selected material's database under Materials/<material>/<material>.tool_db.
//
// Folder texts end with '/'. The remembered machine lives in the settings ("Machines",
// "SelectedMachine").
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/mcMachineData.h"

class mcMachineList {
public:
    static constexpr const wchar_t* kDefaultFileName = L"tools.tool_db";
    static constexpr const wchar_t* kSettingsSection = L"Machines";
    static constexpr const wchar_t* kSelectedMachineEntry = L"SelectedMachine";
    // The Machines menu of the main frame.
    static constexpr int kMachineCommandBase = 32100;
    static constexpr unsigned kMachinesMenuCaptionId = 527;

    mcMachineList() = default;
    mcMachineList(const mcMachineList&) = delete;
    mcMachineList& operator=(const mcMachineList&) = delete;

    // fileName null: "tools.tool_db". dataFolder: the application data folder (a trailing '/'
    // is added when missing). machine and material null or empty: the remembered machine, the
    // first material. False when the data folder is empty, or when modes 1 and 2 find no usable
    // machine (the list then falls back to mode 0).
    bool Initialise(const wchar_t* fileName, int mode, const std::wstring& dataFolder,
                    const wchar_t* machine = nullptr, const wchar_t* material = nullptr);

    std::wstring GetToolDatabasePath() const;
    // The database path of mode 0 for the file name (null: "tools.tool_db") and the data folder:
    // the tool database folder of the data folder, or the data folder's "ToolDatabase/" when that
    // is unknown.
    static std::wstring DefaultDatabasePath(const wchar_t* fileName, const std::wstring& dataFolder);
    int GetMode() const { return m_mode; }
    bool HasMachines() const { return !m_machineNames.empty(); }
    size_t GetMachineCount() const { return m_machines.size(); }
    const std::vector<std::wstring>& GetMachineNames() const { return m_machineNames; }
    const std::vector<std::wstring>& GetMaterialNames() const { return m_materialNames; }
    int GetSelectedMachineIndex() const { return m_selectedMachine; }

    mcMachineData* GetSelectedMachine() const;
    // Null in mode 0 or when nothing is selected.
    const std::wstring* GetSelectedMachineName() const;
    // Null unless mode 2 has a selected material.
    const std::wstring* GetSelectedMaterialName() const;
    // True unless the selected machine's configuration says "CanEditToolDatabase" is false.
    bool CanEditToolDatabase() const;
    // The machine at commandId - baseId, or null.
    mcMachineData* GetMachineByCommand(int baseId, int commandId) const;
    // Selects a machine of this list and remembers it; anything else changes nothing.
    void SelectMachine(const mcMachineData* machine);

    // What the Machines menu holds: a command id (base + index) and caption per machine, in list
    // order; empty when there are no machines.
    std::vector<std::pair<int, std::wstring>> GetMachinesMenuItems(int baseId) const;

    // Index of the name (both trimmed of blanks, compared without regard to case), or -1.
    int FindMachine(const std::wstring& name) const;
    int FindMaterial(const std::wstring& name) const;

    // The data folder followed by "Machines/" (modes 1 and 2).
    const std::wstring& GetMachinesFolder() const { return m_machinesFolder; }

    // The sub-folder names of folder, sorted by their UTF-16 code units.
    static std::vector<std::wstring> ListFolders(const std::wstring& folder);
    // Strict ordering by UTF-16 code units (supplementary characters after U+FFFF sort as their
    // surrogates do, below U+E000).
    static bool Utf16Less(const std::wstring& a, const std::wstring& b);

private:
    void LoadMachines();
    bool LoadMaterials();
    std::wstring MachineDatabasePath(const std::wstring& machine) const;
    std::wstring MaterialDatabasePath(const std::wstring& machine, const std::wstring& material) const;

    int m_mode = 0;
    int m_selectedMachine = -1;
    int m_selectedMaterial = -1;
    std::vector<std::wstring> m_machineNames;
    std::vector<std::wstring> m_materialNames;
    std::vector<std::unique_ptr<mcMachineData>> m_machines;
    std::wstring m_defaultDatabasePath;
    std::wstring m_machinesFolder;
};

// The program's one machine list.
mcMachineList& GetMachineList();

// The user's tool database, as the window program's machine list gives it (mode 0 over the
// application data folder): the file the tool database dialog reads and writes.
std::wstring mcUserToolDatabasePath();
