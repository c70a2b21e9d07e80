/*
 * Checks how a vdDrawableContourGroup draws, boxes and stores a group of contours. Groups are
 * handed over with SetGroup, Draw sends one strip per contour to a b3dRecordingView, and the tests
 * read back the recorded points, colours and pen changes. The storage tests look at raw bytes or
 * load a record written by hand. The job units are shared by the whole test program, so JobUnits
 * sets them for one scope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "util/tests/utTestAppServices.h"
#include "geometry/tests/geTestArchive.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdDrawableContourGroup.h"
#include "platform/CArchive.h"
#include "geometry/b3dRecordingView.h"

namespace vdDrawableContourGroup_test {

namespace {

// A contour that remembers the tolerance it was last flattened at.
class ToleranceSpy : public vdContour {
public:
    explicit ToleranceSpy(double* seen) : vdContour(1, 0.001), m_seen(seen) {}
    int GetPoints(std::vector<gePoint2>& points, double tol) const override
    {
        *m_seen = tol;
        return vdContour::GetPoints(points, tol);
    }

private:
    // Points at a variable of the test, which must outlive the contour. Going through a pointer
    // also lets the const GetPoints record the value.
    double* m_seen;
};

vdContour* Poly(vdContour* c, std::initializer_list<gePoint2> pts)
{
    // Needs at least one point, as the first is read without a check. The contour passed in is
    // returned so that calls can be nested.
    auto it = pts.begin();
    c->MoveTo(*it++);
    for (; it != pts.end(); ++it)
        c->LineTo(gePoint3(*it, 0));
    return c;
}

vdContour* Poly(std::initializer_list<gePoint2> pts) { return Poly(new vdContour(1, 0.001), pts); }

// Two contours: a triangle and an open line, spanning (-1, 0) to (4, 3).
vdContourGroup* TwoContours()
{
    auto* g = new vdContourGroup;
    g->AddContour(Poly({{0, 0}, {4, 0}, {4, 3}, {0, 0}}));
    g->AddContour(Poly({{-1, 1}, {2, 1}}));
    return g;
}

// Sets the job units for a scope. m_was is filled before the constructor's body changes the
// setting, and the destructor puts it back even when an ASSERT leaves the test early.
class JobUnits {
public:
    explicit JobUnits(bool metric) : m_was(TestAppServices().IsJobMetric()) { TestAppServices().SetJobMetric(metric); }
    ~JobUnits() { TestAppServices().SetJobMetric(m_was); }

private:
    bool m_was;
};

TEST(vdDrawableContourGroup, WithoutAGroupNothingIsDrawnAndThereIsNoBox)
{
    vdDrawableContourGroup d;
    b3dRecordingView view;
    EXPECT_TRUE(d.Draw(&view));
    EXPECT_TRUE(view.strips.empty());
    EXPECT_TRUE(view.penChanges.empty());
    EXPECT_TRUE(d.GetBoundingBox().IsEmpty());

    d.SetGroup(new vdContourGroup);
    EXPECT_TRUE(d.GetBoundingBox().IsEmpty());
    EXPECT_FALSE(d.Draw(nullptr));
}

TEST(vdDrawableContourGroup, DrawsEveryContourAtItsHeightInItsColour)
{
    JobUnits mm(true);
    vdDrawableContourGroup d;
    d.SetGroup(TwoContours());
    d.SetHeight(2.5);
    d.SetColour(0x0000C8);
    b3dRecordingView view;
    EXPECT_TRUE(d.Draw(&view));
    // One pen change serves both contours, since they share the drawable's colour.
    EXPECT_EQ(view.penChanges, std::vector<uint32_t>{0x0000C8});
    ASSERT_EQ(view.strips.size(), 2u);
    EXPECT_EQ(view.strips[0].points,
              (std::vector<gePoint3>{{0, 0, 2.5}, {4, 0, 2.5}, {4, 3, 2.5}, {0, 0, 2.5}}));
    EXPECT_EQ(view.strips[1].points, (std::vector<gePoint3>{{-1, 1, 2.5}, {2, 1, 2.5}}));
    for (const auto& s : view.strips)
        EXPECT_EQ(s.colour, 0x0000C8u);

    // The box lies just below the height, and follows a new height.
    EXPECT_EQ(d.GetBoundingBox(), geBox3({-1, 0, 2.5 - 0.0001}, {4, 3, 2.5 - 0.0001}));
    // Changed after a first call for the box, so a box kept from height 2.5 would show.
    d.SetHeight(-1);
    EXPECT_EQ(d.GetBoundingBox().minZ, -1 - 0.0001);
}

TEST(vdDrawableContourGroup, TheChordToleranceIsInMillimetres)
{
    struct Case {
        bool metric;
        double stored;
        double used;
    };
    // In an inch job 0.1 mm becomes 0.1 * 0.03937007874 = 0.003937007874. EXPECT_DOUBLE_EQ allows
    // only 4 units in the last place, so a factor of 1 / 25.4 in full, giving 0.00393700787401575,
    // would not pass.
    for (const Case& k : {Case{true, 0.1, 0.1}, Case{false, 0.1, 0.003937007874}}) {
        JobUnits units(k.metric);
        // Declared before the drawable, so it outlives the spy that writes to it; -1 remains if
        // nothing is flattened.
        double seen = -1;
        auto* g = new vdContourGroup;
        g->AddContour(Poly(new ToleranceSpy(&seen), {{0, 0}, {1, 0}}));
        vdDrawableContourGroup d;
        d.SetGroup(g);
        d.SetChordTolerance(k.stored);
        b3dRecordingView view;
        d.Draw(&view);
        EXPECT_DOUBLE_EQ(seen, k.used) << (k.metric ? "mm" : "inch");
    }
}

TEST(vdDrawableContourGroup, StoredFormIsVersionGroupToleranceHeightColour)
{
    vdDrawableContourGroup d;
    d.SetGroup(TwoContours());
    d.SetChordTolerance(0.25);
    d.SetHeight(-3.5);
    d.SetColour(0x00102030);
    const std::vector<uint8_t> bytes = geStoreObject(&d);

    // Class record: 0xFFFF, schema 1, name length, name; then the version.
    const std::string name = "vdDrawableContourGroup";
    // The class name has 22 letters, so the sum is 6 + 22 + 4 + 20 = 52. That also covers the
    // group's name further on, which takes bytes 38 to 51.
    ASSERT_GT(bytes.size(), 6 + name.size() + 4 + 20);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6),
              (std::vector<uint8_t>{0xFF, 0xFF, 0x01, 0x00, static_cast<uint8_t>(name.size()), 0x00}));
    size_t at = 6 + name.size();
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + at), name);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    // Then the group as an object with its own class record.
    const std::string groupName = "vdContourGroup";
    EXPECT_EQ(bytes[at + 4], 0xFF);
    EXPECT_EQ(bytes[at + 5], 0xFF);
    EXPECT_EQ(std::string(bytes.begin() + at + 10, bytes.begin() + at + 10 + groupName.size()), groupName);
    // And the two doubles and the colour at the end.
    double tail[2];
    int32_t colour = 0;
    // The last 20 bytes are two doubles and a 4-byte colour. They are copied out because they need
    // not be aligned in the buffer.
    std::memcpy(tail, bytes.data() + bytes.size() - 20, 16);
    std::memcpy(&colour, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(tail[0], 0.25);
    EXPECT_EQ(tail[1], -3.5);
    EXPECT_EQ(colour, 0x00102030);

    const auto back = geLoadObject<vdDrawableContourGroup>(bytes);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->GetGroup());
    EXPECT_EQ(back->GetGroup()->GetCount(), 2);
    EXPECT_EQ(back->GetChordTolerance(), 0.25);
    EXPECT_EQ(back->GetHeight(), -3.5);
    EXPECT_EQ(back->GetColour(), 0x00102030);
    EXPECT_EQ(back->GetBoundingBox(), geBox3({-1, 0, -3.5 - 0.0001}, {4, 3, -3.5 - 0.0001}));
    EXPECT_TRUE(back->IsVisible());
    EXPECT_EQ(back->GetDrawableList(), nullptr);
}

TEST(vdDrawableContourGroup, ANewerVersionIsRefusedWithTheGroupsMessage)
{
    const auto bytes = geStoreRecord(RUNTIME_CLASS(vdDrawableContourGroup), [](CArchive& ar) {
        // The rest of the record is laid out as in version 1, so the number 2 is what causes the
        // refusal.
        ar << int32_t(2);
        ar.WriteObject(nullptr);
        ar << 0.1 << 0.0 << int32_t(0);
    });
    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdDrawableContourGroup>(bytes); }),
              L"vdContourGroup::Serialize - wrong version");

    // Version 1 with no group reads as a drawable without one.
    const auto none = geStoreRecord(RUNTIME_CLASS(vdDrawableContourGroup), [](CArchive& ar) {
        ar << int32_t(1);
        ar.WriteObject(nullptr);
        ar << 0.1 << 7.0 << int32_t(5);
    });
    const auto d = geLoadObject<vdDrawableContourGroup>(none);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetGroup(), nullptr);
    EXPECT_EQ(d->GetHeight(), 7.0);
}

}  // namespace

}  // namespace vdDrawableContourGroup_test
