// Wrapped output: what the rotary dialog proposes, what it writes into the output header, and
// when it refuses.
#include "operations/PrepareWrappedOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "operations/uiRotaryMcDialog.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathInfo.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"

namespace {
// A 20 mm job 314.159 mm long in X, flat, Z zero on its surface.
uiWrapJob FlatJob()
{
    uiWrapJob job;
    job.hasDocument = true;
    // Close to 100 times pi, so a diameter of 100 makes about one turn and a diameter of 40 about
    // two and a half.
    job.lengthX = 314.159;
    job.lengthY = 100.0;
    job.thickness = 20.0;
    return job;
}

// Puts a scripted runner in place of the rotary dialog, so PrepareWrappedOutput goes through its
// real steps without a window. A test sets answer, makes the call, then looks at seen, shown, the
// messages and the header.
class WrappedOutput : public ::testing::Test {
protected:
    WrappedOutput()
    {
        // Drops the remembered surface choice, so that a test does not start from one stored
        // earlier.
        utWriteProfileString(L"ToolpathSaveForm", L"WrappedZOriginOnSurface", nullptr);
        previous = uiSetRotaryDialogRunner([this](uiRotaryMcDialog& dialog) {
            ++shown;
            // The copy is taken before the answer is typed in, so seen holds what was proposed,
            // not what was chosen.
            seen.emplace(dialog);
            if (!answer)
                return uiRotaryMcDialog::IdCancel;
            dialog.OnDiameterTyped(answer->first);
            dialog.SetZOnSurface(answer->second);
            return uiRotaryMcDialog::IdOK;
        });
        // Values no successful call here produces. Finding -1 afterwards shows that the header was
        // left untouched.
        header.wrapDiameter = -1.0;
        header.wrapZOffset = -1.0;
    }
    // The installed runner captures this fixture's address, so it must not outlive it.
    ~WrappedOutput() override { uiSetRotaryDialogRunner(previous); }

    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const utMessageRecord& r : messages.Shown()) texts.push_back(r.text);
        return texts;
    }
    // Looks the expected texts up by id, so the tests do not depend on their wording.
    static std::vector<std::wstring> TextsOf(const std::vector<unsigned>& ids)
    {
        std::vector<std::wstring> texts;
        for (unsigned id : ids) texts.push_back(utGetString(id));
        return texts;
    }

    utScopedStrings strings{utShippedEnglishStrings()};
    utScopedMessageResponder messages;
    uiRotaryDialogRunner previous;
    std::optional<std::pair<std::wstring, bool>> answer;  // none: Cancel
    // Empty until the dialog runs. Tests reset it before a call to be sure that they read the new
    // proposal.
    std::optional<uiRotaryMcDialog> seen;
    int shown = 0;
    mcToolpathInfo header;
};

// Without a wrap in the document, the proposed diameter is twice the 20 mm thickness, 40. The Z
// offset then depends on the job's own origin together with the choice made in the dialog.
TEST_F(WrappedOutput, ProposesTwiceTheThicknessAndPlacesZZeroByTheJobsOrigin)
{
    answer = {{L"40", false}};
    ASSERT_TRUE(PrepareWrappedOutput(true, &header, FlatJob()));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->IsWrapX());
    EXPECT_DOUBLE_EQ(seen->GetDiameter(), 40.0);
    EXPECT_DOUBLE_EQ(seen->GetLength(), 314.159);
    EXPECT_FALSE(seen->IsZOnSurface());
    EXPECT_DOUBLE_EQ(header.wrapDiameter, 40.0);
    // The job's zero is on the surface and the output's is not, so the offset is the radius, 40 /
    // 2 = 20. The thickness is 20 too; the 60 mm case in the cancel test tells the two apart.
    EXPECT_DOUBLE_EQ(header.wrapZOffset, 20.0);
    EXPECT_TRUE(messages.Shown().empty());

    struct Case {
        int zOrigin;
        bool zOnSurface;
        double offset;
    };
    // Where job and output agree on the origin the offset is 0. A job measured from the table but
    // output from the surface moves down by 20.
    for (const Case& c : {Case{mcMaterialBlock::ZSurface, true, 0.0}, Case{mcMaterialBlock::ZTable, false, 0.0},
                          Case{mcMaterialBlock::ZTable, true, -20.0}}) {
        uiWrapJob job = FlatJob();
        job.zOrigin = c.zOrigin;
        answer = {{L"40", c.zOnSurface}};
        ASSERT_TRUE(PrepareWrappedOutput(true, &header, job));
        EXPECT_DOUBLE_EQ(header.wrapZOffset, c.offset) << c.zOrigin << " " << c.zOnSurface;
    }
    // The last choice is proposed next time; Y wrapping measures the length along Y.
    seen.reset();
    // The last round of the loop chose the surface, and that choice is now the proposal, where the
    // first call had proposed the opposite.
    ASSERT_TRUE(PrepareWrappedOutput(false, &header, FlatJob()));
    EXPECT_TRUE(seen->IsZOnSurface());
    EXPECT_FALSE(seen->IsWrapX());
    EXPECT_DOUBLE_EQ(seen->GetLength(), 100.0);
}

