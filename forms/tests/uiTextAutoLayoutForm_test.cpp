/*
 * Exercises the text form in its plain and auto-layout variants, from stored settings to text
 * blocks on a layer. Tests fill the form's controls as its window would; Apply takes them into the
 * settings, then builds a block or replaces the selected one. Selecting objects in the document
 * feeds values back into the controls. Values from Run(), the CreateText profile section and the
 * installed font list outlive a form, so the fixture resets them before each test.
 */
#include "forms/uiTextAutoLayoutForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drawing/vcCadLayerManager.h"
#include "forms/tests/FormFixtures.h"
#include "geometry/geMatrix3.h"
#include "platform/vcKeyState.h"
#include "text/txtBramlexFontInfoList.h"
#include "text/windows/txtBlock.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utUuid.h"

namespace {

// The order matters: tests expect list items 0, 1 and 2 to be these faces.
const std::vector<std::wstring> kFaces = {L"DejaVu Sans", L"DejaVu Serif", L"Times New Roman"};

class TextForm : public FormDocTest {
protected:
    TextForm() : FormDocTest(false)
    {
        // Without this, the last text or a silenced font warning of one test would carry over into
        // the next.
        uiTextAutoLayoutForm::Run() = uiTextAutoLayoutForm::RunValues{};
        // The nil id means that no text has been made or read yet.
        utCreateNilUuid(uiTextAutoLayoutForm::Run().lastText);
        for (const wchar_t* key : {L"FontName", L"FontIndex", L"BramlexFontIndex", L"Justification", L"Spacing", L"TextHeight"})
            utWriteProfileString(L"CreateText", key, static_cast<const wchar_t*>(nullptr));
        // A stored face that is in kFaces lets a form open without the missing-font message.
        utWriteProfileString(L"CreateText", L"FontName", L"DejaVu Sans");
        txtBramlexFontInfoList::Installed().Clear();
    }

    // A form of the variant over the fixed faces, started as its window starts it.
    std::unique_ptr<uiTextAutoLayoutForm> Open(bool autoLayout, const std::vector<std::wstring>& faces = kFaces)
    {
        // The faces have to be set before Start, which chooses the list item from them.
        auto form = std::make_unique<uiTextAutoLayoutForm>(*doc, autoLayout);
        form->SetTrueTypeFaces(faces);
        form->Start();
        return form;
    }

    // A block made by a plain form with this text at the anchor, unselected.
    txtBlock* PlainBlock(const std::wstring& text, gePoint2 anchor, double height)
    {
        txtAutoLayoutSettings s;
        s.fontName = L"DejaVu Sans";
        s.anchor = anchor;
        s.height = height;
        txtBlock* block = s.CreateTextBlock(text, true);
        EXPECT_TRUE(block);
        Layer().AddObject(block, true);
        return block;
    }

    // Texts in the order shown, so a test can check both the wording and how often something was
    // asked.
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& r : boxes.Shown())
            texts.push_back(r.text);
        return texts;
    }

    // Records message boxes while the fixture lives and answers them through the responder a test
    // sets.
    utScopedMessageResponder boxes;
};

}  // namespace

TEST_F(TextForm, ConstructionTakesTheDefaultsThenTheSettingsSection)
{
    utWriteProfileInt(L"CreateText", L"Spacing", 7);  // out of range: the middle spacing
    utWriteProfileInt(L"CreateText", L"Justification", 2);
    // Start is not called here: the constructor alone reads the profile.
    uiTextAutoLayoutForm form(*doc, false);
    EXPECT_TRUE(form.settings.useTrueType);
    EXPECT_EQ(form.settings.fontName, L"DejaVu Sans");
    EXPECT_EQ(form.settings.marginType, 1);
    EXPECT_EQ(form.settings.justification, txtAutoLayoutSettings::right);
    // The profile holds the radio's index, 2, while the settings hold the justification value for
    // right, 1.
    EXPECT_EQ(form.controls.justifyRadio, 2);  // the third radio button
    EXPECT_DOUBLE_EQ(form.settings.height, 12.0);
    EXPECT_EQ(form.settings.anchor, gePoint2(0, 0));
    EXPECT_FALSE(form.settings.autoLayout);
    GetJobMaterialBlock().SetMetric(false);
    // The default width depends on the job's units, so a temporary form is built while the job is
    // in inches.
    EXPECT_DOUBLE_EQ(uiTextAutoLayoutForm(*doc, true).settings.width, 1.0);
    // The material block is reached through a global function and not through the form, so the
    // units are put back for whatever runs next.
    GetJobMaterialBlock().SetMetric(true);
}

