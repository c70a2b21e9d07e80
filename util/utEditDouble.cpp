#include "util/utEditDouble.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "util/utNumberFormat.h"
#include "util/utStringTable.h"

namespace {
// The reasons' texts in the string table, with the English each falls back on.
constexpr unsigned IdsTypeNumber = 1200;       // "%ls: type a number."
constexpr unsigned IdsNotANumber = 1201;       // "%ls: \"%ls\" is not a number."
constexpr unsigned IdsCalculation = 1202;      // "%ls: \"%ls\" is a calculation. Type = at its end to work it out."
constexpr unsigned IdsAbove = 1203;            // "%ls must be above %ls." (the bound with its unit)
constexpr unsigned IdsAtLeast = 1204;          // "%ls must be at least %ls."
constexpr unsigned IdsBelow = 1205;            // "%ls must be below %ls."
constexpr unsigned IdsAtMost = 1206;           // "%ls must be at most %ls."
constexpr unsigned IdsTheNumber = 1207;        // "The number"
constexpr unsigned IdsNotWhole = 1208;         // "%ls: \"%ls\" is not a whole number."
constexpr unsigned IdsNotZero = 1209;          // "%ls cannot be 0."

constexpr double kInchesPerMm = 1.0 / 25.4;

// The longest piece of a typed text a reason quotes.
constexpr size_t kQuotedChars = 24;

template <typename... Args>
std::wstring Reason(unsigned id, const char* conversions, const wchar_t* fallback, Args... args)
{
    std::wstring format;
    if (!utLoadFormatString(id, conversions, format))
        format = fallback;
    size_t room = format.size() + 1;
    for (const wchar_t* arg : {args...})
        room += std::wcslen(arg);
    std::vector<wchar_t> buffer(room);
    const int n = std::swprintf(buffer.data(), buffer.size(), format.c_str(), args...);
    return n < 0 ? std::wstring() : std::wstring(buffer.data(), static_cast<size_t>(n));
}

std::wstring NameOf(const utNumberRange& range)
{
    if (!range.name.empty())
        return range.name;
    std::wstring name = utGetString(IdsTheNumber);
    return name.empty() ? L"The number" : name;
}

std::wstring Quoted(const std::wstring& text)
{
    return text.size() <= kQuotedChars ? text : text.substr(0, kQuotedChars) + L"...";
}

// A bound as a person reads it in a message: the field's decimals, the thousands grouped as the
// program's messages group them ("at most 100,000 mm", not "100000 mm").
std::wstring BoundText(double bound, const utNumberRange& range)
{
    std::wstring text = utFormatDouble(bound, 1, range.decimals, 0);
    if (text == L"-0")
        text = L"0";
    const size_t sign = !text.empty() && text[0] == L'-' ? 1 : 0;
    for (size_t at = std::min(text.find(L'.'), text.size()); at > sign + 3; at -= 3)
        text.insert(at - 3, 1, L',');
    return range.unit.empty() ? text : text + L" " + range.unit;
}

// The characters the calculator works with (its constants and job letters included), besides
// digits and blanks: a text of these that is not a plain number is a calculation still to be
// worked out.
bool IsCalculatorChar(wchar_t c)
{
    return std::wcschr(L"+-*/^!().,'\"=PpMmIiWwHhTtXxYyZz", c) != nullptr || (c >= L'0' && c <= L'9') ||
           c == L' ';
}

// A plain number: [sign] digits [point digits] [exponent], the point a '.' or a ','; at least
// one digit before or after the point. False when the text is anything else.
bool ParsePlain(const std::wstring& t, double& value)
{
    size_t i = 0;
    std::string ascii;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-'))
        ascii += static_cast<char>(t[i++]);
    size_t digits = 0;
    while (i < t.size() && std::iswdigit(t[i]))
        ascii += static_cast<char>(t[i++]), ++digits;
    if (i < t.size() && (t[i] == L'.' || t[i] == L',')) {
        ascii += '.';
        ++i;
        while (i < t.size() && std::iswdigit(t[i]))
            ascii += static_cast<char>(t[i++]), ++digits;
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == L'e' || t[i] == L'E')) {
        ascii += 'e';
        ++i;
        if (i < t.size() && (t[i] == L'+' || t[i] == L'-'))
            ascii += static_cast<char>(t[i++]);
        size_t exponent = 0;
        while (i < t.size() && std::iswdigit(t[i]))
            ascii += static_cast<char>(t[i++]), ++exponent;
        if (exponent == 0)
            return false;
    }
    if (i != t.size())
        return false;
    double v = 0.0;
    if (!utScanDouble(ascii, v))
        return false;
    value = v == 0.0 ? 0.0 : v;  // "-0" is 0
    return true;
}

utNumberRange Lengths(const std::wstring& name, bool metric, double mm)
{
    utNumberRange r;
    r.name = name;
    r.unit = utGetString(metric ? 125 : 126);
    if (r.unit.empty())
        r.unit = metric ? L"mm" : L"inches";
    r.high = metric ? mm : std::floor(mm * kInchesPerMm);
    r.low = -r.high;
    r.decimals = metric ? utMetricDecimals : utInchDecimals;
    return r;
}
}  // namespace

