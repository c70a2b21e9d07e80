/*
 * Keeps one string table for the whole program behind a mutex and answers look-ups by number from
 * it. A look-up copies the shared pointer under the lock and searches after releasing it, so a
 * table replaced meanwhile lives until that search ends. utParseStringTable turns text into a map
 * and installs nothing itself.
 */
#include "util/utStringTable.h"

#include <charconv>
#include <cwchar>
#include <mutex>
#include <string_view>

#include "util/utStringConv.h"

namespace {
std::mutex& SourceMutex()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<const utStringSource>& Source()
{
    static std::shared_ptr<const utStringSource> source;
    return source;
}

// An unlisted escape loses just its backslash, and a backslash that ends the text stays. The pair
// is consumed together, so two backslashes and an n give a backslash and an n, not a line break.
std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char c = text[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

const wchar_t* const utUnknownStringText = L"UNKNOWN STRING REQUESTED";

void utSetStringSource(std::shared_ptr<const utStringSource> source)
{
    std::lock_guard lock(SourceMutex());
    Source() = std::move(source);
}

std::shared_ptr<const utStringSource> utGetStringSource()
{
    std::lock_guard lock(SourceMutex());
    return Source();
}

bool utLoadString(unsigned id, std::wstring& text)
{
    text.clear();
    auto source = utGetStringSource();
    if (source && source->Find(id, text))
        return true;
    text.clear();
    return false;
}

std::wstring utGetString(unsigned id)
{
    std::wstring text;
    utLoadString(id, text);
    return text;
}

std::string utFormatConversions(const std::wstring& format)
{
    std::string out;
    const size_t n = format.size();
    for (size_t i = 0; i < n; ++i) {
        if (format[i] != L'%')
            continue;
        if (++i >= n) {
            out += '%';  // a lone % at the end
            break;
        }
        // i stands on the second % here and the loop steps past it, so "%%d" yields no conversion.
        if (format[i] == L'%')
            continue;
        bool star = false;
        while (i < n && std::wcschr(L"-+ #0", format[i]))
            ++i;
        for (int part = 0; part < 2; ++part) {  // width, then precision
            if (part == 1) {
                if (i >= n || format[i] != L'.')
                    break;
                ++i;
            }
            if (i < n && format[i] == L'*') {
                star = true;
                ++i;
            }
            while (i < n && format[i] >= L'0' && format[i] <= L'9')
                ++i;
        }
        out += '%';
        if (star) {
            out += '*';
            continue;
        }
        while (i < n && std::wcschr(L"hlLqjzt", format[i]))
            out += static_cast<char>(format[i++]);
        // A letter outside ASCII becomes '?', because narrowing could forge a valid one: U+0164
        // cut to a byte is 0x64, 'd'.
        if (i < n)
            out += static_cast<char>(format[i] < 0x80 ? format[i] : L'?');
    }
    return out;
}

bool utLoadFormatString(unsigned id, const char* expected, std::wstring& format)
{
    if (!utLoadString(id, format))
        return false;
    // A null expected asks for a text without conversions.
    if (utFormatConversions(format) == (expected ? expected : ""))
        return true;
    format.clear();
    return false;
}

std::map<unsigned, std::wstring> utParseStringTable(const std::string& utf8, int* badLines)
{
    std::map<unsigned, std::wstring> strings;
    int bad = 0;
    size_t at = 0;
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
        at = 3;
    while (at < utf8.size()) {
        size_t end = utf8.find('\n', at);
        if (end == std::string::npos)
            end = utf8.size();
        std::string_view line(utf8.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        size_t eq = line.find('=');
        unsigned id = 0;
        // Without '=' the range is empty and from_chars fails. A sign, a leading blank or a number
        // too large for unsigned fails as well, and the ptr test rejects "12x=", where parsing
        // stops at the x.
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + (eq == std::string_view::npos ? 0 : eq), id);
        if (eq == std::string_view::npos || eq == 0 || ec != std::errc() || ptr != line.data() + eq) {
            ++bad;
            continue;
        }
        // The text may itself contain '='; a repeated id keeps its last text. Unescaping before
        // the conversion works because no multi-byte UTF-8 sequence contains a backslash byte.
        strings[id] = utUtf8ToWide(Unescape(line.substr(eq + 1)));
    }
    if (badLines)
        *badLines = bad;
    return strings;
}
