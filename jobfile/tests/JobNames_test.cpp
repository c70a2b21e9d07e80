// zentu-job names tools and files as a person reads and writes them: a tool's name matches with
// the case of any letter and either Unicode form of an accented letter, a name two tools of the
// database share is refused at the tool's line naming both, a job file that is not UTF-8 is
// refused at its first bad line, and an output is written under any name the file system takes and
// refused with the system's reason under one it does not. A refusal exits 2 and leaves the folder
// as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "jobfile/tests/JobProgramRun.h"
#include "tools/mcStarterTools.h"
#include "tools/mcTool.h"
#include "tools/mcToolDatabaseFile.h"
#include "tools/mcToolGroupMarker.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utAppDataFolder.h"
#include "util/utAppServices.h"
#include "util/utStringConv.h"

namespace JobNames_test {

namespace {
namespace fs = std::filesystem;
using jobfile_tests::FileBytes;
using jobfile_tests::RunJobProgram;

const std::string kHead = std::string("drawing = ") + ZENTU_ROAD_SIGN +
                          "\nunits = mm\nmaterial = 600 400 18\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n";  // 1-4
// The pocket's tool on line 7.
std::string Pocket(const std::string& tool, const std::string& more = {})
{
    return kHead + "[pocket]\nlayer = Letter\ntool = " + tool + "\ncut depth = 3\n" + more;
}

// Everything under the folder, each file by its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> seen;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        seen[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? FileBytes(entry.path()) : "";
    return seen;
}

// A copy of the starter tool named from, named name with tool number number.
std::unique_ptr<mcTool> ToolLike(const mcToolList& starters, const wchar_t* from, const wchar_t* name, int number)
{
    for (const auto& tool : starters)
        if (tool && tool->GetName() == from) {
            auto copy = tool->Clone(tool->IsMetric());
            copy->NewUuid();
            copy->SetName(name);
            copy->GetToolData().SetToolNumber(number);
            return copy;
        }
    return nullptr;
}

// The person's database: the starter tools, "Down-Cut Fräser 6" (T42), and two tools both read
// as "Zwilling Fräser" (T18 each), the second inside the group "Imported"; its path, empty when
// it could not be written.
fs::path WriteDatabase(const fs::path& data)
{
    mcToolList tools = mcMakeStarterTools();
    const mcToolList starters = mcMakeStarterTools();
    tools.push_back(ToolLike(starters, L"End Mill (6 mm)", L"Down-Cut Fr\u00e4ser 6", 42));
    tools.push_back(ToolLike(starters, L"End Mill (6 mm)", L"Zwilling Fr\u00e4ser", 18));
    auto group = std::make_unique<mcToolGroupMarker>(mcToolGroupStart, mcToolData());
    group->SetName(L"Imported");
    tools.push_back(std::move(group));
    tools.push_back(ToolLike(starters, L"End Mill (6 mm)", L"ZWILLING FR\u00c4SER", 18));
    tools.push_back(std::make_unique<mcToolGroupMarker>(mcToolGroupEnd, mcToolData()));
    const fs::path file = data / "Bramlex" / utWideToUtf8(GetApplicationTitle()) /
                          utWideToUtf8(utVersionFolderName(GetProgramVersionNumber())) / "ToolDatabase" /
                          "tools.tool_db";
    fs::create_directories(file.parent_path());
    return mcToolDatabaseFile::WriteToolFile(tools, utUtf8ToWide(file.string())) ? file : fs::path();
}

TEST(JobNames, ToolAndFileNamesAsAPersonReadsAndWritesThem)
{
    const std::string longName = std::string(246, 'n') + ".ngc";  // 250 bytes
    const std::string tooLong = std::string(252, 'n') + ".ngc";   // 256 bytes
    const struct {
        const char* what;
        std::string jobName;  // the job file's name in the folder
        std::string job;
        int line;             // 0: written
        std::string reason;   // the refusal; for a run that writes, the output's name
        std::string gcode;    // a written output holds this
    } cases[] = {
        {"capitals beyond ASCII", "sign.job", Pocket("DOWN-CUT FR\u00c4SER 6"), 0, "sign_1.ngc", "T42 M6"},
        {"small letters beyond ASCII", "sign.job", Pocket("down-cut fr\u00e4ser 6"), 0, "sign_1.ngc", "T42 M6"},
        {"a combining diaeresis", "sign.job", Pocket("Down-Cut Fra\u0308ser 6"), 0, "sign_1.ngc", "T42 M6"},
        {"capitals and a combining diaeresis", "sign.job", Pocket("DOWN-CUT FRA\u0308SER 6"), 0, "sign_1.ngc",
         "T42 M6"},
        {"two tools of one name", "sign.job", Pocket("Zwilling Fra\u0308ser"), 7,
         "the tool database has more than one tool named \"Zwilling Fra\u0308ser\": \"Zwilling Fr\u00e4ser\" (T18) and "
         "\"ZWILLING FR\u00c4SER\" (T18, in Imported)",
         ""},
        {"two clearance tools of one name", "sign.job",
         kHead + "[pocket]\nlayer = Letter\ntool = V-Bit (90\u00b0 12 mm)\ncut depth = 3\n"
                 "clearance tool = zwilling fr\u00e4ser\n",
         9, "more than one tool named \"zwilling fr\u00e4ser\"", ""},
        {"a job file in Latin-1", "sign.job", Pocket("Down-Cut Fr\xE4ser 6", "output = Fr\xE4ser.ngc\n"), 7,
         "the job file is not UTF-8 text (the byte 0xE4 at column 19): save it as UTF-8", ""},
        {"a control character in a tool's name", "sign.job", Pocket("End Mill\x1b[2J (6 mm)"), 7,
         "the line holds a control character (the byte 0x1B at column 16)", ""},
        {"an output of bytes that are no UTF-8", "sign.job", Pocket("End Mill (6 mm)", "output = sch\xFF.ngc\n"), 9,
         "not UTF-8", ""},
        {"an output named after a job file of bytes that are no UTF-8", "sch\xFC.job", Pocket("End Mill (6 mm)"), 5,
         "sch?_1.ngc is not a UTF-8 name: name the output in UTF-8 (output = NAME)", ""},
        {"a 250-byte output", "sign.job", Pocket("End Mill (6 mm)", "output = " + longName + "\n"), 0, longName,
         "T2 M6"},
        {"a 256-byte output", "sign.job", Pocket("End Mill (6 mm)", "output = " + tooLong + "\n"), 9,
         "cannot be made: File name too long (256 bytes, where its folder takes 255)", ""},
        // Its clearance toolpath's file is the name with "_clearance": 260 bytes.
        {"a 250-byte output of a pocket with a clearance tool", "sign.job",
         kHead + "[pocket]\nlayer = Letter\ntool = V-Bit (90\u00b0 12 mm)\ncut depth = 3\n"
                 "clearance tool = End Mill (6 mm)\noutput = " + longName + "\n",
         10, "cannot be made: File name too long (260 bytes, where its folder takes 255)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        utTempFolder root;
        const utScopedEnv data("XDG_DATA_HOME", (root.Path() / "data").string());
        ASSERT_FALSE(WriteDatabase(root.Path() / "data").empty());
        const fs::path folder = root.Path() / "job";
        fs::create_directory(folder);
        const fs::path job = folder / c.jobName;
        std::ofstream(job, std::ios::binary) << c.job;
        const auto before = Contents(root.Path());
        const auto run = RunJobProgram({job.string()}, folder, 60);
        if (c.line == 0) {
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, (folder / c.reason).string() + "\n");
            EXPECT_NE(FileBytes(folder / c.reason).find(c.gcode), std::string::npos);
            // Nothing but the job and its output: no temporary left beside them.
            std::vector<std::string> names;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
            std::vector<std::string> wanted{c.reason, c.jobName};
            std::sort(names.begin(), names.end());
            std::sort(wanted.begin(), wanted.end());
            EXPECT_EQ(names, wanted);
            continue;
        }
        EXPECT_EQ(run.status, 2) << run.err;
        const std::string where = job.string() + ":" + std::to_string(c.line) + ": ";
        EXPECT_TRUE(run.err.starts_with(where)) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // What the message shows of the file is text: no byte of another encoding comes through.
        EXPECT_TRUE(utIsValidUtf8(run.err.substr(job.string().size()))) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Contents(root.Path()), before);
    }
}

