/*
 * Drives mcToolpathSaver as its dialog would and checks what reaches the disk, the messages, the
 * stored settings and the programs it starts. A test sets up posts and toolpaths, puts the file
 * dialog's reply into dialogs.answer, calls OnSaveToolpath and then reads the result back. The
 * services are given to a saver when it is made, so a test changes them before that. The choice of
 * output to the device is held by the class and not by one saver, so it carries over from one
 * saver to the next.
 */
#include "post/tests/mcSaverTestKit.h"

#include <algorithm>

#include "post/mcPrintSpooler.h"
#include "toolpath/mcRotaryWrap.h"
#include "tools/mcMachineList.h"
#include "post/mcTempFile.h"
#include "toolpath/mcDicedPanelManager.h"
#include "util/tests/utSmallDisk.h"
#include "util/utProgressBar.h"
#include "util/utSystemError.h"
#include "util/utFilePaths.h"

#include <cerrno>
#include <fstream>

namespace mcToolpathSaver_test {

using namespace saver_test;

namespace {
// Gives the text of a shell script that records its arguments in the file args. Each is followed
// by a zero byte, which no argument can contain, so spaces and line breaks within one stay
// distinct from the gaps between them. The .done file is made last, as the sign that the record is
// complete. The path stands in single quotes and so must not contain one.
std::string Recorder(const fs::path& args)
{
    return "out='" + args.string() + "'\n: > \"$out\"\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out\"; done\ntouch \"$out.done\"\n";
}
}  // namespace

TEST(mcToolpathSaverText, ProposedFileNamesAndArgumentTemplates)
{
    // Each character that is not fit for a file name becomes one underscore; the space in the next
    // example is kept.
    EXPECT_EQ(mcToolpathSaver::ProposedFileName(L"a:b/c\"d"), L"a_b_c_d");
    EXPECT_EQ(mcToolpathSaver::ProposedFileName(L"x\\y'z<1>2?3*4|5^6 ok"), L"x_y_z_1_2_3_4_5_6 ok");
    struct Case {
        const char* pattern;
        std::vector<std::string> args;
    };
    // The first value is full of characters a shell would act on. They must come through as plain
    // text.
    const std::vector<std::pair<std::string, std::string>> values = {{"%1", "/t/a b;$(x)`y`"}, {"%2", "/t/r"}};
    // The template is split into arguments before the values go in, so "-i %1   -o %2" gives four
    // arguments although the value of %1 has a space. Quotes hold words together and can make an
    // empty argument. An unknown %s stays as it is, and %%1 is no escape: the first percent sign
    // stays and %1 is replaced.
    for (const Case& c : {Case{"%1", {"/t/a b;$(x)`y`"}},
                          Case{"-i %1   -o %2", {"-i", "/t/a b;$(x)`y`", "-o", "/t/r"}},
                          Case{"\"in file=%1\" --to=%2.out", {"in file=/t/a b;$(x)`y`", "--to=/t/r.out"}},
                          Case{"%s %%1 \"\"", {"%s", "%/t/a b;$(x)`y`", ""}}}) {
        EXPECT_EQ(mcToolpathSaver::ExpandTemplate(c.pattern, values), c.args) << c.pattern;
    }
}

TEST_F(SaverTest, SavesTheVisibleToolpathsThroughTheChosenPost)
{
    UsePosts({{"a.pp", PlainPost("Alpha")}, {"b.pp", PlainPost("Beta")}}, L"Beta");
    utParameterList notes;
    notes.SetString(L"Notes", L"job notes");
    // The variables FileName and FilePath are taken from this: the first is the name without
    // folder and extension, the second the whole path.
    services.documentPath = [] { return std::wstring(L"/jobs/sign board.tsk"); };
    TestSaver saver(false, nullptr, nullptr, nullptr, &notes, true, services);
    saver.OnInitDialog();
    EXPECT_EQ(saver.GetListEntries(), (std::vector<std::wstring>{L"Alpha", L"Beta"}));
    EXPECT_EQ(saver.GetListSelection(), 1);
    // The last number is the x where the cut starts, and it ends 40 further on. X10, X140, X240
    // and X340 in the output therefore tell the four toolpaths apart.
    Add(L"a:b/c\"d", 1, 10);
    Add(L"Second", 1, 100);
    Add(L"Hidden", 3, 200);
    Add(L"Third", 2, 300);
    // Index 2 is the toolpath named Hidden, so X240 must be missing from the file and its name
    // from the list of toolpaths written.
    manager.SetToolpathVisible(2, false, false);
    dialogs.answer = utWidePath(out() / "job.tap");
    saver.OnSaveToolpath();
    EXPECT_EQ(dialogs.extension, L"tap");
    EXPECT_EQ(dialogs.filter, L"Beta|*.tap||");
    // The proposal comes from the first toolpath's name, with the characters unfit for a file name
    // replaced.
    EXPECT_EQ(dialogs.proposed, L"a_b_c_d");
    EXPECT_TRUE(messages.Shown().empty()) << utWideToUtf8(Texts().empty() ? L"" : Texts()[0]);
    const std::string text = ReadFile(out() / "job.tap");
    EXPECT_NE(text.find("X10.000"), std::string::npos) << text;
    EXPECT_NE(text.find("X140.000"), std::string::npos) << text;
    EXPECT_NE(text.find("X340.000"), std::string::npos) << text;
    EXPECT_EQ(text.find("X240.000"), std::string::npos) << text;
    utParameterList& list = mcGetPostVariableList();
    // Tool 1 cuts two of the toolpaths but is listed once.
    EXPECT_EQ(list.GetString(L"ppToolsUsed", L""), L"1 = Mill 1\r\n2 = Mill 2\r\n");
    EXPECT_EQ(list.GetString(L"ppToolpathsOutput", L""), L"a:b/c\"d\r\nSecond\r\nThird\r\n");
    EXPECT_EQ(list.GetString(L"ppPostProcessor", L""), L"Beta");
    EXPECT_EQ(list.GetString(L"Notes", L""), L"job notes");
    EXPECT_EQ(list.GetString(L"FileName", L""), L"sign board");
    EXPECT_EQ(list.GetString(L"FilePath", L""), L"/jobs/sign board.tsk");
    // The post is stored by name and by index, for the next saver to start from.
    EXPECT_EQ(utGetProfileString(mcToolpathsSection, L"DefaultPP_Name", L""), L"Beta");
    EXPECT_EQ(utGetProfileInt(mcToolpathsSection, L"DefaultPP_Index", -1), 1);
    // The fallback is the opposite of what is expected, here and in the later check, so a setting
    // that was never stored fails.
    EXPECT_TRUE(utGetProfileBool(mcToolpathsSection, L"OutputVisibleToolpaths", false));

    // Only the current toolpath when not all visible ones are asked for.
    saver.allVisible = false;
    // Index 1 is Second, the toolpath with X140.
    manager.SetCurrentToolpath(1, false);
    dialogs.answer = utWidePath(out() / "one.tap");
    saver.OnSaveToolpath();
    const std::string one = ReadFile(out() / "one.tap");
    EXPECT_NE(one.find("X140.000"), std::string::npos) << one;
    EXPECT_EQ(one.find("X10.000"), std::string::npos) << one;
    EXPECT_EQ(one.find("X340.000"), std::string::npos) << one;
    EXPECT_FALSE(utGetProfileBool(mcToolpathsSection, L"OutputVisibleToolpaths", true));

    // A cancelled dialog writes nothing; an unwritable path reports the failure with the path.
    dialogs.answer.clear();
    saver.OnSaveToolpath();
    // The folder "none" does not exist, so no file can be made in it.
    dialogs.answer = utWidePath(out() / "none" / "x.tap");
    saver.OnSaveToolpath();
    EXPECT_TRUE(Shown(L"could not be saved to\n\n" + dialogs.answer)) << utWideToUtf8(Texts().back());
}

namespace {
// One toolpath cutting n squares of 5 mm side by side, each from safe Z and back.
mcToolpath* MakeSquares(int n)
{
    // Made only to borrow its tool and position data. It is deleted on return, which is why the
    // new toolpath gets a clone of the tool.
    std::unique_ptr<mcToolpath> model(MakeCut(L"Squares", 1, 0));
    // Each record is a kind of move with its start and end point.
    std::vector<std::pair<int32_t, std::pair<mcMovePoint, mcMovePoint>>> recs = {
        {mcMoveToolpathStart, {{0, 0, 20, 0}, {0, 0, 20, 0}}}};
    for (int i = 0; i < n; ++i) {
        // Fifty squares to a row, 10 apart: square 120 stands at x 200 (120 % 50 = 20) and y 20
        // (120 / 50 = 2).
        const float x = static_cast<float>(10 * (i % 50)), y = static_cast<float>(10 * (i / 50));
        const mcMovePoint corners[] = {{x, y, -1, 0}, {x + 5, y, -1, 0}, {x + 5, y + 5, -1, 0}, {x, y + 5, -1, 0}};
        recs.push_back({mcMoveTypeRapid, {{x, y, 5, 0}, {x, y, 5, 0}}});
        recs.push_back({mcMoveTypePlunge, {{x, y, 5, 0}, corners[0]}});
        // The fourth feed wraps round to corner 0 and closes the square, so the retract can start
        // from there.
        for (int k = 0; k < 4; ++k) recs.push_back({mcMoveTypeFeed, {corners[k], corners[(k + 1) % 4]}});
        recs.push_back({mcMoveTypeRetract, {corners[0], {x, y, 5, 0}}});
    }
    recs.push_back({mcMoveToolpathEnd, {{}, {}}});
    int size = 0;
    // This pass has no cursor and only adds up the sizes. The second pass writes the same records
    // into a buffer of exactly that size, so both have to go through them in the same order.
    for (auto& r : recs) size += mcWriteLineMove(r.first, r.second.first, r.second.second, nullptr, size);
    mcMoveCursor cursor(size);
    int offset = 0;
    for (auto& r : recs) offset += mcWriteLineMove(r.first, r.second.first, r.second.second, &cursor, offset);
    auto* tp = new mcToolpath(L"Squares", model->GetTool()->Clone(true).release(), model->GetPosData(), nullptr);
    tp->SetMoveBuffer(cursor.Data());
    // The caller has to take ownership; the tests pass the result straight to AddToolpath.
    return tp;
}
}  // namespace

TEST_F(SaverTest, ASaveOnAFullDiskFailsWithTheSystemsReasonAndKeepsTheEarlierFile)
{
    // Room for about a tenth of the job's G-code.
    utSmallDisk disk(56 * 1024);
    // Where no small disk can be mounted, the case cannot be produced and the test is skipped
    // instead of failed.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    UsePosts({{"a.pp", PlainPost("Alpha")}}, L"Alpha");
    const std::string earlier = "(start Squares)\nG0X0.000Y0.000Z20.000\nM30\n";
    // The file under the chosen name before the save; its bytes must outlive the failure.
    std::ofstream(disk.Path() / "squares.tap", std::ios::binary) << earlier;
    ASSERT_TRUE(manager.AddToolpath(MakeSquares(3000)));
    auto saver = MakeSaver();
    dialogs.answer = utWidePath(disk.Path() / "squares.tap");
    saver->OnSaveToolpath();
    EXPECT_TRUE(Shown(L"could not be saved to\n\n" + dialogs.answer));
    // The message has to carry the system's own text for a full disk, not just say that the save
    // failed.
    EXPECT_TRUE(Shown(utGetSystemErrorText(ENOSPC))) << utWideToUtf8(Texts().empty() ? L"" : Texts().back());
    EXPECT_EQ(ReadFile(disk.Path() / "squares.tap"), earlier);
    // Nothing half written may stay on the disk beside the earlier file, where it would go on
    // taking up the space.
    EXPECT_EQ(disk.Names(), std::vector<std::string>{"squares.tap"});

    // With room enough the same save writes the whole job.
    messages.Clear();
    dialogs.answer = utWidePath(out() / "squares.tap");
    saver->OnSaveToolpath();
    EXPECT_TRUE(messages.Shown().empty());
    const std::string all = ReadFile(out() / "squares.tap");
    // Shows that the job did not fit: the whole file is more than 8 * 56 * 1024 = 458752 bytes,
    // eight times the size asked for the small disk.
    EXPECT_GT(all.size(), 8 * 56 * 1024u);
    // The search starts 8 characters before the end, so it finds only an M30 that closes the file
    // and not one from further up.
    EXPECT_NE(all.find("M30", all.size() - 8), std::string::npos);
}

namespace {
// What the bar shown during a save was told, and a Cancel pressed once it reaches cancelAt.
struct BarRecord {
    std::vector<std::wstring> texts;
    std::vector<int> percents;
    int updates = 0;
    // Bars made and not yet destroyed; it has to be 0 again once a save returns.
    int alive = 0;
    int cancelAt = -1;  // never
    // Stays true once set, until the test resets it, so a bar made later with the same record
    // starts out cancelled.
    bool cancelled = false;
};

// Writes what it is told into a BarRecord outside itself, because the saver destroys the bar
// before the test can look at it.
class RecordingBar : public utProgressBar {
public:
    RecordingBar(BarRecord& record, const std::wstring& text) : m_record(record)
    {
        record.texts.push_back(text);
        ++record.alive;
    }
    ~RecordingBar() override { --m_record.alive; }
    bool SetPercent(int percent) override
    {
        m_record.percents.push_back(percent);
        // The first percentage at or past cancelAt presses Cancel, as the bar need not land on the
        // exact number. From then on each call that reports back returns false, which tells the
        // writer to stop.
        if (m_record.cancelAt >= 0 && percent >= m_record.cancelAt)
            m_record.cancelled = true;
        return !m_record.cancelled;
    }
    bool Update() override
    {
        ++m_record.updates;
        return !m_record.cancelled;
    }
    bool IsCancelled() override { return m_record.cancelled; }
    bool SetText(const std::wstring&, bool) override { return true; }

private:
    // Only a reference, so the record has to outlive the bar.
    BarRecord& m_record;
};

// Lists whatever lies in the folder, so a forgotten temporary file shows up too. The names are
// sorted because a directory is read in no fixed order.
std::vector<std::string> FileNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST_F(SaverTest, WritingMovesABarStepByStepAndCancelLeavesTheEarlierFile)
{
    UsePosts({{"a.pp", PlainPost("Alpha")}}, L"Alpha");
    ASSERT_TRUE(manager.AddToolpath(MakeSquares(3000)));
    dialogs.answer = utWidePath(out() / "plain.tap");
    // Saved before a bar is supplied, as the text that the later saves are compared with.
    MakeSaver()->OnSaveToolpath();
    const std::string plain = ReadFile(out() / "plain.tap");
    ASSERT_GT(plain.size(), 500000u);

    BarRecord bar;
    // The lambda keeps a reference to the record, so the rounds below must reset that same object
    // instead of making a new one.
    services.makeProgress = [&bar](const std::wstring& text) { return std::make_unique<RecordingBar>(bar, text); };
    auto saver = MakeSaver();
    dialogs.answer = utWidePath(out() / "shown.tap");
    saver->OnSaveToolpath();
    // The bar changes nothing written, moves by at most two percent at a time and goes when done.
    EXPECT_EQ(ReadFile(out() / "shown.tap"), plain);
    EXPECT_EQ(bar.texts, std::vector<std::wstring>{L"Writing the machine file"});
    ASSERT_FALSE(bar.percents.empty());
    // Together with the check on each step this proves that the bar did not jump: it starts at 2
    // or less, never rises by more than 2, and ends at 100.
    EXPECT_LE(bar.percents.front(), 2);
    EXPECT_EQ(bar.percents.back(), 100);
    for (size_t i = 1; i < bar.percents.size(); ++i)
        ASSERT_LE(bar.percents[i] - bar.percents[i - 1], 2) << i;
    EXPECT_TRUE(std::is_sorted(bar.percents.begin(), bar.percents.end()));
    EXPECT_EQ(bar.alive, 0);
    EXPECT_FALSE(saver->WasCancelled());

    // Cancel halfway: the earlier file keeps its bytes, nothing is left beside it, nothing is said.
    const std::string earlier = "(start Squares)\nM30\n";
    std::ofstream(out() / "earlier.tap", std::ios::binary) << earlier;
    // Once over an existing file and once for a name that is not there yet, which must not appear
    // after the Cancel.
    for (const bool exists : {true, false}) {
        const fs::path target = out() / (exists ? "earlier.tap" : "new.tap");
        bar = BarRecord();
        bar.cancelAt = 40;
        dialogs.answer = utWidePath(target);
        saver->OnSaveToolpath();
        EXPECT_TRUE(bar.cancelled);
        // In steps of at most 2, the first value to reach 40 is 40 or 41, so 45 leaves a little
        // room and still shows that the writing stopped.
        EXPECT_LT(bar.percents.back(), 45) << "the writing stops at the Cancel";
        EXPECT_TRUE(saver->WasCancelled());
        EXPECT_TRUE(messages.Shown().empty()) << utWideToUtf8(Texts().front());
        EXPECT_EQ(fs::exists(target), exists);
        if (exists) {
            EXPECT_EQ(ReadFile(target), earlier);
        }
        // The same three names in both rounds: neither new.tap nor a temporary file was added.
        EXPECT_EQ(FileNames(out()), (std::vector<std::string>{"earlier.tap", "plain.tap", "shown.tap"}));
        EXPECT_EQ(bar.alive, 0);
    }
    // The next save is not the cancelled one.
    bar = BarRecord();
    dialogs.answer = utWidePath(out() / "again.tap");
    // The same saver as before, so the mark of the cancelled save has to be taken back when a new
    // one starts.
    saver->OnSaveToolpath();
    EXPECT_FALSE(saver->WasCancelled());
    EXPECT_EQ(ReadFile(out() / "again.tap"), plain);
}

// The tiles are put in place together: a Cancel in the first tile writes no tile, and a Cancel in
// the last tile, after the first tile's file was complete, leaves the files of both tiles' names as
// they were; nothing is left beside them and nothing is said. Not cancelled, both tiles are written.
TEST_F(SaverTest, CancelInAnyTileLeavesEveryTilesFileAsItWas)
{
    UsePosts({{"a.pp", PlainPost("Alpha")}}, L"Alpha");
    Add(L"Left", 1, 20);
    Add(L"Right", 1, 450);
    // The panels are 200 wide. Left runs from 20 to 60 in the first one and Right from 450 to 490
    // in the third, from 400 to 600. The second holds no moves, hence the names T1 and T3.
    ASSERT_TRUE(manager.GetPanelManager(true)->Rebuild(200, 400, 0, mcDicedBorders()));
    const std::vector<std::string> tiles{"T1_job.tap", "T3_job.tap"};
    struct Case {
        // The percentage at which Cancel is pressed: 1 falls in the first tile.
        int cancelAt;
        // Whether files with the tiles' names are there before the save, to be kept as they are,
        // or not, in which case none may appear.
        bool oldFiles;
    };
    for (const Case& c : {Case{1, false}, Case{60, true}}) {  // 60: past the first tile, within the third
        SCOPED_TRACE(c.cancelAt);
        // The round before ended with a full save, so its tiles have to go first.
        for (const auto& e : fs::directory_iterator(out())) fs::remove(e.path());
        // Each old file holds its own name, so a mix-up between the two tiles would be noticed as
        // well.
        for (const std::string& name : c.oldFiles ? tiles : std::vector<std::string>{})
            std::ofstream(out() / name, std::ios::binary) << "old " << name;
        BarRecord bar;
        bar.cancelAt = c.cancelAt;
        services.makeProgress = [&bar](const std::wstring& text) { return std::make_unique<RecordingBar>(bar, text); };
        auto saver = MakeSaver();
        dialogs.answer = utWidePath(out() / "job.tap");
        saver->OnSaveToolpath();
        EXPECT_TRUE(bar.cancelled);
        EXPECT_TRUE(saver->WasCancelled());
        EXPECT_EQ(FileNames(out()), c.oldFiles ? tiles : std::vector<std::string>{});
        for (const std::string& name : c.oldFiles ? tiles : std::vector<std::string>{}) {
            EXPECT_EQ(ReadFile(out() / name), "old " + name);
        }
        EXPECT_TRUE(messages.Shown().empty());

        // Takes the Cancel back in the record the saver's bars share, so the same saver can now
        // finish the job.
        bar.cancelAt = -1;
        bar.cancelled = false;
        saver->OnSaveToolpath();
        EXPECT_EQ(FileNames(out()), tiles);
        EXPECT_NE(ReadFile(out() / "T1_job.tap").find("X20.000"), std::string::npos);
        // 450 less the third panel's corner at 400.
        EXPECT_NE(ReadFile(out() / "T3_job.tap").find("X50.000"), std::string::npos);
    }
    manager.DeletePanelManager();
}

TEST_F(SaverTest, TiledJobsWriteOneFilePerPanelThatHoldsMoves)
{
    UsePosts({{"a.pp", PlainPost("Alpha")}}, L"Alpha");
    Add(L"Left", 1, 20);
    Add(L"Right", 1, 450);
    mcDicedPanelManager* panels = manager.GetPanelManager(true);
    ASSERT_TRUE(panels->Rebuild(200, 400, 0, mcDicedBorders()));
    // Three panels but two files below: a panel without moves gets none.
    ASSERT_EQ(panels->GetPanelCount(), 3);
    auto saver = MakeSaver();
    EXPECT_TRUE(panels->IsEnabled());
    // With panels set up, the box is ticked from the start and the user need not ask for tiling.
    EXPECT_TRUE(saver->Control(mcToolpathSaver::IdTiling).checked);
    EXPECT_TRUE(saver->Control(mcToolpathSaver::IdTiling).enabled);
    dialogs.answer = utWidePath(out() / "job.tap");
    saver->OnSaveToolpath();
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(out())) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"T1_job.tap", "T3_job.tap"}));
    // Each panel's moves are shifted to its own corner: the right cut starts 50 into the third.
    EXPECT_NE(ReadFile(out() / "T3_job.tap").find("X50.000"), std::string::npos) << ReadFile(out() / "T3_job.tap");

    // Switching tiling off asks nothing more of the panels: one file again.
    saver->OnTilingClicked();
    EXPECT_FALSE(panels->IsEnabled());
    EXPECT_FALSE(saver->Control(mcToolpathSaver::IdTiling).checked);
    dialogs.answer = utWidePath(out() / "whole.tap");
    saver->OnSaveToolpath();
    EXPECT_TRUE(fs::exists(out() / "whole.tap"));
    manager.DeletePanelManager();
    // With the panels deleted there is nothing to tile by, so the box can no longer be used.
    EXPECT_FALSE(saver->Control(mcToolpathSaver::IdTiling).enabled);
}

