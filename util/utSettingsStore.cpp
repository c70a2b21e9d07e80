/*
 * Keeps texts under keys such as "/Section/Entry" either in a plain map that can change or in a
 * map filled once from a settings file. The file reader does its parsing in the constructor: it
 * decodes the bytes, walks the lines and carries the current group from a header down to the
 * entries below it. Helpers undo escapes and build the group prefix. The reader lower-cases both
 * stored and requested keys so that they meet; the plain map compares keys exactly.
 */
#include "util/utSettingsStore.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "util/utFilePaths.h"
#include "util/utStringConv.h"

std::optional<std::wstring> utMemorySettingsStore::Read(const std::wstring& key)
{
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

bool utMemorySettingsStore::Write(const std::wstring& key, const std::wstring& text)
{
    m_values[key] = text;
    return true;
}

bool utMemorySettingsStore::Remove(const std::wstring& key)
{
    m_values.erase(key);
    return true;
}

namespace {
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f' || c == L'\r' || c == L'\n';
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// A name as written: a backslash takes the next character as it stands.
std::wstring NameOf(const std::wstring& text)
{
    std::wstring name;
    for (size_t i = 0; i < text.size(); ++i) {
        // The increment steps onto the escaped character, so "a\=b" gives "a=b"; a lone backslash
        // at the end is dropped.
        if (text[i] == L'\\' && ++i == text.size())
            break;
        name += text[i];
    }
    return name;
}

// A value as written: quoted when it keeps leading blanks or starts with a quote; backslash escapes.
std::wstring ValueOf(const std::wstring& text)
{
    std::wstring value;
    size_t i = 0;
    const bool quoted = !text.empty() && text[0] == L'"';
    if (quoted)
        ++i;
    for (; i < text.size(); ++i) {
        if (text[i] == L'\\') {
            if (++i == text.size())
                break;
            switch (text[i]) {
            case L'n': value += L'\n'; break;
            case L'r': value += L'\r'; break;
            case L't': value += L'\t'; break;
            case L'\\': value += L'\\'; break;
            case L'"': value += L'"'; break;
            default: break;  // an unknown escape gives nothing, as the writer's toolkit reads it
            }
        } else if (text[i] != L'"' || !quoted) {
            value += text[i];
        }
        // else: a quote inside or closing a quoted value is dropped.
    }
    return value;
}

// The group a "[...]" line opens, as the absolute key prefix "/A/B/" ("." parts dropped, ".."
// climbing), or nothing when the line has no closing bracket.
std::optional<std::wstring> GroupOf(const std::wstring& line, size_t open)
{
    size_t end = open + 1;
    // An escaped bracket does not close the header. A trailing backslash can push end one past the
    // size, hence the >= below.
    for (; end < line.size() && line[end] != L']'; ++end)
        if (line[end] == L'\\')
            ++end;
    if (end >= line.size())
        return std::nullopt;
    const std::wstring path = NameOf(line.substr(open + 1, end - open - 1));
    std::vector<std::wstring> parts;
    size_t start = 0;
    // With <=, a path that is empty or ends in a slash gets one last empty part, which is ignored.
    // "A/./B/../C" becomes "/A/C/", and ".." at the root changes nothing.
    while (start <= path.size()) {
        size_t slash = path.find(L'/', start);
        if (slash == std::wstring::npos)
            slash = path.size();
        const std::wstring part = path.substr(start, slash - start);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::wstring group = L"/";
    for (const std::wstring& part : parts)
        group += part + L"/";
    return group;
}
}  // namespace

utSettingsFileReader::utSettingsFileReader(const std::wstring& path)
{
    std::error_code failed;
    const std::filesystem::path file = utFsPath(path);
    if (path.empty() || !std::filesystem::exists(file, failed))
        return;
    // Set before the attempts, so each early return below reports Unreadable; the returns above
    // leave Missing.
    m_state = State::Unreadable;
    if (!std::filesystem::is_regular_file(file, failed))
        return;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf()) || in.bad())
        return;
    std::string raw = bytes.str();
    // Left in place, the byte order mark would hide a first-line header or become part of the
    // first name.
    if (raw.starts_with("\xEF\xBB\xBF"))
        raw.erase(0, 3);
    // UTF-8 as the settings are written; a file that is not read as Latin-1, as the toolkit does.
    std::wstring text = utUtf8ToWide(raw);
    // An invalid sequence turns into U+FFFD, which encodes to other bytes, so a failed round trip
    // shows the text is not UTF-8. A single such byte switches the whole file to Latin-1.
    if (utWideToUtf8(text) != raw) {
        text.assign(raw.size(), L'\0');
        std::transform(raw.begin(), raw.end(), text.begin(), [](char c) {
            return static_cast<wchar_t>(static_cast<unsigned char>(c));
        });
    }
    m_state = State::Read;

    std::wstring group = L"/";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        // CR LF counts as one line end, a lone CR or LF as one too. On an unterminated last line
        // start passes the size and ends the loop.
        start = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);

        size_t first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        if (first == line.size() || line[first] == L';' || line[first] == L'#')
            continue;
        if (line[first] == L'[') {
            // A header without its closing bracket leaves the previous group in force.
            if (const std::optional<std::wstring> opened = GroupOf(line, first))
                group = *opened;
            continue;
        }
        // The first unescaped '=' splits the line: "a\=b=c=d" gives the name "a=b" and the value
        // "c=d".
        size_t equals = first;
        for (; equals < line.size() && line[equals] != L'='; ++equals)
            if (line[equals] == L'\\')
                ++equals;
        if (equals >= line.size())
            continue;  // no '=': not an entry
        size_t nameEnd = equals;
        while (nameEnd > first && IsBlank(line[nameEnd - 1]))
            --nameEnd;
        // Only leading blanks are skipped; trailing ones stay in the value.
        size_t valueStart = equals + 1;
        while (valueStart < line.size() && IsBlank(line[valueStart]))
            ++valueStart;
        const std::wstring name = NameOf(line.substr(first, nameEnd - first));
        if (name.empty())
            continue;
        // Under "[Mill/Tool]", the line "Speed = 10" is stored as "/mill/tool/speed" with the text
        // "10".
        m_values[Lower(group + name)] = ValueOf(line.substr(valueStart));
    }
}

std::optional<std::wstring> utSettingsFileReader::Read(const std::wstring& key)
{
    auto it = m_values.find(Lower(key));
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

bool utSettingsFileReader::Write(const std::wstring&, const std::wstring&)
{
    return false;
}

bool utSettingsFileReader::Remove(const std::wstring&)
{
    return false;
}
