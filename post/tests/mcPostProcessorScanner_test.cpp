/*
 * Scans folders of small post definitions and checks which posts are listed, in what order, and
 * which messages the user gets. The fixture points its own scanner at a temporary folder; a test
 * writes files there, scans in place or in the background, and copies the list out. Messages go to
 * a recording responder, and their timing matters as much as their text, because a box shown while
 * the list is held could block the thread waiting for that list. The last test uses the global
 * scanner instead, together with the saved choice of post.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "post/mcPostProcessorScanner.h"
#include "post/tests/mcPostTestKit.h"
#include "util/tests/utTestStrings.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

namespace mcPostProcessorScanner_test {

namespace fs = std::filesystem;

namespace {
// Extra statements go in ahead of the section, among the other settings.
std::string Definition(const std::string& name, const std::string& extra = "")
{
    return "POST_NAME = \"" + name + "\"\nFILE_EXTENSION = \"tap\"\nUNITS = MM\n" + extra +
           "begin FEED_MOVE\n\"G1X[X]Y[Y]Z[Z]\"\n";
}

std::vector<std::wstring> Names(const std::vector<mcPostPInfo>& list)
{
    std::vector<std::wstring> names;
    for (const mcPostPInfo& p : list) names.push_back(p.name);
    return names;
}

// Members are destroyed in reverse order, so the scanner goes before the responder, the strings
// and the folder it works with.
struct ScannerTest : ::testing::Test {
    utTempFolder folder;
    utScopedMessageResponder messages;
    utScopedStrings strings{utShippedEnglishStrings()};
    mcPostProcessorScanner scanner;

    void SetUp() override { scanner.SetFolder(folder.WPath()); }
    // Tests call this straight after StartScan and rely on the copy waiting for the running scan
    // to fill the list.
    std::vector<mcPostPInfo> List()
    {
        std::vector<mcPostPInfo> list;
        scanner.CopyPostList(list);
        return list;
    }
};
}  // namespace

TEST_F(ScannerTest, ListsValidPostsByCodeUnitsAndKeepsTheFirstOfTwoNames)
{
    folder.Write("a.pp", Definition("Same"));
    folder.Write("b.pp", Definition("Same"));
    folder.Write("c.pp", Definition("router"));
    folder.Write("d.pp", Definition("Router", "DIRECT_OUTPUT = \"Desc|cmd.txt\"\nRUN_EXE_AFTER = \"x|run.txt\"\n"));
    folder.Write("broken.pp", "POST_NAME = \"Broken\"\n");
    folder.Write("notes.txt", Definition("Not a post"));
    scanner.Scan();
    const auto list = List();
    // Capitals come before small letters in code units, so "Router" sorts before "Same" and
    // "router" comes last. The two routers differ in case and count as two names.
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"Router", L"Same", L"router"}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].path, utWidePath(folder.Path() / "a.pp"));
    EXPECT_EQ(list[0].fileTitle, L"d");
    EXPECT_EQ(list[0].extension, L"tap");
    EXPECT_TRUE(list[0].directOutput);
    EXPECT_EQ(list[0].directOutputText, L"Desc|cmd.txt");
    EXPECT_TRUE(list[0].runExeAfter);
    EXPECT_EQ(list[0].runExeAfterText, L"x|run.txt");
    EXPECT_FALSE(list[2].directOutput);
    EXPECT_TRUE(list[2].directOutputText.empty());
    EXPECT_TRUE(scanner.DuplicatesFound());

    // The reader's message for the broken file and one naming both paths of "Same".
    int duplicates = 0;
    // The message for the broken file is skipped here; the total below then shows that notes.txt
    // caused none.
    for (const utMessageRecord& r : messages.Shown()) {
        if (r.text.find(L"\"Same\"") == std::wstring::npos) continue;
        ++duplicates;
        EXPECT_NE(r.text.find(utWidePath(folder.Path() / "a.pp")), std::wstring::npos) << r.text;
        EXPECT_NE(r.text.find(utWidePath(folder.Path() / "b.pp")), std::wstring::npos) << r.text;
    }
    EXPECT_EQ(duplicates, 1);
    EXPECT_EQ(messages.Shown().size(), 2u);
}

TEST_F(ScannerTest, FilterAndOtherUsersWritableFilesLeavePostsOut)
{
    folder.Write("a.pp", Definition("Kept"));
    folder.Write("b.pp", Definition("Filtered"));
    const fs::path shared = folder.Write("c.pp", Definition("Shared"));
    // Write permission for the group is enough to have the file refused, though its definition is
    // valid.
    fs::permissions(shared, fs::perms::group_write, fs::perm_options::add);
    // The filter returns true for a post to keep.
    scanner.StartScan([](const mcConfigPostProcessor& pp) { return pp.GetPostName() != "Filtered"; });
    EXPECT_EQ(Names(List()), std::vector<std::wstring>{L"Kept"});
    // The refusal names the file.
    for (int i = 0; i < 200 && messages.Shown().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The list can be ready before its messages are shown, hence the wait of up to 200 x 10 ms = 2
    // s. The filtered post is left out without a message.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_NE(messages.Shown()[0].text.find(utWidePath(shared)), std::wstring::npos);
}

// A box asked for from the worker waits for the user-interface thread, which may itself be
// waiting for the post list: the scan hands its boxes over only once the list is free.
TEST_F(ScannerTest, MessagesOfAScanAreShownAfterTheListIsFree)
{
    // Two posts of one name give the scan something to report.
    folder.Write("a.pp", Definition("One"));
    folder.Write("b.pp", Definition("One"));
    std::promise<void> listCopied;
    std::shared_future<void> copied = listCopied.get_future().share();
    std::atomic<bool> shownBeforeCopy{false};
    // The box gives up after 5 s, sooner than the 10 s allowed for the copy below. A scan that
    // showed it while holding the list would thus fail the test through the flag instead of
    // hanging it.
    messages.SetResponder([&](const utMessageRecord&) {
        // As the desktop presenter does: the box waits for the user-interface thread.
        if (copied.wait_for(std::chrono::seconds(5)) != std::future_status::ready) shownBeforeCopy = true;
        return IDOK;
    });
    std::vector<std::function<void()>> queued;
    std::mutex queueLock;
    // The queue may be called from the worker while the test thread goes on, so the vector is
    // guarded by a lock.
    scanner.SetUiQueue([&](std::function<void()> show) {
        std::lock_guard lock(queueLock);
        queued.push_back(std::move(show));
    });
    ASSERT_TRUE(scanner.StartScan({}));
    // Copies on another thread so that a blocked copy shows up as a timeout.
    auto copy = std::async(std::launch::async, [&] { return List(); });
    ASSERT_EQ(copy.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(copy.get().size(), 1u);
    listCopied.set_value();
    for (int i = 0; i < 500 && !scanner.IsIdle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Nothing was shown from the worker; the user-interface thread shows the queued box.
    EXPECT_TRUE(messages.Shown().empty());
    // The boxes are taken out under the lock and run after it is released, so showing one does not
    // hold up the queue.
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(queueLock);
        run.swap(queued);
    }
    ASSERT_EQ(run.size(), 1u);
    for (auto& f : run) f();
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_FALSE(shownBeforeCopy);
}

TEST_F(ScannerTest, TheGlobalListReadsTheChoiceOnceAndFallsBackToTheIndex)
{
    folder.Write("a.pp", Definition("Alpha"));
    folder.Write("b.pp", Definition("Beta"));
    folder.Write("c.pp", Definition("Gamma"));
    // This scanner is shared by the whole process, so the test has to put its folder and the list
    // back at the end.
    mcPostProcessorScanner& global = mcGetPostProcessorScanner();
    global.SetFolder(folder.WPath());
    global.Scan();
    struct Case {
        const wchar_t* name;  // null: no "DefaultPP_Name"
        int index;
        int selected;
    };
    // The name wins over the index and ignores case: "beta" selects 1 despite index 0. An unknown
    // or absent name leaves it to the index, and an index outside the three posts, such as 7 or
    // -3, gives 0.
    for (const Case& c : {Case{L"beta", 0, 1}, Case{L"Delta", 2, 2}, Case{L"Delta", 7, 0}, Case{nullptr, 1, 1},
                          Case{nullptr, -3, 0}}) {
        // The list is filled once, so without this reset later cases would keep the first
        // selection.
        mcResetPostList();
        utWriteProfileInt(mcToolpathsSection, L"DefaultPP_Index", c.index);
        utWriteProfileString(mcToolpathsSection, L"DefaultPP_Name", c.name);
        ASSERT_TRUE(LoadPostProcessorList());
        EXPECT_EQ(mcGetSelectedPostIndex(), c.selected) << (c.name ? c.name : L"-") << " " << c.index;
    }
    // Filled once per run: the settings are not read again.
    utWriteProfileInt(mcToolpathsSection, L"DefaultPP_Index", 2);
    // The selection stays at 0 from the last case, although index 2 is now stored and would be
    // valid.
    EXPECT_TRUE(LoadPostProcessorList());
    EXPECT_EQ(mcGetSelectedPostIndex(), 0);
    EXPECT_EQ(mcGetPostList().size(), 3u);

    // An empty folder: message 790 with the folder, and no list.
    mcResetPostList();
    // The folder is never created, so a missing folder is treated like one without posts.
    global.SetFolder(utWidePath(folder.Path() / "none"));
    global.Scan();
    // Drops whatever the scan itself may have shown, so that the count below covers loading the
    // list alone.
    messages.Clear();
    EXPECT_FALSE(LoadPostProcessorList());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_NE(messages.Shown()[0].text.find(L"No post-processors"), std::wstring::npos);
    // Leaves no folder or list behind for tests that run later in the same process.
    global.SetFolder({});
    mcResetPostList();
}

}  // namespace mcPostProcessorScanner_test
