// The whole road without a drawing file: a job and a rectangle made in code, a tool read from a
// tool database file and chosen as the dialog's list offers it, the profile form's Calculate, the
// save form writing G-code through the shipped millimetre post with arcs, and the file read back.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContour.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "operations/ToolpathPosForm.h"
#include "operations/ToolpathSaveForm.h"
#include "operations/uiProfileMachineForm.h"
#include "operations/uiToolChooser.h"
#include "post/tests/mcSaverTestKit.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/tests/CutCheck.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcToolDatabaseFile.h"
#include "tools/mcToolListModel.h"
#include "tools/mcVBitTool.h"
#include "util/utFilePaths.h"

namespace WholeRoadNoDxf_test {

using namespace saver_test;

namespace {
// The rectangle cut around: (100, 75) to (200, 125).
constexpr double kX0 = 100, kY0 = 75, kX1 = 200, kY1 = 125;

double FromRectangle(double x, double y)
{
    const double dx = std::max({kX0 - x, 0.0, x - kX1}), dy = std::max({kY0 - y, 0.0, y - kY1});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return std::min({x - kX0, kX1 - x, y - kY0, kY1 - y});
}

// What the G-code does, read back word by word: modal motion, absolute positions, incremental arc
// centres.
struct Readback {
    std::map<double, double> levelLength;  // cutting length at each Z
    std::set<double> feeds;
    std::set<double> arcRadii;
    double worstOffset = 0.0;
    double lowestRapidXY = 1e9;  // lowest Z of a rapid that moves in X or Y
    std::vector<std::string> cuttingOffLevel;
    int arcs = 0;
};

Readback Read(const std::string& text)
{
    Readback r;
    std::istringstream lines(text);
    std::string line;
    double x = 0, y = 0, z = 0;
    int motion = -1;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '(')
            continue;
        std::istringstream words(line);
        std::string word;
        double nx = x, ny = y, nz = z, i = 0, j = 0;
        bool moved = false;
        while (words >> word) {
            const char letter = word[0];
            const double value = std::atof(word.c_str() + 1);
            switch (letter) {
            case 'G':
                if (value == 0 || value == 1 || value == 2 || value == 3)
                    motion = static_cast<int>(value);
                break;
            case 'X': nx = value, moved = true; break;
            case 'Y': ny = value, moved = true; break;
            case 'Z': nz = value, moved = true; break;
            case 'I': i = value; break;
            case 'J': j = value; break;
            case 'F': r.feeds.insert(value); break;
            default: break;
            }
        }
        if (!moved)
            continue;
        const bool planar = nx != x || ny != y;
        if (motion == 0 && planar)
            r.lowestRapidXY = std::min({r.lowestRapidXY, z, nz});
        if (motion >= 1 && planar) {
            if (nz != z || !(nz == -2.0 || nz == -4.0 || nz == -6.0))
                r.cuttingOffLevel.push_back(line);
            double length = std::hypot(nx - x, ny - y);
            if (motion == 2 || motion == 3) {
                ++r.arcs;
                const double cx = x + i, cy = y + j, radius = std::hypot(i, j);
                r.arcRadii.insert(std::round(radius * 1000) / 1000);
                double a0 = std::atan2(y - cy, x - cx), a1 = std::atan2(ny - cy, nx - cx);
                double sweep = a1 - a0;
                if (motion == 3 && sweep <= 0) sweep += 2 * std::numbers::pi;
                if (motion == 2 && sweep >= 0) sweep -= 2 * std::numbers::pi;
                length = std::fabs(sweep) * radius;
                const double mid = a0 + sweep / 2;
                r.worstOffset = std::max(r.worstOffset, std::fabs(FromRectangle(cx + radius * std::cos(mid),
                                                                                 cy + radius * std::sin(mid)) - 3.0));
            }
            r.levelLength[nz] += length;
            r.worstOffset = std::max(r.worstOffset, std::fabs(FromRectangle(nx, ny) - 3.0));
        }
        x = nx, y = ny, z = nz;
    }
    return r;
}

