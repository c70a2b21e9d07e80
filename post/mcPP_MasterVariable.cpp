/*
 * Keeps the current values of post-processor variables and turns them into the text a machine file
 * prints. A numeric variable takes its key, prefix, number format and scale from a bracketed
 * format; SetValue records a change and the text is mostly built later, when it is asked for.
 * GetText hands over the text and clears the change flag, while GetFormattedText leaves the flag
 * standing. A string variable applies its character substitutions and splits its text into lines
 * as soon as it is set. Numbers are printed by a quick integer path, then to_chars, then snprintf
 * in the C locale, whichever first can do the job.
 */
#include "post/mcPP_MasterVariable.h"

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <locale.h>

#include "post/mcPP_VariableTable.h"
#include "util/utStringConv.h"

locale_t mcCLocale()
{
    // Numbers in machine output never take the user's decimal separator.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

namespace {
// x with `precision` decimals, as printf's "%.Nf" prints it, when that can be decided from x
// times 10^N in doubles: below 2^53 and not within the product's rounding error of a halfway
// point (printf rounds the exact binary value, ties to even). Answers the length, or 0 when
// the slow path must decide.
size_t PrintFixedQuickly(double x, int precision, char* out, size_t room)
{
    // With x = 2.346 and precision 2, scaled is about 234.6, the fraction rounds it up to 235, and
    // the digits come out reversed as "53.2" before being turned round to "2.35". With 1.25 and
    // precision 1 the fraction is exactly 0.5, so the answer is 0 and the caller takes the slow
    // path. A printed number has at least one digit, so 0 cannot be mistaken for a length.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (precision < 0 || precision > 9 || room < 48) return 0;
    const double scaled = std::fabs(x) * kPowers[precision];
    // Written as a negated comparison so that NaN is turned away as well.
    if (!(scaled < 9007199254740992.0)) return 0;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // The product is within half an ulp of the exact value; 2^-50 of it is ample room.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50 + 0x1p-60) return 0;
    uint64_t digits = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    char reversed[32];
    size_t n = 0;
    for (int i = 0; i < precision; ++i) {
        reversed[n++] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    if (precision > 0) reversed[n++] = '.';
    // Runs at least once, which gives a value below one its leading zero: 5 with two decimals
    // becomes "0.05".
    do {
        reversed[n++] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    } while (digits > 0);
    size_t length = 0;
    if (std::signbit(x)) out[length++] = '-';
    while (n > 0) out[length++] = reversed[--n];
    return length;
}

// A plain decimal conversion: text without a number reads 0.
double PlainDouble(std::string_view text)
{
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    double value = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return 0.0;
    return value;
}

// NUMBER of a format: flags from "-+ 0#", a width up to 40, then "." or "," and a precision up
// to 15. Anything else would reach printf as a conversion of its own.
bool ValidNumber(std::string_view number)
{
    // A leading 0 is read as a flag here, so "05.2" is the flag 0 with a width of 5.
    size_t i = 0;
    while (i < number.size() && std::string_view("-+ 0#").find(number[i]) != std::string_view::npos) ++i;
    if (i > 5) return false;
    int width = 0, digits = 0;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') {
        width = width * 10 + (number[i] - '0');
        // Stopping at three digits also keeps the sum from overflowing on a long run of digits.
        if (++digits > 2) return false;
        ++i;
    }
    if (width > 40) return false;
    if (i < number.size() && (number[i] == '.' || number[i] == ',')) {
        ++i;
        int precision = 0;
        digits = 0;
        while (i < number.size() && number[i] >= '0' && number[i] <= '9') {
            precision = precision * 10 + (number[i] - '0');
            if (++digits > 2) return false;
            ++i;
        }
        if (precision > 15) return false;
    }
    return i == number.size();
}
}  // namespace

mcPP_MasterVariable::mcPP_MasterVariable(mcPP_VariableTable& table, std::string_view name,
                                         std::string_view key)
    : m_name(name), m_key(key)
{
    // This runs while only the base part of the object exists, so a virtual call made from
    // Register would reach the base version. A numeric variable registers with an empty key, which
    // ParseFormat fills in afterwards.
    table.Register(this);
}

const char* mcPP_MasterVariable::ParseFormat(std::string_view)
{
    // ParseFormat answers an error message, or null when the format was accepted.
    return "Format can not be specified for this variable";
}

mcPP_MasterNumericVariable::mcPP_MasterNumericVariable(mcPP_VariableTable& table,
                                                       std::string_view name, std::string_view format)
    : mcPP_MasterVariable(table, name, {})
{
    m_formatAllowed = true;
    ParseFormat(format);
}

// Reads [key|flag|prefix|number] with an optional |scale before the closing bracket. "[X|C|
// X|1.3|2]" gives the key "X", output on change, the prefix " X", the conversion "%1.3f" and a
// scale of 2. The members are assigned after the last check, so a refused format leaves the
// previous one in force.
const char* mcPP_MasterNumericVariable::ParseFormat(std::string_view format)
{
    if (format.empty() || format.front() != '[') return "Format Error: No opening [";
    if (format.back() != ']') return "Format Error: No closing ]";
    // A lone "[" has already failed the closing test, so the size is at least 2 and the
    // subtraction cannot wrap.
    const std::string_view inner = format.substr(1, format.size() - 2);
    const size_t keyEnd = inner.find('|');
    if (keyEnd == std::string_view::npos) return "Format Error: No | found";
    if (keyEnd == 0) return "Format Error: Invalid name for variable";
    const char flag = keyEnd + 1 < inner.size() ? inner[keyEnd + 1] : '\0';
    if (std::string_view("Aa@Cc#").find(flag) == std::string_view::npos || flag == '\0')
        return "Format Error: Output Always/Changed flag should be A or C";
    if (keyEnd + 2 >= inner.size() || inner[keyEnd + 2] != '|')
        return "Format Error: | does not immediately follow Output Always/Changed flag";
    const size_t prefixStart = keyEnd + 3;
    const size_t prefixEnd = inner.find('|', prefixStart);
    if (prefixEnd == std::string_view::npos) return "Format Error: no | found to terminate prefix";
    std::string_view number = inner.substr(prefixEnd + 1);
    std::string_view scale;
    bool hasScale = false;
    if (const size_t bar = number.find('|'); bar != std::string_view::npos) {
        scale = number.substr(bar + 1);
        number = number.substr(0, bar);
        hasScale = true;
    }
    double scaleValue = 1.0;
    if (hasScale && !scale.empty()) {
        scaleValue = PlainDouble(scale);
        // Zero is refused because Printed and Resolution divide by the scale. PlainDouble also
        // answers 0 for text without a number, so this catches both.
        if (scaleValue == 0.0) return "Format Error: invalid scale factor";
    }
    if (number.empty() || !ValidNumber(number)) return "Format Error: invalid number format";

    std::string conversion = "%";
    bool comma = false;
    // No flags and a width of 0 or 1 (digits up to the point): printed the same as by to_chars.
    int plainPrecision = -1;
    if (const size_t point = number.find_first_of(".,"); number.find_first_of("-+ #") == std::string_view::npos) {
        const std::string_view width = number.substr(0, point);
        if (width.empty() || width == "1" || width == "01" || width == "0") {
            plainPrecision = 6;
            if (point != std::string_view::npos) {
                plainPrecision = 0;
                for (char c : number.substr(point + 1)) plainPrecision = plainPrecision * 10 + (c - '0');
            }
        }
    }
    int precision = 6;  // printf's when the conversion names none
    if (const size_t point = number.find_first_of(".,"); point != std::string_view::npos) {
        precision = 0;
        for (char c : number.substr(point + 1)) precision = precision * 10 + (c - '0');
    }
    for (char c : number) {
        if (c == ',' && !comma) {
            // The comma is only a sign for the output: "1,3" becomes "%1.3f", and Format puts the
            // comma into the finished text.
            comma = true;
            c = '.';
        }
        conversion += c;
    }
    conversion += 'f';

    m_key = inner.substr(0, keyEnd);
    m_alwaysOutput = flag == 'A' || flag == 'a' || flag == '@';
    m_prefix = inner.substr(prefixStart, prefixEnd - prefixStart);
    m_numberFormat = std::move(conversion);
    m_plainPrecision = plainPrecision;
    m_precision = precision;
    m_decimalComma = comma;
    m_scale = scaleValue;
    // Text already built in the old format must be rebuilt at the next request; an empty one waits
    // for its first value.
    m_textStale = !m_text.empty();
    m_textShowsValue = false;
    return nullptr;
}

std::string_view mcPP_MasterNumericVariable::PrintNumber(double x, char (&number)[kTextSize]) const
{
    // Limits the digits before the point; values beyond the limit, infinities included, print as
    // zero.
    if (x > 1e30 || x < -1e30) x = 0.0;
    int n = -1;
    if (m_plainPrecision >= 0 && std::isfinite(x)) {
        // The common form ("1.3"): printed without printf, the same text at a fraction of the
        // cost (a G-code file prints millions of numbers). to_chars prints exactly what printf's
        // %.3f does in the C locale, where the quick way cannot decide the rounding.
        if (const size_t quick = PrintFixedQuickly(x, m_plainPrecision, number, sizeof number); quick > 0) {
            n = static_cast<int>(quick);
        } else {
            const auto [end, error] = std::to_chars(number, number + sizeof number, x, std::chars_format::fixed,
                                                    m_plainPrecision);
            if (error == std::errc()) n = static_cast<int>(end - number);
        }
    }
    if (n < 0) {
        // uselocale switches the calling thread alone, and the previous locale must be put back
        // before leaving.
        const locale_t previous = uselocale(mcCLocale());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        n = std::snprintf(number, sizeof number, m_numberFormat.c_str(), x);
#pragma GCC diagnostic pop
        uselocale(previous);
    }
    if (n < 0) n = 0;
    // snprintf answers the length the full text would have had, which can exceed what was placed
    // in the buffer.
    if (n >= static_cast<int>(sizeof number)) n = sizeof number - 1;
    std::string_view printed(number, static_cast<size_t>(n));
    // A small negative value that rounds to nothing loses its sign: -0.0004 with three decimals
    // prints "0.000" instead of "-0.000".
    if (printed.size() >= 3 && printed.substr(0, 3) == "-0." &&
        printed.find_first_not_of('0', 3) == std::string_view::npos)
        printed.remove_prefix(1);
    return printed;
}

// Rebuilds m_text from the prefix and the scaled value, cut to kTextSize - 1 characters together.
// It does not touch m_changed, so a pending change is still reported.
void mcPP_MasterNumericVariable::Format()
{
    m_textStale = false;
    m_textShowsValue = true;
    char number[kTextSize];
    const std::string_view printed = PrintNumber(m_value * m_scale, number);
    m_text.assign(m_prefix, 0, kTextSize - 1);
    const size_t room = kTextSize - 1 - m_text.size();
    const size_t start = m_text.size();
    m_text.append(printed.substr(0, room));
    // Starts behind the prefix, so a point in the prefix stays a point.
    if (m_decimalComma)
        for (size_t i = start; i < m_text.size(); ++i)
            if (m_text[i] == '.') m_text[i] = ',';
}

// Gives the value a reader of the output would get back, with rounding applied and the scale taken
// out. With three decimals and a scale of 2, 1.0004 prints as "2.001" and reads back as 1.0005.
// PrintNumber still uses a point here, whatever m_decimalComma says, so from_chars can read it.
double mcPP_MasterNumericVariable::Printed(double value) const
{
    char number[kTextSize];
    std::string_view printed = PrintNumber(value * m_scale, number);
    while (!printed.empty() && (printed.front() == ' ' || printed.front() == '+')) printed.remove_prefix(1);
    double read = 0.0;
    if (std::from_chars(printed.data(), printed.data() + printed.size(), read).ec != std::errc())
        return value;  // nothing a reader takes for a number: leave the value as it is
    return read / m_scale;
}

double mcPP_MasterNumericVariable::Resolution() const
{
    // The step of the last printed decimal in unscaled units: three decimals with a scale of 2
    // give 0.0005.
    return std::pow(10.0, -m_precision) / std::fabs(m_scale);
}

void mcPP_MasterNumericVariable::MarkChanged()
{
    // Makes the next GetText report a change even though the value is the same, as when a number
    // has to be printed again.
    m_changed = true;
    Format();
}

void mcPP_MasterNumericVariable::SetValue(double value)
{
    // A change not yet printed stays pending: set twice before printing, a value that ends where
    // it started the second time must still print the first change.
    if (value != m_value) m_changed = true;
    // Bits are compared because 0.0 equals -0.0, which counts as no change for output although the
    // stored value differs. A NaN set again with the same bits differs from itself and raises the
    // flag, yet its text can be reused.
    if (std::bit_cast<uint64_t>(value) != std::bit_cast<uint64_t>(m_value)) m_textShowsValue = false;
    m_value = value;
    // A value equal to the stored one raises no change, but a variable that is output regardless
    // still needs a text to show.
    if (m_alwaysOutput && m_text.empty()) Format();
}

const std::string& mcPP_MasterNumericVariable::GetFormattedText(bool& changed)
{
    changed = m_changed;
    if ((m_changed && !m_textShowsValue) || m_textStale) Format();
    return m_text;
}

std::string_view mcPP_MasterNumericVariable::GetText(bool& changed, int)
{
    changed = m_changed;
    // Formatting waits until here, so a value set many times between two outputs is printed once.
    // It must come before the flag is cleared, since the test reads it.
    if ((m_changed && !m_textShowsValue) || m_textStale) Format();
    m_changed = false;
    return m_text;
}

mcPP_MasterStringVariable::mcPP_MasterStringVariable(mcPP_VariableTable& table,
                                                     std::string_view name, std::string_view key,
                                                     bool multiLine)
    : mcPP_MasterVariable(table, name, key), m_multiLine(multiLine)
{
}

// Keeps the text as given in m_text and puts the substituted form in m_lines, so a later
// substitution can start from the original. The change flag is raised even when the same text is
// set again.
void mcPP_MasterStringVariable::SetText(std::string_view text)
{
    m_lines.clear();
    m_text.assign(text);
    m_hasText = true;
    std::string work(text);
    // The pairs run in order, each over the result of the one before: with "abcd", a becomes b and
    // c becomes d.
    for (size_t i = 0; i + 1 < m_translation.size(); i += 2)
        for (char& c : work)
            if (c == m_translation[i]) c = m_translation[i + 1];
    if (!m_multiLine) {
        m_lines.push_back(std::move(work));
        m_changed = true;
        return;
    }
    size_t start = 0;
    while (start <= work.size()) {
        size_t end = work.find('\n', start);
        if (end == std::string::npos) end = work.size();
        std::string piece = work.substr(start, end - start);
        // The emptiness test comes before the cut at the carriage return: "a\n\nb" gives two
        // lines, while "a\r\n\r\nb" keeps an empty one between them.
        if (!piece.empty()) {
            if (const size_t cr = piece.find('\r'); cr != std::string::npos) piece.resize(cr);
            m_lines.push_back(std::move(piece));
        }
        start = end + 1;
    }
    if (m_lines.empty()) m_lines.emplace_back();
    m_changed = true;
}

void mcPP_MasterStringVariable::SetTextWide(std::wstring_view text)
{
    SetText(utWideToNarrow(text));
}

bool mcPP_MasterStringVariable::SetSubstitution(std::string_view pairs)
{
    if (pairs.size() % 2 != 0) return false;
    m_translation.assign(pairs);
    // The copy keeps SetText from being handed a view of the very string it assigns to.
    if (!pairs.empty() && m_hasText) SetText(std::string(m_text));
    return true;
}

std::string_view mcPP_MasterStringVariable::GetText(bool& changed, int line)
{
    // An index outside the lines answers an empty text and leaves both changed and the pending
    // flag alone, so the caller must have set changed beforehand.
    if (line < 0 || line >= static_cast<int>(m_lines.size())) return {};
    changed = m_changed;
    m_changed = false;
    return m_lines[static_cast<size_t>(line)];
}
