// Controllers that an edit control's dispatcher holds and hands its events to. The calculator
// (CFL_Calc) is one; the dispatcher picks a controller by its kind.
#pragma once
#include <string>

// The text of the edit control a controller works on. The calculating edit box implements it, and
// tests drive the controllers with a plain object.
class FLtextControl {
public:
    virtual ~FLtextControl() = default;
    virtual std::wstring GetWindowText() const = 0;
    virtual void SetWindowText(const std::wstring& text) = 0;
};

class FLbase_Controller {
public:
    explicit FLbase_Controller(int kind = 0) : m_kind(kind) {}
    // Event 0 goes to OnDefault; the base ignores every other event.
    virtual void OnEvent(int event, FLtextControl* control);
    virtual ~FLbase_Controller() = default;
    virtual void OnDefault(FLtextControl* control);

    int m_kind;
};
