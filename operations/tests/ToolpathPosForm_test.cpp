/*
 * Checks how toolpath positions, material thickness and Z zero are stored, validated and edited
 * through the form. The material block and the positions are globals, so every test starts with a
 * Job, which defines a block and drops the positions an earlier test left. The first four tests
 * work on the globals directly, through the stream and the validation. The later ones build a form
 * on a document, change its fields, close it with Ok or Cancel and then look at what reached the
 * globals. The last test lets the form outlive its document.
 */
#include "operations/ToolpathPosForm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "document/BramlexCadDoc.h"
#include "util/utAppServices.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"

namespace ToolpathPosForm_test {

namespace {
// Positions are dropped on entry and again on exit, so no test sees another's edits. The block
// itself stays as the last Define made it.
struct Job {
    explicit Job(bool mm)
    {
        // The block comes first because positions made after the drop take their units from it:
        // Job(false) yields inch data.
        GetJobMaterialBlock().Define(mm, 100, 100, 20, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface);
        FreeGlobalToolpathPosData();
    }
    ~Job() { FreeGlobalToolpathPosData(); }
};

// Runs the storing half of Serialize into memory. The archive is closed before the bytes are
// taken, so that nothing is still held back in it.
std::vector<uint8_t> Store()
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ToolpathPosForm::Serialize(ar);
    ar.Close();
    return file.Data();
}

void Load(const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    ToolpathPosForm::Serialize(ar);
}

// Appends the value's raw bytes in the machine's own order. T must be a plain type, and its width
// decides the layout: a float adds 4 bytes, a double 8.
template <typename T>
void Put(std::vector<uint8_t>& out, T v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}
}  // namespace

TEST(ToolpathPosForm, TheStreamOfADefaultMillimetreJob)
{
    Job job(true);
    // Version 1 as four bytes, low byte first; the resize then adds twelve zero bytes, up to
    // offset 16.
    std::vector<uint8_t> expected{1, 0, 0, 0};
    expected.resize(16, 0);
    Put<int32_t>(expected, 2);
    expected.push_back(1);
    for (double d : {6.0, 6.0})
        Put(expected, d);
    for (float f : {0.0f, 0.0f, 20.0f, 0.0f})
        Put(expected, f);
    const auto bytes = Store();
    // 16 + 4 + 1 + 2 * 8 + 4 * 4 = 53.
    EXPECT_EQ(bytes.size(), 53u);
    EXPECT_EQ(bytes, expected);
}

TEST(ToolpathPosForm, ReadingReplacesTheGlobalAndRefusesOtherVersionsChangingNothing)
{
    Job job(true);
    GlobalToolpathPosData().m_safeZGap = 3.5;
    GlobalToolpathPosData().m_homeX = 12.0f;
    const auto stored = Store();
    // With the positions dropped, the values checked below can come only from the stream.
    FreeGlobalToolpathPosData();
    Load(stored);
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 3.5);
    EXPECT_FLOAT_EQ(GlobalToolpathPosData().m_homeX, 12.0f);

    // Now differs from the 3.5 in the stream, so a read that fails after writing something would
    // show.
    GlobalToolpathPosData().m_safeZGap = 7.0;
    // One version above and one below the accepted 1. The number sits in the first four bytes, so
    // overwriting them leaves the rest of the stream intact.
    for (int32_t version : {2, 0}) {
        auto bad = stored;
        std::memcpy(bad.data(), &version, 4);
        try {
            Load(bad);
            ADD_FAILURE() << "version " << version << " was read";
        } catch (const PersistError& e) {
            EXPECT_EQ(e.Text(), L"ToolpathPosForm::Serialize - wrong version");
        }
    }
    // A stream cut inside the position data leaves the global as it was.
    EXPECT_THROW(Load(std::vector<uint8_t>(stored.begin(), stored.end() - 3)), CArchiveException);
    // The cut took three bytes of the last float, and the gap lies before that point. Were the
    // fields read straight into the global, this would be 3.5.
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 7.0);
}

