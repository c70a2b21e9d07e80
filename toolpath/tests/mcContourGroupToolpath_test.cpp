/*
 * Checks the moves a contour group toolpath holds once it is constructed: their types and end
 * points, the size of their buffer, and the stored form. Tests fill a contour group with small
 * shapes, build the toolpath through one helper, and decode its raw buffer into type numbers or
 * records. In the literal type lists 7 is a plunge, 3 a feed and 8 a retract; 9, 2, 0 lead into
 * the first contour and 8, 1, 10 finish the last. Records are picked by position, so a change in
 * the order of moves shifts the indices the tests rely on.
 */
#include "toolpath/mcContourGroupToolpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"

namespace mcContourGroupToolpath_test {

using namespace archive_bytes;
using namespace move_test;

namespace {
class ContourGroupToolpath : public ToolpathTestJob {};

// The last LineTo returns to the start point, so a lap is four line spans and gives four feeds. A
// nonzero link mark ties the contour to the one added after it. The raw pointer is meant to go
// straight into a group's AddContour, as the tests do.
vdContour* Square(double x0, double y0, double side, uint8_t link = 0)
{
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(x0, y0);
    c->LineTo(x0 + side, y0);
    c->LineTo(x0 + side, y0 + side);
    c->LineTo(x0, y0 + side);
    c->LineTo(x0, y0);
    c->SetLinkMark(link);
    return c;
}

// Depths are positive downwards: a depth of 3 shows up in the moves as z -3.
mcToolpathDepths Depths(std::initializer_list<double> values)
{
    mcToolpathDepths d;
    for (double v : values)
        d.AddDepth(v);
    return d;
}

// With the defaults the contours are cut one after another, each through its depths, and steps
// down are plain plunges. The moves can be read straight from the result; no separate calculation
// call is needed.
std::unique_ptr<mcContourGroupToolpath> Make(const vdContourGroup& group, const mcToolpathDepths& depths,
                                             bool grouped = false, bool byLevel = false,
                                             const mcRampingData* ramping = nullptr)
{
    return std::make_unique<mcContourGroupToolpath>(L"CG", nullptr, depths, grouped, byLevel, mcToolpathPosData(),
                                                    ramping, &group, nullptr);
}

std::vector<uint8_t> Moves(const mcToolpath& tp)
{
    // A toolpath without moves may give a null buffer, which becomes an empty vector here.
    const uint8_t* data = tp.GetMoveBuffer();
    return data ? std::vector<uint8_t>(data, data + tp.GetMoveBufferSize()) : std::vector<uint8_t>{};
}

std::vector<mcMoveRecord> Records(const mcToolpath& tp)
{
    std::vector<mcMoveRecord> out;
    const std::vector<uint8_t> b = Moves(tp);
    for (int off = 0; off + mcMoveHeadSize <= static_cast<int>(b.size());) {
        mcMoveRecord r;
        mcReadMoveRecord(b.data(), static_cast<int>(b.size()), off, r);
        out.push_back(r);
        // Records tell their own size. One that reports zero or less would hold the offset still
        // for ever, so the walk then jumps to the end of the buffer.
        off += r.size > 0 ? r.size : static_cast<int>(b.size());
    }
    return out;
}
}  // namespace

TEST_F(ContourGroupToolpath, ClosedSquareAtThreeDepthsByContour)
{
    vdContourGroup group;
    group.AddContour(Square(10, 10, 20));
    auto tp = Make(group, Depths({3, 6, 9}));
    // Three leading moves, three passes of five and three closing moves make 21 records, and 672 /
    // 21 is 32 bytes each.
    EXPECT_EQ(tp->GetMoveBufferSize(), 672);
    std::vector<int32_t> expected = {9, 2, 0};
    // One pass is a plunge and the four sides of the square. Passes therefore start at records 3,
    // 8 and 13, and the retract is record 18.
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), {7, 3, 3, 3, 3});
    expected.insert(expected.end(), {8, 1, 10});
    EXPECT_EQ(Types(Moves(*tp)), expected);
    const auto recs = Records(*tp);
    EXPECT_EQ(recs[0].to.z, 20.0f);                   // home
    EXPECT_EQ(recs[1].to.z, 6.0f);                    // rapid at safe Z
    EXPECT_EQ(recs[3].from.z, 6.0f);                  // first plunge from safe Z
    EXPECT_EQ(recs[3].to.z, -3.0f);
    EXPECT_EQ(recs[8].from.z, -3.0f);                 // later plunges from the previous lap
    EXPECT_EQ(recs[8].to.z, -6.0f);
    EXPECT_EQ(recs[13].to.z, -9.0f);
    EXPECT_EQ(recs[18].to.z, 6.0f);                   // retract
    EXPECT_EQ(recs.back().to.z, 20.0f);
}

