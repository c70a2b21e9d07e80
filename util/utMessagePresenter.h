// The one place a message box is shown. utMessageBox and its companions prepare the box (text,
// caption, owner, closing the splash window) and hand it to the installed presenter: the
// window presenter of the desktop program, or a headless one that records every box and answers
// it without a window (the default, and what tests install to check texts).
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "util/utWindowHandle.h"

class utMessagePresenter {
public:
    virtual ~utMessagePresenter() = default;
    // Shows the box modally over owner (none: no owner) and answers the id of the button
    // pressed (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No). May be called from any
    // thread.
    virtual int Show(utWindowHandle* owner, const std::wstring& text, const std::wstring& caption,
                     unsigned style) = 0;
};

// Installs presenter (not owned) and answers the one it replaces; null puts back the default
// headless presenter.
utMessagePresenter* utSetMessagePresenter(utMessagePresenter* presenter);
utMessagePresenter& utGetMessagePresenter();

// Sends the boxes asked for on the calling thread only to presenter (not owned) for its
// lifetime, whatever presenter the program has installed. A worker thread that must not wait for
// the user-interface thread collects its messages this way and hands them over later.
class utScopedThreadMessagePresenter {
public:
    explicit utScopedThreadMessagePresenter(utMessagePresenter* presenter);
    ~utScopedThreadMessagePresenter();
    utScopedThreadMessagePresenter(const utScopedThreadMessagePresenter&) = delete;
    utScopedThreadMessagePresenter& operator=(const utScopedThreadMessagePresenter&) = delete;

private:
    utMessagePresenter* m_previous;
};

// The id of the button a box of this style has as its default (what Enter would press).
int utDefaultMessageAnswer(unsigned style);

struct utMessageRecord {
    std::wstring text;
    std::wstring caption;
    unsigned style = 0;
    utWindowHandle* owner = nullptr;
    int answer = 0;
};

// Records every box; answers through the responder when one is set, else with the box's default
// button.
class utHeadlessMessagePresenter : public utMessagePresenter {
public:
    using Responder = std::function<int(const utMessageRecord&)>;

    int Show(utWindowHandle* owner, const std::wstring& text, const std::wstring& caption,
             unsigned style) override;

    void SetResponder(Responder responder);
    std::vector<utMessageRecord> Shown() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    Responder m_responder;
    std::vector<utMessageRecord> m_shown;
};

// For tests: installs itself for its lifetime and puts back the previous presenter after.
class utScopedMessageResponder : public utHeadlessMessagePresenter {
public:
    explicit utScopedMessageResponder(Responder responder = {});
    ~utScopedMessageResponder() override;
    utScopedMessageResponder(const utScopedMessageResponder&) = delete;
    utScopedMessageResponder& operator=(const utScopedMessageResponder&) = delete;

private:
    utMessagePresenter* m_previous;
};
