// The simulation form without its window: the material list, the stream, what a toolpath cuts into
// the block and its mask, and the run of one toolpath in steps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/rlfDrawableRelief.h"
#include "document/tests/EditFixture.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dRecordingRenderer.h"
#include "geometry/b3dRecordingView.h"
#include "geometry/b3dTextureImage.h"
#include "geometry/mcSequencingData.h"
#include "operations/ProfileBuilder.h"
#include "operations/uiToolpathListModel.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcLeadData.h"
#include "toolpath/mcProfileParameterData.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcSimulationState.h"
#include "toolpath/mcTabsData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathDepthData.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utFilePaths.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/tests/utTempFolder.h"
#include "util/utByteGrid.h"
#include "util/utProfile.h"
#include "view3d/CSimulationForm.h"
#include "view3d/CSimulationFormShell.h"

namespace CSimulationFormRun_test {

namespace {
namespace fs = std::filesystem;

// The application as the form sees it: the test's view, and a pump that runs the test's hook.
class TestShell : public CSimulationFormShell {
public:
    explicit TestShell(b3dGraphicsView* view) : m_view(view) {}
    b3dGraphicsView* Get3dView(bool) override { return m_view; }
    bool IsActiveView3d() override { return true; }
    void EnableToolpathToolbox(bool enable) override { enables.push_back(enable); }
    bool PumpMessages() override
    {
        ++pumps;
        if (onPump)
            onPump();
        return !quitting;
    }
    void CloseForm() override { ++closes; }
    void Beep(int, int) override { ++beeps; }

    b3dGraphicsView* m_view;
    std::vector<bool> enables;
    int pumps = 0;
    int closes = 0;
    int beeps = 0;
    std::function<void()> onPump;
    bool quitting = false;
};

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::vector<uint8_t> Store()
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CSimulationForm::Serialize(ar);
    ar.Close();
    return file.Data();
}

void Load(const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CSimulationForm::Serialize(ar);
}

vdContour* Rectangle(double x0, double y0, double w, double h)
{
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(x0, y0);
    c->LineTo(x0 + w, y0);
    c->LineTo(x0 + w, y0 + h);
    c->LineTo(x0, y0 + h);
    c->LineTo(x0, y0);
    return c;
}

// Distance of a point outside the rectangle (negative inside).
double Outside(double x, double y, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return -std::min({x - x0, x1 - x, y - y0, y1 - y});
}

class SimulationFormTest : public EditFixture {
protected:
    SimulationFormTest() : shell(&view)
    {
        savedBlock = GetJobMaterialBlock();
        savedSettings = CSimulationForm::Settings();
        CSimulationFormShell::Install(&shell);
        view.SetRenderer(&renderer);
        theDrawableList.SetView(&view);
        view.OnSize(160, 120);
        theToolpathManager.DeleteAll();
        utWriteProfileInt(L"Shading", L"SimulationQuality", 0);
        EXPECT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, 18, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface));
        CSimulationForm::SetMaterialNames({L"Material colour"});
        CSimulationForm::SetMaterialPaths({L""});
        CSimulationForm::Settings() = CSimulationSettings();
        CSimulationForm::Settings().defaultMaterialIndex = 0;
        CSimulationForm::Settings().animateSimulation = false;
        // A form reads its settings back from the stored ones, which earlier tests changed.
        CSimulationForm::SaveSettings();
        mcToolData data;
        data.SetInMM(true);
        data.SetToolDia(6.0);
        data.SetStepdown(2.0);
        data.SetStepover(1.0);
        tool = std::make_unique<mcEndMillTool>(data);
        record.m_type = mcProfileOutside;
        record.m_cutDepth = 6.0;
        record.m_tolerance = 0.0;
        position.m_inMM = true;
        position.m_safeZGap = 6.0;
        sequencing.SetDefaultOptions(0);
    }
    ~SimulationFormTest() override
    {
        CSimulationForm::FreeRun();
        theToolpathManager.DeleteAll();
        CSimulationForm::FreeTextures();
        doc.reset();
        theDrawableList.SetView(nullptr);
        CSimulationFormShell::Install(nullptr);
        CSimulationForm::Settings() = savedSettings;
        CSimulationForm::SetMaterialNames({L"Material colour"});
        CSimulationForm::SetMaterialPaths({});
        GetJobMaterialBlock() = savedBlock;
    }
    // A profile of the selected outline; the toolpath is the manager's.
    // made again: the id of a toolpath the new one replaces.
    mcToolpath* Profile(std::vector<vdContour*> outlines, double depth, UUID madeAgain = UUID{})
    {
        doc->DeselectAll();
        for (vdContour* outline : outlines)
            Add(outline, true);
        record.m_cutDepth = depth;
        record.m_toolpathId = madeAgain;
        const ProfileBuildSettings settings{.records = {record, tabs, ramping, leads, sequencing, depths},
                                            .position = position,
                                            .filter = &filter};
        return BuildProfileToolpath(*doc, uiQuietPresenter(), settings, tool.get(), nullptr, false);
    }
    rlfDrawableRelief* Block()
    {
        if (!doc->HasSimulation()) {
            EXPECT_TRUE(doc->SimulateToolpath());
        }
        return doc->GetModelManager()->GetSimulationRelief();
    }
    CSimulationForm::Values Values() const { return form ? form->ToControls() : CSimulationForm::Values(); }

    b3dRecordingRenderer renderer;
    b3dRecordingView view{&theDrawableList};
    TestShell shell;
    mcMaterialBlock savedBlock;
    CSimulationSettings savedSettings;
    std::unique_ptr<mcTool> tool;
    mcProfileParameterData record;
    mcTabsData tabs;
    mcRampingData ramping;
    mcLeadData leads;
    mcSequencingData sequencing;
    mcToolpathPosData position;
    mcToolpathDepthData depths;
    vcGeometryFilter filter;
    std::unique_ptr<CSimulationForm> form;
};
}  // namespace

