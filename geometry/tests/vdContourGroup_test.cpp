/*
 * Checks what a vdContourGroup does to the contours it holds: adding, removing, copying,
 * measuring, cleaning and storing them. A typical test builds small contours with known ids, runs
 * an operation and reads the ids back, so that one comparison shows both which contours are left
 * and in what order. Ownership decides how contours are made here: an owning group is handed raw
 * pointers and deletes them, while contours put in a listing group stay with a unique_ptr outside
 * it. The two tests on groups of 5000 contours change the shared thread count first and put it
 * back as their last step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "geometry/geMatrix3.h"
#include "geometry/tests/geTestArchive.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdLineSpan.h"
#include "platform/CArchive.h"
#include "util/utThreadPool.h"

namespace vdContourGroup_test {

namespace {
using GroupPtr = std::unique_ptr<vdContourGroup>;

// The first point is taken without a test, so the list needs at least one; n points give n - 1
// spans of the given kind. The result is a raw pointer that the caller must hand to an owning
// group or keep in a unique_ptr.
vdContour* Poly(std::initializer_list<gePoint2> pts, int kind = vdKindLine)
{
    auto* c = new vdContour(1, 0.001);
    auto it = pts.begin();
    c->MoveTo(*it++);
    for (; it != pts.end(); ++it)
        c->LineTo(gePoint3(*it, 0), kind);
    return c;
}

// Runs counter-clockwise from the lower left corner, and the fifth point repeats the first so that
// the contour closes with four spans. Its signed area is therefore +side * side.
vdContour* Square(double x0, double y0, double side)
{
    return Poly({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}});
}

std::vector<int> Ids(const vdContourGroup& g)
{
    std::vector<int> ids;
    for (const vdContour* c : g.GetContours())
        ids.push_back(c->GetId());
    return ids;
}

// Stands in for a group when writing hand-made stored forms, so the archive's index counter runs as it
// does for a real group whose data holds further objects.
struct StoredGroup : CObject {
    std::function<void(CArchive&)> write;
    explicit StoredGroup(std::function<void(CArchive&)> w) : write(std::move(w)) {}
    // Naming the real class here makes the stored data load as a vdContourGroup, although this
    // type wrote it.
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(vdContourGroup); }
    void Serialize(CArchive& ar) override { write(ar); }
};

// The callback writes the body that a group reads back: version, count, contours and, in version
// 3, one byte for the flag and 16 for the UUID.
std::vector<uint8_t> StoreGroupForm(std::function<void(CArchive&)> write)
{
    StoredGroup fake(std::move(write));
    return geStoreObject(&fake);
}

// Hands the same pointer back, so that a contour can be built, numbered and added in one
// expression. Poly gives its contours the id 1, so tests that tell them apart need this.
vdContour* WithId(vdContour* c, int id)
{
    c->SetId(id);
    return c;
}
}  // namespace

TEST(vdContourGroup, AddingAndOwnership)
{
    // An empty contour is deleted rather than added, whatever the group's ownership.
    for (bool owns : {true, false}) {
        vdContourGroup g(owns);
        EXPECT_TRUE(g.AddContour(new vdContour(0.001)));
        EXPECT_TRUE(g.AddContourAtHead(new vdContour(0.001)));
        // True does not mean that the group grew: null, like an empty contour, adds nothing and
        // still succeeds.
        EXPECT_TRUE(g.AddContour(nullptr));
        EXPECT_TRUE(g.IsEmpty());
    }
    GroupPtr g = std::make_unique<vdContourGroup>(true);
    g->AddContour(WithId(Square(0, 0, 1), 2));
    g->AddContourAtHead(WithId(Square(0, 0, 1), 1));
    g->AddContour(WithId(Square(0, 0, 1), 3));
    EXPECT_EQ(Ids(*g), (std::vector<int>{1, 2, 3}));
    // A new group starts with flag 1 and a nil UUID; the copying and loading tests below compare
    // against these defaults.
    EXPECT_EQ(g->GetFlag(), 1);
    EXPECT_TRUE(utIsNilUuid(g->GetUuid()));
    // A removed contour belongs to the caller from here on, even though the group owned it.
    std::unique_ptr<vdContour> first(g->RemoveFirstContour());
    EXPECT_EQ(first->GetId(), 1);
    // With contour 1 gone the group holds 2 and 3, so the position after the head is that of
    // contour 3.
    std::unique_ptr<vdContour> last(g->RemoveAt(std::next(g->GetHeadPosition())));
    EXPECT_EQ(last->GetId(), 3);
    EXPECT_EQ(Ids(*g), (std::vector<int>{2}));

    // A listing group leaves its contours alive when it goes.
    std::unique_ptr<vdContour> kept(Square(0, 0, 1));
    {
        vdContourGroup listing(false);
        listing.AddContour(kept.get());
    }
    EXPECT_EQ(kept->GetSpanCount(), 4);
}

TEST(vdContourGroup, TakeContoursMovesThemToTheTail)
{
    vdContourGroup g(true);
    g.AddContour(WithId(Square(0, 0, 1), 1));
    // Must come from new, because TakeContours deletes the group it empties.
    auto* other = new vdContourGroup(true);
    other->AddContour(WithId(Square(0, 0, 1), 2));
    other->AddContour(WithId(Square(0, 0, 1), 3));
    EXPECT_TRUE(g.TakeContours(other));  // other is deleted
    EXPECT_EQ(Ids(g), (std::vector<int>{1, 2, 3}));
    // Null is refused here, whereas AddContour accepts it.
    EXPECT_FALSE(g.TakeContours(nullptr));
}

TEST(vdContourGroup, CloneAndMerge)
{
    vdContourGroup g(false);
    // Three spans: two in one line along the x axis, then a side going up. The merge below can
    // join just the first two.
    std::unique_ptr<vdContour> a(Poly({{0, 0}, {1, 0}, {2, 0}, {2, 2}}));
    g.AddContour(a.get());
    UUID id;
    utCreateUuid(id);
    g.SetUuid(id);
    // Differs from the default, so the 1 expected in the copy shows that the flag is not carried
    // over, while the UUID is.
    g.SetFlag(0);

    GroupPtr copy(g.Clone());
    ASSERT_TRUE(copy);
    // The source only lists its contour, but the copy holds contours of its own and so must own
    // them.
    EXPECT_TRUE(copy->OwnsContours());
    EXPECT_EQ(copy->GetFlag(), 1);
    EXPECT_TRUE(utIsEqualUuid(copy->GetUuid(), id));
    ASSERT_EQ(copy->GetCount(), 1);
    EXPECT_NE(copy->GetFirstContour(), a.get());
    EXPECT_EQ(copy->GetFirstContour()->GetSpanCount(), 3);

    GroupPtr merged(g.CreateMerged(0.001));
    ASSERT_TRUE(merged);
    EXPECT_TRUE(utIsNilUuid(merged->GetUuid()));
    EXPECT_EQ(merged->GetFirstContour()->GetSpanCount(), 2);  // the collinear pair becomes one line
    // A zero tolerance and an empty group both give null rather than an empty group, so callers
    // have to test the result.
    EXPECT_EQ(g.CreateMerged(0.0), nullptr);
    EXPECT_EQ(vdContourGroup(true).CreateMerged(0.001), nullptr);
}

TEST(vdContourGroup, Measures)
{
    vdContourGroup g(true);
    EXPECT_TRUE(g.GetReferencePoint().IsUnset());
    g.AddContour(Square(0, 0, 5));
    g.AddContour(Poly({{5, 0}, {10, 5}}));
    // The group spans (0,0) to (10,5), so twice the maximum less the minimum gives 2 * 10 - 0 = 20
    // and 2 * 5 - 0 = 10.
    EXPECT_EQ(g.GetReferencePoint(), gePoint2(20, 10));
    EXPECT_EQ(g.CountOpen(), 1);
    EXPECT_FALSE(g.HasBezier());
    geBox2 box;
    g.AddExtentsTo(box);
    EXPECT_EQ(box, geBox2({0, 0}, {10, 5}));
}

// A big group is measured in blocks side by side: every contour, in every block, keeps its own
// extents and area (a span moved behind the contour's back afterwards is not seen).
TEST(vdContourGroup, CacheMeasuresKeepsEveryContoursOwnExtentsAndArea)
{
    utThreadPool::SetSharedThreadCount(4);
    vdContourGroup g;
    constexpr int kSquares = 5000;
    // A grid of 100 squares to a row, each a little larger than the one before: number 250 starts
    // at (150, 6) with side 1.25. As no two have the same area, a result stored with the wrong
    // contour shows up.
    for (int i = 0; i < kSquares; ++i)
        g.AddContour(Square(3.0 * (i % 100), 3.0 * (i / 100), 1.0 + 0.001 * i));
    g.CacheMeasures();
    int i = 0;
    for (vdContour* c : g.GetContours()) {
        // Goes through the span itself, so the contour does not learn of the change. Measured
        // anew, the box would reach down to -50; the square's own corner in the checks below shows
        // that the values stored by CacheMeasures are used.
        c->GetLastSpan()->SetEnd(gePoint3(-50.0, -50.0, 0.0));
        const double side = 1.0 + 0.001 * i;
        const geBox2& box = c->GetExtents();
        EXPECT_DOUBLE_EQ(box.minX, 3.0 * (i % 100)) << "contour " << i;
        EXPECT_DOUBLE_EQ(box.maxY, 3.0 * (i / 100) + side) << "contour " << i;
        EXPECT_NEAR(c->GetSignedArea(), side * side, 1e-9) << "contour " << i;
        ++i;
    }
    // The thread count is shared, so it is put back for the tests that run after this one.
    utThreadPool::SetSharedThreadCount(utThreadCount());
}

// A big group is copied, turned round, raised and rid of its duplicates in blocks side by side:
// every contour in its place.
TEST(vdContourGroup, CloneReverseSetZAndDuplicatesOfABigGroupKeepEveryContourInItsPlace)
{
    utThreadPool::SetSharedThreadCount(4);
    vdContourGroup g;
    constexpr int kSquares = 5000;
    for (int i = 0; i < kSquares; ++i) {
        g.AddContour(Square(3.0 * (i % 100), 3.0 * (i / 100), 1.0));
        // The id equals the position in the group, so a contour that lands in another block's
        // place is found by comparing ids.
        g.GetContours().back()->SetId(i);
    }
    GroupPtr copy(g.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(Ids(*copy), Ids(g));
    copy->Reverse();
    int i = 0;
    for (const vdContour* c : copy->GetContours()) {
        EXPECT_TRUE(c->IsClockwise()) << "contour " << i;
        // Reversing turns the direction but leaves the start of a closed contour at the same
        // corner.
        EXPECT_EQ(c->GetStartPoint().XY(), gePoint2(3.0 * (i % 100), 3.0 * (i / 100))) << "contour " << i;
        ++i;
    }
    copy->SetZ(2.5);
    for (const vdContour* c : copy->GetContours())
        EXPECT_EQ(c->GetEndPoint().z, 2.5) << "contour " << c->GetId();
    // Every seventh square again: the repeats go, the first of each pair stays.
    for (int k = 0; k < kSquares; k += 7) {
        // These repeats run counter-clockwise at height 0, while the copies now run clockwise at
        // 2.5. They still count as duplicates, so neither difference matters for closed squares.
        copy->AddContour(Square(3.0 * (k % 100), 3.0 * (k / 100), 1.0));
        copy->GetContours().back()->SetId(kSquares + k);
    }
    // Rounded up because k = 0 counts too: 0, 7, ... 4998 are 715 values, and 5006 / 7 is 715 in
    // whole numbers. The repeats have ids from 5000 up, so the next check would show one that
    // stayed in place of its original.
    EXPECT_EQ(copy->RemoveDuplicates(0.001), (kSquares + 6) / 7);
    EXPECT_EQ(Ids(*copy), Ids(g));
    utThreadPool::SetSharedThreadCount(utThreadCount());
}

TEST(vdContourGroup, RemoveDuplicates)
{
    // Of two repeats the one nearer to the reference point (2 max - min of the group) stays.
    struct Case {
        const char* name;
        double dx;
        std::vector<int> left;
    } cases[] = {{"identical", 0.0, {1, 3}}, {"within the tolerance", 0.0005, {2, 3}}, {"moved by 0.01", 0.01, {1, 2, 3}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vdContourGroup g(true);
        g.AddContour(WithId(Square(0, 0, 2), 1));
        g.AddContour(WithId(Square(k.dx, 0, 2), 2));
        // Stretches the group to about (0,0)-(6,6), which puts the reference point at (12,12).
        // Moved right by 0.0005, square 2 is nearer to it and stays in place of square 1; with no
        // move the two are equally near and the first stays.
        g.AddContour(WithId(Square(5, 5, 1), 3));
        EXPECT_EQ(g.RemoveDuplicates(0.001), static_cast<int>(3 - k.left.size()));
        EXPECT_EQ(Ids(g), k.left);
    }

    // Single spans that pass the point, box and centroid tests still differ along their length.
    vdContourGroup lines(true);
    lines.AddContour(WithId(Poly({{0, 0}, {10, 0}}), 1));
    lines.AddContour(WithId(Poly({{10, 0}, {0, 0}}), 2));
    lines.AddContour(WithId(Poly({{0, 0}, {10, 0}}), 3));
    EXPECT_EQ(lines.RemoveDuplicates(0.001), 1);
    EXPECT_EQ(Ids(lines), (std::vector<int>{1, 2}));

    vdContourGroup one(true);
    one.AddContour(Square(0, 0, 1));
    EXPECT_EQ(one.RemoveDuplicates(0.001), 0);
}

TEST(vdContourGroup, Removals)
{
    // Each removal deletes contours, so every check starts from a fresh group with one contour of
    // each sort.
    auto mixed = [] {
        auto g = std::make_unique<vdContourGroup>(true);
        auto* point = new vdContour(1, 0.001);
        point->MoveTo(3, 3);
        g->AddContour(WithId(point, 1));
        g->AddContour(WithId(Square(0, 0, 1), 2));
        g->AddContour(WithId(Poly({{0, 0}, {1, 0}, {1, 1}}), 3));                           // open
        g->AddContour(WithId(Poly({{0, 0}, {1, 0}, {2, 0}, {0, 0}}), 4));                   // flat
        g->AddContour(WithId(Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, vdKindConnector), 5));  // degenerate
        return g;
    };
    GroupPtr g = mixed();
    EXPECT_EQ(g->RemovePoints(), 1);
    EXPECT_EQ(Ids(*g), (std::vector<int>{2, 3, 4, 5}));
    g = mixed();
    // Contours 1, 3 and 4 go. Contour 5 stays because it is closed and has an area; the kind of
    // its spans plays no part here.
    EXPECT_EQ(g->RemoveOpenAndFlat(), 3);  // a point counts as closed and flat
    EXPECT_EQ(Ids(*g), (std::vector<int>{2, 5}));
    g = mixed();
    // Contour 5 has the same outline as contour 2 and differs just in being made of connectors,
    // which is what removes it. The flat contour 4 stays, as a zero area alone is not degenerate.
    EXPECT_EQ(g->RemoveDegenerate(), 2);  // the point is a span shorter than the tolerance
    EXPECT_EQ(Ids(*g), (std::vector<int>{2, 3, 4}));

    // A listing group detaches its points without deleting them.
    std::unique_ptr<vdContour> point(new vdContour(1, 0.001));
    point->MoveTo(1, 1);
    vdContourGroup listing(false);
    listing.AddContour(point.get());
    EXPECT_EQ(listing.RemovePoints(), 1);
    EXPECT_TRUE(point->IsPoint());
}

TEST(vdContourGroup, CleanOffsetPathsDropsCollapsedPaths)
{
    vdContourGroup g(true);
    auto* band = new vdContour(1, 0.001);
    const gePoint2 pts[] = {{2, 1}, {8, 1}, {8, 2}, {9, 2}, {9, 8}, {8, 8}, {8, 9}, {2, 9}, {2, 8}, {1, 8}, {1, 2}, {2, 2}, {2, 1}};
    // Repeats four times over the 12 spans: each side is a line, and each corner is a connector
    // inwards followed by a piece back out.
    const int kinds[] = {vdKindLine, vdKindConnector, vdKindOffsetPiece};
    for (int i = 0; i < 12; ++i)
        band->AddSpan(new vdLineSpan(gePoint3(pts[i], 0), gePoint3(pts[i + 1], 0), kinds[i % 3]));
    g.AddContour(WithId(band, 1));
    auto* collapsed = new vdContour(2, 0.001);
    // A spike from x = 0.2 out to 0.6 and back. Without it the two remaining spans end 0.4 and 0.6
    // from the tip, both within the distance of 1.0, so the path is emptied and the group drops
    // it.
    const gePoint2 cp[] = {{0, 0}, {0.2, 0}, {0.6, 0}, {0.2, 0}, {0, 0}};
    const int ck[] = {vdKindLine, vdKindConnector, vdKindOffsetPiece, vdKindLine};
    for (int i = 0; i < 4; ++i)
        collapsed->AddSpan(new vdLineSpan(gePoint3(cp[i], 0), gePoint3(cp[i + 1], 0), ck[i]));
    g.AddContour(collapsed);
    EXPECT_EQ(g.CleanOffsetPaths(1.0), 1);
    EXPECT_EQ(Ids(g), (std::vector<int>{1}));
    // The number is the same as before cleaning, but the spans are not: four sides stay, and the
    // connector and piece at each corner give way to an arc in two parts.
    EXPECT_EQ(g.GetFirstContour()->GetSpanCount(), 12);
}

TEST(vdContourGroup, LiftSurfacePortions)
{
    // Like Poly, but with heights and an id, since lifting depends on z.
    auto path3 = [](std::initializer_list<gePoint3> pts, int id) {
        auto* c = new vdContour(id, 0.001);
        auto it = pts.begin();
        c->MoveTo(*it++);
        for (; it != pts.end(); ++it)
            c->LineTo(*it);
        return c;
    };
    vdContourGroup g(true);
    // A closed path whose lowest point lies on the surface runs wholly along it and goes.
    g.AddContour(path3({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 1));
    // An open path whose middle runs along the surface is lifted there.
    g.AddContour(path3({{0, 0, -1}, {1, 0, -1}, {2, 0, 0}, {3, 0, 0}, {4, 0, -1}}, 2));
    EXPECT_TRUE(g.LiftSurfacePortions(0.5));
    ASSERT_EQ(Ids(g), (std::vector<int>{2}));
    const vdContour* lifted = g.GetFirstContour();
    // Four spans become six: the run at height 0 is raised to 0.5, with a rise before it and a
    // drop after it, which moves it from index 2 to index 3.
    ASSERT_EQ(lifted->GetSpanCount(), 6);
    EXPECT_EQ(lifted->GetSpan(3)->GetStart(), gePoint3(2, 0, 0.5));
    EXPECT_EQ(lifted->GetSpan(3)->GetEnd(), gePoint3(3, 0, 0.5));
}

TEST(vdContourGroup, OperationsOverEveryContour)
{
    vdContourGroup g(true);
    g.AddContour(WithId(Square(0, 0, 1), 1));
    auto* curved = new vdContour(1, 0.001);
    curved->MoveTo(0, 0);
    curved->BezierTo({4, 0}, {1, 2}, {3, 2});
    g.AddContour(WithId(curved, 2));
    EXPECT_TRUE(g.HasBezier());

    // A zero tolerance is refused, so the curve is still there for the next call to turn into
    // lines.
    EXPECT_FALSE(g.Linearise(0.0, true));
    EXPECT_TRUE(g.Linearise(0.01, true));
    EXPECT_FALSE(g.HasBezier());

    ASSERT_TRUE(g.Transform(geMatrix3::Translation({10, 0})));
    geBox2 box;
    g.AddExtentsTo(box);
    // Also shows that a new box starts out empty: if it held the origin, the minimum would be 0.
    EXPECT_NEAR(box.minX, 10.0, 1e-12);

    g.SetZ(-2);
    // -2 + 0.5 is exact in binary, so the heights can be compared without a tolerance.
    g.OffsetZ(0.5);
    for (const vdContour* c : g.GetContours())
        EXPECT_EQ(c->GetStartPoint().z, -1.5);

    // Zero is ignored and the contours keep the tolerance they were built with.
    g.SetTolerance(0.0);
    EXPECT_EQ(g.GetFirstContour()->GetTolerance(), 0.001);
    g.SetTolerance(0.01);
    EXPECT_EQ(g.GetLastContour()->GetTolerance(), 0.01);

    // Numbering then sorting keeps the order; numbers given backwards reverse it.
    g.NumberContours();
    g.SortByGroupIndex();
    EXPECT_EQ(Ids(g), (std::vector<int>{1, 2}));
    // 5 is above the number that NumberContours gave the second contour, so the first now sorts
    // behind it.
    g.GetFirstContour()->SetGroupIndex(5);
    g.SortByGroupIndex();
    EXPECT_EQ(Ids(g), (std::vector<int>{2, 1}));
}

TEST(vdContourGroup, StoredForm)
{
    vdContourGroup g(true);
    g.AddContour(WithId(Square(0, 0, 1), 4));
    g.AddContour(WithId(Poly({{0, 0}, {3, 1}}), 5));
    UUID id;
    utCreateUuid(id);
    g.SetUuid(id);
    // Flag and UUID both differ from a new group's defaults, so the values found after loading
    // must come from the stored data.
    g.SetFlag(0);
    auto back = geLoadObject<vdContourGroup>(geStoreObject(&g));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->OwnsContours());
    EXPECT_EQ(Ids(*back), (std::vector<int>{4, 5}));
    EXPECT_EQ(back->GetFirstContour()->GetSpanCount(), 4);
    EXPECT_EQ(back->GetFlag(), 0);
    EXPECT_TRUE(utIsEqualUuid(back->GetUuid(), id));

    // Version 1 had neither the flag nor the UUID.
    auto v1 = StoreGroupForm([](CArchive& ar) {
        std::unique_ptr<vdContour> c(Square(0, 0, 1));
        ar << int32_t(1) << int32_t(1);
        ar << static_cast<const CObject*>(c.get());
    });
    auto old = geLoadObject<vdContourGroup>(v1);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->GetCount(), 1);
    // What the old form lacks is filled with the defaults of a new group.
    EXPECT_EQ(old->GetFlag(), 1);
    EXPECT_TRUE(utIsNilUuid(old->GetUuid()));

    // A count of zero leaves the version as the one thing that can be refused.
    auto v4 = StoreGroupForm([](CArchive& ar) { ar << int32_t(4) << int32_t(0); });
    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdContourGroup>(v4); }),
              L"vdContourGroup::Serialize - wrong version");

    // One contour written twice would be owned twice: the read is refused.
    auto twice = StoreGroupForm([](CArchive& ar) {
        std::unique_ptr<vdContour> c(Square(0, 0, 1));
        ar << int32_t(3) << int32_t(2);
        // The archive stores the second write as a reference to the first object, so both entries
        // would load as the same pointer.
        ar << static_cast<const CObject*>(c.get()) << static_cast<const CObject*>(c.get());
        // The flag and UUID complete the version 3 form, so the read fails because of the repeated
        // contour and not for want of data.
        ar << uint8_t(1);
        const uint8_t nil[16] = {};
        ar.Write(nil, 16);
    });
    EXPECT_THROW(geLoadObject<vdContourGroup>(twice), CArchiveException);
}

}  // namespace vdContourGroup_test
