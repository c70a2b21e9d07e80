#include "drawing/vcCadToolpathPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadView.h"
#include "drawing/vcKeptPicture.h"
#include "drawing/vcRecordingCanvas.h"
#include "drawing/vcSceneList.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"

namespace vcCadToolpathPreview_test {

using namespace archive_bytes;
using Op = vcRecordingCanvas::Op;

namespace {
constexpr uint32_t arrowPen = vcRGB(50, 50, 50);
constexpr uint32_t tabPen = vcRGB(150, 200, 150);

vdContourGroup* Paths(vdContour* contour)
{
    auto* group = new vdContourGroup(true);
    group->AddContour(contour);
    return group;
}

vdContour* Line(const gePoint2& a, const gePoint2& b)
{
    auto* c = new vdContour(0.001);
    c->AddLine(a, b);
    return c;
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        utCreateUuid(id);
        vcCadToolpathPreview::SetToolpathShownQuery([this](const UUID& asked) { return shown && asked == id; });
        view.SetCanvas(&canvas);
        view.SetClientSize(1200, 200);  // scale 10
        GetJobMaterialBlock().SetMetric(true);
    }
    void TearDown() override
    {
        vcCadToolpathPreview::SetSolidPreview(false);
        vcCadToolpathPreview::SetToolpathShownQuery({});
        GetJobMaterialBlock().SetMetric(true);
    }
    int Count(uint32_t colour, size_t points) const
    {
        return static_cast<int>(std::count_if(canvas.ops.begin(), canvas.ops.end(), [&](const Op& op) {
            return op.kind == Op::lines && op.colour == colour && op.points.size() == points;
        }));
    }

    std::vector<const Op*> Polygons() const
    {
        std::vector<const Op*> out;
        for (const Op& op : canvas.ops)
            if (op.kind == Op::polygon)
                out.push_back(&op);
        return out;
    }
    static int Width(const Op& op)
    {
        auto [lo, hi] = std::minmax_element(op.points.begin(), op.points.end(),
                                            [](const vcPixel& a, const vcPixel& b) { return a.x < b.x; });
        return hi->x - lo->x;
    }

    UUID id;
    bool shown = true;
    vcCadView view;
    vcRecordingCanvas canvas;
};
}  // namespace

// A toolpath of many short lines in rows: each line a contour of its own.
vdContourGroup* ManyLines(size_t count)
{
    auto* group = new vdContourGroup(true);
    for (size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i % 100), y = static_cast<double>(i / 100) * 0.5;
        group->AddContour(Line({x, y}, {x + 0.5, y}));
    }
    return group;
}

std::vector<Op> WithoutPens(const std::vector<Op>& ops)
{
    std::vector<Op> out;
    for (const Op& op : ops)
        if (op.kind != Op::pen)
            out.push_back(op);
    return out;
}

bool SameDrawing(const std::vector<Op>& a, const std::vector<Op>& b)
{
    const std::vector<Op> x = WithoutPens(a), y = WithoutPens(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i].kind != y[i].kind || x[i].colour != y[i].colour || x[i].points != y[i].points || x[i].rect != y[i].rect)
            return false;
    return true;
}

