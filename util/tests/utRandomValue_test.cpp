/*
 * Checks how utRandomValue, three doubles that start as 0, 1 and 1, is stored and loaded through a
 * CArchive over memory. One test inspects the bytes and reads the object back; the other offers a
 * version that is not accepted. Both close the storing archive and seek to the start before
 * loading.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/CArchive.h"
#include "util/utRandomValue.h"

TEST(utRandomValue, StoredFormRoundTrips)
{
    utRandomValue value;
    EXPECT_EQ(value.m_value[0], 0.0);
    EXPECT_EQ(value.m_value[1], 1.0);
    EXPECT_EQ(value.m_value[2], 1.0);
    value.m_value[0] = 0.25;
    value.m_value[2] = -3.5;

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<const CObject*>(&value);
        ar.Close();
    }
    const auto& bytes = file.Data();
    // Class record, then version 1 and three doubles.
    const std::string name = "utRandomValue";
    // Six bytes precede the 13-letter name, then come 4 for the version and 3 * 8 for the doubles:
    // 47 in all, with the version at byte 19.
    ASSERT_EQ(bytes.size(), 2 + 2 + 2 + name.size() + 4 + 24);
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 6 + name.size()), name);
    EXPECT_EQ(bytes[6 + name.size()], 1);

    file.Seek(0, CFile::begin);
    CArchive in(&file, CArchive::load);
    std::unique_ptr<utRandomValue> back;
    utRandomValue* raw = nullptr;
    in >> raw;
    back.reset(raw);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_value[0], 0.25);
    EXPECT_EQ(back->m_value[1], 1.0);
    EXPECT_EQ(back->m_value[2], -3.5);
}

TEST(utRandomValue, NewerVersionIsRefusedWithItsText)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // No class record here, because Serialize is called directly and starts at the version.
        ar << int32_t{2} << 1.0 << 2.0 << 3.0;
        ar.Close();
    }
    file.Seek(0, CFile::begin);
    CArchive in(&file, CArchive::load);
    utRandomValue value;
    try {
        value.Serialize(in);
        FAIL() << "a newer version must be refused";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"utRandomValue::Serialize - wrong version");
    }
}
