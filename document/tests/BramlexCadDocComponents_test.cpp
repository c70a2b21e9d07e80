/*
 * Drives a job through its component commands (import, drop, group, ungroup, merge, delete, trace,
 * create from simulation, pick in the 3D view) and checks what each leaves behind. A component
 * exists both as a node in the manager's tree and as a picture on the drawing, joined by the
 * preview object id, and the tests compare the two with each other and with the composite relief
 * built from the nodes. Commands act on the selected pictures, so a test makes components, selects
 * their pictures, runs the command and then reads tree, drawing, undo count and recorded message
 * boxes. Undo counts are taken relative to a starting value because making a component is itself
 * an undoable step.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "components/tests/cmClipartTestFile.h"
#include "components/tests/ioB3dTestFile.h"
#include "document/bcdDropImporter.h"
#include "document/bcdFormatText.h"
#include "document/tests/ComponentFixture.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcContextMenu.h"
#include "drawing/vcDroppedFiles.h"
#include "drawing/vcSelectTool.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dRecordingView.h"
#include "geometry/gePoint3.h"
#include "util/utFilePaths.h"
#include "util/utStringConv.h"

namespace BramlexCadDocComponents_test {

namespace {
class ComponentCommandsTest : public ComponentFixture {
protected:
    // Puts the bytes in the test temp folder, replacing a file of the same name, and returns the
    // wide path that the import calls take. The stream is a temporary, so it is flushed and closed
    // at the end of its statement, before anyone opens the path.
    std::wstring WriteFile(const std::string& name, const cmClipartTest::Bytes& bytes)
    {
        const auto path = std::filesystem::path(testing::TempDir()) / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return utWidePath(path);
    }
    // The top-level node added last, relying on new nodes going to the end of the root's children.
    // There must be at least one child, since back() on an empty list is undefined.
    cmObjectNode* Last() { return manager->GetRoot().GetChildren().back(); }
};
}  // namespace

TEST_F(ComponentCommandsTest, ADroppedComponentFileGroupedUngroupedAndBakedUndoesStepByStepToTheSameComposite)
{
    // Make takes a name, the lower left corner, width, height and the height of the surface: here
    // a 10 x 10 block at (60, 20), 1.5 high. It stays outside the import, so the undos must end
    // with it alone.
    cmInstanceNode* other = Make(L"Other", 60, 20, 10, 10, 1.5f);
    const std::vector<float> start = Composite();
    const std::wstring path = WriteFile("two-parts.3DCLIP", cmClipartTest::TwoPartFile().File());
    const gePoint2 target = view.ClientToWorld(vcPixel{200, 150});
    const vcPixel drop{200, 150};
    // Read after Make, so that the counts below cover just the commands under test.
    const int steps = doc->GetUndoManager().GetUndoCount();

    // Dropped: one component (the file's group) centred on the drop point, selected, one step.
    ASSERT_TRUE(doc->ImportComponentFile(path, L"Clip", 0, &drop, true));
    cmObjectNode* clip = Last();
    ASSERT_NE(clip->AsGroup(), nullptr);
    EXPECT_EQ(clip->GetName(), L"Clip");
    EXPECT_EQ(clip->AsGroup()->GetChildCount(), 2);
    geBox2 box;
    geMatrix3 matrix;
    ASSERT_TRUE(clip->GetRealWorldBounds(box, matrix));
    // Centred by its picture, whose pixels may reach a little past the component.
    EXPECT_NEAR((box.minX + box.maxX) / 2, target.x, 0.01);
    EXPECT_NEAR((box.minY + box.maxY) / 2, target.y, 0.01);
    EXPECT_NEAR(box.GetWidth(), 6.0, 1e-6);  // millimetres into a millimetre job
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    // The selection holds pictures, not nodes, so the match goes through the node's preview object
    // id.
    EXPECT_EQ(doc->GetSelectionList().GetHead()->GetGuid(), clip->GetPreviewObjectId());
    EXPECT_TRUE(doc->IsSelectToolActive());
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Import Component");
    // states[i] is the composite before step i + 1: 0 before the import, 1 before grouping, 2
    // before ungrouping, 3 before merging. The undo loop at the end reads it backwards.
    std::vector<std::vector<float>> states{start, Composite()};
    // Without a visible change here, the comparison after undoing the import would prove nothing.
    EXPECT_NE(states[1], start);

    SelectPictures({clip, other});
    ASSERT_TRUE(doc->Group(&view));
    states.push_back(Composite());
    cmObjectNode* group = Last();
    ASSERT_EQ(group->AsGroup()->GetChildCount(), 2);

    SelectPictures({group});
    ASSERT_TRUE(doc->Ungroup(&view, false, true));
    states.push_back(Composite());
    // Ungrouping opens one level only. The imported clip is itself a group of two, and had it been
    // opened as well the root would hold three children.
    ASSERT_EQ(manager->GetRoot().GetChildCount(), 2);

    doc->GetSelectionList().Clear();
    for (cmObjectNode* node : manager->GetRoot().GetChildren())
        doc->GetSelectionList().Add(PictureOf(node), true, false);
    doc->OnMergeComponents();
    ASSERT_EQ(manager->GetRoot().GetChildCount(), 1);
    EXPECT_EQ(Last()->GetName(), L"Clip Merged");  // ungrouping put Clip first
    // Import, group, ungroup and merge each add exactly one step.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps + 4);
    EXPECT_EQ(ComponentObjectIds().size(), 1u);

    // The counter is tested before it is decremented, so the body sees 3, 2, 1, 0 and the unsigned
    // index never wraps inside it. The first undo takes back the merge and must give states[3],
    // the surface after ungrouping.
    for (size_t i = states.size(); i-- > 0;) {
        doc->EditUndo();
        EXPECT_EQ(Composite(), states[i]) << "after undoing step " << i + 1;
    }
    EXPECT_EQ(TopNames(), std::vector<std::wstring>{L"Other"});
    EXPECT_EQ(ComponentObjectIds().size(), 1u);
    // Undo has to give back the uses of shared masters as well as the nodes, which a comparison of
    // names and heights would not show.
    EXPECT_TRUE(manager->CheckMasterUseCounts());
}

// A sibling product's 3D design (a project file) let go over the drawing: its model becomes one
// component named after the file, centred where it was dropped, selected, one undo step.
TEST_F(ComponentCommandsTest, ADroppedProjectBecomesOneSelectedComponentAtTheDropPoint)
{
    // The project: a 20 x 10 block 4 high at (10, 10), saved, then taken out of this job again.
    ASSERT_NE(Make(L"Block", 10, 10, 20, 10, 4.0f), nullptr);
    const std::wstring path = utWidePath(std::filesystem::path(testing::TempDir()) / "Vase.tsk3d");
    ASSERT_TRUE(doc->SaveProjectFile(path));
    // Takes back the one step that Make added, so the model now exists only in the saved file.
    doc->EditUndo();
    ASSERT_TRUE(TopNames().empty());
    // Clears the flag left by the setup, so that a modified job further down can only be the
    // drop's doing.
    doc->SetModifiedFlag(false);
    const int steps = doc->GetUndoManager().GetUndoCount();

    const vcPixel drop{250, 120};
    const gePoint2 target = view.ClientToWorld(drop);
    std::unique_ptr<vcDropImporter> importer = bcdMakeDropImporter(*doc);
    ASSERT_TRUE(vcDispatchDroppedFiles(*importer, {path}, drop));
    EXPECT_TRUE(boxes.Shown().empty());
    // The component keeps the file's full name, extension included.
    ASSERT_EQ(TopNames(), std::vector<std::wstring>{L"Vase.tsk3d"});
    cmObjectNode* vase = Last();
    geBox2 box;
    geMatrix3 matrix;
    ASSERT_TRUE(vase->GetRealWorldBounds(box, matrix));
    EXPECT_NEAR((box.minX + box.maxX) / 2, target.x, 0.01);
    EXPECT_NEAR((box.minY + box.maxY) / 2, target.y, 0.01);
    // The block is centred on the drop point, so the composite there must have the block's height
    // of 4. This shows that the model arrived, not just a box of the right size.
    EXPECT_NEAR(manager->GetCompositeRelief()->GetHeightAt(target.x, target.y), 4.0, 1e-3);
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    EXPECT_EQ(doc->GetSelectionList().GetHead()->GetGuid(), vase->GetPreviewObjectId());
    EXPECT_TRUE(doc->IsSelectToolActive());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Import Component");

    doc->EditUndo();
    EXPECT_TRUE(TopNames().empty());
    EXPECT_TRUE(ComponentObjectIds().empty());
    EXPECT_TRUE(manager->CheckMasterUseCounts());
    // Redo must bring back the node, its picture and the heights, so all three are checked again.
    doc->EditRedo();
    EXPECT_EQ(TopNames(), std::vector<std::wstring>{L"Vase.tsk3d"});
    EXPECT_EQ(ComponentObjectIds().size(), 1u);
    EXPECT_NEAR(manager->GetCompositeRelief()->GetHeightAt(target.x, target.y), 4.0, 1e-3);
}

// One job file open twice gives two jobs whose components have the same ids. Closing the first
// (while the second is the job open) frees its pictures without taking the second's components.
TEST_F(ComponentCommandsTest, ClosingAJobLeavesTheComponentsOfAJobOpenFromTheSameFile)
{
    ASSERT_NE(Make(L"Block", 10, 10, 20, 10, 4.0f), nullptr);
    ASSERT_NE(Make(L"Other", 60, 20, 10, 10, 1.5f), nullptr);
    const std::wstring path = utWidePath(std::filesystem::path(testing::TempDir()) / "Twice.tsk");
    ASSERT_TRUE(doc->SaveProjectFile(path));
    doc->SetModifiedFlag(false);
    auto second = std::make_unique<BramlexCadDoc>();
    ASSERT_TRUE(second->OnOpenDocument(path));
    BramlexModelManager* kept = second->GetModelManager();
    ASSERT_EQ(kept->GetRoot().GetChildCount(), 2);
    // Copies the heights out before the first job closes, to have something independent of the
    // relief to compare with. With no relief or no grid the copy is empty, which cannot equal the
    // grid required at the end.
    const std::vector<float> composite = [&] {
        rlfDrawableRelief* relief = kept->GetCompositeRelief();
        return relief && relief->HasGrid()
                   ? std::vector<float>(relief->GetValues(), relief->GetValues() + relief->m_columns * relief->m_rows)
                   : std::vector<float>{};
    }();

    // Cleared before the job goes, so that the fixture keeps no pointer to the manager of a
    // destroyed job.
    manager = nullptr;
    doc.reset();

    ASSERT_EQ(kept->GetRoot().GetChildCount(), 2);
    // Both jobs hold the same ids, so a removal that went by id alone could hit the wrong job.
    // Each node kept must still find its picture in its own job's layers.
    for (const cmObjectNode* node : kept->GetRoot().GetChildren()) {
        vcCadObject* picture = second->GetLayers().FindObjectByGuid(node->GetPreviewObjectId());
        ASSERT_NE(picture, nullptr) << utWideToUtf8(node->GetName());
        EXPECT_TRUE(IsComponentObject(picture));
    }
    EXPECT_TRUE(kept->CheckMasterUseCounts());
    rlfDrawableRelief* relief = kept->GetCompositeRelief();
    ASSERT_TRUE(relief && relief->HasGrid());
    EXPECT_EQ(std::vector<float>(relief->GetValues(), relief->GetValues() + relief->m_columns * relief->m_rows),
              composite);
}

// A project that gives no model, dropped or imported: its load error once (with the drop, then
// 564 with the path), nothing added, the job not marked modified.
TEST_F(ComponentCommandsTest, AProjectThatGivesNoModelAddsNothing)
{
    ASSERT_NE(Make(L"Block", 10, 10, 20, 10, 4.0f), nullptr);
    const auto folder = std::filesystem::path(testing::TempDir());
    const std::wstring whole = utWidePath(folder / "whole.tsk3d");
    ASSERT_TRUE(doc->SaveProjectFile(whole));
    doc->EditUndo();
    std::ifstream in(utFsPath(whole), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::wstring truncated = utWidePath(folder / "Truncated.tsk3d");
    // Only the first half of the bytes is written, so the file begins like a real project and
    // breaks off partway.
    std::ofstream(utFsPath(truncated), std::ios::binary).write(bytes.data(),
                                                                             std::streamsize(bytes.size() / 2));
    // A project without model objects.
    const std::wstring bare = utWidePath(folder / "Bare.tsk3d");
    ASSERT_TRUE(b3d_test_file::WriteDesign(bare, {b3d_test_file::Storage(L"VectorData", {})}));

    doc->SetModifiedFlag(false);
    const int steps = doc->GetUndoManager().GetUndoCount();
    boxes.Clear();
    // Called directly, with no drop point, the import reports its load error and nothing more. The
    // second box in the loop below comes with the drop route.
    EXPECT_FALSE(doc->ImportProjectAsComponent(bare, L"Bare", nullptr, true));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(L"Code 501"), std::wstring::npos);

    std::unique_ptr<vcDropImporter> importer = bcdMakeDropImporter(*doc);
    // Three ways to get no model: a file with no model objects, one cut short and one that does
    // not exist.
    for (const std::wstring& path : {bare, truncated, utWidePath(folder / "missing.tsk3d")}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        // Cleared on each pass, so that the count of two belongs to this file alone.
        boxes.Clear();
        EXPECT_FALSE(vcDispatchDroppedFiles(*importer, {path}, vcPixel{100, 100}));
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_NE(shown[0].text.find(L"Code "), std::wstring::npos);
        EXPECT_NE(shown[1].text.find(path), std::wstring::npos);
    }
    EXPECT_TRUE(TopNames().empty());
    EXPECT_TRUE(ComponentObjectIds().empty());
    // A failed import must not leave an empty undo step, which the user would meet as an undo that
    // does nothing.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ComponentCommandsTest, GroupHandsTheComponentsToTheManagerAndLeavesOtherObjectsAlone)
{
    cmInstanceNode* a = Make(L"A", 10, 10, 5, 5, 1.0f);
    cmInstanceNode* b = Make(L"B", 20, 10, 5, 5, 2.0f);
    vcCadContour* contour = Add(EditSquare(40, 40), false);
    SelectPictures({a, b});
    // Adds to the selection made above, so two components and one contour are selected together.
    // Grouping still succeeds, but it says that it takes only components and leaves the contour in
    // the layer.
    doc->GetSelectionList().Add(contour, true, false);
    ASSERT_TRUE(doc->Group(&view));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Only components");
    // The group replaces A and B at the top level and takes its name from A.
    EXPECT_EQ(TopNames(), std::vector<std::wstring>{L"A Group"});
    EXPECT_NE(Active()->FindObject(contour->GetGuid()), nullptr);
    EXPECT_EQ(UndoText(), L"Group Components");

    // One component alone is not grouped; a drawing group of contours still is.
    boxes.Clear();
    SelectPictures({Last()});
    EXPECT_FALSE(doc->Group(&view));
    EXPECT_TRUE(boxes.Shown().empty());

    // Its picture offers ungrouping in the select tool's menu; a plain component's does not.
    doc->ActivateSelectTool(false, false);
    auto* tool = dynamic_cast<vcSelectTool*>(doc->GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    // The group's picture is still selected from the step above. The menu follows the selection at
    // the time it is built, so the same tool at the same position gives another answer once C is
    // selected.
    EXPECT_FALSE(tool->BuildContextMenu(&view, {0, 0}).IsDisabled(33235));
    cmInstanceNode* c = Make(L"C", 60, 10, 5, 5, 2.0f);
    SelectPictures({c});
    EXPECT_TRUE(tool->BuildContextMenu(&view, {0, 0}).IsDisabled(33235));
}

TEST_F(ComponentCommandsTest, DeletingComponentPicturesTakesTheComponentsAndUndoBringsBothBack)
{
    cmInstanceNode* a = Make(L"A", 10, 10, 5, 5, 1.0f);
    Make(L"B", 20, 10, 5, 5, 2.0f);
    vcCadContour* contour = Add(EditSquare(40, 40), false);
    // Ids are copied while the node and contour are still there, because pointers taken now cannot
    // be relied on after the deletion.
    const GUID aId = a->GetGuid(), picture = a->GetPreviewObjectId(), contourId = contour->GetGuid();
    const std::vector<float> before = Composite();
    SelectPictures({a});
    doc->GetSelectionList().Add(contour, true, false);
    // The component and the contour go in one step, so the single undo below has to restore both.
    doc->DeleteSelectionWithUndo();
    EXPECT_EQ(manager->FindNode(aId), nullptr);
    EXPECT_EQ(TopNames(), std::vector<std::wstring>{L"B"});
    EXPECT_NE(Composite(), before);

    doc->EditUndo();
    cmObjectNode* back = manager->FindNode(aId);
    ASSERT_NE(back, nullptr);
    // A comes back ahead of B, at its old place and not at the end of the list.
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"A", L"B"}));
    auto* shown = dynamic_cast<vcCadModelPreview*>(doc->GetLayers().FindObjectByGuid(picture));
    ASSERT_NE(shown, nullptr);
    // The restored picture must point at the restored node. A link to the deleted one would still
    // look right on the drawing.
    EXPECT_EQ(shown->GetComponentNode(), back);
    EXPECT_NE(doc->GetLayers().FindObjectByGuid(contourId), nullptr);
    EXPECT_EQ(Composite(), before);

    doc->EditRedo();
    EXPECT_EQ(TopNames(), std::vector<std::wstring>{L"B"});
    EXPECT_EQ(doc->GetLayers().FindObjectByGuid(picture), nullptr);
}

TEST_F(ComponentCommandsTest, TracingGivesTheOutlineOfTheSelectedComponents)
{
    // With nothing selected the command only shows a message.
    doc->OnTraceComponents();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"No components");

    cmInstanceNode* a = Make(L"A", 10, 10, 20, 10, 1.0f);
    Make(L"Far", 70, 30, 10, 10, 2.0f);
    const int objects = UserObjectCount();
    SelectPictures({a});
    doc->OnTraceComponents();
    EXPECT_EQ(UserObjectCount(), objects + 1);
    EXPECT_EQ(UndoText(), L"Trace Component Outline");
    vcCadObject* traced = Active()->GetObjects().ToVector().back();
    auto* outline = dynamic_cast<vcCadContour*>(traced);
    ASSERT_NE(outline, nullptr);
    const geBox2 box = outline->GetBounds();
    // The outline is traced from a grid, so its edges are only as exact as the cells. Two cells of
    // tolerance are allowed around the block's true sides, 10 to 30 in x and 10 to 20 in y.
    const double cell = manager->GetCompositeRelief()->GetMeanCellSize();
    EXPECT_NEAR(box.minX, 10, 2 * cell);
    EXPECT_NEAR(box.maxX, 30, 2 * cell);
    EXPECT_NEAR(box.minY, 10, 2 * cell);
    EXPECT_NEAR(box.maxY, 20, 2 * cell);

    // Two components apart give one group of two outlines.
    SelectPictures({a, manager->GetRoot().GetChildren().back()});
    doc->OnTraceComponents();
    auto* group = dynamic_cast<vcCadObjectGroup*>(Active()->GetObjects().ToVector().back());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetMembers().size(), 2u);
}

TEST_F(ComponentCommandsTest, TheSimulatedMaterialBecomesAComponentAndTheVolumeIsReported)
{
    EXPECT_FALSE(doc->CanMakeComponentFromSimulation());
    Make(L"Block", 10, 10, 20, 10, 3.0f);
    doc->OnModelVolume();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const double volume = manager->GetCompositeModel()->GetVolume();
    // 20 x 10 x 3 is 600 cubic mm, with 5 % (30 cubic mm) left for the grid. The message is then
    // compared with the manager's own figure, so this error does not enter the text.
    EXPECT_NEAR(volume, 600.0, 600.0 * 0.05);
    EXPECT_EQ(boxes.Shown()[0].text, bcdFormatText(BramlexCadDoc::VolumeFormat, volume, "cubic mm"));

    ASSERT_TRUE(doc->SimulateToolpath());
    ASSERT_TRUE(doc->CanMakeComponentFromSimulation());
    // Shift: only where the composite has heights, so the block's area.
    keys.Hold({VK_SHIFT});
    doc->OnComponentFromSimulation();
    // Shift must be released before the command runs again below, or the second component would be
    // cut to the block's area too.
    keys.Hold({});
    ASSERT_EQ(manager->GetRoot().GetChildCount(), 2);
    EXPECT_EQ(Last()->GetName(), L"Simulation");
    const geBox2 box = Last()->GetBounds();
    const double cell = manager->GetSimulationRelief()->GetMeanCellSize();
    EXPECT_NEAR(box.GetWidth(), 20, 2 * cell);
    EXPECT_NEAR(box.GetHeight(), 10, 2 * cell);
    EXPECT_EQ(UndoText(), L"Create Component");

    // Plain: the whole block of material, at the material's size (the simulated block reaches a
    // few cells past it).
    doc->OnComponentFromSimulation();
    const geBox3 material = GetJobMaterialBlock().GetBox();
    // Shows that the simulated relief really is wider than the material, so the sizes checked next
    // can only match if the margin was trimmed off.
    EXPECT_GT(manager->GetSimulationRelief()->m_width, material.GetWidth() + cell);
    EXPECT_NEAR(Last()->GetBounds().GetWidth(), material.GetWidth(), 1e-3);
    EXPECT_NEAR(Last()->GetBounds().GetHeight(), material.GetHeight(), 1e-3);
    EXPECT_NEAR(Last()->GetBounds().minX, material.minX, 1e-3);
    EXPECT_NEAR(Last()->GetBounds().minY, material.minY, 1e-3);
}

TEST_F(ComponentCommandsTest, AComponentOfTheSimulatedMaterialHoldsTheMaterialsVolume)
{
    // The 100 x 50 x 18 mm job with Z zero on its surface, a 2 mm deep 20 x 10 mm dip cut into
    // its material.
    ASSERT_TRUE(doc->SimulateToolpath());
    cmMeshModel* material = manager->GetSimulationRelief();
    ASSERT_NE(material, nullptr);
    int dip = 0;
    // Lowers each cell whose centre lies in the dip. With 1 mm cells starting at 0, column 40 has
    // its centre at 40.5 and is in, while column 60 at 60.5 is out. Values are stored row by row,
    // hence row * columns + column. This is done after the simulation, whose result it edits in
    // place.
    for (int row = 0; row < material->m_rows; ++row)
        for (int column = 0; column < material->m_columns; ++column) {
            const double x = material->m_originX + (column + 0.5) * material->m_cellWidth;
            const double y = material->m_originY + (row + 0.5) * material->m_cellHeight;
            if (x >= 40 && x < 60 && y >= 20 && y < 30) {
                material->GetValues()[static_cast<size_t>(row) * material->m_columns + column] = -2.0f;
                ++dip;
            }
        }
    // If no cell centre fell in the dip, the volume check below would run on an uncut block.
    ASSERT_GT(dip, 0);
    doc->OnComponentFromSimulation();
    ASSERT_EQ(manager->GetRoot().GetChildCount(), 1);
    float low = 0, high = 0;
    Last()->GetRelativeHeightRange(low, high);
    EXPECT_NEAR(low, 0.0f, 1e-3);  // it stands on the material's underside, 18 mm high
    EXPECT_NEAR(high, 18.0f, 1e-3);

    // The material's own volume: 100 x 50 x 18 less the dip, none of the block's margin.
    const double cellArea = material->m_cellWidth * material->m_cellHeight;
    // The dip is counted in cells and not as 20 x 10 x 2, because the grid need not line up with
    // its edges. It comes to about 90000 - 400 = 89600 cubic mm.
    const double expected = 100.0 * 50.0 * 18.0 - dip * 2.0 * cellArea;
    const double volume = manager->GetCompositeModel()->GetVolumeAboveBase();
    EXPECT_NEAR(volume, expected, expected * 0.01);
    doc->OnModelVolume();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, bcdFormatText(BramlexCadDoc::VolumeFormat, volume, "cubic mm"));
    EXPECT_NE(boxes.Shown()[0].text.find(L"between its surface and its base"), std::wstring::npos);
}

TEST_F(ComponentCommandsTest, ADoubleClickInThe3dViewSelectsTheComponentUnderThePointerOnTheDrawing)
{
    cmInstanceNode* a = Make(L"A", 10, 10, 10, 10, 2.0f);
    cmInstanceNode* b = Make(L"B", 60, 20, 10, 10, 3.0f);
    const gePoint3 overA(15, 15, 2), overB(65, 25, 3), between(40, 30, 0);
    // Names are collected in the fixed order A, B, whatever order they were selected in. It also
    // checks that a selected picture's node is flagged as selected, and that the selection list
    // holds nothing else.
    auto selected = [&] {
        std::vector<std::wstring> names;
        for (const cmObjectNode* node : {a, b})
            if (PictureOf(node)->IsSelected()) {
                EXPECT_TRUE(node->IsSelected());
                names.push_back(node->GetName());
            }
        EXPECT_EQ(doc->GetSelectionList().GetCount(), static_cast<int>(names.size()));
        return names;
    };
    using Names = std::vector<std::wstring>;
    doc->GetSelectionList().Clear();
    EXPECT_EQ(doc->FindComponentAtPoint(&overB), b);
    EXPECT_EQ(doc->FindComponentAtPoint(&between), nullptr);
    EXPECT_EQ(doc->FindComponentAtPoint(nullptr), nullptr);

    struct Step {
        const char* what;
        const gePoint3* point;
        unsigned flags;
        Names after;
    };
    // Each step starts from the selection the one before it left, so the rows cannot be reordered.
    // Flag 4 is Shift, which adds a component. Without it, a double-click on a selected component
    // removes just that one (A and B become A), and on an unselected one replaces the selection (A
    // becomes B). A point off every component, or no point at all, clears the selection, even with
    // Shift.
    for (const Step& s : {Step{"A", &overA, 0, {L"A"}}, Step{"Shift adds B", &overB, 4, {L"A", L"B"}},
                          Step{"selected B goes", &overB, 0, {L"A"}}, Step{"B replaces A", &overB, 0, {L"B"}},
                          Step{"Shift adds A", &overA, 4, {L"A", L"B"}}, Step{"off both", &between, 4, {}},
                          Step{"A again", &overA, 0, {L"A"}}, Step{"nothing hit", nullptr, 0, {}}}) {
        SCOPED_TRACE(s.what);
        doc->ToggleComponentAtPoint(s.point, s.flags);
        EXPECT_EQ(selected(), s.after);
    }
}

TEST_F(ComponentCommandsTest, OnlyAJobWithBothViewsHearsThe3dViewsDoubleClicks)
{
    cmInstanceNode* a = Make(L"A", 10, 10, 10, 10, 2.0f);
    b3dRecordingView view3d;
    view3d.ToggleSurfaces();  // its picks pierce nothing: a double-click is one off every component
    // Takes the drawing view away, leaving the 3D view as the job's only one.
    doc->SetView(nullptr);
    theDrawableList.SetView(&view3d);
    doc->OnChangedViewList();
    EXPECT_EQ(doc->GetViewCount(), 1);
    // Something has to be selected, because a double-click that hits nothing shows itself only by
    // clearing the selection.
    SelectPictures({a});
    view3d.OnLButtonDblClk(0, 5, 5);
    EXPECT_TRUE(PictureOf(a)->IsSelected()) << "a job with one view took the 3D view's double-click";

    doc->SetView(&view);
    EXPECT_EQ(doc->GetViewCount(), 2);
    view3d.OnRButtonDblClk(0, 5, 5);
    EXPECT_TRUE(PictureOf(a)->IsSelected()) << "the right button changed the selection";
    // The same click that was ignored with one view now reaches the job and clears the selection.
    view3d.OnLButtonDblClk(0, 5, 5);
    EXPECT_FALSE(PictureOf(a)->IsSelected());
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);
    // The list outlives this test while view3d is a local, so the view is detached before it is
    // destroyed.
    theDrawableList.SetView(nullptr);
}

}  // namespace BramlexCadDocComponents_test
