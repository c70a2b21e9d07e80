// Lookup, setters and getters, copying and merging, and the machine directive reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"
#include "util/utParameterList.h"
#include "util/utParameterObject.h"

namespace fs = std::filesystem;

namespace {
// Gives the names in list order, so a comparison checks order and spelling as well as presence.
std::vector<std::wstring> Names(const utParameterList& list)
{
    std::vector<std::wstring> out;
    for (size_t i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetAt(i)->GetName());
    return out;
}

std::wstring DataFile(const char* name)
{
    // The environment variable names the data directory; without it "data" is looked up from the
    // working directory.
    const char* dir = std::getenv("ZENTU_TEST_DATA");
    return utWidePath(fs::path(dir ? dir : "data") / name);
}
}  // namespace

TEST(utParameterList, LookupIgnoresCaseButNotType)
{
    utParameterList list;
    // Name and type together form the key, so a double and an int may share a name, and each
    // getter finds its own.
    list.SetDouble(L"Depth", 2.5);
    list.SetInt(L"depth", 4);
    EXPECT_EQ(list.GetDouble(L"DEPTH", 0.0), 2.5);
    EXPECT_EQ(list.GetInt(L"Depth", 0), 4);
    EXPECT_FALSE(list.HasParameter(L"Depth", utParamBool));
    // An empty name matches nothing.
    EXPECT_FALSE(list.HasParameter(L"", utParamDouble));
    EXPECT_TRUE(utParameterNamesEqual(L"\u00C9paisseur", L"\u00E9PAISSEUR"));

    // Setting an existing name and type changes it in place.
    list.SetDouble(L"DEPTH", 3.0);
    EXPECT_EQ(list.GetCount(), 2u);
    // The entry keeps its place and its first spelling; only the value changes, although the
    // setter wrote "DEPTH".
    EXPECT_EQ(list.GetAt(0)->GetName(), L"Depth");
    EXPECT_EQ(list.GetAt(0)->GetDouble(), 3.0);

    EXPECT_TRUE(list.RemoveParameter(L"depth", utParamDouble));
    // The remaining "depth" is an int, so a second removal of the double finds nothing and leaves
    // it alone.
    EXPECT_FALSE(list.RemoveParameter(L"depth", utParamDouble));
    EXPECT_EQ(Names(list), std::vector<std::wstring>{L"depth"});
}

TEST(utParameterList, GettersAnswerDefaultsAndAddOnlyWhenAsked)
{
    utParameterList list;
    // Without the third argument a miss returns the default and leaves the list empty; with true
    // the default is also stored.
    EXPECT_EQ(list.GetInt(L"Passes", 3), 3);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetInt(L"Passes", 5, true), 5);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetInt(L"Passes", 9, true), 5);  // found now: no second one
    EXPECT_EQ(list.GetCount(), 1u);

    EXPECT_EQ(list.GetString(L"Tool", L"none", true), L"none");
    // A null text is stored as an empty one. The parameter exists, so the getter returns "" and
    // not its default.
    list.SetString(L"Tool", nullptr);
    EXPECT_EQ(list.GetString(L"Tool", L"x"), L"");
    UUID nil;
    utCreateNilUuid(nil);
    EXPECT_TRUE(utIsNilUuid(list.GetGuid(L"Id", nil)));
    EXPECT_TRUE(list.GetBool(L"Climb", true, true));
    // Passes, Tool and Climb; the lookup of Id did not ask to be added.
    EXPECT_EQ(list.GetCount(), 3u);
}

TEST(utParameterList, NarrowNamesAndTextsAreWindows1252)
{
    utParameterList list;
    list.SetStringA("Post", "Caf\xE9");
    list.SetIntA("Lines", 7);
    list.SetDoubleA("Scale", 0.5);
    // The single byte E9 became the character U+00E9, and GetStringA below turns it back into the
    // same byte.
    EXPECT_EQ(list.GetString(L"post", L""), L"Caf\u00E9");
    EXPECT_TRUE(list.HasParameterA("LINES", utParamInt));
    EXPECT_FALSE(list.HasParameterA("", utParamInt));
    EXPECT_FALSE(list.HasParameterA(nullptr, utParamInt));
    EXPECT_STREQ(list.GetStringA("Post", "dflt"), "Caf\xE9");
    EXPECT_STREQ(list.GetStringA("Missing", "dflt"), "dflt");
    EXPECT_EQ(list.GetDouble(L"Scale", 0.0), 0.5);
}

TEST(utParameterList, CopyingSkipsUnsetParametersAndSurvivesSelfCopy)
{
    utParameterList list;
    list.SetInt(L"A", 1);
    // A parameter made without name or value counts as unset: it takes a place in this list but is
    // left out of copies.
    list.Append(new utParameter());
    list.SetString(L"B", L"b");
    EXPECT_EQ(utParameter().Clone(), nullptr);

    utParameterList copy(list);
    EXPECT_EQ(Names(copy), (std::vector<std::wstring>{L"A", L"B"}));
    // Changing the copy must not reach the original, which a shared parameter would allow.
    copy.GetAt(0)->SetInt(2);
    EXPECT_EQ(list.GetInt(L"A", 0), 1);  // deep copy

    // Clearing the target before reading the source would lose everything here, since both are one
    // list.
    copy.CopyFrom(&copy);
    EXPECT_EQ(copy.GetCount(), 2u);
    // Copying from null empties the list, whereas merging null, tested below, leaves it as it is.
    copy.CopyFrom(nullptr);
    EXPECT_TRUE(copy.IsEmpty());

    struct Owner : utParameterObject {};
    Owner a, b;
    a.SetDouble(L"Depth", 1.0);
    b.CopyParameters(&a);
    EXPECT_EQ(b.GetDouble(L"Depth", 0.0), 1.0);
}

