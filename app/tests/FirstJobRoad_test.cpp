// A user's first job, start to finish, through the program's own windows: the program starts
// with a fresh home, a new job is set up in its form, a door sign drawn in another CAD program is
// imported, the job is saved, closed and opened again. Screenshots of the steps go to
// build/screenshots/road_*.png (the README's "Your first job" shows them); the times a person
// waits are printed.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/process.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "app/Bramlex3dView.h"
#include "app/BramlexAppDefaults.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/ModalWatchdog.h"
#include "app/tests/RoadDriver.h"
#include "document/BramlexCadDoc.h"
#include "components/BramlexModelManager.h"
#include "components/rlfDrawableRelief.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcContextMenu.h"
#include "drawing/vcSelectTool.h"
#include "document/bcdPictureTrace.h"
#include "operations/CToolpathListDialog.h"
#include "util/controls/CListCtrlEx.h"
#include "util/controls/utCommandIds.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "forms/SheetForm.h"
#include "forms/SheetFormDialog.h"
#include "operations/uiDrillForm.h"
#include "operations/uiDrillFormWindow.h"
#include "operations/uiPocketMachineForm.h"
#include "operations/uiPocketMachineFormWindow.h"
#include "operations/uiProfileMachineForm.h"
#include "operations/uiProfileMachineFormWindow.h"
#include "operations/ToolpathSaveForm.h"
#include "operations/ToolpathSaveFormWindow.h"
#include "operations/uiTabFormWindow.h"
#include "operations/ToolpathPosForm.h"
#include "operations/ToolpathPosFormWindow.h"
#include "operations/uiQuickEngraveDialog.h"
#include "operations/uiQuickEngraveDialogWindow.h"
#include "platform/COleStreamFile.h"
#include "post/mcToolpathSaver.h"
#include "post/tests/mcPostTestKit.h"
#include "app/tests/RoadGCode.h"
#include "jobfile/tests/HeadlessRoad.h"
#include "operations/DrillingBuilder.h"
#include "operations/PocketBuilder.h"
#include "operations/ProfileBuilder.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/CutCheck.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTempFolder.h"
#include "util/utAppDataFolder.h"
#include "util/utSSFile.h"
#include "util/utStringConv.h"
#include "post/mcSimulationProgressMonitor.h"
#include "util/utProfile.h"
#include "view3d/CSimulationForm.h"
#include "view3d/windows/CSimulationFormWindow.h"
#include "util/utFilePaths.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Buttons every form has.
constexpr int kClose = 2;
// The profile form's and the tab form's controls.
constexpr int kSelectTool = 1177, kEditTool = 1178, kToolName = 1188, kCutDepth = 1183, kProfileOutside = 1001;
constexpr int kUseTabs = 1886, kEditTabs = 1235, kTabLength = 1186, kTabThickness = 1189;
constexpr int kTabsByNumber = 1001, kTabCount = 1231, kAddTabs = 1223;
// The job setup form's controls.
constexpr int kOk = 1, kWidth = 1073, kHeight = 1074, kThickness = 1050, kMillimetres = 1086;
constexpr int kZOnSurface = 1048, kDatumBottomLeft = 1090;
// The job position form's safe gap; the command that recalculates every toolpath.
constexpr int kSafeGap = 1046, kCmdRecalculateAll = 33129;

// Every stream a job file holds, storage by storage.
const std::pair<const wchar_t*, const wchar_t*> kJobStreams[] = {
    {L"VersionData", L"Version"},       {L"PreviewData", L"Preview2D_GIF"}, {L"VectorData", L"MaterialSize"},
    {L"VectorData", L"DocumentData"},   {L"VectorData", L"2dDataV2"},       {L"ModelObjects", L"ObjectData"},
    {L"Toolpaths", L"ToolpathData"},    {L"Toolpaths", L"ToolpathPosData"}, {L"Toolpaths", L"Simulation"},
};

std::map<std::wstring, Bytes> ReadStreams(const fs::path& path)
{
    std::map<std::wstring, Bytes> out;
    utSSFile file;
    if (!file.Open(utWidePath(path)))
        return out;
    for (const auto& [storage, name] : kJobStreams) {
        if (!file.OpenStorage(storage))
            continue;
        COleStreamFile stream;
        if (file.OpenStream(name, stream, CFile::modeRead)) {
            Bytes bytes(static_cast<size_t>(stream.GetLength()));
            stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
            out[std::wstring(storage) + L"/" + name] = bytes;
        }
        file.CloseStorage();
    }
    return out;
}

// A job saved, opened and saved again writes every stream as it was.
void ExpectSameStreams(const fs::path& saved, const fs::path& again)
{
    const auto first = ReadStreams(saved), second = ReadStreams(again);
    EXPECT_EQ(first.size(), std::size(kJobStreams));
    for (const auto& [name, bytes] : first) {
        // The preview is a picture of the view as it is when saving, written raw, not an archive.
        if (name == L"PreviewData/Preview2D_GIF")
            continue;
        ASSERT_TRUE(second.count(name)) << std::string(name.begin(), name.end());
        EXPECT_TRUE(second.at(name) == bytes) << std::string(name.begin(), name.end()) << " differs";
        if (getenv("ROAD_DUMP")) { std::string n(name.begin(), name.end()); for (auto& c : n) if (c == '/') c = '_';
            FILE* f = fopen(("/tmp/road_a_" + n).c_str(), "wb"); fwrite(bytes.data(), 1, bytes.size(), f); fclose(f);
            f = fopen(("/tmp/road_b_" + n).c_str(), "wb"); fwrite(second.at(name).data(), 1, second.at(name).size(), f); fclose(f); }
    }
}

// File > New: the job setup form in the start-up pane, millimetres, width and height typed, 18
// thick, Z zero on the surface, datum bottom left; OK.
void SetUpNewJob(RoadDriver& road, const char* width, const char* height, const char* screenshot)
{
    road.Choose(MainFrame::CmdNew);
    auto* setup = dynamic_cast<SheetFormDialog*>(road.Frame()->GetStartupToolbox()->GetForm());
    ASSERT_TRUE(setup) << "no job setup form";
    road.Click(setup, kMillimetres);
    road.Type(setup, kWidth, width);
    road.Type(setup, kHeight, height);
    road.Type(setup, kThickness, "18");
    road.Click(setup, kZOnSurface);
    road.Click(setup, kDatumBottomLeft);
    road.Screenshot(screenshot);
    road.Click(setup, kOk);
}

int LayerCount(BramlexCadDoc& doc, const wchar_t* layer)
{
    vcCadLayer* found = doc.GetLayers().FindLayerByName(layer);
    return found ? found->GetObjectCount() : -1;
}

// The bounds of every object of a layer, in drawing order.
std::vector<geBox2> LayerBounds(BramlexCadDoc& doc, const wchar_t* layer)
{
    std::vector<geBox2> boxes;
    if (vcCadLayer* found = doc.GetLayers().FindLayerByName(layer))
        for (vcCadObject* object : found->GetObjects())
            boxes.push_back(object->GetBounds());
    return boxes;
}

// The objects of a layer, in drawing order.
std::vector<vcCadObject*> LayerObjects(BramlexCadDoc& doc, const wchar_t* layer)
{
    std::vector<vcCadObject*> objects;
    if (vcCadLayer* found = doc.GetLayers().FindLayerByName(layer))
        for (vcCadObject* object : found->GetObjects())
            objects.push_back(object);
    return objects;
}

