/*
 * Funnels the box functions into utMessageBoxOwned, which either notes the box in a list or shows
 * it through the current presenter. The choice hangs on t_held, a pointer of the calling thread
 * that nested utHoldMessages objects set and restore.
 */
#include "util/utMessageBox.h"

#include "util/utAppServices.h"
#include "util/utMessagePresenter.h"
#include "util/utStringTable.h"

namespace {
thread_local std::vector<utHeldMessage>* t_held = nullptr;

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
    // Tested before the splash screen and main window are touched, so a held box reaches neither.
    // The owner is not noted: held boxes are later shown over the main window.
    if (t_held) {
        t_held->push_back({text, style, caption ? std::wstring(caption) : std::wstring()});
        return utDefaultAnswer(style);
    }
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

utHoldMessages::utHoldMessages(std::vector<utHeldMessage>& into) : m_previous(t_held)
{
    // The list must outlive this object.
    t_held = &into;
}

utHoldMessages::~utHoldMessages()
{
    t_held = m_previous;
}

int utDefaultAnswer(unsigned style)
{
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},          {IDOK, IDCANCEL, IDCANCEL},  {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},     {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL},
    };
    // MB_YESNO with MB_DEFBUTTON2 is 0x104: type 4, default 1, hence IDNO.
    const unsigned type = style & MB_TYPEMASK;
    const unsigned def = (style & MB_DEFMASK) >> 8;
    if (type > MB_RETRYCANCEL || def > 2)
        return IDOK;
    return buttons[type][def];
}

void utShowHeldMessages(const std::vector<utHeldMessage>& messages)
{
    // Call this once the hold on this thread has ended; under a hold the boxes would only be
    // listed again.
    for (const utHeldMessage& m : messages)
        utMessageBox(m.text, m.style, m.caption.empty() ? nullptr : m.caption.c_str());
}
