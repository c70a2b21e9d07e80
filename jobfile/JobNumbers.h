// Numbers as a job file writes them: the whole text is the number, in the C locale.
#pragma once
#include <charconv>
#include <string>

namespace jobfile {

inline bool ToDouble(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    auto [at, failed] = std::from_chars(text.data(), end, value);
    return failed == std::errc() && at == end;
}

inline bool ToInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [at, failed] = std::from_chars(text.data(), end, value);
    return failed == std::errc() && at == end;
}

}  // namespace jobfile