TEST_F(TextForm, ApplyCreatesThenReplacesTheSameBlockInOneStepOnItsOwnLayer)
{
    auto form = Open(false);
    form->controls.text = L"Sign";
    form->controls.anchorX = 10;
    form->controls.anchorY = 20;
    form->controls.height = 5;
    form->controls.justifyRadio = 2;
    const int undos = Undos();
    ASSERT_TRUE(form->Apply());
    EXPECT_EQ(Undos(), undos + 1);
    // Kept because another layer becomes the active one further down.
    vcCadLayer* first = &Layer();
    ASSERT_EQ(first->GetObjectCount(), 1);
    auto* made = dynamic_cast<txtBlock*>(first->GetObjects().GetHead());
    ASSERT_TRUE(made);
    const UUID guid = made->GetGuid();
    // The block stores the justification value, the profile the radio index; hence 1 here and 2
    // below for the same choice.
    EXPECT_EQ(made->GetParameterInt(L"_txtAL_text_justify", -1), 1);  // right
    EXPECT_EQ(utGetProfileInt(L"CreateText", L"Justification", -1), 2);
    EXPECT_EQ(form->controls.text, L"Sign");  // read back from the block just selected

    // Another layer active: the replacement stays where the first text was.
    auto* other = new vcCadLayer(L"Other");
    doc->GetLayers().InsertLayer(other, -1);
    doc->GetLayers().SetActiveLayer(other);
    form->controls.text = L"Sign 2";
    // The block made by the first Apply is still selected, which makes this a replacement and not
    // a second text.
    ASSERT_TRUE(form->Apply());
    EXPECT_EQ(Undos(), undos + 2);
    EXPECT_EQ(other->GetObjectCount(), 0);
    ASSERT_EQ(first->GetObjectCount(), 1);
    // Fetched again from the layer, since the replacement need not be the object that was made
    // first. Its id has to stay the same.
    vcCadObject* replaced = first->GetObjects().GetHead();
    EXPECT_TRUE(utIsEqualUuid(replaced->GetGuid(), guid));
    EXPECT_EQ(replaced->GetParameterString(L"_txtAL_Text", L""), L"Sign 2");
    // The kind of the undo step tells an edit from a creation.
    EXPECT_EQ(doc->GetUndoManager().PeekUndo()->GetKind(), uiTextAutoLayoutForm::IdsEditText);
    // Were removing the old block and adding the new one two steps, a single undo would leave the
    // layer empty or without the old text.
    doc->EditUndo();  // the whole replacement at once
    ASSERT_EQ(first->GetObjectCount(), 1);
    EXPECT_EQ(first->GetObjects().GetHead()->GetParameterString(L"_txtAL_Text", L""), L"Sign");

    // Cleared selection: the next Apply adds a text.
    doc->DeselectAll();
    form->controls.text = L"New";
    ASSERT_TRUE(form->Apply());
    EXPECT_EQ(doc->GetUndoManager().PeekUndo()->GetKind(), uiTextAutoLayoutForm::IdsCreateText);
    // A new text goes to the active layer, unlike the replacement above.
    EXPECT_EQ(other->GetObjectCount(), 1);
}

