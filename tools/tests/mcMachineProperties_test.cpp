/*
 * Checks the description of a machine's bed: its rectangle in both units, its archive record and
 * the refusal of records that do not fit. The expected bytes are put together by hand, so a field
 * that changes its place or width is noticed even when writing and reading still agree with each
 * other.
 */
#include "tools/mcMachineProperties.h"

#include <gtest/gtest.h>

#include <cwchar>

#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"

namespace mcMachineProperties_test {

using namespace archive_bytes;

namespace {
void ExpectRect(const geBox2& r, double x0, double y0, double x1, double y1)
{
    EXPECT_NEAR(r.minX, x0, 1e-9);
    EXPECT_NEAR(r.minY, y0, 1e-9);
    EXPECT_NEAR(r.maxX, x1, 1e-9);
    EXPECT_NEAR(r.maxY, y1, 1e-9);
}

// Builds the archive form of a wide string: the marker FF FE FF, a one-byte character count, then
// each character with its low byte first. The single count byte limits it to texts shorter than
// 255 characters.
Bytes Wide(const wchar_t* s)
{
    Bytes out = {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(std::wcslen(s))};
    for (; *s; ++s) {
        out.push_back(static_cast<uint8_t>(*s));
        out.push_back(static_cast<uint8_t>(*s >> 8));
    }
    return out;
}
}  // namespace

TEST(mcMachineProperties, OriginOffsetsAndUnitsPlaceTheBed)
{
    mcMachineProperties mm(L"Router 4x8", 2500, 1200, true, mcMachineProperties::DefaultColour);
    mm.SetOriginOffset(100, 50);
    // The offset is subtracted from both corners: X runs from -100 to 2500 - 100 = 2400, Y from
    // -50 to 1200 - 50 = 1150.
    ExpectRect(mm.GetBedRectangle(true), -100, -50, 2400, 1150);
    ExpectRect(mm.GetBedRectangle(false), -100 * 0.03937007874, -50 * 0.03937007874, 2400 * 0.03937007874,
               1150 * 0.03937007874);

    mcMachineProperties inches(L"Bench", 24, 12, false, 0x00FF00);
    inches.SetOriginOffset(2, 1);
    ExpectRect(inches.GetBedRectangle(false), -2, -1, 22, 11);
    ExpectRect(inches.GetBedRectangle(true), -50.8, -25.4, 558.8, 279.4);

    const mcMachineProperties fresh;
    EXPECT_EQ(fresh.GetName(), L"Default");
    EXPECT_TRUE(fresh.IsMetric());
    EXPECT_TRUE(fresh.GetUseBedArea());
    // 13158600 is 0xC8C8C8, the colour that the stored record below holds for DefaultColour.
    EXPECT_EQ(fresh.GetColour(), 13158600u);
    ExpectRect(fresh.GetBedRectangle(true), 0, 0, 0, 0);
}

TEST(mcMachineProperties, StoredFormVersion1)
{
    mcMachineProperties m(L"Router 4x8", 2500, 1200, true, mcMachineProperties::DefaultColour);
    m.SetUseBedArea(false);
    m.SetOriginOffset(100, 50.5);
    const Bytes record = Cat({Le32(1), Wide(L"Router 4x8"), {1}, F64(2500), F64(1200), Le32(0xC8C8C8), {0, 1},
                              F64(100), F64(50.5)});
    EXPECT_EQ(Store([&](CArchive& ar) { m.Serialize(ar); }), record);

    // Starts with other values, so a field that the read left out would show when the object is
    // stored again.
    mcMachineProperties read(L"Other", 1, 1, false, 0);
    Load(record, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(Store([&](CArchive& ar) { read.Serialize(ar); }), record);
    EXPECT_EQ(read.GetName(), L"Router 4x8");
    EXPECT_FALSE(read.GetUseBedArea());
    EXPECT_TRUE(read.GetBedDisplayFlag());
    EXPECT_EQ(read.GetOriginOffsetY(), 50.5);

    // Created from its class name in an archive.
    mcMachineProperties* object = nullptr;
    // Reading through a pointer allocates the object, which the test then has to delete.
    Load(Store([&](CArchive& ar) { ar << &m; }), [&](CArchive& ar) { ar >> object; });
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetBedWidth(), 2500.0);
    delete object;
}

TEST(mcMachineProperties, OtherVersionsAndShortRecordsAreRefused)
{
    mcMachineProperties m(L"Kept", 10, 20, false, 5);
    // This body is complete for version 1, so the version number alone can be the cause of the
    // refusal.
    const Bytes body = Cat({Wide(L"X"), {1}, F64(1), F64(1), Le32(0), {1, 1}, F64(0), F64(0)});
    for (uint32_t version : {0u, 2u}) {
        try {
            Load(Cat({Le32(version), body}), [&](CArchive& ar) { m.Serialize(ar); });
            ADD_FAILURE() << "version " << version << " was read";
        } catch (const PersistError& e) {
            EXPECT_EQ(e.Text(), L"mcMachineProperties::Serialize - wrong version");
        }
    }
    // The record ends after the width. The name and units read before that point must not reach
    // the object.
    EXPECT_THROW(Load(Cat({Le32(1), Wide(L"Short"), {1}, F64(1)}), [&](CArchive& ar) { m.Serialize(ar); }),
                 CArchiveException);
    EXPECT_EQ(m.GetName(), L"Kept");
    EXPECT_EQ(m.GetBedHeight(), 20.0);
    EXPECT_FALSE(m.IsMetric());
}

}  // namespace mcMachineProperties_test
