#include <wx/app.h>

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
    return wxEntry(argc, argv);
}
