/*
 * Tests parts of the main window without opening one: routing command ids to handlers, the list of
 * recent files, the centring of a picture and the text that describes a job. The command table is
 * driven with lambdas that note the ids they run. The recent file tests go through the settings,
 * so they first point XDG_CONFIG_HOME at a temporary folder and set a profile name, which they
 * clear at the end. The layout tests only pass values in and compare what comes back.
 */
#include "app/BramlexCommandTable.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/BramlexFrameLayout.h"
#include "app/BramlexRecentFileList.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"
#include "util/utProfile.h"

TEST(CommandTable, RoutesIdsAndRangesWithTheirRules)
{
    BramlexCommandTable table;
    std::vector<int> ran;
    bool jobOpen = false;
    table.Add(57603, [&](int id) { ran.push_back(id); }, [&](int) { return jobOpen; }, true);
    // The empty function sets no condition of its own for these ids. Both ends belong to the
    // range: 57631 runs below, while 57632 finds no handler.
    table.AddRange(57616, 57631, [&](int id) { ran.push_back(id); }, {}, true);
    // The minus sign shows which handler ran. 57620 also lies in the range above, yet the single
    // entry wins although it was added later, and its own rule comes with it: no refusal while
    // working.
    table.Add(57620, [&](int id) { ran.push_back(-id); });  // a single id before its range

    EXPECT_FALSE(table.IsEnabled(57603));
    jobOpen = true;
    EXPECT_TRUE(table.IsEnabled(57603));
    EXPECT_TRUE(table.IsEnabled(57616));
    EXPECT_FALSE(table.IsEnabled(35001));  // nobody offers it: disabled

    EXPECT_TRUE(table.Dispatch(57603, false));
    EXPECT_TRUE(table.Dispatch(57603, true));  // refused while working: handled by doing nothing
    EXPECT_TRUE(table.Dispatch(57631, false));
    EXPECT_TRUE(table.Dispatch(57620, true));  // not refused while working
    EXPECT_FALSE(table.Dispatch(57632, false));
    EXPECT_EQ(ran, (std::vector<int>{57603, 57631, -57620}));
}

TEST(RecentFiles, NewestFirstEachPathOnceKeptInTheSettings)
{
    utTempFolder folder;
    utScopedEnv config("XDG_CONFIG_HOME", folder.Path().string());
    utSetProfileName(L"ZentuV1");
    // Room for four paths: after the second a.tsk the order is a, c, b; d.tsk makes it d, a, c, b;
    // e.tsk then pushes b.tsk out.
    BramlexRecentFileList recent(4);
    for (const wchar_t* path : {L"/jobs/a.tsk", L"/jobs/b.tsk", L"/jobs/c.tsk", L"/jobs/a.tsk", L"/jobs/d.tsk", L"/jobs/e.tsk"})
        recent.Add(path);
    EXPECT_EQ(recent.GetPaths(), (std::vector<std::wstring>{L"/jobs/e.tsk", L"/jobs/d.tsk", L"/jobs/a.tsk", L"/jobs/c.tsk"}));
    EXPECT_EQ(recent.GetPath(BramlexRecentFileList::FirstCommand + 2), L"/jobs/a.tsk");
    EXPECT_EQ(recent.GetPath(BramlexRecentFileList::FirstCommand + 4), L"");

    // A second list reads what the first one left in the settings. No save is called here, so Add
    // has to write them itself, and so does Remove below.
    BramlexRecentFileList reread(4);
    reread.ReadList();
    EXPECT_EQ(reread.GetPaths(), recent.GetPaths());
    reread.Remove(L"/jobs/d.tsk");
    recent.ReadList();
    EXPECT_EQ(recent.GetPaths(), (std::vector<std::wstring>{L"/jobs/e.tsk", L"/jobs/a.tsk", L"/jobs/c.tsk"}));
    utSetProfileName(L"");
}

TEST(RecentFiles, AJobNamedByARelativePathIsListedOnceByItsFullPath)
{
    utTempFolder folder;
    utScopedEnv config("XDG_CONFIG_HOME", folder.Path().string());
    utSetProfileName(L"ZentuV1");
    const std::filesystem::path started = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back before the check and
    // before the temporary folder goes.
    std::filesystem::current_path(folder.Path());
    // Only the folder is made canonical: canonical() needs an existing path, and sign.tsk is never
    // created.
    const std::wstring full = utWidePath(std::filesystem::canonical(folder.Path()) / "sign.tsk");
    BramlexRecentFileList recent(4);
    // Opened from the command line as "sign.tsk", then saved under its full name.
    recent.Add(L"sign.tsk");
    recent.Add(full);
    recent.Add(L"./jobs/../sign.tsk");
    std::filesystem::current_path(started);
    EXPECT_EQ(recent.GetPaths(), std::vector<std::wstring>{full});
    utSetProfileName(L"");
}

TEST(FrameLayout, TheEmptyClientPictureIsCentred)
{
    using BramlexFrameLayout::CentredPicture;
    EXPECT_EQ(CentredPicture(1000, 700, 300, 200), (BramlexFrameLayout::Point{350, 250}));
    EXPECT_EQ(CentredPicture(299, 700, 300, 200), (BramlexFrameLayout::Point{0, 250}));  // -1/2 rounds to 0
}

TEST(AboutThisJob, TellsTheJobsFactsInItsOwnUnits)
{
    BramlexFrameLayout::JobFacts unsaved{L"Untitled job", L"", true, 600, 400, 18, 0, {}};
    EXPECT_EQ(BramlexFrameLayout::AboutJobText(unsaved),
              L"Job: Untitled job\nFile: not saved yet\nUnits: millimetres\nMaterial: 600.0 x 400.0 mm, 18.0 mm thick"
              L"\nObjects: 0\nToolpaths: 0");
    // Lengths keep at least one decimal and no needless zeros: 12 becomes 12.0, 0.75 stays as it
    // is.
    BramlexFrameLayout::JobFacts plaque{L"plaque", L"/jobs/plaque.tsk", false, 12, 8.5, 0.75, 3, {L"Profile 1", L"Pocket 1"}};
    EXPECT_EQ(BramlexFrameLayout::AboutJobText(plaque),
              L"Job: plaque\nFile: /jobs/plaque.tsk\nUnits: inches\nMaterial: 12.0 x 8.5 in, 0.75 in thick"
              L"\nObjects: 3\nToolpaths: 2\n    Profile 1\n    Pocket 1");
}