TEST_F(PreviewTest, ALargePreviewIsDrawnOnceAtAMappingAndPutOnAgainAsAPicture)
{
    // Below the threshold a preview draws straight onto the canvas.
    vcCadToolpathPreview small(ManyLines(vcCadToolpathPreview::keptPictureSpans - 1), id, 0, 3.0, true, true);
    small.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.layersMade, 0);
    EXPECT_EQ(small.GetKeptPicture(), nullptr);

    vcCadToolpathPreview large(ManyLines(vcCadToolpathPreview::keptPictureSpans), id, 0, 3.0, true, true);
    // What the picture must show: the same preview drawn straight.
    vcRecordingCanvas direct;
    {
        vcCadToolpathPreview same(ManyLines(vcCadToolpathPreview::keptPictureSpans), id, 0, 3.0, true, true);
        vcRecordingCanvas through;
        view.SetCanvas(&through);
        same.Draw(&view, nullptr, nullptr);
        direct = through;
    }
    canvas.Clear();
    view.SetCanvas(&canvas);
    large.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.layersMade, 1);
    EXPECT_EQ(canvas.layersDrawn, 1);
    EXPECT_EQ(Count(vcRGB(200, 150, 150), 2), static_cast<int>(vcCadToolpathPreview::keptPictureSpans));
    EXPECT_TRUE(SameDrawing(canvas.ops, direct.ops));
    // Painted again at the same mapping: the picture, not the spans.
    large.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.layersMade, 1);
    EXPECT_EQ(canvas.layersDrawn, 2);

    // Whatever the picture hangs on makes a new one.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"a zoom", [&] { view.SetScale(20.0); }},
        {"a pan", [&] { view.SetOrigin({5, 5}); }},
        {"a resize", [&] { view.SetClientSize(800, 300); }},
        {"the solid preview", [] { vcCadToolpathPreview::SetSolidPreview(true); }},
        {"the solid colour", [] { vcCadToolpathPreview::SetSolidColour(0x00FF00); }},
        {"the job's unit", [] { GetJobMaterialBlock().SetMetric(false); }},
    };
    int made = canvas.layersMade;
    for (const Change& change : changes) {
        change.make();
        large.Draw(&view, nullptr, nullptr);
        EXPECT_EQ(canvas.layersMade, ++made) << change.what;
        large.Draw(&view, nullptr, nullptr);
        EXPECT_EQ(canvas.layersMade, made) << change.what;
    }
    vcCadToolpathPreview::SetSolidColour(vcCadToolpathPreview::defaultSolidColour);
    large.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.layersMade, ++made);

    // A picture of another mapping (a preview image) leaves the screen's picture kept.
    const gePoint2 origin = view.GetOrigin();
    const double scale = view.GetScale();
    view.SetScale(1.0);
    large.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.layersMade, ++made);
    view.SetScale(scale);
    view.SetOrigin(origin);
    large.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.layersMade, made);

    // A hidden toolpath shows nothing, kept or not.
    shown = false;
    const int drawn = canvas.layersDrawn;
    large.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.layersDrawn, drawn);
}

// Zooms and pans each make a picture: of small ones the last two stay (a preview image taken at
// another mapping does not cost the screen's), of large ones only the last, so a recording of
// millions of points is not kept twice.
TEST(KeptPicture, KeepsTheLastTwoPicturesButOfLargeOnesOnlyTheLast)
{
    struct Layer : vcCanvasLayer {
        explicit Layer(bool large) : large(large) {}
        vcCanvas& BeginDrawing() override { return canvas; }
        void EndDrawing() override {}
        bool IsLarge() const override { return large; }
        vcRecordingCanvas canvas;
        bool large;
    };
    auto key = [](double scale) { return vcKeptPicture::Key{0.0, 0.0, scale, 800, 600, 1}; };
    for (const bool large : {false, true}) {
        vcKeptPicture kept;
        kept.Keep(key(1.0), std::make_unique<Layer>(large));
        kept.Keep(key(2.0), std::make_unique<Layer>(large));
        EXPECT_NE(kept.Find(key(2.0)), nullptr) << large;
        EXPECT_EQ(kept.Find(key(1.0)) != nullptr, !large) << large;
        EXPECT_EQ(kept.GetCount(), large ? 1 : 2);
    }
    // A small picture beside a large one stays.
    vcKeptPicture kept;
    kept.Keep(key(1.0), std::make_unique<Layer>(false));
    kept.Keep(key(2.0), std::make_unique<Layer>(true));
    EXPECT_EQ(kept.GetCount(), 2);

    // A scene's layer is large from vcSceneList::largePoints points on.
    vcSceneList scene(800, 600, nullptr);
    std::unique_ptr<vcCanvasLayer> layer = scene.MakeLayer(800, 600);
    std::vector<vcPixel> points(vcSceneList::largePoints - 1);
    layer->BeginDrawing().DrawLines(points.data(), points.size());
    EXPECT_FALSE(layer->IsLarge());
    layer->BeginDrawing().DrawLines(points.data(), 2);
    EXPECT_TRUE(layer->IsLarge());
}