// A layer is named as a tool is: every letter's case ignored and either Unicode form of an accented
// letter the same; a name two of the drawing's layers read as is refused at the layer's line,
// naming both.
TEST(JobNames, LayerNamesAsAPersonReadsThem)
{
    // A circle on each of the layers "Außenkontur", "Mühle" (written with a combining diaeresis, as
    // another desktop saves it), "Fräse" and "FRÄSE".
    const std::vector<std::string> layers = {"Außenkontur", "Mühle", "Fräse", "FRÄSE"};
    std::string table = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n4\n", entities;
    for (const std::string& name : layers) {
        table += "0\nLAYER\n2\n" + name + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
        entities += "0\nCIRCLE\n8\n" + name + "\n10\n50\n20\n50\n30\n0\n40\n20\n";
    }
    const std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n" + table +
                            "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    const struct {
        const char* layer;
        const char* refusal;  // empty: cut
    } cases[] = {
        {"Außenkontur", ""},
        {"AUßENKONTUR", ""},
        {"außenkontur", ""},
        {"Mühle", ""},
        {"MÜHLE", ""},
        {"fräse", "the drawing has more than one layer named \"fräse\": \"Fräse\" and \"FRÄSE\""},
        {"Fräse", "the drawing has more than one layer named \"Fräse\": \"Fräse\" and \"FRÄSE\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        utTempFolder folder;
        std::ofstream(folder.Path() / "layers.dxf", std::ios::binary) << dxf;
        const fs::path job = folder.Path() / "layers.job";
        std::ofstream(job, std::ios::binary)
            << "drawing = layers.dxf\nunits = mm\nmaterial = 100 100 18\npost = G-code RS274-NGC arcs (mm) (*.ngc)\n"
               "[profile]\nlayer = " << c.layer << "\ntool = End Mill (6 mm)\ncut depth = 1\n";  // the layer on line 6
        const auto before = Contents(folder.Path());
        const auto run = RunJobProgram({job.string()}, folder.Path(), 60);
        if (!*c.refusal) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(fs::exists(folder.Path() / "layers_1.ngc")) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(run.err.starts_with(job.string() + ":6: ")) << run.err;
        EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
        EXPECT_EQ(Contents(folder.Path()), before);
    }
}

