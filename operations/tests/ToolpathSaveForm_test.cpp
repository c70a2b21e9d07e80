// The save form without a window: which toolpaths it lists and writes, and why it refuses.
#include "operations/ToolpathSaveForm.h"

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "operations/PrepareWrappedOutput.h"
#include "operations/uiRotaryMcDialog.h"
#include "post/tests/mcSaverTestKit.h"
#include "util/utFilePaths.h"

using namespace saver_test;

namespace {
// Adds to SaverTest a known output choice and the means to open the form and read its controls
// without a window.
class SaveFormTest : public SaverTest {
protected:
    void SetUp() override
    {
        SaverTest::SetUp();
        // The choice is held in two places, the stored profile and a static in the form that
        // outlasts a test. A null text removes the stored value; the static is set by hand.
        utWriteProfileString(mcToolpathsSection, L"OutputVisibleToolpaths", nullptr);
        ToolpathSaveForm::OutputVisibleToolpaths() = true;
    }
    // Calls OnInitDialog itself, as no window is there to do it. Messages shown while opening are
    // cleared, so a test counts only those that come later.
    std::unique_ptr<ToolpathSaveForm> Open()
    {
        auto form = std::make_unique<ToolpathSaveForm>(GetActiveCadDoc(), &manager, nullptr, true, services);
        form->OnInitDialog();
        messages.Clear();
        return form;
    }
    static std::wstring Listed(const ToolpathSaveForm& form) { return form.Control(ToolpathSaveForm::IdList).text; }
    static bool SaveEnabled(const ToolpathSaveForm& form) { return form.Control(mcToolpathSaver::IdSave).enabled; }
};

TEST_F(SaveFormTest, ListsTheVisibleToolpathsOfOneToolAndFollowsTheList)
{
    UsePosts({{"a.pp", PlainPost("G-code (mm)")}}, L"G-code (mm)");
    // The arguments are the name, the tool number and an X position, which is searched for in the
    // written file to tell the toolpaths apart.
    Add(L"Outline", 2, 10);
    Add(L"Hidden one", 2, 100);
    Add(L"Inner", 2, 200);
    // Toolpaths are addressed by their place in the list, counted from 0, so this hides the second
    // one before the form opens.
    manager.SetToolpathVisible(1, false, false);
    auto form = Open();
    EXPECT_TRUE(form->CanSave());
    EXPECT_TRUE(SaveEnabled(*form));
    EXPECT_TRUE(form->Control(ToolpathSaveForm::IdOutputChoice).checked);
    EXPECT_TRUE(form->Control(ToolpathSaveForm::IdList).shown);
    EXPECT_FALSE(form->Control(ToolpathSaveForm::IdReason).shown);
    EXPECT_EQ(Listed(*form), L"Outline\r\n       [2] Mill 2\r\nInner\r\n       [2] Mill 2\r\n");

    // Hiding a toolpath in the list reaches the form at once; so does showing one.
    manager.SetToolpathVisible(2, false, false);
    EXPECT_EQ(Listed(*form), L"Outline\r\n       [2] Mill 2\r\n");
    manager.SetToolpathVisible(1, true, false);
    EXPECT_EQ(Listed(*form), L"Outline\r\n       [2] Mill 2\r\nHidden one\r\n       [2] Mill 2\r\n");

    // Both go into one file in list order.
    dialogs.answer = utWidePath(out() / "both.tap");
    form->OnSaveToolpath();
    const std::string text = ReadFile(out() / "both.tap");
    const size_t first = text.find("X10.000"), second = text.find("X100.000");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    // Inner was visible when the form opened and hidden afterwards, so the file has to follow the
    // visibility at the time of saving.
    EXPECT_EQ(text.find("X200.000"), std::string::npos) << text;
    // The fallback is false and SetUp removed the value, so a true here means the form stored it.
    EXPECT_TRUE(utGetProfileBool(mcToolpathsSection, L"OutputVisibleToolpaths", false));
}

TEST_F(SaveFormTest, DifferentToolsRefuseUntilOnlyTheCurrentToolpathIsWritten)
{
    UsePosts({{"a.pp", PlainPost("G-code (mm)")}}, L"G-code (mm)");
    Add(L"Roughing", 1, 10);
    Add(L"Finishing", 2, 100);  // the same end mill in all but its number
    auto form = Open();
    // The tool number alone is enough to make two tools different. Saving and sending to the
    // device are both closed, and the reason takes the place of the list.
    EXPECT_FALSE(form->CanSave());
    EXPECT_FALSE(SaveEnabled(*form));
    EXPECT_FALSE(form->Control(mcToolpathSaver::IdOutputToDevice).enabled);
    EXPECT_FALSE(form->Control(ToolpathSaveForm::IdList).shown);
    EXPECT_TRUE(form->Control(ToolpathSaveForm::IdReason).shown);
    EXPECT_EQ(form->Control(ToolpathSaveForm::IdReason).text, utGetString(ToolpathSaveForm::IdsDifferentTools));

    // The current toolpath alone, whether it is visible or not.
    manager.SetCurrentToolpath(1, false);
    // Hidden on purpose: visibility must not count once only the current toolpath is written.
    manager.SetToolpathVisible(1, false, false);
    // The click turns the output of visible toolpaths off. A single toolpath has a single tool, so
    // the refusal falls away.
    form->OnOutputChoiceClicked();
    EXPECT_FALSE(ToolpathSaveForm::OutputVisibleToolpaths());
    EXPECT_FALSE(form->Control(ToolpathSaveForm::IdOutputChoice).checked);
    EXPECT_TRUE(SaveEnabled(*form));
    EXPECT_EQ(Listed(*form), L"Finishing\r\n       [2] Mill 2\r\n");
    // The open form follows a change of the current toolpath just as it follows visibility.
    manager.SetCurrentToolpath(0, false);
    EXPECT_EQ(Listed(*form), L"Roughing\r\n       [1] Mill 1\r\n");
    dialogs.answer = utWidePath(out() / "one.tap");
    form->OnSaveToolpath();
    const std::string text = ReadFile(out() / "one.tap");
    EXPECT_NE(text.find("X10.000"), std::string::npos) << text;
    EXPECT_EQ(text.find("X100.000"), std::string::npos) << text;

    // The choice is kept for the next form.
    form.reset();
    // Set against the stored value, so the false found after Open can have come only from the
    // profile.
    ToolpathSaveForm::OutputVisibleToolpaths() = true;
    auto next = Open();
    EXPECT_FALSE(ToolpathSaveForm::OutputVisibleToolpaths());
    EXPECT_EQ(Listed(*next), L"Roughing\r\n       [1] Mill 1\r\n");
}

// CanSave, the Save button and the reason on the form must agree in each case. Having toolpaths
// but none visible is told apart from having no toolpaths, and an empty list gives the same reason
// whichever output choice is set.
TEST_F(SaveFormTest, SaysWhyNothingCanBeSaved)
{
    struct Case {
        const char* what;
        bool post, toolpaths, visible, allVisible;
        std::wstring reason;
    };
    const std::wstring noPost = L"Internal Error - no post selected";
    for (const Case& c : {Case{"no post", false, true, true, true, noPost},
                          Case{"no toolpaths", true, false, true, true, utGetString(ToolpathSaveForm::IdsNoToolpaths)},
                          Case{"none shown", true, true, false, true, utGetString(ToolpathSaveForm::IdsNoVisibleToolpath)},
                          Case{"no toolpaths, current only", true, false, true, false,
                               utGetString(ToolpathSaveForm::IdsNoToolpaths)}}) {
        SCOPED_TRACE(c.what);
        // The toolpaths and the post list outlast a round of the loop, so both are emptied before
        // the case sets up its own.
        manager.DeleteAll();
        mcResetPostList();
        if (c.post)
            UsePosts({{"a.pp", PlainPost("G-code (mm)")}}, L"G-code (mm)");
        else {
            // Scanning a folder that holds no posts leaves none to select.
            mcGetPostProcessorScanner().SetFolder(utWidePath(folder.Path() / "empty"));
            mcGetPostProcessorScanner().Scan();
        }
        if (c.toolpaths) {
            Add(L"First", 1, 10);
            manager.SetToolpathVisible(0, c.visible, false);
        }
        // Written to the profile and not to the static, because opening the form takes the choice
        // from there.
        utWriteProfileBool(mcToolpathsSection, L"OutputVisibleToolpaths", c.allVisible);
        auto form = Open();
        std::wstring reason;
        EXPECT_FALSE(form->CanSave(&reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_FALSE(SaveEnabled(*form));
        EXPECT_EQ(form->Control(ToolpathSaveForm::IdReason).text, c.reason);
        // Save does nothing then.
        dialogs.asked = 0;
        // An answer is kept ready so that, if the form did ask for a file name, the file would be
        // written and found below.
        dialogs.answer = utWidePath(out() / "never.tap");
        form->OnSaveToolpath();
        EXPECT_EQ(dialogs.asked, 0);
        EXPECT_FALSE(fs::exists(out() / "never.tap"));
    }
}
TEST_F(SaveFormTest, WrappedOutputAsksForTheCylinderOrSaysWhyItCannot)
{
    BramlexCadDoc doc;
    doc.OnNewDocument();
    ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 20, 0, {0, 0}, mcMaterialBlock::ZMiddle));
    UsePosts({{"w.pp", PlainPost("Wrap X", "ROTARY_WRAP_X = \"YES\"\n")}}, L"Wrap X");
    // The flag comes from the ROTARY_WRAP_X line in the post's text, so this confirms the post was
    // read as a wrapping one before the form relies on it.
    ASSERT_TRUE(mcGetPostList()[0].wrapX);
    Add(L"Around", 1, 10);
    int asked = 0;
    // Plays the person at the rotary dialog: types a diameter of 40, takes Z zero off the surface
    // and presses OK. The count shows whether the dialog was reached at all.
    const uiRotaryDialogRunner previous = uiSetRotaryDialogRunner([&asked](uiRotaryMcDialog& dialog) {
        ++asked;
        dialog.OnDiameterTyped(L"40");
        dialog.SetZOnSurface(false);
        return uiRotaryMcDialog::IdOK;
    });
    auto form = Open();
    dialogs.answer = utWidePath(out() / "wrapped.tap");

    // Z zero in the middle of the material: refused with the reason, nothing asked or written.
    form->OnSaveToolpath();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], utGetString(uiIdsWrapZInMiddle));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(dialogs.asked, 0);
    EXPECT_FALSE(fs::exists(out() / "wrapped.tap"));

    // On the surface: the dialog's cylinder, Z zero on its axis 20 above the surface.
    GetJobMaterialBlock().SetZOrigin(mcMaterialBlock::ZSurface);
    messages.Clear();
    form->OnSaveToolpath();
    EXPECT_EQ(asked, 1);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.Shown().empty()) << utWideToUtf8(Texts().front());
    const std::string text = ReadFile(out() / "wrapped.tap");
    // A diameter of 40 puts the surface 20 above the axis, and 20 - 1 = 19 is a cut 1 below that
    // surface.
    EXPECT_NE(text.find("Z19.000"), std::string::npos) << text;
    uiSetRotaryDialogRunner(previous);
}
}  // namespace
