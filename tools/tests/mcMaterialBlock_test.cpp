/*
 * Checks the block of material that a job is cut from: its box, the datum modes in XY and Z, the
 * change of units, and its two stored forms, profile entries and archive records. Define lays the
 * box around a datum, and later calls such as SetThickness, SetZOrigin and SetUnits change that
 * box, so most tests compare all six coordinates after each step. Refused input has to leave the
 * block as it was. Profile tests clear their section first, because entries outlive a test and a
 * missing entry has a meaning of its own.
 */
#include "tools/mcMaterialBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "util/tests/utGermanLocale.h"
#include "util/utProfile.h"

namespace mcMaterialBlock_test {

using namespace archive_bytes;

namespace {
// The default tolerance of 0 asks for exact coordinates; tests that convert units pass a wider
// one.
void ExpectBox(const mcMaterialBlock& b, double x0, double y0, double z0, double x1, double y1, double z1,
               double tol = 0.0)
{
    const geBox3& box = b.GetBox();
    EXPECT_NEAR(box.minX, x0, tol);
    EXPECT_NEAR(box.minY, y0, tol);
    EXPECT_NEAR(box.minZ, z0, tol);
    EXPECT_NEAR(box.maxX, x1, tol);
    EXPECT_NEAR(box.maxY, y1, tol);
    EXPECT_NEAR(box.maxZ, z1, tol);
}

// A sheet of 600 x 400 x 18 mm with its datum at 0,0. With the centre as datum it spans -300 to
// 300 and -200 to 200, the numbers many tests below expect.
mcMaterialBlock Sheet(int zOrigin, int xyOrigin = mcMaterialBlock::XYCentre)
{
    mcMaterialBlock b;
    EXPECT_TRUE(b.Define(true, 600, 400, 18, xyOrigin, {0, 0}, zOrigin));
    return b;
}

// Removes every value a block may have stored in the section.
void ClearSection(const std::wstring& section)
{
    // ZOriginOnSurface and XYOriginInBlc are older forms of ZOrigin and XYOrigin and count when
    // those are missing, so they have to go as well.
    for (const wchar_t* entry : {L"InMM", L"ZOrigin", L"XYOrigin", L"ZOriginOnSurface", L"XYOriginInBlc", L"MinX",
                                 L"MinY", L"MinZ", L"MaxX", L"MaxY", L"MaxZ"})
        utWriteProfileString(section, entry, nullptr);
}
}  // namespace

TEST(mcMaterialBlock, ANewBlockIsEmptyInInches)
{
    mcMaterialBlock block;
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_FALSE(block.IsMetric());
    EXPECT_EQ(block.GetXYOriginMode(), 0);
    EXPECT_EQ(block.GetZOriginMode(), 0);
    EXPECT_EQ(block.GetWidth(), 0.0);
    EXPECT_EQ(block.GetHeight(), 0.0);
    EXPECT_EQ(block.GetThickness(), 0.0);
    EXPECT_EQ(block.GetSurfaceZ(), 0.0);
    // The datum of an empty block is the unset marker, while its sizes and surface read as plain
    // 0.
    EXPECT_EQ(block.GetXYOrigin().x, geUnset);
    EXPECT_EQ(block.GetXYOrigin().y, geUnset);
    // Without a box there is nothing to resize, so even a valid thickness is refused.
    EXPECT_FALSE(block.SetThickness(5));
    EXPECT_TRUE(block.IsEmpty());

    block.SetBox(590, 305, 0, -10, 5, -19);  // corners in any order
    ExpectBox(block, -10, 5, -19, 590, 305, 0);
    EXPECT_EQ(block.GetThickness(), 19.0);
}

TEST(mcMaterialBlock, ZOriginModesPlaceTheBlockAndConvertDepths)
{
    // depth5 is the Z expected for a point 5 below the surface, materialMinus3 the Z for a
    // material height of -3.
    struct Case {
        int zOrigin;
        double low, high, surface, depth5, materialMinus3;
    };
    // Z = 0 lies on the surface in mode 0, in the middle in mode 1 and on the table in mode 2. In
    // mode 1 the surface is at 18 / 2 = 9, so depth 5 gives 9 - 5 = 4 and height -3 gives 6. The
    // unknown mode 7 flattens the block to Z = 0 and both conversions answer 0.
    for (const Case c : {Case{0, -18, 0, 0, -5, -3}, Case{1, -9, 9, 9, 4, 6}, Case{2, 0, 18, 18, 13, 15},
                         Case{7, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.zOrigin);
        const mcMaterialBlock b = Sheet(c.zOrigin);
        ExpectBox(b, -300, -200, c.low, 300, 200, c.high);
        EXPECT_EQ(b.GetSurfaceZ(), c.surface);
        EXPECT_EQ(b.DepthToOriginZ(5), c.depth5);
        EXPECT_EQ(b.MaterialZToOriginZ(-3), c.materialMinus3);
        // An unknown mode turned the depth into 0, so there is no way back to 5.
        if (c.zOrigin <= 2) {
            EXPECT_EQ(b.OriginZToDepth(c.depth5), 5.0);
        }
        EXPECT_EQ(b.GetXYOrigin(), gePoint2(0, 0));
    }
}

TEST(mcMaterialBlock, XYOriginModesPutTheDatumOnTheirCorner)
{
    struct Case {
        int xyOrigin;
        double cornerX, cornerY;
    };
    // The datum stays at 100,50 and the block is laid around it: modes 0 to 3 put it on the lower
    // left, lower right, upper right and upper left corner, mode 4 on the centre. Mode 1 starts at
    // 100 - 600 = -500, mode 4 at 100 - 300 = -200 and 50 - 200 = -150. The unknown mode 9 acts
    // like 0.
    for (const Case c : {Case{0, 100, 50}, Case{1, -500, 50}, Case{2, -500, -350}, Case{3, 100, -350},
                         Case{4, -200, -150}, Case{9, 100, 50}}) {
        SCOPED_TRACE(c.xyOrigin);
        mcMaterialBlock b;
        ASSERT_TRUE(b.Define(false, 600, 400, 1, c.xyOrigin, {100, 50}, 0));
        ExpectBox(b, c.cornerX, c.cornerY, -1, c.cornerX + 600, c.cornerY + 400, 0);
        EXPECT_EQ(b.GetXYOrigin(), gePoint2(100, 50));
        EXPECT_EQ(b.OriginToCorner(600, 400, {100, 50}), gePoint2(c.cornerX, c.cornerY));
    }
}

TEST(mcMaterialBlock, DefineAndSetThicknessRefuseSizesThatAreNotPositive)
{
    // Comparisons with NaN are false, so a test for "size <= 0" alone would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    mcMaterialBlock b = Sheet(0);
    struct Size {
        double w, h, t;
    };
    for (const Size s : {Size{0, 400, 18}, Size{600, -1, 18}, Size{600, 400, 0}, Size{nan, 400, 18}}) {
        // Units, datum and both modes differ from those of the sheet, so a refused call that had
        // stored part of them would show.
        EXPECT_FALSE(b.Define(false, s.w, s.h, s.t, 0, {1, 1}, 2));
        EXPECT_TRUE(b.IsMetric());
        EXPECT_EQ(b.GetZOriginMode(), 0);
        ExpectBox(b, -300, -200, -18, 300, 200, 0);
    }
    EXPECT_FALSE(b.SetThickness(0));
    EXPECT_FALSE(b.SetThickness(nan));
    // Z = 0 is on the surface, so the new thickness moves only the underside, from -18 to -12.
    EXPECT_TRUE(b.SetThickness(12));
    ExpectBox(b, -300, -200, -12, 300, 200, 0);
}

TEST(mcMaterialBlock, ChangingTheZOriginMovesTheZRangeOnly)
{
    mcMaterialBlock b = Sheet(0);
    b.SetZOrigin(2);
    ExpectBox(b, -300, -200, 0, 300, 200, 18);
    b.SetZOrigin(1);
    ExpectBox(b, -300, -200, -9, 300, 200, 9);
    // Setting the same mode again must not shift the block a second time.
    b.SetZOrigin(1);
    ExpectBox(b, -300, -200, -9, 300, 200, 9);

    mcMaterialBlock empty;
    // An empty block remembers the mode although there is no box to move.
    empty.SetZOrigin(2);
    EXPECT_EQ(empty.GetZOriginMode(), 2);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(mcMaterialBlock, SetUnitsScalesTheBlockOnlyWhenAsked)
{
    mcMaterialBlock b;
    // 254, 127 and 25.4 mm are 10, 5 and 1 inches.
    ASSERT_TRUE(b.Define(true, 254, 127, 25.4, 0, {0, 0}, 0));
    mcMaterialBlock unscaled = b;
    b.SetUnits(false, true);
    EXPECT_FALSE(b.IsMetric());
    ExpectBox(b, 0, 0, -1, 10, 5, 0, 1e-9);
    b.SetUnits(true, true);
    // The inch factor 0.03937007874 is rounded, so the way there and back does not return exactly
    // to 254; hence the wider tolerance.
    ExpectBox(b, 0, 0, -25.4, 254, 127, 0, 1e-7);

    // Without scaling only the unit changes: what was 254 mm is now 254 inches.
    unscaled.SetUnits(false, false);
    EXPECT_FALSE(unscaled.IsMetric());
    ExpectBox(unscaled, 0, 0, -25.4, 254, 127, 0);
    unscaled.SetUnits(false, true);  // the units are already inches: nothing to do
    ExpectBox(unscaled, 0, 0, -25.4, 254, 127, 0);

    // A centred block keeps its datum on the origin.
    mcMaterialBlock centred = Sheet(1);
    centred.SetUnits(false, true);
    ExpectBox(centred, -300 * 0.03937007874, -200 * 0.03937007874, -9 * 0.03937007874, 300 * 0.03937007874,
              200 * 0.03937007874, 9 * 0.03937007874, 1e-9);

    // A block flattened by an unknown Z mode cannot be defined again, yet its units and
    // coordinates still change together.
    mcMaterialBlock flat = Sheet(7);
    flat.SetUnits(false, true);
    EXPECT_FALSE(flat.IsMetric());
    ExpectBox(flat, -300 * 0.03937007874, -200 * 0.03937007874, 0, 300 * 0.03937007874, 200 * 0.03937007874, 0,
              1e-9);
}

namespace {
// Runs under the current locale and under a German one, where a decimal comma could spoil numbers
// kept as text. The sizes have fractions so that this would show, and they are exact in binary, so
// the boxes can be compared for equality.
void CheckRegistryRoundTrip()
{
    const std::wstring section = L"TestMaterialBlock";
    ClearSection(section);
    mcMaterialBlock b;
    ASSERT_TRUE(b.Define(true, 1220.5, 610.25, 18.75, 3, {12.5, -3.25}, 1));
    b.SaveToRegistry(section);
    // Mode 1 puts the surface at 18.75 / 2 = 9.375. Reading the entry directly checks the writing
    // apart from LoadFromRegistry.
    EXPECT_NEAR(utGetProfileDouble(section, L"MaxZ", 0.0), 9.375, 1e-12);

    mcMaterialBlock read;
    read.LoadFromRegistry(section);
    EXPECT_TRUE(read.IsMetric());
    EXPECT_EQ(read.GetXYOriginMode(), 3);
    EXPECT_EQ(read.GetZOriginMode(), 1);
    EXPECT_EQ(read.GetBox(), b.GetBox());
}
}  // namespace

TEST(mcMaterialBlock, SettingsRoundTrip)
{
    CheckRegistryRoundTrip();
}

TEST(mcMaterialBlock, SettingsRoundTripUnderAGermanLocale)
{
    utScopedGermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale can be made on this machine";
    CheckRegistryRoundTrip();
}

TEST(mcMaterialBlock, AnEmptySectionGivesTheNewJobBlockOfTheUnits)
{
    const std::wstring section = L"TestEmptyMaterialBlock";
    ClearSection(section);
    mcMaterialBlock inches;
    // The section holds no Z mode, so this one survives the load, yet the default box still runs
    // from 0 to 0.5 and is not centred to suit it.
    inches.SetZOrigin(1);
    inches.LoadFromRegistry(section);
    EXPECT_FALSE(inches.IsMetric());
    ExpectBox(inches, 0, 0, 0, 10, 10, 0.5);
    EXPECT_EQ(inches.GetZOriginMode(), 1);
    EXPECT_EQ(inches.GetXYOriginMode(), 0);

    mcMaterialBlock mm;
    // The units held before the load choose the defaults: 10 x 10 x 0.5 in inches, 250 x 250 x 10
    // in millimetres.
    mm.SetMetric(true);
    mm.LoadFromRegistry(section);
    ExpectBox(mm, 0, 0, 0, 250, 250, 10);

    // An empty block writes nothing.
    mcMaterialBlock().SaveToRegistry(section);
    EXPECT_FALSE(utProfileStringExists(section, L"InMM"));
    EXPECT_FALSE(utProfileStringExists(section, L"MaxX"));
}

TEST(mcMaterialBlock, OlderSettingsAndSwappedCornersAreUnderstood)
{
    const std::wstring section = L"TestOldMaterialBlock";
    struct Case {
        bool onSurface, inBlc;
        int zOrigin, xyOrigin;
    };
    // Two false flags stand for Z on the table and XY in the centre, modes 2 and 4; two true ones
    // for the surface and the lower left corner, both mode 0.
    for (const Case c : {Case{false, false, 2, 4}, Case{true, true, 0, 0}}) {
        ClearSection(section);
        utWriteProfileBool(section, L"ZOriginOnSurface", c.onSurface);
        utWriteProfileBool(section, L"XYOriginInBlc", c.inBlc);
        mcMaterialBlock b;
        // Mode 1 is the result of neither case, so the expected mode must come from the flag.
        b.SetZOrigin(1);
        b.LoadFromRegistry(section);
        EXPECT_EQ(b.GetZOriginMode(), c.zOrigin);
        EXPECT_EQ(b.GetXYOriginMode(), c.xyOrigin);
    }
    // The newer values win over the older ones.
    utWriteProfileInt(section, L"ZOrigin", 1);
    // The flags of the last round are still in the section and would give 0 and 0.
    utWriteProfileInt(section, L"XYOrigin", 2);
    // The limits are swapped on purpose: the load must order them to -50 and 50, while the missing
    // entries take the inch defaults.
    utWriteProfileDouble(section, L"MinX", 50);
    utWriteProfileDouble(section, L"MaxX", -50);
    mcMaterialBlock b;
    b.LoadFromRegistry(section);
    EXPECT_EQ(b.GetZOriginMode(), 1);
    EXPECT_EQ(b.GetXYOriginMode(), 2);
    ExpectBox(b, -50, 0, 0, 50, 10, 0.5);
    ClearSection(section);
}

TEST(mcMaterialBlock, StoredFormVersion5)
{
    mcMaterialBlock b = Sheet(2);
    // The order is version, metric flag, surface flag, lower corner, upper corner, XY mode and Z
    // mode. The surface flag is 0 because mode 2 has Z = 0 on the table.
    const Bytes record = Cat({Le32(5), {1, 0}, F64(-300), F64(-200), F64(0), F64(300), F64(200), F64(18), Le32(4),
                              Le32(2)});
    // The project file's stream holds the record alone, without a class record.
    EXPECT_EQ(Store([&](CArchive& ar) { b.Serialize(ar); }), record);
    // As an archive object it carries its class name.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << &b; }),
              Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x00}, Ascii("mcMaterialBlock"), record}));

    mcMaterialBlock read;
    Load(record, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_TRUE(read.IsMetric());
    EXPECT_EQ(read.GetXYOriginMode(), 4);
    EXPECT_EQ(read.GetZOriginMode(), 2);
    EXPECT_EQ(read.GetBox(), b.GetBox());

    mcMaterialBlock* object = nullptr;
    // FF FF announces a new class; the schema number 1, the name length 15 and the name itself
    // follow.
    Load(Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x00}, Ascii("mcMaterialBlock"), record}),
         [&](CArchive& ar) { ar >> object; });
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetBox(), b.GetBox());
    delete object;

    // Surface byte of a block with Z on the surface.
    const Bytes surface = Store([](CArchive& ar) { Sheet(0).Serialize(ar); });
    // Four bytes of version and the metric flag come first, so the surface flag is at index 5.
    EXPECT_EQ(surface[5], 1);

    // A job without a block stores the unset box and reads back empty.
    mcMaterialBlock empty;
    // read still holds the metric sheet, so both its emptiness and its units must come from the
    // record.
    Load(Store([&](CArchive& ar) { empty.Serialize(ar); }), [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_FALSE(read.IsMetric());
}

TEST(mcMaterialBlock, OlderRecordsReadWithTheirModes)
{
    const Bytes fields = Cat({{0, 1}, F64(0), F64(0), F64(-1), F64(10), F64(5), F64(0)});
    struct Case {
        Bytes tail;
        int version;
        int xyOrigin, zOrigin;
    };
    // The tail is what follows the box: nothing in versions 0 and 1, one byte for XY in 2 and 3,
    // the XY mode as an integer in 4, and both modes in 5, where the Z mode outranks the surface
    // byte.
    const Case cases[] = {
        {{}, 1, 3, 0},            // keeps the block's XY mode; Z on the surface from the byte
        {{}, 0, 3, 0},
        {{0}, 3, 4, 0},           // the XY byte: 0 is the centre
        {{1}, 2, 0, 0},           // 1 the bottom left corner
        {Le32(2), 4, 2, 0},
        {Cat({Le32(1), Le32(1)}), 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        mcMaterialBlock b;
        // Starts metric with XY mode 3 and Z mode 2, so a kept value can be told from one that was
        // read.
        ASSERT_TRUE(b.Define(true, 1, 1, 1, 3, {0, 0}, 2));
        Load(Cat({Le32(c.version), fields, c.tail}), [&](CArchive& ar) { b.Serialize(ar); });
        EXPECT_FALSE(b.IsMetric());
        EXPECT_EQ(b.GetXYOriginMode(), c.xyOrigin);
        EXPECT_EQ(b.GetZOriginMode(), c.zOrigin);
        ExpectBox(b, 0, 0, -1, 10, 5, 0);
    }
    // The Z byte 0 puts Z = 0 on the table.
    mcMaterialBlock table;
    Load(Cat({Le32(4), {1, 0}, F64(0), F64(0), F64(0), F64(1), F64(1), F64(1), Le32(0)}),
         [&](CArchive& ar) { table.Serialize(ar); });
    EXPECT_EQ(table.GetZOriginMode(), 2);
}

TEST(mcMaterialBlock, ANewerOrShortRecordIsRefusedAndChangesNothing)
{
    mcMaterialBlock b = Sheet(0);
    try {
        // The record is long enough for every field of version 5, so only the number 6 can be the
        // reason for the refusal.
        Load(Cat({Le32(6), {0, 0}, F64(0), F64(0), F64(0), F64(1), F64(1), F64(1), Le32(0), Le32(0)}),
             [&](CArchive& ar) { b.Serialize(ar); });
        ADD_FAILURE() << "version 6 was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"mcMaterialBlock::Serialize - wrong version");
    }
    // This record breaks off inside the box, after the units were read; the sheet must still be
    // metric and in place.
    EXPECT_THROW(Load(Cat({Le32(5), {0, 0}, F64(1), F64(2)}), [&](CArchive& ar) { b.Serialize(ar); }),
                 CArchiveException);
    EXPECT_TRUE(b.IsMetric());
    ExpectBox(b, -300, -200, -18, 300, 200, 0);
}

}  // namespace mcMaterialBlock_test
