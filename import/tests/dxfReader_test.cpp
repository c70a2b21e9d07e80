/*
 * Feeds the DXF reader hand-written text and fixture files and checks the primitives it hands to a
 * recording sink. Small helpers assemble a drawing from blocks, inserts and entities, so a test
 * shows only the groups it is about. Strict reads are expected to fail as a whole, lenient ones to
 * keep what is sound and to file a report on the rest. Curves are compared with independently
 * computed shapes, in both directions where a missing stretch could otherwise go unnoticed.
 * Further tests cover units, numeric range, tallies of what was found or left out, and exact
 * number parsing.
 */
#include "import/reader/dxfReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace dxfReader_test {

namespace {

// Records the primitives as text lines, and keeps the polyline points.
struct Recorder : dxfGeometrySink {
    std::vector<std::string> calls;
    // Name and colour in order of arrival; a name sent twice would appear twice.
    std::vector<std::pair<std::wstring, uint32_t>> layers;
    // Points from PolylineOut, which is how lines, flattened curves and 3D polylines arrive.
    // Polylines with bulges go to plines instead.
    std::vector<std::vector<gePoint3>> polylines;
    std::vector<std::vector<dxfVertex>> plines;
    // Runs parallel to plines: entry i holds the closed flag and the elevation of plines[i].
    std::vector<std::pair<bool, double>> plineClosedAndElevation;
    std::vector<std::pair<gePoint3, double>> circles;
    // Centre, radius, direction from the centre to the start, and the signed sweep in radians,
    // negative for clockwise. The normal is not kept.
    struct Arc { gePoint3 c; double r; gePoint3 v; double sweep; };
    std::vector<Arc> arcs;
    // The layer set last; the reader announces it before the primitives that belong to it.
    std::wstring layer;
    // Runs parallel to polylines, noting the layer that was current when each one arrived.
    std::vector<std::wstring> polylineLayers;

    void AddLayer(const std::wstring& n, uint32_t c) override { layers.emplace_back(n, c); }
    void SetCurrentLayer(const std::wstring& n) override { layer = n; }
    void PlineProc(const std::vector<dxfVertex>& v, bool closed, const gePoint3&, double elevation) override
    {
        plines.push_back(v);
        plineClosedAndElevation.emplace_back(closed, elevation);
    }
    void CircleProc(const gePoint3& c, double r, const gePoint3&) override { circles.emplace_back(c, r); }
    void ArcProc(const gePoint3& c, double r, const gePoint3&, const gePoint3& v, double s) override
    {
        arcs.push_back({c, r, v, s});
    }
    void ArcProc(const gePoint3&, const gePoint3&, const gePoint3&) override {}
    void ShellProc(const std::vector<gePoint3>&, const std::vector<int32_t>&) override {}
    void PolylineOut(const std::vector<gePoint3>& p) override
    {
        polylines.push_back(p);
        polylineLayers.push_back(layer);
    }
};

// The drawings written at build time by tests/data/make_fixtures.py.
std::string Fixture(const char* name) { return std::string(ZENTU_DXF_FIXTURES) + "/" + name; }

// Joins the pieces of a hand-written drawing.
std::string Cat(std::initializer_list<std::string_view> parts)
{
    // Appends the pieces in order and adds nothing between them, so the pieces themselves must
    // carry the line breaks that separate the groups.
    std::string r;
    for (auto p : parts) r.append(p);
    return r;
}

// Both arguments must be whole groups ending in a line break, or the section end that follows
// would be glued to their last value.
std::string Drawing(const std::string& blocks, const std::string& entities)
{
    return Cat({"0\nSECTION\n2\nBLOCKS\n", blocks, "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", entities,
                "0\nENDSEC\n0\nEOF\n"});
}

// The base point is the origin, so a block's content is not shifted before an insert places it.
// The name is written under group 2 and again under group 3.
std::string Block(const std::string& name, const std::string& body)
{
    return Cat({"0\nBLOCK\n8\n0\n2\n", name, "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n", name, "\n", body,
                "0\nENDBLK\n8\n0\n"});
}

// The Y scale comes last, so a caller that sets it must also give the rotation in degrees. The
// numbers are written by std::to_string in plain notation with six decimals, which means 1e300
// becomes 301 digits and not an exponent.
std::string Insert(const std::string& name, double x, double y, double sx = 1, double rot = 0, double sy = 1)
{
    return Cat({"0\nINSERT\n8\n0\n2\n", name, "\n10\n", std::to_string(x), "\n20\n", std::to_string(y),
                "\n30\n0\n41\n", std::to_string(sx), "\n42\n", std::to_string(sy), "\n43\n1\n50\n", std::to_string(rot), "\n"});
}

// From (0, 0) to (10, 0) on layer "0". Tests recognise it by its second point having x = 10.
const std::string kLine = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n";

TEST(dxfReader, DwgIsRefusedAtOnce)
{
    dxfReader reader;
    Recorder sink;
    EXPECT_FALSE(reader.ReadBuffer("AC1015\0\0\0garbage", sink, {}));
    // The refusal tells the user what to do, so the wording is checked in full.
    EXPECT_EQ(reader.GetReason(), L"DWG drawings cannot be read; save the drawing as DXF and import that.");
    // Refused before anything reached the sink.
    EXPECT_TRUE(sink.layers.empty());
}

TEST(dxfReader, NestedInsertsMirrorAndRotate)
{
    // B: line (0,0)-(10,0); A: B at (5,0) rotated 90; A at (100,100) with X scale -1.
    std::string text = Drawing(Block("B", kLine) + Block("A", Insert("B", 5, 0, 1, 90)), Insert("A", 100, 100, -1));
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadBuffer(text, sink, {})) << std::string(reader.GetReason().begin(), reader.GetReason().end());
    ASSERT_EQ(sink.polylines.size(), 1u);
    const auto& p = sink.polylines[0];
    // The line is turned by 90 degrees to (0, 0)-(0, 10) and moved by 5 to (5, 0)-(5, 10). The
    // mirrored outer insert makes that (-5, 0)-(-5, 10), and adding (100, 100) gives (95,
    // 100)-(95, 110). Applying the transforms in another order would give other points.
    EXPECT_NEAR(p[0].x, 95, 1e-9);
    EXPECT_NEAR(p[0].y, 100, 1e-9);
    EXPECT_NEAR(p[1].x, 95, 1e-9);
    EXPECT_NEAR(p[1].y, 110, 1e-9);
}

