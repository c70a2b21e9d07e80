// Opening a document, a web address or a file with the desktop's own handler. The help
// commands open the manuals and the maker's web pages with it. The link is handed over as one
// argument, never through a shell.
#pragma once
#include <functional>
#include <string>

class utHyperLink {
public:
    // What does the opening: (link, through the web browser) -> opened. The desktop's launchers
    // by default; tests put their own in place.
    using Launcher = std::function<bool(const std::wstring& link, bool browser)>;

    // Opens the link with its handler (a web address with the browser, anything else with the
    // application the desktop associates with it); when that fails, offers it to the web
    // browser. A file the desktop would hand to this program goes to another program that shows
    // its kind (an entry of the desktop's for it, a known PDF viewer). Above 32 on success; else
    // 2 for a file that does not exist, 31 for no handler, 30 when this program is the desktop's
    // only one for the file's kind.
    static int OpenLink(const std::wstring& link, int showCommand = 1);

    // Installs launcher (empty: the desktop's) and answers the one it replaces.
    static Launcher SetLauncher(Launcher launcher);

    static constexpr int Opened = 42;
    static constexpr int FileNotFound = 2;
    static constexpr int NoAssociation = 31;
    static constexpr int OnlyThisProgram = 30;
};
