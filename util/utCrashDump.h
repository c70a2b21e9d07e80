// What happens when the program dies of a fatal signal: a report (signal, backtrace, memory
// map) is written with async-signal-safe calls into a new file in the user's private state
// folder, $XDG_STATE_HOME/Bramlex/<title>/ (default ~/.local/state), and the default handling
// of the signal follows. On the next start the user is asked whether to keep each report.
#pragma once
#include <string>

// Installs the handler with a copy of the title; calling it again replaces the title and folder.
// The program's main does it, and only the program: tests, benchmarks and tools that link the
// library keep the default handling (and with it the sanitizers' reports). False when no
// handler could be installed.
bool utInstallCrashDumpFilter(const std::wstring& title);
// The folder the reports go to.
std::wstring utGetCrashDumpFolder();
// At start-up: for each report left by a crash, asks whether to keep it; kept reports lose
// their ".new" ending, the others are deleted. Answers how many reports were found.
int utCheckPendingCrashDumps();

// Where the maker can be reached about a crash.
extern const wchar_t* const utSupportAddress;