TEST(dxfReader, MirroredArcRunsTheOtherWay)
{
    // A quarter circle from 0 to 90 degrees with radius 1 about the origin.
    std::string arc = "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n50\n0\n51\n90\n";
    std::string circle = "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n5\n";
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadBuffer(Drawing(Block("Q", arc) + Block("C", circle), Insert("Q", 0, 0, -1) + Insert("C", 50, 50, 2, 0, 2) +
                                                                                   "0\nINSERT\n8\n0\n2\nC\n10\n0\n20\n0\n30\n0\n41\n2\n42\n1\n"),
                                  sink, {}));
    ASSERT_EQ(sink.arcs.size(), 1u);
    // Mirroring in X takes the start from (1, 0) to (-1, 0). The end stays at (0, 1), so the arc
    // now runs clockwise and its sweep turns negative.
    EXPECT_NEAR(sink.arcs[0].v.x, -1, 1e-12);
    EXPECT_NEAR(sink.arcs[0].sweep, -M_PI / 2, 1e-12);
    ASSERT_EQ(sink.circles.size(), 1u);
    // Scaled by 2 in both directions the circle remains a circle, and its radius grows from 5 to
    // 10.
    EXPECT_NEAR(sink.circles[0].first.x, 50, 1e-12);
    EXPECT_NEAR(sink.circles[0].second, 10, 1e-12);
    // Unequal scales turn the circle into a closed tessellated ellipse.
    ASSERT_EQ(sink.polylines.size(), 1u);
    const auto& e = sink.polylines[0];
    // Compared exactly: the last point must be a copy of the first, as a rounding difference would
    // leave the outline open.
    EXPECT_EQ(e.front().x, e.back().x);
    // Scales 2 and 1 on radius 5 give half axes 10 and 5, whose squares are 100 and 25.
    for (const auto& q : e) EXPECT_NEAR(q.x * q.x / 100 + q.y * q.y / 25, 1.0, 1e-9);
}

TEST(dxfReader, DamagedDrawingsFailAsAWhole)
{
    // The reason is only a fragment, since the full message also carries details of the drawing.
    struct Case {
        const char* what;
        std::string text;
        const wchar_t* reason;
    };
    // The first case loops through two blocks, S to T and back to S, so looking for a block that
    // directly inserts itself would not find it. The cut at 120 characters takes 49 of section
    // text, 42 of the first line and 29 of the second, ending after group code 11 with its value
    // gone. The last case announces two billion vertices and supplies two, and it must fail on the
    // count without making room for them.
    const Case cases[] = {
        {"self insert", Drawing(Block("S", kLine + Insert("T", 0, 0)) + Block("T", Insert("S", 1, 0)), Insert("S", 0, 0)),
         L"inserts itself"},
        {"missing block", Drawing("", Insert("NONE", 0, 0)), L"is not defined"},
        {"cut short", Drawing("", kLine + kLine).substr(0, 120), L"cut short"},
        {"non-finite", Drawing("", "0\nLINE\n8\n0\n10\nnan\n20\n0\n11\n1\n21\n1\n"), L"not a finite number"},
        {"huge count", Drawing("", "0\nLWPOLYLINE\n8\n0\n90\n2000000000\n70\n0\n10\n0\n20\n0\n10\n1\n20\n0\n"),
         L"count is larger"},
    };
    for (const auto& c : cases) {
        dxfReader reader;
        Recorder sink;
        EXPECT_FALSE(reader.ReadBuffer(c.text, sink, {})) << c.what;
        // The strict read has to stop for the expected cause, not merely fail.
        EXPECT_NE(reader.GetReason().find(c.reason), std::wstring::npos) << c.what;
    }
}

