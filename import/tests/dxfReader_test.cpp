#include "import/dxfReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string_view>
#include <cstdlib>
#include <string>

namespace {

// Records the primitives as text lines, and keeps the polyline points.
struct Recorder : dxfGeometrySink {
    std::vector<std::string> calls;
    std::vector<std::pair<std::wstring, uint32_t>> layers;
    std::vector<std::vector<gePoint3>> polylines;
    std::vector<std::vector<dxfVertex>> plines;
    std::vector<std::pair<gePoint3, double>> circles;
    struct Arc { gePoint3 c; double r; gePoint3 v; double sweep; };
    std::vector<Arc> arcs;
    std::wstring layer;
    std::vector<std::wstring> polylineLayers;

    void AddLayer(const std::wstring& n, uint32_t c) override { layers.emplace_back(n, c); }
    void SetCurrentLayer(const std::wstring& n) override { layer = n; }
    void PlineProc(const std::vector<dxfVertex>& v, bool, const gePoint3&, double) override { plines.push_back(v); }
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

std::string Data(const char* name) { return std::string(std::getenv("ZENTU_TEST_DATA")) + "/" + name; }

// Joins the pieces of a hand-written drawing.
std::string Cat(std::initializer_list<std::string_view> parts)
{
    std::string r;
    for (auto p : parts) r.append(p);
    return r;
}

std::string Drawing(const std::string& blocks, const std::string& entities)
{
    return Cat({"0\nSECTION\n2\nBLOCKS\n", blocks, "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", entities,
                "0\nENDSEC\n0\nEOF\n"});
}

std::string Block(const std::string& name, const std::string& body)
{
    return Cat({"0\nBLOCK\n8\n0\n2\n", name, "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n", name, "\n", body,
                "0\nENDBLK\n8\n0\n"});
}

std::string Insert(const std::string& name, double x, double y, double sx = 1, double rot = 0, double sy = 1)
{
    return Cat({"0\nINSERT\n8\n0\n2\n", name, "\n10\n", std::to_string(x), "\n20\n", std::to_string(y),
                "\n30\n0\n41\n", std::to_string(sx), "\n42\n", std::to_string(sy), "\n43\n1\n50\n", std::to_string(rot), "\n"});
}

const std::string kLine = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n";

TEST(dxfReader, DwgIsRefusedAtOnce)
{
    dxfReader reader;
    Recorder sink;
    EXPECT_FALSE(reader.ReadBuffer("AC1015\0\0\0garbage", sink, {}));
    EXPECT_EQ(reader.GetReason(), L"DWG drawings cannot be read; save the drawing as DXF and import that.");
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
    EXPECT_NEAR(p[0].x, 95, 1e-9);
    EXPECT_NEAR(p[0].y, 100, 1e-9);
    EXPECT_NEAR(p[1].x, 95, 1e-9);
    EXPECT_NEAR(p[1].y, 110, 1e-9);
}

TEST(dxfReader, MirroredArcRunsTheOtherWay)
{
    std::string arc = "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n50\n0\n51\n90\n";
    std::string circle = "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n5\n";
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadBuffer(Drawing(Block("Q", arc) + Block("C", circle), Insert("Q", 0, 0, -1) + Insert("C", 50, 50, 2, 0, 2) +
                                                                                   "0\nINSERT\n8\n0\n2\nC\n10\n0\n20\n0\n30\n0\n41\n2\n42\n1\n"),
                                  sink, {}));
    ASSERT_EQ(sink.arcs.size(), 1u);
    EXPECT_NEAR(sink.arcs[0].v.x, -1, 1e-12);
    EXPECT_NEAR(sink.arcs[0].sweep, -M_PI / 2, 1e-12);
    ASSERT_EQ(sink.circles.size(), 1u);
    EXPECT_NEAR(sink.circles[0].first.x, 50, 1e-12);
    EXPECT_NEAR(sink.circles[0].second, 10, 1e-12);
    // Unequal scales turn the circle into a closed tessellated ellipse.
    ASSERT_EQ(sink.polylines.size(), 1u);
    const auto& e = sink.polylines[0];
    EXPECT_EQ(e.front().x, e.back().x);
    for (const auto& q : e) EXPECT_NEAR(q.x * q.x / 100 + q.y * q.y / 25, 1.0, 1e-9);
}

TEST(dxfReader, DamagedDrawingsFailAsAWhole)
{
    struct Case {
        const char* what;
        std::string text;
        const wchar_t* reason;
    };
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
        EXPECT_NE(reader.GetReason().find(c.reason), std::wstring::npos) << c.what;
    }
}