TEST_F(ContourGroupToolpath, LinkedContoursStayDown)
{
    vdContourGroup group;
    // Link mark 1 on the first square joins it to the second, so with a single depth the tool
    // feeds across instead of retracting.
    group.AddContour(Square(0, 0, 10, 1));
    group.AddContour(Square(2, 2, 6));
    auto tp = Make(group, Depths({3}));
    EXPECT_EQ(Types(Moves(*tp)), (std::vector<int32_t>{9, 2, 0, 7, 3, 3, 3, 3, 3, 3, 3, 3, 3, 8, 1, 10}));
    // Record 3 is the plunge and 4 to 7 are the first square's sides, so record 8 is the crossing.
    const auto recs = Records(*tp);
    EXPECT_EQ(recs[8].to.x, 2.0f);  // the feed over to the second contour at depth
    EXPECT_EQ(recs[8].to.z, -3.0f);

    // Two passes: each contour is closed with a retract.
    auto two = Make(group, Depths({3, 6}));
    const auto types = Types(Moves(*two));
    EXPECT_EQ(std::count(types.begin(), types.end(), mcMoveTypeRetract), 2);
    EXPECT_EQ(std::count(types.begin(), types.end(), mcMoveContourStart), 2);
}

TEST_F(ContourGroupToolpath, GroupedOrdersByLevelAndByLinkedRun)
{
    vdContourGroup group;
    group.AddContour(Square(0, 0, 10, 1));
    group.AddContour(Square(2, 2, 6));
    group.AddContour(Square(50, 0, 10));
    const auto count = [](const mcToolpath& tp, int32_t type) {
        const auto t = Types(Moves(tp));
        return std::count(t.begin(), t.end(), type);
    };
    // By level: at each of two levels, the linked pair and the third contour.
    auto level = Make(group, Depths({3, 6}), true, true);
    // Two levels times two runs (the linked pair and the lone square) give four bracketed
    // contours.
    EXPECT_EQ(count(*level, mcMoveContourStart), 4);
    EXPECT_EQ(count(*level, mcMoveContourEnd), 4);
    const auto lr = Records(*level);
    // The second level starts on the first contour again.
    int starts = 0;
    // Starts one and two belong to the first level, so the third opens the second level. It must
    // be back at x 0, not at the lone square's x 50.
    for (const auto& r : lr) {
        if (r.type == mcMoveContourStart && ++starts == 3) {
            EXPECT_EQ(r.to.x, 0.0f);
        }
    }
    // By run: the linked pair is one bracketed contour cut at both levels.
    auto run = Make(group, Depths({3, 6}), true, false);
    EXPECT_EQ(count(*run, mcMoveContourStart), 2);
    EXPECT_EQ(count(*run, mcMoveContourEnd), 2);
    // A level of the pair is 4 sides, 1 crossing and 4 sides. Two levels of that and two laps of
    // the lone square make 18 + 8 = 26 feeds.
    EXPECT_EQ(count(*run, mcMoveTypeFeed), 2 * (4 + 1 + 4) + 2 * 4);
    // The run end is an inclusive index: from 0 the linked pair ends at 1, and an unlinked contour
    // ends at itself.
    std::vector<const vdContour*> list(group.GetContours().begin(), group.GetContours().end());
    EXPECT_EQ(mcContourGroupToolpath::FindLinkedRunEnd(list, 0), 1);
    EXPECT_EQ(mcContourGroupToolpath::FindLinkedRunEnd(list, 2), 2);
}