TEST_F(TextForm, ApplyRefusesEmptyTextMissingHeightAndUnbuildableFonts)
{
    // A small table of its own fixes the wording that the messages are compared with.
    utScopedStrings table({{318, L"Layer 1"}, {364, L"Type some text first."}, {951, L"No font is chosen."}});
    auto form = Open(false);
    form->controls.text.clear();
    EXPECT_FALSE(form->Apply());
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Type some text first."});
    form->controls.text = L"A";
    // Zero counts as a height not yet typed: Apply is disabled and refuses silently, so the
    // message count stays at 1.
    form->controls.height = 0;
    EXPECT_FALSE(form->IsApplyEnabled());
    EXPECT_FALSE(form->Apply());  // no message
    EXPECT_EQ(Messages().size(), 1u);

    // Single-line fonts chosen with none installed: no font name, and nothing can be built.
    form->controls.height = 4;
    form->SetUseTrueType(false);
    EXPECT_EQ(form->controls.singleLineItem, -1);
    EXPECT_TRUE(form->settings.fontName.empty());
    EXPECT_FALSE(form->Apply());
    // The reason is appended to the general failure text, so both parts are compared.
    EXPECT_EQ(Messages().back(), std::wstring(uiTextAutoLayoutForm::FailedText) + L": No font is chosen.");
    EXPECT_EQ(Layer().GetObjectCount(), 0);
    // A failed Apply must not record a last text, as no block exists for it.
    EXPECT_TRUE(utIsNilUuid(uiTextAutoLayoutForm::Run().lastText));
}

// The first text of a job where no stored face and no "Times New Roman" is installed: the form
// shows a face, and Apply makes the text with it.
TEST_F(TextForm, TheFirstApplyWithoutTheUsualFacesMakesTextInTheDesktopsSerifFace)
{
    // Undoes the fixture's stored face, so that no stored name can decide the choice.
    utWriteProfileString(L"CreateText", L"FontName", static_cast<const wchar_t*>(nullptr));
    // Built by hand because the default face has to be set between the list of faces and Start,
    // which Open leaves no room for.
    auto form = std::make_unique<uiTextAutoLayoutForm>(*doc, false);
    form->SetTrueTypeFaces({L"DejaVu Sans", L"DejaVu Serif"});
    form->SetDefaultTrueTypeFace(L"DejaVu Serif");
    form->Start();
    EXPECT_EQ(form->controls.trueTypeItem, 1);
    form->controls.text = L"Sign";
    form->controls.height = 10;
    ASSERT_TRUE(form->Apply());
    EXPECT_TRUE(Messages().empty());
    // The face that was merely shown becomes the setting once Apply has taken the controls.
    EXPECT_EQ(form->settings.fontName, L"DejaVu Serif");
    EXPECT_EQ(Layer().GetObjectCount(), 1);
}

// A height that cannot be used says why; one far beyond the material asks first.
TEST_F(TextForm, ANegativeHeightSaysWhyAndAHugeOneAsksFirst)
{
    utScopedStrings table({{318, L"Layer 1"}, {125, L"mm"}, {959, L"The text height must be greater than 0."},
                           {956, L"%ls %ls high, material %ls x %ls %ls. Go on?"}});
    auto form = Open(false);
    form->controls.text = L"Sign";
    // Unlike zero, a negative height yields a reason through GetProblem; a usable height clears it
    // again.
    form->controls.height = -5;
    EXPECT_FALSE(form->IsApplyEnabled());
    EXPECT_EQ(form->GetProblem(), L"The text height must be greater than 0.");
    form->controls.height = 5;
    EXPECT_TRUE(form->GetProblem().empty());

    const geBox2 material = doc->GetMaterialBounds();
    // 11 times the material's larger side here and 9 times further down lie on either side of the
    // limit of ten.
    const double huge = 11 * std::max(material.GetWidth(), material.GetHeight());
    form->controls.height = huge;
    // Answering No leaves the layer empty; the same Apply answered with Yes makes the block.
    boxes.SetResponder([](const utMessageRecord&) { return IDNO; });
    EXPECT_FALSE(form->Apply());
    ASSERT_EQ(Messages().size(), 1u);
    // Only the fixed words are searched for, because the numbers around them depend on the
    // material.
    EXPECT_NE(Messages()[0].find(L" mm high, material "), std::wstring::npos) << Messages()[0];
    EXPECT_EQ(Layer().GetObjectCount(), 0);
    boxes.SetResponder([](const utMessageRecord&) { return IDYES; });
    EXPECT_TRUE(form->Apply());
    EXPECT_EQ(Layer().GetObjectCount(), 1);
    // Ten times the material is no question.
    form->controls.height = 9 * std::max(material.GetWidth(), material.GetHeight());
    // Counted just before Apply, since the two questions above are already on record.
    const size_t asked = Messages().size();
    EXPECT_TRUE(form->Apply());
    EXPECT_EQ(Messages().size(), asked);
}

