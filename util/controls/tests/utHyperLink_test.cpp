#include "util/controls/utHyperLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "util/tests/utTempFolder.h"

TEST(HyperLink, AddressesGoToTheBrowserFilesToTheirApplicationWithTheBrowserAsFallback)
{
    utTempFolder tmp;
    auto existing = tmp.Write("manual.pdf", "%PDF");
    struct Call {
        std::wstring link;
        bool browser;
    };
    std::vector<Call> calls;
    bool appWorks = true, browserWorks = true;
    auto previous = utHyperLink::SetLauncher([&](const std::wstring& link, bool browser) {
        calls.push_back({link, browser});
        return browser ? browserWorks : appWorks;
    });

    EXPECT_GT(utHyperLink::OpenLink(L"https://www.example.com/help"), 32);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].browser);

    calls.clear();
    EXPECT_GT(utHyperLink::OpenLink(existing.wstring()), 32);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].browser);

    calls.clear();
    appWorks = false;
    EXPECT_GT(utHyperLink::OpenLink(existing.wstring()), 32);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].browser);

    browserWorks = false;
    EXPECT_EQ(utHyperLink::OpenLink(existing.wstring()), utHyperLink::NoAssociation);
    EXPECT_EQ(utHyperLink::OpenLink((tmp.Path() / "gone.pdf").wstring()), utHyperLink::FileNotFound);
    EXPECT_EQ(utHyperLink::OpenLink(L"mailto:support@example.com"), utHyperLink::NoAssociation);

    calls.clear();
    utHyperLink::OpenLink(L"-rf.pdf");  // never read as an option of the handler
    EXPECT_EQ(calls.at(0).link, L"./-rf.pdf");
    utHyperLink::SetLauncher(previous);
}