// The screen's scene records the preview's picture as a layer of its own, shared with the scene
// that draws it: a canvas of another kind at the same mapping (a print) makes a picture of its
// own, and a scene recorded before still holds its layer when the kept picture moves on.
TEST_F(PreviewTest, AKeptPictureIsMadeAgainForACanvasOfAnotherKindAndARecordedSceneKeepsItsLayer)
{
    vcCadToolpathPreview large(ManyLines(vcCadToolpathPreview::keptPictureSpans), id, 0, 3.0, true, true);
    auto layerOf = [](const vcSceneList& scene) -> const vcSceneLayer* {
        for (const vcSceneList::Item& item : scene.GetItems())
            if (item.kind == vcSceneList::Kind::layer)
                return &scene.GetLayer(item);
        return nullptr;
    };
    vcSceneList first(1200, 200, nullptr);
    view.SetCanvas(&first);
    large.Draw(&view, nullptr, nullptr);
    const vcSceneLayer* layer = layerOf(first);
    ASSERT_NE(layer, nullptr);
    const size_t items = layer->GetList().GetItems().size();
    EXPECT_GE(items, vcCadToolpathPreview::keptPictureSpans);
    // Recorded again at the mapping: the same layer, not drawn again.
    vcSceneList again(1200, 200, nullptr);
    view.SetCanvas(&again);
    large.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(layerOf(again), layer);
    // A canvas that cannot put the scene's layer on makes its own; twice more for the other kinds,
    // and the first scene's layer is out of the kept picture's slots but whole.
    view.SetCanvas(&canvas);
    large.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.layersMade, 1);
    EXPECT_EQ(Count(vcRGB(200, 150, 150), 2), static_cast<int>(vcCadToolpathPreview::keptPictureSpans));
    vcSceneList third(1200, 200, nullptr);
    view.SetCanvas(&third);
    large.Draw(&view, nullptr, nullptr);
    ASSERT_NE(layerOf(third), nullptr);
    view.SetCanvas(&canvas);
    large.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(layer->GetList().GetItems().size(), items);
}

TEST_F(PreviewTest, StraightPathShowsAnArrowEverySixtyPixelsAndAGreenStart)
{
    vcCadToolpathPreview preview(Paths(Line({0, 10}, {100, 10})), id, 0, 3.0, true, true);
    canvas.Clear();
    preview.Draw(&view, nullptr, nullptr);

    std::vector<int> tips;
    for (const Op& op : canvas.ops)
        if (op.kind == Op::lines && op.colour == arrowPen && op.points.size() == 3)
            tips.push_back(op.points[1].x);
    ASSERT_EQ(tips.size(), 16u);
    for (size_t i = 0; i < tips.size(); ++i)
        EXPECT_EQ(tips[i], 60 * static_cast<int>(i + 1));
    const auto greens = std::count_if(canvas.ops.begin(), canvas.ops.end(), [](const Op& op) {
        return op.kind == Op::fill && op.colour == vcRGB(0, 200, 0);
    });
    EXPECT_EQ(greens, 1);
    EXPECT_EQ(Count(vcRGB(200, 150, 150), 2), 1);  // the path itself
}

TEST_F(PreviewTest, DrillMarksHaveNoArrowsAndHiddenToolpathsNothing)
{
    vcCadToolpathPreview drill(Paths(MakeDrillMarkContour({20, 10}, 6.0)), id, 2, 0.0, true, true);
    canvas.Clear();
    drill.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(Count(arrowPen, 3), 0);
    EXPECT_FALSE(canvas.ops.empty());

    shown = false;
    canvas.Clear();
    drill.Draw(&view, nullptr, nullptr);
    EXPECT_TRUE(canvas.ops.empty());
    vCursorHitQuery query(&view, {20, 10}, 0.4, 18);
    EXPECT_FALSE(drill.HitTest(query));
}

TEST_F(PreviewTest, DrillMarkIsACircleWithItsDiameters)
{
    EXPECT_EQ(MakeDrillMarkContour(gePoint2(), 5.0), nullptr);
    EXPECT_EQ(MakeDrillMarkContour({1, 1}, 0.0), nullptr);
    std::unique_ptr<vdContour> mark(MakeDrillMarkContour({1, 2}, 4.0));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->GetSpanCount(), 9);
    EXPECT_EQ(mark->GetStartPoint().XY(), gePoint2(1, 2));
    EXPECT_EQ(mark->GetEndPoint().XY(), gePoint2(-1, 2));
    const geBox2& box = mark->GetExtents();
    EXPECT_NEAR(box.minX, -1, 1e-9);
    EXPECT_NEAR(box.maxY, 4, 1e-9);
    for (const vdSpan* span : mark->GetSpans()) {
        EXPECT_EQ(span->GetStart().z, 4.0);
        EXPECT_EQ(span->GetEnd().z, 4.0);
    }
}

