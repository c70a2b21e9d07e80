/*
 * Keeps one process-wide receiver behind a mutex and routes failed checks to it or to stderr; null
 * text or file becomes an empty string.
 */
#include "externallibs/powerapx/src/apx_assert.h"

#include <cstdio>
#include <mutex>

namespace apx {

namespace {
std::mutex g_receiverMutex;
AssertionReceiver& Receiver() {
    static AssertionReceiver receiver;
    return receiver;
}
}  // namespace

void ReportAssertion(const char* text, const char* file, int line) {
    AssertionReport report{text ? text : "", file ? file : "", line};
    AssertionReceiver receiver;
    {
        // The receiver is copied under the lock and called after its release, so it may itself
        // call SetAssertionReceiver without deadlocking.
        std::lock_guard<std::mutex> lock(g_receiverMutex);
        receiver = Receiver();
    }
    if (receiver) {
        receiver(report);
        return;
    }
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", report.text.c_str(),
                 report.file.c_str(), report.line);
}

AssertionReceiver SetAssertionReceiver(AssertionReceiver receiver) {
    std::lock_guard<std::mutex> lock(g_receiverMutex);
    AssertionReceiver previous = std::move(Receiver());
    Receiver() = std::move(receiver);
    return previous;
}

}  // namespace apx
