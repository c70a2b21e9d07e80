/*
 * Checks how the manager builds and keeps its reliefs, the composite of all components, the
 * simulation block and the working model, and how it stores them in an archive. A recording host
 * supplies a grid of 20 x 10 cells and counts redraws, bars and pictures. Its progress bars can
 * run a test's own code in the middle of a rebuild, which is how the state during a rebuild and
 * calls made from inside it are observed. The archive tests write a manager, or a record put
 * together by hand, into memory and read it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/b3dColourSetterMap.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelManagerHost.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dTextureImage.h"
#include "geometry/geBox3.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "util/tests/utTestAppServices.h"
#include "util/utMessagePresenter.h"
#include "util/utImage.h"
#include "util/utProgressBar.h"
#include "components/tests/cmNoHeightMark.h"

namespace {

// A progress bar whose every step runs what the test gives it, as a bar that dispatches waiting
// messages lets input in during a rebuild.
class StepBar : public utProgressBar {
public:
    explicit StepBar(std::function<void()> step) : m_step(std::move(step)) {}
    bool SetPercent(int) override
    {
        // An empty function is allowed and does nothing, so a test that sets no step gets a plain
        // bar.
        if (m_step)
            m_step();
        return true;
    }
    bool Update() override { return true; }
    bool IsCancelled() override { return false; }
    bool SetText(const std::wstring&, bool) override { return true; }

private:
    std::function<void()> m_step;
};

// The working model's picture as the drawing would keep it.
class RecordingPicture : public cmPreviewPicture {
public:
    // The counter belongs to the host and is held by reference, so a picture must not outlive the
    // host. It goes up here and down in the destructor, which shows whether an old picture was
    // really deleted.
    RecordingPicture(int width, int height, int& live) : m_width(width), m_height(height), m_live(live) { ++m_live; }
    ~RecordingPicture() override { --m_live; }
    int GetPixelWidth() const override { return m_width; }
    int GetPixelHeight() const override { return m_height; }
    bool ReplacePixels(std::unique_ptr<utImage> image) override
    {
        // The call is counted even when it is refused. A null image or one of another width gives
        // false; the image is deleted in either case, since it was passed in by unique_ptr.
        ++replaced;
        return image && image->GetWidth() == m_width;
    }
    int replaced = 0;

private:
    int m_width, m_height;
    int& m_live;
};

// The job: a 20 x 10 grid of unit cells from the origin, a material of thickness 18.
class RecordingHost : public cmModelManagerHost {
public:
    void GetSimulationGrid(geBox3& box, int& columns, int& rows, const cmMeshModel*) override
    {
        // 20 units over 20 columns and 10 over 10 rows give unit cells, so column j starts at x =
        // j. The height of 18 is the thickness of the material.
        box.Reset();
        box.AddPoint(gePoint3(0, 0, 0));
        box.AddPoint(gePoint3(20, 10, 18));
        columns = 20;
        rows = 10;
    }
    double GetMaterialThickness() const override { return 18.0; }
    bool IsZZeroOnMaterialSurface() const override { return zeroOnSurface; }
    void RedrawView() override { ++viewRedraws; }
    void Redraw3dViews() override { ++redraws3d; }
    void Show3dView() override { ++shows3d; }
    std::unique_ptr<utProgressBar> CreateProgressBar(const std::wstring&) override
    {
        ++bars;
        // The bar gets a copy of the step as it is now. A test has to set the step before the call
        // that makes the bar; a later change reaches the next bar only.
        return std::make_unique<StepBar>(step);
    }
    bool IsWorkingPreviewOn() const override { return previewOn; }
    cmPreviewPicture* CreatePreviewPicture(std::unique_ptr<utImage> image, double x, double y, double w, double h,
                                           const std::wstring& name) override
    {
        // Position and size are kept as passed, in the order x, y, width, height, so the width is
        // element 2.
        pictureFrame = {x, y, w, h};
        pictureName = name;
        return new RecordingPicture(image->GetWidth(), image->GetHeight(), livePictures);
    }
    bool CreateComponentPreview(cmObjectNode*, const GUID&) override { return true; }
    void FreeSimulationTextures() override { ++texturesFreed; }
    void ApplyMaterialShading(rlfDrawableRelief* relief) override { shaded.push_back(relief); }
    bool FindTextureByName(const std::wstring&, std::wstring&) override { return false; }

    bool zeroOnSurface = false;
    bool previewOn = false;
    int livePictures = 0;
    std::vector<double> pictureFrame;
    std::wstring pictureName;
    std::function<void()> step;
    int viewRedraws = 0, redraws3d = 0, shows3d = 0, bars = 0, texturesFreed = 0;
    std::vector<rlfDrawableRelief*> shaded;
};

struct ManagerTest : ::testing::Test {
    utTestAppServices services;
    utScopedAppServices scoped{services};
    utScopedMessageResponder messages;
    RecordingHost host;
    // Declared after the host and so destroyed before it, while the host it points to, and the
    // counter its pictures refer to, still exist.
    BramlexModelManager manager;
    GUID master{};

    ManagerTest()
    {
        manager.SetHost(&host);
        // The master is 10 x 10 with height 2, half of the job's width. An instance at 0 covers
        // columns 0 to 9 and one at 10 covers columns 10 to 19.
        auto mesh = std::make_unique<cmMeshModel>(10, 10, 10.0f, 10.0f);
        mesh->Fill(2.0f);
        auto* node = new cmModelNode(std::move(mesh), cmCombineAdd, L"");
        node->UpdateBounds();
        master = node->GetGuid();
        manager.AddMasterModel(node);
    }
    cmInstanceNode* Place(double dx)
    {
        auto* i = new cmInstanceNode(master, nullptr, &manager);
        i->SetTransform(geMatrix3::Translation({dx, 0}), false);
        i->UpdateBounds();
        EXPECT_TRUE(manager.AddNode(i, true));
        return i;
    }
    uint32_t Pixel(int j, int i) const { return manager.GetCompositeTexture()->GetPixel(j, i); }
};

// Red is in the lowest byte. (200, 200, 20) gives 0xC8, 0xC8 and 0x14, that is 0x14C8C8, the same
// number as the default material colour in the archive tests.
uint32_t PackedRgb(int r, int g, int b) { return static_cast<uint32_t>(r | (g << 8) | (b << 16)); }

TEST_F(ManagerTest, HoldsFoldUpdatesIntoOneRebuildByTheOutermostHold)
{
    Place(0);
    ASSERT_TRUE(manager.UpdateCompositeModel(false, false));
    // The renders so far are taken as the base, because placing the components and the first
    // update have already had their effect on the count.
    const int renders = manager.GetRenderCount();
    {
        cmModelUpdateHold outer(&manager, false, true);
        Place(10);
        // While held, an update answers true but only notes that a rebuild is wanted. The render
        // count stays, and column 15, which belongs to the component just placed at 10, is still
        // without a height.
        EXPECT_TRUE(manager.UpdateCompositeModel(true, true));
        EXPECT_TRUE(manager.UpdateCompositeModel(true, true));
        EXPECT_EQ(manager.GetRenderCount(), renders);
        EXPECT_EQ(manager.GetCompositeRelief()->Height(15, 5), N);  // the composite as it was
        {
            cmModelUpdateHold inner(&manager);
            // An inner hold has nothing to rebuild while the outer one stands. The request remains
            // pending and is carried out when the last hold goes.
            EXPECT_FALSE(inner.Release());
        }
        EXPECT_EQ(manager.GetRenderCount(), renders);
        EXPECT_TRUE(manager.IsUpdatePending());
        const int barsBefore = host.bars;
        EXPECT_TRUE(outer.Release());
        EXPECT_FALSE(outer.Release());  // once only
        EXPECT_EQ(host.bars, barsBefore + 1);  // the hold's progress flag
    }
    // The destructor of the outer hold ran at the closing brace, after the explicit release, and
    // added no second render.
    EXPECT_EQ(manager.GetRenderCount(), renders + 1);
    EXPECT_NEAR(manager.GetCompositeRelief()->Height(15, 5), 2.0f, 1e-4);
    EXPECT_FALSE(manager.IsHeld());

    // Nothing asked for: the release rebuilds nothing.
    { cmModelUpdateHold idle(&manager); }
    EXPECT_EQ(manager.GetRenderCount(), renders + 1);
    // No manager: a hold that does nothing.
    cmModelUpdateHold none(nullptr);
    EXPECT_FALSE(none.Release());
}

TEST_F(ManagerTest, AnUpdateAskedForDuringARebuildAnswersFalseAtOnce)
{
    Place(0);
    int nested = 0, refused = 0;
    // Runs at each step of the outer rebuild. Starting another rebuild from here would write to
    // the relief that is being rendered, so the manager has to refuse it each time.
    host.step = [&] {
        ++nested;
        if (!manager.UpdateCompositeModel(false, false))
            ++refused;
    };
    // The second argument has to be true: the steps come from the progress bar, and without one
    // the hook would not run and nothing would be tested.
    EXPECT_TRUE(manager.UpdateCompositeModel(false, true));
    EXPECT_GT(nested, 0);
    EXPECT_EQ(refused, nested);
    EXPECT_EQ(manager.GetRenderCount(), 1);
    // The working state of the application has to be cleared when the rebuild ends, in spite of
    // the refused calls inside it.
    EXPECT_FALSE(IsAppWorking());
}

TEST_F(ManagerTest, AnEmptyTreeLeavesEveryCellWithoutHeightInTheMaterialColour)
{
    ASSERT_TRUE(manager.UpdateCompositeModel(true, false));
    rlfDrawableRelief* relief = manager.GetCompositeRelief();
    ASSERT_NE(relief, nullptr);
    ASSERT_EQ(relief->m_columns, 20);
    ASSERT_EQ(relief->m_rows, 10);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 20; ++j) {
            // An empty tree still gives a full composite on the job's grid. The height, the colour
            // and the component map are checked together, since a stale value in one of them would
            // show in the view or in a later selection.
            ASSERT_EQ(relief->Height(j, i), N);
            ASSERT_EQ(Pixel(j, i), PackedRgb(200, 200, 20));
            ASSERT_EQ(manager.GetComponentMap()->Get(j, i), b3dColourSetterMap::None);
        }
    EXPECT_TRUE(relief->IsShown());
    EXPECT_EQ(host.shows3d, 1);  // the first rebuild made the composite and opened the view
    EXPECT_EQ(relief->GetTexture(), manager.GetCompositeTexture());
    EXPECT_DOUBLE_EQ(relief->GetPlaneWeight(), 0.4);
    // Takes effect on the existing relief at once, without another update.
    manager.SetPlaneTint(false);
    EXPECT_DOUBLE_EQ(relief->GetPlaneWeight(), 0.0);
}

TEST_F(ManagerTest, TheCompositeIsRenderedAtZeroAndKeepsItsOriginZ)
{
    Place(0);
    // The two values stand for the two ways a rebuild can go. With 2.5 the origin is set to 0 for
    // the rendering and put back afterwards; 5e-9 is so close to zero that it is left as it is
    // throughout.
    for (const double z : {2.5, 5e-9}) {
        manager.SetCompositeZOrigin(z);
        manager.ClearMaterialTexture();
        // The composite is made anew so that it starts with the origin set in this round.
        ASSERT_TRUE(manager.CreateCompositeModel(false));
        // Starts at a value that neither case expects, so a hook that did not run fails the check
        // as well.
        float during = -1.0f;
        // Refers to a variable of this round of the loop, so the hook has to be replaced before
        // another bar steps. The composite at the start of the next round is made without progress
        // for that reason too.
        host.step = [&] { during = manager.GetCompositeRelief()->m_originZ; };
        ASSERT_TRUE(manager.UpdateCompositeModel(false, true));
        EXPECT_EQ(during, z == 2.5 ? 0.0f : static_cast<float>(z));
        EXPECT_EQ(manager.GetCompositeRelief()->m_originZ, static_cast<float>(z));
        EXPECT_NEAR(manager.GetCompositeRelief()->Height(5, 5), 2.0f, 1e-4);  // heights are not shifted
    }
}

TEST_F(ManagerTest, SelectionTintsOnlyTheCellsTheSelectedComponentSetLast)
{
    Place(0);
    cmInstanceNode* second = Place(5);  // overlaps the first over x 5..10
    ASSERT_TRUE(manager.UpdateCompositeModel(false, false));
    const int renders = manager.GetRenderCount();
    second->SetSelected(true);
    // A selection recolours the texture from the component map, which remembers who set each cell,
    // and does not render the heights again.
    EXPECT_EQ(manager.GetRenderCount(), renders);
    int tinted = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 20; ++j) {
            const uint16_t entry = manager.GetComponentMap()->Get(j, i);
            const bool bySecond = j >= 5 && j < 15;  // it set the shared cells last
            // Masking with None takes the selection bit off and leaves the number of the
            // component: 0 in columns 0 to 4, 1 in columns 5 to 14, and None itself from column 15
            // on, where no component has set a height.
            EXPECT_EQ(entry & b3dColourSetterMap::None, bySecond ? 1 : (j < 5 ? 0 : b3dColourSetterMap::None));
            // The tint halves green and blue, from (200, 200, 20) to (200, 100, 10).
            EXPECT_EQ(Pixel(j, i), bySecond ? PackedRgb(200, 100, 10) : PackedRgb(200, 200, 20)) << j << "," << i;
            tinted += bySecond;
        }
    // Columns 5 to 14 over 10 rows: 10 x 10 = 100 cells, including the 50 that the first component
    // also covers.
    EXPECT_EQ(tinted, 100);
    EXPECT_GT(host.redraws3d, 0);

    second->SetSelected(false);
    EXPECT_EQ(manager.GetRenderCount(), renders);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 20; ++j) {
            // The old colour is back in the whole texture, and the map holds no selection bit that
            // could tint a cell at the next repaint.
            ASSERT_EQ(Pixel(j, i), PackedRgb(200, 200, 20));
            ASSERT_FALSE(manager.GetComponentMap()->Get(j, i) & b3dColourSetterMap::SelectedBit);
        }
}

TEST_F(ManagerTest, TheSimulationBlockIsFilledAtTheTopOfTheMaterial)
{
    for (const bool onSurface : {false, true}) {
        host.zeroOnSurface = onSurface;
        ASSERT_TRUE(manager.CreateSimulation(30, 15, 30.0, 15.0, -2.0, -1.0, 0.0));
        rlfDrawableRelief* block = manager.GetSimulationRelief();
        // With zero on the surface the block fills from height 0, otherwise from 0 + 18 = 18. The
        // thickness is 18 in both cases.
        const float top = onSurface ? 0.0f : 18.0f;
        for (int i = 0; i < 15; ++i)
            for (int j = 0; j < 30; ++j)
                ASSERT_EQ(block->Height(j, i), top);
        EXPECT_DOUBLE_EQ(block->GetMaterialThickness(), 18.0);
        EXPECT_DOUBLE_EQ(block->GetMaterialTop(), top);
        EXPECT_EQ(block->m_originX, -2.0f);
        EXPECT_EQ(host.shaded.back(), block);
        EXPECT_TRUE(block->IsShown());
    }
    EXPECT_TRUE(manager.HasSimulation());

    // A backup of the same grid takes the new heights in place.
    ASSERT_TRUE(manager.BackupSimulation());
    // The address is kept to tell a backup that was refilled from one that was allocated again.
    cmMeshModel* backup = manager.GetSimulationBackup();
    // A height that no earlier step has used, so finding -3 in the backup proves that the second
    // copy took place.
    manager.GetSimulationRelief()->Fill(-3.0f);
    ASSERT_TRUE(manager.BackupSimulation());
    EXPECT_EQ(manager.GetSimulationBackup(), backup);
    EXPECT_EQ(backup->Height(7, 7), -3.0f);

    // The composite shown hides a new block.
    ASSERT_TRUE(manager.UpdateCompositeModel(false, false));
    ASSERT_TRUE(manager.CreateSimulation(30, 15, 30.0, 15.0, 0.0, 0.0, 0.0));
    EXPECT_FALSE(manager.GetSimulationRelief()->IsShown());

    // A block that cannot be allocated is reported and none is left.
    const int freed = host.texturesFreed;
    // 30000 x 30000 is 900 million cells, about 3.6 GB as floats. The previous block and its
    // backup are gone too after the failure, so the manager does not go on with a block that no
    // longer fits the request.
    EXPECT_FALSE(manager.CreateSimulation(30000, 30000, 30.0, 30.0, 0.0, 0.0, 0.0));
    EXPECT_FALSE(manager.HasSimulation());
    EXPECT_EQ(manager.GetSimulationBackup(), nullptr);
    EXPECT_EQ(host.texturesFreed, freed + 1);
    ASSERT_FALSE(messages.Shown().empty());
    EXPECT_EQ(messages.Shown().back().text, BramlexModelManager::SimulationErrorText);
    EXPECT_FALSE(manager.BackupSimulation());
}

TEST_F(ManagerTest, AnUpdateWithoutADocumentAnswersFalse)
{
    manager.SetHost(nullptr);
    EXPECT_FALSE(manager.UpdateCompositeModel(true, true));
    // The refusal comes before any relief is made, so there is no half-built composite to deal
    // with.
    EXPECT_EQ(manager.GetCompositeRelief(), nullptr);
    EXPECT_EQ(manager.GetWorkingModel(), nullptr);
}

TEST_F(ManagerTest, WithOnlyTheJobsDataTheCompositeIsRebuiltWithoutRedrawsOrProgress)
{
    Place(0);
    // The roles left out are null. SetRoles replaces the whole set, which is why the full host
    // that the fixture installed can no longer be asked for.
    cmModelManagerRoles roles;
    roles.job = &host;
    manager.SetRoles(roles);
    EXPECT_EQ(manager.GetHost(), nullptr);
    // Both flags ask for more than the roles can give. The update leaves out the redraw and the
    // bar and still has to succeed.
    ASSERT_TRUE(manager.UpdateCompositeModel(true, true));
    EXPECT_NEAR(manager.GetCompositeRelief()->Height(5, 5), 2.0f, 1e-4);
    // The counters only go up from 0, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(host.viewRedraws + host.redraws3d + host.shows3d + host.bars, 0);
    manager.DeleteSimulation();
    EXPECT_EQ(host.texturesFreed, 0);
}

TEST_F(ManagerTest, TheWorkingModelGivesTheCompositeItsGridAndRendersMarkedComponents)
{
    cmInstanceNode* first = Place(0);
    Place(10);
    ASSERT_TRUE(manager.UpdateCompositeModel(false, false));
    // Has to be on before the working model is made, since the picture requested further down
    // depends on this setting of the host.
    host.previewOn = true;
    ASSERT_TRUE(manager.CreateWorkingModel(nullptr, true, false));
    rlfDrawableRelief* working = manager.GetWorkingRelief();
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->m_columns, 20);
    ASSERT_NE(manager.GetWorkingModel(), nullptr);
    EXPECT_TRUE(manager.GetWorkingModel()->HasSameGrid(*working));
    ASSERT_NE(manager.GetWorkingModelBackup(), nullptr);
    // The composite was made again on the working grid and, not being empty, rendered again.
    ASSERT_NE(manager.GetCompositeRelief(), nullptr);
    EXPECT_NEAR(manager.GetCompositeRelief()->Height(15, 5), 2.0f, 1e-4);

    // Only the marked component goes into the working relief.
    first->SetWorkingRenderMark(true);
    ASSERT_TRUE(manager.RenderCompositeModel());
    EXPECT_NEAR(working->Height(5, 5), 2.0f, 1e-4);
    EXPECT_EQ(working->Height(15, 5), N);

    // The faded picture of the working model, made on request and refreshed by every rebuild.
    cmPreviewPicture* picture = manager.GetWorkingModelPreview();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(host.pictureName, L"Working Model Preview");
    EXPECT_DOUBLE_EQ(host.pictureFrame[2], 20.0 - 1.0);  // less one mean cell
    ASSERT_TRUE(manager.UpdateCompositeModel(false, false));
    // The cast holds because the host makes no other kind of picture. One update, one replacement:
    // the picture was refreshed in place and not created again.
    EXPECT_EQ(static_cast<RecordingPicture*>(picture)->replaced, 1);
    cmMeshModel other(3, 3, 3.0f, 3.0f);
    EXPECT_FALSE(manager.RefreshWorkingModelPreview(picture, &other));  // another size
    // The refused refresh has neither deleted the picture nor made a second one.
    EXPECT_EQ(host.livePictures, 1);
    ASSERT_TRUE(manager.CreateWorkingModel(nullptr, false, false));
    EXPECT_LE(host.livePictures, 1);  // the old picture went with the old working model
}

// ---- the archive ----

std::vector<uint8_t> Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    // The archive is closed before the bytes are taken, because a CArchive can hold buffered
    // output until then and the end of the data could be missing.
    ar.Close();
    return file.Data();
}

void Load(BramlexModelManager& manager, std::vector<uint8_t> bytes)
{
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    // Calls Serialize directly, so the bytes have to start with the tree itself. Data written by
    // inserting the object into the archive also carries class information and has to be read by
    // ReadObject.
    manager.Serialize(ar);
}

TEST_F(ManagerTest, StoresTreeReliefsAndMaterialByteIdentically)
{
    Place(0);
    Place(10);
    manager.SetMaterialColour(0x112233);
    manager.SetCompositeZOrigin(1.25);
    ASSERT_TRUE(manager.UpdateCompositeModel(false, false));
    manager.SetMaterialTextureName(L"Oak");
    // Written through the CObject pointer, so the class is stored with the object and ReadObject
    // can create the right type from it.
    const auto first = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&manager); });

    CMemFile file(first);
    CArchive ar(&file, CArchive::load);
    // ReadObject gives a new object, which the unique_ptr deletes at the end of the test.
    std::unique_ptr<BramlexModelManager> read(
        static_cast<BramlexModelManager*>(ar.ReadObject(RUNTIME_CLASS(BramlexModelManager))));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetRoot().GetChildCount(), 2);
    EXPECT_EQ(read->GetMaterialColour(), 0x112233u);
    EXPECT_EQ(read->GetMaterialTextureName(), L"Oak");
    EXPECT_DOUBLE_EQ(read->GetCompositeZOrigin(), 1.25);
    ASSERT_NE(read->GetCompositeRelief(), nullptr);
    EXPECT_NEAR(read->GetCompositeRelief()->Height(15, 5), 2.0f, 1e-4);
    const auto second = Store([&](CArchive& out) { out << static_cast<const CObject*>(read.get()); });
    // The sizes have to agree before the bytes are compared, since this form of mismatch walks the
    // second range as far as the first one goes.
    ASSERT_EQ(first.size(), second.size());
    const auto differ = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_TRUE(differ.first == first.end()) << "first difference at byte " << (differ.first - first.begin()) << " of " << first.size();
}

TEST_F(ManagerTest, AReliefWhoseHeightBlockFailsFailsTheWholeRead)
{
    Place(0);
    ASSERT_TRUE(manager.UpdateCompositeModel(false, false));
    auto bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&manager); });
    // Cut inside the composite's height block: the read throws, and the archive frees what it made.
    bytes.resize(bytes.size() - 60);
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        EXPECT_ANY_THROW(ar.ReadObject(RUNTIME_CLASS(BramlexModelManager)));
    }
    // Something else where the manager belongs is refused before it is made.
    const auto tree = Store([&](CArchive& ar) {
        cmModelTree other;
        ar << static_cast<const CObject*>(&other);
    });
    CMemFile file(tree);
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(ar.ReadObject(RUNTIME_CLASS(BramlexModelManager)), CArchiveException);
}

TEST_F(ManagerTest, OlderVersionsReadWhatTheyHeldAndNewerOnesAreRefused)
{
    // An empty tree opens each hand-written record, as the tree comes before the manager's own
    // data. After it follow the version number, the composite and working reliefs, here both null,
    // and then what that version held.
    cmModelTree empty;
    // Version 4: no texture name or colour.
    Load(manager, Store([&](CArchive& ar) {
             empty.Serialize(ar);
             ar << int32_t(4) << static_cast<const CObject*>(nullptr) << static_cast<const CObject*>(nullptr)
                << 3.5;
         }));
    EXPECT_EQ(manager.GetMaterialTextureName(), L"");
    EXPECT_EQ(manager.GetMaterialColour(), 0x14C8C8u);
    EXPECT_DOUBLE_EQ(manager.GetCompositeZOrigin(), 3.5);

    // Version 2 kept master entries of its own, appended to the tree's.
    BramlexModelManager old;
    const size_t before = old.GetMasters().size();
    auto mesh = std::make_unique<cmMeshModel>(4, 4, 4.0f, 4.0f);
    // The second argument is the use count, and 1 is what the entry has to show after reading. The
    // entry is a local, since the archive writes its contents and not its address.
    bmmObjectNode entry(new cmModelNode(std::move(mesh), cmCombineAdd, L"kept"), 1);
    Load(old, Store([&](CArchive& ar) {
             empty.Serialize(ar);
             // In version 2 a count and that many entries follow the reliefs, here one entry.
             ar << int32_t(2) << static_cast<const CObject*>(nullptr) << static_cast<const CObject*>(nullptr)
                << int32_t(1) << static_cast<const CObject*>(&entry);
         }));
    EXPECT_EQ(old.GetMasters().size(), before + 1);
    EXPECT_EQ(old.GetMasters().back()->m_useCount, 1);

    // Version 6 is refused with the manager's text.
    BramlexModelManager newer;
    // Caught by hand and not with EXPECT_THROW, because the text of the error is to be compared as
    // well.
    try {
        Load(newer, Store([&](CArchive& ar) {
                 empty.Serialize(ar);
                 // Nothing follows the number, so the reader has to stop at the version and not
                 // run into the end of the data, which would raise a different error.
                 ar << int32_t(6);
             }));
        ADD_FAILURE() << "version 6 was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), BramlexModelManager::VersionErrorText);
    }
}

TEST_F(ManagerTest, AWorkingReliefReadGivesTheWorkingModelAndItsBackup)
{
    // 8 x 4 differs from the job's 20 x 10, so the sizes checked below can only come from the
    // relief that was read.
    rlfDrawableRelief working(8, 4, 8.0f, 4.0f);
    working.Fill(1.5f);
    cmModelTree empty;
    Load(manager, Store([&](CArchive& ar) {
             empty.Serialize(ar);
             // Version 5 has the origin z after the two reliefs, then the texture name and the
             // colour. The composite is null, so the working relief alone has to be enough to set
             // up the working model and its backup.
             ar << int32_t(5) << static_cast<const CObject*>(nullptr) << static_cast<const CObject*>(&working) << 0.0
                << std::wstring() << int32_t(0x14C8C8);
         }));
    ASSERT_NE(manager.GetWorkingModel(), nullptr);
    EXPECT_EQ(manager.GetWorkingModel()->m_columns, 8);
    EXPECT_EQ(manager.GetWorkingModel()->Height(2, 2), N);  // the grid, not the heights
    ASSERT_NE(manager.GetWorkingModelBackup(), nullptr);
    EXPECT_EQ(manager.GetWorkingModelBackup()->m_rows, 4);
}

}  // namespace