TEST(dxfReader, NestingDeeperThan32Fails)
{
    std::string blocks = Block("L0", kLine);
    // Block L0 holds the line, and each further block inserts the one before it. Inserting L31
    // therefore opens 32 blocks, L31 down to L0, and inserting L33 opens 34.
    for (int i = 1; i <= 33; ++i)
        blocks += Block(Cat({"L", std::to_string(i)}), Insert(Cat({"L", std::to_string(i - 1)}), 0, 0));
    dxfReader reader;
    Recorder sink;
    // The deepest nesting still allowed. The same reader is used again for the failing drawing, so
    // a read must start from a clean nesting depth.
    EXPECT_TRUE(reader.ReadBuffer(Drawing(blocks, Insert("L31", 0, 0)), sink, {}));
    EXPECT_FALSE(reader.ReadBuffer(Drawing(blocks, Insert("L33", 0, 0)), sink, {}));
    EXPECT_NE(reader.GetReason().find(L"nested deeper"), std::wstring::npos);
}

TEST(dxfReader, PrimitiveLimit)
{
    std::string blocks = Block("X", kLine + kLine + kLine);
    dxfReadOptions options;
    // The block holds three lines and is inserted twice, which makes six primitives against a
    // limit of five. The limit thus counts what the inserts produce, not the three lines stored in
    // the drawing.
    options.maxPrimitives = 5;
    dxfReader reader;
    Recorder sink;
    EXPECT_FALSE(reader.ReadBuffer(Drawing(blocks, Insert("X", 0, 0) + Insert("X", 0, 0)), sink, options));
    EXPECT_NE(reader.GetReason().find(L"more than 5"), std::wstring::npos);
}

TEST(dxfReader, RecoverKeepsWholeEntitiesBeforeTheCut)
{
    std::string full = Drawing("", kLine + kLine + "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n5\n");
    // Cuts just before the radius group, so the circle has a centre but no radius, and the closing
    // section end and EOF are missing as well.
    std::string cut = full.substr(0, full.find("40\n5"));
    dxfReadOptions options;
    options.recover = true;
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadBuffer(cut, sink, options));
    EXPECT_EQ(sink.polylines.size(), 2u);
    EXPECT_TRUE(sink.circles.empty());
    // One report for the unfinished circle; the two lines before it are kept without comment.
    ASSERT_EQ(reader.GetAuditReports().size(), 1u);
    EXPECT_TRUE(reader.GetAuditReports()[0].isError);
    EXPECT_EQ(reader.GetAuditReports()[0].value, L"CIRCLE");
}

TEST(dxfReader, RecoverDropsBadEntitiesAndMendsCounts)
{
    // Three damaged entities surround one good line: an infinite coordinate, a vertex count far
    // beyond the vertices present, and an insert of an unknown block. The first and the last are
    // dropped, while the polyline only needs its count mended.
    std::string text = Drawing("", "0\nLINE\n8\n0\n10\ninf\n20\n0\n11\n1\n21\n1\n" + kLine +
                                       "0\nLWPOLYLINE\n8\n0\n90\n2000000000\n70\n0\n10\n0\n20\n0\n10\n1\n20\n0\n" +
                                       Insert("GONE", 0, 0));
    dxfReadOptions options;
    options.recover = true;
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadBuffer(text, sink, options));
    EXPECT_EQ(sink.polylines.size(), 1u);
    ASSERT_EQ(sink.plines.size(), 1u);
    // The two vertices really present replace the announced count.
    EXPECT_EQ(sink.plines[0].size(), 2u);
    // Mending is reported just as dropping is, so there is one report for each of the three.
    EXPECT_EQ(reader.GetAuditReports().size(), 3u);
}

TEST(dxfReader, LayersAndColoursFromTheTable)
{
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadFile(Fixture("layers.dxf"), sink, {}));
    // Turned into a map because the order of the layers does not matter here.
    std::map<std::wstring, uint32_t> got(sink.layers.begin(), sink.layers.end());
    EXPECT_EQ(got[L"WHITE"], 0u);
    // Pure red is 255, so red sits in the lowest byte of the colour value.
    EXPECT_EQ(got[L"RED"], 255u);
    EXPECT_EQ(got[L"NEARWHITE"], 16711679u);
    EXPECT_EQ(dxfReader::AciToRgb(1), 255u);
}

// Only a regular file is read: a folder is not sized from its "length" (asking for more memory than
// there is), and a device is not read for ever.
TEST(dxfReader, OnlyARegularFileIsRead)
{
    // A directory and an endless device. Opening either may succeed, so the refusal has to come
    // from the kind of file.
    for (const char* path : {".", "/dev/zero"}) {
        SCOPED_TRACE(path);
        dxfFileBytes bytes;
        // Checked on the loading step by itself as well as through ReadFile, because either can be
        // called directly.
        EXPECT_FALSE(dxfReader::LoadFile(path, bytes));
        dxfReader reader;
        Recorder sink;
        EXPECT_FALSE(reader.ReadFile(path, sink, {}));
        EXPECT_EQ(reader.GetReason(), L"It is not a regular file (a folder, a device or a pipe).");
    }
    dxfReader reader;
    Recorder sink;
    EXPECT_FALSE(reader.ReadFile("no such file.dxf", sink, {}));
    // A missing file gets its own message, so the user is not told that it is a folder or a
    // device.
    EXPECT_EQ(reader.GetReason(), L"The file cannot be opened.");
}

