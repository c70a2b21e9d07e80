#include <cstdio>

#include "app/BramlexApp.h"
#include "util/utCrashDump.h"

int main(int, char**)
{
    utInstallCrashDumpFilter(GetApplicationTitle());
    std::puts("Zentu: the geometry and utility libraries are built; the program's window is not built yet.");
    return 0;
}