// Restores the program's state after the road: the string table the kit installs goes first.
class WholeRoad : public SaverTest {
protected:
    void TearDown() override
    {
        uiSetToolDialogRunner(previousRunner);
        theToolpathManager.DeleteAll();
        SaverTest::TearDown();
    }
    // The 6 mm end mill of the road.
    static mcToolData Mill()
    {
        mcToolData data;
        data.SetInMM(true);
        data.SetToolDia(6.0);
        data.SetStepdown(2.0);
        data.SetStepover(2.4);
        data.SetRateUnits(1);
        data.SetFeedRate(1000.0);
        data.SetPlungeRate(300.0);
        data.SetSpindleSpeed(18000);
        data.SetToolNumber(1);
        data.SetName("End Mill (6 mm)");
        return data;
    }
    // The visible toolpaths saved by the save form through the shipped millimetre post with arcs;
    // the file's text.
    std::string SaveGCode(BramlexCadDoc& doc, const std::string& file)
    {
        const std::wstring postName = L"G-code RS274-NGC arcs (mm) (*.ngc)";
        UsePosts({{"GCode_RS274_Arcs_mm.pp", ReadFile(ShippedFolder() / "GCode_RS274_Arcs_mm.pp")}}, postName);
        services.manager = nullptr;
        utWriteProfileBool(mcToolpathsSection, L"OutputVisibleToolpaths", true);
        ToolpathSaveForm form(&doc, nullptr, &doc.GetParameterList(), true, services);
        form.OnInitDialog();
        EXPECT_TRUE(form.CanSave());
        EXPECT_EQ(form.Control(ToolpathSaveForm::IdList).text,
                  theToolpathManager.GetToolpath(0)->GetName() + L"\r\n       [1] End Mill (6 mm)\r\n");
        lastGCode = out() / file;
        dialogs.answer = utWidePath(lastGCode);
        form.OnSaveToolpath();
        EXPECT_TRUE(messages.Shown().empty()) << utWideToUtf8(Texts().front());
        return ReadFile(lastGCode);
    }
    uiToolDialogRunner previousRunner;
    fs::path lastGCode;
};

TEST_F(WholeRoad, RectangleToGCodeWithoutADrawingFile)
{
    BramlexCadDoc doc;
    doc.OnNewDocument();
    ASSERT_EQ(GetActiveCadDoc(), &doc);
    theToolpathManager.DeleteAll();
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, 18, mcMaterialBlock::XYBottomLeft, {0, 0},
                                             mcMaterialBlock::ZSurface));
    GlobalToolpathPosData().SetUnits(true);
    GlobalToolpathPosData().m_safeZGap = 6.0;
    GlobalToolpathPosData().m_startZGap = 6.0;
    GlobalToolpathPosData().m_homeX = GlobalToolpathPosData().m_homeY = 0.0f;
    GlobalToolpathPosData().m_homeZ = 20.0f;

    // The rectangle, made in code on the active layer and selected.
    auto* outline = new vdContour(1, 0.001);
    outline->MoveTo(kX0, kY0);
    outline->LineTo(kX1, kY0);
    outline->LineTo(kX1, kY1);
    outline->LineTo(kX0, kY1);
    outline->LineTo(kX0, kY0);
    auto* rectangle = new vcCadContour(outline);
    ASSERT_TRUE(doc.GetLayers().GetActiveLayer()->AddObject(rectangle, true));
    doc.GetSelectionList().Add(rectangle, true, false);

    // A tool database with a V-bit and the 6 mm end mill; the form asks for its tool and the user
    // picks the end mill in the dialog's list.
    mcToolData vData;
    vData.SetInMM(true);
    vData.SetToolDia(12.0);
    vData.SetName("V-Bit (90 deg 12 mm)");
    const mcVBitTool vBit(90.0, vData);
    const mcEndMillTool mill(Mill());
    const std::wstring database = utWidePath(folder.Path() / "tools.tool_db");
    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(std::vector<const mcTool*>{&vBit, &mill}, database));
    previousRunner = uiSetToolDialogRunner([&database](wxWindow*, const uiToolChoice& choice) -> std::unique_ptr<mcTool> {
        mcToolListModel list;
        if (list.Load(database, true) != mcToolFileRead::Complete)
            return nullptr;
        for (size_t i = 0; i < list.Size(); ++i) {
            const mcTool* entry = list.At(i);
            if (entry->GetKind() == 1 && mcToolListModel::IsSelectable(*entry, choice.allowedKinds) &&
                entry->GetToolData().GetToolDia() == 6.0)
                return entry->Clone(true);
        }
        return nullptr;
    });
    // The profile form as the profile command opens it: the tool from the dialog, outside, 6 deep,
    // passes from the tool's stepdown, then Calculate.
    uiProfileMachineForm::ResetNameCounter();
    uiProfileMachineForm profileForm(doc, nullptr, 0);
    profileForm.Open();
    ASSERT_TRUE(profileForm.SelectTool(nullptr));
    ASSERT_TRUE(profileForm.GetTool());
    EXPECT_EQ(std::string(profileForm.GetTool()->GetToolData().GetName()), "End Mill (6 mm)");
    uiProfileFormFields fields = profileForm.GetFields();
    fields.startDepth = 0.0;
    fields.cutDepth = 6.0;
    fields.allowance = 0.0;
    fields.profileType = mcProfileOutside;
    fields.useTabs = false;
    fields.ramping = false;
    fields.keepStartPoints = false;
    profileForm.SetFields(fields);
    profileForm.OnCutDepthChanged(6.0);
    EXPECT_EQ(profileForm.Settings().depths.m_depths.GetPassDepths(), (std::vector<double>{2.0, 4.0, 6.0}));
    EXPECT_NE(profileForm.OnCalculate(), uiProfileMachineForm::CalcRefused);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    mcToolpath* profile = theToolpathManager.GetToolpath(0);
    EXPECT_EQ(profile->GetName(), fields.name);
    EXPECT_TRUE(messages.Shown().empty()) << utWideToUtf8(Texts().front());

    // The save form writes it through the shipped millimetre post with arcs.
    const std::string text = SaveGCode(doc, "rectangle.ngc");
    ASSERT_FALSE(text.empty());

    // Read back: three levels of one lap each, 3 from the rectangle with arcs of 3 at the corners.
    const Readback r = Read(text);
    EXPECT_TRUE(r.cuttingOffLevel.empty()) << r.cuttingOffLevel.front();
    ASSERT_EQ(r.levelLength.size(), 3u) << text;
    for (double z : {-2.0, -4.0, -6.0}) {
        ASSERT_TRUE(r.levelLength.count(z)) << z;
        EXPECT_NEAR(r.levelLength.at(z), 318.850, 0.01) << z;
    }
    EXPECT_LE(r.worstOffset, 0.002);
    EXPECT_GE(r.arcs, 12);
    EXPECT_EQ(r.arcRadii, (std::set<double>{3.0}));
    EXPECT_GE(r.lowestRapidXY, 6.0);
    EXPECT_EQ(r.feeds, (std::set<double>{300.0, 1000.0}));
    EXPECT_NE(text.find("G21"), std::string::npos);
    EXPECT_NE(text.find("(Toolpath " + utWideToNarrow(fields.name) + ")"), std::string::npos) << text;

    // LinuxCNC's interpreter reads the file without an error.
    const int status = Rs274(lastGCode, out() / "rs274.log");
    ASSERT_NE(status, -1) << "rs274 cannot be run";
    EXPECT_EQ(status, 0) << ReadFile(out() / "rs274.log");
}