TEST(dxfReader, EllipseWithinTheDeviation)
{
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadFile(Fixture("curves.dxf"), sink, {}));
    ASSERT_GE(sink.polylines.size(), 2u);
    const auto& e = sink.polylines[0];  // full ellipse: major (10, 0), ratio 0.5
    // Exact equality, as the closing point has to repeat the first one.
    EXPECT_EQ(e.front().x, e.back().x);
    EXPECT_EQ(e.front().y, e.back().y);
    for (std::size_t i = 0; i < e.size(); ++i) {
        // The vertices lie on the ellipse itself; only the chords between them may leave it.
        EXPECT_NEAR(e[i].x * e[i].x / 100 + e[i].y * e[i].y / 25, 1.0, 1e-9);
        if (i == 0) continue;
        // The arc of the ellipse between two vertices stays within 0.001 of the chord.
        double t0 = std::atan2(e[i - 1].y / 5, e[i - 1].x / 10), t1 = std::atan2(e[i].y / 5, e[i].x / 10);
        // The angles come from atan2 and jump from pi to -pi on the negative X axis. Adding a full
        // turn keeps t1 ahead of t0, so the samples run along the short piece between the two
        // vertices.
        if (t1 < t0) t1 += 2 * M_PI;
        // Seven points inside the piece; k = 0 and k = 8 would be the vertices themselves.
        for (int k = 1; k < 8; ++k) {
            double t = t0 + (t1 - t0) * k / 8;
            double px = 10 * std::cos(t), py = 5 * std::sin(t);
            double dx = e[i].x - e[i - 1].x, dy = e[i].y - e[i - 1].y;
            // The cross product of the chord with the vector to the sample, divided by the chord's
            // length, is the sample's distance from the chord's line.
            double d = std::fabs((px - e[i - 1].x) * dy - (py - e[i - 1].y) * dx) / std::hypot(dx, dy);
            EXPECT_LT(d, 0.001);
        }
    }
    // The fit-point spline passes through its fit points.
    const auto& s = sink.polylines[1];
    for (auto [fx, fy] : {std::pair{0.0, 0.0}, {10.0, 10.0}, {20.0, 0.0}, {30.0, 10.0}}) {
        bool hit = false;
        // The tolerance of 1e-9 is far below the permitted deviation, so a fit point must be a
        // vertex of the result and not just lie near a chord.
        for (const auto& q : s) hit = hit || (std::fabs(q.x - fx) < 1e-9 && std::fabs(q.y - fy) < 1e-9);
        EXPECT_TRUE(hit) << fx << "," << fy;
    }
}

TEST(dxfReader, OldStylePolylinesComeInWithBulgesPlaneAndElevation)
{
    // The closed square (0,0) (10,0) (10,10) (0,10) with bulges 0.5 and -0.25, drawn in the
    // plane and with its normal along -z, which mirrors it about the Y axis.
    for (auto [name, sign] : {std::pair{"r12_square.dxf", 1.0}, {"r12_square_below.dxf", -1.0}}) {
        SCOPED_TRACE(name);
        dxfReader reader;
        Recorder sink;
        ASSERT_TRUE(reader.ReadFile(Fixture(name), sink, {}));
        ASSERT_EQ(sink.plines.size(), 1u);
        // The polylines must keep their bulges, so nothing may come through the flattened route.
        EXPECT_TRUE(sink.polylines.empty());
        EXPECT_TRUE(sink.plineClosedAndElevation[0].first);
        const auto& v = sink.plines[0];
        // Closing is told by the flag, not by repeating the first vertex, so the square has four
        // vertices and not five.
        ASSERT_EQ(v.size(), 4u);
        // Bulge i belongs to the side that starts at vertex i: 0.5 on the bottom side and -0.25 on
        // the top one.
        const double x[] = {0, 10, 10, 0}, y[] = {0, 0, 10, 10}, bulge[] = {0.5, 0, -0.25, 0};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(v[i].x, sign * x[i]) << i;
            EXPECT_DOUBLE_EQ(v[i].y, y[i]) << i;
            // Mirroring swaps left and right turns, so the bulges change sign together with x.
            EXPECT_DOUBLE_EQ(v[i].bulge, sign * bulge[i]) << i;
        }
    }

    // An open polyline at elevation 3, then a flat 3D polyline, closed.
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadFile(Fixture("r12_mixed.dxf"), sink, {}));
    ASSERT_EQ(sink.plines.size(), 1u);
    EXPECT_EQ(sink.plines[0].size(), 3u);
    // An open polyline, with the elevation passed on separately and not folded into the vertices.
    EXPECT_EQ(sink.plineClosedAndElevation[0], std::make_pair(false, 3.0));
    ASSERT_EQ(sink.polylines.size(), 1u);
    // This route has no closed flag, so closing shows up as a repeated first point: three corners
    // make four points.
    ASSERT_EQ(sink.polylines[0].size(), 4u);
    EXPECT_EQ(sink.polylines[0].front().x, sink.polylines[0].back().x);
    EXPECT_EQ(sink.polylines[0][1].x, 30.0);
}

