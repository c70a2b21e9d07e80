#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/utCrashDump.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"

namespace fs = std::filesystem;

namespace {
class CrashDumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zentu-crash-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        m_root = tmpl;
        m_oldState = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        utInstallCrashDumpFilter(L"CrashTest");
    }
    void TearDown() override
    {
        setenv("XDG_STATE_HOME", m_oldState.c_str(), 1);
        utInstallCrashDumpFilter(L"Zentu");
        fs::remove_all(m_root);
    }

    // A real invalid store; the undefined-behaviour checker of the sanitizer lane would stop
    // the process at it before the fault reaches the handler under test.
    __attribute__((no_sanitize("undefined"))) static void Crash()
    {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }

    fs::path Folder() const { return m_root / "state" / "Bramlex" / "CrashTest"; }
    std::vector<fs::path> Files(const std::string& ending) const
    {
        std::vector<fs::path> found;
        if (fs::exists(Folder()))
            for (const auto& e : fs::directory_iterator(Folder()))
                if (e.path().string().ends_with(ending))
                    found.push_back(e.path());
        return found;
    }

    fs::path m_root;
    std::string m_oldState;
};
}  // namespace

TEST_F(CrashDumpTest, FatalSignalWritesAPrivateReportAndTheDefaultActionFollows)
{
    EXPECT_EXIT(Crash(), ::testing::KilledBySignal(SIGSEGV), "Saved dump file to");
    auto reports = Files(".dmp.new");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].filename().string().starts_with("CrashTest-"));
    std::ifstream in(reports[0]);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Signal: 11 (SIGSEGV)"), std::string::npos);
    EXPECT_NE(text.str().find("Backtrace:"), std::string::npos);
    // Only the user can read the folder and the report.
    EXPECT_EQ(fs::status(Folder()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(fs::status(reports[0]).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(CrashDumpTest, NextStartAsksWhetherToKeepEachReport)
{
    EXPECT_EXIT(Crash(), ::testing::KilledBySignal(SIGSEGV), "");
    {
        // No: the report goes, and nothing else is shown.
        utScopedMessageResponder responder([](const utMessageRecord&) { return IDNO; });
        EXPECT_EQ(utCheckPendingCrashDumps(), 1);
        ASSERT_EQ(responder.Shown().size(), 1u);
        const utMessageRecord q = responder.Shown()[0];
        EXPECT_EQ(q.style, MB_YESNO);
        EXPECT_EQ(q.owner, nullptr);
        EXPECT_TRUE(q.text.starts_with(L"We're sorry but a fatal error has occured in the program\n\n"));
        EXPECT_TRUE(q.text.ends_with(L"would you like to save a diagnostic file?"));
        EXPECT_TRUE(Files(".dmp.new").empty());
        EXPECT_TRUE(Files(".dmp").empty());
    }
    EXPECT_EXIT(Crash(), ::testing::KilledBySignal(SIGSEGV), "");
    {
        utScopedMessageResponder responder([](const utMessageRecord& r) { return r.style == MB_YESNO ? IDYES : IDOK; });
        EXPECT_EQ(utCheckPendingCrashDumps(), 1);
        auto kept = Files(".dmp");
        ASSERT_EQ(kept.size(), 1u);
        ASSERT_EQ(responder.Shown().size(), 2u);
        EXPECT_EQ(responder.Shown()[1].text, L"Saved dump file to '" + utWidePath(kept[0]) + L"'");
        EXPECT_EQ(utCheckPendingCrashDumps(), 0);  // asked once only
    }
}

TEST_F(CrashDumpTest, AFolderThatIsNotPrivateGetsNoReport)
{
    // Someone made our folder a link to a shared place: nothing may be written through it.
    fs::create_directories(m_root / "shared");
    fs::create_directories(Folder().parent_path());
    fs::create_directory_symlink(m_root / "shared", Folder());
    EXPECT_EXIT(Crash(), ::testing::KilledBySignal(SIGSEGV), "Failed to create dump file");
    EXPECT_TRUE(fs::is_empty(m_root / "shared"));
}

// Linking the library installs nothing: only the program's main asks for the handler, so tests,
// benchmarks and tools keep the default handling and the sanitizers' reports.
TEST(CrashDumpStart, LinkingTheLibraryInstallsNoHandler)
{
    if (std::getenv("ZENTU_CRASH_START_CHILD")) {
        // What the process starts with (the default, or a sanitizer's handler) is not ours.
        struct sigaction atStart{}, ours{};
        ASSERT_EQ(sigaction(SIGSEGV, nullptr, &atStart), 0);
        ASSERT_TRUE(utInstallCrashDumpFilter(L"CrashTest"));
        ASSERT_EQ(sigaction(SIGSEGV, nullptr, &ours), 0);
        EXPECT_NE(atStart.sa_sigaction, ours.sa_sigaction);
        return;
    }
    // A fresh run of this binary with only this test: nothing else has installed a handler there.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command =
        "ZENTU_CRASH_START_CHILD=1 '" + self + "' --gtest_filter=CrashDumpStart.* >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
