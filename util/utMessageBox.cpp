#include "util/utMessageBox.h"

#include "util/utAppServices.h"
#include "util/utMessagePresenter.h"
#include "util/utStringTable.h"

namespace {
std::wstring IdText(unsigned id)
{
    std::wstring text;
    if (!utLoadString(id, text))
        text = utUnknownStringText;
    return text;
}
}  // namespace

int utMessageBox(const std::wstring& text, unsigned style, const wchar_t* caption)
{
    return utMessageBoxOwned(nullptr, text, style, caption);
}

int utMessageBoxOwned(utWindowHandle* owner, const std::wstring& text, unsigned style,
                      const wchar_t* caption)
{
    HideSplashScreen();
    std::wstring title = caption ? std::wstring(caption) : GetApplicationTitle();
    if (!owner)
        owner = GetMainWindowHandle();
    return utGetMessagePresenter().Show(owner, text, title, style);
}

int utMessageBoxId(unsigned id, unsigned style)
{
    return utMessageBoxOwned(nullptr, IdText(id), style, nullptr);
}

int utMessageBoxIdOwned(utWindowHandle* owner, unsigned id, unsigned style)
{
    return utMessageBoxOwned(owner, IdText(id), style, nullptr);
}