TEST(CSimulationFormMaterials, TheListFollowsTheTextureFolder)
{
    utScopedStrings strings({{138, L"Material colour"}, {791, L"Too few pictures in %ls"}});
    utScopedMessageResponder boxes;
    utTempFolder tmp;
    const fs::path root = tmp.Path() / "BitmapTextures";
    Touch(root / "plain.jpg");
    Touch(root / "x.png");
    Touch(root / "01_Wood" / "oak.JPG");
    Touch(root / "01_Wood" / "Ash.jpg");
    utWriteProfileInt(L"Shading", L"DefaultMaterialIndex", 2);
    ASSERT_TRUE(CSimulationForm::LoadTextures(utWidePath(root)));
    EXPECT_EQ(CSimulationForm::GetMaterialNames(),
              (std::vector<std::wstring>{L"Material colour", L"plain", L"Wood", L"   Ash", L"   oak"}));
    // Entry 2 is the header: its first picture is chosen.
    EXPECT_EQ(CSimulationForm::Settings().defaultMaterialIndex, 3);
    std::wstring path;
    EXPECT_TRUE(CSimulationForm::GetSelectedMaterialTexture(path));
    EXPECT_EQ(utFsPath(path).filename(), "Ash.jpg");

    struct Case {
        int index, resolved;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{4, 4}, Case{5, 3}, Case{-1, 3}, Case{99, 3}})
        EXPECT_EQ(CSimulationForm::ResolveMaterialIndex(c.index), c.resolved) << c.index;

    // Choosing the header in the form chooses the picture under it.
    CSimulationForm form;
    CSimulationForm::Values v = form.ToControls();
    v.material = 2;
    EXPECT_EQ(form.OnMaterialChosen(v), 3);
    v.material = 4;
    EXPECT_EQ(form.OnMaterialChosen(v), 4);

    // A stored name matches whatever the indent; one no longer listed gives way to entry 2's rule.
    CSimulationForm::Settings().defaultMaterialIndex = 4;
    std::vector<uint8_t> bytes = Store();
    CSimulationForm::Settings().defaultMaterialIndex = 0;
    Load(bytes);
    EXPECT_EQ(CSimulationForm::Settings().defaultMaterialIndex, 4);
    const size_t name = 9 * 4;
    bytes[name + 4 + 2 * 3] = 'X';  // "   oak" becomes "   Xak"
    Load(bytes);
    EXPECT_EQ(CSimulationForm::Settings().defaultMaterialIndex, 3);
    EXPECT_TRUE(boxes.Shown().empty());

    // Names with letters beyond ASCII are listed as they are, whatever the program's locale.
    fs::remove_all(root);
    Touch(root / "02_H\xc3\xb6lzer" / "Eiche_\xc3\xa4lt.jpg");
    ASSERT_TRUE(CSimulationForm::LoadTextures(utWidePath(root)));
    EXPECT_EQ(CSimulationForm::GetMaterialNames(),
              (std::vector<std::wstring>{L"Material colour", L"H\u00f6lzer", L"   Eiche_\u00e4lt"}));

    // Only a picture of a kind not listed: the message names the folder; the plain colour serves.
    fs::remove_all(root);
    Touch(root / "x.png");
    EXPECT_FALSE(CSimulationForm::LoadTextures(utWidePath(root)));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Too few pictures in " + utWidePath(root));
    EXPECT_EQ(CSimulationForm::GetMaterialNames().size(), 1u);
    EXPECT_EQ(CSimulationForm::Settings().defaultMaterialIndex, 0);
    CSimulationForm::SetMaterialPaths({});
    CSimulationForm::SetMaterialNames({L"Material colour"});
}