TEST(dxfReader, OldStylePolylineEndsAtSeqendOrTheNextEntity)
{
    // The header alone, without vertices or an end marker; group 66 announces that vertices
    // follow.
    const std::string head = "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n70\n0\n";
    // Places a vertex on the X axis with the given flags in group 70.
    auto vertex = [](int x, int flags) {
        return Cat({"0\nVERTEX\n8\n0\n10\n", std::to_string(x), "\n20\n0\n30\n0\n70\n", std::to_string(flags), "\n"});
    };
    struct Case {
        const char* what;
        std::string entities;
        std::size_t vertices;
        std::size_t lines;
    };
    // In the second case no end marker exists: the following line ends the polyline and must still
    // be read as an entity itself. In the third, the vertices flagged 16 are control points of the
    // spline frame and are left out, while those flagged 8 lie on the curve and stay, so two of
    // the four remain.
    const Case cases[] = {
        {"sequence end", head + vertex(0, 0) + vertex(5, 0) + "0\nSEQEND\n8\n0\n" + kLine, 2, 1},
        {"next entity", head + vertex(0, 0) + vertex(5, 0) + vertex(7, 0) + kLine, 3, 1},
        {"spline frame left out", head + vertex(0, 16) + vertex(1, 8) + vertex(2, 8) + vertex(9, 16) + "0\nSEQEND\n", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dxfReader reader;
        Recorder sink;
        ASSERT_TRUE(reader.ReadBuffer(Drawing("", c.entities), sink, {}));
        ASSERT_EQ(sink.plines.size(), 1u);
        EXPECT_EQ(sink.plines[0].size(), c.vertices);
        EXPECT_EQ(sink.polylines.size(), c.lines);
    }
}

// The cubic spline through points with chord-length parameters, worked out here as one dense
// system of four coefficients per piece and coordinate: through the points, first and second
// derivatives equal where pieces meet, and at each end the unit tangent or no curvature.
std::vector<gePoint3> ReferenceCubic(const std::vector<gePoint3>& q, const gePoint3* t0, const gePoint3* t1,
                                     int samplesPerPiece)
{
    // Four points give n = 3 pieces and 12 unknowns. The equations match: 6 for the piece ends, 4
    // for the two inner joints and 2 for the outer ends.
    const int n = static_cast<int>(q.size()) - 1, size = 4 * n;
    std::vector<double> h(static_cast<std::size_t>(n));
    // The chord length is the parameter range of a piece. Neighbouring points must differ, because
    // a length of zero makes two rows of the system alike and leaves it without a unique solution.
    for (int i = 0; i < n; ++i) h[i] = std::hypot(q[i + 1].x - q[i].x, q[i + 1].y - q[i].y);
    // Coefficients for x and y, four per piece with the constant term first; z is not solved for
    // and stays 0 in the samples.
    std::array<std::vector<double>, 2> coef;
    for (int axis = 0; axis < 2; ++axis) {
        // An augmented matrix: the extra last column holds the right-hand side and starts at zero.
        std::vector<std::vector<double>> m(size, std::vector<double>(size + 1, 0.0));
        int row = 0;
        auto value = [&](int piece, double u, double rhs) {  // S_piece(u) = rhs
            // At u = 0 this relies on std::pow(0, 0) being 1, which keeps the constant term in the
            // row.
            for (int k = 0; k < 4; ++k) m[row][4 * piece + k] = std::pow(u, k);
            m[row++][size] = rhs;
        };
        // Adds the first derivative to a row without moving on, so two pieces can share one
        // equation. The sign lets the second be subtracted.
        auto slope = [&](int piece, double u, double sign, std::vector<double>& r) {
            for (int k = 1; k < 4; ++k) r[4 * piece + k] += sign * k * std::pow(u, k - 1);
        };
        // The same for the second derivative, to which only the square and cubic terms contribute.
        auto bend = [&](int piece, double u, double sign, std::vector<double>& r) {
            for (int k = 2; k < 4; ++k) r[4 * piece + k] += sign * k * (k - 1) * std::pow(u, k - 2);
        };
        for (int i = 0; i < n; ++i) {
            value(i, 0, q[i][axis]);
            value(i, h[i], q[i + 1][axis]);
        }
        for (int i = 1; i < n; ++i) {
            // States that the slope at the end of one piece minus the slope at the start of the
            // next is zero. The right-hand side is already zero, so the row is complete once both
            // parts are in, and only then does row advance.
            slope(i - 1, h[i - 1], 1, m[row]), slope(i, 0, -1, m[row]), ++row;
            bend(i - 1, h[i - 1], 1, m[row]), bend(i, 0, -1, m[row]), ++row;
        }
        // Only the tangent's direction counts: (1, 1) becomes about 0.7071 on either axis.
        auto unit = [&](const gePoint3* t) { return (*t)[axis] / std::hypot(t->x, t->y); };
        // A null tangent means zero curvature at the start; its right-hand side is the zero
        // already in place.
        if (t0) slope(0, 0, 1, m[row]), m[row++][size] = unit(t0);
        else bend(0, 0, 1, m[row++]);
        // The same choice for the far end, taken at the end of the last piece.
        if (t1) slope(n - 1, h[n - 1], 1, m[row]), m[row++][size] = unit(t1);
        else bend(n - 1, h[n - 1], 1, m[row++]);
        for (int col = 0; col < size; ++col) {  // Gaussian elimination with partial pivoting
            // Swapping rows is necessary, not just more accurate: row 2, for example, states the
            // start value of the second piece and has its only entry in column 4, so its diagonal
            // is zero.
            int pivot = col;
            for (int r = col + 1; r < size; ++r)
                if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
            std::swap(m[col], m[pivot]);
            // Clears the column above the pivot as well as below it, which is why no back
            // substitution follows.
            for (int r = 0; r < size; ++r) {
                if (r == col) continue;
                const double f = m[r][col] / m[col][col];
                // Starts at col because the pivot row is already zero further left. The factor was
                // taken before the loop, since the first step overwrites the value it came from.
                for (int k = col; k <= size; ++k) m[r][k] -= f * m[col][k];
            }
        }
        // Only the diagonal is left, so one division per unknown gives the coefficient.
        for (int r = 0; r < size; ++r) coef[axis].push_back(m[r][size] / m[r][r]);
    }
    std::vector<gePoint3> samples;
    // Both ends of a piece are sampled, so an inner joint appears twice in a row.
    // DistanceToPolyline copes with the zero-length step this creates.
    for (int i = 0; i < n; ++i)
        for (int s = 0; s <= samplesPerPiece; ++s) {
            // The parameter starts again at 0 in each piece, matching the way the equations were
            // set up.
            const double u = h[i] * s / samplesPerPiece;
            gePoint3 p(0, 0, 0);
            for (int axis = 0; axis < 2; ++axis)
                for (int k = 0; k < 4; ++k) p[axis] += coef[axis][4 * i + k] * std::pow(u, k);
            samples.push_back(p);
        }
    return samples;
}

// Measures in the XY plane only, and returns the largest double when the line has fewer than two
// points.
double DistanceToPolyline(const gePoint3& p, const std::vector<gePoint3>& line)
{
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
        const double len2 = dx * dx + dy * dy;
        // How far along the segment the foot of the perpendicular lies, 0 at its start and 1 at
        // its end. Repeated points have no direction, so the start is taken and a division by zero
        // avoided.
        double f = len2 > 0 ? ((p.x - line[i - 1].x) * dx + (p.y - line[i - 1].y) * dy) / len2 : 0.0;
        // Beyond either end the nearest point is the end itself, not a point on the extended line.
        f = std::clamp(f, 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - line[i - 1].x - f * dx, p.y - line[i - 1].y - f * dy));
    }
    return best;
}

