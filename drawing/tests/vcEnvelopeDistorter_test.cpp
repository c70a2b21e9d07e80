// Envelope distortions of vector artwork: the sampled contents, the envelope on their box or on
// guide curves, its corner bookkeeping, and the stored forms (node editing through the job's node
// tool is in drawing/windows/tests/vcEnvelopeEditing_test.cpp).
#include "drawing/vcEnvelopeDistorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "drawing/tests/EnvelopeArtwork.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "drawing/vcDistortableContours.h"
#include "drawing/vcRecordingCanvas.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"

namespace vcEnvelopeDistorter_test {

using namespace archive_bytes;
using namespace envelope_artwork;

namespace {

// Lists where each span begins. The end of the last span is left out; on a closed contour it is
// the first start again, so every corner appears once.
std::vector<gePoint2> SpanStarts(const vdContour* c)
{
    std::vector<gePoint2> out;
    for (const vdSpan* s : c->GetSpans())
        out.push_back(s->GetStartXY());
    return out;
}

}  // namespace

// Sampling linearises the artwork and stores its points relative to the artwork's box, with u
// across and v up, both from 0 to 1. A mapping can then place them anywhere.
TEST(vcDistortableContours, SamplesIntoTheUnitSquareOnePointPerSpanEndAndAFlatDrawingKeepsItsScale)
{
    const double tolerance = 0.1;
    vcCadContour square(Polyline({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, true));
    geBox2 box;
    bool marked = true;
    vcDistortableContours contents({&square}, tolerance, &marked, &box);
    ASSERT_FALSE(contents.IsEmpty());
    ASSERT_EQ(contents.GetContourCount(), 1);
    // Repeats the sampling with the same two limits, the tolerance and a length of 100 * 0.1 = 10,
    // to learn how many points to expect from sides 50 long.
    std::unique_ptr<vdContour> lines(square.GetContour()->CreateLinearised(tolerance, 100 * tolerance));
    ASSERT_GT(lines->GetSpanCount(), 4);  // sides longer than a hundred tolerances are split
    const auto& points = contents.GetContour(0)->GetPoints();
    // One point for the start of each span and one more for the end of the last.
    ASSERT_EQ(static_cast<int>(points.size()), lines->GetSpanCount() + 1);
    // The closing point must equal the first exactly, not nearly, or the sampled outline would
    // have a gap.
    EXPECT_EQ(points.front().u, points.back().u);
    EXPECT_EQ(points.front().v, points.back().v);
    EXPECT_NEAR(box.GetWidth(), 50, 1e-12);
    for (const auto& p : points) {
        EXPECT_TRUE(p.u >= 0 && p.u <= 1 && p.v >= 0 && p.v <= 1);
    }

    // A horizontal line: no height, so y keeps the scale 1 and every v is 0.
    vcCadContour line(Polyline({{3, 5}, {13, 5}}));
    vcDistortableContours flat({&line}, 0.01, nullptr, nullptr);
    ASSERT_FALSE(flat.IsEmpty());
    for (const auto& p : flat.GetContour(0)->GetPoints())
        EXPECT_EQ(p.v, 0.0f);
    // x = 13 becomes (13 - 3) / 10 = 1, while y = 5 becomes (5 - 5) / 1 = 0; dividing by the real
    // height would be a division by zero.
    EXPECT_EQ(flat.GetContour(0)->GetPoints().back().u, 1.0f);

    // Nothing to sample: no objects, no tolerance, a single point.
    EXPECT_TRUE(vcDistortableContours({}, 0.1, nullptr, nullptr).IsEmpty());
    EXPECT_TRUE(vcDistortableContours({&square}, 0.0, nullptr, nullptr).IsEmpty());
}

TEST(vcDistortableContours, HitsNodesOnlyInModeOneAndSegmentsInModeTwoAndBoxesAllOrAny)
{
    vcCadContour square(Polyline({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true));
    vcDistortableContours contents({&square}, 0.01, nullptr, nullptr);
    vdEnvelopeDistorter mapping(geBox2({0, 0}, {4, 4}), 100);
    // Hit tests work on mapped points. A mapping onto the artwork's own box puts them back where
    // the square was, so the queries below can use its coordinates.
    ASSERT_TRUE(contents.ApplyMapping(&mapping));
    vcEnvelopeDistorter owner;

    // Near the bottom side, away from its points (sampled every unit).
    vCursorHitQuery nodes(nullptr, {0.5, 0.05}, 0.1, vCursorHitQuery::nodes);
    // The nearest sampled points, (0, 0) and (1, 0), are about 0.5 away, well beyond the reach of
    // 0.1.
    EXPECT_FALSE(contents.HitTest(nodes, &owner));
    vCursorHitQuery outline(nullptr, {0.5, 0.05}, 0.1, vCursorHitQuery::anyPoint);
    // The same place hits as an outline, because the bottom side passes 0.05 below it.
    ASSERT_TRUE(contents.HitTest(outline, &owner));
    auto* hit = dynamic_cast<vcCadContourHitInfo*>(outline.GetResult());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->kind, vCursorHitInfo::outline);
    // The hit names the object passed in as owner, not the sampled contents, so that callers deal
    // with the envelope as a whole.
    EXPECT_EQ(hit->contourObject, &owner);
    // The reported point is the foot on the side, not the cursor position.
    EXPECT_TRUE(hit->hitPoint.IsNear({0.5, 0.0}, 1e-6));
    vCursorHitQuery corner(nullptr, {4.05, 4.0}, 0.1, vCursorHitQuery::nodes);
    ASSERT_TRUE(contents.HitTest(corner, &owner));
    EXPECT_EQ(corner.GetResult()->kind, vCursorHitInfo::node);

    EXPECT_TRUE(contents.IsInBox(geBox2({-1, -1}, {5, 5}), false, nullptr));
    // The flag chooses between wholly inside and touching. The box ends at x = 2 and covers half
    // of the square: not enough with false, enough with true in the next check.
    EXPECT_FALSE(contents.IsInBox(geBox2({-1, -1}, {2, 5}), false, nullptr));
    EXPECT_TRUE(contents.IsInBox(geBox2({-1, -1}, {2, 5}), true, nullptr));
    EXPECT_FALSE(contents.IsInBox(geBox2({10, 10}, {12, 12}), true, nullptr));
}

// With no guides the envelope is a plain rectangle on the artwork's bounds, one span a side, so
// the mapping changes nothing beyond rounding.
TEST(vcContourEnvelopeDistorter, WithoutGuidesTheEnvelopeIsTheArtworksBoxAndTheArtworkStaysPut)
{
    Artwork art;
    vcContourEnvelopeDistorter envelope(art.List(), 0.01, 0);
    ASSERT_NE(envelope.GetContents(), nullptr);
    ASSERT_NE(envelope.GetMapping(), nullptr);
    EXPECT_EQ(envelope.GetSpanCount(), 4);
    EXPECT_EQ(Corners(envelope), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(envelope.ShowsGrid());
    const geBox2 box({0, 0}, {10, 2});
    // The limit is looser than the 1e-9 used for the bounds below, because the artwork has been
    // through sampling into the unit square and back.
    EXPECT_LT(LargestMove(envelope, box), 1e-5);
    const geBox2 bounds = envelope.GetBounds();
    EXPECT_NEAR(bounds.minX, 0, 1e-9);
    EXPECT_NEAR(bounds.maxX, 10, 1e-9);
    EXPECT_NEAR(bounds.maxY, 2, 1e-9);

    // Exports see the distorted lines, named by the envelope, never the envelope itself.
    vdContourGroup group(true);
    bool marked = true;
    ASSERT_TRUE(envelope.AppendContours(group, 0.01, &marked));
    // One contour for each object of the artwork; the four-span envelope would have made it four.
    EXPECT_EQ(group.GetCount(), 3);
    for (const vdContour* c : group.GetContours())
        EXPECT_TRUE(utIsEqualUuid(c->GetUuid(), envelope.GetGuid()));

    // A clone is a whole envelope of its own; moving it moves artwork and mapping together.
    std::unique_ptr<vcEnvelopeDistorter> copy(dynamic_cast<vcEnvelopeDistorter*>(envelope.Clone()));
    ASSERT_TRUE(copy);
    // The clone must keep its derived class and not come back as the base type.
    EXPECT_NE(copy->GetRuntimeClass(), RUNTIME_CLASS(vcEnvelopeDistorter));
    copy->Transform(geMatrix3::Translation({5, 7}));
    EXPECT_LT(LargestMove(*copy, geBox2({5, 7}, {15, 9})), 1e-5);
    // u = 1, v = 1 is the top right corner: (10, 2) moved by (5, 7) is (15, 9).
    EXPECT_TRUE(copy->GetMapping()->MapXY(1, 1).IsNear({15, 9}, 1e-9));
    // The original has not moved, so the clone shares neither contents nor mapping with it.
    EXPECT_LT(LargestMove(envelope, box), 1e-5);

    // Nothing to distort: the envelope stays empty.
    vcContourEnvelopeDistorter empty({}, 0.01, 0);
    EXPECT_EQ(empty.GetContents(), nullptr);
    EXPECT_EQ(empty.GetMapping(), nullptr);
}

// Guides are given as the last objects of the list, and the constructor's last argument matches
// their number. The envelope runs along the first guide, up one side, back along the top and down
// the other side; the four corners are the indices of the spans where those parts begin.
TEST(vcContourEnvelopeDistorter, GuideCurvesShapeTheEnvelopeInEitherDirection)
{
    Artwork art;
    // One guide of three spans under the artwork.
    auto guide = std::make_unique<vcCadContour>(Polyline({{0, -1}, {4, -2}, {7, -1}, {10, -2}}));
    std::vector<vcCadObject*> list = art.List();
    list.push_back(guide.get());
    ASSERT_TRUE(IsDistortableOpenContour(guide.get()));
    vcContourEnvelopeDistorter one(list, 0.01, 1);
    ASSERT_NE(one.GetMapping(), nullptr);
    const int n = 3;
    // The guide's n spans and the two single-span sides are taken off the total; what is left is
    // the top, whose span count the class chooses when there is no second guide.
    const int m = one.GetSpanCount() - n - 2;
    EXPECT_GE(m, 1);
    EXPECT_EQ(Corners(one), (std::vector<int>{0, n, n + 1, n + 1 + m}));
    EXPECT_TRUE(one.GetContour()->GetSpan(0)->GetStartXY().IsNear({0, -1}, 1e-9));
    // The bottom of the artwork now follows the guide.
    EXPECT_TRUE(one.GetMapping()->MapXY(0.0, 0.0).IsNear({0, -1}, 1e-6));
    // v = 0 is the bottom edge, so u = 0 and u = 1 must land on the two ends of the guide.
    EXPECT_TRUE(one.GetMapping()->MapXY(1.0, 0.0).IsNear({10, -2}, 1e-6));

    // Two guides: drawn the same way or against each other, the envelope is the same.
    auto top = std::make_unique<vcCadContour>(Polyline({{0, 4}, {5, 5}, {10, 4}}));
    auto topBack = std::make_unique<vcCadContour>(Polyline({{10, 4}, {5, 5}, {0, 4}}));
    std::vector<vcCadObject*> same = art.List();
    same.push_back(guide.get());
    same.push_back(top.get());
    std::vector<vcCadObject*> opposite = art.List();
    opposite.push_back(guide.get());
    opposite.push_back(topBack.get());
    vcContourEnvelopeDistorter a(same, 0.01, 2);
    vcContourEnvelopeDistorter b(opposite, 0.01, 2);
    ASSERT_NE(a.GetMapping(), nullptr);
    ASSERT_NE(b.GetMapping(), nullptr);
    // Three spans of the bottom guide, a side, two spans of the top guide and the other side. The
    // parts therefore begin at 0, 3, 3 + 1 = 4 and 4 + 2 = 6.
    EXPECT_EQ(a.GetSpanCount(), 3 + 1 + 2 + 1);
    EXPECT_EQ(Corners(a), (std::vector<int>{0, 3, 4, 6}));
    EXPECT_EQ(Corners(a), Corners(b));
    const auto pa = SpanStarts(a.GetContour());
    const auto pb = SpanStarts(b.GetContour());
    // Equal counts and corners could still hide a crossed envelope, so the span starts are
    // compared one by one as well.
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i)
        EXPECT_TRUE(pa[i].IsNear(pb[i], 1e-9)) << i;
    // Halfway along the top, at v = 1, is the joint of its two equally long spans.
    EXPECT_TRUE(a.GetMapping()->MapXY(0.5, 1.0).IsNear({5, 5}, 1e-6));

    int corners[4];
    // There is nothing to build without a first curve, nor, as the next line shows, with a
    // distance of 0.0 and no second curve.
    EXPECT_EQ(BuildEnvelopeContour(nullptr, nullptr, 2.0, corners), nullptr);
    EXPECT_EQ(BuildEnvelopeContour(guide->GetContour(), nullptr, 0.0, corners), nullptr);
    // A closed contour, an envelope or a single object is no guide.
    EXPECT_FALSE(IsDistortableOpenContour(art.objects[0].get()));
    EXPECT_FALSE(IsDistortableOpenContour(&one));
    vcContourEnvelopeDistorter lone({guide.get()}, 0.01, 1);
    EXPECT_EQ(lone.GetSpanCount(), 4);  // the curve itself is distorted in a box
}

TEST(vcEnvelopeDistorter, TheOutlineShowsDottedGreyOnlyWhileItsNodesAreEdited)
{
    Artwork art;
    vcContourEnvelopeDistorter envelope(art.List(), 0.01, 0);
    envelope.SetColour(0x0000FF);
    // The colour set above shows once the object stops taking its colour from the layer.
    envelope.SetFlag(vcFlagColourByLayer, false);
    vcCadView view;
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    view.SetClientSize(400, 300);
    // Brings the artwork into the client area with some room around it before anything is drawn.
    view.ZoomToBox(geBox2({-2, -2}, {12, 6}), 0.0, false);
    // Draws from an empty record and keeps the colour and dot state of each line operation, in
    // order; other operations, such as pen changes, are passed over.
    auto draw = [&] {
        canvas.ops.clear();
        envelope.Draw(&view, nullptr, nullptr);
        std::vector<std::pair<uint32_t, bool>> lines;
        for (const auto& op : canvas.ops)
            if (op.kind == vcRecordingCanvas::Op::lines)
                lines.emplace_back(op.colour, op.dotted);
        return lines;
    };
    using Lines = std::vector<std::pair<uint32_t, bool>>;
    // Three solid lines, one for each object of the artwork.
    const Lines artwork(3, {0x0000FF, false});
    EXPECT_EQ(draw(), artwork);  // the artwork in its own colour, no envelope
    envelope.SetSelected(true);
    ASSERT_TRUE(envelope.BeginNodeEdit());
    view.SetHighlight(vcHighlightOwnColour, false);
    Lines editing{{vcEnvelopeDistorter::envelopeColour, true}};
    // The dotted envelope comes first, so the artwork is drawn over it.
    editing.insert(editing.end(), artwork.begin(), artwork.end());
    EXPECT_EQ(draw(), editing);
    envelope.EndNodeEdit();
    // The envelope is still selected here, so it is node editing and not selection that brings out
    // the outline.
    EXPECT_EQ(draw(), artwork);
}

TEST(vcEnvelopeDistorter, InitialiseEnvelopeRefusesWhatGivesNoMappingAndKeepsTheEnvelope)
{
    Artwork art;
    vcContourEnvelopeDistorter envelope(art.List(), 0.01, 0);
    int corners[4] = {0, 1, 2, 3};
    // A closed triangle has just the spans 0 to 2, so corner 3 names none of them.
    std::unique_ptr<vdContour> triangle(Polyline({{0, 0}, {10, 0}, {5, 5}}, true));
    EXPECT_FALSE(envelope.InitialiseEnvelope(triangle.get(), corners));
    EXPECT_FALSE(envelope.InitialiseEnvelope(nullptr, corners));
    // Both refusals leave the earlier envelope in force, with its spans and its mapping.
    EXPECT_EQ(envelope.GetSpanCount(), 4);
    EXPECT_LT(LargestMove(envelope, geBox2({0, 0}, {10, 2})), 1e-5);

    std::unique_ptr<vdContour> wide(Polyline({{0, 0}, {20, 0}, {20, 4}, {0, 4}}, true));
    // The contour stays owned by the test, so the envelope has to keep a copy. The artwork, 10 by
    // 2, now fills a box of 20 by 4.
    ASSERT_TRUE(envelope.InitialiseEnvelope(wide.get(), corners));
    EXPECT_LT(LargestMove(envelope, geBox2({0, 0}, {20, 4})), 1e-5);
    int got[4];
    // Fills in the corner indices along with returning the contour.
    ASSERT_NE(envelope.GetEnvelope(got), nullptr);
    EXPECT_EQ(std::vector<int>(got, got + 4), (std::vector<int>{0, 1, 2, 3}));
}

// ---------------------------------------------------------------------------------------------
// Stored forms

TEST(vcEnvelopeDistorter, StoredFormsReadBackWholeAndRefuseWrongVersionsAndDamage)
{
    Artwork art;
    vcContourEnvelopeDistorter envelope(art.List(), 0.01, 0);
    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&envelope); });
    Load(stored, [&](CArchive& ar) {
        // Reads through the base class, so the concrete type has to come from the archive itself.
        std::unique_ptr<CObject> read(ar.ReadObject(RUNTIME_CLASS(vcCadObject)));
        auto* back = dynamic_cast<vcContourEnvelopeDistorter*>(read.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Corners(*back), Corners(envelope));
        EXPECT_LT(LargestMove(*back, geBox2({0, 0}, {10, 2})), 1e-5);
        // Storing the object again must give the same bytes, which also catches fields that the
        // checks above do not look at.
        EXPECT_EQ(Store([&](CArchive& again) { again.WriteObject(back); }), stored);
    });

    // The trailing version of the contour envelope, then the envelope's own fields.
    auto refused = [&](Bytes bytes, const wchar_t* message) {
        try {
            // The delete matters when the read wrongly succeeds: it frees the object before the
            // failure is reported.
            Load(bytes, [&](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(vcCadObject)); });
            ADD_FAILURE() << "read";
        } catch (const PersistError& e) {
            EXPECT_EQ(e.Text(), message);
        }
    };
    Bytes newer = stored;
    // The last four bytes are read as the version, low byte first, so the fourth from the end is
    // the one to change.
    ASSERT_GT(newer.size(), 4u);
    *(newer.end() - 4) = 2;
    refused(newer, L"vcContourEnvelopeDistorter::Serialize - wrong version");

    // Sampled contours, alone: version 2 is refused, a point count beyond the bytes left too.
    const std::unique_ptr<vdContour> outline(Polyline({{0, 0}, {1, 0}, {1, 1}}));  // sampled, not kept
    vcDistortedContour sampled(outline.get());
    Bytes contour = Store([&](CArchive& ar) { sampled.Serialize(ar); });
    // Two integers of 4 bytes, the version and the point count, then 16 bytes for each of the
    // three points. Bytes 0 and 4 are thus the low bytes of the version and the count.
    ASSERT_EQ(contour.size(), 8u + 3 * 16);
    contour[0] = 2;
    try {
        vcDistortedContour read;
        Load(contour, [&](CArchive& ar) { read.Serialize(ar); });
        ADD_FAILURE();
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"vcDistortedContour::Serialize - wrong version");
    }
    contour[0] = 0;  // version 0 reads as 1
    contour[4] = 4;  // one point more than the bytes hold
    vcDistortedContour partial;
    // Four points need 64 bytes and 48 are left, so the read has to fail instead of making up a
    // point.
    EXPECT_THROW(Load(contour, [&](CArchive& ar) { partial.Serialize(ar); }), CArchiveException);
    contour[4] = 3;
    // The object whose read has just failed is used again, and must end with these three points
    // and nothing left of the failed attempt.
    Load(contour, [&](CArchive& ar) { partial.Serialize(ar); });
    EXPECT_EQ(partial.GetPointCount(), 3);

    // The base's version first, then the contours' own.
    for (auto [name, offset] : {std::pair{L"vcDistortableObject", 0}, {L"vcDistortableContours", 4}}) {
        vcDistortableContours contents;
        Bytes bytes = Store([&](CArchive& ar) { contents.Serialize(ar); });
        // The base writes its 4-byte version at offset 0 and the derived class follows at offset
        // 4; the message tells which of the two refused.
        bytes[offset] = 2;
        try {
            Load(bytes, [&](CArchive& ar) { contents.Serialize(ar); });
            ADD_FAILURE() << name;
        } catch (const PersistError& e) {
            EXPECT_EQ(e.Text(), std::wstring(name) + L"::Serialize - wrong version");
        }
    }
}

