// The first job from the drawing to G-code through the core alone: no document, no window, no wx.
// Built from the settings records a person's forms hold, it writes the bytes of the golden door
// sign job, which the job runner builds from its job file.
#include "jobfile/tests/HeadlessRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathManager.h"
#include "util/tests/utTempFolder.h"
#include "util/utAppServices.h"
#include "util/utMessagePresenter.h"

namespace HeadlessRoad_test {

namespace {
namespace fs = std::filesystem;

struct Move {
    int g = 0;
    double x0 = 0, y0 = 0, z0 = 0, x = 0, y = 0, z = 0;
};

// The G0 to G3 moves of a file, modal words carried from line to line.
std::vector<Move> Moves(const std::string& text)
{
    std::vector<Move> moves;
    std::istringstream lines(text);
    std::string line;
    Move at;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] != 'G' || line.rfind("G9", 0) == 0 || line.rfind("G21", 0) == 0)
            continue;
        std::istringstream words(line);
        std::string word;
        Move m = at;
        m.x0 = at.x, m.y0 = at.y, m.z0 = at.z;
        bool move = false;
        while (words >> word) {
            const char c = word[0];
            const double v = std::atof(word.c_str() + 1);
            if (c == 'G' && v >= 0 && v <= 3 && word.size() == 2) {
                m.g = static_cast<int>(v);
                move = true;
            } else if (c == 'X') {
                m.x = v;
            } else if (c == 'Y') {
                m.y = v;
            } else if (c == 'Z') {
                m.z = v;
            }
        }
        if (move) {
            moves.push_back(m);
            at = m;
        }
    }
    return moves;
}

class HeadlessRoad : public ::testing::Test {
protected:
    void SetUp() override { theToolpathManager.DeleteAll(); }
    void TearDown() override { theToolpathManager.DeleteAll(); }
    utScopedMessageResponder boxes;
    utTempFolder folder;
};
}  // namespace

TEST_F(HeadlessRoad, TheFirstJobFromTheDrawingToGCode)
{
    ASSERT_TRUE(headless_road::UsePost(ZENTU_SHIPPED_POSTS, L"G-code RS274-NGC arcs (mm) (*.ngc)"));
    headless_road::Drawing drawing;
    std::wstring error;
    ASSERT_TRUE(drawing.Read(ZENTU_ROAD_SIGN, true, error)) << std::string(error.begin(), error.end());
    const headless_road::FirstJob job = headless_road::FirstJobAsTyped();
    ASSERT_TRUE(headless_road::BuildFirstJob(drawing, job, error))
        << std::string(error.begin(), error.end());
    ASSERT_EQ(theToolpathManager.GetCount(), 3);
    std::vector<std::vector<Move>> files;
    for (int i = 0; i < 3; ++i) {
        const std::string bytes = headless_road::SaveGCode(i, folder.Path() / ("door_sign_" + std::to_string(i + 1) + ".ngc"));
        ASSERT_FALSE(bytes.empty()) << i;
        EXPECT_NE(bytes.find("(door_sign_" + std::to_string(i + 1)), std::string::npos) << i;
        std::ifstream kept(fs::path(ZENTU_GOLDEN_JOBS) / "door_sign" / ("door_sign_" + std::to_string(i + 1) + ".ngc"),
                           std::ios::binary);
        EXPECT_EQ(bytes, std::string(std::istreambuf_iterator<char>(kept), {})) << i;
        files.push_back(Moves(bytes));
        ASSERT_FALSE(files.back().empty()) << i;
    }
    EXPECT_TRUE(boxes.Shown().empty()) << std::string(boxes.Shown()[0].text.begin(), boxes.Shown()[0].text.end());

    // The profile: passes at -6, -12 and -18, 3 mm outside the outline (50 to 550 by 50 to 350);
    // over the four tabs of the last pass it runs at their top, -15.
    std::set<double> levels;
    int tabRuns = 0;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Move& m : files[0]) {
        if (m.g == 0 || m.z >= 0)
            continue;
        minX = std::min(minX, m.x), maxX = std::max(maxX, m.x);
        minY = std::min(minY, m.y), maxY = std::max(maxY, m.y);
        if (m.z0 == m.z && (m.x != m.x0 || m.y != m.y0)) {
            levels.insert(m.z);
            tabRuns += m.z == -15.0 && m.z0 == -15.0;
        }
    }
    EXPECT_EQ(levels, (std::set<double>{-18, -15, -12, -6}));
    EXPECT_GE(tabRuns, 4);
    EXPECT_NEAR(minX, 47, 1e-3);
    EXPECT_NEAR(maxX, 553, 1e-3);
    EXPECT_NEAR(minY, 47, 1e-3);
    EXPECT_NEAR(maxY, 353, 1e-3);

    // The pocket: 3 deep inside the letter.
    double lowest = 0.0;
    for (const Move& m : files[1]) {
        lowest = std::min(lowest, m.z);
        if (m.z < 0) {
            EXPECT_GE(m.x, 123 - 1e-3);
            EXPECT_LE(m.x, 300 - 3 + 1e-3);
        }
    }
    EXPECT_DOUBLE_EQ(lowest, -3.0);

    // The drilling: one plunge to -18 at each hole's centre.
    std::vector<std::pair<double, double>> drilled;
    for (const Move& m : files[2])
        if (m.g == 1 && m.z == -18.0)
            drilled.push_back({m.x, m.y});
    std::sort(drilled.begin(), drilled.end());
    EXPECT_EQ(drilled, (std::vector<std::pair<double, double>>{{80, 80}, {80, 320}, {520, 80}, {520, 320}}));
}

}  // namespace HeadlessRoad_test
