/*
 * Passes notices and questions on to message boxes or holds them back, depending on the presenter
 * the caller picked. The quiet presenter opens a box only for a notice marked always, and returns
 * the caller's unattended answer to a question at once.
 */
#include "operations/uiNoticePresenter.h"

#include "util/utMessageBox.h"

void uiWindowNotices::Tell(const std::wstring& text, unsigned style, bool) const
{
    utMessageBox(text, style);
}

void uiWindowNotices::TellId(unsigned id, unsigned style) const
{
    utMessageBoxId(id, style);
}

int uiWindowNotices::Ask(const std::wstring& text, unsigned style, int) const
{
    return utMessageBox(text, style);
}

void uiQuietNotices::Tell(const std::wstring& text, unsigned style, bool always) const
{
    if (always)
        utMessageBox(text, style);
}

int uiQuietNotices::Ask(const std::wstring&, unsigned, int unattended) const
{
    return unattended;
}

const uiNoticePresenter& uiWindowPresenter()
{
    static const uiWindowNotices presenter;
    return presenter;
}

const uiNoticePresenter& uiQuietPresenter()
{
    static const uiQuietNotices presenter;
    return presenter;
}