// An output that is a file the job reads (here the person's tool database) is refused naming that
// file once; through a link to its folder, the output's name and the file's.
TEST(JobNames, AnOutputOverAnInputNamesThePathOnce)
{
    utTempFolder root;
    const utScopedEnv data("XDG_DATA_HOME", (root.Path() / "data").string());
    const fs::path database = WriteDatabase(root.Path() / "data");
    ASSERT_FALSE(database.empty());
    const fs::path job = root.Write("sign.job", Pocket("End Mill (6 mm)", "output = tools.tool_db\n"));
    fs::create_directory_symlink(database.parent_path(), root.Path() / "link");
    const struct {
        fs::path folder;
        std::string said;
        size_t names;
    } cases[] = {
        {database.parent_path(), database.string() + " is a file the job reads: name another output", 1},
        {root.Path() / "link",
         (root.Path() / "link" / "tools.tool_db").string() + " is " + database.string() + ", a file the job reads", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        const auto before = Contents(root.Path());
        const auto run = RunJobProgram({job.string(), "-o", c.folder.string()}, root.Path(), 60);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.starts_with(job.string() + ":9: the output ")) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        size_t names = 0;
        for (size_t at = run.err.find("tools.tool_db"); at != std::string::npos; at = run.err.find("tools.tool_db", at + 1))
            ++names;
        EXPECT_EQ(names, c.names) << run.err;
        EXPECT_EQ(Contents(root.Path()), before);
    }
}

}  // namespace

}  // namespace JobNames_test
