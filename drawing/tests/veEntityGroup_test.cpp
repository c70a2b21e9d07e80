#include "drawing/veEntityGroup.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/tests/ArchiveBytes.h"

using namespace archive_bytes;

namespace {

std::unique_ptr<veEntityGroup> ReadGroup(const Bytes& body)
{
    auto group = std::make_unique<veEntityGroup>();
    Load(body, [&](CArchive& ar) { group->Serialize(ar); });
    return group;
}

}  // namespace

TEST(veEntityGroup, CloneDropsRepeatedIdsButKeepsRepeatedUuids)
{
    auto numeric = ReadGroup(Cat({Le32(1), Le32(3), Le32(5), Le32(7), Le32(5)}));
    std::unique_ptr<veEntityGroup> idCopy(numeric->Clone());
    ASSERT_TRUE(idCopy->IsNumericMode());
    ASSERT_EQ(idCopy->GetCount(), 2);
    EXPECT_EQ(idCopy->GetId(0), 5u);
    EXPECT_EQ(idCopy->GetId(1), 7u);
    EXPECT_TRUE(utIsNilUuid(numeric->GetGuid(0)));

    UUID a, b;
    utCreateUuid(a);
    utCreateUuid(b);
    veEntityGroup guids;
    guids.AddGuid(a);
    guids.AddGuid(b);
    guids.AddGuid(a);
    std::unique_ptr<veEntityGroup> guidCopy(guids.Clone());
    ASSERT_FALSE(guidCopy->IsNumericMode());
    ASSERT_EQ(guidCopy->GetCount(), 3);
    EXPECT_TRUE(utIsEqualUuid(guidCopy->GetGuid(0), a));
    EXPECT_TRUE(utIsEqualUuid(guidCopy->GetGuid(1), b));
    EXPECT_TRUE(utIsEqualUuid(guidCopy->GetGuid(2), a));
    EXPECT_TRUE(utIsNilUuid(guidCopy->GetGuid(3)));
}

TEST(veEntityGroup, VersionOneGroupIsReadNumericAndWrittenAsVersionTwo)
{
    const Bytes v1 = {0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x05, 0, 0, 0, 0x07, 0, 0, 0};
    auto group = ReadGroup(v1);
    EXPECT_TRUE(group->IsNumericMode());
    EXPECT_TRUE(group->ContainsId(7));
    const Bytes written = Store([&](CArchive& ar) { group->Serialize(ar); });
    const Bytes expected = {0x02, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 0x05, 0, 0, 0, 0x07, 0, 0, 0};
    EXPECT_EQ(written, expected);
}

TEST(veEntityGroup, UuidGroupRoundTripsThroughTheObjectMechanism)
{
    veEntityGroup group;
    UUID a;
    utCreateUuid(a);
    group.AddGuid(a);
    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&group); });
    // Class record, version 2, mode byte 0, count 1, the UUID.
    ASSERT_EQ(stored.size(), 6 + 13 + 4 + 1 + 4 + 16u);
    EXPECT_EQ(Bytes(stored.begin() + 6, stored.begin() + 19), Ascii("veEntityGroup"));
    Load(stored, [&](CArchive& ar) {
        std::unique_ptr<veEntityGroup> read(static_cast<veEntityGroup*>(ar.ReadObject(RUNTIME_CLASS(veEntityGroup))));
        ASSERT_EQ(read->GetCount(), 1);
        EXPECT_FALSE(read->IsNumericMode());
        EXPECT_TRUE(utIsEqualUuid(read->GetGuid(0), a));
    });
}

TEST(veEntityGroup, BadStoredGroupsAreRefused)
{
    try {
        ReadGroup(Cat({Le32(3), {0}, Le32(0)}));
        FAIL() << "version 3 was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"veEntityGroup::Serialize - wrong version");
    }
    // A count larger than the bytes left is an archive error, not a huge allocation.
    EXPECT_THROW(ReadGroup(Cat({Le32(2), {0}, Le32(0x10000000)})), CArchiveException);
    EXPECT_THROW(ReadGroup(Cat({Le32(2), {1}, Le32(3), Le32(1)})), CArchiveException);
}