// Presses a machining form's Calculate and prints how long the toolpath took to reach the
// toolpath manager; a form that stays open after it is closed. The simulation form that follows
// it stays when asked, else it is closed and the drawing comes back to the front.
void CalculateAndTime(RoadDriver& road, wxWindow* form, const char* name, int toolpaths, bool keepSimulation = false)
{
    const auto start = std::chrono::steady_clock::now();
    ClickControl(form, kOk);
    ASSERT_TRUE(road.WaitUntil([&] { return theToolpathManager.GetCount() == toolpaths && !IsAppWorking(); }))
        << "no " << name << " toolpath";
    std::printf("[road] %s Calculate to toolpath in the manager: %.0f ms\n", name, MillisecondsSince(start));
    road.Settle();
    BramlexAppToolbox* toolbox = road.Frame()->GetToolpathToolbox();
    if (toolbox->HasForm() && toolbox->GetForm() == form)
        road.Click(form, kClose);
    // With "SwapTo3dWhenCalcToolpath" on (as it starts) the simulation form takes the form's place.
    if (!GetSwapTo3dWhenCalcToolpath()) {
        EXPECT_FALSE(toolbox->HasForm());
        return;
    }
    auto* simulation = dynamic_cast<CSimulationFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(simulation) << "no simulation form after " << name;
    if (keepSimulation)
        return;
    road.Click(simulation, kClose);
    EXPECT_FALSE(toolbox->HasForm());
    road.Choose(32918);
}

// The selection pocketed with the 6 mm end mill alone, 3 mm deep, by offsets: the form opened
// from its command and filled as a person fills it, then Calculate.
void PocketWithEndMill6(RoadDriver& road, int toolpaths, bool keepSimulation = false)
{
    road.Choose(uiPocketMachineFormWindow::CommandId);
    auto* pocket = dynamic_cast<uiPocketMachineFormWindow*>(road.Frame()->GetToolpathToolbox()->GetForm());
    ASSERT_TRUE(pocket) << "no pocket form";
    road.Check(pocket, uiPocketMachineForm::IdUseAreaClearTool, false);
    road.AnswerToolDialog(L"End Mill (6 mm)");
    road.Click(pocket, uiPocketMachineForm::IdChooseTool);
    road.Type(pocket, uiPocketMachineForm::IdCutDepth, "3");
    road.Click(pocket, uiPocketMachineForm::IdOffsets);
    CalculateAndTime(road, pocket, "pocket", toolpaths, keepSimulation);
}

// The simulation form that a Calculate brought: its button cuts the current toolpath into the
// block, which then lies at the depth the toolpath cuts at a point of its cut. Close gives the
// toolbox its icons back.
void SimulateThroughTheForm(RoadDriver& road, const char* name, const gePoint2& at, double lowest, double highest,
                            const char* screenshot = nullptr, int command = CSimulationForm::IdSimulateCurrent)
{
    BramlexAppToolbox* toolbox = road.Frame()->GetToolpathToolbox();
    auto* form = dynamic_cast<CSimulationFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(form) << "no simulation form after the " << name;
    EXPECT_TRUE(BramlexIsActiveView3d());
    EXPECT_TRUE(CSimulationForm::IsFormOpen());
    // No other window of the form lies over the button clicked (a group box's window shown there
    // took the mouse's clicks).
    if (wxWindow* button = form->FindWindow(command)) {
        for (wxWindow* child : form->GetChildren()) {
            EXPECT_FALSE(child != button && child->IsShown() && child->GetRect().Contains(button->GetRect()))
                << "window " << child->GetId() << " covers button " << command;
        }
    }
    // The pickers offer the user colours; a disabled picker (the inlay colour outside the inlay
    // fill mode) opens no dialog.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form->GetColourData().GetCustomColour(i), wxColour(150 * (i == 0), 150 * (i == 1), 150 * (i == 2)));
    }
    if (CSimulationForm::Settings().fillMode != 1) {
        EXPECT_FALSE(form->ChooseColour(CSimulationForm::IdInlayColour));
    }
    // The fill-mode buttons: colouring by toolpath enables the toolpath colour and its "All"
    // button, the material takes them away again.
    if (std::string(name) == "profile") {
        for (int id : {CSimulationForm::IdFillToolpath, CSimulationForm::IdFillMaterial}) {
            road.Click(form, id);
            const bool byToolpath = id == CSimulationForm::IdFillToolpath;
            EXPECT_EQ(CSimulationForm::Settings().fillMode, byToolpath ? 2 : 0);
            for (int picker : {CSimulationForm::IdToolpathColour, CSimulationForm::IdApplyToolpathColour}) {
                ASSERT_TRUE(form->FindWindow(picker)) << picker;
                EXPECT_EQ(form->FindWindow(picker)->IsEnabled(), byToolpath) << picker;
            }
        }
    }
    const auto start = std::chrono::steady_clock::now();
    road.Click(form, command);
    ASSERT_TRUE(road.WaitUntil([] { return !IsAppWorking() && !CSimulationForm::HasRun(); }));
    std::printf("[road] %s simulated through the form: %.0f ms\n", name, MillisecondsSince(start));
    const rlfDrawableRelief* block = road.Doc()->GetModelManager()->GetSimulationRelief();
    ASSERT_TRUE(block);
    const float h = block->GetHeightAt(at.x, at.y);
    EXPECT_GE(h, lowest) << name;
    EXPECT_LE(h, highest) << name;
    road.Settle();
    if (screenshot)
        road.Screenshot(screenshot);
    road.Click(form, kClose);
    EXPECT_FALSE(toolbox->HasForm());
    EXPECT_FALSE(CSimulationForm::IsFormOpen());
    // The drawing comes back to the front (F2), where the next vectors are picked.
    road.Choose(32918);
    EXPECT_FALSE(BramlexIsActiveView3d());
}

std::vector<std::wstring> ToolpathNames()
{
    std::vector<std::wstring> names;
    for (int i = 0; i < theToolpathManager.GetCount(); ++i)
        names.push_back(theToolpathManager.GetToolpath(i)->GetName());
    return names;
}

// The layer of each selected object, in selection order.
std::vector<std::wstring> SelectedLayers(BramlexCadDoc& doc)
{
    std::vector<std::wstring> layers;
    for (vcCadObject* object : doc.GetSelectionList()) {
        const vcCadLayer* layer = doc.GetLayers().FindLayerByGuid(object->GetLayerId());
        layers.push_back(layer ? layer->GetName() : L"?");
    }
    return layers;
}

void ExpectBox(const geBox2& box, double minX, double minY, double maxX, double maxY, double tolerance)
{
    EXPECT_NEAR(box.minX, minX, tolerance);
    EXPECT_NEAR(box.minY, minY, tolerance);
    EXPECT_NEAR(box.maxX, maxX, tolerance);
    EXPECT_NEAR(box.maxY, maxY, tolerance);
}

// The drawing as the sign's script wrote it, checked on whichever job holds it.
void ExpectTheSign(BramlexCadDoc& doc)
{
    EXPECT_EQ(LayerCount(doc, L"Outline"), 1);
    EXPECT_EQ(LayerCount(doc, L"Letter"), 2);
    EXPECT_EQ(LayerCount(doc, L"Holes"), 4);
    EXPECT_GE(LayerCount(doc, L"Decoration"), 2);
    const auto outline = LayerBounds(doc, L"Outline");
    ASSERT_EQ(outline.size(), 1u);
    ExpectBox(outline[0], 50, 50, 550, 350, 1e-6);
    const auto letter = LayerBounds(doc, L"Letter");
    ASSERT_EQ(letter.size(), 2u);
    ExpectBox(letter[0], 120, 100, 300, 300, 1e-6);
    // The spline hole lies inside its control polygon.
    EXPECT_GT(letter[1].minX, 155);
    EXPECT_LT(letter[1].maxX, 255);
    const auto holes = LayerBounds(doc, L"Holes");
    ASSERT_EQ(holes.size(), 4u);
    const gePoint2 centres[] = {{80, 80}, {520, 80}, {520, 320}, {80, 320}};
    for (size_t i = 0; i < 4; ++i)
        ExpectBox(holes[i], centres[i].x - 3, centres[i].y - 3, centres[i].x + 3, centres[i].y + 3, 1e-3);
}