TEST(ToolpathPosForm, GlobalDataFollowsTheJobUnitsAndTheBuildCheckRaisesHomeZ)
{
    Job job(false);
    mcToolpathPosData copy;
    GetGlobalToolpathPosData(copy);
    EXPECT_FALSE(copy.m_inMM);
    EXPECT_DOUBLE_EQ(copy.m_safeZGap, 0.2);

    // Nothing is dropped here: the inch data already in place is converted once the block is
    // metric, 0.2 * 25.4 = 5.08.
    GetJobMaterialBlock().Define(true, 100, 100, 20, 0, gePoint2(0, 0), mcMaterialBlock::ZTable);
    GetGlobalToolpathPosData(copy);
    EXPECT_TRUE(copy.m_inMM);
    EXPECT_NEAR(copy.m_safeZGap, 5.08, 1e-5);

    // Short texts under the message ids let the checks below tell which message was shown.
    utScopedStrings strings({{149, L"home"}, {159, L"gap"}});
    utScopedMessageResponder boxes;
    EXPECT_NEAR(GetMaterialThickness(), 20.0, 1e-12);
    EXPECT_FALSE(IsZZeroOnMaterialSurface());
    GlobalToolpathPosData().m_safeZGap = 5.0;
    GlobalToolpathPosData().m_homeZ = 10.0f;
    ValidateGlobalToolpathPosData();
    // With zero on the table the surface lies at 20, so home Z must reach 20 + 5 = 25. The 10 is
    // raised to that, with one message.
    EXPECT_FLOAT_EQ(GlobalToolpathPosData().m_homeZ, 25.0f);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"home");

    GlobalToolpathPosData().m_safeZGap = -1.0;
    GlobalToolpathPosData().m_startZGap = 9.0;
    ValidateGlobalToolpathPosData();
    // A negative safe gap falls back to 5 in this metric job, and the start gap of 9 comes down to
    // the same 5.
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 5.0);
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_startZGap, 5.0);
}

// The order of the two repairs matters: the gap is put right first, then home Z is measured
// against it. Checked against the raw -1, a home Z of 21 would pass and stay 4 below the safe
// height of 25. The order of the two messages shows the same sequence.
TEST(ToolpathPosForm, ADefaultedSafeGapIsTheOneHomeZIsCheckedAgainst)
{
    Job job(true);
    GetJobMaterialBlock().Define(true, 100, 100, 20, 0, gePoint2(0, 0), mcMaterialBlock::ZTable);
    utScopedStrings strings({{149, L"home"}, {159, L"gap"}});
    utScopedMessageResponder boxes;
    GlobalToolpathPosData().m_safeZGap = -1.0;
    GlobalToolpathPosData().m_homeZ = 21.0f;  // above -1 + 20, below the defaulted 5 + 20
    ValidateGlobalToolpathPosData();
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 5.0);
    EXPECT_FLOAT_EQ(GlobalToolpathPosData().m_homeZ, 25.0f);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, L"gap");
    EXPECT_EQ(boxes.Shown()[1].text, L"home");
}

