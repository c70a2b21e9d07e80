// A user's first job, start to finish, through the program's own windows: the program starts
// with a fresh home, a new job is set up in its form, a door sign drawn in another CAD program is
// imported, the job is saved, closed and opened again. Screenshots of the steps go to
// build/screenshots/road_*.png (the README's "Your first job" shows them); the times a person
// waits are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "app/tests/RoadDriver.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadViewWindow.h"
#include "forms/SheetForm.h"
#include "forms/SheetFormDialog.h"
#include "platform/COleStreamFile.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTempFolder.h"
#include "util/utAppDataFolder.h"
#include "util/utSSFile.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The job setup form's controls.
constexpr int kOk = 1, kWidth = 1073, kHeight = 1074, kThickness = 1050, kMillimetres = 1086;
constexpr int kZOnSurface = 1048, kDatumBottomLeft = 1090;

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
    if (!file.Open(path.wstring()))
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
}  // namespace

TEST(FirstJob, FromADrawingToAJobFileThroughTheProgramsWindows)
{
    utTempFolder home;
    const fs::path work = home.Path() / "work";
    fs::create_directories(work);
    RoadDriver road;

    // 1. The program starts for the first time: its data folder is made and seeded, the starter
    // tool database and the shipped post-processors are copied in.
    ASSERT_TRUE(road.Start(home.Path())) << "the start-up ended";
    MainFrame* frame = road.Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsStartupLayout());
    EXPECT_TRUE(utAppDataFolderExists());
    EXPECT_TRUE(fs::is_regular_file(fs::path(utGetToolDatabaseFolder()) / "tools.tool_db"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(utGetPostProcessorFolder()) / "GCode_RS274_Arcs_mm.pp"));
    EXPECT_EQ(fs::path(utGetAppDataFolder()).string().rfind(home.Path().string(), 0), 0u);

    // 2. File > New: the job setup form in the start-up pane; 600 x 400 x 18 mm, Z zero on the
    // surface, datum bottom left; OK.
    road.Choose(MainFrame::CmdNew);
    auto* setup = dynamic_cast<SheetFormDialog*>(frame->GetStartupToolbox()->GetForm());
    ASSERT_TRUE(setup) << "no job setup form";
    road.Click(setup, kMillimetres);
    road.Type(setup, kWidth, "600");
    road.Type(setup, kHeight, "400");
    road.Type(setup, kThickness, "18");
    road.Click(setup, kZOnSurface);
    road.Click(setup, kDatumBottomLeft);
    road.Screenshot("road_2_job_setup.png");
    road.Click(setup, kOk);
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

    // 4. What each operation cuts is picked in the 2D view: a click on the empty board drops the
    // imported selection, a click on the outline picks it, a click and Shift-clicks the holes.
    road.ClickDrawing({25, 25});
    EXPECT_EQ(road.Doc()->GetSelectionList().GetCount(), 0);
    road.ClickDrawing({300, 50});
    EXPECT_EQ(SelectedLayers(*road.Doc()), std::vector<std::wstring>{L"Outline"});
    road.ClickDrawing({83, 80});
    for (const gePoint2 at : {gePoint2(523, 80), gePoint2(523, 320), gePoint2(83, 320)})
        road.ClickDrawing(at, true);
    EXPECT_EQ(SelectedLayers(*road.Doc()), std::vector<std::wstring>(4, L"Holes"));
    road.ClickDrawing({120, 200});
    road.ClickDrawing(gePoint2(LayerBounds(*road.Doc(), L"Letter")[1].minX, 200), true);
    EXPECT_EQ(SelectedLayers(*road.Doc()), std::vector<std::wstring>(2, L"Letter"));

    // 5. File > Save As, File > Close, File > Open: the drawing and the job come back, and saving
    // again writes the same streams.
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

    const fs::path again = work / "door_sign_again.tsk";
    road.AnswerFileChooser(again);
    road.Choose(MainFrame::CmdSaveAs);
    const auto first = ReadStreams(saved), second = ReadStreams(again);
    EXPECT_EQ(first.size(), std::size(kJobStreams));
    for (const auto& [name, bytes] : first) {
        // The preview is a picture of the view as it is when saving, written raw, not an archive.
        if (name == L"PreviewData/Preview2D_GIF")
            continue;
        ASSERT_TRUE(second.count(name)) << std::string(name.begin(), name.end());
        EXPECT_TRUE(second.at(name) == bytes) << std::string(name.begin(), name.end()) << " differs";
    }
    EXPECT_TRUE(road.Boxes().empty());
}
