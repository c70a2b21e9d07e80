#include "util/utStringTable.h"

#include <cwchar>
#include <mutex>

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
        if (i < n)
            out += static_cast<char>(format[i] < 0x80 ? format[i] : L'?');
    }
    return out;
}

bool utLoadFormatString(unsigned id, const char* expected, std::wstring& format)
{
    if (!utLoadString(id, format))
        return false;
    if (utFormatConversions(format) == (expected ? expected : ""))
        return true;
    format.clear();
    return false;
}
