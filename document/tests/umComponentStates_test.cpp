/*
 * Runs the model manager's commands that create, group, ungroup, delete and bake components, then
 * steps back and forth through the document's undo list. Around a step the tests compare things
 * that must agree: the order of the top-level nodes, the pictures on the drawing and the heights
 * of the composite relief. Ids are noted before a step and looked up again after it, since an undo
 * or redo may put a new object in the place of the old one. Composite heights are copied out
 * first, so that a later rebuild cannot change the values compared against.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "components/cmModelNode.h"
#include "document/tests/ComponentFixture.h"

namespace {
class ComponentStatesTest : public ComponentFixture {};
}  // namespace

TEST_F(ComponentStatesTest, HeightFieldsWithoutTwoRowsAndColumnsOfDataMakeNoComponent)
{
    // The filled block starts at row 5, column 3 of a 20 by 20 mesh: "one row" sets row 5, columns
    // 3 to 12, and "one column" sets column 3, rows 5 to 14. The last case leaves the mesh unset
    // altogether.
    struct Case {
        const char* what;
        int columns, rows;
        bool fill;
    } cases[] = {{"one row", 10, 1, true}, {"one column", 1, 10, true}, {"no heights", 10, 10, false}};
    for (const Case& c : cases) {
        cmMeshModel mesh(20, 20, 20.0f, 20.0f);
        if (c.fill)
            for (int i = 0; i < c.rows; ++i)
                for (int j = 0; j < c.columns; ++j)
                    mesh.GetValues()[(5 + i) * 20 + 3 + j] = 2.0f;
        EXPECT_EQ(manager->CreateComponentFromModel(&mesh, cmCombineAdd, true, L"X", false, nullptr, true, true),
                  nullptr)
            << c.what;
    }
    EXPECT_TRUE(manager->IsEmpty());
    // A refused creation must leave no undo step, or the user could undo something that never
    // happened.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);

    // Two rows are enough; the master holds only the cells with data, placed where they were.
    cmMeshModel mesh(20, 20, 20.0f, 20.0f);
    // Cells in rows 5 and 6, columns 3 to 12, get a height, so the master shrinks to 10 by 2. Mesh
    // cells are one unit wide, so the point (8.5, 5.5) below lies in column 8, row 5.
    for (int j = 3; j < 13; ++j)
        mesh.GetValues()[5 * 20 + j] = mesh.GetValues()[6 * 20 + j] = 2.0f;
    cmInstanceNode* made = manager->CreateComponentFromModel(&mesh, cmCombineAdd, true, L"X", false, nullptr, true, true);
    ASSERT_NE(made, nullptr);
    auto* master = dynamic_cast<cmModelNode*>(manager->FindMaster(made->GetMasterId()));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetMesh()->m_columns, 10);
    EXPECT_EQ(master->GetMesh()->m_rows, 2);
    EXPECT_NEAR(manager->GetCompositeRelief()->GetHeightAt(8.5, 5.5), 2.0, 1e-4);
}

TEST_F(ComponentStatesTest, UndoingACreationTakesNodeMasterPictureAndHeightsAwayAndRedoBringsTheSameBack)
{
    Make(L"Seed", 80, 40, 4, 4, 1.0f);
    // The name means without the block: the seed's heights are already in it.
    const std::vector<float> empty = Composite();
    cmInstanceNode* block = Make(L"Block", 10, 10, 20, 10, 3.0f);
    ASSERT_NE(block, nullptr);
    // Copied as values, because the undo takes the node, its master and its picture away and block
    // must not be used after it.
    const GUID node = block->GetGuid(), master = block->GetMasterId(), picture = block->GetPreviewObjectId();
    ASSERT_NE(PictureOf(block), nullptr);
    EXPECT_EQ(UndoText(), L"Create Component");
    const std::vector<float> with = Composite();
    EXPECT_NEAR(manager->GetCompositeRelief()->GetHeightAt(15, 15), 3.0, 1e-4);

    doc->EditUndo();
    EXPECT_EQ(manager->FindNode(node), nullptr);
    EXPECT_EQ(manager->FindMaster(master), nullptr);
    EXPECT_EQ(doc->GetLayers().FindObjectByGuid(picture), nullptr);
    EXPECT_EQ(Composite(), empty);

    doc->EditRedo();
    cmObjectNode* back = manager->FindNode(node);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(manager->FindMaster(master), nullptr);
    EXPECT_EQ(back->GetPreviewObjectId(), picture);
    auto* shown = dynamic_cast<vcCadModelPreview*>(doc->GetLayers().FindObjectByGuid(picture));
    ASSERT_NE(shown, nullptr);
    // The picture must point at the node that came back, not at one the undo removed.
    EXPECT_EQ(shown->GetComponentNode(), back);
    EXPECT_NE(shown->GetImage(), nullptr);
    EXPECT_EQ(Composite(), with);
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"Seed", L"Block"}));
}

TEST_F(ComponentStatesTest, GroupingKeepsThePlaceOfTheFirstAndNamesTheGroupOnce)
{
    Make(L"P", 0, 0, 5, 5, 1.0f);
    cmInstanceNode* a = Make(L"A", 10, 10, 5, 5, 2.0f, cmCombineSubtract);
    Make(L"Q", 20, 0, 5, 5, 1.0f);
    cmInstanceNode* b = Make(L"B", 30, 10, 5, 5, 3.0f);
    // Selected in reverse, B before A, to show that the group still takes A's place, A's name and
    // A as its first child.
    SelectPictures({b, a});
    cmGroupNode* group = manager->GroupSelectedComponents(786);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"P", L"A Group", L"Q"}));
    EXPECT_EQ(group->GetCombineMode(), cmCombineAdd);  // subtract becomes add
    ASSERT_EQ(group->GetChildCount(), 2);
    EXPECT_EQ(group->GetChildren().front(), a);  // tree order, not selection order

    // The group's picture alone is selected; grouping a group named with the suffix adds none.
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    EXPECT_EQ(doc->GetSelectionList().ToVector()[0]->GetGuid(), group->GetPreviewObjectId());
    cmInstanceNode* c = Make(L"C", 40, 10, 5, 5, 1.0f);
    SelectPictures({group, c});
    // The first member in the tree is the group already called A Group, so the new name stays A
    // Group and does not become A Group Group.
    cmGroupNode* outer = manager->GroupSelectedComponents(786);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetName(), L"A Group");
}

TEST_F(ComponentStatesTest, UndoingAGroupingBringsBackTheMembersPicturesAndRedoTheSameGroup)
{
    std::vector<cmInstanceNode*> members{Make(L"A", 5, 5, 5, 5, 1.0f), Make(L"B", 15, 5, 5, 5, 2.0f),
                                         Make(L"C", 25, 5, 5, 5, 3.0f)};
    Make(L"D", 35, 5, 5, 5, 4.0f);
    const std::vector<GUID> pictures = ComponentObjectIds();
    const std::vector<float> before = Composite();
    SelectPictures({members[0], members[1], members[2]});
    cmGroupNode* group = manager->GroupSelectedComponents(786);
    ASSERT_NE(group, nullptr);
    const GUID groupId = group->GetGuid(), groupPicture = group->GetPreviewObjectId();
    // Three member pictures give way to one for the group, which with D's makes two.
    EXPECT_EQ(ComponentObjectIds().size(), 2u);
    EXPECT_EQ(UndoText(), L"Group Components");
    // Grouping only rearranges the tree, so the heights must match exactly, with no tolerance.
    EXPECT_EQ(Composite(), before);

    doc->EditUndo();
    EXPECT_EQ(manager->FindNode(groupId), nullptr);
    std::vector<GUID> now = ComponentObjectIds();
    EXPECT_EQ(now.size(), 4u);
    for (const GUID& id : pictures)
        EXPECT_NE(std::find(now.begin(), now.end(), id), now.end());
    // The member pointers are used again here, so grouping and its undo must keep these very nodes
    // alive while they sit inside the group.
    for (cmInstanceNode* member : members) {
        auto* picture = dynamic_cast<vcCadModelPreview*>(PictureOf(member));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetComponentNode(), member);
        EXPECT_NE(picture->GetImage(), nullptr);
        EXPECT_FALSE(picture->IsSelected());
    }
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"A", L"B", L"C", L"D"}));
    EXPECT_EQ(Composite(), before);

    doc->EditRedo();
    cmObjectNode* again = manager->FindNode(groupId);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->AsGroup(), nullptr);
    EXPECT_EQ(again->AsGroup()->GetChildCount(), 3);
    EXPECT_EQ(again->GetPreviewObjectId(), groupPicture);
    auto* picture = dynamic_cast<vcCadModelPreview*>(doc->GetLayers().FindObjectByGuid(groupPicture));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetComponentNode(), again);
    EXPECT_EQ(ComponentObjectIds().size(), 2u);
    EXPECT_EQ(Composite(), before);
}

TEST_F(ComponentStatesTest, UngroupingPutsEachChildRightAfterTheGroupsPredecessorAndUndoRegroups)
{
    Make(L"P", 0, 0, 5, 5, 1.0f);
    cmInstanceNode* a = Make(L"A", 10, 10, 5, 5, 2.0f);
    cmInstanceNode* b = Make(L"B", 12, 12, 5, 5, 3.0f, cmCombineMergeHigh);
    Make(L"Q", 30, 0, 5, 5, 1.0f);
    SelectPictures({a, b});
    cmGroupNode* group = manager->GroupSelectedComponents(786);
    ASSERT_NE(group, nullptr);
    // The group moves: its members move with it when it goes.
    auto* picture = dynamic_cast<vcComponentPreview*>(PictureOf(group));
    ASSERT_NE(picture, nullptr);
    // Moves A from 10..15 by 10..15 to 15..20 by 12..17, and B to 17..22 by 14..19, so the point
    // (16, 13) checked below lies in A alone.
    picture->Transform(geMatrix3::Translation({5, 2}));
    const GUID groupId = group->GetGuid(), groupPicture = group->GetPreviewObjectId();
    const std::vector<float> grouped = Composite();

    SelectPictures({group});
    ASSERT_TRUE(manager->UngroupSelectedComponents());
    // Both children are inserted directly after P, A first and then B, so B ends up before A.
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"P", L"B", L"A", L"Q"}));
    EXPECT_EQ(manager->FindNode(groupId), nullptr);
    EXPECT_EQ(doc->GetLayers().FindObjectByGuid(groupPicture), nullptr);
    ASSERT_NE(PictureOf(a), nullptr);
    ASSERT_NE(PictureOf(b), nullptr);
    EXPECT_NEAR(manager->GetCompositeRelief()->GetHeightAt(16, 13), 2.0, 1e-4);  // A moved by (5, 2)
    EXPECT_EQ(UndoText(), L"Ungroup Components");

    doc->EditUndo();
    cmObjectNode* back = manager->FindNode(groupId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"P", L"A Group", L"Q"}));
    EXPECT_EQ(back->AsGroup()->GetChildCount(), 2);
    // Members have no picture while grouped, so the count below is three: P, the group and Q.
    EXPECT_EQ(PictureOf(a), nullptr);
    ASSERT_NE(doc->GetLayers().FindObjectByGuid(groupPicture), nullptr);
    EXPECT_EQ(ComponentObjectIds().size(), 3u);
    // The moved group's transform now sits in its members': the same heights up to rounding.
    const std::vector<float> regrouped = Composite();
    ASSERT_EQ(regrouped.size(), grouped.size());
    for (size_t i = 0; i < grouped.size(); ++i)
        ASSERT_NEAR(regrouped[i], grouped[i], 1e-4) << "cell " << i;

    doc->EditRedo();
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"P", L"B", L"A", L"Q"}));
    EXPECT_EQ(ComponentObjectIds().size(), 4u);
    EXPECT_EQ(doc->GetLayers().FindObjectByGuid(groupPicture), nullptr);
}

TEST_F(ComponentStatesTest, AnUndoneDeletionPutsTheNodesBackAtTheirPlacesUnselectedWithTheirPictures)
{
    Make(L"P", 0, 0, 5, 5, 1.0f);
    cmInstanceNode* a = Make(L"A", 10, 10, 5, 5, 2.0f);
    Make(L"Q", 20, 0, 5, 5, 1.0f);
    cmInstanceNode* b = Make(L"B", 30, 10, 5, 5, 3.0f);
    const GUID aId = a->GetGuid(), bId = b->GetGuid(), aPicture = a->GetPreviewObjectId();
    const std::vector<float> before = Composite();
    SelectPictures({a, b});
    const int steps = doc->GetUndoManager().GetUndoCount();

    // The ids are given in the opposite order to the tree, and still both nodes go in one step and
    // return to their own places.
    ASSERT_TRUE(manager->DeleteComponents({bId, aId}, true));
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"P", L"Q"}));
    EXPECT_EQ(doc->GetLayers().FindObjectByGuid(aPicture), nullptr);
    EXPECT_EQ(ComponentObjectIds().size(), 2u);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Delete Components");
    EXPECT_NE(Composite(), before);

    doc->EditUndo();
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"P", L"A", L"Q", L"B"}));
    for (const GUID& id : {aId, bId}) {
        cmObjectNode* node = manager->FindNode(id);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->IsSelected());
        auto* picture = dynamic_cast<vcCadModelPreview*>(PictureOf(node));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetComponentNode(), node);
        EXPECT_FALSE(picture->IsSelected());
    }
    EXPECT_EQ(Composite(), before);

    doc->EditRedo();
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"P", L"Q"}));
    EXPECT_EQ(ComponentObjectIds().size(), 2u);
}

TEST_F(ComponentStatesTest, BakingMakesOneComponentAfterTheLastAndDeletesTheSourcesInOneStep)
{
    cmInstanceNode* a = Make(L"A", 10, 10, 10, 10, 2.0f);
    cmInstanceNode* hidden = Make(L"H", 60, 10, 5, 5, 1.0f);
    cmInstanceNode* b = Make(L"B", 15, 15, 10, 10, 1.0f, cmCombineMergeHigh);
    Make(L"Z", 80, 30, 5, 5, 4.0f);
    hidden->SetVisible(false);
    const GUID aId = a->GetGuid(), bId = b->GetGuid();
    const int steps = doc->GetUndoManager().GetUndoCount();

    // A hidden source makes the bake refuse: it returns null, shows one message and adds no undo
    // step, so A is still there for the next try.
    EXPECT_EQ(manager->BakeComponents({aId, hidden->GetGuid()}, true, true, true), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Hidden");
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps);

    // Taken after H was hidden, so it can match the heights after the undo exactly.
    const std::vector<float> before = Composite();
    cmInstanceNode* baked = manager->BakeComponents({aId, bId}, true, true, true);
    ASSERT_NE(baked, nullptr);
    // B, the last source, stood between H and Z, so the merged component takes that place; its
    // name comes from A, the first.
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"H", L"A Merged", L"Z"}));
    EXPECT_EQ(manager->FindNode(aId), nullptr);
    EXPECT_EQ(manager->FindNode(bId), nullptr);
    EXPECT_NE(PictureOf(baked), nullptr);
    // The hidden H keeps its picture and is counted with the merged component and Z.
    EXPECT_EQ(ComponentObjectIds().size(), 3u);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Merge Components");
    // A covers 10 to 20 and B 15 to 25 in both directions: (12, 12) is A alone at 2, (17, 17) is
    // in both and takes the higher of 2 and 1 rather than their sum 3, and (23, 23) is B alone at
    // 1.
    EXPECT_NEAR(manager->GetCompositeRelief()->GetHeightAt(12, 12), 2.0, 1e-4);
    EXPECT_NEAR(manager->GetCompositeRelief()->GetHeightAt(17, 17), 2.0, 1e-4);  // merge high over add
    EXPECT_NEAR(manager->GetCompositeRelief()->GetHeightAt(23, 23), 1.0, 1e-4);

    doc->EditUndo();
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"A", L"H", L"B", L"Z"}));
    EXPECT_EQ(ComponentObjectIds().size(), 4u);
    EXPECT_EQ(Composite(), before);
    doc->EditRedo();
    EXPECT_EQ(TopNames(), (std::vector<std::wstring>{L"H", L"A Merged", L"Z"}));
}
