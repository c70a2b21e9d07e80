/*
 * Exercises the path of a message box from the call, through caption and string lookup, to a
 * scoped responder that records it and supplies the answer instead of a user. A responder acts for
 * the length of its scope, so each test makes its own before the first box and reads Shown()
 * afterwards. Boxes raised on a worker either reach the same responder or are held in a vector and
 * shown later. The format string check is tested here too, as it guards texts taken from the same
 * string table.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utStringTable.h"
#include "util/tests/utTestStrings.h"


TEST(utMessageBox, CaptionIsTheApplicationTitleUnlessGiven)
{
    utScopedMessageResponder responder;
    utMessageBox(L"Plain", MB_OK);
    utMessageBox(L"Own caption", MB_OK, L"Tool Database");
    auto shown = responder.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, L"Plain");
    EXPECT_EQ(shown[0].caption, L"Zentu");
    EXPECT_EQ(shown[0].owner, nullptr);  // no main window yet
    EXPECT_EQ(shown[1].caption, L"Tool Database");
}

TEST(utMessageBox, StringIdsComeFromTheLoadedTable)
{
    utScopedStrings strings({{103, L"There are no vectors to offset."}});
    utScopedMessageResponder responder;
    utMessageBoxId(103, 0x80);
    // Id 99999 is not in the table, yet a box still appears, with a fixed text and the caller's
    // style.
    utMessageBoxId(99999, 0x80);
    auto shown = responder.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, L"There are no vectors to offset.");
    EXPECT_EQ(shown[1].text, L"UNKNOWN STRING REQUESTED");
    EXPECT_EQ(shown[1].caption, L"Zentu");
    EXPECT_EQ(shown[1].style, 0x80u);
}

TEST(utMessageBox, WithoutAnyTableEveryIdIsUnknown)
{
    utScopedMessageResponder responder;
    utMessageBoxId(125, MB_OK);
    EXPECT_EQ(responder.Shown().at(0).text, L"UNKNOWN STRING REQUESTED");
}

TEST(utMessageBox, ClosesTheSplashWindowBeforeTheBoxIsShown)
{
    bool splashUp = true;
    // The closer captures a local by reference, so it is replaced by an empty one below before
    // splashUp goes out of scope.
    GetAppServices().SetSplashCloser([&] { splashUp = false; });
    // Starts as true so that a responder that is never called also fails the last check.
    bool splashUpWhenShown = true;
    utScopedMessageResponder responder([&](const utMessageRecord&) {
        splashUpWhenShown = splashUp;
        return IDOK;
    });
    utMessageBox(L"Question", MB_YESNO);
    GetAppServices().SetSplashCloser({});
    EXPECT_FALSE(splashUp);
    EXPECT_FALSE(splashUpWhenShown);
}

TEST(utMessageBox, ResponderAnswersAndHeadlessBoxesAnswerTheirDefaultButton)
{
    {
        // The inner scope ends this responder before the one without a callback takes over below.
        utScopedMessageResponder responder([](const utMessageRecord&) { return IDNO; });
        EXPECT_EQ(utMessageBox(L"Save?", 0x84), IDNO);
    }
    // Without a callback the answer is the default button: the second button of MB_YESNO is No,
    // the third of MB_YESNOCANCEL is Cancel, and MB_RETRYCANCEL with no default flag gives its
    // first, Retry.
    struct Case {
        unsigned style;
        int answer;
    } cases[] = {
        {0x80, IDOK}, {0x81, IDOK}, {0x181, IDCANCEL}, {0x84, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {0x30, IDOK}, {MB_RETRYCANCEL, IDRETRY},
    };
    utScopedMessageResponder headless;
    for (const Case& c : cases)
        EXPECT_EQ(utMessageBox(L"box", c.style), c.answer) << std::hex << c.style;
}

TEST(utMessageBox, BoxesFromAnotherThreadReachThePresenter)
{
    utScopedMessageResponder responder;
    std::thread scanner([] { utMessageBox(L"Duplicate post-processor name", MB_OK); });
    scanner.join();
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Duplicate post-processor name");
}

TEST(utStringTable, FormatConversionsAreCheckedBeforeUse)
{
    // The result keeps each conversion with its length letter but drops flags, width, precision
    // and "%%": "%-8.3ls at %5.2f%% of %ld" becomes "%ls%f%ld". A star stays visible as "%*"
    // because it would consume an extra argument, and a lone "%" is reported too.
    struct Case {
        const wchar_t* format;
        const char* conversions;
    } cases[] = {
        {L"Gave up after %d restarts", "%d"},
        {L"Saved dump file to '%s'", "%s"},
        {L"%-8.3ls at %5.2f%% of %ld", "%ls%f%ld"},
        {L"100%% done", ""},
        {L"width %*d", "%*"},
        {L"written %n", "%n"},
        {L"broken %", "%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utFormatConversions(c.format), c.conversions) << c.format;

    utScopedStrings strings({{721, L"Gave up after %d restarts"}, {722, L"Gave up after %s restarts"}});
    // Shared by the three loads, which shows that a refused text also clears what the earlier load
    // left.
    std::wstring format;
    EXPECT_TRUE(utLoadFormatString(721, "%d", format));
    EXPECT_EQ(format, L"Gave up after %d restarts");
    EXPECT_FALSE(utLoadFormatString(722, "%d", format));  // would read a number as a text
    EXPECT_TRUE(format.empty());
    EXPECT_FALSE(utLoadFormatString(723, "%d", format));
}

TEST(utMessageBox, BoxesOfAWorkerAreHeldAndShownLaterInOrder)
{
    utScopedMessageResponder responder;
    // Declared outside the worker because it must outlive the hold; it is read only after the
    // join.
    std::vector<utHeldMessage> held;
    std::thread worker([&] {
        utHoldMessages hold(held);
        // A held box returns at once with its default button, so the worker goes on without an
        // answer from a user.
        EXPECT_EQ(utMessageBox(L"first", MB_OK | MB_USERICON), IDOK);
        EXPECT_EQ(utMessageBox(L"second", MB_OKCANCEL | MB_DEFBUTTON2, L"Own"), IDCANCEL);
        EXPECT_EQ(utMessageBox(L"third", MB_YESNO), IDYES);
    });
    worker.join();
    EXPECT_TRUE(responder.Shown().empty());
    ASSERT_EQ(held.size(), 3u);
    // Only now do the boxes reach the responder, with their own style and caption, or the
    // application title where none was given.
    utShowHeldMessages(held);
    auto shown = responder.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, L"first");
    EXPECT_EQ(shown[0].style, MB_OK | MB_USERICON);
    EXPECT_EQ(shown[1].caption, L"Own");
    EXPECT_EQ(shown[2].text, L"third");
    EXPECT_EQ(shown[2].caption, L"Zentu");
}
