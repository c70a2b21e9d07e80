#pragma once
// Live assertions of the curve approximation library: a failed check is reported with its text,
// source file and line, and the run goes on. The library never aborts the program on its own
// consistency checks; the caller sees the outcome through the run's result.

#include <functional>
#include <string>

namespace apx {

struct AssertionReport {
    std::string text;
    std::string file;
    int line = 0;
};

// Reports one failed assertion: to the installed receiver when there is one, else to stderr.
void ReportAssertion(const char* text, const char* file, int line);

// Installs a receiver for assertion reports (tests use it); returns the previous one.
// An empty function restores the default report on stderr.
using AssertionReceiver = std::function<void(const AssertionReport&)>;
AssertionReceiver SetAssertionReceiver(AssertionReceiver receiver);

}  // namespace apx

#define APX_ASSERT(cond, text)                                    \
    do {                                                          \
        if (!(cond)) ::apx::ReportAssertion(text, __FILE__, __LINE__); \
    } while (0)