void ExpectTheJobMaterial()
{
    const mcMaterialBlock& block = GetJobMaterialBlock();
    EXPECT_TRUE(block.IsMetric());
    EXPECT_DOUBLE_EQ(block.GetWidth(), 600);
    EXPECT_DOUBLE_EQ(block.GetHeight(), 400);
    EXPECT_DOUBLE_EQ(block.GetThickness(), 18);
    EXPECT_EQ(block.GetZOriginMode(), mcMaterialBlock::ZSurface);
    EXPECT_EQ(block.GetXYOriginMode(), mcMaterialBlock::XYBottomLeft);
}

// Distance of a point from the sign's outline, the rectangle 50..550 x 50..350 with corners of
// radius 20: positive outside.
double FromOutline(const gePoint2& p)
{
    const double qx = std::abs(p.x - 300) - 230, qy = std::abs(p.y - 200) - 130;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - 20;
}

double Distance(vcCadObject* object, const gePoint2& p)
{
    const gePoint2 q = object->GetContour()->GetClosestPoint(p, nullptr, nullptr, 1e-7);
    return std::hypot(q.x - p.x, q.y - p.y);
}

// How far the straight moves of a toolpath may stray from its curves (the 2D default).
constexpr double kTolerance2d = 0.01;

bool AtLevel(double z, double level)
{
    return std::abs(z - level) < 1e-6;
}

// The G-code files of the three toolpaths: LinuxCNC's interpreter reads them, and read back
// every move lies where the job says.
void ExpectGCodeOfTheSign(BramlexCadDoc& doc, const std::vector<fs::path>& files, const fs::path& work)
{
    // The machine's tool table holds the job's tools.
    const fs::path tools = work / "tool.tbl";
    std::ofstream(tools) << "T2 P2 D6.000 ;End Mill (6 mm)\nT8 P8 D6.000 ;Drill (6 mm)\n";
    std::vector<RoadMove> moves;
    for (const fs::path& gcode : files) {
        const fs::path log = work / "rs274.log";
        EXPECT_EQ(Rs274(gcode, log, tools), 0) << gcode << "\n" << ReadFile(log).substr(0, 2000);
        EXPECT_EQ(ReadFile(log).find("rror"), std::string::npos) << ReadFile(log).substr(0, 2000);
        std::string error;
        const std::vector<RoadMove> read = ReadRoadGCode(ReadFile(gcode), error);
        ASSERT_TRUE(error.empty()) << gcode << " " << error;
        moves.insert(moves.end(), read.begin(), read.end());
    }
    const std::vector<std::wstring> names = ToolpathNames();
    ASSERT_EQ(names.size(), 3u);
    const std::string profileName = utWideToUtf8(names[0]), pocketName = utWideToUtf8(names[1]),
                      drillName = utWideToUtf8(names[2]);
    // Rapid moves stay above the material; the only ones that start in it lift the tool straight
    // out of its cut.
    int rapids = 0;
    for (const RoadMove& m : moves)
        if (m.g == 0) {
            ++rapids;
            const bool retract = m.x == m.x0 && m.y == m.y0 && m.z > m.z0;
            EXPECT_GE(retract ? m.z : std::min(m.z0, m.z), -1e-9) << "a rapid move below Z 0 on line " << m.line;
        }
    EXPECT_GT(rapids, 0);

    // The profile: three levels, 3 from the outline with corner arcs of radius 23; over the four
    // tabs of the last pass it rises to their top.
    std::set<double> levels;
    std::vector<gePoint2> tabs;  // where each tab's run begins
    int arcs = 0;
    bool onTab = false;
    double worst = 0.0;
    for (const RoadMove& m : moves) {
        const bool vertical = m.x == m.x0 && m.y == m.y0;
        if (m.toolpath != profileName || m.g == 0 || vertical || std::max(m.z0, m.z) >= 0)
            continue;
        const bool level = AtLevel(m.z0, m.z) &&
                           (AtLevel(m.z, -6) || AtLevel(m.z, -12) || AtLevel(m.z, -18));
        if (level)
            levels.insert(m.z);
        else
            EXPECT_GT(std::min(m.z0, m.z), -18) << "line " << m.line;
        // A tab may straddle where the lap starts and ends: its two runs are one tab.
        if (!level && !onTab && std::none_of(tabs.begin(), tabs.end(), [&](const gePoint2& t) {
                return std::hypot(t.x - m.x, t.y - m.y) < 20;
            }))
            tabs.push_back(m.End());
        onTab = !level;
        worst = std::max(worst, std::abs(FromOutline(m.End()) - 3));
        // Round the corners the tool moves in arcs, on the tabs too: a straight move there is a
        // chord of the corner.
        const gePoint2 middle = m.Middle();
        const bool corner = (middle.x < 70 || middle.x > 530) && (middle.y < 70 || middle.y > 330);
        EXPECT_FALSE(corner && !m.IsArc()) << "a straight move round a corner on line " << m.line << " from " << m.x0
                                             << ", " << m.y0 << ", " << m.z0 << " to " << m.x << ", " << m.y << ", " << m.z;
        if (m.IsArc()) {
            worst = std::max(worst, std::abs(FromOutline(m.Middle()) - 3));
            ++arcs;
            EXPECT_NEAR(std::hypot(m.x0 - m.cx, m.y0 - m.cy), 23, 0.002) << "line " << m.line;
        }
    }
    EXPECT_EQ(levels, (std::set<double>{-18, -12, -6}));
    EXPECT_EQ(tabs.size(), 4u);
    EXPECT_LE(worst, 0.002);
    EXPECT_GE(arcs, 12);

    // The pocket: never below -3, at least the tool's radius inside the letter and outside its hole.
    const std::vector<vcCadObject*> letter = LayerObjects(doc, L"Letter");
    ASSERT_EQ(letter.size(), 2u);
    double lowest = 0.0, nearest = 1e9, nearestChord = 1e9;
    int pocketMoves = 0;
    for (const RoadMove& m : moves) {
        if (m.toolpath != pocketName)
            continue;
        lowest = std::min({lowest, m.z0, m.z});
        if (m.g == 0 || (m.x == m.x0 && m.y == m.y0) || std::max(m.z0, m.z) >= 0)
            continue;
        ++pocketMoves;
        // The path's points; a straight move between two of them may cut a curve's chord, within
        // the toolpath's 2D tolerance of the path.
        for (const gePoint2& p : {m.End(), m.Middle()}) {
            EXPECT_TRUE(letter[0]->GetContour()->ContainsPoint(p, 0.0)) << "line " << m.line;
            EXPECT_FALSE(letter[1]->GetContour()->ContainsPoint(p, 0.0)) << "line " << m.line;
        }
        const auto fromLetter = [&](const gePoint2& p) {
            return std::min(Distance(letter[0], p), Distance(letter[1], p));
        };
        nearest = std::min(nearest, fromLetter(m.End()));
        double& middle = m.IsArc() ? nearest : nearestChord;
        middle = std::min(middle, fromLetter(m.Middle()));
    }
    EXPECT_GT(pocketMoves, 10);
    EXPECT_NEAR(lowest, -3, 1e-6);
    EXPECT_GE(nearest, 3 - 0.002);
    EXPECT_GE(nearestChord, 3 - kTolerance2d - 0.002);

    // And it cleared its floor: every point of the letter the 6 mm end mill can reach lies within
    // its radius of a tool position at -3.
    std::vector<cut_check::Piece> floor;
    for (const RoadMove& m : moves) {
        if (m.toolpath != pocketName || m.g == 0 || !AtLevel(m.z0, -3) || !AtLevel(m.z, -3))
            continue;
        cut_check::Piece p;
        p.a = m.Start();
        p.b = m.End();
        if (m.IsArc()) {
            p.arc = true;
            p.centre = gePoint2(m.cx, m.cy);
            p.radius = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
            double sweep = std::atan2(m.y - m.cy, m.x - m.cx) - std::atan2(m.y0 - m.cy, m.x0 - m.cx);
            if (m.g == 3 && sweep <= 0)
                sweep += 2 * cut_check::kPi;
            if (m.g == 2 && sweep >= 0)
                sweep -= 2 * cut_check::kPi;
            p.sweep = sweep;
        }
        floor.push_back(p);
    }
    vdContourGroup walls(false);
    for (vcCadObject* part : letter)
        walls.AddContour(part->GetContour());
    const cut_check::Coverage coverage = cut_check::UncutFloor(walls, floor, 3.0, 0.2);
    EXPECT_GT(coverage.floorArea, 0.0);
    EXPECT_LT(coverage.UncutShare(), 0.0005) << coverage.uncutArea << " of " << coverage.floorArea << " uncut";

    // The drilling: one move down to -18 at the centre of each hole.
    const gePoint2 centres[] = {{80, 80}, {520, 80}, {520, 320}, {80, 320}};
    std::vector<int> drilled(4, 0);
    for (const RoadMove& m : moves) {
        if (m.toolpath != drillName || m.g != 1 || !AtLevel(m.z, -18))
            continue;
        for (size_t i = 0; i < 4; ++i)
            drilled[i] += std::hypot(m.x - centres[i].x, m.y - centres[i].y) <= 0.001;
    }
    EXPECT_EQ(drilled, std::vector<int>(4, 1));
}
// The same job through the core alone (jobfile/tests/HeadlessRoad.h): the drawing read by the
// plain DXF reader, the settings the forms wrote onto the three toolpaths read back, the plain
// builders and the same post-processor write the same bytes as the program's windows did.
void ExpectTheSameGCodeWithoutTheDocument(const std::vector<fs::path>& gcode, const fs::path& work)
{
    ASSERT_EQ(theToolpathManager.GetCount(), 3);
    ASSERT_EQ(gcode.size(), 3u);
    headless_road::FirstJob job;
    job.material = GetJobMaterialBlock();
    mcToolpath* profile = theToolpathManager.GetToolpath(0);
    mcToolpath* pocket = theToolpathManager.GetToolpath(1);
    mcToolpath* drilling = theToolpathManager.GetToolpath(2);
    ASSERT_TRUE(ReadProfileParametersFromToolpath(profile, job.profile, nullptr, job.profileTool, true));
    std::unique_ptr<mcTool> second;
    ASSERT_TRUE(ReadPocketParametersFromToolpath(pocket, PocketGroupMembers(theToolpathManager, *pocket), job.pocket,
                                                 nullptr, job.pocketTool, second, true));
    vcGeometryFilter filter;
    ASSERT_TRUE(ReadDrillParametersFromToolpath(drilling, job.drilling, job.drillingSequencing, filter,
                                                job.drillingTool, true));
    // New toolpaths beside the three, not in their place.
    job.profile.record.m_toolpathId = job.pocket.record.m_toolpathId = job.drilling.m_toolpathId = UUID{};
    job.profilePosition = profile->GetPosData();
    job.pocketPosition = pocket->GetPosData();
    job.drillingPosition = drilling->GetPosData();
    job.tabsPerVector = job.profile.tabs.m_numTabs;
    job.firstTabAtStart = job.profile.tabs.m_tabAtStart;

    headless_road::Drawing drawing;
    std::wstring error;
    ASSERT_TRUE(drawing.Read(ZENTU_ROAD_SIGN, true, error)) << utWideToUtf8(error);
    ASSERT_TRUE(headless_road::BuildFirstJob(drawing, job, error)) << utWideToUtf8(error);
    ASSERT_EQ(theToolpathManager.GetCount(), 6);
    ASSERT_TRUE(headless_road::UsePost(utFsPath(utGetPostProcessorFolder()), L"G-code RS274-NGC arcs (mm) (*.ngc)"));
    const fs::path headless = work / "headless";
    fs::create_directories(headless);
    for (int i = 0; i < 3; ++i) {
        const std::string bytes = headless_road::SaveGCode(3 + i, headless / gcode[i].filename());
        EXPECT_FALSE(bytes.empty()) << i;
        EXPECT_TRUE(bytes == ReadFile(gcode[i])) << gcode[i] << " differs from " << (headless / gcode[i].filename());
    }
    for (int i = 5; i >= 3; --i)
        theToolpathManager.DeleteToolpath(theToolpathManager.GetToolpath(i)->GetUUID());
}
}  // namespace