// The corners index spans of the stored envelope, so a reader that took bad values would later use
// them to pick spans that are repeated or do not exist.
TEST(vcEnvelopeDistorter, StoredCornersMustBeDistinctSpansOfTheEnvelope)
{
    Artwork art;
    vcContourEnvelopeDistorter envelope(art.List(), 0.01, 0);
    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&envelope); });
    // The corners 0, 1, 2, 3 are the only such run of four integers in the envelope's part.
    const Bytes corners = Cat({Le32(0), Le32(1), Le32(2), Le32(3)});
    // Finds the corners by their bytes, so the test does not depend on the size of what is stored
    // before them.
    const auto at = std::search(stored.begin(), stored.end(), corners.begin(), corners.end());
    ASSERT_NE(at, stored.end());
    const size_t offset = static_cast<size_t>(at - stored.begin());
    // Slot 1 set to 0 repeats the first corner, slot 3 set to 4 is one past the last span of a
    // four-span envelope, and slot 2 becomes -1 when read as a signed integer.
    for (auto [slot, value] : {std::pair{1, 0u}, {3, 4u}, {2, 0xFFFFFFFFu}}) {
        // Each case starts from the good bytes, so one damaged corner at a time is tested.
        Bytes bad = stored;
        const Bytes v = Le32(value);
        // Overwrites one 4-byte corner: slot 2, for example, begins 8 bytes into the run.
        std::copy(v.begin(), v.end(), bad.begin() + static_cast<long>(offset + 4 * slot));
        EXPECT_THROW(Load(bad, [&](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(vcCadObject)); }),
                     CArchiveException)
            << slot;
    }
}

}  // namespace vcEnvelopeDistorter_test
