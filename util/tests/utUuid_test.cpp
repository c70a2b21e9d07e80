/*
 * Checks UUIDs in three forms against each other: the struct, its 16 bytes and the 36-character
 * text. Memory order holds the first three fields little-endian, while text order holds them as
 * they are printed, so the two byte conversions are not interchangeable. Ordering is checked on
 * fixed bytes that can be worked out by hand, created UUIDs on their fixed digits, their
 * difference and the way back from bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include <uuid/uuid.h>

#include "util/utUuid.h"

namespace {
// Takes at most 16 values; bytes not given stay zero, so {5} is 5 followed by fifteen zeros.
UUID FromBytes(std::initializer_list<int> list)
{
    uint8_t bytes[16] = {};
    int i = 0;
    for (int b : list)
        bytes[i++] = static_cast<uint8_t>(b);
    UUID u;
    utUuidFromBytes(u, bytes);
    return u;
}
}  // namespace

TEST(utUuid, TextFormReadsTheFirstThreeFieldsLittleEndian)
{
    UUID u = FromBytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    EXPECT_EQ(utUuidToString(u), L"03020100-0504-0706-0809-0a0b0c0d0e0f");
    EXPECT_EQ(u.Data1, 0x03020100u);
    EXPECT_EQ(u.Data2, 0x0504u);
}

TEST(utUuid, NilAndCreated)
{
    UUID nil;
    // Filled with other bytes first, so the checks pass only if the call really clears them.
    std::memset(&nil, 0xAB, sizeof nil);
    utCreateNilUuid(nil);
    EXPECT_TRUE(utIsNilUuid(nil));
    EXPECT_EQ(utUuidToString(nil), L"00000000-0000-0000-0000-000000000000");

    UUID a, b;
    utCreateUuid(a);
    utCreateUuid(b);
    EXPECT_FALSE(utIsNilUuid(a));
    EXPECT_FALSE(utIsEqualUuid(a, b));
    EXPECT_TRUE(utIsEqualUuid(a, a));
    EXPECT_EQ(utUuidToString(a).size(), 36u);
}

TEST(utUuid, NewUuidsAreVersionFourWithTheRfcVariant)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 1000; ++i) {
        UUID u;
        utCreateUuid(u);
        const std::wstring text = utUuidToString(u);
        // Index 14 opens the third group (8 + 1 + 4 + 1) and holds the version; index 19 opens the
        // fourth, where the variant's top bits 10 allow only 8, 9, a or b.
        ASSERT_EQ(text[14], L'4') << i;
        ASSERT_NE(std::wstring(L"89ab").find(text[19]), std::wstring::npos) << i;
        seen.insert(text);
        // What is stored is the memory layout: it reads back as the same UUID and text.
        uint8_t stored[16];
        utUuidToBytes(u, stored);
        UUID back;
        utUuidFromBytes(back, stored);
        ASSERT_TRUE(utIsEqualUuid(back, u));
        ASSERT_EQ(utUuidToString(back), text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(utUuid, TextOrderBytesGiveLibuuidsOwnText)
{
    uuid_t bytes;
    // Gives 0f, 1e, 2d and so on up to f0, all different, so a swapped byte would show in the
    // text.
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(0x10 * i + 15 - i);
    char text[37];
    uuid_unparse_lower(bytes, text);
    UUID u;
    utUuidFromTextOrderBytes(u, bytes);
    EXPECT_EQ(utUuidToString(u), std::wstring(text, text + 36));
    EXPECT_EQ(u.Data1, 0x0f1e2d3cu);
}

TEST(utUuid, CompareUsesUnsignedLittleEndianWordsInMemoryOrder)
{
    // The first case compares 0x80000000 with 0x7FFFFFFF, which a signed comparison would turn
    // round.
    struct Case {
        const char* what;
        UUID a, b;
        int expected;
    } cases[] = {
        {"highest bit beats all the others",
         FromBytes({0, 0, 0, 0x80}), FromBytes({0xFF, 0xFF, 0xFF, 0x7F}), 1},
        {"last byte decides", FromBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1}),
         FromBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 2}), -1},
        // Byte 3 is the high byte of the first word, so it outranks byte 0.
        {"high byte of a word outranks its low byte", FromBytes({0xFF, 0, 0, 0}),
         FromBytes({0, 0, 0, 1}), -1},
        {"first word outranks the second", FromBytes({1, 0, 0, 0, 0, 0, 0, 0}),
         FromBytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), 1},
        {"equal", FromBytes({9, 8, 7}), FromBytes({9, 8, 7}), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utCompareUuid(c.a, c.b), c.expected) << c.what;
        EXPECT_EQ(utCompareUuid(c.b, c.a), -c.expected) << c.what;
    }
}

TEST(utUuid, OrderedMapKeepsTheCompareOrder)
{
    // As first words these keys are 0x02000000, 0x01000000 and 0x00000005, so the walk meets 0, 1,
    // 2; comparing byte by byte from the front would put {5} last.
    std::map<UUID, int, utUuidLess> map;
    map[FromBytes({0, 0, 0, 2})] = 2;
    map[FromBytes({0, 0, 0, 1})] = 1;
    map[FromBytes({5})] = 0;
    int expected = 0;
    for (const auto& [key, value] : map)
        EXPECT_EQ(value, expected++);
}