// Each road starts the program for the first time in a home of its own, with a work folder for
// the job's files.
class FirstJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(work);
        ASSERT_TRUE(road.Start(home.Path())) << "the start-up ended";
    }

    utTempFolder home;
    const fs::path work = home.Path() / "work";
    RoadDriver road;
};

TEST_F(FirstJob, FromADrawingToGCodeThroughTheProgramsWindows)
{
    // 1. The program started for the first time: its data folder is made and seeded, the starter
    // tool database and the shipped post-processors are copied in.
    MainFrame* frame = road.Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsStartupLayout());
    EXPECT_TRUE(utAppDataFolderExists());
    EXPECT_TRUE(fs::is_regular_file(utFsPath(utGetToolDatabaseFolder()) / "tools.tool_db"));
    EXPECT_TRUE(fs::is_regular_file(utFsPath(utGetPostProcessorFolder()) / "GCode_RS274_Arcs_mm.pp"));
    EXPECT_EQ(utFsPath(utGetAppDataFolder()).string().rfind(home.Path().string(), 0), 0u);

    // 2. File > New: the job setup form in the start-up pane; 600 x 400 x 18 mm, Z zero on the
    // surface, datum bottom left; OK.
    SetUpNewJob(road, "600", "400", "road_2_job_setup.png");
    ASSERT_FALSE(frame->IsStartupLayout());
    ASSERT_TRUE(road.Doc());
    ExpectTheJobMaterial();

    // 3. File > Import vectors: the door sign.
    road.AnswerFileChooser(ZENTU_ROAD_SIGN);
    const auto importStart = std::chrono::steady_clock::now();
    road.Choose(BramlexImportCommand::CmdImport);
    ASSERT_TRUE(road.WaitUntil([&] { return road.Doc()->GetLayers().GetObjectCount() > 0 && !IsAppWorking(); }));
    road.View()->Update();
    std::printf("[road] import command to drawing shown: %.0f ms\n", MillisecondsSince(importStart));
    EXPECT_TRUE(road.Boxes().empty());
    ExpectTheSign(*road.Doc());
    road.Screenshot("road_3_imported.png");

    // 4. Machining. Each operation's vectors are picked in the 2D view (a click on the empty
    // board drops the imported selection), its form opened from the Toolpaths menu, its tool
    // picked from the tool database, and Calculate pressed.
    BramlexAppToolbox* toolbox = frame->GetToolpathToolbox();
    // The profile: the outline, outside, 18 deep in passes of 6 (the tool's stepdown, edited),
    // four holding tabs placed through the tab form.
    road.ClickDrawing({25, 25});
    EXPECT_EQ(road.Doc()->GetSelectionList().GetCount(), 0);
    road.ClickDrawing({300, 50});
    ASSERT_EQ(SelectedLayers(*road.Doc()), std::vector<std::wstring>{L"Outline"});
    road.Choose(uiProfileMachineForm::CommandId);
    auto* profile = dynamic_cast<uiProfileMachineFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(profile) << "no profile form";
    road.AnswerToolDialog(L"End Mill (6 mm)");
    road.Click(profile, kSelectTool);
    road.AnswerToolDialog(L"", 6.0);
    road.Click(profile, kEditTool);
    EXPECT_EQ(profile->FindWindow(kToolName)->GetLabel(), "End Mill (6 mm)");
    road.Type(profile, kCutDepth, "18");
    road.Click(profile, kProfileOutside);
    road.Check(profile, kUseTabs, true);
    road.Type(profile, kTabLength, "10");
    road.Type(profile, kTabThickness, "3");
    road.Click(profile, kEditTabs);
    auto* tabs = dynamic_cast<uiTabFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(tabs) << "no tab form";
    road.Click(tabs, kTabsByNumber);
    road.Type(tabs, kTabCount, "4");
    road.Click(tabs, kAddTabs);
    auto* outline = dynamic_cast<vcCadContour*>(LayerObjects(*road.Doc(), L"Outline").at(0));
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->GetTabCount(), 4);
    road.Click(tabs, kClose);
    profile = dynamic_cast<uiProfileMachineFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(profile) << "the tab form did not give the profile form back";
    CalculateAndTime(road, profile, "profile", 1, true);
    // 3 mm outside the outline's left edge, through the board (or a tab's 3 mm).
    SimulateThroughTheForm(road, "profile", {47, 200}, -18.05, -14.95, "road_4_simulated_profile.png");

    // The pocket: the letter and its hole, 3 deep with the 6 mm end mill.
    road.ClickDrawing({25, 25});
    road.ClickDrawing({120, 200});
    road.ClickDrawing(gePoint2(LayerBounds(*road.Doc(), L"Letter")[1].minX, 200), true);
    ASSERT_EQ(SelectedLayers(*road.Doc()), std::vector<std::wstring>(2, L"Letter"));
    ASSERT_NO_FATAL_FAILURE(PocketWithEndMill6(road, 2, true));
    SimulateThroughTheForm(road, "pocket", {130, 200}, -3.05, -2.95);

    // The drilling: the four holes, 18 deep with the 6 mm drill, no pecking.
    road.ClickDrawing({25, 25});
    road.ClickDrawing({83, 80});
    for (const gePoint2 at : {gePoint2(523, 80), gePoint2(523, 320), gePoint2(83, 320)})
        road.ClickDrawing(at, true);
    ASSERT_EQ(SelectedLayers(*road.Doc()), std::vector<std::wstring>(4, L"Holes"));
    road.Choose(MainFrame::CmdDrilling);
    auto* drill = dynamic_cast<uiDrillFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(drill) << "no drilling form";
    road.AnswerToolDialog(L"Drill (6 mm)");
    road.Click(drill, uiDrillForm::IdChooseTool);
    road.Type(drill, uiDrillForm::IdCutDepth, "18");
    road.Check(drill, uiDrillForm::IdPeck, false);
    CalculateAndTime(road, drill, "drilling", 3, true);
    // The holes are animated move by move; the redraws of what changed are timed.
    utWriteProfileBool(L"Shading", L"AnimateSimulation", true);
    mcSimulationProgressMonitor::GetRedrawStatistics() = {};
    SimulateThroughTheForm(road, "drilling", {80, 80}, -18.05, -17.5, "road_4_simulated_holes.png",
                           CSimulationForm::CmdAnimate);
    const auto& redraws = mcSimulationProgressMonitor::GetRedrawStatistics();
    EXPECT_GT(redraws.count, 0);
    std::printf("[road] animated drilling: %d redraws of the changed box, %.2f ms each on average, longest %.2f ms, "
                "%.0f pixels each\n",
                redraws.count, redraws.count ? redraws.totalMilliseconds / redraws.count : 0.0,
                redraws.longestMilliseconds, redraws.count ? double(redraws.pixels) / redraws.count : 0.0);
    // Toolpaths > Preview toolpaths; a step of the drilling pauses after its first hole. The
    // paused run leaves the program free: the menus and commands work; Stop ends the paused run,
    // and a step paused again ends with Close, which then closes the form.
    road.Choose(32913);
    auto* simulation = dynamic_cast<CSimulationFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(simulation) << "no simulation form from the menu";
    road.Click(simulation, CSimulationForm::CmdStep);
    ASSERT_TRUE(CSimulationForm::HasRun());
    EXPECT_FALSE(IsAppWorking());
    EXPECT_TRUE(simulation->IsEnabled());
    EXPECT_TRUE(frame->GetToolpathList()->IsEnabled());
    for (size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i)
        EXPECT_TRUE(frame->GetMenuBar()->IsEnabledTop(i)) << i;
    EXPECT_TRUE(frame->IsCommandEnabled(SheetForm::CmdJobSetup));
    road.Click(simulation, CSimulationForm::CmdStop);
    EXPECT_FALSE(CSimulationForm::HasRun());
    road.Click(simulation, CSimulationForm::CmdStep);
    ASSERT_TRUE(CSimulationForm::HasRun());
    road.Click(simulation, kClose);
    EXPECT_FALSE(CSimulationForm::HasRun());
    EXPECT_FALSE(IsAppWorking());
    EXPECT_EQ(toolbox->GetForm(), simulation);
    road.Click(simulation, kClose);
    EXPECT_FALSE(toolbox->HasForm());
    road.Choose(32918);

    // What the three toolpaths cut stays: the profile's slot and the letter's floor.
    const rlfDrawableRelief* block = road.Doc()->GetModelManager()->GetSimulationRelief();
    EXPECT_LE(block->GetHeightAt(47, 200), -14.95);
    EXPECT_NEAR(block->GetHeightAt(130, 200), -3, 0.05);
    EXPECT_EQ(block->GetHeightAt(300, 300), 0.0f);
    EXPECT_TRUE(road.Boxes().empty());
    road.Screenshot("road_4_toolpaths.png");

    // 5. File > Save As, File > Close, File > Open: the toolpaths, the drawing and the job come
    // back, and saving again writes the same streams.
    const std::vector<std::wstring> toolpaths = ToolpathNames();
    ASSERT_EQ(toolpaths.size(), 3u);
    const fs::path saved = work / "door_sign.tsk";
    road.AnswerFileChooser(saved);
    road.Choose(MainFrame::CmdSaveAs);
    ASSERT_TRUE(fs::is_regular_file(saved));
    EXPECT_FALSE(road.Doc()->IsModified());
    road.Choose(MainFrame::CmdClose);
    EXPECT_EQ(road.Doc(), nullptr);
    EXPECT_TRUE(frame->IsStartupLayout());

    road.AnswerFileChooser(saved);
    road.Choose(MainFrame::CmdOpen);
    ASSERT_TRUE(road.Doc()) << "the job did not open";
    EXPECT_FALSE(frame->IsStartupLayout());
    ExpectTheSign(*road.Doc());
    ExpectTheJobMaterial();
    EXPECT_EQ(ToolpathNames(), toolpaths);
    EXPECT_EQ(dynamic_cast<vcCadContour*>(LayerObjects(*road.Doc(), L"Outline").at(0))->GetTabCount(), 4);

    const fs::path again = work / "door_sign_again.tsk";
    road.AnswerFileChooser(again);
    road.Choose(MainFrame::CmdSaveAs);
    ExpectSameStreams(saved, again);

    // 6. Toolpaths > Save toolpaths... through the millimetre post with arcs. The three use
    // different tools, which one file does not take: with the output choice off each toolpath is
    // picked in the toolpath list and saved into a file of its own.
    road.Choose(ToolpathSaveForm::CommandId);
    auto* save = dynamic_cast<ToolpathSaveFormWindow*>(frame->GetToolpathToolbox()->GetForm());
    ASSERT_TRUE(save) << "no save form";
    road.Check(save, ToolpathSaveForm::IdOutputChoice, true);
    EXPECT_FALSE(save->FindWindow(mcToolpathSaver::IdSave)->IsEnabled());  // different tools
    road.Check(save, ToolpathSaveForm::IdOutputChoice, false);
    ASSERT_TRUE(road.Pick(save, mcToolpathSaver::IdPostList, "G-code RS274-NGC arcs (mm) (*.ngc)"));
    std::vector<fs::path> gcode;
    for (int i = 0; i < 3; ++i) {
        road.ClickToolpathRow(i);
        EXPECT_EQ(theToolpathManager.GetCurrentIndex(), i);
        gcode.push_back(work / ("door_sign_" + std::to_string(i + 1) + ".ngc"));
        road.AnswerFileChooser(gcode.back());
        road.Click(save, mcToolpathSaver::IdSave);
        EXPECT_TRUE(fs::is_regular_file(gcode.back())) << "no G-code written for toolpath " << i;
    }
    road.Screenshot("road_6_gcode_saved.png");
    road.Click(save, kClose);
    EXPECT_TRUE(road.Boxes().empty());
    ExpectGCodeOfTheSign(*road.Doc(), gcode, work);
    ExpectTheSameGCodeWithoutTheDocument(gcode, work);
}

