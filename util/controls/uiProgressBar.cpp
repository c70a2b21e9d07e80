/*
 * Passes each call on to the status bar control it owns, which keeps the percentage, text and
 * cancel state. Should there be no control, the answers let the work go on: true from a step,
 * false when asked about a cancel.
 */
#include "util/controls/uiProgressBar.h"

uiProgressBar::uiProgressBar(const std::wstring& text, bool showCancel, bool busy)
    : m_working(nullptr, nullptr), m_busy(busy ? 1 : 0), m_cancel(showCancel ? 1 : 0)
{
    // The working flag is a member, so it is already set up when the control is created here.
    if (busy)
        m_control = std::make_unique<CSkinProgress>(text, showCancel, true, 5000);
    else
        m_control = std::make_unique<CSkinProgress>(text, 100, 1, showCancel);
}

uiProgressBar::~uiProgressBar()
{
    m_control.reset();  // the bar goes before the working state ends
}

bool uiProgressBar::SetPercent(int percent)
{
    return m_control ? m_control->SetPercent(percent) : true;
}

void uiProgressBar::ShowPercent(int percent)
{
    if (m_control)
        m_control->ShowPercent(percent);
}

bool uiProgressBar::Update()
{
    return m_control ? m_control->Update() : true;
}

bool uiProgressBar::IsCancelled()
{
    return m_control ? m_control->IsCancelled() : false;
}

bool uiProgressBar::DropCancel()
{
    return m_control ? m_control->DropCancel() : false;
}

bool uiProgressBar::SetText(const std::wstring& text, bool redraw)
{
    return m_control ? m_control->SetText(text, redraw) : true;
}

uiProgressBar* CreateProgressBar(const std::wstring& text, bool showCancel)
{
    return new uiProgressBar(text, showCancel, false);
}
