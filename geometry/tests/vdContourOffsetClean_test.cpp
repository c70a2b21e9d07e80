#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"

namespace vdContourOffsetClean_test {

namespace {
using ContourPtr = std::unique_ptr<vdContour>;

struct Leg {
    gePoint2 to;
    int kind;
};
constexpr int L = vdKindLine, K = vdKindOffsetPiece, C = vdKindConnector;

// A chain of straight legs of the given kinds from start.
ContourPtr Path(gePoint2 start, std::initializer_list<Leg> legs)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    gePoint2 from = start;
    for (const Leg& leg : legs) {
        EXPECT_TRUE(c->AddSpan(new vdLineSpan(gePoint3(from, 0), gePoint3(leg.to, 0), leg.kind)));
        from = leg.to;
    }
    return c;
}

std::vector<int> Kinds(const vdContour& c)
{
    std::vector<int> kinds;
    for (const vdSpan* s : c.GetSpans())
        kinds.push_back(s->GetStoredKind());
    return kinds;
}

// The band path round the inside of the square (1,1)-(9,9): each corner is a connector in to the
// corner's point on the medial axis and a piece back out to the next side.
ContourPtr SquareBand()
{
    return Path({2, 1}, {{{8, 1}, L}, {{8, 2}, C}, {{9, 2}, K}, {{9, 8}, L}, {{8, 8}, C}, {{8, 9}, K},
                         {{2, 9}, L}, {{2, 8}, C}, {{1, 8}, K}, {{1, 2}, L}, {{2, 2}, C}, {{2, 1}, K}});
}
}  // namespace

TEST(vdContourOffsetClean, RemoveOffsetSpikes)
{
    // A connector that goes out 2 units and a piece straight back.
    ContourPtr c = Path({0, 0}, {{{10, 0}, L}, {{10, 10}, L}, {{12, 10}, C}, {{10, 10}, K}, {{0, 10}, L}, {{0, 0}, L}});
    ASSERT_TRUE(c->IsClosed());
    EXPECT_TRUE(c->RemoveOffsetSpikes(0.5));
    EXPECT_EQ(Kinds(*c), (std::vector<int>{L, L, L, L}));
    EXPECT_EQ(c->GetSpan(2)->GetStart(), gePoint3(10, 10, 0));
    EXPECT_TRUE(c->IsClosed());

    // Nothing to remove, or nothing but spokes.
    ContourPtr plain = Path({0, 0}, {{{1, 0}, L}, {{1, 1}, L}, {{0, 0}, L}});
    EXPECT_TRUE(plain->RemoveOffsetSpikes(0.5));
    EXPECT_EQ(plain->GetSpanCount(), 3);
    ContourPtr spokes = Path({0, 0}, {{{1, 0}, C}, {{0, 0}, K}});
    EXPECT_FALSE(spokes->RemoveOffsetSpikes(0.5));
}

TEST(vdContourOffsetClean, CollapsedPathIsEmptied)
{
    struct Case {
        double distance;
        bool kept;
    } cases[] = {{5.0, false}, {2.0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.distance);
        // After the spike goes two spans are left, whose ends lie 2 and 3 from the connector's end.
        ContourPtr c = Path({0, 0}, {{{1, 0}, L}, {{3, 0}, C}, {{1, 0}, K}, {{0, 0}, L}});
        EXPECT_EQ(c->RemoveOffsetSpikes(k.distance), k.kept);
        EXPECT_EQ(c->IsEmpty(), !k.kept);
    }
    ContourPtr c = Path({0, 0}, {{{1, 0}, L}, {{3, 0}, C}, {{1, 0}, K}, {{0, 0}, L}});
    EXPECT_FALSE(c->CleanOffsetPath(5.0));
    EXPECT_TRUE(c->IsEmpty());
}

