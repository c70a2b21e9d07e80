// The envelope edit step: undo and redo swap the envelope and its corners exactly, and the artwork
// follows each time.
#include "drawing/umModelEnvelopeEditState.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drawing/umUndoDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContour.h"
#include "geometry/vdEnvelopeDistorter.h"

namespace {
// Builds a closed contour, adding the side back to the first point itself, so n points give n
// spans. The caller owns the result.
vdContour* Outline(const std::vector<gePoint2>& points)
{
    auto* c = new vdContour(0.001);
    for (size_t i = 1; i < points.size(); ++i)
        c->AddLine(points[i - 1], points[i]);
    c->LineTo(points.front());
    return c;
}

// Lists the start of each envelope span, which for a closed envelope is each node once.
// GetEnvelope needs an array for the corners, but its contents are ignored here.
std::vector<gePoint2> Nodes(const vcEnvelopeDistorter* e)
{
    std::vector<gePoint2> out;
    int corners[4];
    for (const vdSpan* s : e->GetEnvelope(corners)->GetSpans())
        out.push_back(s->GetStartXY());
    return out;
}

std::vector<int> Corners(const vcEnvelopeDistorter* e)
{
    return {e->GetCorners(), e->GetCorners() + 4};
}

// The fixture is itself the undo document, so the tests pass `this` to Undo and Redo, and the step
// reaches the layers through GetLayerManager.
class EnvelopeEdit : public umUndoDocument, public ::testing::Test {
protected:
    void SetUp() override
    {
        layer = new vcCadLayer(L"Layer");
        layers.InsertLayer(layer, -1);
        vcCadContour art(Outline({{0, 0}, {10, 0}, {10, 2}, {0, 2}}));
        envelope = new vcContourEnvelopeDistorter({&art}, 0.01, 0);
        layer->AddObject(envelope, true);
    }
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }

    vcCadLayerManager layers;
    vcSelectionList selection;
    vcCadLayer* layer = nullptr;
    vcContourEnvelopeDistorter* envelope = nullptr;
};
}  // namespace

TEST_F(EnvelopeEdit, UndoAndRedoSwapTheEnvelopeAndItsCornersExactly)
{
    const std::vector<gePoint2> before = Nodes(envelope);
    // The step must be made before the edit, because it keeps the envelope as it stands at
    // construction.
    umModelEnvelopeEditState state(299, envelope);
    std::unique_ptr<vdContour> bent(Outline({{0, 0}, {5, -1}, {10, 0}, {12, 5}, {0, 2}}));
    // Node 1 at (5, -1) is a bend in the bottom side and not a corner, so the corner indices skip
    // it.
    const int corners[4] = {0, 2, 3, 4};
    ASSERT_TRUE(envelope->InitialiseEnvelope(bent.get(), corners));
    const std::vector<gePoint2> after = Nodes(envelope);

    ASSERT_TRUE(state.Undo(this));
    EXPECT_EQ(Nodes(envelope), before);
    EXPECT_EQ(Corners(envelope), (std::vector<int>{0, 1, 2, 3}));
    // (1, 1) maps to the third corner: node 2 at (10, 2) before the edit, node 3 at (12, 5) after
    // it.
    EXPECT_TRUE(envelope->GetMapping()->MapXY(1, 1).IsNear({10, 2}, 1e-12));
    EXPECT_EQ(envelope->GetSpanCount(), 4);

    ASSERT_TRUE(state.Redo(this));
    EXPECT_EQ(Nodes(envelope), after);
    EXPECT_EQ(Corners(envelope), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_TRUE(envelope->GetMapping()->MapXY(1, 1).IsNear({12, 5}, 1e-12));
    EXPECT_EQ(envelope->GetSpanCount(), 5);

    // A second undo shows that redo put the old envelope back into the step when it swapped.
    ASSERT_TRUE(state.Undo(this));
    EXPECT_EQ(Nodes(envelope), before);
}

TEST_F(EnvelopeEdit, AMissingDistorterOrEnvelopeIsAFailedStep)
{
    umModelEnvelopeEditState state(299, envelope);
    umModelEnvelopeEditState nothing(299, nullptr);
    EXPECT_FALSE(nothing.Undo(this));
    // A default-constructed distorter has no envelope, so the step made from it has nothing to
    // keep.
    vcContourEnvelopeDistorter empty;
    umModelEnvelopeEditState ofEmpty(299, &empty);
    EXPECT_EQ(ofEmpty.GetKeptEnvelope(), nullptr);
    // After removal the test deletes the envelope itself. The step was made while it existed, and
    // its undo must now report failure.
    layer->RemoveObject(envelope);
    delete envelope;
    EXPECT_FALSE(state.Undo(this));
}
