#include <wx/app.h>

#include <cstdlib>

#include "app/BramlexApp.h"
#include "app/BramlexGuiApp.h"
#include "app/BramlexStatics.h"
#include "util/utCrashDump.h"

wxIMPLEMENT_APP_NO_MAIN(BramlexGuiApp);

int main(int argc, char** argv)
{
    BramlexConstructStatics();
    // Only the program itself reports its crashes: tests and tools linking the library keep the
    // default signal handling (and the sanitizers' reports).
    utInstallCrashDumpFilter(GetApplicationTitle());
    // GTK's overlay scroll bars show only while the pointer moves over them: a form taller than
    // its pane would look cut off. Plain scroll bars, unless the user chose otherwise.
    setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    return wxEntry(argc, argv);
}