TEST(dxfReader, FitPointSplineIsTheInterpolatingCubicWithinTheDeviation)
{
    const std::vector<gePoint3> fit{{0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, 10, 0}};
    // Given for both ends; the reference scales it to unit length.
    const gePoint3 tangent(1, 1, 0);
    for (auto [name, withTangents] : {std::pair{"fit_tangents.dxf", true}}) {
        SCOPED_TRACE(name);
        dxfReader reader;
        Recorder sink;
        ASSERT_TRUE(reader.ReadFile(Fixture(name), sink, {}));
        ASSERT_EQ(sink.polylines.size(), 1u);
        const auto& got = sink.polylines[0];
        // The chord between neighbouring fit points is about 14.14 long, so 4000 samples a piece
        // lie roughly 0.0035 apart, and the reference's own chords add practically nothing to the
        // error.
        const auto curve = ReferenceCubic(fit, withTangents ? &tangent : nullptr, withTangents ? &tangent : nullptr, 4000);
        EXPECT_NEAR(got.front().x, 0, 1e-9);
        EXPECT_NEAR(got.back().x, 30, 1e-9);
        EXPECT_NEAR(got.back().y, 10, 1e-9);
        // Both ways: no imported point off the curve, no stretch of the curve off the chords.
        const double allowed = dxfReadOptions{}.deviation + 1e-6;
        double worst = 0;
        for (const auto& p : got) worst = std::max(worst, DistanceToPolyline(p, curve));
        // Without this second pass, a result that skipped part of the curve would pass as long as
        // its points lay on it.
        for (const auto& p : curve) worst = std::max(worst, DistanceToPolyline(p, got));
        EXPECT_LT(worst, allowed);
    }
}

// Splines stored as fit points alone lie where ezdxf, following the CAD programs, puts them: its
// own curve of each is written beside the drawing by the fixture script.
TEST(dxfReader, FitPointSplinesWithoutTangentsLieWhereCadProgramsDrawThem)
{
    // Starts with one empty curve for the first points to go into.
    std::vector<std::vector<gePoint3>> expected(1);
    std::ifstream points(Fixture("fit_cad.points"));
    for (std::string line; std::getline(points, line);) {
        // A blank line ends a curve and opens the next.
        if (line.empty()) {
            expected.emplace_back();
            continue;
        }
        std::istringstream in(line);
        gePoint3 p;
        in >> p.x >> p.y >> p.z;
        expected.back().push_back(p);
    }
    // The blank line after the last curve opened one more, which stays empty. The file must
    // therefore end with a blank line, or the last curve would be lost here.
    expected.pop_back();
    ASSERT_EQ(expected.size(), 4u);
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadFile(Fixture("fit_cad.dxf"), sink, {}));
    // Curves are paired by position, so the drawing and the points file must list the splines in
    // the same order.
    ASSERT_EQ(sink.polylines.size(), expected.size());
    const double allowed = dxfReadOptions{}.deviation + 1e-4;  // ezdxf's own flattening is finer
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("spline " + std::to_string(i));
        const auto& got = sink.polylines[i];
        double worst = 0;
        for (const auto& p : got) worst = std::max(worst, DistanceToPolyline(p, expected[i]));
        for (const auto& p : expected[i]) worst = std::max(worst, DistanceToPolyline(p, got));
        EXPECT_LT(worst, allowed);
    }
}

