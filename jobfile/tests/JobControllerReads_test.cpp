// What zentu-job writes, LinuxCNC's interpreter reads without an error. Holding tabs as a person
// writes them: the door sign's every layer profiled with many tabs by number and by spacing, both
// end mills, every side (many tabs once cut arcs a few thousandths long that were written with
// their centre in the middle of their own chord: "Zero-radius arc"). Toolpath names too long for
// a line, of letters beyond ASCII (once cut before they became UTF-8: "Command too long").
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "jobfile/tests/JobProgramRun.h"
#include "post/tests/mcPostTestKit.h"
#include "util/tests/utTempFolder.h"

namespace JobControllerReads_test {

namespace {
namespace fs = std::filesystem;

const fs::path kSign = fs::path(ZENTU_GOLDEN_JOBS) / "door_sign" / "door_sign.dxf";
const char* const kLayers[] = {"Outline", "Letter", "Holes", "Decoration"};

struct TabCase {
    int mill;        // the end mill's diameter, mm
    int count;       // tabs per vector, or 0 for tabs by spacing
    double length;   // of a tab
    const char* side;
};

// The tabs as the profile form sets them, one profile a layer, cut one pass deep with the tab
// riding on it (the arcs of a tab are written on the pass below its top).
std::string Profiles(const TabCase& c, int& number)
{
    std::ostringstream text;
    for (const char* layer : kLayers) {
        if (c.mill == 6 && std::string(c.side) == "inside" && std::string(layer) == "Holes")
            continue;  // no 6 mm cutter fits inside the holes
        text << "\n[profile]\nlayer = " << layer << "\noutput = p" << ++number << ".ngc\ntool = End Mill (" << c.mill
             << " mm)\nside = " << c.side << "\ncut depth = 4\nstepdown = 4\ntabs = yes\n";
        if (c.count > 0)
            text << "tabs per vector = " << c.count << "\n";
        else
            text << "tab spacing = 0.001\nmost tabs = 100\n";
        text << "tab length = " << c.length << "\ntab thickness = 2\n";
    }
    return text.str();
}
}  // namespace

TEST(JobControllerReads, EveryLayerWithManyTabs)
{
    std::vector<TabCase> cases;
    // The tabs that made arcs LinuxCNC refused, on every side.
    for (const char* side : {"outside", "inside", "on"})
        for (const TabCase c : {TabCase{6, 50, 10, side}, TabCase{3, 75, 1, side}, TabCase{3, 100, 1, side},
                                TabCase{3, 0, 1, side}, TabCase{6, 0, 10, side}})
            cases.push_back(c);
    // A walk through tabs per vector 4 to 100, lengths 1 to 10, both end mills and every side,
    // the same cases every run.
    const int counts[] = {4, 10, 25, 50, 75, 100};
    const double lengths[] = {1, 2, 5, 10};
    const char* const sides[] = {"outside", "inside", "on"};
    for (int i = 0; i < 12; ++i)
        cases.push_back({i % 2 ? 6 : 3, counts[i % 6], lengths[(i / 6 + i) % 4], sides[(i / 2) % 3]});

    utTempFolder folder;
    fs::copy_file(kSign, folder.Path() / "door_sign.dxf");
    std::string job = "drawing = door_sign.dxf\nunits = mm\nmaterial = 600 400 18\n"
                      "post = G-code RS274-NGC arcs (mm) (*.ngc)\n";
    int files = 0;
    for (const TabCase& c : cases)
        job += Profiles(c, files);
    const fs::path jobFile = folder.Write("tabs.job", job);
    const fs::path out = folder.Path() / "out";
    const jobfile_tests::JobProgramRun run = jobfile_tests::RunJobProgram({jobFile.string(), "-o", out.string()},
                                                                          folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    if (access(kRs274, X_OK) != 0)
        GTEST_SKIP() << "LinuxCNC's rs274 is not installed (scripts/setup installs it): the files were not read by it";

    // The interpreter starts slowly: every file is read in one program, one after another, each
    // named in a comment before it and with its own header, only the last end of program kept.
    std::string program;
    for (int n = 1; n <= files; ++n) {
        const std::string name = "p" + std::to_string(n) + ".ngc";
        const std::string bytes = jobfile_tests::FileBytes(out / name);
        ASSERT_FALSE(bytes.empty()) << name;
        program += "(file " + name + ")\n";
        std::istringstream lines(bytes);
        for (std::string line; std::getline(lines, line);)
            if (line != "M30")
                program += line + "\n";
    }
    program += "M30\n";
    const fs::path all = folder.Write("all.ngc", program);
    const fs::path log = folder.Path() / "rs274.log";
    const int status = Rs274(all, log);
    const std::string printed = jobfile_tests::FileBytes(log);
    const size_t named = printed.rfind("COMMENT(\"file ");
    EXPECT_EQ(status, 0) << (named == std::string::npos ? "" : printed.substr(named, 30)) << "\n"
                         << printed.substr(printed.size() > 600 ? printed.size() - 600 : 0);
}

TEST(JobControllerReads, NamesTooLongForALine)
{
    const struct {
        std::string letter;  // UTF-8
        int count;
    } names[] = {{"a", 250}, {"\u00fc", 200}, {"\u20ac", 300}};
    utTempFolder folder;
    fs::copy_file(kSign, folder.Path() / "door_sign.dxf");
    std::string job = "drawing = door_sign.dxf\nunits = mm\nmaterial = 600 400 18\n"
                      "post = G-code RS274-NGC arcs (mm) (*.ngc)\n";
    auto whole = [](const auto& n) {
        std::string text;
        for (int i = 0; i < n.count; ++i)
            text += n.letter;
        return text;
    };
    for (size_t i = 0; i < std::size(names); ++i)
        job += "\n[profile]\nlayer = Holes\noutput = n" + std::to_string(i) +
               ".ngc\ntool = End Mill (6 mm)\ncut depth = 3\nname = " + whole(names[i]) + "\n";
    const fs::path out = folder.Path() / "out";
    const jobfile_tests::JobProgramRun run =
        jobfile_tests::RunJobProgram({folder.Write("names.job", job).string(), "-o", out.string()}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const bool interpreter = access(kRs274, X_OK) == 0;
    for (size_t i = 0; i < std::size(names); ++i) {
        const fs::path file = out / ("n" + std::to_string(i) + ".ngc");
        SCOPED_TRACE(file.filename().string());
        std::istringstream lines(jobfile_tests::FileBytes(file));
        bool named = false;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 252u) << line;
            // Cut between letters: what is left of the name is a run of whole letters.
            if (line.starts_with("(Toolpath ")) {
                named = true;
                const std::string part = line.substr(10, line.size() - 11);
                EXPECT_TRUE(whole(names[i]).starts_with(part) && part.size() % names[i].letter.size() == 0) << line;
            }
        }
        EXPECT_TRUE(named);
        if (interpreter) {
            const fs::path log = folder.Path() / "rs274.log";
            EXPECT_EQ(Rs274(file, log), 0) << jobfile_tests::FileBytes(log).substr(0, 1500);
        }
    }
}

}  // namespace JobControllerReads_test
