#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "geometry/geMatrix3.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "geometry/tests/geTestArchive.h"

namespace vdEnvelopeDistorter_test {

namespace {
using DistorterPtr = std::unique_ptr<vdEnvelopeDistorter>;
const int kCorners[4] = {0, 1, 2, 3};

void ExpectNear(const gePoint2& actual, const gePoint2& expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

// The box (0, 0)-(10, 5) with its top side bulging upward as an arc.
std::unique_ptr<vdContour> ArchedEnvelope()
{
    auto c = std::make_unique<vdContour>(0, 0.001);
    c->MoveTo(0.0, 0.0);
    c->LineTo(10.0, 0.0);
    c->LineTo(10.0, 5.0);
    c->ArcTo(gePoint2(0, 5), 0.5);
    c->LineTo(0.0, 0.0);
    return c;
}
}  // namespace

TEST(vdEnvelopeDistorter, BoxMapsTheUnitSquareOntoItself)
{
    vdEnvelopeDistorter d(geBox2({0, 0}, {10, 5}), 100);
    ASSERT_TRUE(d.GetEnvelope());
    const std::pair<gePoint2, gePoint2> cases[] = {
        {{0.5, 0.5}, {5, 2.5}}, {{1, 0}, {10, 0}}, {{0, 0}, {0, 0}}, {{1, 1}, {10, 5}},
        {{0, 1}, {0, 5}},       {{0.25, 0.8}, {2.5, 4}},
    };
    for (const auto& [uv, expected] : cases)
        ExpectNear(d.MapXY(uv.x, uv.y), expected);
    EXPECT_EQ(d.MapPoint(gePoint3(0.5, 0.5, 7)).z, 7.0);
    EXPECT_TRUE(d.IsNonLinear());
    EXPECT_EQ(d.GetOwnerObject(), &d);
    // Straight sides need a single interval whatever the resolution.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.GetSide(i)->GetCount(), 1);
}

TEST(vdEnvelopeDistorter, ResolutionOutsideItsRangeBecomesTheDefault)
{
    EXPECT_EQ(vdEnvelopeDistorter(geBox2({0, 0}, {1, 1}), 0).GetResolution(), 100);
    EXPECT_EQ(vdEnvelopeDistorter(geBox2({0, 0}, {1, 1}), 250).GetResolution(), 100);
    EXPECT_EQ(vdEnvelopeDistorter(geBox2({0, 0}, {1, 1}), 40).GetResolution(), 40);
    EXPECT_EQ(vdEnvelopeDistorter(geBox2(), 40).GetEnvelope(), nullptr);
    EXPECT_EQ(vdEnvelopeDistorter(geBox2({3, 3}, {3, 3}), 40).GetEnvelope(), nullptr);
}

TEST(vdEnvelopeDistorter, CurvedSideIsSampledAlongItsLength)
{
    auto envelope = ArchedEnvelope();
    vdEnvelopeDistorter d(envelope.get(), kCorners, 20);
    ASSERT_TRUE(d.GetEnvelope());
    const vdContourSlice* top = d.GetSide(2);
    ASSERT_EQ(top->GetCount(), 20);
    // Top runs from P3 to P2, reversed against the contour.
    EXPECT_EQ(top->PointAt(0), gePoint2(0, 5));
    EXPECT_EQ(top->PointAt(1), gePoint2(10, 5));
    EXPECT_EQ(top->PointAt(1.5), gePoint2(10, 5));
    // The arc's bulge 0.5 gives a sagitta of 2.5 over the chord of 10: the middle of the top is raised.
    ExpectNear(d.MapXY(0.5, 1), {5, 7.5}, 0.01);
    ExpectNear(d.MapXY(0.5, 0), {5, 0});
    // The blend: halfway up, half of the arch's rise.
    ExpectNear(d.MapXY(0.5, 0.5), {5, 2.5 + 1.25}, 0.01);
    // Equal arc-length steps: neighbouring samples lie one step length apart along the flattening.
    const auto& samples = top->GetSamples();
    for (size_t i = 1; i < samples.size() - 1; ++i)
        EXPECT_NEAR((samples[i] - samples[i - 1]).Length(), top->GetStepLength(), 0.01);
}

TEST(vdEnvelopeDistorter, SidesThatCannotBeBuiltLeaveNoEnvelope)
{
    auto envelope = ArchedEnvelope();
    const int outOfOrder[4] = {0, 2, 1, 3};
    const int beyond[4] = {0, 1, 2, 9};
    vdEnvelopeDistorter d;
    EXPECT_FALSE(d.SetEnvelope(envelope.get(), outOfOrder));
    EXPECT_EQ(d.GetEnvelope(), nullptr);
    EXPECT_FALSE(d.SetEnvelope(envelope.get(), beyond));
    EXPECT_FALSE(d.SetEnvelope(nullptr, kCorners));
    EXPECT_EQ(d.Clone(), nullptr);
    EXPECT_TRUE(d.SetEnvelope(envelope.get(), kCorners));
    EXPECT_NE(d.GetEnvelope(), envelope.get());  // a copy
}

TEST(vdEnvelopeDistorter, HasChanged)
{
    auto envelope = ArchedEnvelope();
    vdEnvelopeDistorter d(envelope.get(), kCorners, 100);
    std::unique_ptr<vdEnvelopeDistorter> copy(d.Clone());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(d.HasChanged(copy.get()));
    EXPECT_TRUE(d.HasChanged(nullptr));
    const vdEnvelopeDistorter none;
    EXPECT_TRUE(d.HasChanged(&none));
    EXPECT_TRUE(none.HasChanged(&d));

    auto moved = ArchedEnvelope();
    moved->GetSpan(1)->SetStart(gePoint3(10 + 1e-8, 0, 0));
    moved->GetSpan(0)->SetEnd(gePoint3(10 + 1e-8, 0, 0));
    vdEnvelopeDistorter other(moved.get(), kCorners, 100);
    EXPECT_TRUE(d.HasChanged(&other));

    auto five = ArchedEnvelope();
    ASSERT_TRUE(five->SplitLineSpan(five->FindSpan(five->GetSpan(3)), 0.5));
    vdEnvelopeDistorter longer(five.get(), kCorners, 100);
    EXPECT_TRUE(d.HasChanged(&longer));  // one span more
}

TEST(vdEnvelopeDistorter, TransformMovesTheEnvelope)
{
    vdEnvelopeDistorter d(geBox2({0, 0}, {10, 5}), 100);
    d.TransformEnvelope(geMatrix3::Translation({1, 2}));
    ExpectNear(d.MapXY(0.5, 0.5), {6, 4.5});
    ExpectNear(d.GetCornerPoint(0), {1, 2});

    // A mirror keeps an arched side arched the same way in the mirrored picture.
    auto envelope = ArchedEnvelope();
    vdEnvelopeDistorter arched(envelope.get(), kCorners, 100);
    arched.TransformEnvelope(geMatrix3::Scaling({1, -1}));
    ASSERT_TRUE(arched.GetEnvelope());
    ExpectNear(arched.MapXY(0.5, 1), {5, -7.5}, 0.01);
    // A scale of (2, 1) stretches the arch without losing it.
    vdEnvelopeDistorter stretched(envelope.get(), kCorners, 100);
    stretched.TransformEnvelope(geMatrix3::Scaling({2, 1}));
    ASSERT_TRUE(stretched.GetEnvelope());
    ExpectNear(stretched.MapXY(0.5, 1), {10, 7.5}, 0.01);
}

TEST(vdEnvelopeDistorter, StoredForm)
{
    auto envelope = ArchedEnvelope();
    vdEnvelopeDistorter d(envelope.get(), kCorners, 30);
    const std::vector<uint8_t> bytes = geStoreObject(&d);
    auto back = geLoadObject<vdEnvelopeDistorter>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetResolution(), 30);
    EXPECT_FALSE(back->HasChanged(&d));
    ExpectNear(back->MapXY(0.3, 0.7), d.MapXY(0.3, 0.7));

