// The post-processors shipped with the program lie in "PostP" beside it; the program copies them
// into the user's post-processor folder, where the scanner looks and where users keep their own.
#pragma once
#include <string>

// Copies every ".pp" file of from that to lacks (a user's edited copy is never replaced) and
// creates to when needed. Answers the number copied, or -1 when to cannot be made or a copy fails.
int mcInstallShippedPostProcessors(const std::wstring& from, const std::wstring& to);
// The same from the program's "PostP" folder into the user's post-processor folder.
int mcInstallShippedPostProcessors();