TEST_F(SaverTest, AWrappedJobAsksBeforeTiling)
{
    UsePosts({{"a.pp", PlainPost("Alpha")}}, L"Alpha");
    mcDicedPanelManager* panels = manager.GetPanelManager(true);
    ASSERT_TRUE(panels->Rebuild(200, 400, 0, mcDicedBorders()));
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // Set anew in each round, because the answer Yes turns the wrapping off.
        ASSERT_TRUE(mcSetRotaryWrap(1, GetJobMaterialBlock(), 50.0));
        ASSERT_TRUE(mcIsRotaryWrapActive());
        // Stands in for the user: each message box gets this round's answer.
        messages.SetResponder([answer](const utMessageRecord&) { return answer; });
        auto saver = std::make_unique<TestSaver>(false, nullptr, nullptr, nullptr, nullptr, true, services);
        saver->OnInitDialog();
        // Opening the dialog is enough to bring up the question, and it is asked once.
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_NE(messages.Shown()[0].text.find(L"wrapped"), std::wstring::npos);
        // Yes shows the job flat (wrapping off) and tiles it; No leaves tiling off.
        EXPECT_EQ(mcIsRotaryWrapActive(), answer == IDNO);
        EXPECT_EQ(panels->IsEnabled(), answer == IDYES);
        EXPECT_EQ(saver->Control(mcToolpathSaver::IdTiling).checked, answer == IDYES);
        EXPECT_EQ(saver->Control(mcToolpathSaver::IdTiling).enabled, answer == IDYES);
        // The next round again expects exactly one message.
        messages.Clear();
    }
    // The wrapping is reached through free functions and not through a member of the fixture, so
    // it is reset here to keep it from later tests.
    mcResetRotaryWrap();
}

