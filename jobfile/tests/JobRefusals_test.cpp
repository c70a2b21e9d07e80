// zentu-job refuses what would lose a file and what a machine cannot run: each refusal exits 2,
// names the job file and its line, and leaves the folder as it was (every file's bytes); a sound
// value gives finite G-code. Every run has a time limit: none may run for ever.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "jobfile/tests/JobProgramRun.h"
#include "util/tests/utTempFolder.h"

namespace JobRefusals_test {

namespace {
namespace fs = std::filesystem;
using jobfile_tests::FileBytes;
using jobfile_tests::RunJobProgram;

// A run of a crafted value ends well within this (the door sign's drilling takes well under one).
constexpr double kLimitSeconds = 20.0;

const std::string kHead = "drawing = sign.dxf\nunits = mm\nmaterial = 600 400 18\n"
                          "post = G-code RS274-NGC arcs (mm) (*.ngc)\n";  // lines 1-4
const std::string kDrill = "[drilling]\nlayer = Holes\ntool = Drill (6 mm)\ncut depth = 12\n";  // lines 5-8

// Everything in the folder, each file by its bytes and each folder, link or other entry by its kind.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> seen;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            seen[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            seen[name] = FileBytes(entry.path());
        else
            seen[name] = entry.is_directory() ? "folder" : "other";
    }
    return seen;
}

// The job's folder: the door sign's drawing as sign.dxf and the job as sign.job.
struct JobFolder {
    utTempFolder folder;
    fs::path job;
    explicit JobFolder(const std::string& text)
    {
        fs::copy_file(ZENTU_ROAD_SIGN, folder.Path() / "sign.dxf");
        job = folder.Write("sign.job", text);
    }
};

// The mistake is the last line of the errors; notices may come before it.
std::string LastLine(const std::string& err)
{
    const size_t last = err.rfind('\n', err.size() > 1 ? err.size() - 2 : 0);
    return last == std::string::npos ? err : err.substr(last + 1);
}

// "sign.job:LINE: " at the start of the mistake.
::testing::AssertionResult RefusedAt(const jobfile_tests::JobProgramRun& run, const fs::path& job, int line,
                                     const std::string& reason)
{
    const std::string where = job.string() + ":" + std::to_string(line) + ": ";
    const std::string said = LastLine(run.err);
    if (run.status != 2)
        return ::testing::AssertionFailure() << "exit " << run.status << ": " << run.err;
    if (!said.starts_with(where) || said.find(reason) == std::string::npos)
        return ::testing::AssertionFailure() << "wanted " << where << "..." << reason << ", got: " << run.err;
    if (!run.out.empty())
        return ::testing::AssertionFailure() << "named a written file: " << run.out;
    return ::testing::AssertionSuccess();
}

// Every number of the G-code is finite, and the feeds above 0.
::testing::AssertionResult FiniteGCode(const std::string& gcode)
{
    if (gcode.empty())
        return ::testing::AssertionFailure() << "no G-code";
    static const std::regex number(R"(([A-Z])(-?[0-9.]+|-?nan|-?inf))", std::regex::icase);
    for (std::sregex_iterator at(gcode.begin(), gcode.end(), number), end; at != end; ++at) {
        const std::string word = (*at)[0], value = (*at)[2];
        if (value.find_first_of("nN") != std::string::npos || value.find_first_of("iI") != std::string::npos)
            return ::testing::AssertionFailure() << "a word " << word;
        if ((*at)[1] == "F" && std::stod(value) <= 0.0)
            return ::testing::AssertionFailure() << "a feed " << word;
    }
    return ::testing::AssertionSuccess();
}

// Each crafted job (its text, the line it is refused at with the reason, or 0 when it builds into
// finite G-code) run in a folder of its own within the time limit: refused as it says and the folder
// left as it was, or built.
template <class Cases>
void ExpectEach(const Cases& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        JobFolder folder(c.job);
        const auto before = Contents(folder.folder.Path());
        const auto started = std::chrono::steady_clock::now();
        const auto run = RunJobProgram({folder.job.string()}, folder.folder.Path(), kLimitSeconds);
        ASSERT_NE(run.status, -2) << "ran past " << kLimitSeconds << " s";
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 10.0);
        if (c.line == 0) {
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(FiniteGCode(FileBytes(folder.folder.Path() / "sign_1.ngc")));
            continue;
        }
        EXPECT_TRUE(RefusedAt(run, folder.job, c.line, c.reason));
        EXPECT_EQ(Contents(folder.folder.Path()), before);
    }
}