TEST(ToolpathPosForm, OkStoresThePositionsAndRaisesHomeAboveTheSafeHeight)
{
    Job job(true);
    GetJobMaterialBlock().Define(true, 100, 100, 18, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface);
    utScopedStrings strings({{149, L"home"}, {159, L"gap"}, {160, L"thickness"}, {318, L"Layer 1"}});
    utScopedMessageResponder boxes;
    BramlexCadDoc doc;
    ToolpathPosForm form(doc);
    // The form takes the Z zero choice and the thickness from the block when it is built.
    EXPECT_EQ(form.m_zZeroChoice, ToolpathPosForm::ZZeroSurface);
    EXPECT_DOUBLE_EQ(form.m_thickness, 18.0);

    form.SetZZeroChoice(ToolpathPosForm::ZZeroTable);
    // Set on the field without going through OnThicknessChanged, so it is Ok that has to carry it
    // to the block.
    form.m_thickness = 20.0;
    form.m_posData.m_safeZGap = -5.0;  // typed with a sign: its size counts
    form.m_posData.m_homeZ = 10.0f;
    form.SetPendingCommand(32896);
    ASSERT_TRUE(form.Ok());
    EXPECT_TRUE(form.PositionsChangedAtOk());
    EXPECT_EQ(form.GetPendingCommand(), 32896);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"home");
    // Ok sets home Z a little above the safe height, 20 + 5 + 0.001, whereas
    // ValidateGlobalToolpathPosData stops at exactly 25.
    EXPECT_NEAR(GlobalToolpathPosData().m_homeZ, 25.001, 1e-5);
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 5.0);
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_startZGap, 5.0);
    EXPECT_NEAR(GetMaterialThickness(), 20.0, 1e-9);
    EXPECT_EQ(GetJobMaterialBlock().GetZOriginMode(), mcMaterialBlock::ZTable);

    // A thickness or gap not above 0 keeps the form open and stores nothing.
    boxes.Clear();
    ToolpathPosForm again(doc);
    again.m_thickness = 0.0;
    EXPECT_FALSE(again.Ok());
    // Made good again so that only the gap is at fault in the second attempt. A gap of 0 has no
    // size to fall back on, unlike the -5 that was taken as 5.
    again.m_thickness = 20.0;
    again.m_posData.m_safeZGap = 0.0;
    EXPECT_FALSE(again.Ok());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, L"thickness");
    EXPECT_EQ(boxes.Shown()[1].text, L"gap");
    // Still the 5 from the first form's Ok.
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 5.0);
}

TEST(ToolpathPosForm, TheMaterialFollowsTheFormAndCancelPutsItBack)
{
    Job job(true);
    GetJobMaterialBlock().Define(true, 100, 100, 18, 0, gePoint2(0, 0), mcMaterialBlock::ZMiddle);
    utScopedStrings strings({{318, L"Layer 1"}});
    utScopedMessageResponder boxes;
    BramlexCadDoc doc;
    ToolpathPosForm form(doc);
    EXPECT_EQ(form.m_zZeroChoice, ToolpathPosForm::ZZeroTable);  // centre of material opens as table

    form.SetZZeroChoice(ToolpathPosForm::ZZeroSurface);
    // The choice reaches the block at once, without waiting for Ok, which is why Cancel has
    // something to undo.
    EXPECT_EQ(GetJobMaterialBlock().GetZOriginMode(), mcMaterialBlock::ZSurface);
    // A refused thickness leaves the block at 18 and brings up no message, as the last check of
    // this test confirms.
    EXPECT_FALSE(form.OnThicknessChanged(-3.0));
    EXPECT_NEAR(GetMaterialThickness(), 18.0, 1e-9);
    EXPECT_TRUE(form.OnThicknessChanged(12.0));
    EXPECT_NEAR(GetMaterialThickness(), 12.0, 1e-9);
    EXPECT_FALSE(form.OnThicknessFocusLost(12.0005));  // within 0.001 of the material's
    EXPECT_TRUE(form.OnThicknessFocusLost(13.0));

    // Position edits stay in the form's own copy until Ok, so the 99 below does not reach the
    // global.
    const float homeZ = GlobalToolpathPosData().m_homeZ;
    form.m_posData.m_homeZ = 99.0f;
    form.Cancel();
    EXPECT_NEAR(GetMaterialThickness(), 18.0, 1e-9);
    EXPECT_EQ(GetJobMaterialBlock().GetZOriginMode(), mcMaterialBlock::ZTable);  // never back to the centre
    EXPECT_FLOAT_EQ(GlobalToolpathPosData().m_homeZ, homeZ);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ToolpathPosForm, TheMaterialAndTheOriginShowWhileTheFormIsOpen)
{
    Job job(true);
    utScopedStrings strings({{318, L"Layer 1"}});
    utScopedMessageResponder boxes;
    BramlexCadDoc doc;
    doc.ShowMaterial(false, false);
    doc.ShowOriginIn3d(false, false);
    {
        // Both off: both come on while the form is open and go off again at Cancel.
        ToolpathPosForm form(doc);
        // What was on beforehand decides what closing the form puts back, for the material and the
        // origin separately.
        form.ShowMaterialAndOrigin();
        EXPECT_TRUE(doc.IsMaterialShown());
        EXPECT_TRUE(doc.IsOriginShownIn3d());
        form.Cancel();
        EXPECT_FALSE(doc.IsMaterialShown());
        EXPECT_FALSE(doc.IsOriginShownIn3d());
    }
    {
        // The material on already stays on after OK; the origin goes back off.
        doc.ShowMaterial(true, false);
        ToolpathPosForm form(doc);
        form.ShowMaterialAndOrigin();
        EXPECT_TRUE(doc.IsOriginShownIn3d());
        ASSERT_TRUE(form.Ok());
        EXPECT_TRUE(doc.IsMaterialShown());
        EXPECT_FALSE(doc.IsOriginShownIn3d());
    }
    // Closing a form that never showed them changes nothing.
    ToolpathPosForm unshown(doc);
    unshown.Cancel();
    EXPECT_TRUE(doc.IsMaterialShown());
}