TEST(dxfReader, DrawingUnitsAreScaledIntoTheJobsUnits)
{
    // A plate 4 by 2 inches with a hole of radius 0.5 inch, written in inches and in millimetres.
    struct Case {
        const char* file;
        bool metric;
        double scale;
    };
    // Both files go into both kinds of job, so two reads need scaling and two must leave the
    // numbers alone.
    for (const Case& c : {Case{"plate_in.dxf", true, 25.4}, Case{"plate_in.dxf", false, 1.0},
                          Case{"plate_mm.dxf", true, 1.0}, Case{"plate_mm.dxf", false, 1 / 25.4}}) {
        SCOPED_TRACE(std::string(c.file) + (c.metric ? " into mm" : " into inches"));
        dxfReadOptions options;
        options.metric = c.metric;
        dxfReader reader;
        Recorder sink;
        ASSERT_TRUE(reader.ReadFile(Fixture(c.file), sink, options));
        EXPECT_NEAR(reader.GetUnitScale(), c.scale, 1e-12);
        const double unit = c.metric ? 25.4 : 1.0;  // one inch in the job's units
        ASSERT_EQ(sink.plines.size(), 1u);
        // Vertex 2 is the corner opposite the origin, so it carries the full width and height of
        // the plate.
        EXPECT_NEAR(sink.plines[0][2].x, 4 * unit, 1e-9);
        EXPECT_NEAR(sink.plines[0][2].y, 2 * unit, 1e-9);
        ASSERT_EQ(sink.circles.size(), 1u);
        EXPECT_NEAR(sink.circles[0].first.x, unit, 1e-9);
        // Radii have to be scaled along with the points: 0.5 inch is 12.7 in a metric job.
        EXPECT_NEAR(sink.circles[0].second, 0.5 * unit, 1e-9);
    }
    // Unitless or silent drawings are taken in the job's units.
    for (const std::string header : {"", "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n0\n0\nENDSEC\n"}) {
        dxfReadOptions options;
        // An inch job on purpose, so that taking millimetres for granted would show as a scale
        // other than 1.
        options.metric = false;
        dxfReader reader;
        Recorder sink;
        ASSERT_TRUE(reader.ReadBuffer(header + Drawing("", kLine), sink, options));
        EXPECT_EQ(reader.GetUnitScale(), 1.0);
        EXPECT_EQ(sink.polylines[0][1].x, 10.0);
    }
}

