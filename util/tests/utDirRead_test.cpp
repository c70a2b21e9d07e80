/*
 * Checks folder scanning, numbered file lists and file-name helpers, using real files wherever the
 * disk matters. The directory tests register folders with AddFolder, gather matches from them with
 * FindFiles, order these with SortEntries and compare the resulting paths. Tests that touch the
 * disk create their own utTempFolder, so they share no files and can run in any order. The name
 * helpers work on text alone and are driven by tables of input and expected result.
 */
#include "util/utDirRead.h"
#include "util/utFileList.h"
#include "util/utFilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "util/tests/utTempFolder.h"

namespace fs = std::filesystem;

namespace {
// Paths relative to the temporary folder, for readable expectations.
std::vector<std::wstring> Relative(const utTempFolder& tmp, const std::vector<std::wstring>& paths)
{
    std::vector<std::wstring> out;
    // The slash belongs to the prefix, so a stripped path begins with a name: root plus "Data/A"
    // comes back as "Data/A", not "/Data/A".
    const std::wstring root = tmp.WPath() + L"/";
    // rfind with position 0 can match only at the very start, which makes it a prefix test. A path
    // outside the root passes through whole and so shows up in a failed expectation.
    for (const auto& p : paths) out.push_back(p.rfind(root, 0) == 0 ? p.substr(root.size()) : p);
    return out;
}
// Keeps the order the entries have in dir, so comparisons made through this helper check sorting
// as well as content.
std::vector<std::wstring> EntryPaths(const utTempFolder& tmp, const utDirRead& dir)
{
    std::vector<std::wstring> paths;
    for (const auto& e : dir.Entries()) paths.push_back(e.m_path);
    return Relative(tmp, paths);
}
using WStrings = std::vector<std::wstring>;
}  // namespace

TEST(utDirRead, ListsEachFolderAfterItsSubfoldersAndTheRootLast)
{
    utTempFolder tmp;
    fs::create_directories(tmp.Path() / "Data/A/X");
    tmp.Write("Data/file.txt");
    utDirRead dir;
    // The literal ends in three backslashes. The expected root is plain "Data", so trailing
    // separators must be stripped, backslashes included.
    dir.AddFolder(tmp.WPath() + L"/Data\\\\\\", true);
    EXPECT_EQ(Relative(tmp, dir.Folders()), (WStrings{L"Data/A/X", L"Data/A", L"Data"}));
}