utNumberRange utNumberRange::Size(const std::wstring& name, bool metric, bool zeroTaken)
{
    utNumberRange r = Lengths(name, metric, utLargestSizeMm);
    r.low = 0.0;
    r.lowOpen = !zeroTaken;
    return r;
}

utNumberRange utNumberRange::Position(const std::wstring& name, bool metric)
{
    return Lengths(name, metric, utLargestPositionMm);
}

utNumberRange utNumberRange::SignedSize(const std::wstring& name, bool metric)
{
    return Lengths(name, metric, utLargestSizeMm);
}

utNumberRange utNumberRange::Depth(const std::wstring& name, bool metric)
{
    utNumberRange r = Lengths(name, metric, utLargestSizeMm);
    r.zeroRefused = true;
    return r;
}

utNumberRange utNumberRange::Angle(const std::wstring& name)
{
    utNumberRange r;
    r.name = name;
    r.low = -360.0;
    r.high = 360.0;
    r.decimals = 3;
    return r;
}

utNumberRange utNumberRange::Any(const std::wstring& name)
{
    utNumberRange r;
    r.name = name;
    return r;
}

utEditNumber utReadEditNumber(const std::wstring& text, const utNumberRange& range)
{
    utEditNumber out;
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    const std::wstring t = text.substr(first, last - first);
    const std::wstring name = NameOf(range);
    if (t.empty()) {
        if (range.emptyTaken)
            return out;
        out.refusal = utNumberRefusal::Empty;
        out.reason = Reason(IdsTypeNumber, "%ls", L"%ls: type a number.", name.c_str());
        return out;
    }
    // A sign or a point alone is a number begun, not yet typed.
    if (t.find_first_not_of(L"+-.,") == std::wstring::npos && t.size() <= 2) {
        out.refusal = utNumberRefusal::Empty;
        out.reason = Reason(IdsTypeNumber, "%ls", L"%ls: type a number.", name.c_str());
        return out;
    }
    double v = 0.0;
    if (!ParsePlain(t, v)) {
        out.value = utParseEditDouble(t);
        bool calculation = false;
        for (wchar_t c : t) {
            if (!IsCalculatorChar(c)) {
                calculation = false;
                break;
            }
            if (!std::iswdigit(c) && c != L' ' && c != L'.' && c != L',')
                calculation = true;
        }
        const std::wstring quoted = Quoted(t);
        out.refusal = calculation ? utNumberRefusal::Calculation : utNumberRefusal::NotANumber;
        out.reason = calculation ? Reason(IdsCalculation, "%ls%ls",
                                          L"%ls: \"%ls\" is a calculation. Type = at its end to work it out.",
                                          name.c_str(), quoted.c_str())
                                 : Reason(IdsNotANumber, "%ls%ls", L"%ls: \"%ls\" is not a number.", name.c_str(),
                                          quoted.c_str());
        return out;
    }
    out.value = v;
    if (range.whole && std::isfinite(v) && v != std::floor(v)) {
        out.refusal = utNumberRefusal::NotANumber;
        out.reason = Reason(IdsNotWhole, "%ls%ls", L"%ls: \"%ls\" is not a whole number.", name.c_str(),
                            Quoted(t).c_str());
        return out;
    }
    if (range.zeroRefused && v == 0.0) {
        out.refusal = utNumberRefusal::TooLow;
        out.reason = Reason(IdsNotZero, "%ls", L"%ls cannot be 0.", name.c_str());
        return out;
    }
    const bool tooLow = std::isnan(v) || (range.lowOpen ? !(v > range.low) : !(v >= range.low));
    const bool tooHigh = !std::isnan(v) && (range.highOpen ? !(v < range.high) : !(v <= range.high));
    if (tooLow) {
        out.refusal = utNumberRefusal::TooLow;
        if (range.lowReasonId != 0 && !(out.reason = utGetString(range.lowReasonId)).empty())
            return out;
        const std::wstring bound = BoundText(range.low, range);
        out.reason = range.lowOpen ? Reason(IdsAbove, "%ls%ls", L"%ls must be above %ls.", name.c_str(), bound.c_str())
                                   : Reason(IdsAtLeast, "%ls%ls", L"%ls must be at least %ls.", name.c_str(),
                                            bound.c_str());
    } else if (tooHigh) {
        out.refusal = utNumberRefusal::TooHigh;
        const std::wstring bound = BoundText(range.high, range);
        out.reason = range.highOpen ? Reason(IdsBelow, "%ls%ls", L"%ls must be below %ls.", name.c_str(), bound.c_str())
                                    : Reason(IdsAtMost, "%ls%ls", L"%ls must be at most %ls.", name.c_str(),
                                             bound.c_str());
    }
    return out;
}
