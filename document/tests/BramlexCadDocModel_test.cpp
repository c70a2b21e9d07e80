#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmGroupNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "document/tests/EditFixture.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadModelPreview.h"
#include "geometry/geMatrix3.h"
#include "geometry/b3dTextureImage.h"
#include "document/CSimulationFormLink.h"

namespace {

class ModelDocTest : public EditFixture {
protected:
    ModelDocTest()
    {
        saved = GetJobMaterialBlock();
        GetJobMaterialBlock().Define(true, 100, 50, 18, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface);
        manager = doc->GetModelManager();
        auto mesh = std::make_unique<cmMeshModel>(20, 20, 20.0f, 20.0f);
        mesh->Fill(3.0f);
        auto* node = new cmModelNode(std::move(mesh), cmCombineAdd, L"Block");
        node->UpdateBounds();
        master = node->GetGuid();
        manager->AddMasterModel(node);
    }
    ~ModelDocTest() override { GetJobMaterialBlock() = saved; }
    cmInstanceNode* Place(double dx, const GUID* group = nullptr)
    {
        auto* i = new cmInstanceNode(master, nullptr, manager);
        i->SetTransform(geMatrix3::Translation({dx, 10}), false);
        i->UpdateBounds();
        EXPECT_TRUE(manager->AddNode(i, true, group));
        return i;
    }
    vcCadModelPreview* PreviewOf(const cmObjectNode* node)
    {
        for (vcCadObject* object : doc->GetLayers().GetActiveLayer()->GetObjects())
            if (auto* preview = dynamic_cast<vcCadModelPreview*>(object);
                preview && preview->GetComponentId() == node->GetGuid())
                return preview;
        return nullptr;
    }
    mcMaterialBlock saved;
    BramlexModelManager* manager = nullptr;
    GUID master{};
};

// The simulation form as the manager reaches it, recording what it is asked.
class RecordingFormLink : public CSimulationFormLink {
public:
    void FreeTextures() override { ++freed; }
    void ApplyMaterialShading(rlfDrawableRelief* relief) override { shaded.push_back(relief); }
    bool FindTextureByName(const std::wstring& name, std::wstring&) override
    {
        asked.push_back(name);
        return false;
    }
    int freed = 0;
    std::vector<rlfDrawableRelief*> shaded;
    std::vector<std::wstring> asked;
};

// An undo step that asks for two rebuilds, as a step of several component edits does.
class TwoRebuilds : public umUndoRedoState {
public:
    explicit TwoRebuilds(BramlexModelManager* manager) : umUndoRedoState(293), m_manager(manager) {}
    bool Undo(umUndoDocument*) override { return Twice(); }
    bool Redo(umUndoDocument*) override { return Twice(); }

private:
    bool Twice()
    {
        const bool held = m_manager->UpdateCompositeModel(true, true) && m_manager->UpdateCompositeModel(true, true);
        return held && m_manager->IsHeld();
    }
    BramlexModelManager* m_manager;
};
}  // namespace

TEST_F(ModelDocTest, TheDocumentOwnsAManagerThatBuildsTheCompositeOverTheJob)
{
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(doc->GetModelManagerLink(), manager);
    Place(10);
    ASSERT_TRUE(manager->UpdateCompositeModel(false, false));
    rlfDrawableRelief* composite = manager->GetCompositeRelief();
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(manager->GetCompositeModel(), composite);
    geBox3 box;
    int columns = 0, rows = 0;
    doc->GetSimulationGrid(box, columns, rows, false, 0);
    EXPECT_EQ(composite->m_columns, columns);
    EXPECT_EQ(composite->m_rows, rows);
    EXPECT_NEAR(composite->GetHeightAt(20, 20), 3.0, 1e-3);
    EXPECT_EQ(composite->GetHeightAt(80, 20), cmMeshModel::NoHeight);

    // The simulation block, made after the composite, stays hidden behind it.
    ASSERT_TRUE(doc->SimulateToolpath());
    EXPECT_FALSE(manager->GetSimulationRelief()->IsShown());
    EXPECT_TRUE(composite->IsShown());
}

TEST_F(ModelDocTest, UndoAndRedoRebuildTheCompositeOnce)
{
    Place(10);
    ASSERT_TRUE(manager->UpdateCompositeModel(false, false));
    doc->AddUndoState(std::make_unique<TwoRebuilds>(manager));
    const int renders = manager->GetRenderCount();
    doc->EditUndo();
    EXPECT_EQ(manager->GetRenderCount(), renders + 1);
    doc->EditRedo();
    EXPECT_EQ(manager->GetRenderCount(), renders + 2);
    EXPECT_FALSE(manager->IsHeld());
    EXPECT_TRUE(boxes.Shown().empty());  // both steps succeeded inside the hold

    // Moving every object of the job is one rebuild, however many components move.
    auto* first = Place(10);
    auto* second = Place(40);
    doc->GetLayers().GetActiveLayer()->AddObject(new vcCadModelPreview(first), true);
    doc->GetLayers().GetActiveLayer()->AddObject(new vcCadModelPreview(second), true);
    const int before = manager->GetRenderCount();
    doc->TransformAllObjects(geMatrix3::Translation({5, 0}));
    EXPECT_EQ(manager->GetRenderCount(), before + 1);
    EXPECT_NEAR(manager->GetCompositeRelief()->GetHeightAt(48, 20), 3.0, 1e-3);
}

