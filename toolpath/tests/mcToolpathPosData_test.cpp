/*
 * Checks the position data of a toolpath: the safe and start gaps above the material, the home
 * position, and the units they are held in. New data takes its units and defaults from the
 * program's job block, but its heights are measured from the block passed to SetMaterial, or from
 * a surface at Z 0 when there is none. The tests follow the data through unit changes, height
 * calculation, repair, comparison, the binary archive and the text settings. Stored data carries
 * its own units and is converted to the job's when read, so the job must be set up before data is
 * built or loaded.
 */
#include "toolpath/mcToolpathPosData.h"

#include <gtest/gtest.h>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "util/tests/utGermanLocale.h"
#include "util/utProfile.h"

using namespace archive_bytes;

namespace {
// Each test sets up the job it needs: its units (the program's, put back after) and its block,
// which the data stands on when put on it.
class PosData : public ::testing::Test {
protected:
    // The job block is shared by the whole program, so each test saves it and restores it
    // afterwards, even when an assertion ends the test early.
    void SetUp() override { m_saved = GetJobMaterialBlock(); }
    void TearDown() override { GetJobMaterialBlock() = m_saved; }
    // Defines the program's block and the fixture's own block alike. Only the program's affects
    // new data; the fixture's counts once a test passes it to SetMaterial.
    void Job(bool mm, int zOrigin = 0, double thickness = 18)
    {
        ASSERT_TRUE(GetJobMaterialBlock().Define(mm, 600, 400, thickness, 0, {0, 0}, zOrigin));
        ASSERT_TRUE(block.Define(mm, 600, 400, thickness, 0, {0, 0}, zOrigin));
    }
    mcMaterialBlock m_saved;
    mcMaterialBlock block;
};

mcToolpathPosData Sample()
{
    // The units are not set here, so they come from the job current at the call; the numbers stay
    // the same in either.
    mcToolpathPosData d;
    d.m_safeZGap = 7.5;
    d.m_startZGap = 2.25;
    d.m_homeX = 10.5f;
    d.m_homeY = -4.0f;
    d.m_homeZ = 30.0f;
    d.m_homeA = 90.0f;
    return d;
}

void ExpectSame(const mcToolpathPosData& a, const mcToolpathPosData& b)
{
    EXPECT_EQ(a.m_inMM, b.m_inMM);
    EXPECT_EQ(a.m_safeZGap, b.m_safeZGap);
    EXPECT_EQ(a.m_startZGap, b.m_startZGap);
    EXPECT_EQ(a.m_homeX, b.m_homeX);
    EXPECT_EQ(a.m_homeY, b.m_homeY);
    EXPECT_EQ(a.m_homeZ, b.m_homeZ);
    EXPECT_EQ(a.m_homeA, b.m_homeA);
}
}  // namespace

TEST_F(PosData, StartsWithTheDefaultsOfTheJobsUnitsAndConvertsInSinglePrecision)
{
    Job(false);
    mcToolpathPosData d;
    // The inch and millimetre defaults are separate round figures and not conversions of each
    // other: 0.2 inch would be 5.08 mm, yet a millimetre job starts with 6.
    EXPECT_FALSE(d.m_inMM);
    EXPECT_EQ(d.m_safeZGap, 0.2);
    EXPECT_EQ(d.m_startZGap, 0.2);
    EXPECT_EQ(d.m_homeZ, 0.8f);
    EXPECT_EQ(d.m_homeX + d.m_homeY + d.m_homeA, 0.0f);
    d.m_homeA = 45.0f;

    d.SetUnits(true);
    EXPECT_TRUE(d.m_inMM);
    // The factor is 25.4 as a float, slightly below 25.4, so the gap becomes 5.0799999 and not
    // 5.08. The EXPECT_NE below fails if the factor is ever made a double.
    EXPECT_EQ(d.m_safeZGap, 0.2 * static_cast<double>(25.4f));
    EXPECT_NEAR(d.m_safeZGap, 5.0799999, 1e-7);
    EXPECT_NE(d.m_safeZGap, 0.2 * 25.4);
    EXPECT_EQ(d.m_homeZ, 0.8f * 25.4f);
    EXPECT_EQ(d.m_homeA, 45.0f);  // an angle
    // Asking for the units already in use must not scale the values a second time.
    d.SetUnits(true);
    EXPECT_NEAR(d.m_safeZGap, 5.0799999, 1e-7);
    d.SetUnits(false);
    EXPECT_NEAR(d.m_safeZGap, 0.2, 1e-7);

    Job(true);
    const mcToolpathPosData mm;
    EXPECT_TRUE(mm.m_inMM);
    EXPECT_EQ(mm.m_safeZGap, 6.0);
    EXPECT_EQ(mm.m_startZGap, 6.0);
    EXPECT_EQ(mm.m_homeZ, 20.0f);
}

