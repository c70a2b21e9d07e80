// The link to a running machine controller: LinuxCNC's user interface, reached through its
// "axis-remote" program, which the settings name by absolute path ("Toolpaths",
// "ControllerProgram"). The link is connected when the user interface answers a ping; method 1
// loads a file into it.
#pragma once
#include <string>
#include <vector>

class mcProcessRunner;

class mcControllerLink {
public:
    static constexpr const wchar_t* SettingName = L"ControllerProgram";
    static constexpr const wchar_t* DefaultProgram = L"/usr/bin/axis-remote";
    // How long one call of the remote program may take.
    static constexpr int CallLimitMs = 15000;

    // name: the machine text of the post ("Mach4.Document" when empty). Connects at once.
    mcControllerLink(const std::wstring& name, mcProcessRunner& runner);
    virtual ~mcControllerLink() = default;

    bool IsConnected() const { return m_connected; }
    const std::wstring& GetName() const { return m_name; }
    // Calls the controller's method by id: 1 loads the file of the one argument; 2 (which asks a
    // controller to make ready for a new file) needs nothing here. Results are not used.
    virtual void Invoke(int dispatchId, const std::vector<std::wstring>& args);

    // The remote program the settings name.
    static std::wstring GetProgram();

protected:
    bool Run(const std::vector<std::string>& args, int& status);

    std::wstring m_name;
    std::string m_program;
    mcProcessRunner& m_runner;
    bool m_connected = false;
};