namespace {
// The plate's rectangle, (100, 75) to (200, 125): distance of a point from its outline.
double FromRectangle(const gePoint2& p)
{
    const double dx = std::max({100 - p.x, 0.0, p.x - 200}), dy = std::max({75 - p.y, 0.0, p.y - 125});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return std::min({p.x - 100, 200 - p.x, p.y - 75, 125 - p.y});
}

// The highest Z the toolpath's moves reach away from its home point.
double HighestZ(const mcToolpath& toolpath)
{
    if (const auto* composite = dynamic_cast<const mcCompositeToolpath*>(&toolpath)) {
        double highest = -1e9;
        for (int i = 0; i < composite->GetChildCount(); ++i)
            highest = std::max(highest, HighestZ(*composite->GetChild(i)));
        return highest;
    }
    const uint8_t* data = toolpath.GetMoveBuffer();
    const int size = toolpath.GetMoveBufferSize();
    const mcToolpathPosData& position = toolpath.GetPosData();
    const auto home = [&](const mcMovePoint& p) {
        return p.x == position.m_homeX && p.y == position.m_homeY && p.z == position.m_homeZ;
    };
    double highest = -1e9;
    for (int at = mcFirstMoveRecord(data, size, true); at >= 0; at = mcNextMoveRecord(data, size, at, true)) {
        mcMoveRecord record;
        if (!mcReadMoveRecord(data, size, at, record) || mcIsTerminatorType(record.type))
            break;
        for (const mcMovePoint& p : {record.from, record.to})
            if (!home(p))
                highest = std::max(highest, static_cast<double>(p.z));
    }
    return highest;
}
}  // namespace