TEST_F(PosData, HeightsStandOnTheirBlockAndFollowItsChanges)
{
    // On no block Z 0 is the surface, whatever the program's block says.
    Job(true, mcMaterialBlock::ZTable);
    mcToolpathPosData d = Sample();
    EXPECT_EQ(d.GetSafeZ(), 7.5);
    EXPECT_EQ(d.DepthToZ(5.0), -5.0f);

    mcMaterialBlock own;
    // The data refers to this block and does not copy it, so each Define in the loop changes the
    // heights without another call on d.
    d.SetMaterial(&own);
    struct Case {
        int zOrigin;
        double safe, start;
        float depth5;
    };
    // The block is 18 thick, so its top lies at 0, 9 or 18 for origins 0, 1 and 2. With origin 1
    // the safe height is 9 + 7.5 = 16.5, and a depth of 5 lies at 9 - 5 = 4.
    for (const Case c : {Case{0, 7.5, 4.25, -5}, Case{1, 16.5, 13.25, 4}, Case{2, 25.5, 22.25, 13}}) {
        // The block changes after the data was put on it (a new Z origin in the job's setup); a
        // copy stands on the same block.
        ASSERT_TRUE(own.Define(true, 600, 400, 18, 0, {0, 0}, c.zOrigin));
        const mcToolpathPosData copy = d;
        EXPECT_EQ(copy.GetSafeZ(), c.safe) << c.zOrigin;
        // The start height adds the size of the argument whatever its sign: 0 + 2.25 + 2 = 4.25
        // for both -2 and 2.
        EXPECT_EQ(copy.GetStartZ(-2.0), c.start) << c.zOrigin;
        EXPECT_EQ(copy.GetStartZ(2.0), c.start) << c.zOrigin;
        EXPECT_EQ(copy.DepthToZ(5.0), c.depth5) << c.zOrigin;
    }
}

TEST_F(PosData, TheProposedCutDepthNeverPassesTheBlocksThickness)
{
    mcToolpathPosData d;
    EXPECT_EQ(d.ProposedCutDepth(30.0), 30.0);  // no block
    mcMaterialBlock block;
    d.SetMaterial(&block);
    // A negative depth counts by its size, so -25 is limited to 18. When the units differ, the
    // thickness is converted to the data's units before the comparison: 19.05 mm limits an inch
    // depth to 0.75, and 0.5 inch limits a millimetre depth to 12.7.
    const struct {
        bool blockMetric, dataMetric;
        double thickness, kept, proposed;
    } cases[] = {
        {true, true, 18, 1, 1},            {true, true, 18, 25, 18},      {true, true, 18, -25, 18},
        {false, false, 0.75, 1, 0.75},     {false, false, 0.75, 0.5, 0.5},
        {true, false, 19.05, 1, 0.75},     {false, true, 0.5, 20, 12.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.thickness << " " << c.kept);
        ASSERT_TRUE(block.Define(c.blockMetric, 600, 400, c.thickness, 0, {0, 0}, 0));
        // Setting the flag directly changes the units without converting the gaps, which play no
        // part in this result.
        d.m_inMM = c.dataMetric;
        EXPECT_NEAR(d.ProposedCutDepth(c.kept), c.proposed, 1e-9);
    }
}