namespace {
// Can only list printers. The calls that would print all refuse, as the test looks up a name and
// sends nothing.
struct ListingSpooler : mcPrintSpooler {
    bool OpenPrinter(const std::wstring&) override { return false; }
    bool StartDoc(const std::wstring&) override { return false; }
    bool StartPage() override { return false; }
    bool Write(const char*, size_t) override { return false; }
    bool EndPage() override { return false; }
    bool EndDoc() override { return false; }
    bool ClosePrinter() override { return false; }
    void Abort() override {}
    std::vector<std::pair<std::wstring, std::wstring>> ListPrinters() override
    {
        // Each pair is the printer's name and its driver. The search goes by the second and yields
        // the first, so "Local Raw Printer" leads to router-port.
        return {{L"office", L"Laser 5000"}, {L"router-port", L"Local Raw Printer"}};
    }
};
}  // namespace

// With output to the device, the selected machine names its printer by driver.
TEST_F(SaverTest, TheMachinesPrinterIsFoundByItsDriver)
{
    folder.Write("data/Machines/Router/Router.tool_db");
    ASSERT_TRUE(GetMachineList().Initialise(nullptr, 1, utWidePath(folder.Path() / "data"), L"Router"));
    ListingSpooler spooler;
    services.spooler = &spooler;
    // Set before the saver is made, since the printer is looked up only when output goes to the
    // device.
    mcToolpathSaver::OutputToDevice() = true;
    for (const wchar_t* driver : {L"Local Raw Printer", L"Plotter 9"}) {
        // The driver must be in the machine's settings before the saver is constructed: no dialog
        // call follows, so the lookup has been done by then.
        GetMachineList().GetSelectedMachine()->SetString(L"PrinterDriverName", driver);
        messages.Clear();
        TestSaver saver(false, nullptr, nullptr, nullptr, nullptr, true, services);
        EXPECT_EQ(mcToolpathSaver::DeviceDriver(), driver);
        if (std::wstring(driver) == L"Plotter 9") {
            // No printer in the list has this driver. The name stays empty, so that no other
            // printer is taken in its place, and the message quotes the driver that was sought.
            EXPECT_TRUE(mcToolpathSaver::DeviceName().empty());
            EXPECT_TRUE(Shown(L"\"Plotter 9\""));
        } else {
            EXPECT_EQ(mcToolpathSaver::DeviceName(), L"router-port");
            EXPECT_TRUE(messages.Shown().empty());
        }
    }
    // The list outlives this test, so it is set up again without naming a machine.
    GetMachineList().Initialise(nullptr, 0, utWidePath(folder.Path() / "data"));
}

