// Build step: writes the starter tool database that is shipped beside the program.
//   zentu_tooldb FILE
#include <cstdio>
#include <string>

#include "tools/mcStarterTools.h"
#include "tools/mcToolDatabaseFile.h"
#include "util/utFilePaths.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zentu_tooldb FILE\n");
        return 2;
    }
    const mcToolList tools = mcMakeStarterTools();
    if (!mcToolDatabaseFile::WriteFileAtomically(utWidePath(std::string(argv[1])),
                                                 mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(tools)))) {
        std::fprintf(stderr, "zentu_tooldb: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