TEST_F(FirstJob, QuickEngraveThenEveryToolpathRecalculatedWithANewSafeGap)
{
    MainFrame* frame = road.Frame();
    ASSERT_TRUE(frame);
    BramlexAppToolbox* toolbox = frame->GetToolpathToolbox();

    // A 300 x 200 x 18 mm job, Z zero on the surface; the plate imported.
    SetUpNewJob(road, "300", "200", "engrave_1_job_setup.png");
    ASSERT_TRUE(road.Doc());
    road.AnswerFileChooser(ZENTU_ROAD_PLATE);
    road.Choose(BramlexImportCommand::CmdImport);
    ASSERT_TRUE(road.WaitUntil([&] { return road.Doc()->GetLayers().GetObjectCount() > 0 && !IsAppWorking(); }));
    ASSERT_EQ(LayerCount(*road.Doc(), L"Rectangle"), 1);
    ASSERT_EQ(LayerCount(*road.Doc(), L"Holes"), 2);

    // The job position form: a safe gap of 5.
    road.Choose(ToolpathPosForm::CommandId);
    auto* position = dynamic_cast<ToolpathPosFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(position) << "no job position form";
    road.Type(position, kSafeGap, "5");
    road.Click(position, kOk);
    EXPECT_FALSE(toolbox->HasForm());

    // Quick engrave: the rectangle's outline with the 90 degree V-bit, 1 deep (one pass whatever
    // the bit's stepdown, which this form's tool dialog keeps as the database has it), saved
    // straight from the form through the millimetre post with arcs, without a Calculate.
    road.ClickDrawing({25, 25});
    road.ClickDrawing({150, 75});
    ASSERT_EQ(SelectedLayers(*road.Doc()), std::vector<std::wstring>{L"Rectangle"});
    road.Choose(uiQuickEngraveDialog::CommandId);
    auto* engrave = dynamic_cast<uiQuickEngraveDialogWindow*>(toolbox->GetForm());
    ASSERT_TRUE(engrave) << "no quick engrave form";
    road.AnswerToolDialog(L"V-Bit (90\u00b0 12 mm)");
    road.Click(engrave, uiQuickEngraveDialog::IdChooseTool);
    EXPECT_EQ(engrave->FindWindow(uiQuickEngraveDialog::IdToolName)->GetLabel(), wxString(L"V-Bit (90\u00b0 12 mm)"));
    road.Type(engrave, uiQuickEngraveDialog::IdCutDepth, "1");
    road.Click(engrave, uiQuickEngraveDialog::IdOutline);
    ASSERT_TRUE(road.Pick(engrave, mcToolpathSaver::IdPostList, "G-code RS274-NGC arcs (mm) (*.ngc)"));
    const fs::path engraved = work / "engrave.ngc";
    road.AnswerFileChooser(engraved);
    road.Click(engrave, mcToolpathSaver::IdSave);
    ASSERT_TRUE(road.WaitUntil([] { return !IsAppWorking(); }));
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    ASSERT_TRUE(fs::is_regular_file(engraved)) << "Save wrote no G-code";
    // The tool's name in the G-code comment is UTF-8, the shipped posts' encoding.
    EXPECT_NE(ReadFile(engraved).find("(Tool 7: V-Bit [90\xc2\xb0 12 mm])"), std::string::npos)
        << ReadFile(engraved).substr(0, 400);
    road.Screenshot("engrave_2_quick_engrave_saved.png");
    road.Click(engrave, kClose);
    EXPECT_FALSE(toolbox->HasForm());
    {
        const fs::path tools = work / "tool.tbl", log = work / "rs274.log";
        std::ofstream(tools) << "T7 P7 D12.000 ;V-Bit\n";
        EXPECT_EQ(Rs274(engraved, log, tools), 0) << ReadFile(log).substr(0, 2000);
        EXPECT_EQ(ReadFile(log).find("rror"), std::string::npos) << ReadFile(log).substr(0, 2000);
        std::string error;
        const std::vector<RoadMove> moves = ReadRoadGCode(ReadFile(engraved), error);
        ASSERT_TRUE(error.empty()) << error;
        double length = 0.0;
        int cutting = 0;
        for (const RoadMove& m : moves) {
            if (m.g == 0 || std::max(m.z0, m.z) >= 0 || (m.x == m.x0 && m.y == m.y0))
                continue;
            ++cutting;
            EXPECT_NEAR(m.z0, -1, 0.002) << "line " << m.line;
            EXPECT_NEAR(m.z, -1, 0.002) << "line " << m.line;
            for (const gePoint2& p : {m.End(), m.Middle()})
                EXPECT_LE(std::abs(FromRectangle(p)), 0.002) << "line " << m.line;
            length += m.IsArc() ? 0.0 : std::hypot(m.x - m.x0, m.y - m.y0);
            EXPECT_FALSE(m.IsArc()) << "line " << m.line;
        }
        EXPECT_GT(cutting, 0);
        EXPECT_NEAR(length, 300, 0.01);
    }

    // A profile outside the rectangle, a pocket inside it and the two holes drilled, each with
    // the 6 mm tools of the database.
    road.ClickDrawing({25, 25});
    road.ClickDrawing({150, 75});
    road.Choose(uiProfileMachineForm::CommandId);
    auto* profile = dynamic_cast<uiProfileMachineFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(profile) << "no profile form";
    road.AnswerToolDialog(L"End Mill (6 mm)");
    road.Click(profile, kSelectTool);
    road.Type(profile, kCutDepth, "6");
    road.Click(profile, kProfileOutside);
    road.Check(profile, kUseTabs, false);
    CalculateAndTime(road, profile, "profile", 2);

    road.ClickDrawing({25, 25});
    road.ClickDrawing({150, 75});
    ASSERT_NO_FATAL_FAILURE(PocketWithEndMill6(road, 3));

    road.ClickDrawing({25, 25});
    road.ClickDrawing({43, 40});
    road.ClickDrawing({263, 160}, true);
    ASSERT_EQ(SelectedLayers(*road.Doc()), std::vector<std::wstring>(2, L"Holes"));
    road.Choose(MainFrame::CmdDrilling);
    auto* drill = dynamic_cast<uiDrillFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(drill) << "no drilling form";
    road.AnswerToolDialog(L"Drill (6 mm)");
    road.Click(drill, uiDrillForm::IdChooseTool);
    road.Type(drill, uiDrillForm::IdCutDepth, "10");
    road.Check(drill, uiDrillForm::IdPeck, false);
    CalculateAndTime(road, drill, "drilling", 4);
    EXPECT_TRUE(road.Boxes().empty());
    const std::vector<std::wstring> toolpaths = ToolpathNames();
    ASSERT_EQ(toolpaths.size(), 4u);
    EXPECT_EQ(theToolpathManager.GetToolpath(0)->GetString(L"EditingDialog", L""), L"uiQuickEngraveDialog");

    // The safe gap from 5 to 10 in the job position form, then Toolpaths > Recalculate all: every
    // toolpath now rises to 10, and the message names all four.
    road.Choose(ToolpathPosForm::CommandId);
    position = dynamic_cast<ToolpathPosFormWindow*>(toolbox->GetForm());
    ASSERT_TRUE(position) << "no job position form";
    road.Type(position, kSafeGap, "10");
    road.Click(position, kOk);
    EXPECT_FALSE(toolbox->HasForm());
    ASSERT_EQ(road.Boxes().size(), 1u) << "no word that the toolpaths no longer follow the job";
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(HighestZ(*theToolpathManager.GetToolpath(i)), 5, 1e-9) << utWideToUtf8(toolpaths[i]);
    road.Choose(kCmdRecalculateAll);
    ASSERT_TRUE(road.WaitUntil([] { return !IsAppWorking(); }));
    EXPECT_EQ(ToolpathNames(), toolpaths);
    for (int i = 0; i < theToolpathManager.GetCount(); ++i)
        EXPECT_NEAR(HighestZ(*theToolpathManager.GetToolpath(i)), 10, 1e-9) << utWideToUtf8(toolpaths[i]);
    ASSERT_EQ(road.Boxes().size(), 2u);
    const std::wstring said = road.Boxes().back().text;
    for (const std::wstring& name : toolpaths)
        EXPECT_NE(said.find(name), std::wstring::npos) << utWideToUtf8(said);
    road.Screenshot("engrave_3_recalculated.png");

    // Saved, closed and opened: the same four toolpaths, the streams written again as they were,
    // and each toolpath reopens in its own form.
    const fs::path saved = work / "plate.tsk";
    road.AnswerFileChooser(saved);
    road.Choose(MainFrame::CmdSaveAs);
    ASSERT_TRUE(fs::is_regular_file(saved));
    road.Choose(MainFrame::CmdClose);
    EXPECT_EQ(road.Doc(), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    road.AnswerFileChooser(saved);
    road.Choose(MainFrame::CmdOpen);
    ASSERT_TRUE(road.Doc()) << "the job did not open";
    EXPECT_EQ(ToolpathNames(), toolpaths);
    const fs::path again = work / "plate_again.tsk";
    road.AnswerFileChooser(again);
    road.Choose(MainFrame::CmdSaveAs);
    ExpectSameStreams(saved, again);

    const std::vector<std::function<bool(wxWindow*)>> forms = {
        [](wxWindow* w) { return dynamic_cast<uiQuickEngraveDialogWindow*>(w) != nullptr; },
        [](wxWindow* w) { return dynamic_cast<uiProfileMachineFormWindow*>(w) != nullptr; },
        [](wxWindow* w) { return dynamic_cast<uiPocketMachineFormWindow*>(w) != nullptr; },
        [](wxWindow* w) { return dynamic_cast<uiDrillFormWindow*>(w) != nullptr; },
    };
    const int depthFields[] = {uiQuickEngraveDialog::IdCutDepth, kCutDepth, uiPocketMachineForm::IdCutDepth,
                               uiDrillForm::IdCutDepth};
    const char* depths[] = {"1.0", "6.0", "3.0", "10.0"};
    for (int i = 0; i < 4; ++i) {
        road.ClickToolpathRow(i);
        road.Choose(MainFrame::CmdEditToolpath);
        ASSERT_TRUE(toolbox->HasForm()) << utWideToUtf8(toolpaths[i]) << " opened no form";
        wxWindow* form = toolbox->GetForm();
        EXPECT_TRUE(forms[i](form)) << utWideToUtf8(toolpaths[i]) << " opened in another form";
        auto* field = dynamic_cast<wxTextCtrl*>(form->FindWindow(depthFields[i]));
        ASSERT_TRUE(field) << "no depth field in the form of " << utWideToUtf8(toolpaths[i]);
        EXPECT_EQ(field->GetValue(), depths[i]) << utWideToUtf8(toolpaths[i]);
        if (i == 0)
            road.Screenshot("engrave_4_quick_engrave_reopened.png");
        road.Click(form, kClose);
        EXPECT_FALSE(toolbox->HasForm());
    }
    EXPECT_EQ(road.Boxes().size(), 2u);
}

namespace {
// A black logo on white at 50 dots an inch (half a millimetre a pixel): a ring round its hole and a
// bar beside it. Rows of the file count from the top.
constexpr int kLogoWidth = 300, kLogoHeight = 200, kLogoDpi = 50;
constexpr double kRingX = 100, kRingY = 100, kRingOuter = 70, kRingInner = 30;

bool LogoInk(int column, int row)
{
    const double d = std::hypot(column + 0.5 - kRingX, row + 0.5 - kRingY);
    return (d <= kRingOuter && d >= kRingInner) || (column >= 200 && column < 260 && row >= 40 && row < 160);
}

// Keys pressed by a process of its own while the program waits in a dialog or a menu: the window
// of that name is found and activated first when a name is given.
long PressKeys(const std::string& window, const std::vector<std::string>& keys)
{
    std::string script = "sleep 0.8; ";
    if (!window.empty())
        script += "w=$(timeout 30 xdotool search --sync --onlyvisible --name '^" + window +
                  "$' | head -n 1); [ -n \"$w\" ] && timeout 5 xdotool windowactivate --sync $w; sleep 0.5; ";
    for (const std::string& key : keys)
        script += "timeout 5 xdotool key --clearmodifiers " + key + "; sleep 0.3; ";
    const char* const argv[] = {"sh", "-c", script.c_str(), nullptr};
    return wxExecute(argv, wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER);
}

std::vector<vcCadContour*> LayerContours(BramlexCadDoc& doc, const wchar_t* layer)
{
    std::vector<vcCadContour*> contours;
    for (vcCadObject* object : LayerObjects(doc, layer))
        if (auto* contour = dynamic_cast<vcCadContour*>(object))
            contours.push_back(contour);
    return contours;
}

// The G-code without its "(Toolpath NAME)" comment lines.
std::string WithoutToolpathNames(const std::string& text)
{
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find("(Toolpath ") == std::string::npos)
            out += line + "\n";
    return out;
}
}  // namespace