TEST_F(SaverTest, ControlsFollowThePostAndTheDevice)
{
    // One post of each kind: one that can only write a file, one that prints directly and one that
    // names a fixed destination.
    UsePosts({{"a.pp", PlainPost("Plain")},
              {"b.pp", PlainPost("Printer", "PRINT_DIRECT = YES\n")},
              {"c.pp", PlainPost("Direct", "DIRECT_OUTPUT = \"Router desk|send.txt\"\n")}},
             L"Plain");
    auto saver = MakeSaver();
    // Asks the saver afresh on each call, so a check sees the control as it is after the step
    // before it.
    auto state = [&](int id) { return saver->Control(id); };
    // Entries in name order: Direct, Plain, Printer.
    EXPECT_FALSE(state(mcToolpathSaver::IdOutputToDevice).enabled);
    EXPECT_FALSE(state(mcToolpathSaver::IdChooseDevice).enabled);
    EXPECT_EQ(state(mcToolpathSaver::IdSave).text, L"Save Toolpath(s)");
    saver->OnPostSelected(0);
    // The part of DIRECT_OUTPUT before the bar is the name shown. As the post fixes the
    // destination, the button for choosing a device is hidden.
    EXPECT_EQ(state(mcToolpathSaver::IdDeviceName).text, L"Router desk");
    EXPECT_FALSE(state(mcToolpathSaver::IdChooseDevice).shown);
    EXPECT_TRUE(state(mcToolpathSaver::IdOutputToDevice).enabled);
    saver->OnOutputToDeviceClicked(true);
    EXPECT_TRUE(mcToolpathSaver::OutputToDevice());
    EXPECT_TRUE(state(mcToolpathSaver::IdDeviceName).enabled);
    // The device was switched on under the post before and stays on, so the choice of a printer
    // can be used at once.
    saver->OnPostSelected(2);
    EXPECT_TRUE(state(mcToolpathSaver::IdChooseDevice).shown);
    EXPECT_TRUE(state(mcToolpathSaver::IdChooseDevice).enabled);
    dialogs.printer = L"router-queue";
    dialogs.driver = L"Local Raw Printer";
    saver->OnChooseDevice();
    EXPECT_EQ(state(mcToolpathSaver::IdDeviceName).text, L"router-queue");
    // The driver is stored too, as a printer can be found again by it.
    EXPECT_EQ(utGetProfileString(mcToolpathsSection, L"OutputDeviceDriver", L""), L"Local Raw Printer");
    saver->UpdateControls();
    // The button's text tells where the next save goes, to a file or to the machine.
    EXPECT_EQ(state(mcToolpathSaver::IdSave).text, L"Send to Machine");
    saver->OnPostSelected(1);
    // Choosing a post that has no device switches the output back to the file without a click.
    EXPECT_FALSE(mcToolpathSaver::OutputToDevice());
    EXPECT_FALSE(state(mcToolpathSaver::IdDeviceName).enabled);
}

