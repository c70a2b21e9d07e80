#include "util/utSystemError.h"

#include <cstdio>
#include <cstring>

#include "util/utStringConv.h"

namespace {
// The GNU strerror_r answers a text and may ignore the buffer; the POSIX one fills the buffer.
[[maybe_unused]] const char* ErrorText(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* ErrorText(const char* result, const char*) { return result; }
}  // namespace

std::wstring utGetSystemErrorText(int code)
{
    char buffer[512] = {};
    const char* text = ErrorText(strerror_r(code, buffer, sizeof buffer), buffer);
    // strerrordesc_np tells, whatever the locale, whether the C library knows the code at all.
    if (strerrordesc_np(code) && text && *text) {
        std::string line(text);
        size_t cut = line.find_first_of("\r\n");
        if (cut != std::string::npos)
            line.resize(cut);
        return utUtf8ToWide(line);
    }
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Unknown error 0x%08x (%d)", static_cast<unsigned>(code),
                  static_cast<int>(static_cast<unsigned>(code) & 0xFFFF));
    return utUtf8ToWide(unknown);
}
