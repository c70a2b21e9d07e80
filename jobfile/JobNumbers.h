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

// A whole number, also as a number of another form that is whole ("1e2", "100.0"), as the ranges
// of the forms' counts take it.
inline bool ToInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [at, failed] = std::from_chars(text.data(), end, value);
    if (failed == std::errc() && at == end)
        return true;
    double number = 0.0;
    if (!ToDouble(text, number) || number != std::floor(number) || number < -2147483648.0 || number > 2147483647.0)
        return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace jobfile