// A 10 x 6 rectangle whose long side bulges out by 0.0495 (a bulge of 0.0099): the outside
// profile runs 3 from it everywhere, and the side's offset reaches the G-code as one arc about the
// side's centre. Before, it came out as a straight move that cut 0.05 into the part.
TEST_F(WholeRoad, ShallowArcReachesTheGCodeAsAnArc)
{
    BramlexCadDoc doc;
    doc.OnNewDocument();
    theToolpathManager.DeleteAll();
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, 18, mcMaterialBlock::XYBottomLeft, {0, 0},
                                             mcMaterialBlock::ZSurface));
    GlobalToolpathPosData().SetUnits(true);
    GlobalToolpathPosData().m_safeZGap = 6.0;
    vdContour* shape = offset_shapes::SaggedRectangle(0.0495, 100, 75);
    vdContourGroup vectors(true);
    vectors.AddContour(shape->Clone());
    auto* object = new vcCadContour(shape);
    ASSERT_TRUE(doc.GetLayers().GetActiveLayer()->AddObject(object, true));
    doc.GetSelectionList().Add(object, true, false);

    uiProfileMachineForm::ResetNameCounter();
    uiProfileMachineForm profileForm(doc, nullptr, 0);
    profileForm.Open();
    profileForm.SetTool(std::make_unique<mcEndMillTool>(Mill()));
    uiProfileFormFields fields = profileForm.GetFields();
    fields.startDepth = 0.0;
    fields.cutDepth = 2.0;
    fields.allowance = 0.0;
    fields.profileType = mcProfileOutside;
    fields.useTabs = false;
    fields.ramping = false;
    profileForm.SetFields(fields);
    profileForm.OnCutDepthChanged(2.0);
    EXPECT_NE(profileForm.OnCalculate(), uiProfileMachineForm::CalcRefused);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    mcToolpath* profile = theToolpathManager.GetToolpath(0);
    const cut_check::Reach reach = cut_check::DistanceFromVectors(cut_check::Pieces(*profile), vectors, 0.005);
    EXPECT_NEAR(reach.least, 3.0, 0.002);
    EXPECT_NEAR(reach.greatest, 3.0, 0.002);

    const std::string text = SaveGCode(doc, "shallow.ngc");
    ASSERT_FALSE(text.empty());
    // The side's arc: its radius 252.537 (10 / (2 sin(2 atan 0.0099))) grown by 3.
    const double radius = 10.0 / (2.0 * std::sin(2.0 * std::atan(0.0099))) + 3.0;
    const Readback r = Read(text);
    EXPECT_EQ(r.arcRadii.count(std::round(radius * 1000) / 1000), 1u) << text;
}
}  // namespace

}  // namespace WholeRoadNoDxf_test