TEST_F(FirstJob, APictureTracedIntoALayerPocketedAroundItsHoleAndTheToolpathDuplicated)
{
    GuiWindowManager manager;
    SetUpNewJob(road, "300", "200", "trace_1_job_setup.png");
    BramlexCadDoc* doc = road.Doc();
    ASSERT_TRUE(doc);

    // The logo placed from File > Import picture (selected when it comes in).
    wxImage logo(kLogoWidth, kLogoHeight);
    logo.SetRGB(wxRect(0, 0, kLogoWidth, kLogoHeight), 255, 255, 255);
    int left = kLogoWidth, right = -1, top = kLogoHeight, bottom = -1;
    for (int row = 0; row < kLogoHeight; ++row)
        for (int column = 0; column < kLogoWidth; ++column)
            if (LogoInk(column, row)) {
                logo.SetRGB(column, row, 0, 0, 0);
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
    logo.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    logo.SetOption(wxIMAGE_OPTION_RESOLUTIONX, kLogoDpi);
    logo.SetOption(wxIMAGE_OPTION_RESOLUTIONY, kLogoDpi);
    const fs::path picturePath = work / "logo.png";
    ASSERT_TRUE(logo.SaveFile(wxString(utWidePath(picturePath)), wxBITMAP_TYPE_PNG));
    road.AnswerFileChooser(picturePath);
    road.Choose(cmd::ImportPicture);
    vcCadBitmap* picture = nullptr;
    ASSERT_TRUE(road.WaitUntil([&] {
        picture = vcSelectedPicture(&doc->GetSelectionList());
        return picture != nullptr;
    })) << "the picture was not placed and selected";
    const geBox2 frame = picture->GetFrame()->GetBounds();
    const double pixel = 25.4 / kLogoDpi;
    ASSERT_NEAR(frame.GetWidth(), kLogoWidth * pixel, 1e-9);

    // The picture's menu offers the trace; Draw > Trace picture opens the form, and Return
    // (Apply, the form's default button) traces it.
    doc->ActivateSelectTool(false, false);
    auto* selectTool = dynamic_cast<vcSelectTool*>(doc->GetCurrentTool());
    ASSERT_TRUE(selectTool);
    const vcContextMenu menu = selectTool->BuildContextMenu(&road.View()->GetView(), frame.GetCentre());
    EXPECT_EQ(std::count(menu.removed.begin(), menu.removed.end(), cmd::TracePicture), 0);
    const int layersBefore = doc->GetLayers().GetLayerCount();
    vcCadLayer* const currentBefore = doc->GetLayers().PeekActiveLayer();
    ASSERT_TRUE(currentBefore);
    {
        ModalWatchdog watchdog;
        watchdog.StartOnce(60000);
        const long keys = PressKeys("Trace Picture", {"Return"});
        ASSERT_GT(keys, 0);
        road.Choose(cmd::TracePicture);
        ASSERT_TRUE(road.WaitUntil([&] { return watchdog.fired || doc->GetLayers().FindLayerByName(L"logo"); }));
        if (wxProcess::Exists(static_cast<int>(keys)))
            wxKill(keys, wxSIGKILL, nullptr, wxKILL_CHILDREN);
        ASSERT_FALSE(watchdog.fired) << "the trace form did not take Return within 60 s";
        EXPECT_EQ(watchdog.shown, 1);
    }
    road.Screenshot("trace_2_traced.png");
    ASSERT_EQ(doc->GetLayers().GetLayerCount(), layersBefore + 1);
    std::vector<vcCadContour*> traced = LayerContours(*doc, L"logo");
    ASSERT_EQ(traced.size(), 3u) << "the ring, its hole and the bar";
    // The outlines are seen over the picture: they are the selection. What is drawn next goes to
    // the layer that was current before.
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 3);
    for (vcCadContour* contour : traced)
        EXPECT_TRUE(doc->GetSelectionList().Contains(contour));
    EXPECT_EQ(doc->GetLayers().PeekActiveLayer(), currentBefore);
    // The vectors cover the dark pixels: their extents within a pixel of the dark area's.
    geBox2 extents;
    for (vcCadContour* contour : traced) {
        EXPECT_TRUE(contour->IsClosed());
        extents.AddBox(contour->GetBounds());
    }
    EXPECT_NEAR(extents.minX, frame.minX + left * pixel, pixel);
    EXPECT_NEAR(extents.maxX, frame.minX + (right + 1) * pixel, pixel);
    EXPECT_NEAR(extents.maxY, frame.maxY - top * pixel, pixel);
    EXPECT_NEAR(extents.minY, frame.maxY - (bottom + 1) * pixel, pixel);

    // Edit > Undo takes the layer and its vectors away in one step; Redo brings them back.
    road.Choose(cmd::Undo);
    EXPECT_EQ(doc->GetLayers().GetLayerCount(), layersBefore);
    EXPECT_FALSE(doc->GetLayers().FindLayerByName(L"logo"));
    road.Choose(cmd::Redo);
    ASSERT_EQ(LayerContours(*doc, L"logo").size(), 3u);
    traced = LayerContours(*doc, L"logo");

    // A pocket on the ring (its outline and its hole) with the 6 mm end mill, 3 deep.
    const gePoint2 ring(frame.minX + kRingX * pixel, frame.maxY - kRingY * pixel);
    doc->GetSelectionList().Clear();
    for (vcCadContour* contour : traced)
        if (contour->GetBounds().Contains(ring))
            doc->GetSelectionList().Add(contour, true, false);
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 2);
    ASSERT_NO_FATAL_FAILURE(PocketWithEndMill6(road, 1));
    mcToolpath* cut = theToolpathManager.GetToolpath(0);
    ASSERT_TRUE(cut);
    // The tool cuts the ring's floor and never enters the hole: every floor move keeps the tool's
    // edge outside the island (the traced hole lies within a pixel of the drawn one).
    const std::vector<cut_check::Piece> floor = cut_check::FloorPieces(cut_check::Pieces(*cut));
    ASSERT_FALSE(floor.empty());
    double nearest = 1e9, middle = 1e9;
    const double midRadius = (kRingInner + kRingOuter) / 2 * pixel;
    for (const cut_check::Piece& piece : floor)
        for (int k = 0; k <= 20; ++k) {
            const gePoint2 at = piece.At(k / 20.0);
            const double d = std::hypot(at.x - ring.x, at.y - ring.y);
            nearest = std::min(nearest, d);
            middle = std::min(middle, std::fabs(d - midRadius));
        }
    EXPECT_GE(nearest, kRingInner * pixel + 3 - pixel) << "the tool went into the hole";
    EXPECT_LT(middle, 3) << "the ring's floor was not cut";

    // The toolpath list's menu duplicates the toolpath under a new name; it writes the same G-code.
    road.ClickToolpathRow(0);
    auto* list = dynamic_cast<CToolpathListDialog*>(road.Frame()->GetToolpathList());
    ASSERT_TRUE(list && list->GetList());
    utLVRect rect;
    ASSERT_TRUE(list->GetList()->GetItemRect(0, rect, LVIR_LABEL));
    {
        // The menu shown at the right click holds the keys; Up comes to its last item.
        const long keys = PressKeys("", {"Up", "Return"});
        ASSERT_GT(keys, 0);
        wxWindow* rows = list->GetList()->GetRowsWindow();
        wxMouseEvent down(wxEVT_RIGHT_DOWN);
        down.SetEventObject(rows);
        down.SetPosition(wxPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        down.SetRightDown(true);
        rows->GetEventHandler()->ProcessEvent(down);
        road.WaitUntil([] { return theToolpathManager.GetCount() == 2; }, std::chrono::seconds(30));
        if (wxProcess::Exists(static_cast<int>(keys)))
            wxKill(keys, wxSIGKILL, nullptr, wxKILL_CHILDREN);
    }
    ASSERT_EQ(theToolpathManager.GetCount(), 2) << "the menu did not duplicate the toolpath";
    const std::wstring original = theToolpathManager.GetToolpath(0)->GetName();
    const std::wstring copy = theToolpathManager.GetToolpath(1)->GetName();
    EXPECT_NE(copy, original);
    ASSERT_TRUE(headless_road::UsePost(utFsPath(utGetPostProcessorFolder()), L"G-code RS274-NGC arcs (mm) (*.ngc)"));
    // Written under one file name, which the first comment line carries.
    fs::create_directories(work / "original");
    fs::create_directories(work / "copy");
    const std::string first = headless_road::SaveGCode(0, work / "original" / "pocket.ngc");
    const std::string second = headless_road::SaveGCode(1, work / "copy" / "pocket.ngc");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(WithoutToolpathNames(first), WithoutToolpathNames(second));
    road.Screenshot("trace_3_duplicated.png");
}
