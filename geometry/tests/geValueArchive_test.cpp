/*
 * Stores geometry values into a memory file through CArchive and loads them again. The checks
 * cover the exact bytes and sizes, the way a box is rebuilt from its corners, and what a value
 * holds after a stream ends too early. Store and Load share each type's single Serialize method,
 * whose direction follows the archive's mode.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/geMatrix4.h"
#include "geometry/gePoint3.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

namespace geValueArchive_test {

namespace {
template <typename T>
std::vector<uint8_t> Store(T value)
{
    // Close comes before Data, because a storing archive may still hold bytes in its buffer.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    value.Serialize(ar);
    ar.Close();
    return file.Data();
}

// The optional value is what Serialize loads into, so a test can start from a filled one and see
// whether old contents survive.
template <typename T>
T Load(std::vector<uint8_t> bytes, T value = T())
{
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    value.Serialize(ar);
    return value;
}
}  // namespace

TEST(geValueArchive, PointsAreLittleEndianDoubles)
{
    // 1.0 is 0x3FF0000000000000; with the low byte first, F0 and 3F come last.
    const std::vector<uint8_t> one = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};  // 1.0
    const std::vector<uint8_t> minusTwo = {0, 0, 0, 0, 0, 0, 0, 0xC0};
    std::vector<uint8_t> expected = one;
    expected.insert(expected.end(), minusTwo.begin(), minusTwo.end());
    EXPECT_EQ(Store(gePoint2(1, -2)), expected);
    EXPECT_EQ(Load<gePoint2>(expected), gePoint2(1, -2));

    const gePoint3 p(0.1, -7.25, 1e300);
    EXPECT_EQ(Store(p).size(), 24u);
    EXPECT_EQ(Load<gePoint3>(Store(p)), p);
}

TEST(geValueArchive, BoxReadsBackNormalisedFromItsSetCorners)
{
    const geBox2 box({-1, 2}, {3, 4});
    EXPECT_EQ(Store(box).size(), 32u);
    EXPECT_EQ(Load<geBox2>(Store(box)), box);
    // Loading an empty box over a filled one must clear it.
    EXPECT_TRUE(Load<geBox2>(Store(geBox2()), box).IsEmpty());

    // Corners written the wrong way round: the reader rebuilds the box from both.
    geBox2 swapped;
    swapped.minX = 3; swapped.minY = 4; swapped.maxX = -1; swapped.maxY = 2;
    EXPECT_EQ(Load<geBox2>(Store(swapped)), box);
    // Only one corner set: a box of one point.
    geBox2 half = box;
    // One unset coordinate discards the whole corner, so maxX = 3 is ignored too.
    half.maxY = geUnset;
    EXPECT_EQ(Load<geBox2>(Store(half)), geBox2({-1, 2}, {-1, 2}));
}

TEST(geValueArchive, MatricesAreBlocksOfDoublesRowByRow)
{
    const geMatrix3 m({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    const std::vector<uint8_t> bytes = Store(m);
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(bytes[8 * 1 + 7], 0x40);  // 2.0 = 0x4000000000000000, second value
    EXPECT_EQ(Load<geMatrix3>(bytes), m);

    const geMatrix4 m4 = geMatrix4::Translation({1, 2, 3});
    ASSERT_EQ(Store(m4).size(), 128u);
    EXPECT_EQ(Load<geMatrix4>(Store(m4)), m4);
}

TEST(geValueArchive, ShortStreamFailsWithoutChangingTheValue)
{
    std::vector<uint8_t> bytes = Store(geMatrix3({1, 2, 3}, {4, 5, 6}, {7, 8, 9}));
    // Cuts into the ninth double. Eight complete values could be read, so assigning them one by
    // one would leave a half-changed matrix.
    bytes.resize(70);
    geMatrix3 m = geMatrix3::Identity();
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(m.Serialize(ar), CArchiveException);
    EXPECT_EQ(m, geMatrix3::Identity());

    geBox2 box({0, 0}, {1, 1});
    std::vector<uint8_t> boxBytes = Store(geBox2({5, 5}, {6, 6}));
    // Leaves three of the box's four doubles.
    boxBytes.resize(24);
    CMemFile boxFile(boxBytes);
    CArchive boxAr(&boxFile, CArchive::load);
    EXPECT_THROW(box.Serialize(boxAr), CArchiveException);
    EXPECT_EQ(box, geBox2({0, 0}, {1, 1}));
}

}  // namespace geValueArchive_test