TEST(CSimulationFormMaterials, TheStreamOfTheDefaultsByteForByte)
{
    const CSimulationSettings saved = CSimulationForm::Settings();
    CSimulationForm::Settings() = CSimulationSettings();
    CSimulationForm::Settings().defaultMaterialIndex = 0;
    CSimulationForm::SetIncrementalDisplay(true);
    const std::vector<uint8_t> expected = {0x02, 0, 0, 0, 0xFF, 0xCC, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                           0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFE, 0xFF,
                                           0, 0, 0, 0, 0, 0xFF, 0xCC, 0, 0, 0xFF, 0xCC, 0, 0};
    EXPECT_EQ(Store(), expected);
    CSimulationForm::Settings() = saved;
}

TEST_F(SimulationFormTest, TheOutsideProfileCutsItsSlotAndMarksIt)
{
    mcToolpath* tp = Profile({Rectangle(100, 75, 100, 50)}, 6.0);
    ASSERT_NE(tp, nullptr);
    rlfDrawableRelief* relief = Block();
    ASSERT_NE(relief, nullptr);
    ASSERT_TRUE(CSimulationForm::CreateSimulationTexture());
    form = std::make_unique<CSimulationForm>();
    theToolpathManager.SetCurrentToolpath(0, false);
    form->OnCommand(CSimulationForm::IdSimulateCurrent, Values());

    const utByteGrid& mask = *CSimulationForm::GetCutMask();
    const auto slot = static_cast<uint8_t>(tp->GetSimulationIndex());
    int slotCells = 0, untouched = 0;
    for (int row = 0; row < relief->m_rows; ++row)
        for (int column = 0; column < relief->m_columns; ++column) {
            const double x = relief->m_originX + column * relief->m_cellWidth;
            const double y = relief->m_originY + row * relief->m_cellHeight;
            const double d = Outside(x, y, 100, 75, 200, 125);
            const float h = relief->Height(column, row);
            if (d >= 0.1 && d <= 5.9) {
                ASSERT_NEAR(h, -6.0f, 1e-3) << x << " " << y;
                ASSERT_EQ(mask.At(column, row), slot) << x << " " << y;
                ++slotCells;
            } else if (d < -0.1 || d > 6.1) {
                ASSERT_EQ(h, 0.0f) << x << " " << y;
                ASSERT_EQ(mask.At(column, row), 0) << x << " " << y;
                ++untouched;
            }
        }
    EXPECT_GT(slotCells, 10000);
    EXPECT_GT(untouched, 500000);

    // A new material colour repaints the uncut cells only.
    const b3dTextureImage& texture = *CSimulationForm::GetSimulationTexture();
    auto cellOf = [&](double x, double y) {
        return std::pair<int, int>{static_cast<int>(std::lround((x - relief->m_originX) / relief->m_cellWidth)),
                                   static_cast<int>(std::lround((y - relief->m_originY) / relief->m_cellHeight))};
    };
    const auto [cc, cr] = cellOf(97, 100);   // in the slot
    const auto [uc, ur] = cellOf(150, 100);  // inside the outline
    const uint32_t before = texture.GetImagePixel(cc, cr);
    CSimulationForm::Values v = Values();
    v.materialColour = 0x00FF00;
    form->OnMaterialColourChosen(v);
    EXPECT_EQ(texture.GetImagePixel(uc, ur), 0x00FF00u);
    EXPECT_EQ(texture.GetImagePixel(cc, cr), before);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(SimulationFormTest, ACutOutSquareIsAllThatStays)
{
    ASSERT_NE(Profile({Rectangle(130, 80, 40, 40)}, 18.0), nullptr);
    rlfDrawableRelief* relief = Block();
    ASSERT_TRUE(CSimulationForm::CreateSimulationTexture());
    form = std::make_unique<CSimulationForm>();
    theToolpathManager.SetCurrentToolpath(0, false);
    form->OnCommand(CSimulationForm::IdSimulateCurrent, Values());
    form->OnCommand(CSimulationForm::IdKeepCutFree, Values());
    EXPECT_EQ(relief->GetHeightAt(150, 100), 0.0f);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{10, 10}, {120, 100}, {180, 100}, {290, 190}})
        EXPECT_EQ(relief->GetHeightAt(x, y), cmMeshModel::NoHeight) << x << " " << y;

    // Reset: uncut material again.
    form->OnCommand(CSimulationForm::IdReset, Values());
    EXPECT_EQ(relief->GetHeightAt(10, 10), 0.0f);
    EXPECT_EQ(relief->GetHeightAt(127, 100), 0.0f);
}

