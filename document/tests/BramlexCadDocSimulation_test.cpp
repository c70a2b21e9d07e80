/*
 * Checks four things the document does with reliefs and toolpaths: sizing the simulation grid from
 * the job's material, passing that grid to the model manager, turning relief heights into
 * pictures, and drawing an outline from a toolpath's moves. The grid tests read the shared job
 * material block and a profile setting, so the fixture puts both back afterwards. The manager is
 * used twice, first the document's own and then a recording one set through the link, which shows
 * the numbers that are passed. The picture tests need no job, since they call static functions on
 * small hand-made meshes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmMeshModel.h"
#include "components/rlfDrawableRelief.h"
#include "document/tests/EditFixture.h"
#include "drawing/vcCadToolpathOutline.h"
#include "components/vcModelManagerLink.h"
#include "geometry/geBox3.h"
#include "geometry/veEntityGroup.h"
#include "tools/mcVBitTool.h"
#include "tools/tests/mcToolTestKit.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "util/utImage.h"
#include "util/utProfile.h"

namespace {
// A model manager that keeps the simulation requests it was given.
class SimulationManager : public vcModelManagerLink {
public:
    cmModelTree* GetModelTree() override { return nullptr; }
    bool UpdateCompositeModel(bool, bool) override { return true; }
    cmPreviewPicture* GetActiveComponentBitmap() override { return nullptr; }
    // The request is stored before the answer is given, so a refused one is recorded too. The
    // counts are widened to double to fit one row, in argument order: 0 and 1 are the counts, 2
    // and 3 the size, 4 to 6 the position.
    bool CreateSimulation(int c, int r, double w, double h, double x, double y, double z) override
    {
        requests.push_back({static_cast<double>(c), static_cast<double>(r), w, h, x, y, z});
        // A refusal also clears an earlier success, so HasSimulation reports the outcome of the
        // latest request.
        has = succeed;
        return succeed;
    }
    bool HasSimulation() const override { return has; }
    void ResetSimulation() override { has = false; }
    std::vector<std::vector<double>> requests;
    bool succeed = true;
    bool has = false;
};

// The job material block and the profile setting outlive the document. The block is saved before
// each test and put back after it, and the quality returns to 0, so that no test sees the job of
// the one before.
class SimulationDocTest : public EditFixture {
protected:
    SimulationDocTest() { saved = GetJobMaterialBlock(); }
    ~SimulationDocTest() override
    {
        GetJobMaterialBlock() = saved;
        utWriteProfileInt(L"Shading", L"SimulationQuality", 0);
    }
    // A failed assertion here leaves only this helper; the calling test goes on.
    void Job(double w, double h)
    {
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, w, h, 20, 0, gePoint2(0, 0), 0));
    }
    mcMaterialBlock saved;
};

// Cells are one unit square, because the size equals the counts. The heights go row by row and
// must number columns times rows.
std::unique_ptr<cmMeshModel> Model(int columns, int rows, const std::vector<float>& heights)
{
    auto model = std::make_unique<cmMeshModel>();
    EXPECT_TRUE(model->Initialise(columns, rows, static_cast<float>(columns), static_cast<float>(rows)));
    model->m_heights = heights;
    // The heights were written straight into the member, so a range worked out earlier would no
    // longer match them.
    model->InvalidateHeightRange();
    return model;
}

// Red sits in the lowest byte: Rgb(200, 100, 50) is 0x3264C8.
uint32_t Rgb(int r, int g, int b)
{
    return static_cast<uint32_t>(r | (g << 8) | (b << 16));
}
}  // namespace

TEST_F(SimulationDocTest, TheGridFollowsTheMaterialAndTheQuality)
{
    Job(1000, 500);
    const geBox3 material = GetJobMaterialBlock().GetBox();
    struct Case {
        int quality, points;
        bool margin;
        int columns, rows;
        double grow;
    };
    // The figures fit square cells of side sqrt(area / points) and a margin of two cells on each
    // side. Quality 0 fits 1,000,000 points: sqrt(500000 / 1000000) = 0.7071, the margin is
    // 1.4142, and 1002.828 / 0.7071 gives 1418 columns. Qualities 1 and 2 fit two and four
    // million. A request of 50000 points overrides the quality, with a cell of 3.1623 and 320
    // columns, while 49999 is ignored. The unlisted quality 7 gives the same grid as 0.
    for (const Case& c : {Case{0, 0, true, 1418, 711, 1.414214}, Case{1, 0, true, 2004, 1004, 1.0},
                          Case{2, 0, false, 2828, 1414, 0.0}, Case{0, 49999, true, 1418, 711, 1.414214},
                          Case{1, 50000, true, 320, 162, 6.324555}, Case{7, 0, true, 1418, 711, 1.414214}}) {
        utWriteProfileInt(L"Shading", L"SimulationQuality", c.quality);
        geBox3 box;
        int columns = -1, rows = -1;
        doc->GetSimulationGrid(box, columns, rows, c.margin, c.points);
        EXPECT_EQ(columns, c.columns) << c.quality << " " << c.points;
        EXPECT_EQ(rows, c.rows) << c.quality << " " << c.points;
        EXPECT_NEAR(box.minX, material.minX - c.grow, 1e-6);
        EXPECT_NEAR(box.maxY, material.maxY + c.grow, 1e-6);
        // The margin grows the box in X and Y alone; its Z range stays exactly that of the
        // material.
        EXPECT_EQ(box.minZ, material.minZ);
        EXPECT_EQ(box.maxZ, material.maxZ);
    }

    GetJobMaterialBlock().ClearBox();
    geBox3 box;
    // Starting from -1 shows that the call itself writes the zeros when there is no material.
    int columns = -1, rows = -1;
    doc->GetSimulationGrid(box, columns, rows, true, 0);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(box.IsEmpty());
}

TEST_F(SimulationDocTest, TheSimulationIsMadeByTheModelManager)
{
    Job(1000, 500);
    // The document's own manager makes the block over the grid with its margin.
    ASSERT_TRUE(doc->SimulateToolpath());
    EXPECT_TRUE(doc->HasSimulation());
    const rlfDrawableRelief* block = doc->GetModelManager()->GetSimulationRelief();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->m_columns, 1418);
    EXPECT_EQ(block->m_rows, 711);
    EXPECT_EQ(block->Height(700, 300), 0.0f);  // Z zero on the surface
    EXPECT_DOUBLE_EQ(block->GetMaterialThickness(), 20.0);
    doc->ResetSimulation();
    EXPECT_FALSE(doc->HasSimulation());
    EXPECT_TRUE(boxes.Shown().empty());

    // What the manager is asked, through the link a test puts in its place.

    SimulationManager manager;
    // From here on the document asks the recording manager, so the exact arguments can be read
    // back.
    doc->SetModelManagerLink(&manager);
    ASSERT_TRUE(doc->SimulateToolpath());
    ASSERT_EQ(manager.requests.size(), 1u);
    const std::vector<double>& r = manager.requests[0];
    EXPECT_EQ(r[0], 1418);
    EXPECT_EQ(r[1], 711);
    // The size includes the margin on both sides, 1000 + 2.828, and the position is the material's
    // corner at 0 moved out by one margin.
    EXPECT_NEAR(r[2], 1000 + 2 * 1.414214, 1e-5);
    EXPECT_NEAR(r[3], 500 + 2 * 1.414214, 1e-5);
    EXPECT_NEAR(r[4], -1.414214, 1e-6);
    EXPECT_NEAR(r[5], -1.414214, 1e-6);
    EXPECT_EQ(r[6], 0.0);
    EXPECT_TRUE(doc->HasSimulation());
    doc->ResetSimulation();
    EXPECT_FALSE(doc->HasSimulation());

    // No message was shown up to here, so the single box below comes from this refusal.
    manager.succeed = false;
    EXPECT_FALSE(doc->SimulateToolpath());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"BramlexCadDoc::SimulateToolpath error");
    // The recording manager is a local and the fixture's document outlives it, so the link is
    // taken out first.
    doc->SetModelManagerLink(nullptr);
}

TEST_F(SimulationDocTest, ReliefPicturesAreGreyByHeightAndGreenWhereThereIsNone)
{
    const float none = cmMeshModel::NoHeight;
    // The first three heights are picture row 0 and the last three row 1. The cell without a
    // height takes no part in the range, which runs from 0 to 10.
    auto model = Model(3, 2, {0, 5, 10, none, 2.5f, 10});
    std::unique_ptr<utImage> picture = BramlexCadDoc::MakeReliefPicture(model.get());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->GetWidth(), 3);
    ASSERT_EQ(picture->GetHeight(), 2);
    EXPECT_EQ(picture->GetPixelColour(0, 0), Rgb(0, 0, 0));
    // The range is spread over greys 0 to 245: height 5 gives 245 * 5 / 10 = 122.5, stored as 122,
    // and height 2.5 gives 61.25, stored as 61. No grey can therefore equal the pure green that
    // marks a missing height.
    EXPECT_EQ(picture->GetPixelColour(1, 0), Rgb(122, 122, 122));
    EXPECT_EQ(picture->GetPixelColour(2, 0), Rgb(245, 245, 245));
    EXPECT_EQ(picture->GetPixelColour(0, 1), Rgb(0, 255, 0));
    EXPECT_EQ(picture->GetPixelColour(1, 1), Rgb(61, 61, 61));
    EXPECT_EQ(picture->GetTransparentIndex(), 0);
    EXPECT_EQ(picture->GetTransparentColour(), Rgb(0, 255, 0));

    // One height everywhere: no step to divide by, all of it the darkest grey.
    auto flat = Model(2, 2, {0, 0, 0, none});
    picture = BramlexCadDoc::MakeReliefPicture(flat.get());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetPixelColour(1, 0), Rgb(0, 0, 0));
    EXPECT_EQ(picture->GetPixelColour(1, 1), Rgb(0, 255, 0));
    EXPECT_FALSE(BramlexCadDoc::MakeReliefPicture(nullptr));
}

TEST_F(SimulationDocTest, MaskingTurnsThePictureGreyWhereTheReliefIsAndKeepsAPictureOfAnotherSize)
{
    const float none = cmMeshModel::NoHeight;
    auto model = Model(2, 1, {3, none});
    utImage picture;
    ASSERT_TRUE(picture.Create(2, 1, 24));
    picture.SetPixelColour(0, 0, Rgb(200, 100, 50));
    picture.SetPixelColour(1, 0, Rgb(10, 20, 30));
    ASSERT_TRUE(BramlexCadDoc::MaskPictureByRelief(&picture, model.get()));
    // The usual luminance weights give 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2; a plain
    // mean would give 116.
    EXPECT_EQ(picture.GetPixelColour(0, 0), Rgb(124, 124, 124));
    // This cell has no height, so its own colour is replaced by the transparent green.
    EXPECT_EQ(picture.GetPixelColour(1, 0), Rgb(0, 255, 0));
    EXPECT_EQ(picture.GetTransparentIndex(), 0);
    EXPECT_TRUE(boxes.Shown().empty());

    utImage other;
    ASSERT_TRUE(other.Create(3, 1, 24));
    other.SetPixelColour(0, 0, Rgb(200, 100, 50));
    // Taken before the call, so that the refused picture can be compared with what it was.
    const utImage before = other;
    EXPECT_FALSE(BramlexCadDoc::MaskPictureByRelief(&other, model.get()));
    EXPECT_TRUE(other == before);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Image and mask relief are different sizes!");
    EXPECT_FALSE(BramlexCadDoc::MaskPictureByRelief(nullptr, model.get()));
}

TEST_F(SimulationDocTest, AToolpathOutlineIsOneUndoStepTiedToItsToolpathBothWays)
{
    Job(100, 100);
    mcToolpathPosData pos;
    pos.m_homeX = 0, pos.m_homeY = 0, pos.m_homeZ = 30;
    mcToolpath toolpath(L"Carve", new mcVBitTool(90.0, tool_kit::Data(true, 12)), pos, nullptr);
    const float surface = static_cast<float>(GetJobMaterialBlock().GetSurfaceZ());
    // The cut enters at (10, 20) and feeds to (60, 45). The rapid from the origin and the retract
    // stay out of the area, which is why the bounds expected below start at 10 and 20 and not at
    // 0. Nothing is added for the width of the tool.
    toolpath.SetMoveBuffer(move_test::Buffer({{mcMoveToolpathStart, {0, 0, 30, 0}, {0, 0, 30, 0}},
                                              {mcMoveTypeRapid, {0, 0, 30, 0}, {10, 20, 30, 0}},
                                              {mcMoveTypePlunge, {10, 20, 30, 0}, {10, 20, surface - 2, 0}},
                                              {mcMoveTypeFeed, {10, 20, surface - 2, 0}, {60, 45, surface - 1, 0}},
                                              {mcMoveTypeRetract, {60, 45, surface - 1, 0}, {60, 45, 30, 0}},
                                              {mcMoveToolpathEnd, {0, 0, 30, 0}, {0, 0, 30, 0}}}));
    const int objects = UserObjectCount();
    doc->CreateToolpathOutline(&toolpath, nullptr, gePoint2(), 0, 0);
    ASSERT_EQ(UserObjectCount(), objects + 1);
    // The newest object stands at the end of the active layer's list.
    auto* outline = dynamic_cast<vcCadToolpathOutline*>(Active()->GetObjects().GetTail());
    ASSERT_TRUE(outline);
    ASSERT_EQ(outline->GetToolpathIdCount(), 1);
    // The tie is checked from both ends: the outline holds the toolpath's id, and the toolpath's
    // vector group holds the outline's.
    EXPECT_EQ(outline->GetToolpathId(0), toolpath.GetUUID());
    ASSERT_TRUE(toolpath.GetVectorGroup());
    ASSERT_EQ(toolpath.GetVectorGroup()->GetCount(), 1);
    EXPECT_EQ(toolpath.GetVectorGroup()->GetGuid(0), outline->GetGuid());
    // The area the cut spans.
    EXPECT_EQ(outline->GetCount(), 1);
    const geBox2 bounds = outline->GetBounds();
    EXPECT_NEAR(bounds.minX, 10, 1e-9);
    EXPECT_NEAR(bounds.minY, 20, 1e-9);
    EXPECT_NEAR(bounds.maxX, 60, 1e-9);
    EXPECT_NEAR(bounds.maxY, 45, 1e-9);
    EXPECT_EQ(UndoText(), L"Create Vectors");
    EXPECT_EQ(shell.posted, std::vector<int>{32917});
    // One undo has to take the whole outline away, which brings the count back to where it
    // started.
    doc->GetUndoManager().Undo(doc.get());
    EXPECT_EQ(UserObjectCount(), objects);

    // A toolpath without moves makes nothing.
    mcToolpath empty(L"Empty", new mcVBitTool(90.0, tool_kit::Data(true, 12)), pos, nullptr);
    doc->CreateToolpathOutline(&empty, nullptr, gePoint2(), 0, 0);
    EXPECT_EQ(UserObjectCount(), objects);
    // Nothing is compared after this call; it only has to return when given no toolpath.
    doc->CreateToolpathOutline(nullptr, nullptr, gePoint2(), 0, 0);
}