TEST_F(SaverTest, DirectOutputHandsThePathToTheProgramAsOneArgument)
{
    const fs::path args = folder.Path() / "args";
    Script("send.sh", Recorder(args));
    // The first line is the program's full path, the second its arguments, with %s for the saved
    // file. The spaces around the second line must not turn into arguments.
    folder.Write("PostP/send.txt", (posts() / "send.sh").string() + "\n  --file \"%s\"  \n");
    UsePosts({{"a.pp", PlainPost("Direct", "DIRECT_OUTPUT = \"desc|send.txt\"\n")}}, L"Direct");
    Add(L"Cut", 1, 10);
    auto saver = MakeSaver();
    EXPECT_EQ(saver->Control(mcToolpathSaver::IdDeviceName).text, L"desc");
    EXPECT_FALSE(saver->Control(mcToolpathSaver::IdChooseDevice).shown);
    saver->OnOutputToDeviceClicked(true);
    // The name has a space, a semicolon, two kinds of command substitution and a line break.
    // Passed through a shell it would fall apart or run touch.
    const fs::path chosen = out() / "a b;$(touch X)`touch Y`\nz.tap";
    dialogs.answer = utWidePath(chosen);
    saver->OnSaveToolpath();
    EXPECT_TRUE(messages.Shown().empty()) << utWideToUtf8(Texts().empty() ? L"" : Texts()[0]);
    // Two arguments exactly: the quotes of the command file are gone and the name is whole.
    EXPECT_EQ(ReadArgs(args), (std::vector<std::string>{"--file", chosen.string()}));
    EXPECT_NE(ReadFile(chosen).find("G1X50.000"), std::string::npos);
    // The folders where touch might have left its files; an X or Y in one of them means that a
    // shell read the name.
    for (const fs::path& base : {out(), posts(), folder.Path(), fs::current_path()}) {
        EXPECT_FALSE(fs::exists(base / "X")) << base;
        EXPECT_FALSE(fs::exists(base / "Y")) << base;
    }
}

