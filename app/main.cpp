#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/BramlexApp.h"
#include "app/BramlexCommandLine.h"
#include "app/BramlexGuiApp.h"
#include "app/BramlexStatics.h"
#include "util/utCrashDump.h"

wxIMPLEMENT_APP_NO_MAIN(BramlexGuiApp);

int main(int argc, char** argv)
{
    // --help, --version and an unknown option are answered before the toolkit looks for a
    // display: they work in a terminal without one.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const BramlexCommandLineAnswer answer = BramlexCheckCommandLine(args, argc > 0 ? argv[0] : "zentu");
    if (answer.action != BramlexCommandLineAnswer::Run) {
        std::fputs(answer.text.c_str(), answer.action == BramlexCommandLineAnswer::Error ? stderr : stdout);
        return answer.exitStatus;
    }
    BramlexConstructStatics();
    // Only the program itself reports its crashes: tests and tools linking the library keep the
    // default signal handling (and the sanitizers' reports).
    utInstallCrashDumpFilter(GetApplicationTitle());
    // GTK's overlay scroll bars show only while the pointer moves over them: a form taller than
    // its pane would look cut off. Plain scroll bars, unless the user chose otherwise.
    setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    // The files named are read from the system's bytes, not from the toolkit's converted copy.
    BramlexGuiApp::KeepArguments(std::move(args));
    return wxEntry(argc, argv);
}