TEST_F(TextForm, AnUnknownStoredFontWarnsOnceAndFallsBackUnlessCtrlSilencedIt)
{
    utScopedStrings table({{318, L"Layer 1"}, {854, L"The font %ls is not installed."}});
    // A face missing from kFaces, so the lookup in Start fails.
    utWriteProfileString(L"CreateText", L"FontName", L"Comic Stencil");
    {
        auto form = Open(false);
        EXPECT_EQ(Messages(), std::vector<std::wstring>{L"The font Comic Stencil is not installed."});
        EXPECT_EQ(form->controls.trueTypeItem, 2);  // Times New Roman
        // The fallback is only shown in the list. The setting stays empty until the controls are
        // taken.
        EXPECT_TRUE(form->settings.fontName.empty());
        // Choosing the font again in the same form must not repeat the warning.
        form->SelectTrueTypeFont();
        EXPECT_EQ(Messages().size(), 1u);
    }
    {
        // Without the fallback face the desktop's serif face is chosen, else the first face.
        auto form = std::make_unique<uiTextAutoLayoutForm>(*doc, false);
        form->SetTrueTypeFaces({L"DejaVu Sans", L"DejaVu Serif", L"Liberation Mono"});
        form->SetDefaultTrueTypeFace(L"DejaVu Serif");
        form->Start();
        EXPECT_EQ(form->controls.trueTypeItem, 1);
        // With neither the fallback face nor a default face in the list, item 0 is chosen; an
        // empty list leaves -1.
        EXPECT_EQ(Open(false, {L"Liberation Mono", L"Liberation Sans"})->controls.trueTypeItem, 0);
        EXPECT_EQ(Open(false, {})->controls.trueTypeItem, -1);
    }
    // Drops the messages of the forms above, so the check below covers only the next form.
    boxes.Clear();
    // A prefix of a listed face finds it; a single-line name is no missing font.
    txtBramlexFontInfoList::Installed().Clear();
    // The match ignores case, and "ser" is needed to tell DejaVu Serif, item 1, from DejaVu Sans,
    // item 0.
    utWriteProfileString(L"CreateText", L"FontName", L"dejavu ser");
    EXPECT_EQ(Open(false)->controls.trueTypeItem, 1);
    EXPECT_TRUE(Messages().empty());

    // Ctrl held while a form opens: silent for the rest of the run.
    utWriteProfileString(L"CreateText", L"FontName", L"Comic Stencil");
    // The previous key source is returned and put back right after the first form has opened. The
    // second form therefore opens without Ctrl, and its silence comes from the flag in Run().
    auto old = vcSetKeyStateSource([](int key) { return key == VK_CONTROL; });
    Open(true);
    vcSetKeyStateSource(old);
    Open(false);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(uiTextAutoLayoutForm::Run().warnMissingFont);
}

TEST_F(TextForm, ExchangeMapsRadiosListsAndTheBoxAboutItsCentre)
{
    auto form = Open(true);
    // The centre (50, 20) stays put: 60 wide gives x from 20 to 80, and 20 high gives y from 10 to
    // 30.
    form->settings.textBox = geBox2(gePoint2(0, 0), gePoint2(100, 40));
    form->controls.width = 60;
    form->controls.height = 20;
    form->controls.justifyRadio = 1;
    form->controls.horizontalItem = 9;  // outside the list: 0
    form->controls.verticalItem = 2;
    form->controls.trueTypeItem = 1;
    form->TakeControls();
    EXPECT_EQ(form->settings.textBox, geBox2(gePoint2(20, 10), gePoint2(80, 30)));
    EXPECT_EQ(form->settings.justification, txtAutoLayoutSettings::centred);
    EXPECT_EQ(form->settings.horizontalConstraint, 0);
    EXPECT_EQ(form->settings.verticalConstraint, 2);
    EXPECT_EQ(form->settings.fontName, L"DejaVu Serif");
    // The chosen list item is also remembered for the run, beyond this form.
    EXPECT_EQ(uiTextAutoLayoutForm::Run().trueTypeIndex, 1);
    // No list item means no font, so the earlier name must not linger in the settings.
    form->controls.trueTypeItem = -1;
    form->TakeControls();
    EXPECT_TRUE(form->settings.fontName.empty());
    // The buttons run left, centred, right, but the stored values for them are 0, 2 and 1. Both
    // directions are checked so that a round trip gives back the same button.
    for (auto [radio, stored] : {std::pair{0, 0}, {1, 2}, {2, 1}}) {
        EXPECT_EQ(uiTextAutoLayoutForm::JustificationFromRadio(radio), stored);
        EXPECT_EQ(uiTextAutoLayoutForm::RadioFromJustification(stored), radio);
    }
}

