/*
 * Checks the machine list that is read from folders below a data directory: which names it offers,
 * which machine is selected and which tool database path follows from that. Each fixture test
 * writes its own folder tree into a temporary directory, calls Initialise with a mode and reads
 * the outcome through the getters. The selection is also kept in the profile, which outlives a
 * test, so the fixture removes that entry before and after. Message boxes go to a responder, so
 * warnings can be compared as text.
 */
#include <gtest/gtest.h>

#include "tools/mcMachineList.h"
#include "util/utAppDataFolder.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/tests/utTempFolder.h"

namespace mcMachineList_test {

namespace {

// The responder is declared first, so it is in place before the list is built and goes only after
// the list is destroyed.
struct MachineListTest : ::testing::Test {
    utScopedMessageResponder boxes;
    utTempFolder data;
    mcMachineList list;

    // A name left by an earlier test would otherwise decide which machine Initialise selects.
    void SetUp() override { utWriteProfileString(L"Machines", L"SelectedMachine", nullptr); }
    void TearDown() override { utWriteProfileString(L"Machines", L"SelectedMachine", nullptr); }

    // A machine folder with its database, and the configuration text when given.
    void Machine(const std::string& name, const char* cfg = nullptr)
    {
        data.Write("Machines/" + name + "/" + name + ".tool_db", "db");
        if (cfg)
            data.Write("Machines/" + name + "/" + name + ".cfg", cfg);
    }
    // The closing slash belongs to the result, since expected paths append "Machines/" directly.
    std::wstring Folder() const { return data.WPath() + L"/"; }
};

TEST_F(MachineListTest, ModeZeroUsesTheSingleDatabase)
{
    ASSERT_TRUE(list.Initialise(nullptr, 0, data.WPath()));
    EXPECT_EQ(list.GetToolDatabasePath(), utGetToolDatabaseFolder() + L"/tools.tool_db");
    EXPECT_FALSE(list.HasMachines());
    EXPECT_TRUE(list.CanEditToolDatabase());
    EXPECT_EQ(list.GetSelectedMachineName(), nullptr);
    // Mode 0 can fail too: a database name given with an empty folder is refused.
    EXPECT_FALSE(list.Initialise(L"x.tool_db", 0, L""));
}

TEST_F(MachineListTest, MachinesSortByCodeUnitsAndTheRememberedOneIsFoundLoosely)
{
    for (const char* name : {"b", "C", "a"})
        Machine(name);
    // Blanks and the other case still find b, and the profile is then rewritten with the folder's
    // own spelling.
    utWriteProfileString(L"Machines", L"SelectedMachine", L" B ");
    ASSERT_TRUE(list.Initialise(nullptr, 1, Folder()));
    // C is 0x43 and a is 0x61, so C leads; an order that ignored case would give a, b, C.
    EXPECT_EQ(list.GetMachineNames(), (std::vector<std::wstring>{L"C", L"a", L"b"}));
    ASSERT_NE(list.GetSelectedMachineName(), nullptr);
    EXPECT_EQ(*list.GetSelectedMachineName(), L"b");
    EXPECT_EQ(list.GetToolDatabasePath(), Folder() + L"Machines/b/b.tool_db");
    EXPECT_EQ(utGetProfileString(L"Machines", L"SelectedMachine", L""), L"b");
    EXPECT_TRUE(boxes.Shown().empty());

    // Menu commands select by position; ids outside the list give nothing.
    EXPECT_EQ(list.GetMachineByCommand(32100, 32099), nullptr);
    // Three machines take the ids 32100 to 32102, so 32103 is the first one past the end.
    EXPECT_EQ(list.GetMachineByCommand(32100, 32103), nullptr);
    list.SelectMachine(list.GetMachineByCommand(32100, 32100));
    EXPECT_EQ(list.GetToolDatabasePath(), Folder() + L"Machines/C/C.tool_db");
    EXPECT_EQ(utGetProfileString(L"Machines", L"SelectedMachine", L""), L"C");
    EXPECT_EQ(list.GetMachinesMenuItems(32100).back(), (std::pair<int, std::wstring>{32102, L"b"}));
}

TEST_F(MachineListTest, AGivenOrUnknownNameSelects)
{
    Machine("Alpha");
    Machine("Beta");
    ASSERT_TRUE(list.Initialise(nullptr, 1, Folder(), L"beta"));
    EXPECT_EQ(*list.GetSelectedMachineName(), L"Beta");
    // An unknown name is no failure: the first machine in sort order is taken, although Beta was
    // selected before the call.
    ASSERT_TRUE(list.Initialise(nullptr, 1, Folder(), L"Gone"));
    EXPECT_EQ(*list.GetSelectedMachineName(), L"Alpha");
}

TEST_F(MachineListTest, FolderWithoutDatabaseIsNamedAndDropped)
{
    Machine("good");
    data.Write("Machines/X/readme.txt", "");
    ASSERT_TRUE(list.Initialise(nullptr, 1, Folder()));
    EXPECT_EQ(list.GetMachineNames(), (std::vector<std::wstring>{L"good"}));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"Machine:X does not contain a tool database file\n" + Folder() + L"Machines/X/X.tool_db");
    EXPECT_EQ(boxes.Shown()[0].style, 128u);
}

TEST_F(MachineListTest, NoUsableMachineFallsBackToTheSingleDatabase)
{
    data.Write("Machines/X/readme.txt", "");
    // The call reports failure yet leaves the list usable, with the mode set back to 0.
    EXPECT_FALSE(list.Initialise(nullptr, 1, Folder()));
    EXPECT_EQ(list.GetMode(), 0);
    EXPECT_EQ(boxes.Shown().back().text, L"No valid machine tool databases found!");
    EXPECT_EQ(list.GetToolDatabasePath(), utGetToolDatabaseFolder() + L"/tools.tool_db");
}

TEST_F(MachineListTest, ConfigurationDecidesWhetherTheDatabaseMayBeEdited)
{
    // A setting is a type letter, a bar and name=value; here B is read back with GetBool and S
    // with GetString.
    Machine("locked", "; a shop machine\nB|CanEditToolDatabase=0\nS|PrinterDriverName=Shop Router\n");
    Machine("open", "B|SupportsRotary=1\n");
    ASSERT_TRUE(list.Initialise(nullptr, 1, Folder(), L"locked"));
    EXPECT_FALSE(list.CanEditToolDatabase());
    EXPECT_EQ(list.GetSelectedMachine()->GetString(L"PrinterDriverName", L""), L"Shop Router");
    // Id 32101 is the second name, "open". Its file does not mention CanEditToolDatabase, which
    // counts as permission.
    list.SelectMachine(list.GetMachineByCommand(32100, 32101));
    EXPECT_TRUE(list.CanEditToolDatabase());
    EXPECT_TRUE(list.GetSelectedMachine()->GetBool(L"SupportsRotary", false));
}

TEST_F(MachineListTest, MaterialsOfTheSelectedMachine)
{
    // M has no database of its own. In mode 2 that raises no message, as the databases lie one
    // level deeper; the single message is about Foam.
    data.Write("Machines/M/readme.txt", "");
    data.Write("Machines/M/Materials/Oak/Oak.tool_db", "db");
    data.Write("Machines/M/Materials/Acrylic/Acrylic.tool_db", "db");
    data.Write("Machines/M/Materials/Foam/nothing.txt", "");
    ASSERT_TRUE(list.Initialise(nullptr, 2, Folder(), nullptr, L" oak"));
    EXPECT_EQ(list.GetMaterialNames(), (std::vector<std::wstring>{L"Acrylic", L"Oak"}));
    EXPECT_EQ(list.GetToolDatabasePath(), Folder() + L"Machines/M/Materials/Oak/Oak.tool_db");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(L"for material Foam"), std::wstring::npos);
}

TEST(MachineListOrder, SortsByUtf16CodeUnits)
{
    // A character beyond U+FFFF is stored as surrogates, which sort below U+E000.
    EXPECT_TRUE(mcMachineList::Utf16Less(L"\U0001F600", L"\uE000"));
    EXPECT_TRUE(mcMachineList::Utf16Less(L"Z", L"a"));
    EXPECT_TRUE(mcMachineList::Utf16Less(L"a", L"ab"));
    EXPECT_FALSE(mcMachineList::Utf16Less(L"b", L"b"));
}

}  // namespace

}  // namespace mcMachineList_test