// These refusals come before the dialog: it is not shown and the header keeps its -1. A wrap on
// display about the other axis, or a middle Z zero, gets a message; a lacking document gets none.
TEST_F(WrappedOutput, RefusesWithoutAskingWhenTheJobCannotBeWrappedSo)
{
    struct Case {
        const char* what;
        int shownAxis;
        double shownDiameter;
        bool wrapX;
        int zOrigin;
        bool document;
        std::vector<unsigned> messages;
    };
    for (const Case& c : {Case{"shown about Y, X post", mcWrapY, 40.0, true, 0, true, {uiIdsWrappedAboutY}},
                          Case{"shown about X, Y post", mcWrapX, 40.0, false, 0, true, {uiIdsWrappedAboutX}},
                          Case{"Z zero in the middle", 0, 0.0, true, mcMaterialBlock::ZMiddle, true, {uiIdsWrapZInMiddle}},
                          Case{"no document", 0, 0.0, true, 0, false, {}}}) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        uiWrapJob job = FlatJob();
        job.shownAxis = c.shownAxis;
        job.shownDiameter = c.shownDiameter;
        job.zOrigin = c.zOrigin;
        job.hasDocument = c.document;
        // An answer that would succeed is ready, so a refusal cannot be mistaken for a Cancel.
        answer = {{L"40", false}};
        EXPECT_FALSE(PrepareWrappedOutput(c.wrapX, &header, job));
        EXPECT_EQ(Texts(), TextsOf(c.messages));
        EXPECT_EQ(shown, 0);
        EXPECT_DOUBLE_EQ(header.wrapDiameter, -1.0);
    }
    // The middle refusal says why, in words.
    EXPECT_FALSE(utGetString(uiIdsWrapZInMiddle).empty());
    // Shown wrapped about the same axis is fine; without a header nothing is asked either.
    uiWrapJob job = FlatJob();
    job.shownAxis = mcWrapX;
    job.shownDiameter = 40.0;
    EXPECT_TRUE(PrepareWrappedOutput(true, &header, job));
    EXPECT_FALSE(PrepareWrappedOutput(true, nullptr, job));
    // The one showing belongs to the accepted call; the call with the null header returned false
    // before asking.
    EXPECT_EQ(shown, 1);
}

TEST_F(WrappedOutput, CancelWritesNothingAndTheDocumentsOwnWrapIsUsed)
{
    answer.reset();
    EXPECT_FALSE(PrepareWrappedOutput(true, &header, FlatJob()));
    EXPECT_DOUBLE_EQ(header.wrapDiameter, -1.0);
    // The surface choice is stored on OK, so a Cancel must leave no entry in the profile.
    EXPECT_FALSE(utProfileIntExists(L"ToolpathSaveForm", L"WrappedZOriginOnSurface"));

    // A document wrapped about X with a diameter of its own that the user may not change: no
    // dialog, its values.
    uiWrapJob job = FlatJob();
    job.documentWrapped = true;
    job.documentWrapX = true;
    job.documentDiameter = 50.0;
    job.documentZOnSurface = true;
    job.documentUserCanChange = false;
    ASSERT_TRUE(PrepareWrappedOutput(true, &header, job));
    // Still the single showing from the Cancel above: the document's fixed wrap was used without
    // asking.
    EXPECT_EQ(shown, 1);
    EXPECT_DOUBLE_EQ(header.wrapDiameter, 50.0);
    EXPECT_DOUBLE_EQ(header.wrapZOffset, 0.0);
    // Without a diameter the length makes one turn; about the other axis the thickness proposes.
    job.documentDiameter = 0.0;
    ASSERT_TRUE(PrepareWrappedOutput(true, &header, job));
    // One turn means circumference equals length, so the diameter is 314.159 / pi, about 100.
    EXPECT_NEAR(header.wrapDiameter, 314.159 / std::numbers::pi, 1e-9);
    job.documentUserCanChange = true;
    answer = {{L"60", false}};
    seen.reset();
    // The document wraps about X but Y is asked for, so its diameter does not apply and twice the
    // thickness, 40, is proposed. The typed 60 then gives an offset of 60 / 2 = 30.
    ASSERT_TRUE(PrepareWrappedOutput(false, &header, job));
    ASSERT_TRUE(seen);
    EXPECT_DOUBLE_EQ(seen->GetDiameter(), 40.0);
    EXPECT_TRUE(seen->IsZOnSurface());
    EXPECT_DOUBLE_EQ(header.wrapDiameter, 60.0);
    EXPECT_DOUBLE_EQ(header.wrapZOffset, 30.0);
}

