#include "import/reader/dxfLongLines.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "util/utStringConv.h"

namespace {

// The part of a line the reader keeps: it trims blanks at both ends and a '\r'.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

bool IsStructuralType(std::string_view type)
{
    for (const char* t : {"SECTION", "ENDSEC", "TABLE", "ENDTAB", "BLOCK", "ENDBLK", "EOF", "SEQEND"})
        if (type == t) return true;
    return false;
}

std::vector<std::string_view> SplitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(pos));
            return lines;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 1;
    }
}

std::wstring LongLineText(std::size_t line)
{
    return L"Line " + std::to_wstring(line) + L" is longer than " + std::to_wstring(dxfLongestLine) + L" characters";
}

std::wstring Widen(std::string_view s)
{
    return utUtf8ToWide(s);
}

}  // namespace

std::vector<std::size_t> dxfFindLongLines(std::string_view bytes)
{
    std::vector<std::size_t> found;
    if (bytes.empty()) return found;
    // Most drawings have no line near the limit: jump from line start to line start a window of
    // the limit at a time, and look line by line only when a window holds no line end.
    const char* const data = bytes.data();
    std::size_t start = 0;
    bool suspect = false;
    while (bytes.size() - start > dxfLongestLine) {
        const void* last = memrchr(data + start, '\n', dxfLongestLine + 1);
        if (!last) {
            suspect = true;
            break;
        }
        start = static_cast<std::size_t>(static_cast<const char*>(last) - data) + 1;
    }
    if (!suspect) return found;
    std::size_t pos = 0, line = 1;
    while (pos <= bytes.size()) {
        const void* hit = std::memchr(data + pos, '\n', bytes.size() - pos);
        const std::size_t end = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : bytes.size();
        // Only a line that could be too long is trimmed.
        if (end - pos > dxfLongestLine && Trimmed(bytes.substr(pos, end - pos)).size() > dxfLongestLine)
            found.push_back(line);
        if (!hit) break;
        pos = end + 1;
        ++line;
    }
    return found;
}

std::optional<std::wstring> dxfScreenLongLines(std::string_view& bytes, bool recover, std::string& mended,
                                               std::vector<dxfAuditReport>& audit)
{
    const std::vector<std::size_t> longLines = dxfFindLongLines(bytes);
    if (longLines.empty()) return std::nullopt;
    if (!recover) return LongLineText(longLines.front()) + L".";

    // Lines go in pairs, a group code and its value; an object runs from a code 0 to the next.
    const std::vector<std::string_view> lines = SplitLines(bytes);
    std::vector<bool> isLong(lines.size(), false);
    for (std::size_t n : longLines) isLong[n - 1] = true;
    auto isObjectStart = [&](std::size_t pair) {
        const std::size_t code = 2 * pair;
        return code < lines.size() && !isLong[code] && Trimmed(lines[code]) == "0";
    };
    const std::size_t pairs = (lines.size() + 1) / 2;
    enum Mark : char { Keep, Emptied, Comment };
    std::vector<Mark> marks(lines.size(), Keep);
    std::set<std::size_t> reported;
    for (std::size_t n : longLines) {
        const std::size_t index = n - 1, pair = index / 2;
        std::size_t start = pair + 1;
        for (std::size_t p = pair + 1; p-- > 0;)
            if (isObjectStart(p)) {
                start = p;
                break;
            }
        const bool loose = start > pair;
        const std::size_t typeLine = 2 * start + 1;
        const std::string_view type =
            loose || typeLine >= lines.size() || isLong[typeLine] ? std::string_view() : Trimmed(lines[typeLine]);
        if (loose || IsStructuralType(type)) {
            marks[index] = Emptied;
            audit.push_back({true, LongLineText(n), Widen(type), L"at most " + std::to_wstring(dxfLongestLine) + L" characters",
                             L""});
            continue;
        }
        if (!reported.insert(start).second) continue;
        std::size_t end = pair + 1;
        while (end < pairs && !isObjectStart(end)) ++end;
        for (std::size_t line = 2 * start; line < std::min(2 * end, lines.size()); ++line) marks[line] = Comment;
        audit.push_back({true, LongLineText(n), Widen(type), L"at most " + std::to_wstring(dxfLongestLine) + L" characters",
                         L"entity dropped"});
    }

    // The object's lines become comment groups rather than vanish, so the line numbers of what
    // follows stay those of the file.
    mended.clear();
    mended.reserve(bytes.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) mended += '\n';
        const bool codeLine = i % 2 == 0;
        if (marks[i] == Keep) mended.append(lines[i]);
        else if (codeLine) mended += "999";
    }
    bytes = mended;
    return std::nullopt;
}