TEST_F(PosData, CheckValuesRepairsTheSafeGapAndRaisesHome)
{
    struct Case {
        bool mm;
        int zOrigin;
        double safe, start;
        float homeZ;
        double safeAfter, startAfter;
        float homeZAfter;
    };
    // A safe gap of zero or less becomes 5 mm or 0.2 inch, and a start gap larger than the safe
    // gap is cut down to it. Home is then raised to the safe height if it lies below: 18 + 3 = 21
    // in the fourth case. The last case fixes the order, since 18 + 5 = 23 needs the gap repaired
    // first.
    const Case cases[] = {
        {true, 0, -1, 6, 20, 5, 5, 20},
        {true, 0, 0, 3, 20, 5, 3, 20},
        {false, 0, 0, 0.5, 0.8f, 0.2, 0.2, 0.8f},
        {true, 2, 3, 2, 10, 3, 2, 21},    // home inside the block on the table: raised to safe Z
        {true, 0, 6, 6, 6, 6, 6, 6},
        {true, 2, -1, 6, 20, 5, 5, 23},   // repaired gap, and home still raised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.safe << " " << c.start << " " << c.homeZ);
        Job(c.mm, c.zOrigin);
        mcToolpathPosData d;
        d.SetMaterial(&block);
        d.m_safeZGap = c.safe;
        d.m_startZGap = c.start;
        d.m_homeZ = c.homeZ;
        d.CheckValues();
        EXPECT_EQ(d.m_safeZGap, c.safeAfter);
        EXPECT_EQ(d.m_startZGap, c.startAfter);
        EXPECT_EQ(d.m_homeZ, c.homeZAfter);
    }
}

TEST_F(PosData, IsEqualWithinTheTolerance)
{
    Job(true);
    const mcToolpathPosData a = Sample();
    mcToolpathPosData b = a;
    ExpectSame(a, b);
    // Equal data must pass with a tolerance of 0, so the comparison has to include the limit
    // itself.
    EXPECT_TRUE(a.IsEqual(b, 0.0));
    struct Case {
        const char* what;
        void (*change)(mcToolpathPosData&);
        bool equal;
    };
    // Home is compared by distance and not axis by axis: two offsets of 0.006 are about 0.0085
    // apart and pass at 0.01, while two of 0.008 are about 0.0113 and fail. The A angle has its
    // own limit of 0.001, whatever tolerance is passed.
    const Case cases[] = {
        {"units", [](mcToolpathPosData& d) { d.m_inMM = false; }, false},
        {"safe gap within", [](mcToolpathPosData& d) { d.m_safeZGap += 0.005; }, true},
        {"safe gap beyond", [](mcToolpathPosData& d) { d.m_safeZGap += 0.02; }, false},
        {"start gap beyond", [](mcToolpathPosData& d) { d.m_startZGap -= 0.02; }, false},
        {"A within 0.001", [](mcToolpathPosData& d) { d.m_homeA += 0.0005f; }, true},
        {"A beyond 0.001", [](mcToolpathPosData& d) { d.m_homeA += 0.01f; }, false},
        {"home within", [](mcToolpathPosData& d) { d.m_homeX += 0.006f; d.m_homeY += 0.006f; }, true},
        {"home beyond", [](mcToolpathPosData& d) { d.m_homeX += 0.008f; d.m_homeZ += 0.008f; }, false},
    };
    for (const Case& c : cases) {
        b = a;
        c.change(b);
        EXPECT_EQ(a.IsEqual(b, 0.01), c.equal) << c.what;
    }
}

