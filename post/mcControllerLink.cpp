/*
 * Drives LinuxCNC's user interface by running its remote program once per request. The constructor
 * finds the program and pings it, and sets m_connected only if both succeed. Invoke checks that
 * flag before sending a file path through Run, the helper the ping also uses.
 */
#include "post/mcControllerLink.h"

#include <filesystem>

#include "post/mcProcessRunner.h"
#include "post/mcPostProcessorScanner.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

mcControllerLink::mcControllerLink(const std::wstring& name, mcProcessRunner& runner)
    : m_name(name.empty() ? L"Mach4.Document" : name), m_runner(runner)
{
    const std::wstring program = GetProgram();
    m_program = utNativePath(program);
    if (!mcIsExecutableProgram(m_program)) {
        utMessageBox(L"LinuxCNC's remote control program was not found:\n\n" + program +
                         L"\n\nInstall LinuxCNC or name the program by its full path in the settings.",
                     MB_USERICON);
        // The object still exists after a failed check, but m_connected stays false, so Invoke
        // does nothing.
        return;
    }
    int status = -1;
    if (!Run({"--ping"}, status) || status != 0) {
        utMessageBox(L"LinuxCNC's user interface is not running, or does not answer.", MB_USERICON);
        return;
    }
    m_connected = true;
}

std::wstring mcControllerLink::GetProgram()
{
    return utGetProfileString(mcToolpathsSection, SettingName, DefaultProgram);
}

// True means only that the process exited within CallLimitMs; callers must judge status
// themselves, as the ping does.
bool mcControllerLink::Run(const std::vector<std::string>& args, int& status)
{
    int pid = -1;
    if (m_runner.Start(m_program, args, {}, pid) != 0)
        return false;
    if (m_runner.Wait(pid, CallLimitMs, status) == mcProcessRunner::Exited)
        return true;
    m_runner.Release(pid);
    return false;
}

void mcControllerLink::Invoke(int dispatchId, const std::vector<std::wstring>& args)
{
    if (!m_connected || dispatchId != 1 || args.size() != 1)
        return;
    int status = -1;
    // An absolute path can never be taken for one of the program's options.
    std::error_code ec;
    // A relative name resolves against this process's current directory: in /work, a.ngc becomes
    // /work/a.ngc. Failure sets ec instead of throwing, and nothing is sent.
    const std::filesystem::path file = std::filesystem::absolute(utFsPath(args[0]), ec);
    if (!ec)
        Run({file.string()}, status);
}
