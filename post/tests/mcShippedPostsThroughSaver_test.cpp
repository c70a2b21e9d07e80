// Toolpaths as the toolpath engine stores them (contours with arcs, plunges, retracts, two tools),
// saved through the saver with every shipped post in millimetre and inch jobs: LinuxCNC's
// interpreter must read every file written.
#include "post/tests/mcSaverTestKit.h"

#include "geometry/vdArcSpan.h"
#include "util/utFilePaths.h"

using namespace saver_test;

namespace {
// A rounded rectangle (corners of radius r) cut counter-clockwise in passes, k scaling millimetres
// to job units; the moves are written as the builders write them, arcs through the arc writer.
mcToolpath* RoundedPocketWall(const std::wstring& name, int toolNumber, bool metric, double x0, double y0, int passes)
{
    // Dimensions, rates and heights are all multiplied by this, so both jobs describe the same
    // physical part: a width of 120 becomes about 4.724 in inches.
    const double k = metric ? 1.0 : 1.0 / 25.4;
    const double w = 120 * k, h = 70 * k, r = 12 * k, safe = 5 * k;
    mcToolData data;
    data.SetInMM(metric);
    // The rate units change together with the scaled rates below: 1500 in the metric job becomes
    // about 59.06 in the inch job.
    data.SetRateUnits(metric ? 1 : 4);
    data.SetFeedRate((toolNumber == 1 ? 1500 : 900) * k);
    data.SetPlungeRate(400 * k);
    data.SetSpindleSpeed(toolNumber == 1 ? 18000 : 14000);
    data.SetToolNumber(toolNumber);
    data.SetToolDia(6 * k);
    data.SetName(toolNumber == 1 ? "End Mill (6 mm)" : "Ball Nose (3 mm)");
    mcToolpathPosData pos;
    pos.SetUnits(metric);
    pos.m_safeZGap = safe;
    // The same height at which the move list below starts.
    pos.m_homeZ = static_cast<float>(20 * k);
    auto* tp = new mcToolpath(name, new mcEndMillTool(data), pos, nullptr);

    struct Corner {
        double sx, sy, ex, ey, cx, cy;
    };
    // Each corner holds its start, end and centre. With x0 = y0 = 20 in millimetres, the first
    // runs from (128, 20) to (140, 32) about (128, 32). The last ends at (x0 + r, y0), where each
    // pass plunges, so the contour closes.
    const Corner corners[4] = {{x0 + w - r, y0, x0 + w, y0 + r, x0 + w - r, y0 + r},
                               {x0 + w, y0 + h - r, x0 + w - r, y0 + h, x0 + w - r, y0 + h - r},
                               {x0 + r, y0 + h, x0, y0 + h - r, x0 + r, y0 + h - r},
                               {x0, y0 + r, x0 + r, y0, x0 + r, y0 + r}};
    auto point = [](double x, double y, double z) {
        return mcMovePoint{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0.0f};
    };
    // Used twice: with a null cursor it only returns the total size, and with a real one it writes
    // the moves. Both runs must produce the same records, so nothing in here may depend on the
    // cursor beyond passing it on.
    auto write = [&](mcMoveCursor* cursor) {
        int at = 0;
        std::vector<gePoint3> scratch;
        mcMovePoint here = point(0, 0, 20 * k);
        at += mcWriteLineMove(mcMoveToolpathStart, here, here, cursor, at);
        for (int pass = 1; pass <= passes; ++pass) {
            const double z = -pass * 1.5 * k;
            mcMovePoint above = point(x0 + r, y0, safe), down = point(x0 + r, y0, z);
            at += mcWriteLineMove(mcMoveTypeRapid, here, above, cursor, at);
            at += mcWriteLineMove(mcMoveTypePlunge, above, down, cursor, at);
            // Tracks the end of the last move, because every record carries its own start point.
            // Without these updates the path would have jumps in it.
            here = down;
            for (const Corner& c : corners) {
                const mcMovePoint start = point(c.sx, c.sy, z), end = point(c.ex, c.ey, z);
                at += mcWriteLineMove(mcMoveTypeFeed, here, start, cursor, at);
                const vdArcSpan arc(gePoint3{c.sx, c.sy, z}, gePoint3{c.ex, c.ey, z}, gePoint2{c.cx, c.cy}, true);
                // The 0.01 is scaled like the dimensions, so arcs are treated alike in both units.
                // The returned size is added because one arc may take more than one record.
                at += mcWriteArcOrLineMoves(arc, start, end, cursor, at, 0.01 * k, scratch);
                here = end;
            }
            const mcMovePoint up = point(here.x, here.y, safe);
            at += mcWriteLineMove(mcMoveTypeRetract, here, up, cursor, at);
            here = up;
        }
        at += mcWriteLineMove(mcMoveToolpathEnd, here, here, cursor, at);
        return at;
    };
    mcMoveCursor cursor(write(nullptr));
    write(&cursor);
    tp->SetMoveBuffer(cursor.Data());
    return tp;
}
}  // namespace