TEST(dxfReader, GeometryBeyondTheJobsRangeIsRefusedLikeADamagedEntity)
{
    // A sound entity placed after the bad one, to show what a lenient read keeps.
    const std::string circle = "0\nCIRCLE\n8\n0\n10\n5\n20\n5\n30\n0\n40\n1\n";
    struct Case {
        const char* what;
        std::string blocks, entities;
    };
    // The value out of range is not always a coordinate. In the bulge case both points are close
    // to the origin, but a bulge of 1e12 over a chord of 1 means a radius of about 2.5e11. In the
    // insert case the stored line is small and only leaves the range once it is scaled.
    const Case cases[] = {
        {"far line", "", "0\nLINE\n8\n0\n10\n1e300\n20\n0\n11\n1\n21\n1\n"},
        {"huge circle", "", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1e300\n"},
        {"huge bulge", "", "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n42\n1e12\n10\n1\n20\n0\n"},
        {"insert scaled up", Block("L", kLine), Insert("L", 0, 0, 1e300, 0, 1e300)},
        {"far spline", "", "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n0\n73\n0\n74\n3\n11\n0\n21\n0\n11\n1e300\n21\n0\n11\n2\n21\n0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = Drawing(c.blocks, c.entities + circle);
        dxfReader plain;
        Recorder sink;
        EXPECT_FALSE(plain.ReadBuffer(text, sink, {}));
        EXPECT_NE(plain.GetReason().find(L"beyond the range a job can hold"), std::wstring::npos);
        // The caller may therefore offer a lenient read, which the second half of the loop carries
        // out.
        EXPECT_FALSE(plain.IsBeyondRecovery());

        dxfReadOptions lenient;
        lenient.recover = true;
        dxfReader reader;
        Recorder kept;
        ASSERT_TRUE(reader.ReadBuffer(text, kept, lenient));
        // A refused entity must leave no partial geometry behind.
        EXPECT_TRUE(kept.polylines.empty());
        EXPECT_TRUE(kept.plines.empty());
        ASSERT_EQ(kept.circles.size(), 1u);  // the rest of the drawing comes in
        ASSERT_EQ(reader.GetAuditReports().size(), 1u);
        EXPECT_EQ(reader.GetAuditReports()[0].defaultValue, L"entity dropped");
    }
    // An arc of a huge circle may still lie close to the origin.
    dxfReader reader;
    Recorder sink;
    // The centre is a thousand million units below the origin, but the arc covers only 0.0000001
    // degrees either side of its top, about 1.75 units each way. The range must be judged by the
    // arc that is drawn, not by its centre or radius.
    ASSERT_TRUE(reader.ReadBuffer(
        Drawing("", "0\nARC\n8\n0\n10\n0\n20\n-1e9\n30\n0\n40\n1e9\n50\n89.9999999\n51\n90.0000001\n"), sink, {}));
    EXPECT_EQ(sink.arcs.size(), 1u);
}

TEST(dxfReader, EmptyFileIsCalledEmptyAndIsBeyondRecovery)
{
    // Text made only of blanks and line breaks counts as empty too.
    for (const char* text : {"", " \r\n\n"}) {
        dxfReader reader;
        Recorder sink;
        EXPECT_FALSE(reader.ReadBuffer(text, sink, {}));
        EXPECT_EQ(reader.GetReason(), L"The file is empty.");
        // Unlike a damaged entity, this leaves a lenient read nothing to save.
        EXPECT_TRUE(reader.IsBeyondRecovery());
    }
}

TEST(dxfReader, FoundAndLeftOutAreTalliedWithBlockContentPerReference)
{
    const std::string text = "0\nPOINT\n8\n0\n10\n0\n20\n0\n";
    // An array of 2 columns and 3 rows, 20 apart, so the block is placed six times by a single
    // entity.
    const std::string minsert = "0\nMINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n30\n0\n70\n2\n71\n3\n44\n20\n45\n20\n";
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadBuffer(Drawing(Block("B", kLine + text), Insert("B", 0, 0) + minsert + text), sink, {}));
    EXPECT_EQ(sink.polylines.size(), 7u);  // one line from the insert, six from the 2 x 3 array
    // Found counts the entities section as it is written: the array is entered as an INSERT, and
    // what is inside the block is not counted.
    EXPECT_EQ(reader.GetFound(), (std::map<std::string, std::size_t>{{"INSERT", 2}, {"POINT", 1}}));
    // Left out counts per placement: one point in the drawing itself, one through the insert and
    // six through the array make eight.
    EXPECT_EQ(reader.GetLeftOut(), (std::map<std::string, std::size_t>{{"POINT", 8}}));

    // The same reader again, so the tallies have to start afresh with each read and not add to the
    // earlier ones.
    ASSERT_TRUE(reader.ReadFile(Fixture("hatch_only.dxf"), sink, {}));
    EXPECT_EQ(reader.GetFound(), (std::map<std::string, std::size_t>{{"HATCH", 1}}));
    EXPECT_EQ(reader.GetLeftOut(), reader.GetFound());
}

TEST(dxfReader, PaperSpaceEntitiesAreLeftOut)
{
    // Group 67 with value 1 puts this line in paper space. It ends at x = 5, so it cannot be
    // mistaken for the other line.
    std::string paper = "0\nLINE\n8\n0\n67\n1\n10\n0\n20\n0\n11\n5\n21\n5\n";
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadBuffer(Drawing("", paper + kLine), sink, {}));
    ASSERT_EQ(sink.polylines.size(), 1u);
    // The surviving line ends at 10, so it is the one from model space.
    EXPECT_EQ(sink.polylines[0][1].x, 10.0);
}

}  // namespace

TEST(dxfReader, NumbersReadAsTheCLibraryReadsThem)
{
    // Plain decimals either side of what a double holds exactly, and the forms only the library
    // reads: each must come out as the very double strtod gives (a decimal comma read as a point).
    const char* const texts[] = {"1567.123456789012", "0.1",   "2.675",  "5.",      ".5",  "-.5",
                                 "+2.25",             "3,25",  "1e3",    "7",     "-480000", "0.0000000000000000000001",
                                 "0.9007199254740992", "0.9007199254740993", "9007.199254740993", "1.234567890123456789",
                                 "1.00000000000000000000001", "000000000000000000012.5"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string c(text);
        // strtod would stop at the comma, so the expected value is taken from a copy with a point,
        // while the drawing keeps the comma.
        std::replace(c.begin(), c.end(), ',', '.');
        const double expected = std::strtod(c.c_str(), nullptr);
        // The number becomes the centre's x. The drawing names no unit, so no scale factor other
        // than 1 can alter its last bits.
        const std::string dxf = Drawing("", Cat({"0\nCIRCLE\n8\n0\n10\n", text, "\n20\n0\n30\n0\n40\n1\n"}));
        Recorder sink;
        dxfReader reader;
        ASSERT_TRUE(reader.ReadBuffer(dxf, sink, {}));
        ASSERT_EQ(sink.circles.size(), 1u);
        const double x = sink.circles[0].first.x;
        // Compares the bytes, so a result that is off by a single last bit fails, as would a zero
        // with the wrong sign.
        EXPECT_EQ(std::memcmp(&x, &expected, sizeof x), 0) << x << " against " << expected;
    }
}

}  // namespace dxfReader_test
