#include "geometry/utCurveInterpolator.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/CArchive.h"
#include "platform/CException.h"

namespace utCurveInterpolator_test {

namespace {
using Points = std::vector<std::pair<double, double>>;
constexpr double R = 3.0, H = 12.0;

std::vector<uint8_t> Store(const utCurveInterpolator& table)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << &table;
        ar.Close();
    }
    return file.Detach();
}

std::unique_ptr<utCurveInterpolator> Load(std::vector<uint8_t> bytes)
{
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    utCurveInterpolator* table = nullptr;
    ar >> table;
    return std::unique_ptr<utCurveInterpolator>(table);
}
}  // namespace

TEST(utCurveInterpolator, SamplesAFlatBottomedToolBothWays)
{
    const auto profile = utCurveInterpolator::PolylineFlattener(Points{{0, 0}, {R, 0}, {R, H}});
    utCurveInterpolator height(profile, false, 0.01, true);
    ASSERT_FALSE(height.IsEmpty());
    EXPECT_EQ(height.GetCount(), 1200);  // 4 samples per tolerance step
    float lo = -1, hi = -1;
    ASSERT_TRUE(height.GetValueRange(lo, hi));
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 0.0f);

    utCurveInterpolator radius(profile, true, 0.01, false);
    ASSERT_TRUE(radius.GetValueRange(lo, hi));
    EXPECT_FLOAT_EQ(lo, R);
    EXPECT_FLOAT_EQ(hi, R);
    EXPECT_FLOAT_EQ(radius.GetExtent(), H);
}

TEST(utCurveInterpolator, InterpolatesAVBitLinearly)
{
    utCurveInterpolator height(utCurveInterpolator::PolylineFlattener(Points{{0, 0}, {R, H}}), false, 0.1, true);
    ASSERT_EQ(height.GetCount(), 120);
    EXPECT_FLOAT_EQ(height.GetSample(0), 0.0f);
    EXPECT_FLOAT_EQ(height.GetSample(119), H);
    EXPECT_NEAR(height.Evaluate(R / 2), H / 2, 0.1);
    EXPECT_NEAR(height.Evaluate(1.0f), 4.0, 0.1);
    // Off the table the answer is clamped to its ends instead of read from beyond it.
    EXPECT_FLOAT_EQ(height.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(height.Evaluate(1e9f), H);

    // A small profile still gets 100 samples.
    utCurveInterpolator small(utCurveInterpolator::PolylineFlattener(Points{{0, 0}, {1, 1}}), false, 0.1, true);
    EXPECT_EQ(small.GetCount(), 100);
}

TEST(utCurveInterpolator, RefusesProfilesItCannotSample)
{
    // The radius at a height needs a profile that starts at height 0.
    utCurveInterpolator lifted(utCurveInterpolator::PolylineFlattener(Points{{0, 1}, {R, H}}), true, 0.1, false);
    EXPECT_TRUE(lifted.IsEmpty());
    EXPECT_EQ(lifted.Evaluate(1.0f), utCurveInterpolator::kUnset);
    utCurveInterpolator noTolerance(utCurveInterpolator::PolylineFlattener(Points{{0, 0}, {R, H}}), false, 0.0, true);
    EXPECT_TRUE(noTolerance.IsEmpty());
    utCurveInterpolator nothing(utCurveInterpolator::PolylineFlattener(Points{}), false, 0.1, true);
    EXPECT_TRUE(nothing.IsEmpty());

    // A vertical line at position 0 gives a one-sample table of its lowest or highest value.
    const auto vertical = utCurveInterpolator::PolylineFlattener(Points{{0, 2}, {0, 5}});
    utCurveInterpolator low(vertical, false, 0.1, true), high(vertical, false, 0.1, false);
    EXPECT_EQ(low.GetCount(), 1);
    EXPECT_FLOAT_EQ(low.Evaluate(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(high.Evaluate(0.0f), 5.0f);
    EXPECT_TRUE(utCurveInterpolator(vertical, true, 0.1, true).IsEmpty());

    // Tolerances tiny against the extent ask for more samples than memory holds, however far off:
    // the count must not wrap round into a small table.
    for (const double extent : {1e6, 1e12, 1e300}) {
        utCurveInterpolator far(utCurveInterpolator::PolylineFlattener(Points{{0, 0}, {extent, 1}}), false, 1e-10, true);
        EXPECT_TRUE(far.IsEmpty()) << extent;
    }
}

TEST(utCurveInterpolator, ScalesAndCopies)
{
    utCurveInterpolator height(utCurveInterpolator::PolylineFlattener(Points{{0, 0}, {R, H}}), false, 0.1, true);
    auto copy = height.Clone();
    height.Scale(1.0 / 25.4);
    EXPECT_NEAR(height.Evaluate(float(R / 2 / 25.4)), H / 2 / 25.4, 0.01);
    EXPECT_NEAR(copy->Evaluate(float(R / 2)), H / 2, 0.1);

    // Copies share their samples until one changes them: scaling a copy leaves the others as
    // they were, whichever side scales.
    auto second = copy->Clone();
    second->Scale(2.0);
    EXPECT_NEAR(second->Evaluate(float(R)), H, 0.2);
    EXPECT_NEAR(copy->Evaluate(float(R / 2)), H / 2, 0.1);
    EXPECT_FLOAT_EQ(copy->GetSample(copy->GetCount() - 1), second->GetSample(second->GetCount() - 1) / 2);
}

TEST(utCurveInterpolator, StoresItsTableAndRefusesOtherVersions)
{
    utCurveInterpolator height(utCurveInterpolator::PolylineFlattener(Points{{0, 0}, {R, H}}), false, 0.1, true);
    std::vector<uint8_t> bytes = Store(height);
    // Class record (FF FF, schema 1, name), then version 1, extent, step, count and the samples.
    const std::string name = "utCurveInterpolator";
    const size_t body = 2 + 2 + 2 + name.size();
    ASSERT_EQ(bytes.size(), body + 4 + 4 + 4 + 4 + 4 * 120u);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[body], 1);

    auto loaded = Load(bytes);
    ASSERT_EQ(loaded->GetCount(), 120);
    EXPECT_FLOAT_EQ(loaded->GetSample(122), H);  // the extra samples repeat the last
    EXPECT_FLOAT_EQ(loaded->Evaluate(R / 2), height.Evaluate(R / 2));

    std::vector<uint8_t> wrong = bytes;
    wrong[body] = 2;
    try {
        Load(wrong);
        FAIL() << "a wrong version was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"utCurveInterpolator::Serialize - wrong version");
    }

    // A count larger than the bytes that follow is refused before anything is allocated.
    std::vector<uint8_t> huge(bytes.begin(), bytes.begin() + static_cast<long>(body) + 16);
    huge[body + 12] = 0xFF;
    huge[body + 13] = 0xFF;
    huge[body + 14] = 0xFF;
    huge[body + 15] = 0x7F;
    EXPECT_THROW(Load(huge), CArchiveException);

    utCurveInterpolator empty;
    EXPECT_TRUE(Load(Store(empty))->IsEmpty());
}

}  // namespace utCurveInterpolator_test