// The block and the positions are global, so a form left over from a closed document could write
// into the job opened after it. Each action here is tried once the form's own document is gone,
// and must leave the next job alone.
TEST(ToolpathPosForm, AFormWhoseJobHasGoneLeavesTheNextJobAsItIs)
{
    Job job(true);
    utScopedStrings strings({{149, L"home"}, {159, L"gap"}, {160, L"thickness"}, {318, L"Layer 1"}});
    utScopedMessageResponder boxes;
    auto first = std::make_unique<BramlexCadDoc>();
    first->ShowMaterial(false, false);
    first->ShowOriginIn3d(false, false);
    ToolpathPosForm form(*first);
    form.ShowMaterialAndOrigin();
    form.SetPendingCommand(32896);
    first.reset();

    // The next job: its own material, shown with its origin, nothing to save.
    BramlexCadDoc next;
    const mcToolpathPosData positions = GlobalToolpathPosData();
    const struct {
        const char* what;
        std::function<void()> act;
    } actions[] = {
        {"Z zero", [&] { form.SetZZeroChoice(ToolpathPosForm::ZZeroTable); }},
        {"thickness typed", [&] { form.OnThicknessChanged(30.0); }},
        {"thickness left", [&] { form.OnThicknessFocusLost(30.0); }},
        {"OK",
         [&] {
             form.m_thickness = 30.0;
             form.m_posData.m_safeZGap = 9.0;
             EXPECT_TRUE(form.Ok());  // the form closes...
             // The 32896 set earlier is dropped, whereas an Ok with its document still there keeps
             // the command.
             EXPECT_EQ(form.GetPendingCommand(), 0);  // ...and starts nothing in the next job
         }},
        {"Cancel",
         [&] {
             form.m_thickness = 30.0;
             form.Cancel();
         }},
    };
    for (const auto& action : actions) {
        // Set up afresh for each action, so that a change made by one cannot be blamed on another.
        // The 25 and the surface differ from the 30 and the table the actions try to set.
        GetJobMaterialBlock().Define(true, 100, 100, 25, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface);
        next.ShowMaterial(true, false);
        next.ShowOriginIn3d(true, false);
        // Cleared last, so a flag found set afterwards comes from the action.
        next.SetModifiedFlag(false);
        action.act();
        EXPECT_NEAR(GetMaterialThickness(), 25.0, 1e-9) << action.what;
        EXPECT_EQ(GetJobMaterialBlock().GetZOriginMode(), mcMaterialBlock::ZSurface) << action.what;
        EXPECT_TRUE(next.IsMaterialShown()) << action.what;
        EXPECT_TRUE(next.IsOriginShownIn3d()) << action.what;
        EXPECT_FALSE(next.IsModified()) << action.what;
        EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, positions.m_safeZGap) << action.what;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace ToolpathPosForm_test
