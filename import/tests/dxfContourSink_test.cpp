/*
 * Checks how drawing geometry becomes contours on named layers, first by calling the sink directly
 * and then by importing whole drawings. The sink tests fill a layer manager inside an inner scope
 * and look at it only after the sink is destroyed, since a chain still being joined may be pending
 * until then. The import tests read fixture files or text built in place and inspect the layer
 * manager that the import holds.
 */
#include "import/dxfContourSink.h"
#include "import/dxfImport.h"

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace dxfContourSink_test {

namespace {

// Goes layer by layer in stored order, so the tests can tell contours apart by index. An object of
// another kind would appear as a null entry and still count in the size.
std::vector<vcCadContour*> Contours(vcCadLayerManager& layers)
{
    std::vector<vcCadContour*> out;
    for (vcCadLayer* layer : layers.GetLayers())
        for (vcCadObject* object : layer->GetObjects()) out.push_back(dynamic_cast<vcCadContour*>(object));
    return out;
}

// The fallback of -999 lies far from the elevations tested, so a missing parameter cannot pass for
// one.
double DxfZ(vcCadContour* c) { return c->GetParameterDouble(L"DXF_Z", -999.0); }

TEST(dxfContourSink, PiecesChainWhenTheirEndsMeetWithinJoinDistance)
{
    // The limit is exclusive: ends 0.0009 apart join into one contour, ends 0.001 apart stay two.
    for (auto [gap, expected] : {std::pair{0.0009, 1u}, {0.001, 2u}}) {
        vcCadLayerManager layers;
        {
            dxfContourSink sink(&layers, true);
            sink.PolylineOut({{-10, 0, 0}, {0, 0, 0}});
            sink.PolylineOut({{gap, 0, 0}, {20, 0, 0}});
        }
        EXPECT_EQ(Contours(layers).size(), expected) << gap;
        EXPECT_EQ(layers.GetLayer(0)->GetName(), L"DXF Data");
    }
}

TEST(dxfContourSink, LightWeightPolylines)
{
    vcCadLayerManager layers;
    {
        dxfContourSink sink(&layers, true);
        // Closed, last vertex on the first: no extra span, still closed.
        sink.PlineProc({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, true, {0, 0, 1}, 0);
        // Open at elevation 5.
        sink.PlineProc({{50, 0, 0}, {60, 0, 0}}, false, {0, 0, 1}, 5);
        sink.FlushContour();
        // Normal along -z mirrors x and the bulge.
        sink.PlineProc({{1, 0, 0.5}, {2, 0, 0}}, false, {0, 0, -1}, 0);
    }
    auto c = Contours(layers);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0]->GetSpanCount(), 3);
    EXPECT_TRUE(c[0]->IsClosed());
    EXPECT_EQ(DxfZ(c[1]), 5.0);
    // Both start at 1 so that the zeros below must come from GetZRange: the elevation of 5 is kept
    // in DXF_Z while the spans stay at z 0.
    double lo = 1, hi = 1;
    c[1]->GetContour()->GetZRange(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    vdContour* arc = c[2]->GetContour();
    ASSERT_EQ(arc->GetSpanCount(), 1);
    auto* span = dynamic_cast<vdArcSpan*>(arc->GetFirstSpan());
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(span->GetStart().x, -1.0);
    EXPECT_EQ(span->GetEnd().x, -2.0);
    EXPECT_DOUBLE_EQ(span->GetBulge(), -0.5);
}

TEST(dxfContourSink, ArcsAndCircles)
{
    vcCadLayerManager layers;
    {
        dxfContourSink sink(&layers, true);
        // Sweep 0 is a full circle.
        sink.ArcProc({0, 0, 0}, 2, {0, 0, 1}, {1, 0, 0}, 0.0);
        // A mirrored quarter arc from (-1, 0) to (0, 1).
        sink.ArcProc({10, 0, 0}, 1, {0, 0, 1}, {-1, 0, 0}, -M_PI / 2);
        sink.FlushContour();
        sink.CircleProc({50, 50, 3}, 10, {0, 0, 1});
    }
    auto c = Contours(layers);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0]->GetSpanCount(), 4);
    EXPECT_TRUE(c[0]->IsClosed());
    EXPECT_EQ(c[2]->GetSpanCount(), 4);
    EXPECT_EQ(DxfZ(c[2]), 3.0);
    auto* span = dynamic_cast<vdArcSpan*>(c[1]->GetContour()->GetFirstSpan());
    ASSERT_NE(span, nullptr);
    // The start is the centre plus radius times the start direction, 10 - 1 = 9. The bulge is
    // tan(sweep / 4), here tan(-pi / 8) = -0.41421356, negative because the arc runs clockwise.
    EXPECT_NEAR(span->GetStart().x, 9, 1e-12);
    EXPECT_NEAR(span->GetEnd().y, 1, 1e-12);
    EXPECT_NEAR(span->GetBulge(), -0.41421356, 1e-8);
}