TEST(dxfReader, NestingDeeperThan32Fails)
{
    std::string blocks = Block("L0", kLine);
    for (int i = 1; i <= 33; ++i)
        blocks += Block(Cat({"L", std::to_string(i)}), Insert(Cat({"L", std::to_string(i - 1)}), 0, 0));
    dxfReader reader;
    Recorder sink;
    EXPECT_TRUE(reader.ReadBuffer(Drawing(blocks, Insert("L31", 0, 0)), sink, {}));
    EXPECT_FALSE(reader.ReadBuffer(Drawing(blocks, Insert("L33", 0, 0)), sink, {}));
    EXPECT_NE(reader.GetReason().find(L"nested deeper"), std::wstring::npos);
}

TEST(dxfReader, PrimitiveLimit)
{
    std::string blocks = Block("X", kLine + kLine + kLine);
    dxfReadOptions options;
    options.maxPrimitives = 5;
    dxfReader reader;
    Recorder sink;
    EXPECT_FALSE(reader.ReadBuffer(Drawing(blocks, Insert("X", 0, 0) + Insert("X", 0, 0)), sink, options));
    EXPECT_NE(reader.GetReason().find(L"more than 5"), std::wstring::npos);
}

TEST(dxfReader, RecoverKeepsWholeEntitiesBeforeTheCut)
{
    std::string full = Drawing("", kLine + kLine + "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n5\n");
    std::string cut = full.substr(0, full.find("40\n5"));
    dxfReadOptions options;
    options.recover = true;
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadBuffer(cut, sink, options));
    EXPECT_EQ(sink.polylines.size(), 2u);
    EXPECT_TRUE(sink.circles.empty());
    ASSERT_EQ(reader.GetAuditReports().size(), 1u);
    EXPECT_TRUE(reader.GetAuditReports()[0].isError);
    EXPECT_EQ(reader.GetAuditReports()[0].value, L"CIRCLE");
}

TEST(dxfReader, RecoverDropsBadEntitiesAndMendsCounts)
{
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
    EXPECT_EQ(sink.plines[0].size(), 2u);
    EXPECT_EQ(reader.GetAuditReports().size(), 3u);
}

TEST(dxfReader, LayersAndColoursFromTheTable)
{
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadFile(Data("layers.dxf"), sink, {}));
    std::map<std::wstring, uint32_t> got(sink.layers.begin(), sink.layers.end());
    EXPECT_EQ(got[L"WHITE"], 0u);
    EXPECT_EQ(got[L"RED"], 255u);
    EXPECT_EQ(got[L"NEARWHITE"], 16711679u);
    EXPECT_EQ(dxfReader::AciToRgb(1), 255u);
}

TEST(dxfReader, EllipseWithinTheDeviation)
{
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadFile(Data("curves.dxf"), sink, {}));
    ASSERT_GE(sink.polylines.size(), 2u);
    const auto& e = sink.polylines[0];  // full ellipse: major (10, 0), ratio 0.5
    EXPECT_EQ(e.front().x, e.back().x);
    EXPECT_EQ(e.front().y, e.back().y);
    for (std::size_t i = 0; i < e.size(); ++i) {
        EXPECT_NEAR(e[i].x * e[i].x / 100 + e[i].y * e[i].y / 25, 1.0, 1e-9);
        if (i == 0) continue;
        // The arc of the ellipse between two vertices stays within 0.001 of the chord.
        double t0 = std::atan2(e[i - 1].y / 5, e[i - 1].x / 10), t1 = std::atan2(e[i].y / 5, e[i].x / 10);
        if (t1 < t0) t1 += 2 * M_PI;
        for (int k = 1; k < 8; ++k) {
            double t = t0 + (t1 - t0) * k / 8;
            double px = 10 * std::cos(t), py = 5 * std::sin(t);
            double dx = e[i].x - e[i - 1].x, dy = e[i].y - e[i - 1].y;
            double d = std::fabs((px - e[i - 1].x) * dy - (py - e[i - 1].y) * dx) / std::hypot(dx, dy);
            EXPECT_LT(d, 0.001);
        }
    }
    // The fit-point spline passes through its fit points.
    const auto& s = sink.polylines[1];
    for (auto [fx, fy] : {std::pair{0.0, 0.0}, {10.0, 10.0}, {20.0, 0.0}, {30.0, 10.0}}) {
        bool hit = false;
        for (const auto& q : s) hit = hit || (std::fabs(q.x - fx) < 1e-9 && std::fabs(q.y - fy) < 1e-9);
        EXPECT_TRUE(hit) << fx << "," << fy;
    }
}

TEST(dxfReader, PaperSpaceEntitiesAreLeftOut)
{
    std::string paper = "0\nLINE\n8\n0\n67\n1\n10\n0\n20\n0\n11\n5\n21\n5\n";
    dxfReader reader;
    Recorder sink;
    ASSERT_TRUE(reader.ReadBuffer(Drawing("", paper + kLine), sink, {}));
    ASSERT_EQ(sink.polylines.size(), 1u);
    EXPECT_EQ(sink.polylines[0][1].x, 10.0);
}

}  // namespace