TEST_F(ContourGroupToolpath, SpanKindsAndPointContours)
{
    vdContourGroup group;
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(0, 0);
    c->LineTo(10, 0);
    // This span goes straight down by 2. Its z is added to the pass depth, so at depth 1 it ends
    // at -1 - 2 = -3.
    c->AddLine(gePoint3(10, 0, 0), gePoint3(10, 0, -2), 16);
    group.AddContour(c);
    auto* point = new vdContour(2, 0.001);
    // A contour with a start point and no spans is still cut: plunge and retract, with no feed
    // between them.
    point->MoveTo(30, 30);
    group.AddContour(point);
    auto tp = Make(group, Depths({1}));
    EXPECT_EQ(Types(Moves(*tp)), (std::vector<int32_t>{9, 2, 0, 7, 3, 7, 8, 1, 2, 0, 7, 8, 1, 10}));
    const auto recs = Records(*tp);
    EXPECT_EQ(recs[5].to.z, -3.0f);  // the kind-16 span as a plunge

    vdContourGroup empty;
    EXPECT_TRUE(Make(empty, Depths({1}))->IsEmpty());
}

TEST_F(ContourGroupToolpath, BezierSpansAreFollowedAlongTheirFlattening)
{
    vdContourGroup group;
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(0, 0);
    // Read as the end point followed by two controls, the curve peaks at y 0.75 * 20 = 15, while a
    // straight chord would stay at y 0. A highest feed above 10 shows that the curve itself is
    // followed.
    c->BezierTo(gePoint2(30, 0), gePoint2(10, 20), gePoint2(20, 20));
    group.AddContour(c);
    auto tp = Make(group, Depths({1}));
    const auto types = Types(Moves(*tp));
    EXPECT_GT(std::count(types.begin(), types.end(), mcMoveTypeFeed), 5);
    const auto recs = Records(*tp);
    float highest = -1e9f;
    for (const auto& r : recs)
        if (r.type == mcMoveTypeFeed)
            highest = std::max(highest, r.to.y);
    EXPECT_GT(highest, 10.0f);
}

TEST_F(ContourGroupToolpath, RampsIntoLongContoursAndPlungesIntoShortOnes)
{
    mcRampingData ramping;
    ramping.m_doRamping = true;
    ramping.m_rampingType = mcRampStraight;
    ramping.m_rampingConstraint = 0;
    ramping.m_rampingDistance = 20.0;
    vdContourGroup group;
    group.AddContour(Square(0, 0, 40));
    auto tp = Make(group, Depths({4}), false, false, &ramping);
    const auto recs = Records(*tp);
    int plunges = 0;
    float lowest = 1e9f;
    for (const auto& r : recs)
        if (r.type == mcMoveTypePlunge) {
            ++plunges;
            lowest = std::min(lowest, r.to.z);
        }
    // A ramp is written as several plunge moves, so more than one plunge tells it from a straight
    // drop. The lowest must land exactly on the pass depth.
    EXPECT_GT(plunges, 1);
    EXPECT_EQ(lowest, -4.0f);
    // The ramp ends at the contour's start at depth before the lap.
    for (size_t i = 0; i < recs.size(); ++i)
        if (recs[i].type == mcMoveTypeFeed) {
            EXPECT_EQ(recs[i].from.x, 0.0f);
            EXPECT_EQ(recs[i].from.y, 0.0f);
            EXPECT_EQ(recs[i].from.z, -4.0f);
            break;
        }

    vdContourGroup small;
    // The lap is 4 * 0.4 = 1.6 long, below 20 / 10 = 2, so a single plunge replaces the ramp.
    small.AddContour(Square(0, 0, 0.4));  // shorter than a tenth of the ramp distance
    auto plunge = Make(small, Depths({4}), false, false, &ramping);
    EXPECT_EQ(Types(Moves(*plunge)), (std::vector<int32_t>{9, 2, 0, 7, 3, 3, 3, 3, 8, 1, 10}));
}