TEST_F(SaverTest, DirectOutputRefusesWhatItCannotRunSafely)
{
    Script("send.sh", "exit 0\n");
    folder.Write("PostP/bad.sh", "not a program\n");
    // It may be executed but has no interpreter line, so the system refuses to start it. Nothing
    // before the start itself can tell.
    fs::permissions(posts() / "bad.sh", fs::perms::owner_exec, fs::perm_options::add);
    folder.Write("PostP/up.txt", "x");
    // A bare name would depend on the search path or the current folder, so it is refused.
    folder.Write("PostP/relative.txt", "send.sh\n%s\n");
    folder.Write("PostP/badexe.txt", (posts() / "bad.sh").string() + "\n%s\n");
    folder.Write("PostP/shared.txt", (posts() / "send.sh").string() + "\n%s\n");
    // A command file that others can write would let them choose the program to be run.
    fs::permissions(posts() / "shared.txt", fs::perms::others_write, fs::perm_options::add);
    // Holds %1 where %s is wanted, so there is no place for the saved file's path.
    folder.Write("PostP/nokey.txt", (posts() / "send.sh").string() + "\n%1\n");
    struct Case {
        const char* text;
        const wchar_t* message;
        // Whether the chosen file is there afterwards, although the save is reported as failed.
        bool written;
        // Whether output to the device is still switched on after the failure.
        bool deviceStaysOn;
    };
    // The command file is checked before anything is written, so those failures leave no file.
    // Only badexe.txt passes the checks and fails at the start of the program, when the file is
    // already there. The first case has no bar and so no command file at all, and it alone
    // switches the device off.
    const Case cases[] = {
        {"desc", L"Cant output to unknown machine\ndesc", false, false},
        {"desc|../up.txt", L"must lie in the post-processor's own folder", false, true},
        {"desc|sub/up.txt", L"must lie in the post-processor's own folder", false, true},
        {"desc|relative.txt", L"must be given by its full path", false, true},
        {"desc|shared.txt", L"can be changed by other users", false, true},
        {"desc|nokey.txt", L"File with command arguments for machine has incorrect format\n\n", false, true},
        {"desc|missing.txt", L"Failed to open file with command arguments for machine", false, true},
        {"desc|badexe.txt", L"Failed to execute program\n\n", true, true},
        // A name that holds the controller's name is still a command file.
        {"desc|Mach4.txt", L"Failed to open file with command arguments for machine", false, true},
    };
    Add(L"Cut", 1, 10);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string post = Named("Direct", n++);
        const fs::path chosen = out() / (post + ".tap");
        auto saver = SaveThrough(post, std::string("DIRECT_OUTPUT = \"") + c.text + "\"\n", chosen, true);
        EXPECT_TRUE(Shown(c.message)) << utWideToUtf8(Texts().empty() ? L"" : Texts()[0]);
        // Besides the reason, the user is told that the save as a whole failed.
        EXPECT_TRUE(Shown(L"could not be saved to"));
        EXPECT_EQ(fs::exists(chosen), c.written);
        EXPECT_EQ(mcToolpathSaver::OutputToDevice(), c.deviceStaysOn);
        EXPECT_EQ(saver->Control(mcToolpathSaver::IdOutputToDevice).checked, c.deviceStaysOn);
    }
}

