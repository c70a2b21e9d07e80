/*
 * Checks the toolbox's data without opening a window: which ids are shown, how groups gather
 * commands and when a form may go. The group and form tests are sequences, so later checks rely on
 * the state that earlier calls left.
 */
#include "app/BramlexToolboxModel.h"

#include <gtest/gtest.h>

TEST(ToolboxModel, IdsToShowFollowTheListSkippingIdsWithoutIconsButKeepingGaps)
{
    const std::vector<int> icons{57600, 57601, 57603, 32849};
    struct Case {
        const char* name;
        std::vector<int> list;
        std::vector<int> shown;
    };
    // In the second case 12345 has no icon and is dropped, while 0 and -1 have none either but
    // stay in place as gaps.
    for (const Case& c : {Case{"listed order", {57603, 57600}, {57603, 57600}},
                          Case{"id without icon left out, gaps kept", {57600, 12345, 0, 57601, -1, 32849}, {57600, 0, 57601, -1, 32849}},
                          Case{"empty list", {}, {}}}) {
        EXPECT_EQ(BramlexToolboxModel::IdsToShow(icons, &c.list), c.shown) << c.name;
    }
    // Without a list: every id with an icon, last to first.
    EXPECT_EQ(BramlexToolboxModel::IdsToShow(icons, nullptr), (std::vector<int>{32849, 57603, 57601, 57600}));
}

TEST(ToolboxModel, GroupsAreFoundByCaptionAndCollectTheirCommandsInCallOrder)
{
    BramlexToolboxModel model;
    bool isNew = false;
    model.AddToGroup(130, 128, {57600, 57601}, &isNew);
    EXPECT_TRUE(isNew);
    model.AddToGroup(133, 226, {32923, 32924}, &isNew);
    // The key 133 alone decides the group: toolbar 156 differs from 226, yet the commands are
    // appended and the 0 gap is kept.
    model.AddToGroup(133, 156, {33078, 0}, &isNew);
    EXPECT_FALSE(isNew);
    model.AddToGroup(133, 226, {32925}, &isNew);
    ASSERT_EQ(model.GetGroups().size(), 2u);
    EXPECT_EQ(model.GetGroups()[1].key, 133);
    EXPECT_EQ(model.GetGroups()[1].toolbarId, 226);  // the first icon set's toolbar
    EXPECT_EQ(model.FindGroup(133)->commands, (std::vector<int>{32923, 32924, 33078, 0, 32925}));

    model.CollapseAllGroups();
    EXPECT_FALSE(model.FindGroup(130)->visible);
    model.ShowAllGroups();
    // The result tells whether the key was found, hence false for 999 below.
    EXPECT_TRUE(model.HideGroup(130));
    EXPECT_FALSE(model.FindGroup(130)->visible);
    EXPECT_TRUE(model.FindGroup(133)->visible);
    EXPECT_FALSE(model.HideGroup(999));
    model.Clear();
    EXPECT_TRUE(model.HasNoGroups());
}

TEST(ToolboxModel, AFormIsNotRemovedWhileTheProgramWorks)
{
    BramlexToolboxModel model;
    // With no form the answer is NoForm even while working, so Refused implies a form exists.
    EXPECT_EQ(model.RemoveForm(true), BramlexToolboxModel::Removal::NoForm);
    model.SetForm(true, 230);
    EXPECT_TRUE(model.IsFormFullHeight());
    EXPECT_EQ(model.RemoveForm(true), BramlexToolboxModel::Removal::Refused);
    EXPECT_TRUE(model.HasForm());
    EXPECT_EQ(model.GetFormWidth(), 230);
    EXPECT_EQ(model.RemoveForm(false), BramlexToolboxModel::Removal::Removed);
    EXPECT_FALSE(model.HasForm());
    EXPECT_EQ(model.GetFormWidth(), 0);
}