TEST_F(SaverTest, EveryShippedPostWritesFilesLinuxCNCReads)
{
    if (access(kRs274, X_OK) != 0) GTEST_SKIP() << "LinuxCNC's rs274 is not installed (scripts/setup installs it)";
    const auto shipped = ShippedPosts();
    ASSERT_GE(shipped.size(), 4u);
    std::map<std::string, std::string> files;
    // All posts go into the folder each time and only the selected name changes, so the saver has
    // to pick the right one from a full list.
    for (const fs::path& p : shipped) files[p.filename().string()] = ReadFile(p);
    int checked = 0;
    for (bool metric : {true, false}) {
        const double k = metric ? 1.0 : 1.0 / 25.4;
        // The global material must be in the job's units before the toolpaths are made; the
        // fixture restores it afterwards.
        ASSERT_TRUE(GetJobMaterialBlock().Define(metric, 600 * k, 400 * k, 18 * k, 0, {0, 0}, 0));
        manager.DeleteAll();
        // Two toolpaths share tool 1 before the third changes to tool 2. They are placed apart so
        // that they do not overlap, and the 40 passes of the last go 60 mm deep, giving a much
        // longer program.
        manager.AddToolpath(RoundedPocketWall(L"Outline (6 mm)", 1, metric, 20 * k, 20 * k, 3));
        manager.AddToolpath(RoundedPocketWall(L"Detail", 1, metric, 200 * k, 20 * k, 2));
        manager.AddToolpath(RoundedPocketWall(L"Finish", 2, metric, 20 * k, 200 * k, 40));
        for (const fs::path& post : shipped) {
            // Loaded directly only to learn the post's name and whether it writes arcs; the saving
            // itself goes through the copy in the temporary folder.
            mcConfigPostProcessor pp(utWidePath(post));
            ASSERT_FALSE(pp.IsInvalid()) << post;
            // Posts are selected by the name declared inside them, which need not match the file
            // name.
            const std::wstring name = utNarrowToWide(pp.GetPostName());
            UsePosts(files, name);
            auto saver = MakeSaver();
            // A new folder for each post and unit, so whatever is found in it came from this one
            // save, including any further files beside job.ngc.
            const fs::path folder = out() / (post.stem().string() + (metric ? "-mm" : "-inch"));
            fs::create_directories(folder);
            dialogs.answer = utWidePath(folder / "job.ngc");
            saver->OnSaveToolpath();
            std::vector<fs::path> written;
            for (const auto& e : fs::directory_iterator(folder)) written.push_back(e.path());
            ASSERT_FALSE(written.empty()) << post;
            for (const fs::path& file : written) {
                const std::string text = ReadFile(file);
                // Written outside the folder that was listed, so the log is not taken for post
                // output.
                const fs::path log = out() / "rs274.log";
                EXPECT_EQ(Rs274(file, log), 0) << file << "\n" << ReadFile(log).substr(0, 1500);
                ++checked;
            }
            // Both tools, the arcs where the post writes arcs.
            std::string all;
            // The files are joined because a job spread over several may have the second tool or
            // an arc in only one of them.
            for (const fs::path& file : written) all += ReadFile(file);
            EXPECT_NE(all.find("T2"), std::string::npos) << post;
            // G3 is the counter-clockwise arc, the direction in which the corners are cut. A post
            // without arc support is not expected to write one.
            if (pp.SupportsFeature(mcFeatureArcs)) {
                EXPECT_NE(all.find("G3"), std::string::npos) << post;
            }
        }
    }
    // At least four posts in two units, with one file or more each, make eight.
    EXPECT_GE(checked, 8);
}
