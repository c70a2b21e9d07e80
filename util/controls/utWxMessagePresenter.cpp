#include "util/controls/utWxMessagePresenter.h"

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <future>
#include <memory>

#include "util/controls/utMessageDialog.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utMessageBox.h"

namespace {
int ShowHere(wxWindow* owner, const std::wstring& text, const std::wstring& caption, unsigned style)
{
    // Without an owner the dialog itself finds the active window to stay in front of.
    if (owner && !owner->IsShown())
        owner = nullptr;
    if (style & MB_ICONMASK & ~MB_USERICON)
        wxBell();
    utMessageDialog box(owner, text, caption, style);
    return box.ShowAndAnswer();
}
}  // namespace

int utWxMessagePresenter::Show(utWindowHandle* handle, const std::wstring& text, const std::wstring& caption,
                               unsigned style)
{
    if (!wxTheApp)
        return utDefaultMessageAnswer(style);
    wxWindow* owner = utWindowOf(handle);
    if (wxThread::IsMain())
        return ShowHere(owner, text, caption, style);
    // GTK takes GUI calls on the main thread only: hand the box over and wait for its answer.
    // Nothing is locked while waiting, so the main thread can never be blocked by this thread.
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    wxTheApp->CallAfter([=] { answer->set_value(ShowHere(owner, text, caption, style)); });
    return result.get();
}

utMessagePresenter* utInstallWxMessagePresenter()
{
    static utWxMessagePresenter presenter;
    return utSetMessagePresenter(&presenter);
}