TEST_F(ContourGroupToolpath, StoredFormRoundTripsAndReadsVersionOne)
{
    vdContourGroup group;
    group.AddContour(Square(0, 0, 10));
    auto tp = Make(group, Depths({2, 4}), true, true);
    const Bytes bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(tp.get()); });
    mcContourGroupToolpath* back = nullptr;
    Load(bytes, [&](CArchive& ar) { ar >> back; });
    std::unique_ptr<mcContourGroupToolpath> owned(back);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsGrouped());
    EXPECT_EQ(back->GetDepths().GetCount(), 2);
    EXPECT_EQ(Moves(*back), Moves(*tp));
    EXPECT_EQ(Store([&](CArchive& ar) { ar << static_cast<const CObject*>(back); }), bytes);

    // Version 1: no order flag.
    const size_t depthsSize = Store([&](CArchive& ar) { mcToolpathDepths(tp->GetDepths()).Serialize(ar); }).size();
    // The stored object ends with a four-byte version, the depths and one flag byte. Dropping the
    // flag and setting the version's low byte to 1 makes a version 1 record, which must load as
    // ungrouped although the original was grouped.
    Bytes v1 = bytes;
    v1.pop_back();
    const size_t versionAt = v1.size() - depthsSize - 4;
    v1[versionAt] = 1;
    Load(v1, [&](CArchive& ar) { ar >> back; });
    // The load has put a new object into back while owned still holds the earlier one; reset frees
    // that and takes over the new one.
    owned.reset(back);
    EXPECT_FALSE(back->IsGrouped());
    EXPECT_EQ(back->GetDepths().GetCount(), 2);

    Bytes v3 = bytes;
    // The flag byte is still present here, hence the extra 1 when counting back to the version.
    v3[v3.size() - 1 - depthsSize - 4] = 3;
    try {
        Load(v3, [&](CArchive& ar) { ar >> back; });
        // Reached only if the load succeeded and back points to a new object. When the load
        // throws, this delete is skipped.
        delete back;
        FAIL() << "a later version was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"mcContourGroupToolpath::Serialize - wrong version");
    }
}

// A toolpath whose moves would pass what one toolpath holds (its size counted and stored in 32
// bits) says so and holds none, where the count in an int wrapped and the toolpath came out
// empty without a word. Only measured: nothing near 2 GB is asked for.
TEST_F(ContourGroupToolpath, MovesBeyondWhatAToolpathHoldsAreRefusedNotWrapped)
{
    // Covers both sides of the limit, a negative size, and 2^32, which would become 0 if cut down
    // to 32 bits and so pass for an empty toolpath.
    for (const auto& [size, fits] : {std::pair<int64_t, bool>{0, true}, {mcMostMoveBufferSize, true},
                                     {mcMostMoveBufferSize + 1, false}, {int64_t(1) << 32, false}, {-1, false}})
        EXPECT_EQ(mcFitsMoveBuffer(size), fits) << size;

    vdContourGroup group;
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(0, 0);
    for (int i = 1; i <= 10000; ++i)
        c->LineTo(0.01 * i, (i % 2) * 0.01);
    group.AddContour(c);
    mcToolpathDepths many;
    // At 32 bytes a move this comes to 2,240,000,000 bytes, above the 2,147,483,647 a signed
    // 32-bit count can hold.
    for (int i = 1; i <= 7000; ++i)  // 70 million line moves: more than 2 GB
        many.AddDepth(0.001 * i);
    auto huge = Make(group, many);
    // The flag is what distinguishes a refused toolpath from one that had nothing to cut, since
    // both have a buffer size of 0.
    EXPECT_TRUE(huge->HasTooManyMoves());
    EXPECT_EQ(huge->GetMoveBufferSize(), 0);

    vdContourGroup small;
    small.AddContour(Square(10, 10, 20));
    auto fine = Make(small, Depths({3, 6}));
    EXPECT_FALSE(fine->HasTooManyMoves());
    EXPECT_GT(fine->GetMoveBufferSize(), 0);
}

}  // namespace mcContourGroupToolpath_test
