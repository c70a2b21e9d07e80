// Build step: writes the integrity block into a language bundle.
//   zentu_stamp [--zip] FILE
// With --zip a bundle without the block gets it as its zip archive comment.
#include <cstdio>
#include <cstring>
#include <string>

#include "util/utResourceLibrary.h"
#include "util/utFilePaths.h"
#include "util/utStringConv.h"

int main(int argc, char** argv)
{
    bool zip = argc == 3 && std::strcmp(argv[1], "--zip") == 0;
    if (argc != 2 && !zip) {
        std::fprintf(stderr, "usage: zentu_stamp [--zip] FILE\n");
        return 2;
    }
    std::wstring error;
    if (!utStampResourceLibrary(utWidePath(std::string(argv[argc - 1])), zip, &error)) {
        std::fprintf(stderr, "zentu_stamp: %s\n", utWideToUtf8(error).c_str());
        return 1;
    }
    return 0;
}