    // The stored form of d with its version, corners and resolution put in by hand: the version follows
    // the class record (tag, schema, name length and the 19 letters of the name), the corners and the
    // resolution close the record.
    const auto store = [&](int version, const int corners[4], int resolution) {
        std::vector<uint8_t> patched = bytes;
        const auto put = [&](size_t at, int32_t v) { std::memcpy(patched.data() + at, &v, 4); };
        put(6 + 19, version);
        for (int i = 0; i < 4; ++i)
            put(patched.size() - 20 + 4 * i, corners[i]);
        put(patched.size() - 4, resolution);
        return patched;
    };
    // A stored resolution is taken as it stands.
    auto fine = geLoadObject<vdEnvelopeDistorter>(store(1, kCorners, 250));
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->GetResolution(), 250);
    EXPECT_EQ(fine->GetSide(2)->GetCount(), 250);

    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdEnvelopeDistorter>(store(2, kCorners, 100)); }),
              L"vdEnvelopeDistorter::Serialize - wrong version");
    const int beyond[4] = {0, 1, 2, 9};
    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdEnvelopeDistorter>(store(1, beyond, 100)); }),
              L"vdEnvelopeDistorter::Serialize - failed to create edge curves");
    // A resolution no one could have drawn is refused rather than allocated.
    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdEnvelopeDistorter>(store(1, kCorners, 2000000000)); }),
              L"vdEnvelopeDistorter::Serialize - failed to create edge curves");
    // Corners at the ends of the int range name no span (and must not overflow on the way).
    const int extremes[4] = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN};
    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdEnvelopeDistorter>(store(1, extremes, 100)); }),
              L"vdEnvelopeDistorter::Serialize - failed to create edge curves");
}

TEST(vdEnvelopeDistorter, StoredEnvelopeThatIsABackReferenceIsRefused)
{
    // A contour, then an envelope whose contour is a reference back to it: the envelope would own a
    // contour the reader already handed out, and both would delete it.
    const auto envelope = ArchedEnvelope();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<const CObject*>(envelope.get());
        ar.WriteClass(RUNTIME_CLASS(vdEnvelopeDistorter));
        ar << int32_t(1) << static_cast<const CObject*>(envelope.get());
        ar << int32_t(0) << int32_t(1) << int32_t(2) << int32_t(3) << int32_t(100);
        ar.Close();
    }
    CMemFile in(file.Data());
    CArchive ar(&in, CArchive::load);
    std::unique_ptr<CObject> contour(ar.ReadObject(RUNTIME_CLASS(vdContour)));
    ASSERT_TRUE(contour);
    EXPECT_THROW(std::unique_ptr<CObject>(ar.ReadObject(RUNTIME_CLASS(vdEnvelopeDistorter))), CArchiveException);
}

}  // namespace vdEnvelopeDistorter_test