TEST(uiRotaryMcDialog, ShowsTheAngleOnlyForADiameterAboveZero)
{
    utScopedStrings strings{utShippedEnglishStrings()};
    uiRotaryMcDialog dialog(true, 40.0, 314.159, false, true);
    EXPECT_EQ(dialog.GetTitle(), utGetString(uiRotaryMcDialog::IdsTitleX));
    EXPECT_EQ(dialog.GetUnitLabel(), utGetString(125));
    EXPECT_EQ(dialog.GetDiameterText(), L"40.0");
    EXPECT_EQ(dialog.GetPictureIndex(uiRotaryMcDialog::IdPictureX), 1);
    EXPECT_EQ(dialog.GetPictureIndex(uiRotaryMcDialog::IdPictureY), 0);
    // The circumference is 40 times pi, about 125.66, which goes into the length 2.5 times: 2.5 *
    // 360 = 900 degrees. The tolerance allows for 314.159 being a rounded figure.
    EXPECT_NEAR(dialog.GetAngle(), 900.0, 0.001);
    EXPECT_TRUE(dialog.IsOkEnabled());
    EXPECT_NE(dialog.GetAngleText().find(L" 900 "), std::wstring::npos) << dialog.GetAngleText();
    // Zero, a negative number, letters and an empty field all count as no diameter: OK is disabled
    // and the angle text goes blank instead of keeping its old value.
    for (const wchar_t* typed : {L"0", L"-5", L"abc", L""}) {
        dialog.OnDiameterTyped(typed);
        EXPECT_FALSE(dialog.IsOkEnabled()) << typed;
        EXPECT_EQ(dialog.GetAngleText(), L"") << typed;
    }
    dialog.OnDiameterTyped(L"100");
    EXPECT_NEAR(dialog.GetAngle(), 314.159 / (100 * std::numbers::pi) * 360, 1e-9);

    const uiRotaryMcDialog inches(false, 1.5, 10, true, false);
    EXPECT_EQ(inches.GetTitle(), utGetString(uiRotaryMcDialog::IdsTitleY));
    EXPECT_EQ(inches.GetUnitLabel(), utGetString(126));
    EXPECT_EQ(inches.GetPictureIndex(uiRotaryMcDialog::IdPictureX), 0);
    EXPECT_EQ(inches.GetPictureIndex(uiRotaryMcDialog::IdPictureY), 1);
}

TEST(uiRotaryMcDialog, TheOpenJobsWrapComesFromItsDocument)
{
    // A copy, not a reference: the block is global, is redefined below and is put back once the
    // document has gone.
    const mcMaterialBlock saved = GetJobMaterialBlock();
    mcResetRotaryWrap();
    {
        BramlexCadDoc doc;
        doc.OnNewDocument();
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, 20, 0, {0, 0}, mcMaterialBlock::ZTable));
        uiWrapJob job = uiGetWrapJob(doc);
        EXPECT_TRUE(job.hasDocument);
        EXPECT_DOUBLE_EQ(job.lengthX, 300.0);
        EXPECT_DOUBLE_EQ(job.lengthY, 200.0);
        EXPECT_DOUBLE_EQ(job.thickness, 20.0);
        EXPECT_EQ(job.zOrigin, mcMaterialBlock::ZTable);
        EXPECT_FALSE(job.documentWrapped);

        // Wrapped about Y by the document, its diameter written in inches.
        doc.SetInt(L"WrapAxis", 2);
        // Converted on reading, as the job is in millimetres: 2.0 * 25.4 = 50.8.
        doc.SetDouble(L"WrapDiameter", 2.0);
        doc.SetBool(L"WrapInMM", false);
        doc.SetBool(L"WrapZOnSurface", false);
        job = uiGetWrapJob(doc);
        EXPECT_TRUE(job.documentWrapped);
        EXPECT_FALSE(job.documentWrapX);
        EXPECT_DOUBLE_EQ(job.documentDiameter, 50.8);
        EXPECT_FALSE(job.documentZOnSurface);
        // No key was written for this, so true is what a document that says nothing gets.
        EXPECT_TRUE(job.documentUserCanChange);
    }
    GetJobMaterialBlock() = saved;
}
}  // namespace
