/*
 * Checks polylines built point by point and markers drawn as small symbols with a label. The
 * polyline tests append points and then look at the spans of the resulting contour, its tolerance
 * and its stored form. The marker tests draw on a recording canvas and count or inspect the
 * recorded operations, because fill, label offset and pen colour show only there. Both kinds of
 * object are also stored, read back and refused when their own version is raised to 2.
 */
#include "drawing/vcCadPolyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadMarker.h"
#include "drawing/vcCadView.h"
#include "drawing/vcRecordingCanvas.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "platform/tests/ArchiveBytes.h"

using namespace archive_bytes;

TEST(vcCadPolyline, FirstPointStartsTheContourAndLaterOnesAppendSpans)
{
    vcCadPolyline polyline;
    EXPECT_EQ(polyline.GetContour(), nullptr);
    // The first point only gives the contour its start; a span needs a second one.
    ASSERT_TRUE(polyline.AppendPoint({1, 2}));
    EXPECT_TRUE(polyline.IsSinglePoint());
    EXPECT_EQ(polyline.GetContour()->GetId(), -1);

    ASSERT_TRUE(polyline.AppendPoint({5, 2}));
    ASSERT_EQ(polyline.GetSpanCount(), 1);
    const vdSpan* line = polyline.GetContour()->GetFirstSpan();
    EXPECT_EQ(line->GetKind(), vdKindLine);
    EXPECT_EQ(line->GetStartXY(), gePoint2(1, 2));
    EXPECT_EQ(line->GetEndXY(), gePoint2(5, 2));

    ASSERT_TRUE(polyline.AppendBezierPoint({5, 8}));
    const vdSpan* bezier = polyline.GetContour()->GetLastSpan();
    EXPECT_EQ(bezier->GetKind(), vdKindBezier);
    // The control points lie on the straight line between the ends, at 0.333 and 0.666 of the way.
    // From y = 2 to y = 8 that gives 3.998 and 5.996.
    EXPECT_NEAR(bezier->GetControlPoint(0).y, 2 + 0.333 * 6, 1e-12);
    EXPECT_NEAR(bezier->GetControlPoint(1).y, 2 + 0.666 * 6, 1e-12);
    EXPECT_EQ(polyline.GetBounds(), geBox2({1, 2}, {5, 8}));
}

TEST(vcCadPolyline, ArcPointWithBulgeOneMakesAHalfCircle)
{
    vcCadPolyline polyline;
    polyline.AppendPoint({0, 0});
    // The bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. With a
    // chord of 10 the radius is 5 and the length 5 times pi.
    ASSERT_TRUE(polyline.AppendArcPoint({10, 0}, 1.0));
    const vdContour* contour = polyline.GetContour();
    ASSERT_EQ(contour->GetSpanCount(), 1);
    const vdSpan* arc = contour->GetFirstSpan();
    EXPECT_EQ(arc->GetKind(), vdKindArc);
    EXPECT_EQ(polyline.GetEndPoint(), gePoint2(10, 0));
    // Counter-clockwise from (0, 0) to (10, 0): through (5, -5).
    const gePoint2 middle = arc->GetControlPoint(0);
    EXPECT_NEAR(middle.x, 5.0, 1e-9);
    EXPECT_NEAR(middle.y, -5.0, 1e-9);
    EXPECT_NEAR(arc->GetLength(1e-6), M_PI * 5, 1e-5);
}

TEST(vcCadPolyline, ToleranceFollowsTheJobUnits)
{
    // The material block is shared by the whole job, so the unit setting is saved here and put
    // back at the end; otherwise later tests would run with other units.
    mcMaterialBlock& block = GetJobMaterialBlock();
    const bool wasMetric = block.IsMetric();
    for (bool metric : {true, false}) {
        block.SetMetric(metric);
        // The tolerance is looked at right after the first point, so each unit setting gets a
        // fresh polyline.
        vcCadPolyline polyline;
        polyline.AppendPoint({0, 0});
        EXPECT_DOUBLE_EQ(polyline.GetContour()->GetTolerance(), metric ? 0.001 : 0.00004);
    }
    block.SetMetric(wasMetric);
}

TEST(vcCadPolyline, CloneAndStoredForm)
{
    vcCadPolyline polyline;
    // Without a contour there is nothing to copy, and Clone returns null.
    EXPECT_EQ(polyline.Clone(), nullptr);
    polyline.AppendPoint({0, 0});
    polyline.AppendPoint({3, 4});
    std::unique_ptr<vcCadObject> copy(polyline.Clone());
    ASSERT_TRUE(dynamic_cast<vcCadPolyline*>(copy.get()));

    Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&polyline); });
    // The polyline adds only its version after the data of its base class, so the last four bytes
    // are a 1.
    EXPECT_EQ(Bytes(stored.end() - 4, stored.end()), Le32(1));
    Load(stored, [&](CArchive& ar) {
        std::unique_ptr<vcCadObject> read(static_cast<vcCadObject*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject))));
        auto* back = dynamic_cast<vcCadPolyline*>(read.get());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetEndPoint(), gePoint2(3, 4));
    });
    // Numbers are stored low byte first, so changing this one byte turns version 1 into 2.
    stored[stored.size() - 4] = 2;  // the polyline's own version
    try {
        Load(stored, [&](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(vcCadObject)); });
        FAIL();
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"vcCadPolyline::Serialize - wrong version");
    }
}

