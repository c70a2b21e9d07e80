/*
 * Checks the raster creator against geometry worked out independently: where the raster lines must
 * lie, how long each is inside the region, and whether the paths cover each exactly once.
 * RasterFrame repeats the line layout from the region's extents, and CoveredPerLine adds up what
 * the paths really cut on those lines. The remaining tests look at the twin links left in the
 * strips, the boolean operations on contour groups and the stored form of a raster span.
 * CreateRaster and the boolean function hand back a raw group, or null for no result, so each
 * result goes straight into a GroupPtr.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "toolpath/vrContourGroupBoolean.h"
#include "toolpath/vrRasterCreator.h"
#include "toolpath/vrRasterSpan.h"

namespace vrRasterCreator_test {

namespace {
using GroupPtr = std::unique_ptr<vdContourGroup>;
constexpr double kPi = 3.14159265358979323846;

// Runs anticlockwise unless asked otherwise and returns to its first corner, so the contour is
// closed. The contour comes back raw and is meant to be handed to a group at once.
vdContour* Rectangle(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    auto* c = new vdContour(-1, 0.001);
    c->MoveTo(x0, y0);
    if (clockwise) {
        c->LineTo(x0, y1);
        c->LineTo(x1, y1);
        c->LineTo(x1, y0);
    } else {
        c->LineTo(x1, y0);
        c->LineTo(x1, y1);
        c->LineTo(x0, y1);
    }
    c->LineTo(x0, y0);
    return c;
}

GroupPtr Region(std::initializer_list<vdContour*> contours)
{
    GroupPtr g = std::make_unique<vdContourGroup>(true);
    for (vdContour* c : contours)
        g->AddContour(c);
    return g;
}

// Distance between the end points in XY. It is the true length only for lines, which is why
// CoveredPerLine also checks that each span is one.
double SpanLength(const vdSpan* s) { return (s->GetEnd().XY() - s->GetStart().XY()).Length(); }

// The raster line offsets from the centre of the region's extents along the normal, as the strips
// lay them out: -f + step/2 + m step.
struct RasterFrame {
    gePoint2 centre, d, n;
    double f, step;
    RasterFrame(const vdContourGroup& region, double s, double angle) : step(s)
    {
        geBox2 box;
        region.AddExtentsTo(box);
        centre = box.GetCentre();
        // Half the diagonal reaches the corners at any angle, and the extra 5% puts the band's
        // edges clear of the region. For 100 x 40 the half diagonal is 53.852 and f is 56.544.
        f = 1.05 * (centre - box.Min()).Length();
        const double a = angle * kPi / 180.0;
        // d runs along the lines; n is d turned a quarter anticlockwise, so at 0 degrees offsets
        // grow with y.
        d = {std::cos(a), std::sin(a)};
        n = {-d.y, d.x};
    }
    double Offset(const gePoint2& p) const { return (p - centre).Dot(n); }
    // Index of the raster line through p, or -1 when p lies on none.
    int LineOf(const gePoint2& p) const
    {
        // Solves offset = -f + step/2 + m step for m. The distance to the nearest whole m is
        // turned back into a length before it is compared, so the tolerance doesn't depend on the
        // step.
        const double m = (Offset(p) + f - step / 2.0) / step;
        const double r = std::round(m);
        return std::fabs(m - r) * step < 1e-6 ? static_cast<int>(r) : -1;
    }
    // Length of the line at offset t inside the region (even-odd over its flattened contours).
    double ChordLength(const vdContourGroup& region, double t) const
    {
        std::vector<double> cuts;
        for (const vdContour* c : region.GetContours())
            for (const vdSpan* s : c->GetSpans()) {
                // The list starts with the span's own start, so the first piece of the flattened
                // span is tested as well.
                std::vector<gePoint2> pts{s->GetStartXY()};
                s->FlattenToPoints(pts, 0.001, false);
                for (size_t i = 1; i < pts.size(); ++i) {
                    const double a = Offset(pts[i - 1]) - t, b = Offset(pts[i]) - t;
                    // A point exactly on the line counts as the upper side. A contour passing
                    // through the line at a corner is thus cut once, and an edge lying along the
                    // line not at all, which keeps the number of cuts even. As the signs differ, a
                    // - b can't be zero in the interpolation.
                    if ((a < 0) != (b < 0)) {
                        const gePoint2 p = pts[i - 1] + (pts[i] - pts[i - 1]) * (a / (a - b));
                        cuts.push_back((p - centre).Dot(d));
                    }
                }
            }
        // In order along the line, the cuts pair up as entry and exit. Across the notch of the U
        // they lie at 0, 40, 60 and 100, giving 40 + 40 = 80.
        std::sort(cuts.begin(), cuts.end());
        double length = 0.0;
        for (size_t i = 0; i + 1 < cuts.size(); i += 2)
            length += cuts[i + 1] - cuts[i];
        return length;
    }
};

// Sums, per raster line, the length of the path spans lying on it; and checks that every path is one
// open chain of lines.
std::vector<double> CoveredPerLine(const vdContourGroup& paths, const RasterFrame& frame, int lines)
{
    std::vector<double> covered(static_cast<size_t>(lines), 0.0);
    for (const vdContour* path : paths.GetContours()) {
        EXPECT_EQ(path->GetId(), -1);
        const vdSpan* previous = nullptr;
        for (const vdSpan* s : path->GetSpans()) {
            EXPECT_TRUE(s->IsLine());
            if (previous) {
                EXPECT_TRUE(previous->GetEnd().IsNear(s->GetStart(), 1e-6));
            }
            previous = s;
            // A connecting span has its ends on different lines, or on none, and is not counted.
            // Only spans with both ends on the same line add to that line's sum.
            const int a = frame.LineOf(s->GetStartXY()), b = frame.LineOf(s->GetEndXY());
            if (a >= 0 && a == b && a < lines)
                covered[static_cast<size_t>(a)] += SpanLength(s);
        }
    }
    return covered;
}
}  // namespace

TEST(vrRasterCreator, RectangleAtZeroDegreesIsOneZigZagOverFourLines)
{
    GroupPtr region = Region({Rectangle(0, 0, 100, 40)});
    vrRasterCreator creator(region.get(), false, 0.01);
    GroupPtr paths(creator.CreateRaster(10.0, 0.0));
    ASSERT_TRUE(paths);
    ASSERT_EQ(paths->GetCount(), 1);
    const vdContour& path = *paths->GetFirstContour();
    EXPECT_FALSE(path.IsClosed());
    // Four lines of 100 and three connections of 10 along the sides.
    EXPECT_NEAR(path.GetLength(), 430.0, 1e-6);

    std::vector<double> lineYs, sides;
    for (const vdSpan* s : path.GetSpans()) {
        if (std::fabs(s->GetStart().y - s->GetEnd().y) < 1e-9) {
            EXPECT_NEAR(SpanLength(s), 100.0, 1e-6);
            lineYs.push_back(s->GetStart().y);
        } else {
            EXPECT_NEAR(std::fabs(s->GetStart().x - s->GetEnd().x), 0.0, 1e-9);
            sides.push_back(SpanLength(s));
        }
    }
    std::sort(lineYs.begin(), lineYs.end());
    // The centre is at y = 20 and f is 56.544, so line m lies at 20 - 56.544 + 5 + 10 m. The first
    // one inside is m = 4 at 8.456, the last m = 7 at 38.456.
    ASSERT_EQ(lineYs.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(lineYs[static_cast<size_t>(i)], 8.4558 + 10.0 * i, 1e-4);
    ASSERT_EQ(sides.size(), 3u);
    for (double s : sides)
        EXPECT_NEAR(s, 10.0, 1e-9);
    // The region is borrowed: still there after the creator is gone.
    EXPECT_EQ(region->GetCount(), 1);
}

TEST(vrRasterCreator, AngleNinetyRunsParallelToY)
{
    GroupPtr region = Region({Rectangle(0, 0, 100, 40)});
    vrRasterCreator creator(region.get(), false, 0.01);
    GroupPtr paths(creator.CreateRaster(10.0, 90.0));
    ASSERT_TRUE(paths);
    ASSERT_EQ(paths->GetCount(), 1);
    // Lines are 40 long and connections 10, so a limit of 20 tells them apart. Offsets run from
    // -51.544 in steps of 10, and those from -41.544 to 48.456 fall within the half width of 50:
    // ten lines.
    int lines = 0;
    for (const vdSpan* s : paths->GetFirstContour()->GetSpans())
        if (SpanLength(s) > 20.0) {
            EXPECT_NEAR(s->GetStart().x, s->GetEnd().x, 1e-9);
            EXPECT_NEAR(SpanLength(s), 40.0, 1e-6);
            ++lines;
        }
    EXPECT_EQ(lines, 10);
}

TEST(vrRasterCreator, NothingToCutGivesNone)
{
    struct Case {
        const char* what;
        GroupPtr region;
        double step;
    };
    // A Case holds a unique_ptr and can't be copied, so the cases are pushed one by one; an
    // initializer list would need copies.
    std::vector<Case> cases;
    cases.push_back({"step 0", Region({Rectangle(0, 0, 100, 40)}), 0.0});
    cases.push_back({"negative step", Region({Rectangle(0, 0, 100, 40)}), -1.0});
    cases.push_back({"empty region", Region({}), 10.0});
    // 2 high inside the band of one strip: its block touches neither strip edge.
    cases.push_back({"inside one strip", Region({Rectangle(0, 0, 100, 2)}), 10.0});
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        vrRasterCreator creator(k.region.get(), false, 0.01);
        EXPECT_FALSE(GroupPtr(creator.CreateRaster(k.step, 0.0)));
    }
    vrRasterCreator none(nullptr, false, 0.01);
    EXPECT_FALSE(GroupPtr(none.CreateRaster(10.0, 0.0)));
}

TEST(vrRasterCreator, EveryLinePieceIsCutOnceWhateverTheShape)
{
    struct Case {
        const char* what;
        double angle;
        int minPaths;
    };
    // A U (the notch splits the upper lines in two) and a plate with a round hole.
    auto shapes = [] {
        std::vector<std::pair<const char*, GroupPtr>> s;
        auto* u = new vdContour(-1, 0.001);
        u->MoveTo(0, 0);
        for (const gePoint2& p : {gePoint2(100, 0), gePoint2(100, 100), gePoint2(60, 100), gePoint2(60, 30),
                                  gePoint2(40, 30), gePoint2(40, 100), gePoint2(0, 100), gePoint2(0, 0)})
            u->LineTo(p);
        s.emplace_back("U", Region({u}));
        // Far from the origin the clipper keeps fewer digits: the points it makes lie off the strip
        // edges by more than 1e-10.
        vdContour* farU = u->Clone();
        for (vdSpan* span : farU->GetSpans()) {
            span->SetStart(span->GetStart() + gePoint3(2e5, 3e5, 0));
            span->SetEnd(span->GetEnd() + gePoint3(2e5, 3e5, 0));
        }
        // The spans were moved directly, so whatever the contour had cached from their old
        // positions must be dropped before its extents are used.
        farU->ClearCache();
        s.emplace_back("U far out", Region({farU}));
        s.emplace_back("plate with hole", Region({Rectangle(0, 0, 100, 50), vdContour::CreateCircle(50, 25, 10, 0.001, 0)}));
        return s;
    }();
    for (auto& [name, region] : shapes)
        for (const Case& k : {Case{"0", 0.0, 2}, Case{"30", 30.0, 2}, Case{"90", 90.0, 1}}) {
            SCOPED_TRACE(std::string(name) + " at " + k.what);
            vrRasterCreator creator(region.get(), false, 0.001);
            GroupPtr paths(creator.CreateRaster(3.0, k.angle));
            ASSERT_TRUE(paths);
            // Only a lower bound: how the pieces are chained into paths may vary, while the
            // coverage checked below may not.
            EXPECT_GE(paths->GetCount(), k.minPaths);
            const RasterFrame frame(*region, 3.0, k.angle);
            const int lines = static_cast<int>(std::floor(2.0 * frame.f / 3.0)) + 1;
            const std::vector<double> covered = CoveredPerLine(*paths, frame, lines);
            double total = 0.0;
            for (int m = 0; m < lines; ++m) {
                const double expected = frame.ChordLength(*region, -frame.f + 1.5 + 3.0 * m);
                // Too little means a piece was left out, too much that one was cut twice; neither
                // can hide behind another line, as each is compared alone.
                EXPECT_NEAR(covered[static_cast<size_t>(m)], expected, 0.01) << "line " << m;
                total += expected;
            }
            // Guards against a comparison of zeros with zeros. Area divided by step gives the size
            // to expect: about 1560 for the plate and 2870 for the U.
            EXPECT_GT(total, 1000.0);
        }
}

TEST(vrRasterCreator, ACallStartsAfreshAndAnOwnedRegionGoesWithTheCreator)
{
    // The second argument says whether the creator owns the region. With true the pointer is
    // released to it; the other tests pass false and keep the region in their own GroupPtr, which
    // must outlive the creator.
    vrRasterCreator creator(Region({Rectangle(0, 0, 100, 40)}).release(), true, 0.01);
    GroupPtr first(creator.CreateRaster(10.0, 0.0));
    // The first call leaves its strips behind, so the second must discard them first. Otherwise
    // old pieces would join the new paths and change the length.
    GroupPtr second(creator.CreateRaster(10.0, 0.0));
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(second->GetFirstContour()->GetLength(), first->GetFirstContour()->GetLength(), 1e-9);
    const size_t strips = creator.GetStrips().size();
    creator.Clear();
    EXPECT_GT(strips, 0u);
    EXPECT_TRUE(creator.GetStrips().empty());
}

TEST(vrRasterCreator, TwinsJoinOnlyPiecesWhoseEndsBothMeet)
{
    // The lower block's top piece is the upper block's bottom piece: twins. Each twin pair lies on
    // one line and runs the same way.
    GroupPtr region = Region({Rectangle(0, 0, 100, 40)});
    vrRasterCreator creator(region.get(), false, 0.01);
    GroupPtr paths(creator.CreateRaster(10.0, 0.0));
    ASSERT_TRUE(paths);
    int twins = 0;
    for (const auto& strip : creator.GetStrips())
        for (const auto& block : strip->blocks) {
            // All blocks of a strip wind the same way, clockwise where its orientation is 1. Twins
            // can run in the same direction only if neighbouring strips wind oppositely: the top
            // of an anticlockwise block runs towards smaller x, and so does the bottom of a
            // clockwise one.
            EXPECT_EQ(block->contour->IsClockwise(), strip->orientation == 1);
            for (const vrRasterSpan* r : block->rasterSpans) {
                EXPECT_TRUE(r->m_taken);
                if (r->m_twin) {
                    ++twins;
                    // The link must point both ways, and equal starts show that the two pieces
                    // also run in the same direction.
                    EXPECT_EQ(r->m_twin->m_twin, r);
                    EXPECT_TRUE(r->GetStart().IsNear(r->m_twin->GetStart(), 1e-9));
                }
            }
        }
    // Four lines, each with one piece from the strip below and one from the strip above, and both
    // pieces of a pair are counted.
    EXPECT_EQ(twins, 8);
}

TEST(vrContourGroupBoolean, OperationCodesMapOntoTheClipper)
{
    struct Case {
        int op;
        double area;
    };
    GroupPtr a = Region({Rectangle(0, 0, 10, 10)});
    GroupPtr b = Region({Rectangle(5, 0, 15, 10)});
    // Two squares of 100 that overlap in 5 x 10: union 150, what is left of a 50, the overlap 50,
    // and the two outer halves together 100.
    for (const Case& k : {Case{vrUnion, 150}, Case{vrDifference, 50}, Case{vrIntersection, 50}, Case{vrXor, 100}}) {
        SCOPED_TRACE(k.op);
        GroupPtr r(vrContourGroupBoolean(a.get(), b.get(), k.op, 0.01));
        ASSERT_TRUE(r);
        double area = 0.0;
        for (const vdContour* c : r->GetContours())
            area += c->GetArea();
        EXPECT_NEAR(area, k.area, 1e-9);
        // Difference and intersection have the same area here, so the area can't tell them apart.
        // The difference keeps the left half of a and ends at x = 5; the intersection would reach
        // 10.
        if (k.op == vrDifference) {
            EXPECT_NEAR(r->GetFirstContour()->GetExtents().maxX, 5.0, 1e-9);
        }
    }
    GroupPtr empty = Region({});
    // A missing or empty operand, a tolerance of 0 and an unknown code all give null. So does a
    // valid operation with nothing left over, so null alone doesn't tell a caller that the input
    // was wrong.
    EXPECT_FALSE(GroupPtr(vrContourGroupBoolean(a.get(), nullptr, vrUnion, 0.01)));
    EXPECT_FALSE(GroupPtr(vrContourGroupBoolean(empty.get(), b.get(), vrUnion, 0.01)));
    EXPECT_FALSE(GroupPtr(vrContourGroupBoolean(a.get(), b.get(), vrUnion, 0.0)));
    EXPECT_FALSE(GroupPtr(vrContourGroupBoolean(a.get(), b.get(), 4, 0.01)));
    // Disjoint: the intersection has no contour.
    GroupPtr far = Region({Rectangle(50, 50, 60, 60)});
    EXPECT_FALSE(GroupPtr(vrContourGroupBoolean(a.get(), far.get(), vrIntersection, 0.01)));
}

TEST(vrRasterSpan, StoresAsALineSpanUnderItsOwnClassName)
{
    vrRasterSpan span(gePoint3(1, 2, 0), gePoint3(3, 4, 0));
    vdLineSpan line(gePoint3(1, 2, 0), gePoint3(3, 4, 0));
    auto store = [](const CObject* obj) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar << obj;
        // The archive buffers its output, so it must be closed before the file's bytes are
        // complete.
        ar.Close();
        return file.Data();
    };
    const std::vector<uint8_t> a = store(&span), b = store(&line);
    // Class record: 0xFFFF, schema, name length, name; the data after it is the line span's.
    const size_t nameA = 6 + std::string("vrRasterSpan").size(), nameB = 6 + std::string("vdLineSpan").size();
    // The headers differ in length, 18 bytes against 16, so each is skipped by its own size before
    // the rest is compared.
    ASSERT_EQ(a.size() - nameA, b.size() - nameB);
    EXPECT_TRUE(std::equal(a.begin() + static_cast<long>(nameA), a.end(), b.begin() + static_cast<long>(nameB)));
    CMemFile file{std::vector<uint8_t>(a)};
    CArchive ar(&file, CArchive::load);
    // No expected class is given, so the object is made from the class name in the stream; the
    // cast then shows that it really is a raster span.
    std::unique_ptr<CObject> back(ar.ReadObject(nullptr));
    auto* read = dynamic_cast<vrRasterSpan*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->GetEnd().IsNear(gePoint3(3, 4, 0), 1e-12));
    // A copy is a plain line.
    std::unique_ptr<vdSpan> copy(span.Clone());
    // typeid compares the exact class, where a dynamic_cast would also accept a raster span. Code
    // that clones a span therefore can't count on the twin and taken fields in the copy.
    EXPECT_EQ(typeid(*copy), typeid(vdLineSpan));
}

}  // namespace vrRasterCreator_test
