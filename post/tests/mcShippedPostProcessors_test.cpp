/*
 * Drives the shipped post processors directly, without the saver, and checks their output with
 * LinuxCNC's rs274 interpreter, their independence from the locale, and their installation beside
 * a user's own posts. WriteJob loads one post, sends it two toolpaths between BeginOutput and
 * EndOutput, and returns the files it finds in the folder. Square makes the moves for both and
 * asks the post first whether it takes arcs. WriteJob compares the number of files with the count
 * the post reports, so each call needs a folder of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "post/mcShippedPostProcessors.h"
#include "post/tests/mcPostTestKit.h"
#include "util/tests/utGermanLocale.h"
#include "util/utFilePaths.h"

namespace mcShippedPostProcessors_test {

namespace fs = std::filesystem;

namespace {
// Cuts a 100 x 60 rectangle with corners of radius 10 (job units scaled by k) in passes down to
// depth: counter-clockwise with clockwise false. Arcs are broken into chords for a sink without
// arcs, as the toolpath walk does.
std::vector<mcOutputMove> Square(const mcToolpathOutput& sink, double k, bool clockwise, int passes, double safe)
{
    struct Corner {
        double cx, cy;
    };
    // Rounded corners, each between two of the eight points; corner c lies between points 2c + 1
    // and 2c + 2.
    const double w = 100 * k, h = 60 * k, r = 10 * k;
    // Corner arcs in counter-clockwise order, each from its start to its end.
    const double pts[8][2] = {{r, 0}, {w - r, 0}, {w, r}, {w, h - r}, {w - r, h}, {r, h}, {0, h - r}, {0, r}};
    const Corner centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    const bool arcs = sink.SupportsFeature(mcFeatureArcs);
    std::vector<mcOutputMove> moves;
    moves.push_back(Move(mcMoveRapid, pts[0][0], pts[0][1], safe));
    for (int pass = 1; pass <= passes; ++pass) {
        // Half a millimetre per pass, scaled to job units: three passes reach -1.5 in a metric job
        // and 120 reach -60.
        const double z = -pass * 0.5 * k;
        moves.push_back(Move(mcMovePlunge, pts[0][0], pts[0][1], z));
        for (int i = 0; i < 4; ++i) {
            // Counter-clockwise: a side, then the corner after it; clockwise: a corner, then a side.
            const int a = clockwise ? (8 - 2 * i) % 8 : 2 * i + 1;
            // The indices wrap round the eight points. Counter-clockwise, i = 0 turns from point 1
            // to 2 about centre 0, and i = 3 from 7 to 0 about centre 3. Clockwise, i = 0 turns
            // from 0 to 7 about centre 3, and i = 3 from 2 to 1 about centre 0.
            const int b = clockwise ? 7 - 2 * i : (2 * i + 2) % 8;
            const int c = clockwise ? 3 - i : i;
            if (!clockwise) moves.push_back(Move(mcMoveFeed, pts[a][0], pts[a][1], z));
            const int kind = clockwise ? mcMoveCwArc : mcMoveCcwArc;
            const mcOutputMove arc = Arc(kind, pts[a][0], pts[a][1], centres[c].cx, centres[c].cy, pts[b][0], pts[b][1], z);
            if (arcs) {
                moves.push_back(arc);
            } else {
                // The chords start from the angle of the arc's start as seen from its centre. The
                // sweep is in degrees and its sign must carry the direction, because the loop does
                // not look at kind. A 90 degree corner starting at -90 gets points every 15
                // degrees, the sixth being the arc's end.
                const double a0 = std::atan2(arc.arcStartY - arc.arcCentreY, arc.arcStartX - arc.arcCentreX);
                for (int s = 1; s <= 6; ++s) {
                    const double t = a0 + arc.angle * std::numbers::pi / 180 * s / 6;
                    moves.push_back(Move(mcMoveFeed, arc.arcCentreX + r * std::cos(t), arc.arcCentreY + r * std::sin(t), z));
                }
            }
            // The side after a clockwise corner ends at points 6, 4, 2 and 0 in turn, so the pass
            // closes where it plunged and the retract goes straight up.
            if (clockwise) moves.push_back(Move(mcMoveFeed, pts[(14 - 2 * i) % 8][0], pts[(14 - 2 * i) % 8][1], z));
        }
        moves.push_back(Move(mcMoveRetract, pts[0][0], pts[0][1], safe));
    }
    return moves;
}

// Writes a two-tool job with the post into folder; answers the files written, in name order.
std::vector<fs::path> WriteJob(const fs::path& post, bool metric, const fs::path& folder)
{
    mcConfigPostProcessor pp(utWidePath(post));
    EXPECT_FALSE(pp.IsInvalid()) << post;
    // EXPECT only records the failure, and ASSERT cannot be used in a function that returns a
    // value, so an unusable post has to be left explicitly.
    if (pp.IsInvalid()) return {};
    fs::create_directories(folder);
    const double k = metric ? 1.0 : 1.0 / 25.4;
    mcToolpathInfo first = Header(metric, utWidePath(folder / "job.ngc"), 1);
    // The copy keeps the units, position and output path of the first toolpath; only the name and
    // the tool differ.
    mcToolpathInfo second = first;
    // Parentheses delimit comments in G-code, so names that contain them show whether a post still
    // writes valid comments.
    second.toolpathName = "Profile (outside)";
    second.tool.SetToolNumber(2);
    second.tool.SetName("V-bit (60 deg)");
    second.tool.SetSpindleSpeed(12000);
    // Split posts get a job long enough to split.
    const int passes = pp.SupportsFeature(mcFeatureTapeSplitting) ? 120 : 3;
    // Taken from the header and not scaled by k, so the moves use the same height the post is told
    // about.
    const double safe = first.position.GetSafeZ();
    utParameterList list;
    EXPECT_TRUE(pp.BeginOutput(&first, true, &list));
    EXPECT_TRUE(Walk(pp, Square(pp, k, false, passes, safe)));
    // Must come between the two walks: it announces the second tool, whose change the interpreter
    // test looks for as "T2 M6".
    pp.BeginToolpath(&second);
    EXPECT_TRUE(Walk(pp, Square(pp, k, true, passes, safe)));
    EXPECT_TRUE(pp.EndOutput());
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    // Directory iteration has no defined order; the locale test compares two lists of files item
    // by item and needs a stable one.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(static_cast<int>(files.size()), list.GetInt(L"ppNumFilesOutput", 0));
    return files;
}
}  // namespace

TEST(ShippedPostProcessors, EveryFileTheyWriteIsAcceptedByLinuxCNC)
{
    const auto posts = ShippedPosts();
    // Checked before the skip, so missing posts fail even on a machine without the interpreter; an
    // empty list would let the loops pass without testing anything.
    ASSERT_GE(posts.size(), 4u) << ShippedFolder();
    if (access(kRs274, X_OK) != 0) GTEST_SKIP() << "LinuxCNC's rs274 is not installed (scripts/setup installs it)";
    utTempFolder tmp;
    bool split = false;
    for (const fs::path& post : posts) {
        for (bool metric : {true, false}) {
            const fs::path folder = tmp.Path() / (post.stem().string() + (metric ? "-mm" : "-inch"));
            const auto files = WriteJob(post, metric, folder);
            ASSERT_FALSE(files.empty()) << post;
            split = split || files.size() > 1;
            for (const fs::path& file : files) {
                const std::string text = ReadFile(file);
                // Looked for in each file, so every part of a split job must hold the second tool
                // change and the program end too.
                EXPECT_NE(text.find("T2 M6"), std::string::npos) << file;
                EXPECT_NE(text.find("M30\n"), std::string::npos) << file;
                // Kept beside the job folders and not inside them, where it would upset the file
                // count.
                const fs::path log = tmp.Path() / "rs274.log";
                const int status = Rs274(file, log);
                const std::string printed = ReadFile(log);
                // Shows at most the last 1500 characters of the log: of 2000, it drops the first
                // 500.
                EXPECT_EQ(status, 0) << file << "\n" << printed.substr(printed.size() > 1500 ? printed.size() - 1500 : 0);
            }
        }
    }
    EXPECT_TRUE(split) << "no shipped post split its output";
}

TEST(ShippedPostProcessors, OutputIsTheSameUnderAGermanLocale)
{
    utTempFolder tmp;
    std::vector<std::string> plain;
    // This run must finish before the German locale is set, since it is the reference. German
    // writes a decimal comma, so a locale-dependent post would turn 1.5 into 1,5.
    for (const fs::path& post : ShippedPosts())
        for (const fs::path& file : WriteJob(post, true, tmp.Path() / "c" / post.stem())) plain.push_back(ReadFile(file));
    utScopedGermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale can be made on this machine";
    std::vector<std::string> local;
    for (const fs::path& post : ShippedPosts())
        for (const fs::path& file : WriteJob(post, true, tmp.Path() / "de" / post.stem())) local.push_back(ReadFile(file));
    EXPECT_EQ(local, plain);
    // Two empty lists would also compare equal, and front() needs an element.
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(plain.front().find("."), std::string::npos);
}

TEST(ShippedPostProcessors, InstalledIntoTheUsersFolderWithoutReplacingTheirs)
{
    utTempFolder tmp;
    const fs::path to = tmp.Path() / "data" / "PostP";
    const auto posts = ShippedPosts();
    fs::create_directories(to);
    {
        // The inner block closes the stream, so the user's file is fully on disk before the
        // installer looks at the folder.
        std::ofstream mine(to / posts.front().filename());
        mine << "POST_NAME = \"mine\"\n";
    }
    // The count covers only files really copied: with four posts and one name already taken it is
    // 3. A second run finds them all present and gives 0, as does a source folder that does not
    // exist.
    EXPECT_EQ(mcInstallShippedPostProcessors(utWidePath(ShippedFolder()), utWidePath(to)), static_cast<int>(posts.size()) - 1);
    EXPECT_EQ(ReadFile(to / posts.front().filename()), "POST_NAME = \"mine\"\n");
    EXPECT_EQ(ReadFile(to / posts.back().filename()), ReadFile(posts.back()));
    const fs::perms perms = fs::status(to / posts.back().filename()).permissions();
    EXPECT_EQ(perms & fs::perms::others_write, fs::perms::none);
    EXPECT_EQ(mcInstallShippedPostProcessors(utWidePath(ShippedFolder()), utWidePath(to)), 0);
    EXPECT_EQ(mcInstallShippedPostProcessors(utWidePath(tmp.Path() / "none"), utWidePath(to)), 0);
}

}  // namespace mcShippedPostProcessors_test