TEST(utDirRead, DoesNotFollowLinksToFolders)
{
    utTempFolder tmp;
    fs::create_directories(tmp.Path() / "Data/A");
    // The link points back to its own grandparent, so a scan that followed it would go round
    // through Data/A/loop/A/loop.
    fs::create_directory_symlink(tmp.Path() / "Data", tmp.Path() / "Data/A/loop");
    utDirRead dir;
    dir.AddFolder(tmp.WPath() + L"/Data", true);
    EXPECT_EQ(Relative(tmp, dir.Folders()), (WStrings{L"Data/A", L"Data"}));

    // Scanning still reports the link as the folder it points to.
    ASSERT_TRUE(dir.FindFiles(L"*", false, true));
    // Nothing is sorted here: entries follow the order of Folders(), so what lies in Data/A comes
    // before what lies in Data.
    ASSERT_EQ(EntryPaths(tmp, dir), (WStrings{L"Data/A/loop", L"Data/A"}));
    EXPECT_TRUE(dir.GetEntry(0).m_attributes & utFILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_TRUE(dir.GetEntry(0).m_folder);
}

TEST(utDirRead, FindsFilesAndFoldersByPattern)
{
    utTempFolder tmp;
    // The contents are one, two and three bytes long, which gives the size sort further down a
    // definite order.
    tmp.Write("F/page.htm", "1");
    tmp.Write("F/page.html", "22");
    tmp.Write("F/Other.HTM", "333");
    tmp.Write("F/readme");
    // A folder whose name fits *.htm: only the files and folders flags can keep it out of a result
    // or let it in.
    fs::create_directories(tmp.Path() / "F/sub.htm");
    utDirRead dir;
    dir.AddFolder(tmp.WPath() + L"/F", false);
    dir.AddFolder(tmp.WPath() + L"/missing", false);  // no entries, no failure

    struct Case { const wchar_t* pattern; bool files, folders; WStrings found; };
    const Case cases[] = {
        {L"*.htm", true, false, {L"F/Other.HTM", L"F/page.htm"}},  // case-insensitive; .html is not .htm
        {L"*.htm*", true, false, {L"F/Other.HTM", L"F/page.htm", L"F/page.html"}},
        {L"*.htm", false, true, {L"F/sub.htm"}},
        {L"page.ht?", true, false, {L"F/page.htm"}},
        {L"*.*", true, true, {L"F/Other.HTM", L"F/page.htm", L"F/page.html", L"F/readme", L"F/sub.htm"}},
    };
    for (const Case& c : cases) {
        // The folders added above must survive this call, since they are not added again for the
        // next pattern.
        dir.ClearEntries();
        ASSERT_TRUE(dir.FindFiles(c.pattern, c.files, c.folders));
        // A file system promises no listing order, so the result is sorted before it is compared.
        // The expected order puts "Other" before "page", which holds with or without regard to
        // case.
        dir.SortEntries(utDirRead::sortByPath, false);
        // Copying wide characters one by one into a narrow string works because the patterns are
        // plain ASCII.
        EXPECT_EQ(EntryPaths(tmp, dir), c.found) << std::string(c.pattern, c.pattern + wcslen(c.pattern));
    }

    dir.ClearEntries();
    dir.FindFiles(L"*.htm*", true, false);
    // The second argument asks for descending order: three bytes, then two, then one.
    dir.SortEntries(utDirRead::sortBySize, true);
    EXPECT_EQ(EntryPaths(tmp, dir), (WStrings{L"F/Other.HTM", L"F/page.html", L"F/page.htm"}));
    EXPECT_EQ(dir.GetEntry(0).m_size, 3u);
    EXPECT_FALSE(dir.GetEntry(0).m_folder);
}

TEST(utDirRead, SortsSizesAndTimesAsSixtyFourBitNumbers)
{
    utTempFolder tmp;
    tmp.Write("big.bin");
    fs::resize_file(tmp.Path() / "big.bin", 5ull << 30);  // sparse: takes no disk space
    tmp.Write("small.bin", std::string(1024, 'x'));
    // Sets small.bin one year ahead of big.bin. Counted in 100 ns steps that gap is about 3.15e14,
    // far more than 32 bits hold.
    fs::last_write_time(tmp.Path() / "small.bin", fs::last_write_time(tmp.Path() / "big.bin") + std::chrono::hours(24 * 365));
    utDirRead dir;
    dir.AddFolder(tmp.WPath(), false);
    ASSERT_TRUE(dir.FindFiles(L"*.bin", true, false));

    dir.SortEntries(utDirRead::sortBySize, false);
    EXPECT_EQ(Relative(tmp, {dir.GetEntry(0).m_path, dir.GetEntry(1).m_path}), (WStrings{L"small.bin", L"big.bin"}));
    // 5 << 30 is 5368709120. Cut to 32 bits it would be 1073741824, still more than 1024, so the
    // order alone would not reveal the loss but this exact comparison does.
    EXPECT_EQ(dir.GetEntry(1).m_size, 5ull << 30);

    // Descending by date puts the newer small.bin first.
    dir.SortEntries(utDirRead::sortByDate, true);
    EXPECT_EQ(Relative(tmp, {dir.GetEntry(0).m_path, dir.GetEntry(1).m_path}), (WStrings{L"small.bin", L"big.bin"}));
    // File times count 100 ns steps since 1601: a file written now lies past 2020 in them.
    EXPECT_GT(dir.GetEntry(1).m_lastWriteTime, 132223104000000000ull);
}

TEST(utDirRead, MatchesExtensionKeepsOnlyEqualExtensionLengths)
{
    struct Case { const wchar_t* name; const wchar_t* pattern; bool kept; };
    // A pattern extension without a star must equal the name's in length: ".html" has five
    // characters against four in ".htm" and is dropped, while "*.htm*" keeps it. A name without an
    // extension is kept, and so is any name here under "*". An empty name or an empty pattern
    // keeps nothing.
    const Case cases[] = {
        {L"a.html", L"*.htm", false}, {L"a.htm", L"*.htm", true},  {L"a.html", L"*.htm*", true},
        {L"readme", L"*.htm", true},  {L"a.htm", L"*", true},      {L"", L"*.htm", false},
        {L"a.htm", L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(utDirRead::MatchesExtension(c.name, c.pattern), c.kept);
}

TEST(utFileList, GivesConsecutiveIdsUpToTheMaximum)
{
    utTempFolder tmp;
    tmp.Write("Samples/b/two.tsk");
    tmp.Write("Samples/b/one.tsk");
    tmp.Write("Samples/b/three.TSK");
    tmp.Write("Samples/a/z.tsk");
    tmp.Write("Samples/a/y.tsk");
    tmp.Write("Samples/a/x.dxf");
    tmp.Write("Samples/a/notes.txt");

    utFileList list;
    // The limit of 2 applies after the matches of both patterns are sorted by path together: x.dxf
    // comes first although *.tsk is the first pattern. Ids follow that order, 33400 and then
    // 33401.
    EXPECT_EQ(list.Build(tmp.WPath() + L"/Samples", {L"*.tsk", L"*.dxf"}, true, 33400, 2), 2);
    EXPECT_EQ(list.GetAt(0).m_path, tmp.WPath() + L"/Samples/a/x.dxf");
    EXPECT_EQ(list.GetAt(0).m_id, 33400);
    EXPECT_EQ(list.GetAt(1).m_name, L"y.tsk");
    EXPECT_EQ(list.GetAt(1).m_title, L"y");
    EXPECT_EQ(list.GetAt(1).m_extension, L".tsk");
    EXPECT_EQ(list.GetAt(1).m_id, 33401);

    list.RemoveAll();
    // A maximum of 0 means no limit. The four files in a and the three in b make 7.
    EXPECT_EQ(list.Build(tmp.WPath() + L"/Samples", {L"*.tsk", L"*.*"}, true, 10, 0), 7);
    EXPECT_EQ(list.GetAt(6).m_name, L"two.tsk");  // listed once although both patterns match
    // Ids run from 10 to 16 for indexes 0 to 6, so 16 is the last file and 17 belongs to none.
    ASSERT_NE(list.FindPath(16), nullptr);
    EXPECT_EQ(*list.FindPath(16), tmp.WPath() + L"/Samples/b/two.tsk");
    EXPECT_EQ(list.FindPath(17), nullptr);

    // Existing entries stay in front; ids start again from the given first id.
    EXPECT_EQ(list.Build(tmp.WPath() + L"/Samples/a", {L"*.dxf"}, false, 10, 0), 8);
    // x.dxf is already in the list from the previous Build and is still added, so duplicates are
    // dropped only within one call. Id 10 now also belongs to the entry at index 0: ids are unique
    // only within one Build.
    EXPECT_EQ(list.GetAt(7).m_id, 10);
    // With no folder or no patterns Build returns 0, although the call before returned the full
    // count of 8.
    EXPECT_EQ(list.Build(L"", {L"*.dxf"}, false, 10, 0), 0);
    EXPECT_EQ(list.Build(tmp.WPath(), {}, false, 10, 0), 0);
}

TEST(utFilePaths, RoundTripsNamesThatAreNotUtf8)
{
    // Valid UTF-8 on both sides of the bytes FF and FE, which never occur in UTF-8.
    const std::string raw = "caf\xc3\xa9-\xff\xfe-\xe4\xb8\xad";
    const std::wstring wide = utWidePath(raw);
    EXPECT_EQ(wide, std::wstring(L"caf\u00e9-") + wchar_t(0xDCFF) + wchar_t(0xDCFE) + L"-\u4e2d");
    EXPECT_EQ(utNativePath(wide), raw);
    // Both kinds of slash end a folder name, whatever the platform's own separator is.
    EXPECT_EQ(utGetFileName(L"C:\\Textures\\oak.jpg"), L"oak.jpg");
    EXPECT_EQ(utGetFileName(L"/data/oak.jpg"), L"oak.jpg");
    EXPECT_EQ(utGetFileName(L"oak.jpg"), L"oak.jpg");
    EXPECT_EQ(utGetFileName(L""), L"");
}

TEST(utFilePaths, AnExtensionTypedOverTheProposedOneIsKeptOnce)
{
    // One extension is dropped when the name before it already ends in the same one, compared
    // without regard to case; the spelling typed first stays. Only one goes per call, so three
    // become two. "xngc.ngc" stays because its first "ngc" has no dot before it, and an empty
    // extension changes nothing.
    const struct {
        const wchar_t* typed;
        const wchar_t* extension;
        const wchar_t* saved;
    } cases[] = {
        {L"/home/a/x.ngc.ngc", L"ngc", L"/home/a/x.ngc"},
        {L"/home/a/Sign1.TSK.tsk", L"tsk", L"/home/a/Sign1.TSK"},
        {L"/home/a/x.ngc.ngc.ngc", L"ngc", L"/home/a/x.ngc.ngc"},
        {L"/home/a/x.ngc", L"ngc", L"/home/a/x.ngc"},
        {L"/home/a/x.nc.ngc", L"ngc", L"/home/a/x.nc.ngc"},
        {L"/home/a/xngc.ngc", L"ngc", L"/home/a/xngc.ngc"},
        {L"/home/a.ngc/.ngc", L"ngc", L"/home/a.ngc/.ngc"},  // the folder's name is not the file's
        {L"x.ngc.ngc", L"", L"x.ngc.ngc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utDropDoubledExtension(c.typed, c.extension), c.saved) << c.typed;
}

TEST(utFilePaths, SaveNamesCarryTheirExtensionOnce)
{
    // Unlike utDropDoubledExtension, this also adds a missing extension, and a dot in a folder
    // name such as "/w.old" does not count as one. "/w/.tsk.tsk" stays whole, since dropping one
    // would leave a name that is nothing but an extension. Empty text stays empty instead of
    // becoming ".tsk".
    struct Case {
        const wchar_t* typed;
        const wchar_t* saved;
    };
    for (const Case& c : {Case{L"/w/sign1.tsk.tsk", L"/w/sign1.tsk"}, Case{L"/w/sign1.TSK.tsk", L"/w/sign1.TSK"},
                          Case{L"/w/sign1.tsk", L"/w/sign1.tsk"}, Case{L"/w/sign1", L"/w/sign1.tsk"},
                          Case{L"/w.old/sign1", L"/w.old/sign1.tsk"}, Case{L"/w/sign1.ngc.tsk", L"/w/sign1.ngc.tsk"},
                          Case{L"/w/sign1.tsk.tsk.tsk", L"/w/sign1.tsk.tsk"}, Case{L"/w/.tsk.tsk", L"/w/.tsk.tsk"},
                          Case{L"", L""}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(utSaveFileName(c.typed, L"tsk"), c.saved);
    }
    EXPECT_EQ(utSaveFileName(L"/w/x.ngc.ngc", L"ngc"), L"/w/x.ngc");
    EXPECT_EQ(utSaveFileName(L"/w/x.ngc.ngc", L""), L"/w/x.ngc.ngc");
}