TEST_F(SimulationFormTest, TheRunStopsContinuesAndStartsAgain)
{
    mcToolpath* first = Profile({Rectangle(100, 75, 100, 50)}, 6.0);
    // Two squares: two cuts with a rapid between them.
    mcToolpath* second = Profile({Rectangle(20, 20, 30, 30), Rectangle(20, 120, 30, 30)}, 2.0);
    ASSERT_TRUE(first && second);
    Block();
    form = std::make_unique<CSimulationForm>();
    theToolpathManager.SetCurrentToolpath(0, false);

    // Animate, stopped after three moves: the run waits where it stopped and leaves the program
    // free meanwhile (its menus work).
    int pumps = 0;
    shell.onPump = [&] {
        if (++pumps == 3)
            form->Stop();
    };
    form->OnCommand(CSimulationForm::CmdAnimate, Values());
    ASSERT_TRUE(CSimulationForm::HasRun());
    mcSimulationState* state = CSimulationForm::GetRunState();
    EXPECT_EQ(state->toolpath, first);
    EXPECT_EQ(state->status, mcSimulationState::MoreToDo);
    const int moves = state->moveCount;
    EXPECT_GE(moves, 3);
    EXPECT_FALSE(IsAppWorking());
    EXPECT_EQ(shell.enables, std::vector<bool>{true});

    // Animate again goes on from the same move.
    pumps = 0;
    form->OnCommand(CSimulationForm::CmdAnimate, Values());
    ASSERT_EQ(CSimulationForm::GetRunState(), state);
    EXPECT_GT(state->moveCount, moves);

    // Another current toolpath: the run starts again from its first move.
    theToolpathManager.SetCurrentToolpath(1, false);
    pumps = 0;
    form->OnCommand(CSimulationForm::CmdAnimate, Values());
    ASSERT_TRUE(CSimulationForm::HasRun());
    EXPECT_EQ(CSimulationForm::GetRunState()->toolpath, second);
    EXPECT_LE(CSimulationForm::GetRunState()->moveCount, 4);

    // Next move and step go on with the run they have: step to the rapid before the second square,
    // next move one move at a time until the last ends the run.
    theToolpathManager.SetCurrentToolpath(0, false);
    form->OnCommand(CSimulationForm::CmdStep, Values());
    ASSERT_TRUE(CSimulationForm::HasRun());
    EXPECT_EQ(CSimulationForm::GetRunState()->toolpath, second);
    EXPECT_LT(CSimulationForm::GetRunState()->lastPosition[1], 60.0f);
    const int stepped = CSimulationForm::GetRunState()->moveCount;
    form->OnCommand(CSimulationForm::CmdNextMove, Values());
    ASSERT_TRUE(CSimulationForm::HasRun());
    EXPECT_GT(CSimulationForm::GetRunState()->moveCount, stepped);
    int steps = 0;
    while (CSimulationForm::HasRun() && ++steps < 10000)
        form->OnCommand(CSimulationForm::CmdNextMove, Values());
    EXPECT_FALSE(CSimulationForm::HasRun());
    EXPECT_GT(steps, 5);
    EXPECT_FALSE(IsAppWorking());
    form->OnCommand(CSimulationForm::CmdNextMove, Values());
    ASSERT_TRUE(CSimulationForm::HasRun());
    EXPECT_EQ(CSimulationForm::GetRunState()->toolpath, first);
    EXPECT_LE(CSimulationForm::GetRunState()->moveCount, 3);

    // A quit asked for while the animation lets the messages run ends the run: nothing keeps
    // the program working when the quit comes again.
    pumps = 0;
    shell.onPump = [&] { shell.quitting = ++pumps == 2; };
    form->OnCommand(CSimulationForm::CmdAnimate, Values());
    EXPECT_EQ(pumps, 2);
    EXPECT_FALSE(CSimulationForm::IsRunning());
    EXPECT_FALSE(CSimulationForm::HasRun());
    EXPECT_FALSE(IsAppWorking());
    shell.quitting = false;
    shell.onPump = nullptr;
    form->OnCommand(CSimulationForm::CmdNextMove, Values());
    ASSERT_TRUE(CSimulationForm::HasRun());

    // Cancel ends a run that is not animating and keeps the form; then it closes the form.
    form->OnCommand(CSimulationForm::IdClose, Values());
    EXPECT_FALSE(CSimulationForm::HasRun());
    EXPECT_EQ(shell.closes, 0);
    form->OnCommand(CSimulationForm::IdClose, Values());
    EXPECT_EQ(shell.closes, 1);
}

