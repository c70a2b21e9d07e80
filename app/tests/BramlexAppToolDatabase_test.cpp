/*
 * Runs the application's tool database start-up and its machine menu against real files and
 * settings. The first test follows the starter file from a program folder to the user's folder and
 * shows that an existing copy is kept. The second selects machines by command id and follows the
 * result, the stored name and the message for an id without a machine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/BramlexApp.h"
#include "app/tests/TwoMachines.h"
#include "tools/mcMachineList.h"
#include "util/utAppDataFolder.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"

namespace {

// A file that cannot be opened gives an empty string, so a missing copy fails the comparison with
// its expected text.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BramlexAppToolDatabase, StarterDatabaseIsCopiedOnceAndTheSingleDatabaseIsUsed)
{
    utResetAppDataFolders();
    const std::filesystem::path userDb = utFsPath(utGetToolDatabaseFolder()) / "tools.tool_db";
    std::filesystem::remove(userDb);
    utTempFolder program;
    program.Write("ToolDatabase/tools.tool_db", "starter");

    BramlexApp app;
    ASSERT_TRUE(app.LoadToolDatabase(program.WPath()));
    EXPECT_EQ(Read(userDb), "starter");
    EXPECT_EQ(GetMachineList().GetMode(), 0);
    EXPECT_EQ(GetMachineList().GetToolDatabasePath(), utWidePath(userDb));

    // The user's own database stays as it is on the next start.
    program.Write("ToolDatabase/tools.tool_db", "newer starter");
    // The temporary stream closes at the end of this statement, so "mine" is on disk before the
    // next load looks at it.
    std::ofstream(userDb, std::ios::binary) << "mine";
    ASSERT_TRUE(app.LoadToolDatabase(program.WPath()));
    EXPECT_EQ(Read(userDb), "mine");
    std::filesystem::remove(userDb);
}

TEST(BramlexAppToolDatabase, MachinesMenuSelectsAndReportsARotaryChange)
{
    utScopedMessageResponder boxes;
    const TwoMachines machines(L"Flat");
    ASSERT_TRUE(machines.IsRead());

    BramlexApp app;
    auto result = app.SelectMachineCommand(32101);
    EXPECT_TRUE(result.selected);
    EXPECT_TRUE(result.rotaryChanged);
    EXPECT_TRUE(result.supportsRotary);
    EXPECT_TRUE(app.IsMachineCommandSelected(32101));
    EXPECT_FALSE(app.IsMachineCommandSelected(32100));
    EXPECT_EQ(utGetProfileString(L"Machines", L"SelectedMachine", L""), L"Rotary");

    // Selecting the same machine again is no change, so the rotary flag reports false although the
    // machine has an axis.
    result = app.SelectMachineCommand(32101);
    EXPECT_FALSE(result.rotaryChanged);

    // 32102 is one past the two machines: a message appears and the earlier selection stays.
    EXPECT_FALSE(app.SelectMachineCommand(32102).selected);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Machine not found!");
    EXPECT_TRUE(app.IsMachineCommandSelected(32101));
}

}  // namespace