TEST(vdContourOffsetClean, ShortPieceTrimsTheLoopAfterIt)
{
    // Only pieces shorter than 0.999 x the distance open a trim.
    for (const auto& [length, opens] : {std::pair{0.0998, 1}, std::pair{0.0999, 0}}) {
        SCOPED_TRACE(length);
        ContourPtr c = Path({0, 0}, {{{length, 0}, K}, {{length, 5}, L}});
        EXPECT_EQ(c->TrimAfterShortPieces(0.1), opens);
    }

    // The piece from (0,0) reaches on to where the path leaves the circle of radius 0.1 about its start;
    // the span wholly inside goes, the span that leaves keeps its outside part.
    ContourPtr c = Path({0, 0}, {{{0.05, 0}, K}, {{0.05, 0.05}, L}, {{0.05, 1}, L}, {{5, 1}, L}});
    EXPECT_EQ(c->TrimAfterShortPieces(0.1), 1);
    ASSERT_EQ(c->GetSpanCount(), 3);
    const double y = std::sqrt(0.01 - 0.0025);
    EXPECT_NEAR(c->GetSpan(0)->GetEnd().y, y, 1e-12);
    EXPECT_EQ(c->GetSpan(1)->GetStart(), c->GetSpan(0)->GetEnd());
    EXPECT_EQ(c->GetSpan(1)->GetEnd(), gePoint3(0.05, 1, 0));

    // A connector ends the trim.
    ContourPtr stop = Path({0, 0}, {{{0.05, 0}, K}, {{0.05, 0.05}, C}, {{0.05, 1}, L}});
    stop->TrimAfterShortPieces(0.1);
    EXPECT_EQ(stop->GetSpanCount(), 3);
}

TEST(vdContourOffsetClean, ShortConnectorTrimsTheLoopBeforeIt)
{
    ContourPtr c = Path({5, 1}, {{{0.05, 1}, L}, {{0.05, 0.05}, L}, {{0.05, 0}, L}, {{0, 0}, C}});
    EXPECT_EQ(c->TrimBeforeShortConnectors(0.1), 1);
    ASSERT_EQ(c->GetSpanCount(), 3);
    const double y = std::sqrt(0.01 - 0.0025);
    EXPECT_NEAR(c->GetSpan(2)->GetStart().y, y, 1e-12);
    EXPECT_EQ(c->GetSpan(2)->GetKind(), vdKindConnector);
    EXPECT_EQ(c->GetSpan(1)->GetEnd(), c->GetSpan(2)->GetStart());
    EXPECT_EQ(c->GetSpan(2)->GetEnd(), gePoint3(0, 0, 0));
}

TEST(vdContourOffsetClean, TrimWrapsRoundAClosedPath)
{
    // The short piece is the last span; the span inside its circle is the first.
    ContourPtr c = Path({0.05, 0}, {{{0.05, 0.05}, L}, {{0.05, 1}, L}, {{-1, 1}, L}, {{-1, 0}, L}, {{0, 0}, L},
                                    {{0.05, 0}, K}});
    ASSERT_TRUE(c->IsClosed());
    EXPECT_EQ(c->TrimAfterShortPieces(0.1), 1);
    EXPECT_EQ(c->GetSpanCount(), 5);
    EXPECT_NEAR(c->GetLastSpan()->GetEnd().y, std::sqrt(0.0075), 1e-12);
    EXPECT_TRUE(c->IsClosed());
}

TEST(vdContourOffsetClean, CleanOffsetPathRoundsTheCorners)
{
    ContourPtr c = SquareBand();
    ASSERT_TRUE(c->IsClosed());
    ASSERT_TRUE(c->CleanOffsetPath(1.0));
    EXPECT_TRUE(c->IsClosed());
    // Four sides and each corner arc split in two; no mark survives and nothing is left too short.
    EXPECT_EQ(c->GetSpanCount(), 12);
    for (const vdSpan* s : c->GetSpans()) {
        EXPECT_EQ(s->GetStoredKind() & 0x100, 0);
        EXPECT_NE(s->GetKind(), vdKindConnector);
        EXPECT_NE(s->GetKind(), vdKindOffsetPiece);
        EXPECT_GE(s->GetChordLength(), 0.00001);
    }
    // Each joining arc runs round the square's corner at radius 1 (the area is measured on chords).
    EXPECT_NEAR(c->GetArea(), 64.0 - std::numbers::pi, 0.01);
    const auto* arc = dynamic_cast<const vdArcSpan*>(c->GetSpan(1));
    ASSERT_TRUE(arc);
    gePoint3 centre;
    EXPECT_NEAR(arc->GetCentre(centre), 1.0, 1e-9);
    EXPECT_NEAR(centre.x, 9.0, 1e-9);
    EXPECT_NEAR(centre.y, 1.0, 1e-9);
}

