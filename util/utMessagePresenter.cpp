/*
 * Decides which presenter a box goes to and supplies the headless one. The lookup tries the
 * calling thread's presenter, then the program-wide one, then a built-in default, so there is
 * always a target. The scoped classes swap one of the two pointers and put the old one back, so
 * scopes of one kind must end in reverse order.
 */
#include "util/utMessagePresenter.h"

#include <atomic>

#include "util/utMessageBox.h"

namespace {
utHeadlessMessagePresenter& DefaultPresenter()
{
    static utHeadlessMessagePresenter presenter;
    return presenter;
}
// Only the pointer is atomic; an installed presenter must outlive any call that may have fetched
// it.
std::atomic<utMessagePresenter*> g_presenter{nullptr};
thread_local utMessagePresenter* t_presenter = nullptr;
}  // namespace

utMessagePresenter* utSetMessagePresenter(utMessagePresenter* presenter)
{
    utMessagePresenter* previous = g_presenter.exchange(presenter);
    // A caller gets the default's address instead of null, so the answer can be installed again as
    // it is.
    return previous ? previous : &DefaultPresenter();
}

utMessagePresenter& utGetMessagePresenter()
{
    if (t_presenter)
        return *t_presenter;
    utMessagePresenter* p = g_presenter.load();
    return p ? *p : DefaultPresenter();
}

int utDefaultMessageAnswer(unsigned style)
{
    static const int buttons[6][3] = {
        {IDOK, IDOK, IDOK},             // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},     // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},            // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},  // MB_RETRYCANCEL
    };
    unsigned kind = style & MB_TYPEMASK;
    if (kind > 5)
        kind = 0;
    // Each part falls back by itself: MB_YESNO with a default field of 3 still answers from its
    // own row, IDYES.
    unsigned def = (style & MB_DEFMASK) >> 8;
    if (def > 2)
        def = 0;
    return buttons[kind][def];
}

int utHeadlessMessagePresenter::Show(utWindowHandle* owner, const std::wstring& text,
                                     const std::wstring& caption, unsigned style)
{
    utMessageRecord record{text, caption, style, owner, 0};
    Responder responder;
    {
        std::lock_guard lock(m_mutex);
        responder = m_responder;
    }
    // The responder runs without the lock held: it may itself ask for a box.
    record.answer = responder ? responder(record) : utDefaultMessageAnswer(style);
    // Recorded after the answer is known, so a box asked for inside the responder stands before
    // this one.
    std::lock_guard lock(m_mutex);
    m_shown.push_back(record);
    return record.answer;
}

void utHeadlessMessagePresenter::SetResponder(Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

std::vector<utMessageRecord> utHeadlessMessagePresenter::Shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

void utHeadlessMessagePresenter::Clear()
{
    std::lock_guard lock(m_mutex);
    m_shown.clear();
}

utScopedMessageResponder::utScopedMessageResponder(Responder responder)
{
    // Set before installing, so that no box arrives while the responder is still missing.
    SetResponder(std::move(responder));
    m_previous = utSetMessagePresenter(this);
}

utScopedMessageResponder::~utScopedMessageResponder()
{
    utSetMessagePresenter(m_previous);
}

utScopedThreadMessagePresenter::utScopedThreadMessagePresenter(utMessagePresenter* presenter)
    : m_previous(t_presenter)
{
    t_presenter = presenter;
}

utScopedThreadMessagePresenter::~utScopedThreadMessagePresenter()
{
    t_presenter = m_previous;
}
