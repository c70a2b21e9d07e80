#include "drawing/vcCadViewRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drawing/tests/TestDrawingHost.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcCadView.h"
#include "drawing/vcRecordingCanvas.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

namespace vcCadViewRecording_test {

using Op = vcRecordingCanvas::Op;

namespace {

vcCadContour* Square(double x, double y)
{
    auto* c = new vdContour;
    c->AddLine(gePoint2(x, y), gePoint2(x + 1, y));
    c->AddLine(gePoint2(x + 1, y), gePoint2(x + 1, y + 1));
    c->AddLine(gePoint2(x + 1, y + 1), gePoint2(x, y + 1));
    c->AddLine(gePoint2(x, y + 1), gePoint2(x, y));
    return new vcCadContour(c);
}

// A toolpath of many short lines: each a path of its own.
vdContourGroup* ManyPaths(size_t count)
{
    auto* group = new vdContourGroup(true);
    for (size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i % 100), y = static_cast<double>(i / 100) * 0.5;
        auto* path = new vdContour(0.001);
        path->AddLine({x, y}, {x + 0.5, y});
        group->AddContour(path);
    }
    return group;
}

// A job, its view (1200 x 400 pixels at ten a unit) and what it draws: squares on one layer (every
// seventh selected), and on another the preview of a toolpath large enough to be kept as a picture.
struct Job {
    Job(int squares, size_t paths, const UUID& toolpath)
    {
        auto* vectors = new vcCadLayer(L"Vectors");
        doc.GetLayers().InsertLayer(vectors, -1);
        for (int i = 0; i < squares; ++i) {
            vcCadContour* square = Square(1 + (i % 50) * 2.2, 1 + (i / 50) * 0.6);
            vectors->AddObject(square, false);
            if (i % 7 == 0)
                doc.GetSelectionList().Add(square, true, true);
        }
        if (paths > 0) {
            auto* toolpaths = new vcCadLayer(L"Toolpaths");
            doc.GetLayers().InsertLayer(toolpaths, -1);
            toolpaths->AddObject(new vcCadToolpathPreview(ManyPaths(paths), toolpath, 0, 3.0, true, true), false);
        }
        view.SetDocument(&doc);
        view.SetClientSize(1200, 400);
        view.SetScale(10);
        view.SetOrigin({0, 0});
    }
    ~Job() { view.SetDocument(nullptr); }
    TestDrawingHost doc;
    vcCadView view;
};

std::vector<Op> WithoutPens(const std::vector<Op>& ops)
{
    std::vector<Op> out;
    for (const Op& op : ops)
        if (op.kind != Op::pen)
            out.push_back(op);
    return out;
}

std::string Differs(const std::vector<Op>& a, const std::vector<Op>& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i].kind != b[i].kind || a[i].colour != b[i].colour || a[i].dotted != b[i].dotted ||
            a[i].points != b[i].points || a[i].rect != b[i].rect || a[i].x != b[i].x || a[i].y != b[i].y ||
            a[i].str != b[i].str)
            return "drawing " + std::to_string(i) + " differs (kinds " + std::to_string(a[i].kind) + ", " +
                std::to_string(b[i].kind) + ")";
    if (a.size() != b.size())
        return std::to_string(a.size()) + " drawings against " + std::to_string(b.size());
    return {};
}

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        utCreateUuid(toolpath);
        vcCadToolpathPreview::SetToolpathShownQuery([this](const UUID& asked) { return asked == toolpath; });
    }
    void TearDown() override { vcCadToolpathPreview::SetToolpathShownQuery({}); }
    UUID toolpath;
};

}  // namespace

// A recording cut into the least steps (the deadline always past), with the view drawing other
// things between them as a tool or a print would, records what one OnDraw records.
TEST_F(RecordingTest, ARecordingCutIntoStepsRecordsWhatOneDrawingDoes)
{
    const struct {
        const char* what;
        int squares;
        size_t paths;
        int leastSteps;
    } cases[] = {
        {"squares, some selected", 3000, 0, 150},
        {"a large toolpath's preview", 0, 3 * vcCadToolpathPreview::keptPictureSpans, 60},
        {"both", 1000, 3 * vcCadToolpathPreview::keptPictureSpans, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job once(c.squares, c.paths, toolpath);
        vcRecordingCanvas whole;
        once.view.OnDraw(whole);

        Job stepped(c.squares, c.paths, toolpath);
        vcRecordingCanvas pieces;
        vcCadViewRecording recording(stepped.view, pieces);
        const vcDrawDeadline past = vcDrawDeadline::clock::now();
        stepped.view.SetCanvas(nullptr);
        while (!recording.Step(past)) {
            // Now and then a whole drawing of the view between two steps, with a pen of its own.
            if (recording.GetStepCount() % 40 == 0) {
                stepped.view.SelectPen(vcRGB(9, 8, 7), true);
                vcRecordingCanvas between;
                stepped.view.OnDraw(between);
                EXPECT_EQ(Differs(WithoutPens(whole.ops), WithoutPens(between.ops)), "");
            }
            ASSERT_LT(recording.GetStepCount(), 100000);
        }
        EXPECT_GE(recording.GetStepCount(), c.leastSteps);
        // Lines carry the pen they were drawn with: what shows is compared, not how often a pen
        // was made (a picture kept by a drawing between the steps is put on without one).
        EXPECT_EQ(Differs(WithoutPens(whole.ops), WithoutPens(pieces.ops)), "");
        EXPECT_EQ(stepped.view.GetDrawingCanvas(), nullptr);
    }
}

// A recording given up half-way through a picture it was making, or over a drawing that lost most
// of its objects between two steps, ends within the drawing and leaves the view drawing as before.
TEST_F(RecordingTest, ARecordingGivenUpOrOverAChangedDrawingLeavesTheViewAsBefore)
{
    const size_t paths = 3 * vcCadToolpathPreview::keptPictureSpans;
    Job job(2000, paths, toolpath);
    const vcDrawDeadline past = vcDrawDeadline::clock::now();
    {
        vcRecordingCanvas half;
        vcCadViewRecording recording(job.view, half);
        for (int i = 0; i < 150 && !recording.IsWhole(); ++i)
            recording.Step(past);
        ASSERT_FALSE(recording.IsWhole());
    }
    Job fresh(2000, paths, toolpath);
    vcRecordingCanvas expected, after;
    fresh.view.OnDraw(expected);
    job.view.OnDraw(after);
    EXPECT_EQ(Differs(WithoutPens(expected.ops), WithoutPens(after.ops)), "");

    vcRecordingCanvas changed;
    vcCadViewRecording recording(job.view, changed);
    for (int i = 0; i < 20; ++i)
        recording.Step(past);
    vcCadLayer* vectors = job.doc.GetLayers().GetLayers().front();
    job.doc.GetSelectionList().Clear();
    while (vectors->GetObjects().GetCount() > 10)
        delete vectors->RemoveObject(*vectors->GetObjects().begin());
    job.doc.GetLayers().GetLayers().back()->DeleteAllObjects();
    int steps = 0;
    while (!recording.Step(past))
        ASSERT_LT(++steps, 1000);
}

}  // namespace vcCadViewRecording_test