TEST_F(TextForm, OlderBlocksReadTheirParametersInTheJobsUnits)
{
    // No stored settings: auto-layout text, and the flag is added to its list.
    txtBlock* bare = PlainBlock(L"Old", {0, 0}, 5);
    // The unrelated parameter added next shows that a list without the text settings counts as
    // old, not only an empty one.
    bare->GetParameters()->RemoveAll();
    bare->SetParameterString(L"Other", L"x");
    doc->GetSelectionList().Add(bare, true, true);
    // Starts as false, so a true afterwards can come only from the call.
    bool automatic = false;
    EXPECT_TRUE(uiTextAutoLayoutForm::IsSelectedTextAutoLayout(doc.get(), &automatic));
    EXPECT_TRUE(automatic);
    // The question has a side effect: it writes the flag it assumed into the block.
    EXPECT_TRUE(bare->HasParameter(L"altdAutoLayout", utParamBool));
    EXPECT_TRUE(bare->GetParameterBool(L"altdAutoLayout", false));

    // A plain block stored in millimetres read in an inch job.
    GetJobMaterialBlock().SetMetric(false);
    bare->SetParameterBool(L"altdAutoLayout", false);
    bare->SetParameterBool(L"altdUnitsInMM", true);
    // In an inch job the stored millimetres are divided by 25.4, so the height becomes 1 and the
    // anchor's x, 254, becomes 10.
    bare->SetParameterDouble(L"altdTextHeight", 25.4);
    bare->SetParameterDouble(L"altdAnchorPoint_X", 254);
    bare->SetParameterString(L"altdText", L"Old text");
    uiTextAutoLayoutForm form(*doc, false);
    txtAutoLayoutSettings s;
    std::wstring text;
    ASSERT_TRUE(form.ReadTextBlockSettings(bare, s, text));
    EXPECT_NEAR(s.height, 1.0, 1e-9);
    EXPECT_NEAR(s.anchor.x, 10.0, 1e-9);
    EXPECT_EQ(text, L"Old text");
    // Only the x of the anchor was stored above; reading adds the missing y to the block.
    EXPECT_TRUE(bare->HasParameter(L"altdAnchorPoint_y", utParamDouble));
    // Reading a block also makes it the last text of the run.
    EXPECT_TRUE(utIsEqualUuid(uiTextAutoLayoutForm::Run().lastText, bare->GetGuid()));
    GetJobMaterialBlock().SetMetric(true);
}

TEST_F(TextForm, AScaledBlockShowsItsTransformedAnchorAndHeight)
{
    txtBlock* block = PlainBlock(L"Big", {10, 10}, 5);
    // Scaling by 2 doubles both, so the anchor's x goes from 10 to 20 and the height from 5 to 10.
    // Reading must give these values and not the ones the block was built with.
    block->Transform(geMatrix3::Scaling(gePoint2(2.0, 2.0)));
    uiTextAutoLayoutForm form(*doc, false);
    txtAutoLayoutSettings s;
    std::wstring text;
    ASSERT_TRUE(form.ReadTextBlockSettings(block, s, text));
    EXPECT_NEAR(s.height, 10.0, 1e-9);
    EXPECT_NEAR(s.anchor.x, 20.0, 1e-9);
    EXPECT_EQ(text, L"Big");
}

