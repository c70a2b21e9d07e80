/*
 * Sorts arguments into switches and files to open. ParseCommandLine walks the list in order,
 * strips the leading dashes from a switch and calls the virtual ParseParam, which sets the
 * language or stores a file name. The argc form first converts the arguments to wide strings, then
 * takes the same path.
 */
#include "util/utCommandLineInfo.h"

#include <cwctype>

#include "util/utFilePaths.h"

utCommandLineInfo::utCommandLineInfo(std::wstring language) : m_language(std::move(language))
{
    if (m_language.empty())
        m_language = L"ENU";
}

void utCommandLineInfo::ParseParam(const std::wstring& param, bool flag, bool last)
{
    (void)last;
    if (flag) {
        std::wstring lower = param;
        for (auto& c : lower)
            c = static_cast<wchar_t>(std::towlower(c));
        // The prefix guarantees at least five characters, so the subtraction cannot wrap; of
        // several language switches the last one wins.
        if (lower.rfind(L"lang=", 0) == 0)
            m_language = lower.substr(lower.size() - 3);
        // No other switch is known; an unknown one is ignored.
        return;
    }
    if (m_strFileName.empty()) {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
    } else {
        m_otherFiles.push_back(param);
    }
}

void utCommandLineInfo::ParseCommandLine(const std::vector<std::wstring>& args)
{
    bool switches = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        bool last = i + 1 == args.size();
        if (switches && arg == L"--") {
            switches = false;  // everything after "--" is a file, whatever its name
            continue;
        }
        // A lone "-" is too short for a switch and goes on as a file name.
        if (switches && arg.size() > 1 && arg[0] == L'-') {
            ParseParam(arg.substr(arg[1] == L'-' ? 2 : 1), true, last);
            continue;
        }
        std::wstring lower = arg.substr(0, 5);
        for (auto& c : lower)
            c = static_cast<wchar_t>(std::towlower(c));
        if (switches && lower == L"lang=")
            ParseParam(arg, true, last);
        else
            ParseParam(arg, false, last);
    }
}

void utCommandLineInfo::ParseCommandLine(int argc, const char* const* argv)
{
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(utWidePath(std::string(argv[i])));
    ParseCommandLine(args);
}
