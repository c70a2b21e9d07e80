// The program's version and build date, as the build gives them: the version is the project's
// (CMakeLists.txt), the date the day the program was built (SOURCE_DATE_EPOCH's when that is set).
#pragma once

int BramlexVersionMajor();
int BramlexVersionMinor();
int BramlexVersionPatch();
// "Mon DD YYYY" with the month's English short name, as the about box shows it.
const char* BramlexBuildDate();