TEST(utParameterList, MergeSkipsUnderscoreNamesAndReplacedOnesMoveToTheEnd)
{
    utParameterList target;
    target.SetString(L"ToolName", L"old");
    target.SetInt(L"Keep", 1);
    utParameterList source;
    source.SetInt(L"_ppdVersion", 3);
    source.SetString(L"ToolName", L"new");
    source.SetBool(L"Extra", true);
    source.Append(new utParameter());

    utParameterList plain(target);
    // With both flags false the underscore name is skipped, the existing ToolName keeps its value
    // and only Extra is added. The unset parameter is passed over in either mode.
    plain.Merge(&source, false, false);
    EXPECT_EQ(Names(plain), (std::vector<std::wstring>{L"ToolName", L"Keep", L"Extra"}));
    EXPECT_EQ(plain.GetString(L"ToolName", L""), L"old");

    utParameterList replaced(target);
    // With both flags true _ppdVersion comes along, and the old ToolName is removed before the new
    // one is appended in source order, which leaves Keep at the front.
    replaced.Merge(&source, true, true);
    EXPECT_EQ(Names(replaced), (std::vector<std::wstring>{L"Keep", L"_ppdVersion", L"ToolName", L"Extra"}));
    EXPECT_EQ(replaced.GetString(L"ToolName", L""), L"new");

    utParameterList self(target);
    // Merging a list into itself must neither duplicate nor reorder, though replacing would
    // otherwise remove entries from the list being walked.
    self.Merge(&self, true, true);
    EXPECT_EQ(Names(self), (std::vector<std::wstring>{L"ToolName", L"Keep"}));
    self.Merge(nullptr, true, true);
    EXPECT_EQ(self.GetCount(), 2u);
}

// ---- directive files ------------------------------------------------------------------------------

TEST(utParameterListDirectives, ReadsTypesQuotesCommentsAndWindows1252)
{
    // Catches any box the reader raises, so that its absence can be checked.
    utScopedMessageResponder boxes;
    utParameterList list;
    ASSERT_TRUE(list.ReadDirectiveFile(DataFile("directives.txt")));
    EXPECT_TRUE(boxes.Shown().empty());

    EXPECT_EQ(list.GetDouble(L"MaxFeed", 0.0), 5000.5);
    EXPECT_EQ(list.GetInt(L"Spindles", 0), 2);
    EXPECT_TRUE(list.GetBool(L"HasToolChanger", false));
    EXPECT_FALSE(list.GetBool(L"HasVacuum", true));
    // A getter that returns false could mean a stored false or a miss, so presence is checked on
    // its own.
    EXPECT_TRUE(list.HasParameter(L"HasVacuum", utParamBool));
    EXPECT_EQ(list.GetString(L"Name", L""), L"Router \u00E9t\u00E9");
    EXPECT_EQ(list.GetString(L"Tabbed", L""), L"xy");
    EXPECT_TRUE(list.HasParameter(L"Empty", utParamString));
    EXPECT_EQ(list.GetString(L"Empty", L"dflt"), L"");
    // Text that is no number is stored as 0, not rejected; the default of 1.0 would show a missing
    // entry.
    EXPECT_EQ(list.GetDouble(L"NotANumber", 1.0), 0.0);
    EXPECT_EQ(list.GetInt(L"LeadingDigits", 0), 12);
    EXPECT_EQ(list.GetString(L"Quote", L""), L"\"");  // one quote alone stays
    // A second directive of the same name and type is appended; lookups find the first.
    ASSERT_EQ(list.GetCount(), 11u);
    EXPECT_EQ(list.GetAt(10)->GetDouble(), -2.5);
}

TEST(utParameterListDirectives, MissingFileIsFalseWithoutMessage)
{
    // A file that cannot be opened gives false alone; a box is kept for a file with a bad line.
    utScopedMessageResponder boxes;
    utParameterList list;
    EXPECT_FALSE(list.ReadDirectiveFile(L""));
    EXPECT_FALSE(list.ReadDirectiveFile(DataFile("no-such-file.txt")));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(utParameterListDirectives, BadLinesAreReportedWithTheirNumber)
{
    struct Case {
        const char* what;
        std::string body;  // follows "D|Before=1\n"
        int line;
    };
    const Case cases[] = {
        {"three characters", "D|A\n", 2},
        {"unknown type letter", "X|A=1\n", 2},
        {"no bar", "D A=1\n", 2},
        {"no equals sign", "D|A 1\n", 2},
        {"bool yes", "\n; note\nB|Flag=yes\n", 4},
        {"double without value", "D|A=  \n", 2},
        {"int without value", "I|A=\n", 2},
        {"no name", "D| =1\n", 2},
        // 1,500 characters: a comment piece of 1,022, then the rest is a line of its own.
        {"overlong line", ";" + std::string(1499, 'a') + "\n", 3},
    };
    // The process id keeps test runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("zentu-directives-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases) {
        const fs::path file = dir / "machine.txt";
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before it is read.
        std::ofstream(file, std::ios::binary) << "D|Before=1\n" << c.body << "D|After=2\n";
        // A new responder for each case, so that exactly one box is expected each time.
        utScopedMessageResponder boxes;
        utParameterList list;
        EXPECT_FALSE(list.ReadDirectiveFile(utWidePath(file))) << c.what;
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].text, L"Invalid machine directive on line " + std::to_wstring(c.line) + L" of file\n" +
                                     utWidePath(file))
            << c.what;
        // What was read before the bad line stays in the list, and reading stops there: After is
        // never added.
        EXPECT_EQ(Names(list), std::vector<std::wstring>{L"Before"}) << c.what;
    }
    fs::remove_all(dir);
}