TEST(vcCadMarker, UnsetMarkerDrawsNothingAndKeepsEmptyBounds)
{
    vcCadView view;
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    vcCadMarker marker;
    marker.SetLabel(L"A");
    const size_t before = canvas.ops.size();
    marker.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.ops.size(), before);
    EXPECT_TRUE(marker.GetBounds().IsEmpty());
    // Moving an unset marker must not turn the unset position into a real point.
    marker.Transform(geMatrix3::Translation({1, 1}));
    EXPECT_TRUE(marker.GetPosition().IsUnset());
    EXPECT_EQ(marker.Clone(), nullptr);
    // Even a tolerance of 100 units finds nothing, since there is no position to measure from.
    vCursorHitQuery query(&view, {0, 0}, 100.0, 3);
    EXPECT_FALSE(marker.HitTest(query));
}

TEST(vcCadMarker, SquareIsFilledOnlyWhenSelectedAndBoundsCoverTheLabel)
{
    vcCadView view;
    view.SetClientSize(200, 200);
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    vcCadMarker marker;
    marker.SetPosition({2, 3});
    marker.SetLabel(L"Home");
    marker.SetFilled(true);
    // Before the first drawing the size of the label on screen is not known, and the bounds are
    // just the position.
    EXPECT_EQ(marker.GetBounds(), geBox2({2, 3}, {2, 3}));

    // Counts only fills in colour 200, the fill colour of a marker that was given no other, so
    // that other fills on the canvas do not matter.
    auto fills = [&] {
        size_t n = 0;
        for (const auto& op : canvas.ops)
            n += op.kind == vcRecordingCanvas::Op::fill && op.colour == 200 ? 1 : 0;
        return n;
    };
    marker.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(fills(), 0u);
    ASSERT_EQ(canvas.Count(vcRecordingCanvas::Op::text), 1u);
    const vcPixel p = view.WorldToClient({2, 3});
    const auto text = std::find_if(canvas.ops.begin(), canvas.ops.end(),
                                   [](const auto& op) { return op.kind == vcRecordingCanvas::Op::text; });
    EXPECT_EQ(text->x, p.x + 2 + 3);
    EXPECT_EQ(text->y, p.y + 2 + 3);
    const geBox2 bounds = marker.GetBounds();
    EXPECT_TRUE(bounds.Contains(view.ClientToWorld(vcPixel{p.x - 3, p.y - 3})));
    // The label starts 5 pixels from the position. Its four characters are taken as 7 wide and 12
    // high, so the far corner is 33 pixels across and 17 down.
    EXPECT_TRUE(bounds.Contains(view.ClientToWorld(vcPixel{p.x + 5 + 4 * 7, p.y + 5 + 12})));

    canvas.Clear();
    // The filled setting was already on for the first drawing, which filled nothing; the selection
    // is what makes the difference.
    marker.SetSelected(true);
    marker.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(fills(), 1u);

    canvas.Clear();
    marker.SetStyle(vcCadMarker::cross);
    marker.SetSymbolColour(0x0000FF);
    // A pen unlike the symbol colour is chosen first, to show that drawing the cross puts the
    // earlier pen back.
    view.SelectPen(0x00FF00, false);
    marker.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.Count(vcRecordingCanvas::Op::lines), 2u);
    EXPECT_EQ(view.GetPenColour(), 0x00FF00u);
}

TEST(vcCadMarker, TransformAndStoredForm)
{
    vcCadMarker marker;
    marker.SetPosition({1, 1});
    marker.SetLabel(L"Zéro");
    marker.SetStyle(vcCadMarker::cross);
    marker.SetSize(9);
    marker.SetSymbolColour(0x010203);
    marker.SetFilled(true);
    marker.SetFillColour(0x040506);
    marker.Transform(geMatrix3::Translation({2, 3}));
    EXPECT_EQ(marker.GetPosition(), gePoint2(3, 4));

    const Bytes stored = Store([&](CArchive& ar) { marker.Serialize(ar); });
    // After the object part: version, x, y, label, style, size, colour, filled, fill colour.
    const Bytes own(stored.begin() + 66, stored.end());
    // The marker is serialized directly, without a class record, so its own part starts at byte
    // 66. The position is stored as the doubles 3.0 and 4.0. The label has the Unicode mark FF FE
    // FF, a length of 4 characters and two bytes for each.
    const Bytes expected = Cat({Le32(1), {0, 0, 0, 0, 0, 0, 8, 0x40}, {0, 0, 0, 0, 0, 0, 0x10, 0x40},
                                {0xFF, 0xFE, 0xFF, 4, 'Z', 0, 0xE9, 0, 'r', 0, 'o', 0}, Le32(1), Le32(9),
                                Le32(0x010203), {1}, Le32(0x040506)});
    EXPECT_EQ(own, expected);
    vcCadMarker read;
    Load(stored, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetPosition(), gePoint2(3, 4));
    EXPECT_EQ(read.GetLabel(), L"Zéro");
    EXPECT_EQ(read.GetStyle(), 1);
    EXPECT_EQ(read.GetSize(), 9);
    EXPECT_EQ(read.GetSymbolColour(), 0x010203u);
    EXPECT_TRUE(read.IsFilled());
    EXPECT_EQ(read.GetFillColour(), 0x040506u);

    Bytes newer = stored;
    // Byte 66 is the low byte of the marker's own version, which becomes 2 while the object part
    // stays valid.
    newer[66] = 2;
    vcCadMarker refused;
    EXPECT_THROW(Load(newer, [&](CArchive& ar) { refused.Serialize(ar); }), PersistError);
}