TEST_F(ModelDocTest, AShownTopLevelComponentGetsItsPreviewBackWithItsId)
{
    doc->AttachModelTreeMonitors();
    EXPECT_EQ(doc->GetTree(), manager);
    cmInstanceNode* top = Place(10);
    GUID id;
    utCreateUuid(id);
    top->SetPreviewObjectId(id);
    manager->NotifyNodeShown(top->GetGuid(), true);
    vcCadModelPreview* preview = PreviewOf(top);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetGuid(), id);
    EXPECT_NE(manager->GetCompositeRelief(), nullptr);  // shown: the composite was rebuilt

    // Inside a group the group's preview shows it; hidden changes nothing on the drawing.
    auto* group = new cmGroupNode(L"Group");
    ASSERT_TRUE(manager->AddNode(group, true));
    const GUID groupId = group->GetGuid();
    cmInstanceNode* inner = Place(40, &groupId);
    manager->NotifyNodeShown(inner->GetGuid(), true);
    EXPECT_EQ(PreviewOf(inner), nullptr);
    const int count = doc->GetLayers().GetActiveLayer()->GetObjects().GetCount();
    manager->NotifyNodeShown(top->GetGuid(), false);
    EXPECT_EQ(doc->GetLayers().GetActiveLayer()->GetObjects().GetCount(), count);

    manager->DetachAllMonitors();
    EXPECT_EQ(doc->GetTree(), nullptr);
}

TEST_F(ModelDocTest, TheSimulationFormIsReachedThroughItsLink)
{
    RecordingFormLink link;
    CSimulationFormLink::Install(&link);
    ASSERT_TRUE(doc->SimulateToolpath());
    ASSERT_EQ(link.shaded.size(), 1u);
    EXPECT_EQ(link.shaded[0], manager->GetSimulationRelief());
    const int freed = link.freed;  // the old block went first
    doc->ResetSimulation();
    EXPECT_EQ(link.freed, freed + 1);

    // A material texture the form does not list is forgotten; the plain colour is used.
    manager->SetMaterialTextureName(L"Walnut");
    Place(10);
    ASSERT_TRUE(manager->UpdateCompositeModel(false, false));
    EXPECT_EQ(link.asked, std::vector<std::wstring>{L"Walnut"});
    EXPECT_EQ(manager->GetMaterialTextureName(), L"");
    EXPECT_EQ(manager->GetCompositeTexture()->GetPixel(0, 0), BramlexModelManager::DefaultMaterialColour);
    CSimulationFormLink::Install(nullptr);
}

namespace {
// The points of the job's only user contour, as a cross section leaves it.
std::vector<gePoint2> SectionPoints(BramlexCadDoc& doc)
{
    std::vector<gePoint2> points;
    for (vcCadObject* object : doc.GetLayers().GetActiveLayer()->GetObjects())
        if (auto* contour = dynamic_cast<vcCadContour*>(object)) {
            for (const vdSpan* span : contour->GetContour()->GetSpans()) {
                points.push_back(span->GetStart().XY());
                points.push_back(span->GetEnd().XY());
            }
        }
    return points;
}
}  // namespace

TEST_F(ModelDocTest, ACrossSectionFollowsTheCompositeAlongTheLine)
{
    // Without a 3D model: the warning in its tagged form, and nothing made.
    EXPECT_FALSE(doc->CreateCrossSection({0, 20}, {100, 20}));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(L"<h2>"), std::wstring::npos);
    EXPECT_NE(boxes.Shown()[0].text.find(L"There is no 3d model"), std::wstring::npos);
    EXPECT_EQ(UserObjectCount(), 0);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);

    Place(10);  // a block of height 3 over x 10 to 30, y 10 to 30
    ASSERT_TRUE(manager->UpdateCompositeModel(false, false));

    // A line that misses the model: one straight span from A to B, one undo step of its own kind.
    ASSERT_TRUE(doc->CreateCrossSection({0, 40}, {100, 40}));
    ASSERT_EQ(UserObjectCount(), 1);
    auto* straight = dynamic_cast<vcCadContour*>(*Active()->GetObjects().begin());
    ASSERT_NE(straight, nullptr);
    ASSERT_EQ(straight->GetContour()->GetSpanCount(), 1);
    EXPECT_NEAR(straight->GetContour()->GetStartPoint().x, 0, 1e-9);
    EXPECT_NEAR(straight->GetContour()->GetEndPoint().x, 100, 1e-9);
    EXPECT_NEAR(straight->GetContour()->GetEndPoint().y, 40, 1e-9);
    ASSERT_NE(doc->GetUndoManager().PeekUndo(), nullptr);
    EXPECT_EQ(doc->GetUndoManager().PeekUndo()->GetKind(), 910);
    doc->EditUndo();
    EXPECT_EQ(UserObjectCount(), 0);

    // Across the block the profile stands 3 off the line; before and after it, on the line.
    ASSERT_TRUE(doc->CreateCrossSection({0, 20}, {100, 20}));
    const std::vector<gePoint2> points = SectionPoints(*doc);
    ASSERT_FALSE(points.empty());
    int raised = 0;
    for (const gePoint2& p : points) {
        if (std::abs(p.y - 23) < 1e-4) {
            EXPECT_TRUE(p.x > 9 && p.x < 31) << p.x;  // raised only over the block
            ++raised;
        } else {
            EXPECT_NEAR(p.y, 20, 1e-4) << p.x;
        }
    }
    EXPECT_GE(raised, 2);
    EXPECT_NEAR(points.front().x, 0, 1e-9);
    EXPECT_NEAR(points.back().x, 100, 1e-9);
    EXPECT_TRUE(doc->IsModified());

    // Points closer than 1e-6 make nothing.
    EXPECT_FALSE(doc->CreateCrossSection({5, 5}, {5, 5 + 1e-7}));
}
