// Taking the product's removed commands out of a command bar, on the plain model of controls.
#include "app/BramlexMenuTrim.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using BramlexMenuTrim::Control;

namespace {
Control Item(int command)
{
    return Control{command, false, true, {}};
}
Control Popup(std::vector<Control> children, bool hasBar = true)
{
    return Control{0, true, hasBar, std::move(children)};
}
std::vector<int> Commands(const std::vector<Control>& controls)
{
    std::vector<int> out;
    for (const Control& c : controls)
        out.push_back(c.popup ? -static_cast<int>(c.children.size()) : c.command);
    return out;
}
}  // namespace

TEST(MenuTrim, RemovedCommandsGoAndEmptiedPopupsDisappear)
{
    // Removed commands next to each other: the walk goes on at the same index after a removal.
    std::vector<Control> file = {Item(57600), Item(57607), Item(57609), Item(57606), Item(57603)};
    std::vector<Control> bar = {
        Popup(file),
        Popup({Item(33251), Item(33255)}),                           // every command removed
        Popup({Popup({Item(33129), Item(33362)}), Item(32800)}),     // a popup inside a popup
        Popup({Popup({Item(33129)}), Item(33188)}),                  // emptied from the inside out
        Popup({}, false),                                            // no bar of its own: stays
        Item(881),
        Item(57664),
    };
    BramlexMenuTrim::ControlList controls(bar);
    BramlexMenuTrim::TrimCommandBars(controls);

    ASSERT_EQ(bar.size(), 4u);
    EXPECT_EQ(Commands(bar[0].children), (std::vector<int>{57600, 57603}));
    EXPECT_EQ(Commands(bar[1].children), (std::vector<int>{32800}));
    EXPECT_FALSE(bar[2].hasBar);
    EXPECT_EQ(bar[3].command, 57664);
}

TEST(MenuTrim, TheTableIsTheProductsList)
{
    for (int id : {881, 33211, 33188, 57606, 57607, 57609, 33251, 33255, 33129, 33362, 33265, 32889, 33160})
        EXPECT_TRUE(BramlexMenuTrim::IsRemovedCommand(id)) << id;
    for (int id : {0, 57600, 57664, 32849, 33250, 32917, 33210})
        EXPECT_FALSE(BramlexMenuTrim::IsRemovedCommand(id)) << id;
}

TEST(MenuTrim, WebPagesWithoutAnAddressAreNotOffered)
{
    std::map<std::wstring, std::wstring> settings;
    const auto address = [&](const wchar_t* setting) { return settings[setting]; };
    // Nothing kept: none of the three is offered.
    EXPECT_EQ(BramlexMenuTrim::WebCommandsWithoutAddress(address), (std::vector<int>{33022, 33023, 33041}));
    settings[L"ForumPage"] = L"https://forum.example.org/";
    settings[L"TutorialsPage"] = L"  ";  // blanks are no address
    const std::vector<int> none = BramlexMenuTrim::WebCommandsWithoutAddress(address);
    EXPECT_EQ(none, (std::vector<int>{33022, 33041}));

    std::vector<Control> help = {Item(57670), Item(33042), Item(33022), Item(33023), Item(33041), Item(57664)};
    std::vector<Control> bar = {Popup(help)};
    BramlexMenuTrim::ControlList controls(bar);
    BramlexMenuTrim::TrimCommandBars(controls, none);
    EXPECT_EQ(Commands(bar[0].children), (std::vector<int>{57670, 33042, 33023, 57664}));
}
