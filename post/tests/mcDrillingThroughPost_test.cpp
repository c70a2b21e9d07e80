// A drilling toolpath written by a shipped G-code post and read back by LinuxCNC's interpreter:
// every peck is a plunge straight down at the hole, the last one to the hole's bottom.
#include "post/tests/mcSaverTestKit.h"

#include <cstdio>
#include <sstream>

#include "toolpath/mcDrillingToolpath.h"
#include "util/utFilePaths.h"

using namespace saver_test;

namespace {
struct Point {
    double x, y, z;
};

// The end points of the interpreter's straight moves of one kind ("STRAIGHT_FEED" or
// "STRAIGHT_TRAVERSE"), in order.
std::vector<Point> Moves(const std::string& log, const std::string& kind)
{
    std::vector<Point> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(kind + "(");
        if (at == std::string::npos)
            continue;
        Point p{};
        if (std::sscanf(line.c_str() + at + kind.size() + 1, "%lf, %lf, %lf", &p.x, &p.y, &p.z) == 3)
            out.push_back(p);
    }
    return out;
}
}  // namespace

TEST_F(SaverTest, DrillingPecksArePlungesAtTheHole)
{
    if (access(kRs274, X_OK) != 0) GTEST_SKIP() << "LinuxCNC's rs274 is not installed (scripts/setup installs it)";
    mcToolData data;
    data.SetInMM(true);
    data.SetRateUnits(1);
    data.SetFeedRate(1000);
    data.SetPlungeRate(300);
    data.SetSpindleSpeed(18000);
    data.SetToolNumber(1);
    data.SetToolDia(6);
    data.SetStepdown(3);
    data.SetName("Drill 6");
    mcToolpathPosData pos;
    pos.m_safeZGap = 5.0;
    manager.AddToolpath(new mcDrillingToolpath(L"Holes", new mcEndMillTool(data), {{30, 40, -10}, {80, 40, -10}},
                                               pos, 0.0, 3.0, 1.0, nullptr));
    std::map<std::string, std::string> files;
    const fs::path post = ShippedFolder() / "GCode_RS274_Arcs_mm.pp";
    files[post.filename().string()] = ReadFile(post);
    mcConfigPostProcessor pp(utWidePath(post));
    ASSERT_FALSE(pp.IsInvalid());
    UsePosts(files, utNarrowToWide(pp.GetPostName()));
    auto saver = MakeSaver();
    const fs::path file = out() / "holes.ngc";
    dialogs.answer = utWidePath(file);
    saver->OnSaveToolpath();
    ASSERT_TRUE(fs::exists(file));
    const fs::path log = out() / "rs274.log";
    ASSERT_EQ(Rs274(file, log), 0) << ReadFile(log).substr(0, 1500);

    // Every feed is a vertical move at one of the holes: four pecks down to the bottom with
    // retracts to Z 1 between them.
    const std::vector<Point> feeds = Moves(ReadFile(log), "STRAIGHT_FEED");
    std::vector<double> down;
    for (const Point& p : feeds) {
        const bool atHole = (std::fabs(p.x - 30) < 1e-3 || std::fabs(p.x - 80) < 1e-3) && std::fabs(p.y - 40) < 1e-3;
        EXPECT_TRUE(atHole) << p.x << " " << p.y << " " << p.z;
        if (p.z < 0.5)
            down.push_back(p.z);
    }
    const std::vector<double> pecks{-2.5, -5, -7.5, -10, -2.5, -5, -7.5, -10};
    ASSERT_EQ(down.size(), pecks.size()) << ReadFile(file);
    for (size_t i = 0; i < pecks.size(); ++i)
        EXPECT_NEAR(down[i], pecks[i], 1e-3) << i;
    // No rapid goes below the retract height.
    for (const Point& p : Moves(ReadFile(log), "STRAIGHT_TRAVERSE"))
        EXPECT_GE(p.z, 1.0 - 1e-3);
}
