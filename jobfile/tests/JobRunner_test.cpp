// zentu-job as a person or a script runs it: each golden job through the program writes the kept
// G-code bytes; a job written with the plain settings writes the same bytes as one written with
// the stored keys; each mistake is told with the job file and line, exit status 2 and no file
// written; --check says what would be cut and writes nothing; --list-posts lists the posts.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "jobfile/JobFile.h"
#include "jobfile/tests/JobProgramRun.h"
#include "util/tests/utTempFolder.h"

namespace JobRunner_test {

namespace {
namespace fs = std::filesystem;

const fs::path kGolden = ZENTU_GOLDEN_JOBS;
const std::string kSign = std::string("drawing = ") + ZENTU_ROAD_SIGN + "\n";

std::string Bytes(const fs::path& file)
{
    return jobfile_tests::FileBytes(file);
}

using Outcome = jobfile_tests::JobProgramRun;

Outcome RunJob(const std::vector<std::string>& arguments, const fs::path& folder)
{
    return jobfile_tests::RunJobProgram(arguments, folder);
}

// The files of the folder but the job.
std::vector<std::string> Written(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "job")
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(JobRunner, WritesEachGoldenJobsKeptBytes)
{
    for (const std::string& name : jobfile::ReadCaseList(kGolden / "cases")) {
        SCOPED_TRACE(name);
        utTempFolder folder;
        const fs::path out = folder.Path() / "out";
        const Outcome run = RunJob({(kGolden / name / "job").string(), "-o", out.string()}, folder.Path());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        jobfile::Job job;
        std::string error;
        ASSERT_TRUE(jobfile::ReadJob(kGolden / name / "job", job, error)) << error;
        std::string listed;
        for (const jobfile::Operation& operation : job.operations) {
            EXPECT_EQ(Bytes(out / operation.output), Bytes(kGolden / name / operation.output)) << operation.output;
            listed += (out / operation.output).string() + "\n";
        }
        EXPECT_EQ(run.out, listed);
        EXPECT_EQ(Written(out).size(), job.operations.size());
    }
}

// The door sign written by hand with the plain settings, a tool by its kind and size, the
// outputs left to their default names (the job file's name and number): the bytes of the job
// written with the stored keys.
TEST(JobRunner, PlainSettingsWriteWhatTheStoredKeysWrite)
{
    utTempFolder folder;
    const fs::path job = folder.Write("door_sign.job", "# the door sign as a person writes it\n" + kSign +
                                                      "units = mm\nmaterial = 600 400 18\norigin = lower left\n"
                                                      "z zero = surface\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n"
                                                      "\n[profile]\nlayer = Outline\ntool = End Mill (6 mm)\n"
                                                      "stepdown = 6\nname = Profile 1\nside = outside\n"
                                                      "cut depth = 18\ntabs = yes\ntabs per vector = 4\n"
                                                      "tab length = 10\ntab thickness = 3\n"
                                                      "\n[Pocket]\nlayer = Letter\ntool = end mill 6\n"
                                                      "stepdown = 6\nfeed rate = 1500\nname = Pocket 1\n"
                                                      "cut depth = 3\nstrategy = offset\n"
                                                      "\n[drilling]\nlayer = Holes\ntool = drill (6 mm)\n"
                                                      "name = Drilling 1\ncut depth = 18\npeck = no\n");
    const Outcome run = RunJob({job.string()}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path kept = kGolden / "door_sign";
    EXPECT_EQ(Bytes(folder.Path() / "door_sign_1.ngc"), Bytes(kept / "door_sign_1.ngc"));
    EXPECT_EQ(Bytes(folder.Path() / "door_sign_3.ngc"), Bytes(kept / "door_sign_3.ngc"));
    // The pocket's tool is made from its size: the same cut, under the tool's own name and number.
    const std::string pocket = Bytes(folder.Path() / "door_sign_2.ngc"), keptPocket = Bytes(kept / "door_sign_2.ngc");
    ASSERT_FALSE(pocket.empty());
    auto moves = [](const std::string& text) {
        std::istringstream in(text);
        std::string line, kept;
        while (std::getline(in, line))
            if (line.starts_with("G0") || line.starts_with("G1") || line.starts_with("G2") || line.starts_with("G3"))
                kept += line + "\n";
        return kept;
    };
    EXPECT_EQ(moves(pocket), moves(keptPocket));
}

// The door sign's own block with Z 0 on the table: every move is where the surface job's is, 18 mm
// (the thickness) higher, the safe height and the rapids included; home stays where it is, raised
// to the safe height. The toolpaths stand on the job's block; the runner has no other.
TEST(JobRunner, ATableZeroLiftsEveryMoveByTheThickness)
{
    utTempFolder folder;
    const std::string operations = "\n[profile]\nlayer = Outline\ntool = End Mill (6 mm)\nstepdown = 6\nside = outside\n"
                                   "cut depth = 18\ntabs = yes\n\n[pocket]\nlayer = Letter\ntool = End Mill (6 mm)\n"
                                   "stepdown = 6\ncut depth = 3\n\n[drilling]\nlayer = Holes\ntool = drill (6 mm)\n"
                                   "cut depth = 12\npeck = yes\n";
    for (const char* zero : {"surface", "table"}) {
        folder.Write(std::string(zero) + ".job", kSign + "units = mm\nmaterial = 600 400 18\nz zero = " + zero +
                                                     "\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n" + operations);
        const Outcome run = RunJob({(folder.Path() / (std::string(zero) + ".job")).string()}, folder.Path());
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // Each move line as its words, the Z word's number apart.
    struct Move {
        std::string words;
        double z = 0.0;
        bool hasZ = false;
    };
    auto moves = [](const std::string& text) {
        std::vector<Move> kept;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!(line.starts_with("G0") || line.starts_with("G1") || line.starts_with("G2") || line.starts_with("G3")))
                continue;
            Move move;
            std::istringstream words(line);
            for (std::string word; words >> word;) {
                if (word[0] == 'Z') {
                    move.z = std::stod(word.substr(1));
                    move.hasZ = true;
                } else {
                    move.words += word + " ";
                }
            }
            kept.push_back(move);
        }
        return kept;
    };
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<Move> surface = moves(Bytes(folder.Path() / ("surface_" + std::to_string(i) + ".ngc")));
        const std::vector<Move> table = moves(Bytes(folder.Path() / ("table_" + std::to_string(i) + ".ngc")));
        ASSERT_GT(surface.size(), 5u);
        ASSERT_EQ(table.size(), surface.size());
        int lifted = 0;
        for (size_t m = 0; m < surface.size(); ++m) {
            EXPECT_EQ(table[m].words, surface[m].words) << m;
            ASSERT_EQ(table[m].hasZ, surface[m].hasZ) << m;
            // Home (Z 20) is a point of the machine, not of the block: only raised to the safe Z.
            if (surface[m].hasZ && surface[m].z == 20.0) {
                EXPECT_EQ(table[m].z, 24.0) << m;
            } else if (surface[m].hasZ) {
                EXPECT_NEAR(table[m].z, surface[m].z + 18.0, 0.0011) << m;
                ++lifted;
            }
        }
        EXPECT_GT(lifted, 2);
    }
}

TEST(JobRunner, TellsEachMistakeWithItsLineAndWritesNothing)
{
    const std::string head = kSign + "units = mm\nmaterial = 600 400 18\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n";
    const std::string profile = head + "[profile]\nlayer = Outline\ntool = End Mill (6 mm)\n";  // lines 5-7
    const struct {
        std::string text, reason;
        int line;
    } cases[] = {
        {profile + "_ppdCutDepht = 3\n", "a profile has no setting \"_ppdCutDepht\"", 8},
        {profile + "_ppdCutDepth = deep\n", "_ppdCutDepth takes a number", 8},
        {profile + "_ppdUseTabs = maybe\n", "_ppdUseTabs is yes or no (stored as 1 or 0)", 8},
        {profile + "cut dpeth = 3\n", "a profile has no setting \"cut dpeth\" (it takes layer, tool", 8},
        {profile + "side = left\n", "side is outside, inside or on", 8},
        {profile + "stepdown = 0\n", "stepdown takes a number above 0", 8},
        {profile + "output = ../elsewhere.ngc\n", "the output is a file name, without a folder", 8},
        {head + "[pocket]\nlayer = Letter\ntool = Router\n", "the tool database has no tool named \"Router\"", 7},
        {head + "[pocket]\nlayer = Letter\ntool = End Mill (6 mm)\nclearance tool = Router\n",
         "a clearance tool is named as in the tool database, which has no tool named \"Router\"", 8},
        {profile + "clearance tool = End Mill (6 mm)\n", "a profile has no setting \"clearance tool\"", 8},
        {head + "[pocket]\nlayer = Roof\ntool = End Mill (6 mm)\n", "the drawing has no layer Roof (its layers: ", 6},
        {head + "[pocket]\nlayer = Defpoints\ntool = End Mill (6 mm)\n", "the layer Defpoints holds nothing", 6},
        {head + "[pocket]\nlayer = Letter\ntool = End Mill (6 mm)\ncut depth = 30\n",
         "pocket on Letter: it would cut deeper than the material is thick", 5},
        {head + "[engrave]\n",
         "no operation is called engrave (a job has [profile], [pocket], [drilling] or [quick engrave])", 5},
        {head + "[profile]\n", "each operation names its layer and tool", 5},
        {head + "[pocket]\nlayer\n", "not a \"key = value\" line", 6},
        {head + "[pocket]\nlayer =\n", "layer has no value", 6},
        {"drawing = d.dxf\nunits = feet\n", "units are mm or inch", 2},
        {"drawing = d.dxf\nthickness = 18\n", "a job has no setting \"thickness\"", 2},
        {"drawing = d.dxf\nmaterial = 600 400\n", "the material is its width, height and thickness", 2},
        {"drawing = d.dxf\nunits = mm\nmaterial = 1 1 1\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n[profile]\n"
         "layer = A\ntool = End Mill (6 mm)\n",
         "the drawing d.dxf does not exist", 1},
        {head + "[drilling]\nlayer = Holes\ntool = Drill (6 mm)\n\n", "", 0},  // the good job: status 0
        {kSign + "units = mm\nmaterial = 600 400 18\npost = No such post\n[drilling]\nlayer = Holes\n"
                 "tool = Drill (6 mm)\n",
         "no post-processor is named \"No such post\"", 4},
        {"drawing = d.dxf\npost = P\n", "the job names no material (a job names its drawing, material and post)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        utTempFolder folder;
        const fs::path job = folder.Write("job", c.text);
        const Outcome run = RunJob({job.string()}, folder.Path());
        if (c.reason.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(Written(folder.Path()).size(), 1u);
            continue;
        }
        EXPECT_EQ(run.status, 2);
        const std::string where = job.string() + (c.line > 0 ? ":" + std::to_string(c.line) : std::string()) + ": ";
        // The mistake is the last line; notices of the builders may come before it.
        const size_t last = run.err.rfind('\n', run.err.size() > 1 ? run.err.size() - 2 : 0);
        const std::string message = last == std::string::npos ? run.err : run.err.substr(last + 1);
        EXPECT_TRUE(message.starts_with(where)) << run.err;
        EXPECT_NE(message.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Written(folder.Path()).empty());
    }
    // A post named on the command line that is not there.
    utTempFolder folder;
    const Outcome run = RunJob({"--post", "No such post", (kGolden / "door_sign" / "job").string(), "-o",
                            (folder.Path() / "out").string()},
                           folder.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("zentu-job: --post: no post-processor is named \"No such post\"")) << run.err;
    EXPECT_FALSE(fs::exists(folder.Path() / "out"));
}

TEST(JobRunner, CheckSaysWhatItWouldCutAndWritesNothing)
{
    utTempFolder folder;
    const fs::path out = folder.Path() / "out";
    const Outcome run = RunJob({"--check", (kGolden / "door_sign" / "job").string(), "-o", out.string()}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(out));
    std::istringstream lines(run.out);
    std::vector<std::string> said;
    for (std::string line; std::getline(lines, line);)
        said.push_back(line);
    ASSERT_EQ(said.size(), 4u) << run.out;
    EXPECT_TRUE(said[0].starts_with("1. profile \"Profile 1\" on Outline with End Mill (6 mm): down to Z -18 mm, X "))
        << said[0];
    EXPECT_TRUE(said[1].starts_with("2. pocket \"Pocket 1\" on Letter with End Mill (6 mm): down to Z -3 mm, X "))
        << said[1];
    EXPECT_TRUE(said[2].starts_with("3. drilling \"Drilling 1\" on Holes with Drill (6 mm): down to Z -18 mm, X "))
        << said[2];
    // The times as Machining time gives them (operations/tests/TwoRoadsTime_test.cpp compares them),
    // with its settings' defaults: the tests' configuration folder holds no settings file.
    EXPECT_TRUE(said[3].starts_with("the job: 3 toolpaths, about 00:19:56 (as Machining time estimates it, with "
                                    "defaults: rapid rate 100 mm/s, scale factor 2)"))
        << said[3];
    EXPECT_TRUE(said[0].ends_with(", about 00:06:29")) << said[0];
}

// Names never run out: a job of more profiles than 98 names each with a name of its own, counting
// on past 98, never a taken or an empty one.
TEST(JobRunner, OneHundredAndOneProfilesHaveDistinctNames)
{
    utTempFolder folder;
    std::string text = kSign + "units = mm\nmaterial = 600 400 18\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n";
    for (int i = 0; i < 101; ++i)
        text += "[profile]\nlayer = Holes\ntool = End Mill (6 mm)\ncut depth = 1\n";
    const fs::path job = folder.Write("many.job", text);
    const Outcome run = RunJob({"--check", job.string()}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::set<std::string> names;
    int profiles = 0;
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find(". profile \"");
        if (open == std::string::npos)
            continue;
        ++profiles;
        const size_t first = open + 11, last = line.find('"', first);
        ASSERT_NE(last, std::string::npos) << line;
        const std::string name = line.substr(first, last - first);
        EXPECT_FALSE(name.empty()) << line;
        EXPECT_TRUE(names.insert(name).second) << "named twice: " << name;
    }
    EXPECT_EQ(profiles, 101);
    EXPECT_EQ(names.size(), 101u);
    EXPECT_TRUE(names.count("Profile 101"));
}

// --check shows the names it took from the job and the drawing as every message shows them: a tab
// (which a job's line may hold) reaches the terminal as "?", as in the runner's refusals.
TEST(JobRunner, CheckShowsNamesCleaned)
{
    utTempFolder folder;
    const fs::path job = folder.Write(
        "names.job", kSign + "units = mm\nmaterial = 600 400 18\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n"
                             "[profile]\nlayer = Holes\ntool = End Mill (6 mm)\ncut depth = 1\nname = Rand\tau\u00dfen\n");
    const Outcome run = RunJob({"--check", job.string()}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("1. profile \"Rand?au\u00dfen\" on Holes with End Mill (6 mm): ")) << run.out;
    EXPECT_EQ(run.out.find('\t'), std::string::npos) << run.out;
}

TEST(JobRunner, ListsThePostsAndAnswersItsOptions)
{
    utTempFolder folder;
    Outcome run = RunJob({"--list-posts"}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("G-code RS274-NGC arcs (mm) (*.ngc)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("G-code RS274-NGC arcs (inch) (*.ngc)\n"), std::string::npos);
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{}, {"--frobnicate", "job"}, {"a", "b"}, {"job", "-o"}}) {
        run = RunJob(wrong, folder.Path());
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.starts_with("zentu-job: ")) << run.err;
        EXPECT_NE(run.err.find("Usage: zentu-job JOB"), std::string::npos);
    }
    run = RunJob({"--help"}, folder.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: zentu-job JOB [-o FOLDER] [--post NAME] [--check]\n"));
}

}  // namespace

}  // namespace JobRunner_test