TEST(vdContourOffsetClean, JoiningArc)
{
    ContourPtr c = Path({0, 0}, {{{1, 1}, C}, {{2, 0}, K}});
    std::unique_ptr<vdArcSpan> arc(c->CreateJoiningArc(c->GetSpan(0), c->GetSpan(1)));
    ASSERT_TRUE(arc);
    // R = sqrt 2 and the corner lies 1 from the chord's middle: the arc passes sqrt 2 - 1 from it, on
    // the corner's side.
    EXPECT_NEAR(arc->GetMidArcPoint().x, 1.0, 1e-12);
    EXPECT_NEAR(arc->GetMidArcPoint().y, std::sqrt(2.0) - 1.0, 1e-12);

    ContourPtr loop = Path({0, 0}, {{{1, 1}, C}, {{0, 0}, K}});
    EXPECT_EQ(loop->CreateJoiningArc(loop->GetSpan(0), loop->GetSpan(1)), nullptr);
}

TEST(vdContourOffsetClean, MergeMarkedArcsDropsALoopOfTwo)
{
    ContourPtr c = Path({0, 0}, {{{5, 0}, L}});
    auto* a = new vdArcSpan({5, 0, 0}, {6, 1, 0}, 0.3);
    auto* b = new vdArcSpan({6, 1, 0}, {5, 0, 0}, 0.3);
    a->SetKind(0x100);
    b->SetKind(0x100);
    ASSERT_TRUE(c->AddSpan(a));
    ASSERT_TRUE(c->AddSpan(b));
    ASSERT_TRUE(c->AddSpan(new vdLineSpan({5, 0, 0}, {5, 5, 0})));
    ASSERT_TRUE(c->AddSpan(new vdLineSpan({5, 5, 0}, {0, 0, 0})));
    c->MergeMarkedArcs();
    EXPECT_EQ(Kinds(*c), (std::vector<int>{L, L, L}));
    EXPECT_TRUE(c->IsClosed());
}

TEST(vdContourOffsetClean, CutChordIntoArc)
{
    auto c = std::make_unique<vdContour>(1, 0.001);
    auto* arc = new vdArcSpan({1, 0, 0}, {-1, 0, 0}, 1.0);  // the upper half of the unit circle
    ASSERT_TRUE(c->AddSpan(arc));
    const gePoint3 q1(-std::sqrt(0.75), 0.5, 0), q2(std::sqrt(0.75), 0.5, 0);
    EXPECT_FALSE(c->CutChordIntoArc(arc, c->GetHeadPosition(), {0, 0}, q1, gePoint3(0, -1, 0)));
    ASSERT_TRUE(c->CutChordIntoArc(arc, c->GetHeadPosition(), {0, 0}, q1, q2));
    delete c->RemoveFirstSpan();
    ASSERT_EQ(c->GetSpanCount(), 3);
    EXPECT_EQ(c->GetSpan(0)->GetEnd(), q2);  // the point nearer the arc's start comes first
    EXPECT_EQ(c->GetSpan(1)->GetKind(), vdKindLine);
    EXPECT_EQ(c->GetSpan(2)->GetStart(), q1);
    EXPECT_NEAR(static_cast<const vdArcSpan*>(c->GetSpan(2))->GetSignedRadius(), 1.0, 1e-9);
}

TEST(vdContourOffsetClean, IsDegenerate)
{
    EXPECT_TRUE(Path({0, 0}, {{{1, 0}, C}, {{1, 1}, C}, {{0, 1}, C}, {{0, 0}, L}})->IsDegenerate());
    EXPECT_FALSE(Path({0, 0}, {{{1, 0}, L}, {{1, 1}, C}, {{0, 1}, C}, {{0, 0}, L}})->IsDegenerate());
    EXPECT_FALSE(Path({0, 0}, {{{1, 0}, C}, {{1, 1}, C}, {{0, 1}, C}, {{0, 0.5}, C}, {{0, 0}, L}})->IsDegenerate());
    EXPECT_TRUE(Path({0, 0}, {{{0.0005, 0}, L}})->IsDegenerate());
    EXPECT_FALSE(Path({0, 0}, {{{0.5, 0}, L}})->IsDegenerate());
}

}  // namespace vdContourOffsetClean_test
