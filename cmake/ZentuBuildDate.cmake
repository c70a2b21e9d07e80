# Writes the program's version (MAJOR, MINOR, PATCH: the project's) and build date ("Dec 16 2026",
# UTC) into OUT when they differ from what the file holds, so a build on the same day compiles
# nothing again. string(TIMESTAMP) takes the date from SOURCE_DATE_EPOCH when that is set, so a
# reproducible build names the date of its sources.
string(TIMESTAMP date "%b %d %Y" UTC)
set(text "// Written by the build (cmake/ZentuBuildDate.cmake).
#include \"app/BramlexBuildInfo.h\"

int BramlexVersionMajor() { return ${MAJOR}; }
int BramlexVersionMinor() { return ${MINOR}; }
int BramlexVersionPatch() { return ${PATCH}; }
const char* BramlexBuildDate() { return \"${date}\"; }
")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