TEST_F(SaverTest, RunAfterUsesTheProgramsResultOnlyWhenItSucceeds)
{
    // The program gets the post's file as %1 and writes its result into %2.
    Script("copy.sh", "cat \"$1\" > \"$2\"\necho '(checked)' >> \"$2\"\n");
    // Leaves a result and then reports failure; the partial text must not reach the chosen file.
    Script("fail.sh", "echo partial > \"$2\"\nexit 1\n");
    // Sleeps for 3 seconds, well beyond the half second allowed below, and has also written
    // something by then.
    Script("slow.sh", "echo partial > \"$2\"\nsleep 3\n");
    // Reports success but makes no result file, which has to count as a failure too.
    Script("silent.sh", "exit 0\n");
    // Changes the post's file in place. Its arguments have no %2, so the changed file itself is
    // the result.
    Script("plain.sh", "echo '(seen)' >> \"$1\"\n");
    for (const char* p : {"copy", "fail", "slow", "silent", "plain"})
        folder.Write(std::string("PostP/") + p + ".txt",
                     (posts() / (std::string(p) + ".sh")).string() + "\n" + (std::string(p) == "plain" ? "%1" : "%1 %2") + "\n");
    // Without %1 the program could not be told which file to work on, so this one is refused.
    folder.Write("PostP/nokey.txt", (posts() / "copy.sh").string() + "\n%2\n");
    Add(L"Cut", 1, 10);
    // Has to be set before SaveThrough makes a saver; it keeps the case that runs out of time
    // short.
    services.programWaitMs = 500;
    struct Case {
        const char* command;
        const wchar_t* message;  // null: success
        const char* expect;      // what the chosen file then starts with or holds
    };
    const Case cases[] = {
        {"copy.txt", nullptr, "(checked)"},
        {"plain.txt", nullptr, "(seen)"},
        {"fail.txt", L"exit status 1", "old"},
        {"slow.txt", L"did not finish within", "old"},
        {"silent.txt", L"Failed to read ouptut from program in file\n\n", "old"},
        {"nokey.txt", L"File with command arguments for machine has incorrect format\n\n", "old"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string post = Named("Run", n++);
        const fs::path chosen = out() / (post + ".tap");
        // Stands for the file of an earlier save, which a failed run has to leave as it was.
        std::ofstream(chosen) << "old";
        const auto start = std::chrono::steady_clock::now();
        SaveThrough(post, std::string("RUN_EXE_AFTER = \"checker|") + c.command + "\"\n", chosen, false);
        // Above the half second allowed but below the 3 seconds slow.sh sleeps, so a saver that
        // waited for the program to end would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        const std::string text = ReadFile(chosen);
        if (c.message) {
            EXPECT_TRUE(Shown(c.message)) << utWideToUtf8(Texts().empty() ? L"" : Texts()[0]);
            EXPECT_TRUE(Shown(L"could not be saved to"));
            EXPECT_EQ(text, "old");
        } else {
            EXPECT_TRUE(messages.Shown().empty()) << utWideToUtf8(Texts()[0]);
            // A good result holds both the post's moves and the line the program added.
            EXPECT_NE(text.find("G1X50.000"), std::string::npos) << text;
            EXPECT_NE(text.find(c.expect), std::string::npos) << text;
        }
    }
    // The temporary files are gone, whatever happened.
    for (const auto& e : fs::directory_iterator(utFsPath(mcPrivateTempFolder())))
        ADD_FAILURE() << "left behind: " << e.path();
}

TEST_F(SaverTest, TheControllerLoadsTheFileWhenItsUserInterfaceAnswers)
{
    const fs::path args = folder.Path() / "args";
    // A stand-in for axis-remote: answers the ping as asked, records a load.
    const fs::path remote = Script("remote.sh", "if [ \"$1\" = --ping ]; then exit $(cat '" + (folder.Path() / "ping").string() +
                                                    "'); fi\n" + Recorder(args));
    // The stored setting puts the script in the place of the real controller program.
    utWriteProfileString(mcToolpathsSection, L"ControllerProgram", utWidePath(remote));
    Add(L"Cut", 1, 10);
    // A full entry and a short one; both must lead to the controller and not to a command file.
    for (const char* text : {"LinuxCNC|Mach4.Document", "mach"}) {
        for (int ping : {0, 1}) {
            SCOPED_TRACE(text);
            SCOPED_TRACE(ping);
            // The script ends its ping with the number in this file: 0 says that the user
            // interface answers, 1 that it does not.
            std::ofstream(folder.Path() / "ping") << ping;
            // The record and its .done mark both go, or the arguments of an earlier round could
            // pass for this one's.
            fs::remove(args);
            fs::remove(args.string() + ".done");
            const std::string name = Named(text[0] == 'L' ? "Full" : "Short", ping);
            const fs::path chosen = out() / (name + " file.ngc");
            SaveThrough(name, std::string("DIRECT_OUTPUT = \"") + text + "\"\n", chosen, true);
            // The file is saved either way; an unreachable controller only means that it is not
            // loaded.
            EXPECT_TRUE(fs::exists(chosen));
            if (ping == 0) {
                EXPECT_TRUE(messages.Shown().empty());
                EXPECT_EQ(ReadArgs(args), std::vector<std::string>{chosen.string()});
                EXPECT_TRUE(mcToolpathSaver::OutputToDevice());
            } else {
                EXPECT_TRUE(Shown(L"machine controller could not be reached"));
                EXPECT_FALSE(fs::exists(args));
                // An unanswered ping also switches the output to the device off, so the next save
                // goes to the file alone.
                EXPECT_FALSE(mcToolpathSaver::OutputToDevice());
            }
        }
    }
}

TEST_F(SaverTest, ProposesThePostOfTheJobsUnitsWhenTheStoredChoiceIsOfTheOther)
{
    // Builds a post that differs from the plain one in its name and units.
    const auto post = [](const std::string& name, const char* units) {
        std::string text = PlainPost(name);
        // The 10 is the length of "UNITS = MM". The plain post has to contain that text, or
        // replace would throw.
        text.replace(text.find("UNITS = MM"), 10, std::string("UNITS = ") + units);
        return text;
    };
    // The list is in file order: the inch post first, as a stored choice made in an inch job.
    UsePosts({{"a_inch.pp", post("Arcs (inch) (*.tap)", "INCHES")},
              {"b_plain.pp", post("Plain (mm) (*.tap)", "MM")},
              {"c_mm.pp", post("Arcs (mm) (*.tap)", "MM")}},
             L"Arcs (inch) (*.tap)");
    // Finds a post's place by its name, so the cases do not depend on how the list is sorted. A
    // missing post gives -1, which the check below turns into a failure.
    const auto at = [](const wchar_t* name) {
        const auto& list = mcGetPostList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return static_cast<int>(i);
        return -1;
    };
    const int inch = at(L"Arcs (inch) (*.tap)"), twin = at(L"Arcs (mm) (*.tap)"), plain = at(L"Plain (mm) (*.tap)");
    ASSERT_GE(std::min({inch, twin, plain}), 0);
    struct Case {
        bool jobMetric;
        int stored;
        int proposed;
    };
    // A millimetre job gets the inch post's millimetre twin, not merely the first millimetre
    // post; a choice already of the job's units stands; an inch job gets the inch post.
    for (const Case c : {Case{true, inch, twin}, Case{true, plain, plain}, Case{false, inch, inch},
                         Case{false, plain, inch}}) {
        GetJobMaterialBlock().SetMetric(c.jobMetric);
        // The call returns a reference, so this sets the stored choice, and it must be done before
        // the saver is made and reads it.
        mcGetSelectedPostIndex() = c.stored;
        auto saver = MakeSaver();
        EXPECT_EQ(saver->GetListSelection(), c.proposed) << c.jobMetric << " " << c.stored;
    }
    // Without posts there is nothing to propose, and -1 stands for no selection.
    EXPECT_EQ(mcProposePost({}, 0, true), -1);
}

}  // namespace mcToolpathSaver_test