TEST_F(PreviewTest, ToolRadiusFollowsTheJobUnits)
{
    vcCadToolpathPreview mm(Paths(Line({0, 0}, {1, 0})), id, 0, 25.4, true, true);
    vcCadToolpathPreview inch(Paths(Line({0, 0}, {1, 0})), id, 0, 1.0, false, true);
    EXPECT_DOUBLE_EQ(mm.GetToolRadiusInJobUnits(), 12.7);
    EXPECT_DOUBLE_EQ(inch.GetToolRadiusInJobUnits(), 12.7);
    GetJobMaterialBlock().SetMetric(false);
    EXPECT_NEAR(mm.GetToolRadiusInJobUnits(), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(inch.GetToolRadiusInJobUnits(), 0.5);
}

TEST_F(PreviewTest, TabOverTheJoinOfAClosedPathDrawsOneStartAndOneEnd)
{
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint3(0, 0, 0), gePoint3(5, 0, 0), vdKindTabLine);
    c->AddLine(gePoint3(5, 0, 0), gePoint3(10, 0, 0), vdKindLine);
    c->AddLine(gePoint3(10, 0, 0), gePoint3(10, 10, 0), vdKindLine);
    c->AddLine(gePoint3(10, 10, 0), gePoint3(0, 10, 0), vdKindLine);
    c->AddLine(gePoint3(0, 10, 0), gePoint3(0, 0, 0), vdKindTabLine);
    vcCadToolpathPreview preview(Paths(c), id, 0, 2.0, true, false);
    ASSERT_TRUE(preview.HasTabs());
    canvas.Clear();
    preview.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(Count(tabPen, 7), 2);

    // No tool width: no tabs at all.
    auto* d = new vdContour(0.001);
    d->AddLine(gePoint3(0, 0, 0), gePoint3(5, 0, 0), vdKindTabLine);
    EXPECT_FALSE(vcCadToolpathPreview(Paths(d), id, 0, 0.0, true, false).HasTabs());
}

TEST_F(PreviewTest, CannotBeMovedAndIsHitOnlyByTheDoubleClickTest)
{
    vcCadToolpathPreview preview(Paths(Line({0, 0}, {10, 0})), id, 0, 1.0, true, true);
    for (uint32_t op : {1u, 2u, 4u, 8u, 16u})
        EXPECT_FALSE(preview.SupportsOperation(op));
    vCursorHitQuery plain(&view, {5, 0.1}, 0.4, 2);
    EXPECT_FALSE(preview.HitTest(plain));
    vCursorHitQuery dbl(&view, {5, 0.1}, 0.4, 18);
    ASSERT_TRUE(preview.HitTest(dbl));
    EXPECT_EQ(dbl.GetResult()->kind, vCursorHitInfo::outline);
    vCursorHitQuery beside(&view, {5, 0.5}, 0.4, 18);  // 0.5 away: the distance is not squared
    EXPECT_FALSE(preview.HitTest(beside));
    vCursorHitQuery node(&view, {10.1, 0}, 0.4, 18);
    ASSERT_TRUE(preview.HitTest(node));
    EXPECT_EQ(node.GetResult()->kind, vCursorHitInfo::node);
    EXPECT_EQ(preview.GetBounds(), geBox2({0, 0}, {10, 0}));
}

TEST_F(PreviewTest, StoredFormKeepsEveryField)
{
    vcCadToolpathPreview preview(Paths(Line({0, 0}, {10, 0})), id, 1, 3.5, false, false);
    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&preview); });
    std::unique_ptr<CObject> read;
    Load(stored, [&](CArchive& ar) { read.reset(ar.ReadObject(RUNTIME_CLASS(vcCadToolpathPreview))); });
    auto* copy = dynamic_cast<vcCadToolpathPreview*>(read.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetToolpathId(), id);
    EXPECT_EQ(copy->GetKind(), 1);
    EXPECT_EQ(copy->GetToolDiameter(), 3.5);
    EXPECT_FALSE(copy->IsMillimetres());
    EXPECT_FALSE(copy->ShowsStartMarkers());
    ASSERT_TRUE(copy->GetPaths());
    EXPECT_EQ(copy->GetPaths()->GetCount(), 1);

    // The tail after the base part: version, id, paths, then the fields of versions 2 to 4.
    Bytes tail = Cat({F64(3.5), {0, 0, 0}, Le32(1)});
    ASSERT_GE(stored.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), stored.end() - static_cast<long>(tail.size())));

    // A newer version is refused; the base part (66 bytes without parameters) comes first.
    Bytes plain = Store([&](CArchive& ar) { preview.Serialize(ar); });
    ASSERT_EQ(Bytes(plain.begin() + 66, plain.begin() + 70), Le32(4));
    plain[66] = 5;
    vcCadToolpathPreview target;
    EXPECT_THROW(Load(plain, [&](CArchive& ar) { target.Serialize(ar); }), PersistError);
}