TEST(JobRefusals, AnOutputThatWouldLoseAFileIsRefusedAndTheFolderKept)
{
    const std::string drill = kHead + kDrill;  // its output's line is 9
    const struct {
        const char* what;
        std::string job;
        int line;
        const char* reason;
        // Made in the folder before the run.
        void (*prepare)(const fs::path& folder);
    } cases[] = {
        {"the drawing", drill + "output = sign.dxf\n", 9, "is the job's drawing", nullptr},
        {"the job file", drill + "output = sign.job\n", 9, "is the job file itself", nullptr},
        {"a link to the drawing", drill + "output = link.ngc\n", 9, "is the job's drawing",
         [](const fs::path& f) { fs::create_symlink("sign.dxf", f / "link.ngc"); }},
        {"one file twice", drill + "output = holes.ngc\n" + kDrill + "output = holes.ngc\n", 14,
         "is written by operation 1 (line 9) too", nullptr},
        {"one file twice, once by default", drill + "output = sign_2.ngc\n" + kDrill, 10,
         "is written by operation 1 (line 9) too", nullptr},
        {"a text of the person's", drill + "output = notes.txt\n", 9,
         "exists and is not G-code this job wrote (its line 1 is \"shopping list\", where this job's has \"(notes)\")",
         [](const fs::path& f) { std::ofstream(f / "notes.txt") << "shopping list\nmilk\n"; }},
        {"G-code of another post", drill + "output = holes.ngc\n", 9,
         "(its line 2 is \"(G-code RS274-NGC arcs [inch] [*.ngc])\", where this job's has \"(G-code RS274-NGC arcs "
         "[mm]",
         [](const fs::path& f) {
             std::ofstream(f / "holes.ngc") << "(holes)\n(G-code RS274-NGC arcs [inch] [*.ngc])\nG20\n";
         }},
        {"a folder", drill + "output = out.ngc\n", 9, "exists and is not a regular file",
         [](const fs::path& f) { fs::create_directory(f / "out.ngc"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobFolder folder(c.job);
        if (c.prepare)
            c.prepare(folder.folder.Path());
        const auto before = Contents(folder.folder.Path());
        const auto run = RunJobProgram({folder.job.string()}, folder.folder.Path(), kLimitSeconds);
        EXPECT_TRUE(RefusedAt(run, folder.job, c.line, c.reason));
        EXPECT_EQ(Contents(folder.folder.Path()), before);
    }
}

// A file an earlier run of the same job wrote is replaced, and so is one written by the same job
// under another folder's -o; the job run again writes the same bytes.
TEST(JobRefusals, GCodeOfAnEarlierRunIsReplaced)
{
    JobFolder folder(kHead + kDrill + "output = holes.ngc\n");
    const auto first = RunJobProgram({folder.job.string()}, folder.folder.Path(), kLimitSeconds);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string bytes = FileBytes(folder.folder.Path() / "holes.ngc");
    ASSERT_FALSE(bytes.empty());
    std::ofstream(folder.folder.Path() / "holes.ngc", std::ios::app) << "(edited by hand)\n";
    const auto again = RunJobProgram({folder.job.string()}, folder.folder.Path(), kLimitSeconds);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(FileBytes(folder.folder.Path() / "holes.ngc"), bytes);
    EXPECT_EQ(again.out, (folder.folder.Path() / "holes.ngc").string() + "\n");
}

// Values a person or a careless script may write: each is refused with its line, or, where it is
// sound, gives finite G-code; none runs for ever.
TEST(JobRefusals, CraftedValuesAreRefusedWithTheirLineOrCutFinitely)
{
    const std::string pocket = kHead + "[pocket]\nlayer = Letter\ntool = End Mill (6 mm)\n";  // lines 5-7
    const std::string profile = kHead + "[profile]\nlayer = Outline\ntool = End Mill (6 mm)\n";  // lines 5-7
    const std::string drill = kHead + "[drilling]\nlayer = Holes\ntool = Drill (6 mm)\n";  // lines 5-7
    const struct {
        std::string job;
        int line;  // 0: sound, finite G-code
        const char* reason;
    } cases[] = {
        {drill + "cut depth = nan\n", 8, "cut depth takes a number"},
        {drill + "cut depth = inf\n", 8, "cut depth takes a number"},
        {drill + "cut depth = 1e300\n", 8, "cut depth takes a number from 0.001 to 100,000 mm"},
        {drill + "cut depth = -0.125\n", 8, "cut depth takes a number from 0.001 to 100,000 mm"},
        {drill + "cut depth = 1e-300\n", 8, "cut depth takes a number from 0.001"},
        {drill + "cut depth = 0.001\n", 0, ""},
        {drill + "_dpdCutDepth = nan\n", 8, "_dpdCutDepth takes a number"},
        {drill + "_dpdCutDepth = -3\n", 8, "_dpdCutDepth takes a number from 0.001"},
        {drill + "cut depth = 3\n_dpdCutDepth = 4\n", 9, "_dpdCutDepth is given twice (first on line 8)"},
        {profile + "cut depth = 6\nstepdown = 1e-9\n", 9, "stepdown takes a number from 0.001 to 100,000 mm"},
        {profile + "cut depth = 6\nstepdown = 1e-300\n", 9, "stepdown takes a number from 0.001"},
        {profile + "cut depth = 6\nstepdown = 1e300\n", 9, "stepdown takes a number from 0.001 to 100,000 mm"},
        {profile + "cut depth = 6\nstepdown = nan\n", 9, "stepdown takes a number above 0"},
        {profile + "cut depth = 18\nstepdown = 0.01\n", 9, "more than 1000 passes"},
        {profile + "cut depth = 6\ntabs = yes\ntabs per vector = 2000000000\n", 10,
         "tabs per vector takes a whole number from 1 to 100"},
        {profile + "cut depth = 6\ntab length = inf\n", 9, "tab length takes a number"},
        // A stored key the form never lets through: said as the form says it, never "please contact".
        {profile + "cut depth = 3\n_ppdProfileMode = 2\n_ppdInlayStepDepth = 5\n", 5,
         "The inlay step depth must be less than the cut depth."},
        // Stored choices the forms offer as buttons take only those.
        {profile + "cut depth = 3\n_ppdProfileType = 9\n", 9, "_ppdProfileType is outside, inside or on (stored as 0, 1 or 2)"},
        {profile + "cut depth = 3\n_ppdCutDirection = -1\n", 9, "_ppdCutDirection is climb or conventional"},
        {pocket + "cut depth = 3\n_pkpdProfileType = 3\n", 9, "_pkpdProfileType is none, first or last"},
        {profile + "cut depth = 3\n_ppdProfileType = 1\n", 0, ""},
        // An inch job's ranges are the millimetre ones in inches.
        {"drawing = sign.dxf\nunits = inch\nmaterial = 24 16 0.75\npost = G-code RS274-NGC arcs (inch) (*.ngc)\n"
         "[drilling]\nlayer = Holes\ntool = Drill (6 mm)\ncut depth = 4000\n",
         8, "cut depth takes a number from 0.00004 to 3,937.01 inch"},
        {pocket + "cut depth = 3\nstepover = inf\n", 9, "stepover takes a number above 0"},
        {pocket + "cut depth = 3\nstepover = 1e300\n", 9, "stepover takes a number from 0.001 to 100,000 mm"},
        {pocket + "cut depth = 3\nstepover = 0.001\n", 9, "more than 10000 offsets or raster lines"},
        {pocket + "cut depth = 3\nstepover = 5\n", 7, "the tool End Mill (6 mm) cannot cut with these values"},
        {pocket + "cut depth = 3\nraster angle = 1e300\n", 9, "raster angle takes a number from -360 to 360"},
        {pocket + "cut depth = 3\nfeed rate = 1e-300\n", 9, "feed rate takes a number from 2.54 to 100,000 mm/min"},
        {pocket + "cut depth = 3\nfeed rate = 1e300\n", 9, "feed rate takes a number from 2.54"},
        {pocket + "cut depth = 3\nplunge rate = inf\n", 9, "plunge rate takes a number above 0"},
        {"drawing = sign.dxf\nunits = mm\nmaterial = inf 400 18\npost = P\n" + kDrill, 3, "the material is its width"},
        {"drawing = sign.dxf\nunits = mm\nmaterial = 1e300 400 18\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n" +
             kDrill,
         3, "material takes a number from 0.001 to 100,000 mm"},
        {"drawing = sign.dxf\nunits = mm\nmaterial = 1e-300 400 18\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n" +
             kDrill,
         3, "material takes a number from 0.001 to 100,000 mm"},
        {"units = mm\n" + kHead + kDrill, 3, "units is given twice (first on line 1)"},
        {drill + "cut depth = 12\ncut depth = 11\n", 9, "cut depth is given twice (first on line 8)"},
        {"\xEF\xBB\xBF" + kHead + kDrill, 0, ""},
        {kHead + "[drilling]\nlayer = Holes\ntool = V-Bit 60\ncut depth = 3\n", 7,
         "the tool database has no tool named \"V-Bit 60\""},
        {kHead + "[drilling]\nlayer = Holes\ntool = Laser 3\ncut depth = 3\n", 7,
         "the tool database has no tool named \"Laser 3\""},
        {kHead + "[pocket]\nlayer = Letter\ntool = end mill 6\ncut depth = 3\n", 0, ""},
        {kHead + "[pocket]\nlayer = Letter\ntool = end mill 1e-300\ncut depth = 3\n", 7,
         "a tool's diameter takes a number from 0.001"},
        // A tool too large to model is refused at its line, not lost on the way to the G-code.
        {kHead + "[profile]\nlayer = Outline\ntool = end mill 100000\ncut depth = 1\n", 7,
         "the tool \"end mill 100000 mm\" is too large for the program to model (a diameter of 100,000 mm)"},
        {kHead + "[drilling]\nlayer = Holes\ntool = drill 100000\ncut depth = 1\n", 7,
         "the tool \"drill 100000 mm\" is too large for the program to model"},
        {"", 1, "the job file is empty"},
        {"# only a comment\n\n", 1, "the job file is empty"},
    };
    ExpectEach(cases);
}

// A job file says only what a form can: a key the toolpath stores that no form shows, a value a
// form does not offer, a tool its chooser greys, a mode's side or step it hides. Each is refused at
// its line before anything is built; the same settings as the form gives them are built.
TEST(JobRefusals, WhatNoFormOffersIsRefused)
{
    const std::string profile = kHead + "[profile]\nlayer = Outline\ntool = End Mill (6 mm)\ncut depth = 3\n";  // 5-8
    const std::string pocket = kHead + "[pocket]\nlayer = Letter\ntool = End Mill (6 mm)\ncut depth = 3\n";  // 5-8
    const std::string drill = kDrill;  // lines 5-8
    const std::string engrave = kHead + "[quick engrave]\nlayer = Letter\ntool = V-Bit (90\u00b0 12 mm)\ncut depth = 1\n";
    const std::string twoTools = kHead + "[pocket]\nlayer = Letter\ntool = V-Bit (90\u00b0 12 mm)\ncut depth = 3\n";
    const struct {
        std::string job;
        int line;  // 0: built
        const char* reason;
    } cases[] = {
        // The units, versions and other keys of the stored records no form shows.
        {profile + "_ppdInMM = 0\n", 9, "a profile has no setting \"_ppdInMM\""},
        {pocket + "_pkpdInMM = 0\n", 9, "a pocket has no setting \"_pkpdInMM\""},
        {kHead + drill + "_dpdInMM = 0\n", 9, "a drilling has no setting \"_dpdInMM\""},
        {profile + "_ppdVersion = 0\n", 9, "a profile has no setting \"_ppdVersion\""},
        {pocket + "_pkpdVersion = -1\n", 9, "a pocket has no setting \"_pkpdVersion\""},
        {kHead + drill + "_dpdVersion = 0\n", 9, "a drilling has no setting \"_dpdVersion\""},
        {pocket + "_pkpdTolerance = 0\n", 9, "a pocket has no setting \"_pkpdTolerance\""},
        {pocket + "_pkpdPocketMode = 7\n", 9, "a pocket has no setting \"_pkpdPocketMode\""},
        {pocket + "_pkpdDoEngraving = 1\n_pkpdEngravingStepover = 1e-9\n", 9, "a pocket has no setting \"_pkpdDoEngraving\""},
        {pocket + "_pkpdEngravingStepover = 1e-9\n", 9, "a pocket has no setting \"_pkpdEngravingStepover\""},
        {profile + "_ppdSquareCorners = 1\n", 9, "a profile has no setting \"_ppdSquareCorners\""},
        {engrave + "start depth = 1\n", 9, "a quick engrave has no setting \"start depth\""},
        // Values the form does not offer, of a stored key standing for one of its fields.
        {pocket + "_pkpdDoRaster = 2\n", 9, "_pkpdDoRaster is offset or raster"},
        {pocket + "_pkpdRampDistance = 1e300\n", 9, "_pkpdRampDistance takes a number from 0 to 100,000 mm"},
        {profile + "ramp = yes\nramp distance = -1\n", 10, "ramp distance takes a number from 0 to 100,000 mm"},
        {engrave + "_pkpdEngravingStepover = 1e-9\n", 9, "takes 0 or a number from 0.001 to 100,000 mm"},
        {engrave + "engrave = fill\nnose cone = yes\nnose cone passes = 101\n", 11,
         "nose cone passes takes a whole number from 1 to 100"},
        // Tools the form's chooser does not offer.
        {kHead + "[profile]\nlayer = Outline\ntool = Drill (6 mm)\ncut depth = 3\n", 7,
         "the tool Drill (6 mm) is a drill: a profile cuts only with end mills, radiused end mills, V-bits, "
         "ball noses, engraving tools and radiused engraving tools"},
        {kHead + "[pocket]\nlayer = Letter\ntool = drill 6\ncut depth = 3\n", 7, "is a drill: a pocket cuts only"},
        {kHead + "[quick engrave]\nlayer = Letter\ntool = Drill (6 mm)\ncut depth = 1\n", 7,
         "is a drill: a quick engraving cuts only"},
        {kHead + "[profile]\nlayer = Outline\ntool = V-Bit (90\u00b0 12 mm)\nmode = inlay\ncut depth = 3\n", 7,
         "is a V-bit: an inlay profile cuts only with end mills"},
        {twoTools + "clearance tool = Drill (6 mm)\n", 9,
         "the clearance tool Drill (6 mm) is a drill: a pocket clears its floor only with end mills and engraving tools"},
        {twoTools + "clearance tool = Ball Nose (6 mm)\n", 9, "the clearance tool Ball Nose (6 mm) is a ball nose"},
        {twoTools + "clearance tool = end mill 10\n", 9,
         "a clearance tool is named as in the tool database, which has no tool named \"end mill 10\""},
        {twoTools + "clearance tool = End Mill (6 mm)\nclearance tool stepover = 5\n", 9,
         "the clearance tool End Mill (6 mm) cannot cut with these values"},
        {twoTools + "clearance tool = End Mill (6 mm)\nclearance tool stepover = 1e-9\n", 10,
         "clearance tool stepover takes a number from 0.001"},
        {twoTools + "clearance tool feed rate = 800\n", 9, "a clearance tool's values are given, but no clearance tool"},
        // An inlay mode's side and the stepped inlay's step, which the form hides in the other modes.
        {profile + "mode = inlay\nside = on\n", 10, "side = on cannot be set with mode = inlay: an inlay profile cuts outside"},
        {profile + "mode = inlay pocket\nside = outside\n", 10, "an inlay profile cuts inside"},
        {profile + "mode = inlay\ninlay step depth = 1\n", 10,
         "inlay step depth = 1 is a setting of the stepped inlay only (mode = stepped inlay)"},
        {profile + "mode = stepped inlay\ninlay step depth = 1\ninlay step width = 1\n", 0, ""},
        // The tab form places tabs by number or by spacing, and counts the fewest and most only by spacing.
        {profile + "tabs = yes\ntabs per vector = 3\ntab spacing = 100\n", 11,
         "tab spacing = 100 places the tabs by distance, tabs per vector by number"},
        {profile + "tabs = yes\nmost tabs = 3\n", 10, "most tabs = 3 counts only with tabs placed by distance (tab spacing)"},
        {profile + "tabs = yes\ntab spacing = 100\nfewest tabs = 101\n", 11, "fewest tabs takes a whole number from 0 to 100"},
        // A whole number written as any number is whole: the range takes it, and so does its key.
        {profile + "tabs = yes\ntab spacing = 100\nfewest tabs = 1e2\nmost tabs = 100.0\n", 0, ""},
        {profile + "tabs = yes\ntab spacing = 100\ntabsMinNumTabs = 1.5\n", 11,
         "tabsMinNumTabs takes a whole number from 0 to 100"},
        {profile + "mode = inlay pocket\nside = inside\n", 0, ""},
        // The pass depth editor's equal passes or the tool's stepdown kept, a last pass thinner than the cut.
        {profile + "passes = 3\nkeep tool stepdown = yes\n", 10,
         "keep tool stepdown = yes and passes (line 9) are two ways to pass"},
        {profile + "last pass thickness = 3\n", 9, "last pass thickness = 3 is not less than the cut depth"},
        {profile + "passes = 1000\n", 9, "passes takes a whole number from 1 to 999"},
        {twoTools + "clearance tool = End Mill (6 mm)\nclearance tool stepdown = 1\nramp = yes\nramp distance = 5\n"
                    "direction = conventional\nkeep order = yes\n",
         0, ""},
        {engrave + "engrave = fill\nstrategy = raster\nraster angle = 30\ncross hatch = yes\nfill stepover = 0.5\n", 0,
         ""},
    };
    ExpectEach(cases);
}

// A limit holds for every tool and every boundary: the clearance tool's passes as the carving
// tool's, the offsets of the boundary the allowance makes as of the drawn one, the rings of the
// stepped inlay's step. Each end of a range the forms take is refused within a second at the line
// of the setting it comes from (the tool's line for a tool's own value), the folder as it was.
TEST(JobRefusals, TheLimitsHoldForEveryToolAndBoundary)
{
    const std::string pocket = kHead + "[pocket]\nlayer = Letter\ntool = End Mill (6 mm)\ncut depth = 3\n";  // 5-8
    // lines 5-9
    const std::string twoTools =
        kHead + "[pocket]\nlayer = Letter\ntool = V-Bit (90\u00b0 12 mm)\ncut depth = 3\n" +
        "clearance tool = End Mill (6 mm)\n";
    const std::string engrave = kHead + "[quick engrave]\nlayer = Letter\ntool = V-Bit (90\u00b0 12 mm)\n";  // 5-7
    const std::string profile = kHead + "[profile]\nlayer = Outline\ntool = End Mill (6 mm)\ncut depth = 6\n";  // 5-8
    const char* passes = "more than 1000 passes at the tool's stepdown";
    const char* clearancePasses = "The floor would take more than 1000 passes at the clearance tool's stepdown";
    const char* offsets = "more than 10000 offsets or raster lines at the tool's stepover";
    const char* grown = "The allowance would grow the pocket so far that it takes more than 10000 offsets";
    const struct {
        std::string job;
        int line;
        const char* reason;
    } cases[] = {
        {twoTools + "clearance tool stepdown = 0.001\n", 10, clearancePasses},
        {twoTools + "clearance tool stepover = 1\nclearance tool stepdown = 0.001\n", 11, clearancePasses},
        {twoTools + "stepdown = 0.001\n", 10, passes},
        {twoTools + "clearance tool stepover = 0.001\n", 10, offsets},
        {twoTools + "allowance = -100000\n", 10, grown},
        {twoTools + "allowance = 100000\n", 10, "No pocket boundary was left after applying the allowance"},
        {pocket + "allowance = -100000\n", 9, grown},
        {pocket + "strategy = raster\nallowance = -100000\n", 10, grown},
        {pocket + "boundary pass = last\n_pkpdAllowance = -100000\n", 10, grown},
        {pocket + "allowance = 100000\n", 9, "No pocket boundary was left after applying the allowance"},
        {pocket + "stepover = 0.001\n", 9, offsets},
        {kHead + "[pocket]\nlayer = Letter\ntool = end mill 0.002\ncut depth = 3\n", 7, passes},
        {engrave + "cut depth = 1\nengrave = fill\nfill stepover = 0.001\n", 10, offsets},
        {engrave + "cut depth = 1\nengrave = fill\nstrategy = raster\ncross hatch = yes\nfill stepover = 0.001\n", 12,
         offsets},
        {engrave + "cut depth = 2\nstepdown = 0.001\n", 9, passes},
        {engrave + "cut depth = 100000\n", 7, passes},
        {profile + "mode = stepped inlay\ninlay step depth = 0.001\ninlay step width = 100000\n", 11,
         "The inlay step would take more than 10000 rings at the tool's stepover"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        JobFolder folder(c.job);
        const auto before = Contents(folder.folder.Path());
        const auto started = std::chrono::steady_clock::now();
        const auto run = RunJobProgram({folder.job.string()}, folder.folder.Path(), kLimitSeconds);
        ASSERT_NE(run.status, -2) << "ran past " << kLimitSeconds << " s";
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0);
        EXPECT_TRUE(RefusedAt(run, folder.job, c.line, c.reason));
        EXPECT_EQ(Contents(folder.folder.Path()), before);
    }
    // Within the limits, the same settings build.
    const struct {
        std::string job;
        int line;
        const char* reason;
    } sound[] = {
        {twoTools + "clearance tool stepdown = 0.5\n", 0, ""},
        {pocket + "allowance = -1000\n", 0, ""},
        {pocket + "allowance = 1\n", 0, ""},
        // A nose cone cuts in its own count of passes, whatever the tool's stepdown.
        {engrave + "cut depth = 2\nnose cone = yes\nnose cone passes = 5\nstepdown = 0.001\n", 0, ""},
        {engrave + "cut depth = 2\nengrave = fill\nnose cone = yes\nnose cone passes = 5\nstepdown = 0.001\n", 0, ""},
    };
    ExpectEach(sound);
}

// Whether text is well-formed UTF-8 without control characters.
bool PrintableUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const size_t length = byte < 0x80               ? 1
                              : (byte & 0xE0) == 0xC0 ? 2
                              : (byte & 0xF0) == 0xE0 ? 3
                              : (byte & 0xF8) == 0xF0 ? 4
                                                      : 0;
        if (length == 0 || i + length > text.size() || (length == 1 && (byte < 0x20 || byte == 0x7F)))
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// A drawing's layers are listed when the job names one it lacks, each as the job file's texts are
// shown (no control character, no broken UTF-8, a long name cut) and a long list cut short.
TEST(JobRefusals, ALayerListIsShownCleanAndShort)
{
    std::vector<std::string> names = {"A\001B", "esc\x1b[31mred", "bad\xff\xfename", std::string(300, 'x')};
    for (int i = 0; i < 1000; ++i)
        names.push_back("L" + std::to_string(i));
    std::string table = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" + std::to_string(names.size()) + "\n";
    std::string entities;
    for (const std::string& name : names) {
        table += "0\nLAYER\n2\n" + name + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
        entities += "0\nCIRCLE\n8\n" + name + "\n10\n50\n20\n50\n30\n0\n40\n3\n";
    }
    utTempFolder folder;
    folder.Write("layers.dxf", "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n" + table +
                                   "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
                                   "0\nENDSEC\n0\nEOF\n");
    const fs::path job = folder.Write("layers.job", "drawing = layers.dxf\nunits = mm\nmaterial = 100 100 18\n"
                                                    "post = G-code RS274-NGC arcs (mm) (*.ngc)\n" + kDrill);
    const auto before = Contents(folder.Path());
    const auto run = RunJobProgram({job.string()}, folder.Path(), kLimitSeconds);
    EXPECT_TRUE(RefusedAt(run, job, 6, "the drawing has no layer Holes (its layers: A?B, esc?[31mred, bad"));
    const std::string said = LastLine(run.err);
    EXPECT_TRUE(PrintableUtf8(said.substr(0, said.size() - 1))) << said;
    EXPECT_NE(said.find(", " + std::string(40, 'x') + "..."), std::string::npos) << said;
    EXPECT_NE(said.find(" and 984 more)"), std::string::npos) << said;
    EXPECT_LT(said.size(), 1000u);
    EXPECT_EQ(Contents(folder.Path()), before);
}

// A drawing that is no DXF file is refused at the drawing's line before anything waits on it or
// asks for all the memory there is.
TEST(JobRefusals, ADrawingThatIsNoDxfFileIsRefused)
{
    const std::string rest = "units = mm\nmaterial = 600 400 18\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n" + kDrill;
    utTempFolder folder;
    fs::create_directory(folder.Path() / "drawings");
    ASSERT_EQ(mkfifo((folder.Path() / "pipe.dxf").c_str(), 0600), 0);
    folder.Write("picture.dxf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(3000, 'x'));
    const struct {
        std::string drawing;
        const char* reason;
    } cases[] = {
        {".", "the drawing . is a folder, not a DXF drawing"},
        {"drawings", "the drawing drawings is a folder"},
        {"pipe.dxf", "the drawing pipe.dxf is not a regular file"},
        {"/dev/zero", "the drawing /dev/zero is not a regular file"},
        {"picture.dxf", "the drawing picture.dxf is a PNG picture, not a DXF drawing"},
        {"missing.dxf", "the drawing missing.dxf does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawing);
        const fs::path job = folder.Write("sign.job", "drawing = " + c.drawing + "\n" + rest);
        const auto before = Contents(folder.Path());
        const auto run = RunJobProgram({job.string()}, folder.Path(), kLimitSeconds);
        EXPECT_TRUE(RefusedAt(run, job, 1, c.reason));
        EXPECT_EQ(Contents(folder.Path()), before);
    }
    // Nor is a job file that is none read for ever.
    for (const std::string& job :
         std::vector<std::string>{"/dev/zero", (folder.Path() / "pipe.dxf").string(), folder.Path().string()}) {
        SCOPED_TRACE(job);
        const auto run = RunJobProgram({job}, folder.Path(), kLimitSeconds);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.starts_with(job + ": is ")) << run.err;
        EXPECT_NE(run.err.find(", not a job file"), std::string::npos) << run.err;
    }
}

// Without a units line the job takes the drawing's units ($INSUNITS) and says so; a drawing
// without units leaves the job without any, which is a mistake. A drawing beside the material is
// told, not refused.
TEST(JobRefusals, UnitsComeFromTheDrawingOrAreAMistake)
{
    const std::string post = "post = G-code RS274-NGC arcs (mm) (*.ngc)\n";
    {
        JobFolder folder("drawing = sign.dxf\nmaterial = 600 400 18\n" + post + kDrill);
        const auto run = RunJobProgram({folder.job.string()}, folder.folder.Path(), kLimitSeconds);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("notice: the job names no units: mm, as its drawing sign.dxf says"), std::string::npos)
            << run.err;
        EXPECT_TRUE(FiniteGCode(FileBytes(folder.folder.Path() / "sign_1.ngc")));
    }
    {
        // The same circle with the header's units taken out.
        const std::string plain = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\nHoles\n10\n50\n20\n50\n30\n0\n40\n3\n"
                                  "0\nENDSEC\n0\nEOF\n";
        utTempFolder folder;
        folder.Write("plain.dxf", plain);
        const std::string drill = "[drilling]\nlayer = all\ntool = Drill (6 mm)\ncut depth = 12\n";
        const fs::path job = folder.Write("plain.job", "drawing = plain.dxf\nmaterial = 100 100 18\n" + post + drill);
        auto run = RunJobProgram({job.string()}, folder.Path(), kLimitSeconds);
        EXPECT_TRUE(RefusedAt(run, job, 1, "the job names no units, and its drawing plain.dxf does not say its own"));
        folder.Write("plain.job", "drawing = plain.dxf\nunits = mm\nmaterial = 20 20 18\n" + post + drill);
        run = RunJobProgram({job.string()}, folder.Path(), kLimitSeconds);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("notice: the drawing reaches X 47 to 53, Y 47 to 53 mm, outside the material"),
                  std::string::npos)
            << run.err;
    }
}

}  // namespace

}  // namespace JobRefusals_test
