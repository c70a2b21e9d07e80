#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/mcBallNoseTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcStarterTools.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcToolListModel.h"
#include "tools/tests/mcToolTestKit.h"
#include "util/utMessagePresenter.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"

namespace mcToolListModel_test {

namespace {

std::unique_ptr<mcTool> Start(const wchar_t* name, bool expanded = false)
{
    auto marker = std::make_unique<mcToolGroupMarker>(mcToolGroupStart, mcToolData());
    marker->SetName(name);
    marker->SetExpanded(expanded);
    return marker;
}
std::unique_ptr<mcTool> End() { return std::make_unique<mcToolGroupMarker>(mcToolGroupEnd, mcToolData()); }
std::unique_ptr<mcTool> Mill(const char* name) { return std::make_unique<mcEndMillTool>(tool_kit::Data(true, 6, name)); }
std::unique_ptr<mcTool> Ball(const char* name) { return std::make_unique<mcBallNoseTool>(tool_kit::Data(true, 6, name)); }

// The list as names, group ends as ")".
std::wstring Names(const mcToolListModel& model)
{
    std::wstring out;
    for (const auto& e : model.Entries()) {
        if (!out.empty())
            out += L' ';
        out += e->GetKind() == mcToolGroupEnd ? L")" : e->GetName() + (e->GetKind() == mcToolGroupStart ? L"(" : L"");
    }
    return out;
}

// t1, G( t2 ), t3
mcToolListModel Sample(bool expanded)
{
    mcToolList list;
    list.push_back(Mill("t1"));
    list.push_back(Start(L"G", expanded));
    list.push_back(Mill("t2"));
    list.push_back(End());
    list.push_back(Mill("t3"));
    return mcToolListModel(std::move(list));
}

TEST(ToolListModel, CopyOfAGroupGoesInsideWhenExpandedAndBeforeWhenCollapsed)
{
    auto expanded = Sample(true);
    EXPECT_EQ(expanded.Copy(1), 2);
    EXPECT_EQ(Names(expanded), L"t1 G( G( t2 2 ) t2 ) t3");
    EXPECT_NE(expanded.At(2)->GetUuid(), expanded.At(1)->GetUuid());

    auto collapsed = Sample(false);
    EXPECT_EQ(collapsed.Copy(1), 1);
    EXPECT_EQ(Names(collapsed), L"t1 G( t2 2 ) G( t2 ) t3");

    auto tool = Sample(false);
    tool.At(0)->SetLocked(true);
    EXPECT_EQ(tool.Copy(0), 1);
    EXPECT_FALSE(tool.At(1)->IsLocked());
    EXPECT_NE(tool.At(1)->GetUuid(), tool.At(0)->GetUuid());
}

// A copy is never a second cutter with the same name and number: it takes the next free ones, a
// copy of a copy counting on from the first name, and a copied group's tools each their own.
TEST(ToolListModel, CopiesTakeAFreeNameAndToolNumber)
{
    mcToolList list;
    list.push_back(Mill("End Mill (12 mm)"));
    list.push_back(Start(L"G", false));
    list.push_back(Mill("Ball"));
    list.push_back(Mill("Ball 2"));
    list.push_back(End());
    list.push_back(Mill("V-Bit 60"));
    const int numbers[] = {3, 0, 4, 5, 0, 7};
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->GetToolData().SetToolNumber(numbers[i]);
    mcToolListModel model(std::move(list));
    const auto nameAndNumber = [&model](int index) {
        const mcTool* t = model.At(static_cast<size_t>(index));
        return std::make_pair(t->GetName(), t->GetToolData().GetToolNumber());
    };

    EXPECT_EQ(model.Copy(0), 1);
    EXPECT_EQ(nameAndNumber(1), std::make_pair(std::wstring(L"End Mill (12 mm) 2"), 6));
    EXPECT_EQ(nameAndNumber(0), std::make_pair(std::wstring(L"End Mill (12 mm)"), 3));  // the original stays
    EXPECT_EQ(model.Copy(1), 2);
    EXPECT_EQ(nameAndNumber(2), std::make_pair(std::wstring(L"End Mill (12 mm) 3"), 8));
    // A number at the end of a name that is no copy's stays part of the name.
    const int vbit = model.Copy(static_cast<size_t>(model.Size() - 1));
    EXPECT_EQ(nameAndNumber(vbit), std::make_pair(std::wstring(L"V-Bit 60 2"), 9));
    // The collapsed group's copy goes before it; its two tools take two new names and numbers.
    const int group = model.Copy(3);
    ASSERT_EQ(group, 3);
    EXPECT_EQ(nameAndNumber(4), std::make_pair(std::wstring(L"Ball 3"), 10));
    EXPECT_EQ(nameAndNumber(5), std::make_pair(std::wstring(L"Ball 4"), 11));
    EXPECT_EQ(model.At(3)->GetName(), L"G");

    const mcToolListModel::Taken taken = model.TakenNamesAndNumbers();
    for (size_t i = 0; i < taken.numbers.size(); ++i)
        for (size_t j = i + 1; j < taken.numbers.size(); ++j) {
            EXPECT_NE(taken.numbers[i], taken.numbers[j]);
            EXPECT_NE(taken.names[i], taken.names[j]);
        }
}

// Imported tools take a free name and number as copies do, a name being taken whenever it reads
// as one the list holds (another case, the other Unicode form) or one imported before it; group
// markers keep theirs, and what changed is told.
TEST(ToolListModel, ImportedToolsTakeAFreeNameAndNumberAsAPersonReadsThem)
{
    mcToolList list;
    list.push_back(Mill("Down-Cut Fr\xE4ser 1/8 in"));  // Windows-1252, as the file keeps names
    list.push_back(Mill("Ball"));
    list[0]->GetToolData().SetToolNumber(18);
    list[1]->GetToolData().SetToolNumber(19);
    const mcToolListModel model(std::move(list));

    mcToolList incoming;
    incoming.push_back(Start(L"Imported"));
    incoming.push_back(Mill("DOWN-CUT FR\xC4SER 1/8 IN"));
    incoming.push_back(Mill("Fresh"));
    incoming.push_back(Mill("fresh"));
    incoming.push_back(End());
    incoming[1]->GetToolData().SetToolNumber(18);
    incoming[2]->GetToolData().SetToolNumber(7);
    incoming[3]->GetToolData().SetToolNumber(7);
    const std::vector<mcToolListModel::Renamed> renamed = model.GiveFreeNamesAndNumbers(incoming);

    EXPECT_EQ(incoming[0]->GetName(), L"Imported");
    EXPECT_EQ(incoming[1]->GetName(), L"DOWN-CUT FR\u00c4SER 1/8 IN 2");
    EXPECT_EQ(incoming[1]->GetToolData().GetToolNumber(), 20);
    EXPECT_EQ(incoming[2]->GetName(), L"Fresh");  // free: kept as it is
    EXPECT_EQ(incoming[2]->GetToolData().GetToolNumber(), 7);
    EXPECT_EQ(incoming[3]->GetName(), L"fresh 2");
    EXPECT_EQ(incoming[3]->GetToolData().GetToolNumber(), 8);
    ASSERT_EQ(renamed.size(), 2u);
    EXPECT_EQ(renamed[0].oldName, L"DOWN-CUT FR\u00c4SER 1/8 IN");
    EXPECT_EQ(renamed[0].newName, L"DOWN-CUT FR\u00c4SER 1/8 IN 2");
    EXPECT_EQ(renamed[0].oldNumber, 18);
    EXPECT_EQ(renamed[0].newNumber, 20);
    EXPECT_EQ(renamed[1].newName, L"fresh 2");

    // A name written with a combining diaeresis is the list's tool; markers are no tools.
    EXPECT_EQ(mcToolListModel::ToolsNamed(model.Entries(), L"down-cut fra\u0308ser 1/8 in").size(), 1u);
    EXPECT_EQ(mcToolListModel::ToolsNamed(incoming, L"imported").size(), 0u);
    EXPECT_TRUE(mcToolListModel::IsNameTaken(L" BALL ", model.TakenNamesAndNumbers().names));
    EXPECT_FALSE(mcToolListModel::IsNameTaken(L"Ball", model.TakenNamesAndNumbers(model.At(1)).names));
}

TEST(ToolListModel, DropRules)
{
    struct Case {
        const char* name;
        bool expanded;
        size_t dragged, target;
        bool above, moved;
        const wchar_t* after;
    } cases[] = {
        {"group onto its own member", true, 1, 2, false, false, L"t1 G( t2 ) t3"},
        {"tool below a collapsed group goes first inside", false, 4, 1, false, true, L"t1 G( t3 t2 )"},
        {"tool above a tool", false, 4, 0, true, true, L"t3 t1 G( t2 )"},
        {"onto itself", false, 0, 0, true, false, L"t1 G( t2 ) t3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = Sample(c.expanded);
        EXPECT_EQ(model.Drop(c.dragged, c.target, c.above), c.moved);
        EXPECT_EQ(Names(model), c.after);
    }

    // A group dropped below a collapsed group lands after the whole of it.
    mcToolList list;
    list.push_back(Start(L"A"));
    list.push_back(End());
    list.push_back(Start(L"B"));
    list.push_back(Mill("b"));
    list.push_back(End());
    mcToolListModel model(std::move(list));
    EXPECT_TRUE(model.Drop(0, 2, false));
    EXPECT_EQ(Names(model), L"B( b ) A( )");
}

TEST(ToolListModel, InsertNeedsAListedReferenceAndNewGroupFollowsTheSelection)
{
    auto model = Sample(false);
    auto stranger = Mill("elsewhere");
    mcToolList one;
    one.push_back(Mill("new"));
    EXPECT_EQ(model.Insert(std::move(one), stranger.get(), true), -1);
    EXPECT_EQ(Names(model), L"t1 G( t2 ) t3");

    auto groups = Sample(false);
    EXPECT_EQ(groups.NewGroup(groups.At(1), L"N"), 1);  // collapsed, not empty: before it
    EXPECT_EQ(Names(groups), L"t1 N( ) G( t2 ) t3");
    EXPECT_EQ(groups.NewGroup(groups.At(1), L"M"), 2);  // empty: inside it
    EXPECT_EQ(Names(groups), L"t1 N( M( ) ) G( t2 ) t3");
}

TEST(ToolListModel, SelectionAtOpening)
{
    mcToolList list;
    list.push_back(Start(L"G"));
    list.push_back(Ball("ball"));
    list.push_back(Mill("mill"));
    list.push_back(End());
    mcToolListModel model(std::move(list));
    const std::vector<int> onlyMills{mcToolEndMill};
    EXPECT_EQ(model.InitialSelection(nullptr, onlyMills), 2);
    EXPECT_FALSE(mcToolListModel::IsSelectable(*model.At(1), onlyMills));
    EXPECT_TRUE(mcToolListModel::IsSelectable(*model.At(0), onlyMills));

    // The caller's tool by UUID and values; changed values fall back to the first entry.
    auto copy = model.At(2)->Clone(true);
    EXPECT_EQ(model.InitialSelection(copy.get(), onlyMills), 2);
    copy->GetToolData().SetToolNumber(9);
    EXPECT_EQ(model.InitialSelection(copy.get(), onlyMills), 0);
    EXPECT_EQ(mcToolListModel().InitialSelection(nullptr, onlyMills), -1);

    // Without a tool of its own, an operation's chooser opens on its own kind where the list has
    // one, else as before; the caller's tool still comes first.
    const std::vector<int> millsAndBalls{mcToolEndMill, mcToolBallNose};
    EXPECT_EQ(model.InitialSelection(nullptr, millsAndBalls, true, mcToolEndMill), 2);
    EXPECT_EQ(model.InitialSelection(nullptr, millsAndBalls, true, mcToolDrill), 1);
    copy = model.At(1)->Clone(true);
    EXPECT_EQ(model.InitialSelection(copy.get(), millsAndBalls, true, mcToolEndMill), 1);
}

// The starter database opens on a tool in the job's units: an inch job on the imperial end mill
// or drill, not on the metric ones listed first.
TEST(ToolListModel, TheStarterToolsOpenOnAToolInTheJobsUnits)
{
    const mcToolListModel model(mcMakeStarterTools());
    const struct {
        int kind;
        bool metric;
        const wchar_t* name;
    } cases[] = {{mcToolEndMill, true, L"End Mill (3 mm)"},
                 {mcToolEndMill, false, L"End Mill (1/8 inch)"},
                 {mcToolDrill, true, L"Drill (6 mm)"},
                 {mcToolDrill, false, L"Drill (1/4 inch)"}};
    for (const auto& c : cases) {
        const int at = model.InitialSelection(nullptr, {c.kind}, c.metric);
        ASSERT_GE(at, 0);
        EXPECT_EQ(model.At(static_cast<size_t>(at))->GetName(), c.name) << c.kind << " " << c.metric;
        EXPECT_EQ(model.At(static_cast<size_t>(at))->IsMetric(), c.metric);
    }
    // Every kind of tool allowed (the tool database opened from the menu): still a tool in the
    // job's units.
    for (bool metric : {true, false}) {
        const int at = model.InitialSelection(nullptr, {0, 1, 2, 3, 4, 5, 6, 9, 11}, metric);
        ASSERT_GE(at, 0);
        EXPECT_EQ(model.At(static_cast<size_t>(at))->GetName(), metric ? L"End Mill (3 mm)" : L"End Mill (1/8 inch)");
    }
    // Where the list holds no tool in the job's units, the first allowed one.
    mcToolList metricOnly;
    metricOnly.push_back(Mill("mill"));
    EXPECT_EQ(mcToolListModel(std::move(metricOnly)).InitialSelection(nullptr, {mcToolEndMill}, false), 0);
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(ToolListModel, OkWritesOnlyAWholeEditableDatabase)
{
    tool_kit::Strings strings;
    utScopedMessageResponder boxes;
    utTempFolder folder;
    const auto path = folder.Path() / "tools.tool_db";
    auto model = Sample(false);
    ASSERT_TRUE(model.Save(utWidePath(path)));

    // A file cut short: what was read is shown, but OK must not replace the file with it.
    auto bytes = FileBytes(path);
    bytes.resize(bytes.size() - 10);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    mcToolListModel partial;
    EXPECT_EQ(partial.Load(utWidePath(path), true), mcToolFileRead::Failed);
    EXPECT_TRUE(partial.IsReadOnly());
    EXPECT_TRUE(partial.Save(utWidePath(path)));
    EXPECT_EQ(FileBytes(path), bytes);

    // A database with a damaged entry left out: OK must not write the rest over it either.
    std::filesystem::remove(path);
    ASSERT_TRUE(model.Save(utWidePath(path)));
    auto forged = FileBytes(path);
    ASSERT_TRUE(tool_kit::ForgeKind(forged, "mcEndMillTool", mcToolGroupStart));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(forged.data()), forged.size());
    mcToolListModel leftOut;
    EXPECT_EQ(leftOut.Load(utWidePath(path), true), mcToolFileRead::LeftOut);
    EXPECT_EQ(leftOut.Size(), model.Size() - 1);
    EXPECT_TRUE(leftOut.IsReadOnly());
    EXPECT_TRUE(leftOut.Save(utWidePath(path)));
    EXPECT_EQ(FileBytes(path), forged);

    mcToolListModel locked;
    std::filesystem::remove(path);
    ASSERT_TRUE(model.Save(utWidePath(path)));
    EXPECT_EQ(locked.Load(utWidePath(path), false), mcToolFileRead::Complete);
    EXPECT_TRUE(locked.IsReadOnly());

    // A failed write reports false so that the dialog stays open with its edits.
    mcToolListModel editable;
    editable.Load(utWidePath(path), true);
    EXPECT_FALSE(editable.Save(utWidePath(folder.Path() / "no/such/folder.tool_db")));
    EXPECT_EQ(editable.Size(), 5u);
}

}  // namespace

}  // namespace mcToolListModel_test
