/*
 * Runs the split command on a job with one component and checks both ways it can end. A refused
 * split must show one message and leave the component, its preview, the selection, the undo list
 * and the modified flag as they were. A successful one must replace the component by two halves in
 * a single undo step. The fixture keeps ids, the address of the user's undo step and a copy of the
 * composite relief, and its helpers compare the job with these. Two further tests open the
 * component directly in the model manager, for saving while it is open and for editing it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmActiveComponentNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "document/bcdCommandTable.h"
#include "document/tests/EditFixture.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadModelPreview.h"
#include "geometry/geMatrix3.h"
#include "util/utFilePaths.h"

namespace fs = std::filesystem;

namespace {

// A millimetre job of 100 x 50 with one 20 x 20 component at (10, 10) of height 3, its preview on
// the drawing, and a vector the user drew before (one undo step of theirs).
class SplitDocTest : public EditFixture {
protected:
    // The order matters: the instance refers to the master by its id, the preview is built from
    // the instance, and the composite is updated once the component is in the tree.
    SplitDocTest()
    {
        saved = GetJobMaterialBlock();
        GetJobMaterialBlock().Define(true, 100, 50, 18, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface);
        manager = doc->GetModelManager();
        // The mesh is 20 x 20 cells of one unit, so the tolerances of 0.5 further down are half a
        // cell.
        auto mesh = std::make_unique<cmMeshModel>(20, 20, 20.0f, 20.0f);
        mesh->Fill(3.0f);
        auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"Block");
        master->UpdateBounds();
        manager->AddMasterModel(master);
        component = new cmInstanceNode(master->GetGuid(), nullptr, manager);
        component->SetName(L"Block");
        // The move by (10, 10) puts the component over 10 to 30 in X and Y, so x = 20 is its
        // middle.
        component->SetTransform(geMatrix3::Translation({10, 10}), false);
        EXPECT_TRUE(manager->AddNode(component, true));
        component->UpdateBounds();
        preview = new vcCadModelPreview(component);
        // The component and its preview refer to each other by id, and both directions are checked
        // after a refusal.
        component->SetPreviewObjectId(preview->GetGuid());
        Active()->AddObject(preview, true);
        // Ids are kept beside the pointers because splitting, editing and undoing may leave
        // another object under the same id.
        componentId = component->GetGuid();
        previewId = preview->GetGuid();
        EXPECT_TRUE(manager->UpdateCompositeModel(false, false));
        // Held by value, so later updates of the manager's composite do not change what the tests
        // compare with.
        before = *manager->GetCompositeRelief();

        vcCadContour* earlier = Add(EditSquare(60, 10, 5), false);
        doc->AddUndoState(std::make_unique<umVectorCreateState>(293, earlier));
        // Used only for its address, to tell whether the same step is still on top of the list.
        userStep = doc->GetUndoManager().PeekUndo();
        earlierId = earlier->GetGuid();
        // Adding the undo step marked the job modified; clearing the flag lets a later check speak
        // for the split alone.
        doc->SetModifiedFlag(false);
    }
    ~SplitDocTest() override { GetJobMaterialBlock() = saved; }

    // The direction counts: the side to the left of the way from the first point to the second
    // becomes the first half.
    vcCadContour* Line(double x0, double y0, double x1, double y1)
    {
        auto* c = new vdContour(0.001);
        c->AddLine(gePoint2(x0, y0), gePoint2(x1, y1));
        return Add(c, false);
    }
    void Select(std::vector<vcCadObject*> objects)
    {
        doc->GetSelectionList().Clear();
        for (vcCadObject* o : objects)
            doc->GetSelectionList().Add(o, true, false);
    }
    // Calls the registered handler directly, without asking first whether the command is enabled.
    void RunSplit() { bcdCommandTable::Get().Find(33341)->handler(*doc); }
    std::vector<std::wstring> Shown()
    {
        std::vector<std::wstring> texts;
        for (const auto& r : boxes.Shown())
            texts.push_back(r.text);
        return texts;
    }
    // The names come in tree order, so comparing the lists also checks which half stands first.
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (const cmObjectNode* child : manager->GetRoot().GetChildren())
            names.push_back(child->GetName());
        return names;
    }
    // Rebuilds the composite before comparing. The grids must match first, because both reliefs
    // are read with the same row and column numbers.
    void ExpectCompositeAsBefore()
    {
        ASSERT_TRUE(manager->UpdateCompositeModel(false, false));
        const rlfDrawableRelief& now = *manager->GetCompositeRelief();
        ASSERT_TRUE(now.HasSameGrid(before));
        for (int i = 0; i < now.m_rows; ++i)
            for (int j = 0; j < now.m_columns; ++j)
                ASSERT_NEAR(now.Height(j, i), before.Height(j, i), 1e-4) << j << "," << i;
    }
    // Everything as the user left it: the component with its preview, selected as before, and
    // their own step on top of the undo list, still undoable.
    void ExpectJobAsBefore(const std::vector<vcCadObject*>& selection)
    {
        EXPECT_EQ(manager->GetActiveComponentNode(), nullptr);
        EXPECT_EQ(cmActiveComponentNode::GetLiveCount(), 0);
        EXPECT_EQ(Names(), std::vector<std::wstring>{L"Block"});
        // The pointer is compared as well as the id: after a refusal the component must be the
        // original object, not one made anew.
        EXPECT_EQ(manager->FindNode(componentId), component);
        vcCadObject* back = doc->GetLayers().FindObjectByGuid(previewId);
        ASSERT_NE(back, nullptr) << "the preview is back with its id";
        EXPECT_EQ(dynamic_cast<vcCadModelPreview*>(back)->GetComponentId(), componentId);
        EXPECT_EQ(doc->GetSelectionList().GetCount(), static_cast<int>(selection.size()));
        // The preview pointer serves only as a value to look for here; the object itself is read
        // through the one just found by id.
        const bool wasSelected = std::find(selection.begin(), selection.end(), preview) != selection.end();
        EXPECT_EQ(back->TestState(vcStateSelected), wasSelected);
        EXPECT_EQ(doc->GetUndoManager().PeekUndo(), userStep);
        // A split that was started and then taken back must not turn up as something to redo.
        EXPECT_EQ(doc->GetUndoManager().GetRedoCount(), 0);
        EXPECT_FALSE(doc->IsModified());
        ExpectCompositeAsBefore();
    }

    // Each message id gets a text of its own, so a test can tell by the text which message was
    // shown.
    utScopedStrings splitStrings{std::map<unsigned, std::wstring>{
        {293, L"Create Vectors"}, {782, L"Split needs vectors"}, {783, L"One side"}, {784, L"Split Component"},
        {785, L"Edit Component"}, {837, L"Cannot edit"}, {840, L"Merge first?"}, {868, L"Wrong selection"}}};
    mcMaterialBlock saved;
    BramlexModelManager* manager = nullptr;
    cmInstanceNode* component = nullptr;
    vcCadModelPreview* preview = nullptr;
    GUID componentId{}, previewId{}, earlierId{};
    cmMeshModel before;
    const umUndoRedoState* userStep = nullptr;
};
}  // namespace

TEST_F(SplitDocTest, AnythingButOneComponentAndItsVectorIsRefusedWith868)
{
    // Both lines cross the component, so only the make-up of the selection can be the cause of the
    // refusal.
    vcCadContour* line = Line(20, 0, 20, 40);
    vcCadContour* other = Line(25, 0, 25, 40);
    const std::vector<std::vector<vcCadObject*>> selections = {
        {}, {preview}, {line}, {line, other}, {preview, line, other}};
    for (const auto& selection : selections) {
        SCOPED_TRACE(selection.size());
        // Messages gather over the whole test; without this the second case would also see the
        // first one's.
        boxes.Clear();
        Select(selection);
        RunSplit();
        EXPECT_EQ(Shown(), std::vector<std::wstring>{L"Wrong selection"});
        ExpectJobAsBefore(selection);
    }
}

TEST_F(SplitDocTest, AVectorBesideTheComponentShows783AndLeavesTheJobAndTheUndoListAsTheyWere)
{
    // The component ends at x = 30, so a line at x = 50 leaves all of it on one side.
    vcCadContour* beside = Line(50, 0, 50, 40);
    Select({preview, beside});
    RunSplit();
    EXPECT_EQ(Shown(), std::vector<std::wstring>{L"One side"});
    ExpectJobAsBefore({preview, beside});
    // The user's own step is still theirs to undo.
    doc->EditUndo();
    EXPECT_EQ(doc->GetLayers().FindObjectByGuid(earlierId), nullptr);
    // The earlier vector was the only step, so the list is empty once it has been undone.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
}

TEST_F(SplitDocTest, NoJobIsSavedWhileAComponentIsOpen)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("zentu-split-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::wstring path = utWidePath(dir / "job.tsk");
    ASSERT_TRUE(manager->ActivateComponent(componentId, true));
    EXPECT_FALSE(doc->SaveProjectFile(path));
    // The refusal has to come before the file is created, not after a part of it is written.
    EXPECT_FALSE(fs::exists(dir / "job.tsk"));
    // Closing the component is enough to lift the refusal: the same path is accepted next.
    ASSERT_TRUE(manager->DeactivateComponent(false));
    EXPECT_TRUE(doc->SaveProjectFile(path));
    fs::remove_all(dir);
}

TEST_F(SplitDocTest, ASplitIsOneUndoStepOfItsOwnAndUndoBringsTheComponentBack)
{
    // Upwards through the middle of the component: the left half is marked.
    vcCadContour* line = Line(20, 0, 20, 40);
    Select({preview, line});
    RunSplit();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Block - A", L"Block - B"}));
    // The original leaves the tree; both halves are new nodes with ids of their own.
    EXPECT_EQ(manager->FindNode(componentId), nullptr);
    EXPECT_EQ(cmActiveComponentNode::GetLiveCount(), 0);
    const cmObjectNode* a = manager->GetRoot().GetChildren().front();
    const cmObjectNode* b = manager->GetRoot().GetChildren().back();
    // Within a cell of the line on either side.
    EXPECT_NEAR(a->GetBounds().minX, 10.0, 0.5);
    EXPECT_NEAR(a->GetBounds().maxX, 20.0, 0.5);
    EXPECT_NEAR(b->GetBounds().minX, 20.0, 0.5);
    EXPECT_NEAR(b->GetBounds().maxX, 30.0, 0.5);
    // The halves together must give the same surface as the whole, with no gap or doubled height
    // along the line.
    ExpectCompositeAsBefore();
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    // The first half's preview ends up selected, in place of the component and the line.
    EXPECT_EQ(doc->GetSelectionList().ToVector().front()->GetGuid(), a->GetPreviewObjectId());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(UndoText(), L"Split Component");
    // The user's step and one more: removing the component and adding two halves count as a single
    // step.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 2);

    doc->EditUndo();
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Block"});
    ASSERT_NE(manager->FindNode(componentId), nullptr);
    EXPECT_NE(doc->GetLayers().FindObjectByGuid(previewId), nullptr);
    EXPECT_EQ(doc->GetUndoManager().PeekUndo(), userStep);
    ExpectCompositeAsBefore();
}

TEST_F(SplitDocTest, AnEditedComponentKeepsItsGuidAndUndoBringsTheOriginalBack)
{
    ASSERT_TRUE(manager->ActivateComponent(componentId, true));
    cmMeshModel* working = manager->GetWorkingModel();
    int raised = 0;
    // The count goes up only for cells that have a height, so the first 40 of those rise from 3 to
    // 5 and the empty ones stay empty.
    for (float& h : working->m_heights)
        if (h != cmMeshModel::NoHeight && raised++ < 40)
            h += 2.0f;
    ASSERT_TRUE(manager->DeactivateComponent(true));
    cmObjectNode* edited = manager->FindNode(componentId);
    ASSERT_NE(edited, nullptr);
    // Same id, different object: keeping the edit puts a new node in the old one's place. The old
    // pointer is compared and not followed.
    EXPECT_NE(edited, component);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Block"});
    EXPECT_EQ(UndoText(), L"Edit Component");
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 2);
    ASSERT_TRUE(manager->UpdateCompositeModel(false, false));
    float highest = 0.0f, lowest = 0.0f;
    // The lowest height comes first in the argument list. The highest shows that the edit reached
    // the composite: 3 + 2 = 5.
    manager->GetCompositeRelief()->ComputeHeightRange(lowest, highest);
    EXPECT_NEAR(highest, 5.0f, 1e-4);

    doc->EditUndo();
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Block"});
    EXPECT_NE(manager->FindNode(componentId), nullptr);
    EXPECT_EQ(doc->GetUndoManager().PeekUndo(), userStep);
    ExpectCompositeAsBefore();
}