TEST_F(PreviewTest, SolidPreviewSweepsTheToolInsteadOfTheLines)
{
    vcCadToolpathPreview::SetSolidPreview(true);
    EXPECT_EQ(vcCadToolpathPreview::GetSolidColour(), vcRGB(200, 200, 255));
    vcCadToolpathPreview preview(Paths(Line({0, 10}, {100, 10})), id, 0, 2.0, true, true);
    canvas.Clear();
    preview.Draw(&view, nullptr, nullptr);
    const auto polygons = Polygons();
    ASSERT_EQ(polygons.size(), 3u);  // a disc at each end and the band between
    EXPECT_EQ(Count(arrowPen, 3), 0);
    EXPECT_EQ(polygons[0]->colour, vcRGB(200, 200, 255));
    EXPECT_NEAR(Width(*polygons[0]), 18, 1);  // pixel radius trunc(10 + 0.5) - 1

    // An inch job shows the millimetre tool 25.4 times smaller: 1 pixel radius at least.
    GetJobMaterialBlock().SetMetric(false);
    vcCadToolpathPreview big(Paths(Line({0, 10}, {100, 10})), id, 0, 254.0, true, true);
    canvas.Clear();
    big.Draw(&view, nullptr, nullptr);
    ASSERT_FALSE(Polygons().empty());
    EXPECT_NEAR(Width(*Polygons()[0]), 2 * 49, 1);  // radius 5 units: trunc(50.5) - 1 pixels
    GetJobMaterialBlock().SetMetric(true);

    // Beyond 2000 pixels the lines are drawn instead.
    vcCadToolpathPreview huge(Paths(Line({0, 10}, {100, 10})), id, 0, 500.0, true, true);
    canvas.Clear();
    huge.Draw(&view, nullptr, nullptr);
    EXPECT_TRUE(Polygons().empty());
    EXPECT_EQ(Count(arrowPen, 3), 16);

    // Quick-engraving outlines are never solid.
    vcCadToolpathPreview outline(Paths(Line({0, 10}, {100, 10})), id, 3, 2.0, true, true);
    canvas.Clear();
    outline.Draw(&view, nullptr, nullptr);
    EXPECT_TRUE(Polygons().empty());
}

TEST_F(PreviewTest, SolidDrillMarksAndCarvingWidths)
{
    vcCadToolpathPreview::SetSolidPreview(true);
    vcCadToolpathPreview drill(Paths(MakeDrillMarkContour({20, 10}, 6.0)), id, 2, 0.0, true, true);
    canvas.Clear();
    drill.Draw(&view, nullptr, nullptr);
    ASSERT_EQ(Polygons().size(), 1u);
    EXPECT_NEAR(Width(*Polygons()[0]), 60, 1);  // the hole's diameter

    // A carving span from radius 1 to radius 2, then a span ending at a negative radius: skipped.
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint3(0, 10, 1), gePoint3(10, 10, 2), vdKindLine);
    c->AddLine(gePoint3(10, 10, 2), gePoint3(20, 10, -1), vdKindLine);
    vcCadToolpathPreview carving(Paths(c), id, 1, 0.0, true, true);
    canvas.Clear();
    carving.Draw(&view, nullptr, nullptr);
    const auto polygons = Polygons();
    ASSERT_EQ(polygons.size(), 3u);  // start disc, joining hexagon, end disc
    EXPECT_EQ(polygons[1]->points.size(), 6u);
    EXPECT_NEAR(Width(*polygons[2]), 40, 1);

    // One circle inside the other: no hexagon.
    auto* inside = new vdContour(0.001);
    inside->AddLine(gePoint3(0, 10, 5), gePoint3(1, 10, 0.5), vdKindLine);
    vcCadToolpathPreview nested(Paths(inside), id, 1, 0.0, true, true);
    canvas.Clear();
    nested.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(Polygons().size(), 2u);
}

}  // namespace vcCadToolpathPreview_test
