// Numbers as a job file writes them: the whole text is the number, in the C locale, and a finite
// one (nan and inf are no length or rate a machine can take).
#pragma once
#include <charconv>
#include <cmath>
#include <string>

namespace jobfile {

inline bool ToDouble(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    auto [at, failed] = std::from_chars(text.data(), end, value);
    return failed == std::errc() && at == end && std::isfinite(value);
}

inline bool ToInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [at, failed] = std::from_chars(text.data(), end, value);
    return failed == std::errc() && at == end;
}

}  // namespace jobfile