TEST(dxfContourSink, LayersByNameIgnoringCase)
{
    vcCadLayerManager layers;
    {
        dxfContourSink sink(&layers, true);
        sink.AddLayer(L"0", 0);
        sink.AddLayer(L"NEARWHITE", 16711679);
        sink.SetCurrentLayer(L"nearwhite");
        sink.PolylineOut({{0, 0, 0}, {1, 0, 0}});
        // A name that was never added creates no layer and leaves the current one in place, so
        // this line too lands on NEARWHITE.
        sink.SetCurrentLayer(L"unknown");
        sink.PolylineOut({{5, 0, 0}, {6, 0, 0}});
    }
    ASSERT_EQ(layers.GetLayerCount(), 2);
    EXPECT_EQ(layers.GetLayer(0)->GetObjectCount(), 0);
    EXPECT_EQ(layers.GetLayer(1)->GetObjectCount(), 2);
}

std::string Fixture(const char* name) { return std::string(ZENTU_DXF_FIXTURES) + "/" + name; }

TEST(dxfImport, DrawingIntoLayers)
{
    dxfImport import;
    ASSERT_TRUE(import.ReadFile(Fixture("layers.dxf"), false, true));
    vcCadLayerManager* layers = import.GetLayerManager();
    ASSERT_NE(layers, nullptr);
    vcCadLayer* nearWhite = nullptr;
    for (vcCadLayer* l : layers->GetLayers())
        if (l->GetName() == L"NEARWHITE") nearWhite = l;
    ASSERT_NE(nearWhite, nullptr);
    EXPECT_EQ(nearWhite->GetColour(), 16711679u);
    EXPECT_EQ(nearWhite->GetObjectCount(), 1);
}

TEST(dxfImport, OldStyleClosedPolylineIsOneContourWithItsArcs)
{
    // The square of side 10 with bulge 0.5 on its first side and -0.25 on its third; below the
    // plane it is mirrored about the Y axis, which turns each arc the other way.
    for (auto [name, sign] : {std::pair{"r12_square.dxf", 1.0}, {"r12_square_below.dxf", -1.0}}) {
        SCOPED_TRACE(name);
        dxfImport import;
        ASSERT_TRUE(import.ReadFile(Fixture(name), false, true));
        auto c = Contours(*import.GetLayerManager());
        ASSERT_EQ(c.size(), 1u);
        vdContour* contour = c[0]->GetContour();
        EXPECT_TRUE(contour->IsClosed());
        std::vector<vdArcSpan*> arcs;
        for (vdSpan* span : contour->GetSpans())
            if (auto* arc = dynamic_cast<vdArcSpan*>(span)) arcs.push_back(arc);
        ASSERT_EQ(arcs.size(), 2u);
        struct Expected {
            double startX, bulge, radius;
        };
        // radius = chord (1 + b^2) / (4 |b|), sweep = 4 atan b
        const Expected expected[] = {{0, 0.5, 6.25}, {10, -0.25, 10.625}};
        // The first side gives 10 * 1.25 / 2 = 6.25 and the third 10 * 1.0625 / 1 = 10.625.
        // Mirroring flips the signs of start x and bulge, but radius and sweep stay positive.
        for (int i = 0; i < 2; ++i) {
            double radius = 0;
            const double sweep = arcs[i]->GetSweepAngle(&radius);
            EXPECT_NEAR(arcs[i]->GetStart().x, sign * expected[i].startX, 1e-9);
            EXPECT_NEAR(arcs[i]->GetBulge(), sign * expected[i].bulge, 1e-12);
            EXPECT_NEAR(radius, expected[i].radius, 1e-9);
            EXPECT_NEAR(sweep, 4 * std::atan(std::fabs(expected[i].bulge)), 1e-9);
        }
    }
}

TEST(dxfImport, FailedReadKeepsNothingAndRetryRecovers)
{
    std::string full = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n"
                       "0\nLINE\n8\n0\n10\n20\n20\n0\n11\n30\n21\n0\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n"
                       "0\nENDSEC\n0\nEOF\n";
    // Stops before the circle's radius, leaving two whole lines. They lie 10 apart, so they do not
    // join and the lenient read yields two contours.
    std::string cut = full.substr(0, full.find("40\n5"));
    dxfImport import;
    int asked = 0;
    // The comma expression counts the question and then answers no, so the read fails and leaves
    // no layer manager.
    EXPECT_FALSE(import.ReadBuffer(cut, false, true, [&](const std::wstring&) { return ++asked, false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(import.GetLayerManager(), nullptr);

    // The same object is used again, to show that a failed read does not get in the way of the
    // next. The flag still asks for a strict read; the callback's yes turns it lenient.
    ASSERT_TRUE(import.ReadBuffer(cut, false, true, [&](const std::wstring&) { return true; }));
    EXPECT_TRUE(import.WasRecoverRead());
    ASSERT_NE(import.GetLayerManager(), nullptr);
    EXPECT_EQ(Contours(*import.GetLayerManager()).size(), 2u);
    EXPECT_EQ(import.GetLayerManager()->GetLayer(0)->GetName(), L"DXF Data");
    EXPECT_EQ(import.GetAuditReports().size(), 1u);

    // A DWG and an empty file are refused without the question.
    for (const char* text : {"AC1015xxxx", ""}) {
        // This callback would agree, so the failure cannot come from its answer.
        asked = 0;
        EXPECT_FALSE(import.ReadBuffer(text, false, true, [&](const std::wstring&) { return ++asked, true; }));
        EXPECT_EQ(asked, 0) << text;
    }
}

}  // namespace

}  // namespace dxfContourSink_test
