/*
 * Checks the record of a tool's cutting data: its archive form, copying between units, validation,
 * rate units and profile settings. Archive tests compare bytes built by hand with what Serialize
 * writes and feed it older, newer and damaged records. Validation tests replace the message texts
 * by their ids, so a result such as #253 names the check that failed. Many tests start from one
 * valid record and change a single value, so a difference can be traced to that value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "platform/tests/ArchiveBytes.h"
#include "tools/mcToolData.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/tests/utTempFolder.h"
#include "util/tests/utTestStrings.h"

namespace mcToolData_test {

using namespace archive_bytes;

namespace {
// Each message text is its own id, so a test reads which checks failed.
struct NumberStrings {
    NumberStrings()
    {
        std::map<unsigned, std::wstring> table;
        for (unsigned id : {174u, 175u, 176u, 177u, 178u, 179u, 230u, 231u, 233u, 234u, 235u, 236u, 253u, 288u})
            table[id] = L"#" + std::to_wstring(id);
        m_strings = std::make_unique<utScopedStrings>(table);
    }
    // Held by pointer because the table has to be filled before the strings object can be made
    // from it.
    std::unique_ptr<utScopedStrings> m_strings;
};

// A record that passes every check of Validate. The stepovers are 40 % and 50 % of the diameter of
// 10, just within the limit of 51 %.
mcToolData ValidData()
{
    mcToolData d;
    d.SetInMM(true);
    d.SetToolDia(10.0);
    d.SetStepdown(2.0);
    d.SetStepover(4.0);
    d.SetClearStepover(5.0);
    d.SetFeedRate(1000.0);
    d.SetPlungeRate(300.0);
    d.SetRateUnits(mcRateMmPerMin);
    d.SetSpindleSpeed(18000);
    d.SetToolNumber(7);
    return d;
}

// Takes a reference that is not const because Serialize serves both writing and reading. The
// qualified call is needed, as the plain name would find this function.
Bytes Store(mcToolData& d)
{
    return archive_bytes::Store([&](CArchive& ar) { d.Serialize(ar); });
}

void Load(const Bytes& bytes, mcToolData& d)
{
    archive_bytes::Load(bytes, [&](CArchive& ar) { d.Serialize(ar); });
}

Bytes Double(double v)
{
    return archive_bytes::Store([&](CArchive& ar) { ar << v; });
}
}  // namespace

TEST(mcToolData, StoredFormNameCountsItsTerminatingZero)
{
    mcToolData d = ValidData();
    d.SetName("AB");
    const Bytes named = Store(d);
    // version 5, the flag, five doubles, three integers, then the name.
    const Bytes head = Cat({Le32(5), {1}, Double(10.0), Double(2.0), Double(4.0), Double(1000.0), Double(300.0), Le32(1),
                            Le32(18000), Le32(7)});
    // The name takes seven bytes: four for the count, then A, B and the closing zero, which the
    // count of 3 includes.
    ASSERT_GE(named.size(), head.size() + 7);
    EXPECT_EQ(Bytes(named.begin(), named.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(Bytes(named.begin() + static_cast<long>(head.size()), named.begin() + static_cast<long>(head.size()) + 7),
              Cat({Le32(3), {0x41, 0x42, 0x00}}));
    EXPECT_EQ(Bytes(named.begin() + static_cast<long>(head.size()) + 7,
                    named.begin() + static_cast<long>(head.size()) + 15),
              Double(5.0))
        << "the clearance stepover follows the name";

    d.SetName(nullptr);
    // A missing name still writes its count of 0, so the record gets shorter only by the three
    // bytes of text.
    const Bytes unnamed = Store(d);
    EXPECT_EQ(Bytes(unnamed.begin() + static_cast<long>(head.size()), unnamed.begin() + static_cast<long>(head.size()) + 4),
              Le32(0));
    EXPECT_EQ(unnamed.size() + 3, named.size());
}

TEST(mcToolData, ReadsBackEveryField)
{
    mcToolData d = ValidData();
    d.SetName("End mill \xe9");  // 8-bit text as it is
    d.SetNotes(L"for hardwood");
    d.SetGroupPath(L"Router\\Flat");
    d.SetLocked(true);
    const Bytes bytes = Store(d);

    mcToolData back;
    // This name has to give way to the one in the record.
    back.SetName("old");
    Load(bytes, back);
    EXPECT_TRUE(back.IsInMM());
    EXPECT_EQ(back.GetToolDia(), 10.0);
    EXPECT_EQ(back.GetClearStepover(), 5.0);
    EXPECT_EQ(back.GetSpindleSpeed(), 18000);
    EXPECT_EQ(back.GetToolNumber(), 7);
    EXPECT_STREQ(back.GetName(), "End mill \xe9");
    EXPECT_EQ(back.GetNotes(), L"for hardwood");
    EXPECT_EQ(back.GetGroupPath(), L"Router\\Flat");
    EXPECT_TRUE(back.IsLocked());
    EXPECT_EQ(back.GetParameterList().GetCount(), 1u) << "reading replaces the list";
    // Storing the copy again also covers the fields that are not compared one by one above, such
    // as the stepdown and the rates.
    EXPECT_EQ(Store(back), bytes);
}

TEST(mcToolData, OlderVersionsKeepWhatTheyLack)
{
    // A version 1 record: no clearance stepover, parameters or texts.
    const Bytes v1 = Cat({Le32(1), {0}, Double(0.25), Double(0.1), Double(0.08), Double(50.0), Double(20.0), Le32(4),
                          Le32(12000), Le32(3), Le32(0)});
    mcToolData d;
    Load(v1, d);
    EXPECT_FALSE(d.IsInMM());
    EXPECT_EQ(d.GetStepover(), 0.08);
    // Version 1 has no clearance stepover, so it takes the value of the ordinary one.
    EXPECT_EQ(d.GetClearStepover(), 0.08);
    EXPECT_EQ(d.GetName(), nullptr);
    EXPECT_TRUE(d.GetParameterList().IsEmpty());
    EXPECT_TRUE(d.GetNotes().empty());
    EXPECT_TRUE(d.GetGroupPath().empty());

    Bytes v6 = v1;
    // The version stands first with its low byte leading, so this one byte turns the record into
    // version 6.
    v6[0] = 6;
    try {
        Load(v6, d);
        FAIL() << "a newer record must be refused";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"mcToolData::Serialize - wrong version");
    }
}

TEST(mcToolData, NameLongerThanTheStreamIsRefusedBeforeAllocating)
{
    // The name's count claims almost 2 GB while a single byte follows. It has to end in the same
    // exception as any record that is too short.
    const Bytes huge = Cat({Le32(1), {0}, Double(1), Double(1), Double(1), Double(1), Double(1), Le32(4), Le32(1), Le32(1),
                            Le32(0x7FFFFFF0), {0x41}});
    mcToolData d;
    EXPECT_THROW(Load(huge, d), CArchiveException);
}

TEST(mcToolData, CopyConvertsLengthsButNotRates)
{
    mcToolData mm;
    mm.SetInMM(true);
    mm.SetToolDia(6.0);
    mm.SetStepdown(2.54);
    mm.SetFeedRate(1000.0);
    mm.SetPlungeRate(250.0);
    mm.SetName("six");
    mm.SetLocked(true);

    mcToolData inch;
    // The second argument chooses the units of the copy, whatever units the source has.
    inch.CopyFrom(mm, false);
    EXPECT_FALSE(inch.IsInMM());
    // 6 * 0.03937007874 = 0.23622047244.
    EXPECT_DOUBLE_EQ(inch.GetToolDia(), 0.23622047244);
    EXPECT_DOUBLE_EQ(inch.GetStepdown(), 2.54 * 0.03937007874);
    // Feed and plunge rates have a unit code of their own, so a change of the length unit leaves
    // their numbers alone.
    EXPECT_EQ(inch.GetFeedRate(), 1000.0);
    EXPECT_EQ(inch.GetPlungeRate(), 250.0);
    EXPECT_STREQ(inch.GetName(), "six");
    EXPECT_TRUE(inch.IsLocked());

    mcToolData back;
    back.CopyFrom(inch, true);
    // The way back starts from the rounded inch value, so the result is very close to 6 but not
    // exactly 6.
    EXPECT_DOUBLE_EQ(back.GetToolDia(), 0.23622047244 * 25.4);

    mcToolData unnamed;
    // The target is still called "six" here, and that name must not survive the copy.
    inch.CopyFrom(unnamed, true);
    EXPECT_EQ(inch.GetName(), nullptr) << "a copy of a record without a name has none";
}

TEST(mcToolData, ValidateCollectsEveryFailedCheckInOrder)
{
    NumberStrings strings;
    // stepover and clearance are the flags handed to Validate; messages is the expected text, one
    // line for each failed check.
    struct Case {
        const char* what;
        void (*change)(mcToolData&);
        bool stepover, clearance;
        std::wstring messages;
    };
    // With a diameter of 10 the limit of 51 % is 5.1, so 5.2 fails. The clearance stepover is
    // checked only if its flag is set and the ordinary one has passed, which is why #288 is
    // missing when everything is zero. The last case also fixes the order of the messages, which
    // does not follow their ids.
    const Case cases[] = {
        {"valid", [](mcToolData&) {}, true, true, L""},
        {"stepover at 51 %", [](mcToolData& d) { d.SetStepover(5.1); }, true, false, L""},
        {"stepover above 51 %", [](mcToolData& d) { d.SetStepover(5.2); }, true, false, L"#253"},
        {"stepover unchecked", [](mcToolData& d) { d.SetStepover(5.2); }, false, true, L""},
        {"clearance too wide", [](mcToolData& d) { d.SetClearStepover(5.2); }, true, true, L"#288"},
        {"clearance only with its flag", [](mcToolData& d) { d.SetClearStepover(0); }, true, false, L""},
        {"clearance only when the stepover passed",
         [](mcToolData& d) {
             d.SetStepover(0);
             d.SetClearStepover(0);
         },
         true, true, L"#253"},
        {"everything zero", [](mcToolData& d) { d = mcToolData(); }, true, true,
         L"#231\n#233\n#253\n#235\n#236\n#234"},
    };
    for (const Case& c : cases) {
        mcToolData d = ValidData();
        c.change(d);
        // Validate must replace this text even when it finds nothing to report.
        std::wstring messages = L"stale";
        EXPECT_EQ(d.Validate(false, c.stepover, c.clearance, &messages), c.messages.empty()) << c.what;
        EXPECT_EQ(messages, c.messages) << c.what;
    }
}

TEST(mcToolData, ValidateShowsTheFailuresUnderAHeadingOnlyWhenAsked)
{
    NumberStrings strings;
    utScopedMessageResponder responder;
    mcToolData d = ValidData();
    d.SetFeedRate(0);
    // The result is the same with and without display; the first argument only decides whether a
    // box appears.
    EXPECT_FALSE(d.Validate(false, true, true));
    EXPECT_TRUE(responder.Shown().empty());
    EXPECT_FALSE(d.Validate(true, true, true));
    ASSERT_EQ(responder.Shown().size(), 1u);
    // #230 is the heading, followed by a blank line and the failed check of the feed rate.
    EXPECT_EQ(responder.Shown()[0].text, L"#230\n\n#235");
    EXPECT_EQ(responder.Shown()[0].style, 0x80u);
    EXPECT_TRUE(ValidData().Validate(true, true, true));
    // The count is still 1, as a valid record shows no box even when display is asked for.
    EXPECT_EQ(responder.Shown().size(), 1u);
}

TEST(mcToolData, RateUnitLabels)
{
    NumberStrings strings;
    mcToolData d;
    d.SetRateUnits(mcRateMmPerMin);
    EXPECT_EQ(d.GetRateUnitsLabel(), L"#175");
    EXPECT_EQ(mcToolData::GetRateUnitsLabel(mcRateFeetPerMin), L"#179");
    // Codes outside the known range on either side give a question mark instead of a failure.
    EXPECT_EQ(mcToolData::GetRateUnitsLabel(6), L"?");
    EXPECT_EQ(mcToolData::GetRateUnitsLabel(-1), L"?");
}

TEST(mcToolData, RatesShownInAJobsLengthsKeepTheirTimeBase)
{
    // Each row has a rate unit, the job's kind of lengths, the unit to show and a rate before and
    // after. 254 mm/min become 254 / 25.4 = 10 inches per minute, and 3.048 m/min are 10 feet per
    // minute. Units that already suit the job keep their numbers, and so does the unknown code 7.
    const struct {
        int32_t code;
        bool metric;
        int32_t shown;
        double rate, converted;
    } cases[] = {
        {mcRateMmPerMin, false, mcRateInchPerMin, 254.0, 10.0},  {mcRateMmPerSec, false, mcRateInchPerSec, 25.4, 1.0},
        {mcRateMPerMin, false, mcRateFeetPerMin, 3.048, 10.0},   {mcRateInchPerMin, true, mcRateMmPerMin, 10.0, 254.0},
        {mcRateFeetPerMin, true, mcRateMPerMin, 10.0, 3.048},    {mcRateMmPerMin, true, mcRateMmPerMin, 300.0, 300.0},
        {mcRateInchPerSec, false, mcRateInchPerSec, 2.0, 2.0},   {7, false, 7, 5.0, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << (c.metric ? " in a metric job" : " in an inch job"));
        EXPECT_EQ(mcToolData::RateUnitsInJobLengths(c.code, c.metric), c.shown);
        EXPECT_NEAR(mcToolData::ConvertRate(c.rate, c.code, c.shown), c.converted, 1e-9);
    }
}

TEST(mcToolData, SettingsKeepTheNumbersAndTheClearStepoverFollowsTheStepover)
{
    // A settings file of this test's own.
    utTempFolder folder;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
    const std::string oldConfig = old ? old : "";
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    utSetProfileName(L"ToolDataTestV1");
    // Restores the environment in its destructor, so this also happens when the test is left
    // early. A variable that was not set is removed again and not left empty. The object is
    // declared after the folder and therefore destroyed before it, so the settings stop pointing
    // there first.
    struct Restore {
        bool had;
        std::string value;
        ~Restore()
        {
            if (had)
                setenv("XDG_CONFIG_HOME", value.c_str(), 1);
            else
                unsetenv("XDG_CONFIG_HOME");
            utSetProfileName(L"");
        }
    } restore{old != nullptr, oldConfig};

    const mcToolData saved = ValidData();
    saved.SaveToRegistry(L"ToolDb_1");
    mcToolData read;
    read.LoadFromRegistry(L"ToolDb_1");
    EXPECT_TRUE(read.IsInMM());
    EXPECT_EQ(read.GetToolDia(), 10.0);
    EXPECT_EQ(read.GetClearStepover(), 5.0);
    EXPECT_EQ(read.GetFeedRate(), 1000.0);
    EXPECT_EQ(read.GetRateUnits(), mcRateMmPerMin);
    EXPECT_EQ(read.GetToolNumber(), 7);

    // This section holds the stepover alone.
    utWriteProfileDouble(L"ToolDb_2", L"Stepover", 1.25);
    mcToolData partial = ValidData();
    partial.LoadFromRegistry(L"ToolDb_2");
    EXPECT_EQ(partial.GetStepover(), 1.25);
    // The missing clearance stepover does not keep its 5.0 but follows the stepover just read,
    // unlike the diameter below.
    EXPECT_EQ(partial.GetClearStepover(), 1.25);
    EXPECT_EQ(partial.GetToolDia(), 10.0) << "missing keys keep the current value";

    utWriteProfileDouble(L"ToolDbDialog", L"VBitAngle", 60.0);
    EXPECT_EQ(mcToolData::GetToolDbDialogDouble(L"VBitAngle", 90.0), 60.0);
    EXPECT_EQ(mcToolData::GetToolDbDialogDouble(L"Missing", 90.0), 90.0);
}

}  // namespace mcToolData_test
