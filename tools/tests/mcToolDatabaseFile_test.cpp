/*
 * Checks how lists of tools and group markers are stored, loaded, updated and installed, in memory
 * through StoreBytes and LoadBytes and on disk through WriteToolFile and ReadToolFile. Small
 * factories build the lists; the tests store them, damage chosen bytes and load them again. The
 * ToolFileTest fixture supplies message texts, a recorder of message boxes and a temporary folder,
 * so a test can compare the outcome code, the entries kept and the message shown. Several tests
 * find where a record ends by storing a shorter list, which works because records follow one
 * another behind a header of fixed size.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcStarterTools.h"
#include "tools/mcToolDatabaseFile.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/tests/mcToolTestKit.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utParameterList.h"
#include "util/utSystemError.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"

namespace mcToolDatabaseFile_test {

namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<mcTool> Start(const wchar_t* name)
{
    auto marker = std::make_unique<mcToolGroupMarker>(mcToolGroupStart, mcToolData());
    marker->SetName(name);
    return marker;
}
std::unique_ptr<mcTool> End() { return std::make_unique<mcToolGroupMarker>(mcToolGroupEnd, mcToolData()); }
std::unique_ptr<mcTool> EndMill(const char* name, double dia = 6)
{
    return std::make_unique<mcEndMillTool>(tool_kit::Data(true, dia, name));
}

// The tools are move-only, and an initializer list would hand them out as const, so they could not
// be moved into the list. The fold pushes the arguments one by one, left to right, which keeps the
// order the tests index by.
template <class... T>
mcToolList List(T&&... tools)
{
    mcToolList list;
    (list.push_back(std::forward<T>(tools)), ...);
    return list;
}

// A file that cannot be opened reads as no bytes, so two missing files would compare equal.
// Comparisons therefore mean something only once the writing has been checked.
Bytes FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void PutBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the caller reads it. Opening it this way also discards what the file held
    // before.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes Prefix(const char* text, std::initializer_list<uint8_t> head)
{
    Bytes b(head);
    // The text goes in without its terminating zero, as the archive stores a length in front of
    // the name instead.
    b.insert(b.end(), text, text + std::strlen(text));
    return b;
}

// An end mill whose stored form breaks off after its base record, as a failing disk would.
class BrokenTool : public mcEndMillTool {
public:
    BrokenTool() : mcEndMillTool(tool_kit::Data(true, 3, "broken")) {}
    void Serialize(CArchive& ar) override
    {
        // The base record goes out first, so the exception arrives when part of this entry has
        // already been written, not before the first byte.
        mcTool::Serialize(ar);
        throw CFileException(CFileException::diskFull);
    }
};

struct ToolFileTest : ::testing::Test {
    // Both texts take the path through %ls, so the tests can build the expected message by joining
    // the text and the path.
    tool_kit::Strings strings{{{254, L"cannot write %ls"}, {255, L"cannot read %ls"}}};
    utScopedMessageResponder boxes;
    utTempFolder folder;
    std::wstring Path(const char* name) const { return utWidePath(folder.Path() / name); }
};

TEST_F(ToolFileTest, GroupWithOneToolStoresMarkersAndClassBackReference)
{
    auto list = List(Start(L"A"), EndMill("one"), End());
    const Bytes bytes = mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(list));
    // The header is the version, 3, and the number of entries, also 3, each in four bytes with the
    // low byte first. Then comes the archive's tag for a class it has not stored before, the
    // schema and the length of the class name, 17 letters.
    const Bytes head = Prefix("mcToolGroupMarker", {3, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 1, 0, 17, 0});
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + head.size()), head);

    // The first two records are the same whatever the count says, so the third starts where a
    // file of those two ends.
    auto firstTwo = List(Start(L"A"), EndMill("one"));
    const size_t third = mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(firstTwo)).size();
    ASSERT_GT(bytes.size(), third + 2);
    // The two bytes form 0x8001: the high bit says that a known class follows, and 1 is the number
    // the archive gave to the first class it stored, the marker's. The End entry therefore does
    // not repeat the class name.
    EXPECT_EQ(bytes[third], 0x01);
    EXPECT_EQ(bytes[third + 1], 0x80);
}

TEST_F(ToolFileTest, WrittenReadAndWrittenAgainIsIdenticalAndKeepsGroups)
{
    auto list = List(Start(L"A"), Start(L"B"), EndMill("inner"), End(), EndMill("in A"), End(), EndMill("top"));
    // Only B is expanded. A stays closed, so the checks after reading can tell a flag kept per
    // marker from one applied to all.
    static_cast<mcToolGroupMarker*>(list[1].get())->SetExpanded(true);
    // The group paths are stored with each tool; a list in use always has them up to date.
    mcToolDatabaseFile::UpdateGroupPaths(list);
    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(list, Path("db.tool_db")));

    mcToolList read;
    ASSERT_EQ(mcToolDatabaseFile::ReadToolFile(read, Path("db.tool_db")), mcToolFileRead::Complete);
    ASSERT_EQ(read.size(), 7u);
    // The inner tool lies in B, which lies in A, so its path joins both names from the outside in.
    // After B's End marker the path falls back to A, and after A's End marker to nothing.
    EXPECT_EQ(read[2]->GetToolData().GetGroupPath(), L"A | B");
    EXPECT_EQ(read[4]->GetToolData().GetGroupPath(), L"A");
    EXPECT_EQ(read[6]->GetToolData().GetGroupPath(), L"");
    EXPECT_TRUE(static_cast<mcToolGroupMarker*>(read[1].get())->IsExpanded());
    EXPECT_FALSE(static_cast<mcToolGroupMarker*>(read[0].get())->IsExpanded());
    EXPECT_EQ(read[2]->GetUuid(), list[2]->GetUuid());

    // Writing what was read must give the same bytes, so whatever the reader drops or alters in a
    // stored field shows up here even if no check above asks for it.
    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(read, Path("again.tool_db")));
    EXPECT_EQ(FileBytes(folder.Path() / "again.tool_db"), FileBytes(folder.Path() / "db.tool_db"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ToolFileTest, ReadAppendsToTheGivenList)
{
    auto list = List(EndMill("file"));
    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(list, Path("one.tool")));
    auto target = List(Start(L"G"), EndMill("before"), End());
    ASSERT_EQ(mcToolDatabaseFile::ReadToolFile(target, Path("one.tool")), mcToolFileRead::Complete);
    ASSERT_EQ(target.size(), 4u);
    EXPECT_EQ(target[3]->GetName(), L"file");
    // Nothing here has called UpdateGroupPaths, so the path on this older entry shows that a read
    // brings the paths of the whole list up to date, not just those of the entries it adds.
    EXPECT_EQ(target[1]->GetToolData().GetGroupPath(), L"G");
}

TEST_F(ToolFileTest, ExportedEmptyGroupHoldsItsTwoMarkers)
{
    auto list = List(EndMill("x"), Start(L"Empty"), End(), EndMill("y"));
    auto view = mcToolDatabaseFile::View(list);
    const size_t end = mcToolDatabaseFile::FindGroupEnd(view, 1);
    ASSERT_EQ(end, 2u);
    // FindGroupEnd gives the index of the End marker itself, so the range needs one more to
    // include it: from 1 up to but not including 3. The pointers do not own the tools, so list
    // must outlive both view and group.
    const std::vector<const mcTool*> group(view.begin() + 1, view.begin() + end + 1);
    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(group, Path("g.tool")));
    const Bytes bytes = FileBytes(folder.Path() / "g.tool");
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{3, 0, 0, 0, 2, 0, 0, 0}));
}

TEST_F(ToolFileTest, VersionsUpToThreeReadAndLaterVersionsAreRefused)
{
    auto list = List(EndMill("t"));
    Bytes bytes = mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(list));

    // The version is stored low byte first, so changing byte 0 alone turns 3 into 2, and further
    // down into 4.
    bytes[0] = 2;
    mcToolList read;
    EXPECT_EQ(mcToolDatabaseFile::LoadBytes(read, bytes, L"v2"), mcToolFileRead::Complete);
    EXPECT_EQ(read.size(), 1u);

    bytes[0] = 4;
    EXPECT_EQ(mcToolDatabaseFile::LoadBytes(read, bytes, L"v4"), mcToolFileRead::LaterVersion);
    // The list still holds the entry from the version 2 read, so a size of 1 means that the
    // refused file added nothing and removed nothing.
    EXPECT_EQ(read.size(), 1u);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // This text is not one of the fixture's two and does not contain the name passed in, unlike
    // the message for a file that fails part way.
    EXPECT_EQ(boxes.Shown()[0].text, L"ERROR: Tooldatabase written by later version of program");
    EXPECT_EQ(boxes.Shown()[0].style, 128u);
}

TEST_F(ToolFileTest, MissingFileGivesEmptyListSilently)
{
    mcToolList read;
    // Missing is an outcome of its own, apart from Failed, so a caller can treat a first start
    // without a database as normal. No message is shown for it.
    EXPECT_EQ(mcToolDatabaseFile::ReadToolFile(read, Path("none.tool_db")), mcToolFileRead::Missing);
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(boxes.Shown().empty());
}

// Files from other people: only whole entries of tool classes are kept, and a stored count never
// decides how much is allocated.
TEST_F(ToolFileTest, RefusedFilesKeepOnlyWholeEntriesAndSay255)
{
    auto two = List(EndMill("first"), EndMill("second", 3));
    const Bytes good = mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(two));
    auto one = List(EndMill("first"));
    // The count takes four bytes whatever its value, so the length of a file with one entry is
    // also the offset at which the second entry starts in good.
    const size_t firstEnd = mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(one)).size();

    // Five bytes off the end fall inside the second record, so the first is still whole and is
    // kept.
    Bytes truncated(good.begin(), good.end() - 5);
    Bytes hugeCount = good;
    // Bytes 4 to 7 are the count, which becomes 0x7FFFFFFF. Both real entries are read before the
    // data runs out, so two are kept although the read fails.
    hugeCount[4] = 0xFF, hugeCount[5] = 0xFF, hugeCount[6] = 0xFF, hugeCount[7] = 0x7F;
    // A second entry that is an archive object of a registered class that is not a tool.
    Bytes notATool(good.begin(), good.begin() + firstEnd);
    {
        utParameterList params;
        params.SetInt(L"x", 1);
        // The object is stored by an archive of its own, so it begins with a full class name and
        // can be appended behind the first entry without referring to anything there.
        Bytes obj = archive_bytes::Store([&](CArchive& ar) { ar.WriteObject(&params); });
        notATool.insert(notATool.end(), obj.begin(), obj.end());
    }
    // A second entry that refers back to the first instead of being a new object.
    Bytes backReference(good.begin(), good.begin() + firstEnd);
    // The archive numbers classes and objects in one sequence: the first class is 1 and the first
    // tool is 2. The two bytes 02 00 therefore name the first tool again, which would give the
    // list two owners of one object.
    backReference.push_back(0x02);
    backReference.push_back(0x00);

    struct Case {
        const char* name;
        Bytes bytes;
        size_t kept;
    } cases[] = {
        {"truncated", truncated, 1},
        {"huge count", hugeCount, 2},
        {"not a tool", notATool, 1},
        {"back reference", backReference, 1},
        {"header only", Bytes{3, 0, 0}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder and the file are shared by the cases, so the boxes are cleared here and
        // PutBytes overwrites the file; otherwise the count of one box would hold only for the
        // first case.
        boxes.Clear();
        const auto path = folder.Path() / "bad.tool";
        PutBytes(path, c.bytes);
        mcToolList read;
        EXPECT_EQ(mcToolDatabaseFile::ReadToolFile(read, utWidePath(path)), mcToolFileRead::Failed);
        EXPECT_EQ(read.size(), c.kept);
        if (c.kept) {
            EXPECT_EQ(read[0]->GetName(), L"first");
        }
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, L"cannot read " + utWidePath(path));
    }
}

TEST_F(ToolFileTest, AnEntryWhoseKindDoesNotFitItsClassIsLeftOutAndNamed)
{
    struct Case {
        const char* className;
        int32_t kind;
        const wchar_t* leftOut;
        // The names expected in the list, in file order. In the last case the Start marker is left
        // out while its End marker stays, so a list that was read can be unbalanced.
        std::vector<std::wstring> kept;
    } cases[] = {
        {"mcEndMillTool", mcToolGroupStart, L"Imposter", {L"Group A", L"Fine", L"ToolGroup - End"}},
        {"mcEndMillTool", mcToolGroupEnd, L"Imposter", {L"Group A", L"Fine", L"ToolGroup - End"}},
        {"mcToolGroupMarker", mcToolEndMill, L"Group A", {L"Imposter", L"Fine", L"ToolGroup - End"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        boxes.Clear();
        auto list = List(Start(L"Group A"), EndMill("Imposter"), EndMill("Fine", 3), End());
        Bytes bytes = mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(list));
        // The class name is spelled out only in the first record of each class, so the forged end
        // mill is Imposter and not Fine, which comes later and refers back to the class.
        ASSERT_TRUE(tool_kit::ForgeKind(bytes, c.className, c.kind));
        mcToolList read;
        EXPECT_EQ(mcToolDatabaseFile::LoadBytes(read, bytes, L"forged.tool_db"), mcToolFileRead::LeftOut);
        std::vector<std::wstring> names;
        for (const auto& tool : read) {
            names.push_back(tool->GetName());
            EXPECT_TRUE(tool->KindFitsClass());
        }
        EXPECT_EQ(names, c.kept);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find(L"forged.tool_db"), std::wstring::npos);
        // Each name left out stands on its own line, indented by four spaces, below the text that
        // names the file.
        EXPECT_NE(boxes.Shown()[0].text.find(std::wstring(L"\n    ") + c.leftOut), std::wstring::npos);
    }
}

TEST_F(ToolFileTest, ABackReferenceToALeftOutEntryFailsTheRead)
{
    // The third entry is the first written again: the archive stores it as a back-reference to
    // the entry the reader leaves out.
    auto list = List(EndMill("Imposter"), EndMill("Fine", 3));
    // The raw pointer form lets one tool appear twice, which a list of owning pointers could not
    // express.
    Bytes bytes = mcToolDatabaseFile::StoreBytes({list[0].get(), list[1].get(), list[0].get()});
    ASSERT_TRUE(tool_kit::ForgeKind(bytes, "mcEndMillTool", mcToolGroupStart));
    mcToolList read;
    // An entry left out would by itself give LeftOut. The reference to it cannot be turned into an
    // entry, so the read fails, and Fine, read before that point, is kept.
    EXPECT_EQ(mcToolDatabaseFile::LoadBytes(read, bytes, L"forged.tool_db"), mcToolFileRead::Failed);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->GetName(), L"Fine");
}

TEST_F(ToolFileTest, SaveFailingHalfWayLeavesTheOldFileByteIdentical)
{
    auto old = List(Start(L"Keep"), EndMill("kept"), End());
    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(old, Path("db.tool_db")));
    const Bytes before = FileBytes(folder.Path() / "db.tool_db");

    mcToolList broken;
    // A sound tool comes first, so one complete entry has been stored by the time BrokenTool
    // throws.
    broken.push_back(EndMill("fine"));
    broken.push_back(std::make_unique<BrokenTool>());
    EXPECT_FALSE(mcToolDatabaseFile::WriteToolFile(broken, Path("db.tool_db")));
    EXPECT_EQ(FileBytes(folder.Path() / "db.tool_db"), before);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"cannot write " + Path("db.tool_db"));
    EXPECT_EQ(boxes.Shown()[0].style, 128u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    // A folder that does not exist cannot take the file: the same message with the system's
    // reason, nothing created.
    boxes.Clear();
    EXPECT_FALSE(mcToolDatabaseFile::WriteToolFile(old, Path("missing/db.tool_db")));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // ENOENT is the system's error for a path that does not exist; its text follows on a second
    // line. The disk-full failure above ends with the path.
    EXPECT_EQ(boxes.Shown()[0].text, L"cannot write " + Path("missing/db.tool_db") + L"\n" + utGetSystemErrorText(ENOENT));
}

TEST_F(ToolFileTest, UnbalancedMarkersDoNotUpsetGroupPaths)
{
    // The list starts with an End that closes nothing and finishes with a group that is never
    // closed.
    auto list = List(End(), EndMill("top"), Start(L"Open"), EndMill("inside"));
    mcToolDatabaseFile::UpdateGroupPaths(list);
    EXPECT_EQ(list[1]->GetToolData().GetGroupPath(), L"");
    EXPECT_EQ(list[3]->GetToolData().GetGroupPath(), L"Open");
    // A group without an End marker gives the list's size, which is no valid index. Code that cuts
    // out a group by adding one to the result has to rule this out first.
    EXPECT_EQ(mcToolDatabaseFile::FindGroupEnd(list, 2), list.size());
}

TEST_F(ToolFileTest, StarterDatabaseIsBalancedAndInstalledOnlyWhereNoneIs)
{
    mcToolList starter = mcMakeStarterTools();
    int depth = 0, tools = 0;
    for (const auto& t : starter) {
        depth += t->GetKind() == mcToolGroupStart ? 1 : t->GetKind() == mcToolGroupEnd ? -1 : 0;
        // Checked at each entry, because an End in front of its Start would still bring the sum to
        // 0 at the end.
        ASSERT_GE(depth, 0);
        // The kinds of real tools are numbered below the two marker kinds, so this comparison
        // leaves out both markers.
        if (t->GetKind() < mcToolGroupStart) {
            ++tools;
            EXPECT_TRUE(t->HasTables()) << t->GetName().c_str();
            EXPECT_FALSE(t->GetToolData().GetGroupPath().empty());
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_GE(tools, 8);

    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(starter, Path("starter.tool_db")));
    // Path only builds the name. The folder does not exist yet, so installing has to create it,
    // both levels of it.
    const std::wstring userFolder = Path("user/ToolDatabase");
    EXPECT_TRUE(mcToolDatabaseFile::InstallStarterDatabase(Path("starter.tool_db"), userFolder));
    const auto installed = utFsPath(userFolder) / "tools.tool_db";
    EXPECT_EQ(FileBytes(installed), FileBytes(folder.Path() / "starter.tool_db"));

    // The user's own database is never replaced.
    PutBytes(installed, Bytes{3, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(mcToolDatabaseFile::InstallStarterDatabase(Path("starter.tool_db"), userFolder));
    EXPECT_EQ(FileBytes(installed).size(), 8u);
    EXPECT_FALSE(mcToolDatabaseFile::InstallStarterDatabase(Path("no-such.tool_db"), Path("other")));
}

}  // namespace

}  // namespace mcToolDatabaseFile_test
