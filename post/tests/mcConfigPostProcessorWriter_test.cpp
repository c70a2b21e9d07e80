/*
 * Runs small post definitions through complete output runs and compares the machine files they
 * leave, mostly byte for byte. A definition is joined from kBase, a test's own statements, kFrame
 * and its own sections, and Read turns it into a post processor. Output follows a fixed order:
 * BeginOutput with a header that names the file, then the moves, then EndOutput, and the file is
 * read only after that because it is not in place earlier. Run does this for one toolpath. Tests
 * that need several toolpaths, a variable list or a preset line count make the calls themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "post/tests/mcPostTestKit.h"
#include "util/tests/utGermanLocale.h"

namespace mcConfigPostProcessorWriter_test {

using P = mcConfigPostProcessor;

namespace {
// Character 10 makes each line end in a bare newline, which the expected texts rely on. A
// statement added after these wins over the same one here, so a later UNITS = INCHES gives inch
// output.
const std::string kBase =
    "POST_NAME = \"W\"\nFILE_EXTENSION = \"tap\"\nUNITS = MM\nLINE_ENDING = \"[10]\"\n";
// The letters tell which section printed a line: FF is a first feed, F a feed that follows one. A
// section given again after this text replaces the one here, so tests with their own HEADER get no
// H line.
const std::string kFrame =
    "begin HEADER\n\"H\"\nbegin FOOTER\n\"E\"\nbegin FIRST_FEED_MOVE\n\"FF [X] [Y] [Z]\"\n"
    "begin FEED_MOVE\n\"F [X] [Y] [Z]\"\n";

struct Writer : ::testing::Test {
    PostFile f;
    std::unique_ptr<P> pp;
    mcToolpathInfo header;

    std::filesystem::path Out(const char* name = "part.tap") const { return f.folder.Path() / name; }

    // Writes one toolpath with a post of these statements and sections; answers the file.
    std::string Run(const std::string& statements, const std::string& sections,
                    const std::vector<mcOutputMove>& moves, bool metric = true)
    {
        pp = f.Read(kBase + statements + kFrame + sections);
        // EXPECT is needed here because ASSERT returns without a value, which does not compile in
        // a function that answers a string. The first text is looked at only if there is one.
        EXPECT_FALSE(pp->IsInvalid()) << (f.Texts().empty() ? "" : utWideToNarrow(f.Texts()[0]));
        header = Header(metric, utWidePath(Out()));
        EXPECT_TRUE(pp->BeginOutput(&header, true, nullptr));
        EXPECT_TRUE(Walk(*pp, moves));
        EXPECT_TRUE(pp->EndOutput());
        return ReadFile(Out());
    }
};
}  // namespace

TEST_F(Writer, WithoutRapidSectionsRapidsGoThroughFeedSections)
{
    // With no rapid section the rapid prints as FF and counts as the first feed, so the feed to X
    // 10 after it is already an F.
    const std::string out = Run("", "", {Move(mcMoveRapid, 0, 0, 5), Move(mcMoveFeed, 10, 0, 5), Move(mcMoveFeed, 10, 10, 5)});
    EXPECT_EQ(out, "H\nFF 0.000 0.000 5.000\nF 10.000 0.000 5.000\nF 10.000 10.000 5.000\nE\n");
    EXPECT_EQ(pp->GetPreviousKind(), mcMoveFeed);
}

TEST_F(Writer, SectionFollowsTheKindBeforeAndRepeatsAreDropped)
{
    const std::string sections =
        "begin RAPID_MOVE\n\"R [Z]\"\nbegin FIRST_PLUNGE_MOVE\n\"FP [Z]\"\nbegin PLUNGE_MOVE\n\"P [Z]\"\n";
    // The second plunge prints as P because a plunge came before it, while the feed after it
    // starts again with FF. With three decimals X 5.0001 prints as 5.000, which is why that feed
    // counts as a repeat.
    const std::string out = Run("", sections,
                                {Move(mcMoveRapid, 0, 0, 5), Move(mcMovePlunge, 0, 0, 0), Move(mcMovePlunge, 0, 0, -1),
                                 Move(mcMoveFeed, 5, 0, -1), Move(mcMoveFeed, 5.0001, 0, -1),
                                 Move(mcMoveRetract, 5, 0, 5)});
    // The feed to the same printed point writes nothing; a retract without its section is a rapid.
    EXPECT_EQ(out, "H\nR 5.000\nFP 0.000\nP -1.000\nFF 5.000 0.000 -1.000\nR 5.000\nE\n");
}

TEST_F(Writer, RetractFirstAfterTheHeaderUsesTheInitialRapid)
{
    // There is no retract section, so the retract is treated as a rapid, and as the first one
    // after the header it takes IR. The two R lines have the same text but go to X 10 and X 20:
    // repeats are judged by the point of the move, not by the line it prints.
    const std::string out = Run("", "begin INITIAL_RAPID_MOVE\n\"IR [Z]\"\nbegin RAPID_MOVE\n\"R [Z]\"\n",
                                {Move(mcMoveRetract, 0, 0, 5), Move(mcMoveRapid, 10, 0, 5), Move(mcMoveRapid, 20, 0, 5)});
    EXPECT_EQ(out, "H\nIR 5.000\nR 5.000\nR 5.000\nE\n");
}

TEST_F(Writer, FeedRateChangeIsWrittenBeforeTheMoveWhoseRateDiffers)
{
    // The rapids carry a rate of 2000 and the feeds 1000. The first move counts as a change too,
    // the second feed has the rate of the first and gets no FR line, and the last rapid brings
    // 2000 back.
    const std::string out = Run("", "begin RAPID_MOVE\n\"R\"\nbegin FEED_RATE_CHANGE\n\"FR [F]\"\n",
                                {Move(mcMoveRapid, 0, 0, 5), Move(mcMoveFeed, 1, 0, 5), Move(mcMoveFeed, 2, 0, 5),
                                 Move(mcMoveRapid, 2, 0, 8)});
    EXPECT_EQ(out, "H\nFR 2000\nR\nFR 1000\nFF 1.000 0.000 5.000\nF 2.000 0.000 5.000\nFR 2000\nR\nE\n");
}

TEST_F(Writer, ArcsInInchOutputOfAMillimetreJob)
{
    // 25.4 mm is one inch. The centre (25.4, 0) seen from the start (0, 0) gives I 1 and J 0, and
    // going clockwise from there to (25.4, 25.4) is a quarter circle. F39 is 1000 / 25.4 = 39.37
    // without decimals.
    const std::string out =
        Run("UNITS = INCHES\n", "begin CW_ARC_MOVE\n\"G2 X[X] Y[Y] I[I] J[J] R[Radius] A[Angle] F[F]\"\n",
            {Move(mcMoveRapid, 0, 0, 5), Arc(mcMoveCwArc, 0, 0, 25.4, 0, 25.4, 25.4, 5)});
    EXPECT_NE(out.find("G2 X1.000 Y1.000 I1.000 J0.000 R1.000 A90.000 F39\n"), std::string::npos) << out;
}

// An arc move from (sx, sy) to (x, y) about a centre given as it stands, whether or not its ends
// lie on one circle about it.
mcOutputMove ArcAbout(int kind, double sx, double sy, double cx, double cy, double x, double y, double radius)
{
    mcOutputMove m = Move(kind, x, y, -1);
    m.arcStartX = sx, m.arcStartY = sy;
    m.arcCentreX = cx, m.arcCentreY = cy;
    m.arcMidX = (sx + x) / 2, m.arcMidY = (sy + y) / 2;
    m.radius = radius;
    m.angle = 1;
    return m;
}

// An arc is written as a controller reads it back from the printed numbers: ends that print as
// two points, a radius of at least two steps, and the radii from the printed ends to the printed
// centre (start + I, J) agreeing within a step (LinuxCNC refuses "Zero-radius arc" and an arc
// whose radii differ). An arc that cannot be printed so is written as a line; an ordinary arc
// prints as it stands.
TEST_F(Writer, EveryArcPrintsAsOneAControllerReadsBack)
{
    const double cx = 405.789, cy = 255.754, r = 11.84;
    const double tiny = 0.002 / r;  // the angle of a chord of 0.002
    // With a printed step of 0.001, the first case has a radius of about 0.0011, under two steps,
    // so it becomes a line. The second prints its ends as Y 255.754 and 255.756, two points, and
    // stays an arc. The third prints both ends as 10.000 10.000, which would read as a full
    // circle. The last has radii of 10.004 and 10.000, four steps apart, yet must come out as an
    // arc, so its centre cannot be printed as given.
    const struct {
        const char* what;
        mcOutputMove start, arc;
        int arcs;  // written as arcs
    } cases[] = {
        {"a straight arc with its centre in the middle of its chord",
         Move(mcMoveFeed, 417.631, 255.753, -1),
         ArcAbout(mcMoveCwArc, 417.631, 255.753, 417.630, 255.7535, 417.629, 255.754, 0), 0},
        {"two thousandths of a circle of radius 11.84", Move(mcMoveFeed, cx + r, cy, -1),
         ArcAbout(mcMoveCcwArc, cx + r, cy, cx, cy, cx + r * std::cos(tiny), cy + r * std::sin(tiny), r), 1},
        {"ends that print as one point (a whole circle)", Move(mcMoveFeed, 10, 10, -0.5),
         ArcAbout(mcMoveCwArc, 10, 10, 15, 10, 10.0002, 10.0001, 5), 0},
        {"a radius that prints as nothing", Move(mcMoveFeed, 10, 10, -1),
         ArcAbout(mcMoveCwArc, 10, 10, 10.0006, 10, 10.0012, 10, 0.0006), 0},
        {"a centre four thousandths off its ends' bisector", Move(mcMoveFeed, 0, 0, -1),
         ArcAbout(mcMoveCwArc, 0, 0, 10.004, 0, 10, 10, 10), 1},
    };
    const std::string sections = "begin CW_ARC_MOVE\n\"G2 [X] [Y] [I] [J]\"\nbegin CCW_ARC_MOVE\n\"G3 [X] [Y] [I] [J]\"\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rapid has no section of its own here and goes through FIRST_FEED_MOVE. That way the
        // moves print X and Y straight after their code, which the reading loop below depends on.
        const std::string out = Run("", sections, {Move(mcMoveRapid, c.start.x, c.start.y, 5), c.start, c.arc});
        std::istringstream lines(out);
        double x = 0, y = 0;
        int arcs = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string code;
            double nx = 0, ny = 0;
            // The header and footer lines hold a letter and no numbers, so they are skipped here
            // and leave the position alone.
            if (!(words >> code >> nx >> ny))
                continue;
            if (code == "G2" || code == "G3") {
                ++arcs;
                double i = 0, j = 0;
                ASSERT_TRUE(words >> i >> j) << line;
                const double r1 = std::hypot(i, j), r2 = std::hypot(nx - x - i, ny - y - j);
                EXPECT_GE(std::min(r1, r2), 0.002) << line;
                EXPECT_LE(std::fabs(r1 - r2), 0.001) << line;
                EXPECT_GT(std::hypot(nx - x, ny - y), 0.0) << line;
            }
            // Lines move the position as well as arcs, because the next arc starts wherever the
            // line before it ended.
            x = nx, y = ny;
        }
        EXPECT_EQ(arcs, c.arcs) << out;
        // The exact comparison picks out the first case, whose end is this same literal. Its arc
        // must turn into a plain feed to the arc's end, so that the path still arrives there.
        if (c.arcs == 0 && c.arc.x == 417.629) {
            EXPECT_NE(out.find("\nF 417.629 255.754 -1.000\n"), std::string::npos) << out;
        }
    }
    // An ordinary arc keeps the numbers it always printed.
    const std::string out = Run("", sections, {Move(mcMoveRapid, 0, 0, 5), Arc(mcMoveCwArc, 0, 0, 10, 0, 10, 10, 5)});
    EXPECT_NE(out.find("G2 10.000 10.000 10.000 0.000\n"), std::string::npos) << out;
}

TEST_F(Writer, WrappedXBecomesTheAngleAndZTheDistanceFromTheAxis)
{
    // A 2-inch block, Z zero on its surface, X wrapped: the cylinder has the thickness as radius.
    pp = f.Read(kBase + "UNITS = INCHES\nROTARY_WRAP_X = \"A\"\nROTARY_SUPPORT = YES\n" + kFrame);
    ASSERT_FALSE(pp->IsInvalid());
    header = Header(false, utWidePath(Out()));
    // A diameter of 4 gives a circumference of 12.566, so X 3.1416 is a quarter turn and prints as
    // A90.000. The Z offset moves the zero from the surface to the axis: -0.5 + 2.0 = 1.500. The
    // letter A comes from ROTARY_WRAP_X, as the section holds just [X].
    header.wrapDiameter = 4.0;
    header.wrapZOffset = 2.0;
    ASSERT_TRUE(pp->BeginOutput(&header, true, nullptr));
    ASSERT_TRUE(pp->OutputMove(Move(mcMoveFeed, 3.1416, 0, -0.5), false));
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(ReadFile(Out()), "H\nFF A90.000 0.000 1.500\nE\n");
    EXPECT_TRUE(pp->SupportsFeature(mcFeatureRotary));
    EXPECT_TRUE(pp->SupportsFeature(mcFeatureWrapX));
}

TEST_F(Writer, ToolChangeSegmentsAndIndexing)
{
    pp = f.Read(kBase + kFrame +
                "begin TOOLCHANGE\n\"T[T] P[TP]\"\nbegin NEW_SEGMENT\n\"NS\"\nbegin INITIAL_RAPID_MOVE\n\"IR\"\n"
                "begin RAPID_MOVE\n\"R\"\n");
    ASSERT_FALSE(pp->IsInvalid());
    header = Header(true, utWidePath(Out()));
    mcToolpathInfo second = header, third = header;
    second.tool.SetToolNumber(2);
    third.tool.SetToolNumber(2);
    // The third toolpath keeps tool 2, so the changed A home is the one thing that sets it apart
    // from the second and no tool change is due.
    third.position.homeA = 45.0f;
    ASSERT_TRUE(pp->BeginOutput(&header, true, nullptr));
    ASSERT_TRUE(Walk(*pp, {Move(mcMoveRapid, 0, 0, 5), Move(mcMoveRapid, 1, 0, 5)}));
    EXPECT_TRUE(pp->BeginToolpath(&second));
    // The first of these rapids goes to (1, 0, 5), where the previous toolpath ended. It is still
    // printed, as IR, because a new segment starts the rapids afresh and does not drop the
    // repeated point.
    ASSERT_TRUE(Walk(*pp, {Move(mcMoveRapid, 1, 0, 5), Move(mcMoveRapid, 2, 0, 5)}));
    // The A home changes and the post cannot index: reported, and the output goes on.
    EXPECT_TRUE(pp->BeginToolpath(&third));  // NEW_SEGMENT's result is the answer
    EXPECT_EQ(f.Texts(), (std::vector<std::wstring>{L"ERROR: Attempt to output indexed file through non-indexed PP"}));
    ASSERT_TRUE(pp->EndOutput());
    // The first toolpath gets no NS line. The second gets the tool change, with the old tool
    // number 1 as [TP], and then NS; the third gets NS alone.
    EXPECT_EQ(ReadFile(Out()), "H\nIR\nR\nT2 P1\nNS\nIR\nR\nNS\nE\n");
    EXPECT_TRUE(pp->SupportsFeature(mcFeatureToolChange));
}

TEST_F(Writer, FailuresAreReported)
{
    // A line that starts with <!> makes its section fail at that point: R is already written,
    // "after" is not, and OutputMove answers false.
    pp = f.Read(kBase + kFrame + "begin RAPID_MOVE\n\"R\"\n\"<!>no rapids here\"\n\"after\"\n");
    ASSERT_FALSE(pp->IsInvalid());
    header = Header(true, utWidePath(Out()));
    mcToolpathInfo unnamed = header;
    unnamed.outputName.clear();
    // The refusal must leave nothing open, since the next BeginOutput has to succeed.
    EXPECT_FALSE(pp->BeginOutput(&unnamed, true, nullptr));
    ASSERT_TRUE(pp->BeginOutput(&header, true, nullptr));
    EXPECT_FALSE(pp->BeginOutput(&header, true, nullptr));  // a file is still open
    EXPECT_FALSE(pp->OutputMove(Move(mcMoveRapid, 0, 0, 5), true));
    // No move kind has the number 7. The move fails without printing anything, and the output can
    // still be ended normally with its footer.
    EXPECT_FALSE(pp->OutputMove(Move(7, 0, 0, 5), true));
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_EQ(ReadFile(Out()), "H\nR\nE\n");

    mcToolpathInfo nowhere = header;
    nowhere.SetOutputName(f.folder.WPath() + L"/missing/part.tap");
    EXPECT_FALSE(pp->BeginOutput(&nowhere, true, nullptr));
}

TEST_F(Writer, TapeSplittingByLinesWritten)
{
    // The numbers here are a limit of 1000 lines and a margin of 100. A rapid starts a new file
    // once more than 1000 - 100 = 900 lines are written, while a feed waits until the full 1000.
    // The 1 is the first number for names, and NO leaves the first file its own name.
    pp = f.Read(kBase + "TAPE_SPLITTING = 1000 100 \"%s-%d\" 1 NO\n" + kFrame +
                "begin RAPID_MOVE\n\"R [X] [Z]\"\nbegin RETRACT_MOVE\n\"U [Z]\"\nbegin PLUNGE_MOVE\n\"P [Z]\"\n");
    ASSERT_FALSE(pp->IsInvalid());
    utParameterList list;
    header = Header(true, utWidePath(Out()));
    ASSERT_TRUE(pp->BeginOutput(&header, true, &list));
    ASSERT_TRUE(pp->OutputMove(Move(mcMoveFeed, 1, 0, -2), false));
    // The count is set by hand so that the limits can be tried without writing hundreds of lines.
    // The split is decided when the next move comes in, before that move is printed.
    pp->SetLinesWritten(900);
    ASSERT_TRUE(pp->OutputMove(Move(mcMoveRapid, 2, 0, -2), false));  // 900 lines: not yet
    EXPECT_EQ(pp->GetFileIndex(), 0);
    pp->SetLinesWritten(901);
    ASSERT_TRUE(pp->OutputMove(Move(mcMoveRapid, 3, 0, 5), false));
    EXPECT_EQ(pp->GetFileIndex(), 1);
    pp->SetLinesWritten(999);
    ASSERT_TRUE(pp->OutputMove(Move(mcMoveFeed, 4, 0, -1), false));
    EXPECT_EQ(pp->GetFileIndex(), 1);
    pp->SetLinesWritten(1000);
    ASSERT_TRUE(pp->OutputMove(Move(mcMoveFeed, 5, 0, -1), false));
    EXPECT_EQ(pp->GetFileIndex(), 2);
    pp->SetLinesWritten(1200);
    // A retract does not split, even with 1200 lines written: it is about to leave the cut anyway.
    ASSERT_TRUE(pp->OutputMove(Move(mcMoveRetract, 5, 0, 5), false));
    EXPECT_EQ(pp->GetFileIndex(), 2);
    ASSERT_TRUE(pp->EndOutput());

    // Each split leaves at safe Z and comes back down where the cut stopped.
    EXPECT_EQ(ReadFile(Out()), "H\nFF 1.000 0.000 -2.000\nR 2.000 -2.000\nU 5.000\nE\n");
    // The second file first goes to X 2 at safe Z 5 and plunges to -2, the point where the first
    // one stopped, and only then makes the rapid to X 3 that caused the split. The third file does
    // the same at X 4 and Z -1.
    EXPECT_EQ(ReadFile(Out("part-2")), "H\nR 2.000 5.000\nP -2.000\nR 3.000 5.000\nFF 4.000 0.000 -1.000\nU 5.000\nE\n");
    EXPECT_EQ(ReadFile(Out("part-3")), "H\nR 4.000 5.000\nP -1.000\nFF 5.000 0.000 -1.000\nU 5.000\nE\n");
    EXPECT_EQ(list.GetInt(L"ppNumFilesOutput", 0), 3);
    EXPECT_EQ(list.GetString(L"ppFirstFileOutput", L""), L"part.tap");
    EXPECT_EQ(list.GetString(L"ppLastFileOutput", L""), L"part-3");
    EXPECT_EQ(list.GetString(L"ppFilePathOutput_2", L""), utWidePath(Out("part-2")));
    EXPECT_FALSE(list.GetBool(L"ppRenamedFirstFile", false));
}

TEST_F(Writer, FilesComeIntoPlaceOnlyWhenTheWholeRunHasEnded)
{
    // A controller runs whatever carries the name: a run cut short must leave the earlier files.
    f.folder.Write("part.tap", "earlier part");
    f.folder.Write("part-2", "earlier second part");
    // Stops in the middle of a run on purpose: one split has happened, so two files are under way,
    // and EndOutput has not been called. What happens next is up to the caller.
    auto split = [&] {
        pp = f.Read(kBase + "TAPE_SPLITTING = 1000 100 \"%s-%d\" 1 NO\n" + kFrame);
        header = Header(true, utWidePath(Out()));
        EXPECT_TRUE(pp->BeginOutput(&header, true, nullptr));
        EXPECT_TRUE(pp->OutputMove(Move(mcMoveFeed, 1, 0, -1), false));
        pp->SetLinesWritten(1000);
        EXPECT_TRUE(pp->OutputMove(Move(mcMoveFeed, 2, 0, -1), false));
        EXPECT_EQ(pp->GetFileIndex(), 1);
    };
    split();
    pp.reset();  // the saver gives up on a failed move without ending the output
    EXPECT_EQ(ReadFile(Out()), "earlier part");
    EXPECT_EQ(ReadFile(Out("part-2")), "earlier second part");
    // The listing shows that an abandoned run leaves no half-written file behind under another
    // name either. It is sorted because a directory iterator has no fixed order.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(f.folder.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"part-2", "part.tap", "test.pp"}));

    split();
    ASSERT_TRUE(pp->EndOutput());
    for (const char* name : {"part.tap", "part-2"}) {
        const std::string text = ReadFile(Out(name));
        // Starting rfind at 0 tests for a prefix. Header at the front and footer at the end mean
        // that both files were replaced as a whole.
        EXPECT_EQ(text.rfind("H\n", 0), 0u) << name;
        EXPECT_EQ(text.substr(text.size() - 2), "E\n") << name;
    }
}

TEST_F(Writer, SplitNamesCarryTheFormatsExtension)
{
    struct Case {
        const wchar_t* path;
        const char* format;
        int start, index;
        const wchar_t* name;
    };
    // The number printed is start + index, so 1 + 2 gives part-3. The path's own extension is
    // dropped, and a new one appears only if the format spells it out. An empty answer means
    // refusal: a negative index, an empty path, or a format with a conversion besides one name and
    // one number.
    const Case cases[] = {
        {L"/jobs/part.tap", "%s-%d", 1, 0, L"/jobs/part-1"},
        {L"/jobs/part.tap", "%s-%d", 1, 2, L"/jobs/part-3"},
        {L"/jobs/part.tap", "%s-%03d.ngc", 1, 1, L"/jobs/part-002.ngc"},
        {L"/jobs/part.tap", "100%%_%s_%2d", 0, 7, L"/jobs/100%_part_ 7"},
        {L"part.tap", "%s-%d", 1, 1, L"part-2"},
        {L"/jobs/part.tap", "%s-%d", 1, -1, L""},
        {L"", "%s-%d", 1, 0, L""},
        {L"/jobs/part.tap", "%s-%d%n", 1, 0, L""},
        {L"/jobs/part.tap", "%s-%d%s", 1, 0, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::MakeSplitFileName(c.path, c.format, c.start, c.index), c.name) << c.format;
    const std::wstring longName(300, L'n');
    // A name of 300 characters is longer than the 255 bytes common file systems take, so it is
    // refused as well.
    EXPECT_EQ(P::MakeSplitFileName(L"/jobs/" + longName + L".tap", "%s-%d", 1, 0), L"");

    // With the index on the first file, the first file is renamed too.
    pp = f.Read(kBase + "TAPE_SPLITTING = 1000 100 \"%s-%03d.ngc\" 1 YES\n" + kFrame);
    utParameterList list;
    header = Header(true, utWidePath(Out()));
    ASSERT_TRUE(pp->BeginOutput(&header, true, &list));
    // No move and no split happens here. The last field, YES, is enough to give the first file its
    // number: 1 + 0, printed by %03d as 001.
    ASSERT_TRUE(pp->EndOutput());
    EXPECT_TRUE(std::filesystem::exists(Out("part-001.ngc")));
    EXPECT_FALSE(std::filesystem::exists(Out()));
    EXPECT_TRUE(list.GetBool(L"ppRenamedFirstFile", false));
}

TEST_F(Writer, PublishesTheRunIntoTheVariableList)
{
    // This HEADER replaces the one in kFrame. FILE_NOTES is filled from the "Notes" entry put into
    // the list before BeginOutput, so the list serves as input as well as output.
    pp = f.Read(kBase + kFrame + "begin HEADER\n\"([FILE_NOTES]) [DATE] [TIME]\"\n\"[TOOLNAME] S[S]\"\n");
    ASSERT_FALSE(pp->IsInvalid());
    utParameterList list;
    list.SetString(L"Notes", L"first\nsecond");
    header = Header(true, utWidePath(Out()));
    mcToolpathInfo second = header;
    second.tool.SetToolNumber(4);
    second.toolpathName = "Pocket";
    ASSERT_TRUE(pp->BeginOutput(&header, true, &list));
    // Another tool and no TOOLCHANGE section to change it with.
    EXPECT_FALSE(pp->BeginToolpath(&second));
    ASSERT_TRUE(pp->EndOutput());
    // The failed toolpath is counted and its values are published all the same. The numbers at the
    // end of the names start at 1, so _2 is the toolpath that was refused.
    EXPECT_EQ(list.GetInt(L"ppNumToolpathsOutput", 0), 2);
    EXPECT_EQ(list.GetString(L"ppToolpathName_2", L""), L"Pocket");
    EXPECT_EQ(list.GetDouble(L"ppToolpathToolNo_2", 0), 4.0);
    EXPECT_EQ(list.GetDouble(L"ppToolpathPrevToolNo_2", 0), 1.0);
    EXPECT_EQ(list.GetDouble(L"ppToolpathFeedRate_1", 0), 1000.0);
    EXPECT_EQ(list.GetDouble(L"ppSafeZ", 0), 5.0);
    EXPECT_EQ(list.GetDouble(L"ppMaterialLengthX", 0), 300.0);
    EXPECT_EQ(list.GetString(L"ppMaterialZOrigin", L""), L"Material Surface");
    EXPECT_EQ(list.GetString(L"ppOutputUnits", L""), L"MM");
    EXPECT_EQ(list.GetString(L"ppBaseName", L""), L"part");
    EXPECT_EQ(list.GetString(L"ppFileExtension", L""), L".tap");
    EXPECT_EQ(list.GetString(L"ppOutputDirectory", L""), f.folder.WPath());
    // Notes print a line each; dates in the C locale's names.
    const std::string out = ReadFile(Out());
    // A note of two lines prints the whole template line twice, so the date and time stand behind
    // each part and the parentheses close on each line.
    EXPECT_TRUE(std::regex_match(out, std::regex("\\(first\\) (Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day, [A-Z][a-z]+ \\d\\d, \\d{4} \\d\\d:\\d\\d (AM|PM)\n"
                                                 "\\(second\\) .*\nEnd Mill \\(6 mm\\) S18000\nE\n")))
        << out;
}

TEST_F(Writer, LineNumbersCountEveryLineWrittenAndWrapAtTheirMaximum)
{
    // The notes' three lines are three lines of the file.
    header = Header(true, utWidePath(Out()));
    header.toolpathNotes = "a\nb\nc";
    pp = f.Read(kBase + "LINE_NUMBER_START = 10\nLINE_NUMBER_INCREMENT = 10\nLINE_NUMBER_MAXIMUM = 40\n" + kFrame +
                "begin HEADER\n\"N[N] ([TOOLPATH_NOTES])\"\nbegin FOOTER\n\"N[N] M30\"\n");
    ASSERT_TRUE(pp->BeginOutput(&header, true, nullptr));
    ASSERT_TRUE(pp->OutputMove(Move(mcMoveFeed, 1, 0, 0), false));
    // Three lines from the notes in the header plus one for the feed.
    EXPECT_EQ(pp->GetLinesWritten(), 4);
    ASSERT_TRUE(pp->EndOutput());
    // The feed line shows no number but uses one up: after 10, 20 and 30 it takes 40. The next
    // would be over the maximum of 40, so the footer starts again at 10.
    EXPECT_EQ(ReadFile(Out()), "N10 (a)\nN20 (b)\nN30 (c)\nFF 1.000 0.000 0.000\nN10 M30\n");
}

TEST_F(Writer, MachineFilesAreUtf8UnlessThePostNamesAnotherEncoding)
{
    // The definition file is 8-bit text: "\xb0" is its degree sign, as in the tool's name.
    const struct {
        std::string statement;
        // A std::string with an explicit length is needed because the UTF-16 text contains zero
        // bytes, where a plain literal would end. Its two lines have 18 and 8 characters, so 26 *
        // 2 = 52 bytes.
        std::string expected;
    } cases[] = {
        {"", "(V-Bit 90\xc2\xb0 / 90\xc2\xb0)\nF 1.000\n"},
        {"ENCODING = \"CP1252\"\n", "(V-Bit 90\xb0 / 90\xb0)\nF 1.000\n"},
        {"ENCODING = \"ISO-8859-15\"\n", "(V-Bit 90\xb0 / 90\xb0)\nF 1.000\n"},
        {"ENCODING = \"ASCII\"\n", "(V-Bit 90? / 90?)\nF 1.000\n"},
        // Two bytes a character: the plain ASCII line is recoded too.
        {"ENCODING = \"UTF-16LE\"\n", std::string("(\0V\0-\0B\0i\0t\0 \0" "9\0" "0\0\xb0\0 \0/\0 \0" "9\0" "0\0\xb0\0)\0\n\0"
                                                  "F\0 \0" "1\0.\0" "0\0" "0\0" "0\0\n\0", 52)},
    };
    for (const auto& c : cases) {
        // kFrame is left out, so there is no footer, and the single feed prints through FEED_MOVE
        // because no first-feed section exists.
        pp = f.Read(kBase + c.statement + "begin HEADER\n\"([TOOLNAME] / 90\xb0)\"\nbegin FEED_MOVE\n\"F [X]\"\n");
        ASSERT_FALSE(pp->IsInvalid()) << c.statement;
        header = Header(true, utWidePath(Out()));
        header.tool.SetName("V-Bit 90\xb0");
        ASSERT_TRUE(pp->BeginOutput(&header, true, nullptr));
        ASSERT_TRUE(Walk(*pp, {Move(mcMoveFeed, 1, 0, 0)}));
        ASSERT_TRUE(pp->EndOutput());
        EXPECT_EQ(ReadFile(Out()), c.expected) << c.statement;
    }
    // An encoding the system cannot write is refused with the reader's message.
    pp = f.Read(kBase + "ENCODING = \"NO-SUCH-CODE\"\n" + kFrame);
    // The encoding is checked while the definition is read, so the post is invalid before any
    // output begins.
    EXPECT_TRUE(pp->IsInvalid());
    ASSERT_FALSE(f.Messages().empty());
    EXPECT_EQ(f.Messages().back(), "Unknown character encoding");
}

TEST_F(Writer, DateAndTimeUseTheCLocalesNames)
{
    // The locale stays in force until the end of the test and so covers the whole run. Names taken
    // from it would read like "Montag" and fail the pattern. The empty move list leaves just the
    // header and footer to compare.
    utScopedGermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale can be made on this machine";
    const std::string out = Run("", "begin HEADER\n\"[DATE] [TIME]\"\n", {});
    EXPECT_TRUE(std::regex_match(out, std::regex("(Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day, "
                                                 "(January|February|March|April|May|June|July|August|September|"
                                                 "October|November|December) \\d\\d, \\d{4} \\d\\d:\\d\\d (AM|PM)\nE\n")))
        << out;
}

}  // namespace mcConfigPostProcessorWriter_test