TEST_F(PosData, StoredFormVersion2ReadsIntoTheJobsUnits)
{
    Job(true);
    mcToolpathPosData d = Sample();
    // The layout is a 32-bit version, one byte for the units, two doubles for the gaps and four
    // floats for X, Y, Z and A.
    const Bytes record = Cat({Le32(2), {1}, F64(7.5), F64(2.25), F32(10.5f), F32(-4.0f), F32(30.0f), F32(90.0f)});
    EXPECT_EQ(Store([&](CArchive& ar) { d.Serialize(ar); }), record);
    mcToolpathPosData read;
    Load(record, [&](CArchive& ar) { read.Serialize(ar); });
    ExpectSame(read, d);

    // Inch data read into a millimetre job; version 1 has no A.
    mcToolpathPosData old;
    old.m_homeA = 0.0f;
    Load(Cat({Le32(1), {0}, F64(0.25), F64(0.1), F32(1.0f), F32(2.0f), F32(3.0f)}),
         [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_TRUE(old.m_inMM);
    EXPECT_EQ(old.m_safeZGap, 0.25 * static_cast<double>(25.4f));
    EXPECT_EQ(old.m_homeZ, 3.0f * 25.4f);
    EXPECT_EQ(old.m_homeA, 0.0f);

    try {
        Load(Cat({Le32(3), record}), [&](CArchive& ar) { d.Serialize(ar); });
        ADD_FAILURE() << "version 3 was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"mcToolpathPosData::Serialize - wrong version");
    }
    // The record ends after the safe gap. The check below shows that d keeps its old values after
    // both failed reads, so nothing may be assigned until the whole record has been read.
    EXPECT_THROW(Load(Cat({Le32(2), {1}, F64(1.0)}), [&](CArchive& ar) { d.Serialize(ar); }), CArchiveException);
    ExpectSame(d, Sample());
}

namespace {
void CheckSettingsRoundTrip()
{
    const std::wstring section = L"TestPosData";
    // Clearing the entries first keeps values left by an earlier run from being read as if they
    // were present.
    for (const wchar_t* entry : {L"InMM", L"SafeZGap", L"StartZGap", L"HomeX", L"HomeY", L"HomeZ", L"HomeA"})
        utWriteProfileString(section, entry, nullptr);

    // A missing value keeps the one in memory exactly, not rounded through its text.
    mcToolpathPosData kept;
    kept.m_safeZGap = 5.0799999237060547;
    kept.LoadFromRegistry(section);
    EXPECT_EQ(kept.m_safeZGap, 5.0799999237060547);

    // Written in inches, read into the millimetre job.
    GetJobMaterialBlock().SetMetric(false);
    mcToolpathPosData inches;
    inches.m_safeZGap = 0.25;
    inches.m_homeX = 1.5f;
    inches.SaveToRegistry(section);
    // The text has ten decimals and a point, which must also hold under a locale that writes a
    // decimal comma.
    EXPECT_EQ(utGetProfileString(section, L"SafeZGap", L""), L"0.2500000000");
    GetJobMaterialBlock().SetMetric(true);
    mcToolpathPosData read;
    read.LoadFromRegistry(section);
    EXPECT_TRUE(read.m_inMM);
    EXPECT_EQ(read.m_safeZGap, 0.25 * static_cast<double>(25.4f));
    EXPECT_EQ(read.m_homeX, 1.5f * 25.4f);
    // Home Z was not set above, so this is the inch default after being saved and converted.
    EXPECT_EQ(read.m_homeZ, 0.8f * 25.4f);

    // CheckValues gives the same under any locale.
    read.m_safeZGap = -1;
    read.m_startZGap = 6;
    read.CheckValues();
    EXPECT_EQ(read.m_safeZGap, 5.0);
    EXPECT_EQ(read.m_startZGap, 5.0);
}
}  // namespace

TEST_F(PosData, SettingsRoundTrip)
{
    Job(true);
    CheckSettingsRoundTrip();
}

TEST_F(PosData, SettingsRoundTripUnderAGermanLocale)
{
    Job(true);
    utScopedGermanLocale german;
    // Whether such a locale exists depends on the machine, so its absence skips the test and does
    // not fail it.
    if (!german.Active()) GTEST_SKIP() << "no German locale can be made on this machine";
    CheckSettingsRoundTrip();
    // Position data built in an inch job and switched to millimetres.
    GetJobMaterialBlock().SetMetric(false);
    mcToolpathPosData d;
    d.SetUnits(true);
    EXPECT_NEAR(d.m_safeZGap, 5.0799999, 1e-7);
}
