// How a build meets the person who asked for it, as the caller chooses: the window presenter shows
// every notice and asks every question in a message box (a form's Calculate); the quiet presenter
// runs without a person (Recalculate, the sample job, the benchmarks): it holds back every notice
// but those that must be told in any case and answers each question as a run without a person does.
// What else a build does differently with a person there (removing the toolpath it could not
// rebuild, owning the progress bar, telling why nothing was made) it asks HasPerson.
#pragma once
#include <string>

class uiNoticePresenter {
public:
    virtual ~uiNoticePresenter() = default;

    // Whether a person follows the build and answers its questions.
    virtual bool HasPerson() const = 0;
    // A notice in a box of style; always: told even without a person.
    virtual void Tell(const std::wstring& text, unsigned style, bool always = false) const = 0;
    // The notice of string id (never told without a person).
    virtual void TellId(unsigned id, unsigned style) const = 0;
    // A question in a box of style: the person's answer, or unattended (the answer a run without a
    // person takes) when there is none.
    virtual int Ask(const std::wstring& text, unsigned style, int unattended) const = 0;
};

// Every notice shown, every question asked, through utMessageBox.
class uiWindowNotices : public uiNoticePresenter {
public:
    bool HasPerson() const override { return true; }
    void Tell(const std::wstring& text, unsigned style, bool always = false) const override;
    void TellId(unsigned id, unsigned style) const override;
    int Ask(const std::wstring& text, unsigned style, int unattended) const override;
};

// Only the notices told in any case shown; every question answered unattended.
class uiQuietNotices : public uiNoticePresenter {
public:
    bool HasPerson() const override { return false; }
    void Tell(const std::wstring& text, unsigned style, bool always = false) const override;
    void TellId(unsigned, unsigned) const override {}
    int Ask(const std::wstring& text, unsigned style, int unattended) const override;
};

// One of each for the whole program (they keep no state).
const uiNoticePresenter& uiWindowPresenter();
const uiNoticePresenter& uiQuietPresenter();
