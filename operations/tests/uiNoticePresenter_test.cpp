// The two ways a build meets its person: the window presenter shows every notice and hands each
// question to the person, the quiet one shows only what is told in any case and answers each
// question as a run without a person does, showing no box for it.
#include "operations/uiNoticePresenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"

namespace uiNoticePresenter_test {
namespace {
constexpr unsigned kQuestion = MB_OKCANCEL | MB_USERICON | MB_DEFBUTTON2;

TEST(uiNoticePresenter, TheWindowShowsAndAsksTheQuietOneTellsOnlyWhatMustBeTold)
{
    utScopedStrings strings({{900, L"Nothing selected"}});
    struct Case {
        const uiNoticePresenter& presenter;
        bool person;
        std::vector<std::wstring> shown;  // after a notice, one told in any case and a string id
        int answer;                       // to a question the person answers with Cancel
    };
    const Case cases[] = {
        {uiWindowPresenter(), true, {L"plain", L"always", L"Nothing selected", L"go on?"}, IDCANCEL},
        {uiQuietPresenter(), false, {L"always"}, IDOK},
    };
    for (const Case& c : cases) {
        utScopedMessageResponder responder([](const utMessageRecord&) { return IDCANCEL; });
        EXPECT_EQ(c.presenter.HasPerson(), c.person);
        c.presenter.Tell(L"plain", MB_USERICON);
        c.presenter.Tell(L"always", MB_USERICON, true);
        c.presenter.TellId(900, MB_USERICON);
        EXPECT_EQ(c.presenter.Ask(L"go on?", kQuestion, IDOK), c.answer);
        std::vector<std::wstring> shown;
        for (const utMessageRecord& record : responder.Shown())
            shown.push_back(record.text);
        EXPECT_EQ(shown, c.shown);
        if (c.person) {
            EXPECT_EQ(responder.Shown().back().style, kQuestion);
        }
    }
}
}  // namespace
}  // namespace uiNoticePresenter_test