TEST_F(TextForm, SelectingABlockOfTheOtherVariantReopensTheForm)
{
    // The boxed block is built from settings directly, so no auto-layout form has been open before
    // the plain one.
    txtAutoLayoutSettings s;
    s.fontName = L"DejaVu Sans";
    s.autoLayout = true;
    s.textBox = geBox2(gePoint2(0, 0), gePoint2(50, 20));
    txtBlock* boxed = s.CreateTextBlock(L"Boxed", true);
    ASSERT_TRUE(boxed);
    Layer().AddObject(boxed, true);

    auto form = Open(false);
    // The open plain form hears of the selection. It posts the command for the other variant and
    // leaves its own settings plain instead of loading the block.
    doc->GetSelectionList().Add(boxed, true, false);
    EXPECT_EQ(shell.posted, std::vector<int>{uiTextAutoLayoutForm::CmdAutoLayoutText});
    EXPECT_FALSE(form->settings.autoLayout);
    // The command then opens the variant of the block, whichever text command it is.
    EXPECT_TRUE(uiTextAutoLayoutForm::OpensAutoLayout(*doc, uiTextAutoLayoutForm::CmdText));
    // The plain form is closed before the other variant opens, so only the new form follows the
    // selection.
    form.reset();
    auto boxedForm = Open(true);
    // The new form takes the text and box width from the block still selected, without any typing.
    EXPECT_EQ(boxedForm->controls.text, L"Boxed");
    EXPECT_NEAR(boxedForm->controls.width, 50.0, 1e-9);
    doc->DeselectAll();
    // With nothing selected, the command alone decides the variant again.
    EXPECT_FALSE(uiTextAutoLayoutForm::OpensAutoLayout(*doc, uiTextAutoLayoutForm::CmdText));
    EXPECT_TRUE(uiTextAutoLayoutForm::OpensAutoLayout(*doc, uiTextAutoLayoutForm::CmdAutoLayoutText));
}

TEST_F(TextForm, SelectingAShapeKeepsTheTypedTextAndTakesItsBox)
{
    auto form = Open(true);
    form->controls.text = L"Typed";
    auto* shape = new vcCadContour(new vdContour());
    shape->GetContour()->AddLine(gePoint2(0, 0), gePoint2(30, 12));
    Add(shape, true);
    // A shape has no text to offer, so the typed text must survive while the box comes from the
    // shape's bounds, 30 by 12.
    EXPECT_EQ(form->controls.text, L"Typed");
    EXPECT_EQ(form->settings.textBox, geBox2(gePoint2(0, 0), gePoint2(30, 12)));
    EXPECT_NEAR(form->controls.width, 30.0, 1e-9);
    // In this variant the height field holds the height of the box.
    EXPECT_NEAR(form->controls.height, 12.0, 1e-9);
    // Clearing the selection empties the field and forgets the last text.
    doc->DeselectAll();
    EXPECT_TRUE(form->controls.text.empty());
}

TEST_F(TextForm, AClickOfTheTextToolPlacesTheTypedTextAtOnce)
{
    auto form = Open(false);
    form->controls.text = L"Here";
    // Leaving the field hands over its value; the block's height of 6 below comes from here.
    form->HeightFieldLeft(6);
    // An unset coordinate is no point, so nothing is made although text and height are ready.
    form->SetAnchorPoint(geUnset, 3);
    EXPECT_EQ(Layer().GetObjectCount(), 0);
    // No Apply is called: a complete anchor makes the text by itself.
    form->SetAnchorPoint(40, 50);
    ASSERT_EQ(Layer().GetObjectCount(), 1);
    EXPECT_NEAR(Layer().GetObjects().GetHead()->GetParameterDouble(L"_txtAL_text_anchor_x", 0), 40, 1e-9);
    EXPECT_NEAR(Layer().GetObjects().GetHead()->GetParameterDouble(L"_txtAL_height", 0), 6, 1e-9);
    // The typed text stays in the field after the block is placed.
    EXPECT_EQ(form->controls.text, L"Here");
    // The auto-layout variant takes no anchor.
    auto boxed = Open(true);
    boxed->controls.text = L"Box";
    boxed->SetAnchorPoint(1, 1);
    // The count is still the one block from the plain form.
    EXPECT_EQ(Layer().GetObjectCount(), 1);
}
