/*
 * Turns numbers, lengths and times into text and reads numbers back from typed text.
 * utFormatDouble writes into one buffer per thread, and both utFormatLength forms hand out that
 * same buffer, so a result must be copied before the next such call on the thread; the functions
 * that return strings have no such limit. utScanDouble reports text it cannot read, while the
 * utParseEdit functions answer 0 for it.
 */
#include "util/utNumberFormat.h"

#include "util/utAppServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cwctype>

namespace {
constexpr size_t kBufferChars = 100;
thread_local wchar_t t_buffer[kBufferChars];

bool IsSpaceChar(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// The ASCII prefix of a wide text that a number can be read from; scanning stops at the first
// character outside ASCII, which never belongs to a number.
std::string AsciiNumberPrefix(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (static_cast<unsigned long>(c) > 127) break;
        out += static_cast<char>(c);
    }
    return out;
}
}  // namespace

const wchar_t* utFormatDouble(double value, int width, int decimals, int minDecimals)
{
    if (!(value <= 1e15 && value >= -1e15)) value = 0.0;  // also catches NaN
    // Beyond 80 decimals the text would not fit the buffer.
    if (decimals < 0) decimals = 0;
    // The longest text is then a sign, 16 digits for 1e15, the point and 80 decimals: 98
    // characters of the 100.
    if (decimals > 80) decimals = 80;
    if (width < 0) width = 0;

    char digits[kBufferChars];
    // to_chars writes no terminating zero; the length comes from the end pointer.
    auto res = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    size_t len = (res.ec == std::errc()) ? static_cast<size_t>(res.ptr - digits) : 0;
    if (len == 0) digits[len++] = '0';

    // Right-align in the field width as printf does.
    size_t pad = (static_cast<size_t>(width) > len) ? static_cast<size_t>(width) - len : 0;
    // An oversized width loses blanks, not digits: 6 characters in a width of 200 get 93 blanks.
    if (pad + len > kBufferChars - 1) pad = kBufferChars - 1 - len;
    size_t n = 0;
    for (; n < pad; ++n) t_buffer[n] = L' ';
    for (size_t i = 0; i < len; ++i) t_buffer[n++] = static_cast<wchar_t>(digits[i]);
    t_buffer[n] = L'\0';

    // Drops trailing zeros down to minDecimals. With 4 decimals and a minimum of 1, 2.5000 becomes
    // 2.5 and 2.0000 becomes 2.0; with a minimum of 0 the latter loses its point as well and
    // becomes 2. As this follows the padding, the text can end up shorter than width.
    if (minDecimals < decimals) {
        size_t point = n;
        for (size_t i = 0; i < n; ++i)
            if (t_buffer[i] == L'.') point = i;
        if (point < n) {
            size_t end = n;  // one past the last kept character
            while (end > point + 1 && t_buffer[end - 1] == L'0' &&
                   static_cast<int>(end - point - 1) > minDecimals)
                --end;
            if (end == point + 1 && minDecimals <= 0) end = point;
            t_buffer[end] = L'\0';
        }
    }
    return t_buffer;
}