// A run paused by a step holds nothing: the program is free between steps, Stop and Close end the
// paused run, and a paused run whose toolpath goes, is made again, or whose block is replaced ends.
TEST_F(SimulationFormTest, APausedRunLeavesTheProgramFreeAndEndsWhenStoppedOrItsToolpathGoes)
{
    mcToolpath* squares = Profile({Rectangle(20, 20, 30, 30), Rectangle(20, 120, 30, 30)}, 2.0);
    ASSERT_TRUE(squares);
    Block();
    form = std::make_unique<CSimulationForm>();
    theToolpathManager.SetCurrentToolpath(0, false);
    const auto paused = [&](int command) {
        form->OnCommand(command, Values());
        return CSimulationForm::HasRun() && !CSimulationForm::IsRunning() && !IsAppWorking();
    };
    const struct {
        const char* what;
        std::function<void()> end;
    } ends[] = {
        {"Stop", [&] { form->OnCommand(CSimulationForm::CmdStop, Values()); }},
        {"Close", [&] { form->OnCommand(CSimulationForm::IdClose, Values()); }},
        {"the block replaced", [] { CSimulationForm::FreeTextures(); }},
    };
    for (int step : {int(CSimulationForm::CmdStep), int(CSimulationForm::CmdNextMove)})
        for (const auto& e : ends) {
            SCOPED_TRACE(testing::Message() << step << " then " << e.what);
            ASSERT_TRUE(paused(step));
            e.end();
            EXPECT_FALSE(CSimulationForm::HasRun());
            EXPECT_FALSE(IsAppWorking());
        }
    // Stop stops a moving run and leaves it waiting; a second Stop ends it.
    int pumps = 0;
    shell.onPump = [&] {
        if (++pumps == 2)
            form->Stop();
    };
    ASSERT_TRUE(paused(CSimulationForm::CmdAnimate));
    form->Stop();
    EXPECT_FALSE(CSimulationForm::HasRun());
    shell.onPump = nullptr;

    // The paused run's toolpath made again (the old one is gone), then deleted.
    ASSERT_TRUE(paused(CSimulationForm::CmdStep));
    mcToolpath* again = Profile({Rectangle(20, 20, 30, 30), Rectangle(20, 120, 30, 30)}, 2.0, squares->GetUUID());
    ASSERT_TRUE(again);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_FALSE(CSimulationForm::HasRun());
    theToolpathManager.SetCurrentToolpath(0, false);
    ASSERT_TRUE(paused(CSimulationForm::CmdStep));
    theToolpathManager.DeleteToolpathAt(0);
    EXPECT_FALSE(CSimulationForm::HasRun());
    EXPECT_FALSE(IsAppWorking());
}

TEST_F(SimulationFormTest, PreviewsLeaveEachToolpathShownOrHiddenAsTheUserTickedIt)
{
    ASSERT_NE(Profile({Rectangle(100, 75, 100, 50)}, 2.0), nullptr);
    ASSERT_NE(Profile({Rectangle(100, 75, 40, 20)}, 1.0), nullptr);
    rlfDrawableRelief* relief = Block();
    form = std::make_unique<CSimulationForm>();
    theToolpathManager.SetToolpathVisible(1, false, false);
    theToolpathManager.SetCurrentToolpath(0, false);
    for (int command : {CSimulationForm::IdSimulateCurrent, CSimulationForm::IdSimulateAll,
                        CSimulationForm::IdSimulateVisible}) {
        form->OnCommand(command, Values());
        EXPECT_TRUE(theToolpathManager.GetToolpath(0)->IsShown()) << command;
        EXPECT_FALSE(theToolpathManager.GetToolpath(1)->IsShown()) << command;
        EXPECT_EQ(theToolpathManager.CountVisibleToolpaths(), 1) << command;
    }
    EXPECT_NEAR(relief->GetHeightAt(97, 100), -2.0f, 1e-3);  // the previews did cut
}

