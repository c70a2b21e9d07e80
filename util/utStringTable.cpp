#include "util/utStringTable.h"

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