std::string utReadableNumber(double value)
{
    if (!std::isfinite(value))
        return value != value ? "nan" : value > 0 ? "infinity" : "-infinity";
    const double size = std::fabs(value);
    // Digits before the point: 1234.5 has 4, which leaves 2 decimals, and the text becomes 1,234.5
    // after trimming and grouping. From 6 whole digits on there are no decimals, but whole digits
    // are not cut: 1234567 gives 1,234,567.
    const int whole = size >= 1.0 ? static_cast<int>(std::floor(std::log10(size))) + 1 : 0;
    int decimals = std::clamp(6 - whole, 0, 5);
    // Below what five decimals show: one significant digit, as far down as a double reaches.
    if (size > 0.0 && size < 0.000005)
        decimals = std::min(-static_cast<int>(std::floor(std::log10(size))), 330);
    // Room for the extremes: the largest double has 309 whole digits, and the smallest values take
    // at most 330 decimals.
    std::string digits(400, '\0');
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed,
                                       decimals);
    digits.resize(written.ec == std::errc() ? static_cast<size_t>(written.ptr - digits.data()) : 0);
    // Zeros are trimmed only behind a point; without this test 100 would shrink to 1.
    if (const size_t point = digits.find('.'); point != std::string::npos) {
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    if (digits == "-0")
        digits = "0";
    const size_t sign = !digits.empty() && digits[0] == '-' ? 1 : 0;
    size_t end = digits.find('.');
    if (end == std::string::npos)
        end = digits.size();
    // Works from the right, so an insertion does not move the places still to come. Counting from
    // the sign keeps a comma from following it directly: -123456 becomes -123,456.
    for (size_t at = end; at > sign + 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

std::wstring utReadableNumberW(double value)
{
    const std::string text = utReadableNumber(value);
    return std::wstring(text.begin(), text.end());
}

const wchar_t* utFormatLength(double length, bool metric)
{
    return utFormatDouble(length, 0, metric ? utMetricDecimals : utInchDecimals, 1);
}

const wchar_t* utFormatLength(double length)
{
    return utFormatLength(length, GetAppServices().IsJobMetric());
}

std::wstring utFormatSeconds(int seconds)
{
    // Widened first, because the lowest int has no positive counterpart in an int.
    long long s = seconds;
    const bool negative = s < 0;
    if (negative) s = -s;
    char text[40];
    // Hours do not wrap at a day: 90000 seconds give 25:00:00, and -5 gives -00:00:05.
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", negative ? "-" : "", s / 3600, (s / 60) % 60, s % 60);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

bool utScanDouble(const std::string& text, double& value)
{
    size_t i = 0;
    while (i < text.size() && IsSpaceChar(static_cast<wchar_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars takes no sign of its own after ours, which is what "%lf" does too.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return false;
    double v = 0;
    // Reads the longest number at this place and ignores what follows, so 12.5mm gives 12.5. The
    // words inf and nan count as numbers here.
    auto res = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    // On failure value keeps what the caller had in it.
    if (res.ec == std::errc::invalid_argument) return false;
    if (res.ec == std::errc::result_out_of_range) {
        // strtod answers +-HUGE_VAL or a zero here; keep that behaviour.
        std::string part(text.data() + i, res.ptr);
        v = std::strtod(part.c_str(), nullptr);
    }
    value = negative ? -v : v;
    return true;
}

bool utScanDouble(const std::wstring& text, double& value)
{
    return utScanDouble(AsciiNumberPrefix(text), value);
}

double utParseEditDouble(const std::wstring& text, bool* trimmed)
{
    if (trimmed) *trimmed = false;
    size_t first = 0;
    while (first < text.size() && std::iswspace(text[first])) ++first;
    if (first == text.size()) return 0.0;
    size_t last = text.size();
    while (last > first && std::iswspace(text[last - 1])) --last;
    // Tells of blanks at the end only; those at the front are dropped silently.
    if (trimmed && last < text.size()) *trimmed = true;
    const std::wstring t = text.substr(first, last - first);

    // Before the first digit each of these four characters may stand once, and anything else
    // refuses the text. So -.5 is read as -0.5, while --5, abc5 and inf give 0. A leading comma
    // passes this test, but the scan then refuses it.
    bool seen[4] = {false, false, false, false};
    const wchar_t lead[4] = {L'.', L'+', L'-', L','};
    bool digit = false;
    for (wchar_t c : t) {
        if (c >= L'0' && c <= L'9') {
            digit = true;
            break;
        }
        int k = 0;
        while (k < 4 && lead[k] != c) ++k;
        if (k == 4 || seen[k]) return 0.0;
        seen[k] = true;
    }
    if (!digit) return 0.0;
    double v = 0.0;
    return utScanDouble(t, v) ? v : 0.0;
}

int utParseEditInt(const std::wstring& text)
{
    size_t first = 0;
    while (first < text.size() && std::iswspace(text[first])) ++first;
    // Blanks are skipped in the wide text first, since the prefix would end at a blank outside
    // ASCII.
    std::string t = AsciiNumberPrefix(text.substr(first));
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // Read in 64 bits so the range can be tested with the sign applied: -2147483648 is accepted,
    // 2147483648 gives 0. Reading stops at the first non-digit, so 12.7 gives 12.
    long long v = 0;
    auto res = std::from_chars(t.data() + i, t.data() + t.size(), v);
    if (res.ec != std::errc()) return 0;
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int>(v);
}

std::wstring utEditDoubleText(double value, bool metric, int decimals)
{
    if (decimals < 0) decimals = metric ? utMetricDecimals : utInchDecimals;
    // Copied out of the shared buffer at once. With 2 decimals -0.001 arrives here as -0.0 and
    // leaves as 0.0.
    std::wstring text = utFormatDouble(value, 1, decimals, 1);
    // A field never shows "-0.0": a value that rounds to nothing has no sign.
    if (!text.empty() && text[0] == L'-' && text.find_first_not_of(L"-0.,") == std::wstring::npos) text.erase(0, 1);
    return text;
}