TEST_F(SimulationFormTest, VisibleToolpathsAndTheFillModes)
{
    utScopedStrings strings({{823, L"No visible toolpaths"}});
    ASSERT_NE(Profile({Rectangle(100, 75, 100, 50)}, 2.0), nullptr);
    rlfDrawableRelief* relief = Block();
    form = std::make_unique<CSimulationForm>();
    theToolpathManager.SetAllVisible(false, false, -1);
    form->OnCommand(CSimulationForm::IdSimulateVisible, Values());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"No visible toolpaths");
    EXPECT_EQ(relief->GetHeightAt(97, 100), 0.0f);

    // A shown toolpath is cut.
    theToolpathManager.SetAllVisible(true, false, -1);
    form->OnCommand(CSimulationForm::IdSimulateVisible, Values());
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NEAR(relief->GetHeightAt(97, 100), -2.0f, 1e-3);

    // Each fill-mode button keeps its mode and enables its own picker only.
    CSimulationForm::Values v = Values();
    for (int mode : {1, 2, 0}) {
        v.fillRadio = mode;
        form->OnFillModeClicked(v);
        EXPECT_EQ(CSimulationForm::Settings().fillMode, mode);
        const CSimulationForm::Rules rules = form->GetRules();
        EXPECT_EQ(rules.inlayPicker, mode == 1) << mode;
        EXPECT_EQ(rules.toolpathPicker, mode == 2) << mode;
        EXPECT_TRUE(rules.materialPicker);
    }
}

TEST_F(SimulationFormTest, ColouringByToolpathPaintsTheCellsEachToolpathCutInItsColour)
{
    mcToolpath* first = Profile({Rectangle(100, 75, 100, 50)}, 6.0);
    mcToolpath* second = Profile({Rectangle(20, 20, 40, 40)}, 3.0);
    ASSERT_TRUE(first && second);
    rlfDrawableRelief* relief = Block();
    ASSERT_TRUE(CSimulationForm::CreateSimulationTexture());
    form = std::make_unique<CSimulationForm>();
    const b3dTextureImage& texture = *CSimulationForm::GetSimulationTexture();
    auto pixel = [&](double x, double y) {
        return texture.GetImagePixel(static_cast<int>(std::lround((x - relief->m_originX) / relief->m_cellWidth)),
                                     static_cast<int>(std::lround((y - relief->m_originY) / relief->m_cellHeight)));
    };
    const uint32_t material = CSimulationForm::Settings().materialColour;
    CSimulationForm::Values v = Values();
    v.fillRadio = 2;
    form->OnFillModeClicked(v);

    // The picker gives the current toolpath its own colour; its cut shows it, the rest the material.
    theToolpathManager.SetCurrentToolpath(theToolpathManager.GetToolpathIndex(first->GetUUID()), false);
    v.toolpathColour = 0x0000FF;
    form->OnToolpathColourChosen(v);
    EXPECT_TRUE(first->UsesOwnColour());
    EXPECT_EQ(first->GetColour(), 0x0000FFu);
    EXPECT_FALSE(second->UsesOwnColour());
    form->OnCommand(CSimulationForm::IdSimulateAll, Values());
    ASSERT_NEAR(relief->GetHeightAt(97, 100), -6.0f, 1e-3);
    EXPECT_EQ(pixel(97, 100), 0x0000FFu);   // the first toolpath's slot
    EXPECT_EQ(pixel(150, 100), material);   // inside its outline, uncut
    EXPECT_EQ(pixel(18, 40), material);     // the second's slot: no colour of its own
    EXPECT_TRUE(doc->IsModified());

    // "All" gives every toolpath the colour, and their cut cells take it at once.
    v.toolpathColour = 0x00FF00;
    form->OnToolpathColourToAll(v);
    EXPECT_TRUE(second->UsesOwnColour());
    EXPECT_EQ(pixel(97, 100), 0x00FF00u);
    EXPECT_EQ(pixel(18, 40), 0x00FF00u);
    EXPECT_EQ(pixel(150, 100), material);

    // Back to the material: the cut cells show it again.
    v.fillRadio = 0;
    form->OnFillModeClicked(v);
    EXPECT_EQ(pixel(97, 100), material);
    EXPECT_EQ(pixel(18, 40), material);
}

}  // namespace CSimulationFormRun_test
