/*
 * Exercises spans, the pieces a contour is made of, without any contour around them: their kinds,
 * copies, splits, measures, flattening, transforms and storage. Splitting and cloning hand back
 * raw pointers, which the tests wrap at once so that they are freed. Flattening is observed
 * through callbacks that either collect the points or refuse them. The storage tests write records
 * by hand as well, to fix which stored versions load and which are rejected with what text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geTestArchive.h"
#include "geometry/geMatrix3.h"
#include "geometry/geMatrix4.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdTabLineSpan.h"

namespace {
struct Emitted {
    gePoint3 p;
    int code;
    int kind;
};

// The user pointer must be a vector of Emitted, as the cast is unchecked. Returning true lets the
// flattening go on.
bool Record(const gePoint3& p, int code, const vdSpan*, int kind, void* user)
{
    static_cast<std::vector<Emitted>*>(user)->push_back({p, code, kind});
    return true;
}

// Counts its calls in the int behind the user pointer and refuses each point, so a caller can see
// both the false result and how many points were offered.
bool Refuse(const gePoint3&, int, const vdSpan*, int, void* user)
{
    ++*static_cast<int*>(user);
    return false;
}

// Takes over a raw pointer from Clone or SplitAt. A null one, as for an empty half of a split,
// simply gives an empty owner.
std::unique_ptr<vdSpan> Own(vdSpan* s) { return std::unique_ptr<vdSpan>(s); }
}  // namespace

TEST(vdSpan, KindFamilies)
{
    for (int kind = 0; kind <= 15; ++kind) {
        const bool arc = kind == 0 || kind == 11 || kind == 12 || kind == 13;
        // Kinds 5 and 6 belong to neither family, so a kind that is no arc is not automatically a
        // line.
        const bool line = !arc && kind != 5 && kind != 6;
        EXPECT_EQ(vdSpan::IsArcKind(kind), arc) << kind;
        EXPECT_EQ(vdSpan::IsLineKind(kind), line) << kind;
        EXPECT_EQ(vdSpan::IsLineKind(kind + 0x100), line) << "only the low byte counts";
    }
    EXPECT_EQ(vdSpan().GetKind() & 0xFF, 0xFF);
    EXPECT_EQ(vdSpan().GetStoredKind(), -1);
}

TEST(vdSpan, BaseCloneCopiesOnlyPointSpans)
{
    // The base class can't copy a line kind faithfully and answers null, so callers of Clone must
    // expect that.
    EXPECT_EQ(vdSpan({0, 0, 0}, {1, 0, 0}, vdKindLine).Clone(), nullptr);
    const auto copy = Own(vdSpan(gePoint3{1, 2, 3}).Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetKind(), vdKindPoint);
    EXPECT_EQ(copy->GetEnd(), gePoint3(1, 2, 3));
    EXPECT_EQ(vdSpan(gePoint3{1, 2, 3}).GetLength(0.1), 0.0);
}

TEST(vdLineSpan, SplitGivesPlainLinesInsideAndCopiesAtTheEnds)
{
    const vdLineSpan lead({0, 0, 0}, {2, 0, 4}, vdKindLeadInLine);
    vdSpan *a = nullptr, *b = nullptr;
    // A split strictly inside drops the lead-in kind from both halves. Z is interpolated along
    // with x and y: halfway from (0, 0, 0) to (2, 0, 4) is (1, 0, 2).
    ASSERT_TRUE(lead.SplitAt(0.5, a, b));
    auto first = Own(a), second = Own(b);
    EXPECT_EQ(first->GetKind(), vdKindLine);
    EXPECT_EQ(second->GetKind(), vdKindLine);
    EXPECT_EQ(first->GetEnd(), gePoint3(1, 0, 2));
    EXPECT_EQ(second->GetStart(), gePoint3(1, 0, 2));

    // At parameter 0 there is no first piece, and the second is a copy that keeps the lead-in
    // kind.
    ASSERT_TRUE(lead.SplitAt(0, a, b));
    EXPECT_EQ(a, nullptr);
    second = Own(b);
    EXPECT_EQ(second->GetKind(), vdKindLeadInLine);
    // Parameters beyond 1 count as the end: the whole line becomes the first piece and the second
    // is null.
    ASSERT_TRUE(lead.SplitAt(1.5, a, b));
    first = Own(a);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(first->GetEnd(), lead.GetEnd());
}

TEST(vdLineSpan, MeasuresAndDirections)
{
    const vdLineSpan line({0, 0, 0}, {3, 4, 0});
    // A straight line's length is exact, so the tolerance must not matter, not even a negative
    // one.
    for (double tol : {-1.0, 0.0, 0.001, 100.0})
        EXPECT_DOUBLE_EQ(line.GetLength(tol), 5.0) << tol;
    // A vertical line has no direction in the plane, and normalising it would divide by zero. It
    // answers (1, 0) instead.
    EXPECT_EQ(vdLineSpan({1, 1, 0}, {1, 1, 5}).GetStartDirection(true), gePoint2(1, 0));
    EXPECT_NEAR(line.GetEndDirection(true).x, 0.6, 1e-15);
    EXPECT_NEAR(line.GetEndDirection(true).y, 0.8, 1e-15);
    EXPECT_EQ(line.GetEndDirection(false), gePoint2(3, 4));
    EXPECT_EQ(line.PointAt(2), gePoint2(6, 8));  // not clamped

    double t = -1;
    gePoint2 q;
    // Unlike PointAt, the closest point is clamped to the line: (6, 8) projects to parameter 2,
    // which becomes 1. The result is the squared distance, 3 * 3 + 4 * 4 = 25.
    EXPECT_DOUBLE_EQ(line.GetClosestPoint({6, 8}, &t, &q, 0), 25.0);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(q, gePoint2(3, 4));

    vdSnapPoint snap;
    line.GetSnapPoint(5, 0, snap);
    EXPECT_EQ(snap.type, vdSnapMiddle);
    EXPECT_EQ(snap.pt, gePoint2(1.5, 2));
}

TEST(vdLineSpan, FlattenReportsBothEndsAndStopsWhenRefused)
{
    const vdLineSpan line({0, 0, 1}, {3, 4, 2}, vdKindLeadOutLine);
    std::vector<Emitted> points;
    EXPECT_TRUE(line.Flatten(Record, &points, true, -5));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].code, vdFlattenFirst);
    EXPECT_EQ(points[1].code, vdFlattenLast);
    EXPECT_EQ(points[1].p, gePoint3(3, 4, 2));
    EXPECT_EQ(points[1].kind, 1);
    int calls = 0;
    EXPECT_FALSE(line.Flatten(Refuse, &calls, false, 0.1));
    EXPECT_EQ(calls, 1);

    std::vector<gePoint2> pts;
    // Without the flag the start is left out, which avoids doubled points when spans are chained.
    // The result counts the points added by this call, while the vector keeps the earlier ones: 1
    // + 2 = 3.
    EXPECT_EQ(line.FlattenToPoints(pts, 0.1, false), 1);
    EXPECT_EQ(line.FlattenToPoints(pts, 0.1, true), 2);
    EXPECT_EQ(pts.size(), 3u);
}

TEST(vdSpan, TransformsMoveEndsAndKeepZInThePlane)
{
    vdLineSpan line({0, 0, 5}, {1, 0, 7});
    // The planar transform leaves the heights 5 and 7 alone; the 4x4 one below does move them.
    line.TransformXY(geMatrix3::Translation({10, 20}));
    EXPECT_EQ(line.GetStart(), gePoint3(10, 20, 5));
    EXPECT_EQ(line.GetEnd(), gePoint3(11, 20, 7));
    line.Transform(geMatrix4::Translation({0, 0, 1}));
    EXPECT_EQ(line.GetEnd(), gePoint3(11, 20, 8));

    line.SetEndXY({3, 3});
    EXPECT_EQ(line.GetEnd(), gePoint3(3, 3, 8));
    EXPECT_TRUE(line.Reverse());
    EXPECT_EQ(line.GetStart(), gePoint3(3, 3, 8));
}

TEST(vdTabLineSpan, SplitInterpolatesTheRatios)
{
    vdTabLineSpan tab({0, 0, 0}, {4, 0, 0}, 2.0);
    EXPECT_EQ(tab.GetKind(), vdKindTabLine);
    // Ratios are clamped to 0..1, so -3 becomes 0 and 7 becomes 1.
    tab.SetRatios(-3, 7);
    EXPECT_EQ(tab.GetStartRatio(), 0.0);
    EXPECT_EQ(tab.GetEndRatio(), 1.0);
    vdSpan *a = nullptr, *b = nullptr;
    ASSERT_TRUE(tab.SplitAt(0.25, a, b));
    auto first = Own(a), second = Own(b);
    // The halves come back as plain span pointers, so the casts also prove that splitting keeps
    // the tab class.
    const auto* t1 = dynamic_cast<const vdTabLineSpan*>(first.get());
    const auto* t2 = dynamic_cast<const vdTabLineSpan*>(second.get());
    ASSERT_TRUE(t1 && t2);
    EXPECT_EQ(t1->GetStartRatio(), 0.0);
    // The ratio is interpolated at the split, 0 + 0.25 * (1 - 0) = 0.25, and both halves share it
    // there, so the tab's profile has no step.
    EXPECT_EQ(t1->GetEndRatio(), 0.25);
    EXPECT_EQ(t2->GetStartRatio(), 0.25);
    EXPECT_EQ(t2->GetEndRatio(), 1.0);
    EXPECT_EQ(t2->GetHeight(), 2.0);
    EXPECT_EQ(t1->GetEnd(), gePoint3(1, 0, 0));
}

TEST(vdTabLineSpan, ApplyHeightRelativeOrAbsolute)
{
    for (bool absolute : {false, true}) {
        vdTabLineSpan tab({0, 0, 1}, {4, 0, 1}, 2.0);
        tab.SetRatios(0.5, 1);
        tab.ApplyHeight(absolute);
        // Each end rises by its ratio times the height, here 0.5 * 2 = 1 and 1 * 2 = 2. Relative
        // adds that to the old z of 1, absolute replaces it.
        EXPECT_EQ(tab.GetStart().z, absolute ? 1.0 : 2.0);
        EXPECT_EQ(tab.GetEnd().z, absolute ? 2.0 : 3.0);
    }
}

TEST(vdSpanArchive, EveryClassRoundTripsThroughTheObjectMechanism)
{
    vdTabLineSpan tab({1, 2, 3}, {4, 5, 6}, 0.5);
    tab.SetRatios(0.25, 0.75);
    vdArcSpan arc({0, 0, 1}, {2, 0, 1}, 0.5, vdKindLeadOutArc);
    vdBezierSpan bez({0, 0, 0}, {3, 0, 0}, {1, 2}, {2, -2});
    vdLineSpan line({0, 0, 0}, {1, 1, 1}, vdKindIslandLinkOut);
    vdSpan point(gePoint3(7, 8, 9));
    const vdSpan* spans[] = {&tab, &arc, &bez, &line, &point};
    for (const vdSpan* span : spans) {
        // Loading goes through the base class, so the stored record itself has to say which class
        // to create.
        const auto back = geLoadObject<vdSpan>(geStoreObject(span));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetRuntimeClass(), span->GetRuntimeClass());
        EXPECT_EQ(back->GetStoredKind(), span->GetStoredKind());
        EXPECT_EQ(back->GetStart(), span->GetStart());
        EXPECT_EQ(back->GetEnd(), span->GetEnd());
        EXPECT_EQ(back->GetControlPoint(0), span->GetControlPoint(0));
        EXPECT_EQ(back->GetControlPoint(1), span->GetControlPoint(1));
    }
    // Ratios and height are not reachable through the base pointer used above, so the tab line is
    // loaded once more by its own type.
    const auto tabBack = geLoadObject<vdTabLineSpan>(geStoreObject(&tab));
    EXPECT_EQ(tabBack->GetEndRatio(), 0.75);
    EXPECT_EQ(tabBack->GetHeight(), 0.5);
}

TEST(vdSpanArchive, StoredVersions)
{
    // Writes the part that each span record begins with: version, kind, start and end. The casts
    // fix the integer width, which the reader relies on because the fields follow each other
    // without tags.
    auto spanPart = [](int32_t version) {
        return [version](CArchive& ar) { ar << version << int32_t(5) << 1.0 << 2.0 << 3.0 << 1.0 << 2.0 << 3.0; };
    };
    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdSpan>(geStoreRecord(RUNTIME_CLASS(vdSpan), spanPart(1))); }),
              L"vdSpan::Serialize - unsupported version");
    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdSpan>(geStoreRecord(RUNTIME_CLASS(vdSpan), spanPart(3))); }),
              L"vdSpan::Serialize - wrong version");
    // Version 0 still loads although version 1 is refused, so the check can't be a simple lower
    // bound.
    const auto old = geLoadObject<vdSpan>(geStoreRecord(RUNTIME_CLASS(vdSpan), spanPart(0)));
    EXPECT_EQ(old->GetKind(), vdKindPoint);
    EXPECT_EQ(old->GetEnd(), gePoint3(1, 2, 3));

    EXPECT_EQ(gePersistErrorText([&] {
                  geLoadObject<vdSpan>(geStoreRecord(RUNTIME_CLASS(vdLineSpan), [&](CArchive& ar) {
                      // The base part is valid here, so the error can come only from the line's
                      // own version number that follows it.
                      spanPart(2)(ar);
                      ar << int32_t(2);
                  }));
              }),
              L"vdLineSpan::Serialize - wrong version");

    // A tab line of version 1 holds its height only.
    const auto tab = geLoadObject<vdTabLineSpan>(geStoreRecord(RUNTIME_CLASS(vdTabLineSpan), [&](CArchive& ar) {
        spanPart(2)(ar);
        // After the base part come the line's version, the tab's version and the height. The
        // ratios are not in the record and must load as 1, which means full height at both ends.
        ar << int32_t(1) << int32_t(1) << 4.5;
    }));
    EXPECT_EQ(tab->GetHeight(), 4.5);
    EXPECT_EQ(tab->GetStartRatio(), 1.0);
    EXPECT_EQ(tab->GetEndRatio(), 1.0);
}
