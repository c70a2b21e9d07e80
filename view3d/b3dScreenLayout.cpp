/*
 * Holds a list of monitor rectangles with their union and moves it to and from settings text and
 * archives. Refresh and archive loading clear the list and go through AddMonitor, which keeps the
 * union in step. FromText instead takes the union from the text and appends the monitors directly.
 * The text form goes through SplitAtBars and the small parsers, which report failure by returning
 * false, whereas a wrong archive version throws.
 */
#include "view3d/b3dScreenLayout.h"

#include <cerrno>
#include <cstdint>
#include <cwchar>

#include "platform/CArchive.h"
#include "util/utProfile.h"
#include "view3d/b3dDisplaySource.h"

IMPLEMENT_SERIAL(b3dScreenLayout, CObject, 1)

namespace {

constexpr int kMaxMonitors = 99;

// The parts of the text between the bars; the empty part after the last bar is kept too.
std::vector<std::wstring> SplitAtBars(const std::wstring& text)
{
    // "1|1|" yields three parts, the last one empty, so a text ending in a bar has one part more
    // than its fields.
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find(L'|', start);
        parts.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos)
            return parts;
        start = bar + 1;
    }
}

// Leading whitespace, then a whole number that fits in 32 bits; what follows is not looked at.
bool ParseInt(const wchar_t*& p, int32_t& value)
{
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long long v = std::wcstoll(p, &end, 10);
    if (end == p || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    // Moves on only after success, so the next call carries on behind this number; that is how
    // ParseRect reads "0 0 1920 1080" in four calls.
    p = end;
    return true;
}

bool ParseSingle(const std::wstring& part, int32_t& value)
{
    const wchar_t* p = part.c_str();
    return !part.empty() && ParseInt(p, value);
}

bool ParseRect(const std::wstring& part, b3dRect& rect)
{
    const wchar_t* p = part.c_str();
    // Stops at the first bad number, with the earlier sides already written to rect.
    return ParseInt(p, rect.left) && ParseInt(p, rect.top) && ParseInt(p, rect.right) && ParseInt(p, rect.bottom);
}

void AppendRect(std::wstring& text, const b3dRect& r)
{
    text += std::to_wstring(r.left) + L' ' + std::to_wstring(r.top) + L' ' + std::to_wstring(r.right) + L' ' +
            std::to_wstring(r.bottom) + L'|';
}

}  // namespace

void b3dScreenLayout::Clear()
{
    m_monitors.clear();
    m_union = {};
}

void b3dScreenLayout::AddMonitor(const b3dRect& rect)
{
    m_monitors.push_back(rect);
    m_union = b3dRect::Union(m_union, rect);
}

void b3dScreenLayout::Refresh()
{
    Clear();
    // With no display source installed the layout stays empty.
    if (b3dDisplaySource* source = b3dGetDisplaySource())
        for (const b3dRect& rect : source->GetMonitorRects())
            AddMonitor(rect);
}

bool b3dScreenLayout::IsSameLayout(const b3dScreenLayout& other) const
{
    // The union is not compared. The same monitors listed in another order count as a different
    // layout.
    return m_monitors == other.m_monitors;
}

std::wstring b3dScreenLayout::ToText() const
{
    std::wstring text = L"1|" + std::to_wstring(m_monitors.size()) + L'|';
    AppendRect(text, m_union);
    for (const b3dRect& r : m_monitors)
        AppendRect(text, r);
    return text;
}

bool b3dScreenLayout::FromText(const std::wstring& text)
{
    const std::vector<std::wstring> parts = SplitAtBars(text);
    int32_t version = 0, count = 0;
    if (parts.size() < 3 || !ParseSingle(parts[0], version) || (version != 0 && version != 1))
        return false;
    // An empty layout is written with count 0, which is refused here, so it does not read back.
    if (!ParseSingle(parts[1], count) || count < 1 || count > kMaxMonitors)
        return false;
    // Parsed into a local first, so a malformed union leaves m_union as it was. Once assigned, it
    // stays even if a monitor after it fails.
    b3dRect rect;
    if (!ParseRect(parts[2], rect))
        return false;
    m_union = rect;
    for (int i = 0; i < count; ++i) {
        // The count may promise more rectangles than the text has; the index is checked before the
        // part is touched.
        if (3 + static_cast<size_t>(i) >= parts.size() || !ParseRect(parts[3 + i], rect))
            return false;
        m_monitors.push_back(rect);
    }
    return true;
}

bool b3dScreenLayout::WriteToRegistry(const std::wstring& section, const std::wstring& key) const
{
    if (section.empty() || key.empty())
        return false;
    return utWriteProfileString(section, key, ToText());
}

bool b3dScreenLayout::ReadFromRegistry(const std::wstring& section, const std::wstring& key)
{
    if (section.empty() || key.empty())
        return false;
    return FromText(utGetProfileString(section, key, L""));
}

void b3dScreenLayout::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The union is not stored in the archive, unlike in the text.
        ar << int32_t(1) << static_cast<int32_t>(m_monitors.size());
        for (const b3dRect& r : m_monitors)
            ar << r.left << r.top << r.right << r.bottom;
        return;
    }
    int32_t version = 0, count = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"b3dScreenLayout::Serialize - wrong version");
    ar >> count;
    Clear();
    // A count the stream cannot hold (or a negative one) is refused before anything is kept.
    ar.CheckCount(count < 0 ? UINT64_MAX : static_cast<uint64_t>(count), 16);
    // The 16 bytes checked per monitor are the four 32-bit sides read here; AddMonitor rebuilds
    // the union from them.
    for (int32_t i = 0; i < count; ++i) {
        b3dRect r;
        ar >> r.left >> r.top >> r.right >> r.bottom;
        AddMonitor(r);
    }
}
