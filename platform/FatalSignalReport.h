// A report of a fatal signal (a crash: SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT), written by the
// signal's handler into a new file: the signal, the process, the time, a backtrace and the memory
// map. The signal's default action follows. The handler runs on a stack of its own, so that a
// stack overflow is reported too, and makes only calls that are safe in a signal handler.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The longest title a report's name takes.
constexpr std::size_t FatalSignalReportTitleRoom = 127;

// Installs the handler. folders: the folders the handler makes, outermost first; the last is
// where the report goes, and only while it is a real folder of this user that nobody else can
// enter. A report is named "<title>-<seconds since 1970>-<process id><suffix>". With no folders,
// or a last one too long for the handler's room, no report is written. False when the handler
// could not be set for every signal.
bool InstallFatalSignalReport(const std::vector<std::string>& folders, const std::string& title, const char* suffix);
// The folder reports go to, with a trailing '/'; empty when none.
std::string FatalSignalReportFolder();
