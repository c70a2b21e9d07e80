#include "toolpath/mcProfileToolpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdTabLineSpan.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "toolpath/mcLeadData.h"
#include "toolpath/mcToolpathDepths.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"
#include "util/utThreadPool.h"

namespace mcProfileToolpath_test {

using namespace archive_bytes;
using namespace move_test;

namespace {
class ProfileToolpath : public ToolpathTestJob {};

// Counter-clockwise from (x0, y0).
vdContour* Square(double x0, double y0, double side)
{
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(x0, y0);
    c->LineTo(x0 + side, y0);
    c->LineTo(x0 + side, y0 + side);
    c->LineTo(x0, y0 + side);
    c->LineTo(x0, y0);
    return c;
}

// The square of side 40 with a holding tab of height 3 on its first side from x 10 to x 20.
vdContour* SquareWithTab()
{
    auto* c = new vdContour(1, 0.001);
    auto line = [&](gePoint3 a, gePoint3 b) { EXPECT_TRUE(c->AddSpan(new vdLineSpan(a, b))); };
    auto tab = [&](gePoint3 a, gePoint3 b) { EXPECT_TRUE(c->AddSpan(new vdTabLineSpan(a, b, 3))); };
    line({0, 0, 0}, {10, 0, 0});
    tab({10, 0, 0}, {10, 0, 3});
    tab({10, 0, 3}, {20, 0, 3});
    tab({20, 0, 3}, {20, 0, 0});
    line({20, 0, 0}, {40, 0, 0});
    line({40, 0, 0}, {40, 40, 0});
    line({40, 40, 0}, {0, 40, 0});
    line({0, 40, 0}, {0, 0, 0});
    return c;
}

struct Profile {
    mcProfileToolpathData data;
    mcRampingData ramping;
    mcLeadData leads;
    bool optimise = false;
    double tolerance = 0.001;
    bool fluting = false;

    // On the vector, along the contours' own direction.
    explicit Profile(std::initializer_list<double> depths)
    {
        data.m_profileType = mcProfileOnVector;
        data.m_cutDirection = 1;
        data.m_passDepths = depths;
    }
    // A straight lead-in at right angles, on the outside.
    void LeadIn(double length)
    {
        data.m_profileType = mcProfileOutside;
        leads.m_doLeadIn = true;
        leads.m_leadType = mcLeadLine;
        leads.m_leadLength = length;
        leads.m_linearAngle = 90.0;
    }
    void Ramp(int type, double distance = 0.0)
    {
        ramping.m_doRamping = true;
        ramping.m_rampingType = type;
        ramping.m_rampingConstraint = 0;
        ramping.m_rampingDistance = distance;
    }
};

std::unique_ptr<mcProfileToolpath> Make(vdContourGroup& group, const Profile& s, bool* trimmed = nullptr,
                                        vdContourGroup** cut = nullptr)
{
    bool flag = true;
    auto tp = std::make_unique<mcProfileToolpath>(L"P", nullptr, s.data, s.ramping, s.leads, mcToolpathPosData(),
                                                  &group, nullptr, s.optimise, s.tolerance, flag, s.fluting, cut);
    if (trimmed)
        *trimmed = flag;
    return tp;
}

std::vector<mcMoveRecord> Records(const mcToolpath& tp)
{
    std::vector<mcMoveRecord> out;
    const uint8_t* data = tp.GetMoveBuffer();
    const int size = tp.GetMoveBufferSize();
    for (int off = 0; data && off + mcMoveHeadSize <= size;) {
        mcMoveRecord r;
        mcReadMoveRecord(data, size, off, r);
        out.push_back(r);
        off += r.size > 0 ? r.size : size;
    }
    return out;
}

std::vector<int32_t> TypesOf(const mcToolpath& tp)
{
    std::vector<int32_t> t;
    for (const auto& r : Records(tp))
        t.push_back(r.type);
    return t;
}

std::vector<mcMoveRecord> OfType(const mcToolpath& tp, int32_t type)
{
    std::vector<mcMoveRecord> out;
    for (const auto& r : Records(tp))
        if (r.type == type)
            out.push_back(r);
    return out;
}

// The records as a walk that takes arcs whole sees them: an arc's pieces stepped over.
std::vector<mcMoveRecord> Walk(const mcToolpath& tp)
{
    std::vector<mcMoveRecord> out;
    const uint8_t* data = tp.GetMoveBuffer();
    const int size = tp.GetMoveBufferSize();
    for (int off = mcFirstMoveRecord(data, size, true); off >= 0; off = mcNextMoveRecord(data, size, off, true)) {
        mcMoveRecord r;
        if (mcReadMoveRecord(data, size, off, r))
            out.push_back(r);
    }
    return out;
}

float LowestZ(const mcToolpath& tp)
{
    float lowest = 1e9f;
    for (const auto& r : Records(tp))
        lowest = std::min(lowest, r.to.z);
    return lowest;
}
}  // namespace

TEST_F(ProfileToolpath, ClosedContourAtThreePassesInTheProfileDirection)
{
    vdContourGroup group;
    group.AddContour(Square(10, 10, 20));
    Profile s({3, 6, 9});
    auto tp = Make(group, s);
    std::vector<int32_t> expected = {9, 2, 0};
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), {7, 3, 3, 3, 3});
    expected.insert(expected.end(), {8, 1, 10});
    EXPECT_EQ(TypesOf(*tp), expected);
    EXPECT_EQ(tp->GetMoveBufferSize(), 672);
    const auto recs = Records(*tp);
    EXPECT_EQ(recs[0].to.z, 20.0f);
    EXPECT_EQ(recs[1].to.z, 6.0f);
    EXPECT_EQ(recs[3].to.z, -3.0f);
    EXPECT_EQ(recs[8].to.z, -6.0f);
    EXPECT_EQ(recs[13].to.z, -9.0f);
    EXPECT_EQ(recs[4].to.x, 30.0f);  // along the drawn direction
    EXPECT_EQ(recs[4].to.y, 10.0f);

    // Outside, cut direction 0: the lap runs the other way; the caller's contour keeps its direction.
    s.data.m_profileType = mcProfileOutside;
    s.data.m_cutDirection = 0;
    auto reversed = Make(group, s);
    const auto rr = Records(*reversed);
    EXPECT_EQ(rr[4].to.x, 10.0f);
    EXPECT_EQ(rr[4].to.y, 30.0f);
    EXPECT_TRUE(group.GetFirstContour()->IsCounterClockwise());

    // The reverse rule over the types and directions, and without orientation.
    mcProfileToolpathData d;
    const struct { int type, direction; bool orient, reversed; } cases[] = {
        {0, 0, true, true}, {0, 1, true, false}, {1, 0, true, false}, {1, 1, true, true},
        {2, 0, true, true}, {2, 1, true, false}, {1, 0, false, true},
    };
    for (const auto& c : cases) {
        d.m_profileType = c.type;
        d.m_cutDirection = c.direction;
        d.m_orientContours = c.orient;
        EXPECT_EQ(d.IsReversed(), c.reversed) << c.type << " " << c.direction;
    }

    vdContourGroup empty;
    EXPECT_TRUE(Make(empty, s)->IsEmpty());
}

TEST_F(ProfileToolpath, TabsLiftTheToolOnlyOnLevelsBelowTheirTop)
{
    vdContourGroup group;
    group.AddContour(SquareWithTab());
    auto tp = Make(group, Profile({4, 8, 10}));
    // Per pass, the Z of the feeds that end on the tab top (x 20, y 0 reached along the tab).
    std::vector<float> tabTops;
    std::vector<int32_t> plungesAtTabEnd;
    const auto recs = Records(*tp);
    for (const auto& r : recs)
        if (r.to.x == 20.0f && r.to.y == 0.0f && r.from.x == 10.0f)
            tabTops.push_back(r.to.z);
    EXPECT_EQ(tabTops, (std::vector<float>{-4.0f, -7.0f, -7.0f}));
    // Down off the tab: a plunge to the level at its far end on the lifted passes.
    for (const auto& r : recs)
        if (r.type == mcMoveTypePlunge && r.from.x == 20.0f && r.to.x == 20.0f && r.from.z == -7.0f)
            plungesAtTabEnd.push_back(static_cast<int32_t>(r.to.z));
    EXPECT_EQ(plungesAtTabEnd, (std::vector<int32_t>{-8, -10}));
    EXPECT_EQ(LowestZ(*tp), -10.0f);
}

TEST_F(ProfileToolpath, SpiralRampCutsOnlyTheDescentUntilTheLastPass)
{
    vdContourGroup group;
    group.AddContour(Square(0, 0, 40));
    Profile s({3, 6, 9});
    s.Ramp(mcRampSpiral);
    auto tp = Make(group, s);
    const auto recs = Records(*tp);
    // Every move between the link and the last level descends or holds; feeds only at -9.
    int feeds = 0;
    float z = 6.0f;
    for (const auto& r : recs) {
        if (r.type == mcMoveTypeFeed) {
            ++feeds;
            EXPECT_EQ(r.to.z, -9.0f);
        }
        if (r.type == mcMoveTypePlunge) {
            EXPECT_LE(r.to.z, z);
            z = r.to.z;
        }
    }
    EXPECT_EQ(feeds, 4);  // one flat lap
    // Down to the start Z, three spiral laps of four corners each, then the flat lap.
    const auto plunges = OfType(*tp, mcMoveTypePlunge);
    ASSERT_EQ(plunges.size(), 13u);
    EXPECT_EQ(plunges[0].to.z, 0.0f);
    EXPECT_EQ(plunges[2].to.z, -1.5f);  // halfway round the first lap
    EXPECT_EQ(plunges[4].to.z, -3.0f);
    EXPECT_EQ(plunges[12].to.z, -9.0f);

    // Fluting: the entry and the ramp, no lap.
    s.fluting = true;
    auto flute = Make(group, s);
    EXPECT_TRUE(OfType(*flute, mcMoveTypeFeed).empty());
    EXPECT_FALSE(OfType(*flute, mcMoveTypePlunge).empty());
    EXPECT_EQ(LowestZ(*flute), -9.0f);
}

TEST_F(ProfileToolpath, OneWayRampMovesTheLapStartToTheRampEnd)
{
    vdContourGroup group;
    group.AddContour(Square(0, 0, 40));
    Profile s({4});
    s.Ramp(mcRampStraight, 15.0);
    auto tp = Make(group, s);
    const auto recs = Records(*tp);
    // Down to the start Z, then the ramp along the first side reaches the level 15 along.
    const auto plunges = OfType(*tp, mcMoveTypePlunge);
    ASSERT_FALSE(plunges.empty());
    EXPECT_EQ(plunges.back().to.x, 15.0f);
    EXPECT_EQ(plunges.back().to.y, 0.0f);
    EXPECT_EQ(plunges.back().to.z, -4.0f);
    // The lap starts there and comes round to it.
    const auto feeds = OfType(*tp, mcMoveTypeFeed);
    ASSERT_EQ(feeds.size(), 5u);
    EXPECT_EQ(feeds.front().from.x, 15.0f);
    EXPECT_EQ(feeds.front().to.x, 40.0f);
    EXPECT_EQ(feeds.back().to.x, 15.0f);
    EXPECT_EQ(feeds.back().to.y, 0.0f);
    // The caller's contour is put back to start at its old start.
    EXPECT_EQ(group.GetFirstContour()->GetStartPoint().x, 0.0);

    // With start optimisation asked, the ramp still decides the start of the lap.
    vdContourGroup moved;
    moved.AddContour(Square(0, 0, 40));
    s.optimise = true;
    auto optimised = Make(moved, s);
    EXPECT_EQ(OfType(*optimised, mcMoveTypeFeed).front().from.x, 15.0f);
    EXPECT_FALSE(optimised->IsEmpty());
}

TEST_F(ProfileToolpath, ZigZagRampOnAnOpenContourGoesForwardAndBack)
{
    vdContourGroup group;
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(0, 0);
    c->LineTo(30, 0);
    group.AddContour(c);
    Profile s({2});
    s.Ramp(mcRampZigZag, 10.0);
    auto tp = Make(group, s);
    const auto plunges = OfType(*tp, mcMoveTypePlunge);
    // Link down to the start Z, then out 10 to -1 and back to -2.
    ASSERT_EQ(plunges.size(), 3u);
    EXPECT_EQ(plunges[0].to.z, 0.0f);
    EXPECT_EQ(plunges[1].to.x, 10.0f);
    EXPECT_EQ(plunges[1].to.z, -1.0f);
    EXPECT_EQ(plunges[2].to.x, 0.0f);
    EXPECT_EQ(plunges[2].to.z, -2.0f);
    const auto feeds = OfType(*tp, mcMoveTypeFeed);
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_EQ(feeds[0].to.x, 30.0f);
}

TEST_F(ProfileToolpath, ArcsAreKeptWholeWithAToleranceAndFlattenedWithout)
{
    vdContourGroup group;
    group.AddContour(vdContour::CreateCircle(0, 0, 10, 0.001, 0));
    Profile s({1});
    auto tp = Make(group, s);
    const auto arcs = OfType(*tp, mcMoveTypeArc);
    ASSERT_EQ(arcs.size(), 4u);
    EXPECT_EQ(arcs[0].to.z, -1.0f);

    s.tolerance = 0.0;
    auto flat = Make(group, s);
    EXPECT_TRUE(OfType(*flat, mcMoveTypeArc).empty());
    EXPECT_GT(OfType(*flat, mcMoveTypeFeed).size(), 8u);
}

TEST_F(ProfileToolpath, LeadsAreCutAndHandedBack)
{
    vdContourGroup group;
    group.AddContour(Square(0, 0, 40));
    Profile s({2});
    s.LeadIn(5.0);
    s.data.m_cutDirection = 1;
    bool trimmed = true;
    vdContourGroup* cut = nullptr;
    auto tp = Make(group, s, &trimmed, &cut);
    std::unique_ptr<vdContourGroup> owned(cut);
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(trimmed);
    ASSERT_EQ(cut->GetCount(), 1);
    EXPECT_EQ(cut->GetFirstContour()->GetFirstSpan()->GetKind(), vdKindLeadInLine);
    // The toolpath starts cutting at the lead's start, 5 away from the square.
    const auto recs = Records(*tp);
    const gePoint3 leadStart = cut->GetFirstContour()->GetStartPoint();
    EXPECT_EQ(recs[1].to.x, static_cast<float>(leadStart.x));
    EXPECT_EQ(recs[1].to.y, static_cast<float>(leadStart.y));
    EXPECT_NEAR(std::hypot(leadStart.x, leadStart.y), 5.0, 1e-9);
    EXPECT_TRUE(leadStart.x < -1.0 || leadStart.y < -1.0);  // outside
    EXPECT_EQ(group.GetFirstContour()->GetSpanCount(), 4);  // the caller's contours carry no leads
}

TEST_F(ProfileToolpath, StoredFormRoundTripsThroughTheManager)
{
    vdContourGroup group;
    group.AddContour(Square(0, 0, 10));
    Profile s({2, 4});
    s.data.m_startDepth = 1.0;
    s.data.m_orientContours = false;
    s.tolerance = 0.25;
    auto tp = Make(group, s);
    const Bytes bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(tp.get()); });
    mcProfileToolpath* back = nullptr;
    Load(bytes, [&](CArchive& ar) { ar >> back; });
    std::unique_ptr<mcProfileToolpath> owned(back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetProfileTolerance(), 0.25);
    EXPECT_EQ(back->GetProfileData().m_passDepths, (std::vector<double>{2, 4}));
    EXPECT_EQ(back->GetProfileData().m_profileType, mcProfileOnVector);
    EXPECT_FALSE(back->GetProfileData().m_orientContours);
    EXPECT_EQ(back->GetProfileData().m_startDepth, 0.0);  // not stored
    EXPECT_EQ(Store([&](CArchive& ar) { ar << static_cast<const CObject*>(back); }), bytes);

    // The tail: toolpath version 2, data version 2, type, direction, reserved, count, depths, flag,
    // tolerance.
    const Bytes tail = Cat({Le32(2), Le32(2), Le32(2), Le32(1), F64(0), Le32(2), F64(2), F64(4), Bytes{0}, F64(0.25)});
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<long>(tail.size())));

    // Version 1 of both: no tolerance, no flag.
    Bytes v1(bytes.begin(), bytes.end() - static_cast<long>(tail.size()));
    v1 = Cat({v1, Le32(1), Le32(1), Le32(2), Le32(1), F64(0), Le32(2), F64(2), F64(4)});
    Load(v1, [&](CArchive& ar) { ar >> back; });
    owned.reset(back);
    EXPECT_EQ(back->GetProfileTolerance(), 0.0);
    EXPECT_TRUE(back->GetProfileData().m_orientContours);
    EXPECT_EQ(back->GetProfileData().m_passDepths.size(), 2u);

    auto refused = [&](Bytes b, const wchar_t* message) {
        try {
            Load(b, [&](CArchive& ar) { ar >> back; });
            delete back;
            ADD_FAILURE() << "read";
        } catch (const PersistError& e) {
            EXPECT_EQ(e.Text(), message);
        }
    };
    const size_t at = bytes.size() - tail.size();
    Bytes v3 = bytes;
    v3[at] = 3;
    refused(v3, L"mcProfileToolpath::Serialize - wrong version");
    v3 = bytes;
    v3[at + 4] = 3;
    refused(v3, L"mcProfileToolpathData::Serialize - wrong version");
    Bytes negative = bytes;
    negative[at + 4 + 4 + 8 + 8 + 3] = 0x80;  // the count's top byte
    refused(negative, L"mcProfileToolpathData::Serialize - invalid data");

    // Through the toolpath list's stream.
    mcToolpathManager manager;
    manager.AddToolpath(tp.release());
    const Bytes stream = Store([&](CArchive& ar) { manager.Serialize(ar); });
    mcToolpathManager other;
    Load(stream, [&](CArchive& ar) { other.Serialize(ar); });
    ASSERT_EQ(other.GetCount(), 1);
    EXPECT_NE(dynamic_cast<mcProfileToolpath*>(other.GetToolpath(0)), nullptr);
    EXPECT_EQ(Store([&](CArchive& ar) { other.Serialize(ar); }), stream);
}

TEST_F(ProfileToolpath, ARampOverATabNeverGoesBelowItsSlope)
{
    vdContourGroup group;
    group.AddContour(SquareWithTab());
    Profile s({8});
    s.Ramp(mcRampStraight, 30.0);
    auto tp = Make(group, s);
    // The ramp: from the start Z down 8 over 30 along the first side, past the tab from x 10 to 20,
    // whose top lies below the ramp at its near end and above it at its far end.
    int ramp = 0;
    bool overTab = false;
    for (const auto& r : Records(*tp)) {
        if (r.type == mcMoveTypeFeed)
            break;  // the lap
        if (r.type != mcMoveTypePlunge || r.from.z > 0.0f)
            continue;  // the link down to the start Z
        ++ramp;
        EXPECT_GE(r.to.z, -8.0 * r.to.x / 30.0 - 1e-4) << r.to.x;
        overTab = overTab || (r.to.x == 20.0f && r.to.z == -5.0f);
    }
    EXPECT_GE(ramp, 3);
    EXPECT_TRUE(overTab);  // riding on the tab where it stands above the ramp
    EXPECT_EQ(LowestZ(*tp), -8.0f);
}

TEST_F(ProfileToolpath, ArcsUnderATabStayArcsOnEveryPass)
{
    // A circle with a flat tab of height 3 over part of its first quarter: under the tab, on the
    // passes above its top and over it on the passes below, the tool still moves in arcs.
    for (const bool acrossTheStart : {false, true}) {
        SCOPED_TRACE(acrossTheStart ? "the tab straddles the start" : "the tab inside an arc");
        vdContour* circle = vdContour::CreateCircle(0, 0, 10, 0.001, 0);
        const double angle = acrossTheStart ? 0.0 : 0.6;
        ASSERT_TRUE(circle->AddTabAt({10 * std::cos(angle), 10 * std::sin(angle)}, 5, 3, false, 0.1));
        ASSERT_TRUE(circle->ShapeTabs(false));
        vdContourGroup group;
        group.AddContour(circle);
        auto tp = Make(group, Profile({4, 8, 10}));
        int arcsOnTheTab = 0;
        for (const auto& r : Walk(*tp)) {
            const bool across = std::hypot(r.to.x - r.from.x, r.to.y - r.from.y) > 1e-4;
            EXPECT_FALSE(r.type == mcMoveTypeFeed && across)
                << "a chord from " << r.from.x << ", " << r.from.y << " to " << r.to.x << ", " << r.to.y << " at "
                << r.to.z;
            arcsOnTheTab += r.type == mcMoveTypeArc && r.to.z == -7.0f && r.from.z == -7.0f;
        }
        EXPECT_GE(arcsOnTheTab, 2);  // the last two passes cross the tab's top
        EXPECT_EQ(LowestZ(*tp), -10.0f);
    }
}

// Several threads make each contour's moves apart and join them; one thread makes them in one
// pass. Contours of different lengths (a tab, arcs, open ones), one of which ends a hair beside
// where the next starts, so that the link to it does not move the tool and its moves start from
// that end, and enough circles after them for several blocks of contours: the bytes and the
// contours as cut must not depend on the number of threads.
TEST_F(ProfileToolpath, MovesAreTheSameWhateverTheNumberOfThreads)
{
    auto contours = [] {
        auto group = std::make_unique<vdContourGroup>();
        group->AddContour(SquareWithTab());
        group->AddContour(Square(100, 0, 10));
        group->AddContour(vdContour::CreateCircle(200, 50, 25, 0.001, 0));
        auto* ring = new vdContour(1, 0.001);
        ring->MoveTo(400, 200);
        for (int i = 1; i <= 60; ++i) {
            const double a = 2.0 * 3.14159265358979 * i / 60;
            const gePoint2 p(350 + 50 * std::cos(a), 200 + 50 * std::sin(a));
            if (i % 2)
                ring->LineTo(p);
            else
                ring->ArcTo(p, 0.1);
        }
        group->AddContour(ring);
        auto* first = new vdContour(1, 0.001);
        first->MoveTo(300, 0);
        first->LineTo(350, 0.000001);
        group->AddContour(first);
        auto* next = new vdContour(1, 0.001);
        next->MoveTo(350, 0);
        next->LineTo(350, 60);
        next->LineTo(320, 90);
        group->AddContour(next);
        // Enough circles that the contours are worked on in several blocks.
        for (int i = 0; i < 150; ++i)
            group->AddContour(vdContour::CreateCircle(20.0 * (i % 15), 300.0 + 20.0 * (i / 15), 5.0 + 0.01 * i, 0.001, 0));
        return group;
    };
    struct Case {
        const char* name;
        std::function<void(Profile&)> set;
    };
    const Case cases[] = {
        {"on the vectors, arcs kept whole", [](Profile&) {}},
        {"starts moved nearest, arcs flattened",
         [](Profile& s) {
             s.optimise = true;
             s.tolerance = 0.0;
         }},
        {"outside, reversed, with lead-ins",
         [](Profile& s) {
             s.LeadIn(3.0);
             s.data.m_cutDirection = 0;
         }},
        {"ramped", [](Profile& s) { s.Ramp(mcRampStraight, 8.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile s({2, 4, 6});
        c.set(s);
        std::vector<uint8_t> first;
        std::vector<gePoint3> firstStarts;
        for (int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            utThreadPool::SetSharedThreadCount(threads);
            auto group = contours();
            vdContourGroup* cut = nullptr;
            auto tp = Make(*group, s, nullptr, &cut);
            std::unique_ptr<vdContourGroup> owned(cut);
            ASSERT_NE(cut, nullptr);
            ASSERT_GT(tp->GetMoveBufferSize(), 1000);
            const std::vector<uint8_t> bytes(tp->GetMoveBuffer(), tp->GetMoveBuffer() + tp->GetMoveBufferSize());
            std::vector<gePoint3> starts;
            for (const vdContour* k : cut->GetContours())
                starts.push_back(k->GetStartPoint());
            if (threads == 1) {
                first = bytes;
                firstStarts = starts;
                continue;
            }
            EXPECT_TRUE(bytes == first);
            EXPECT_TRUE(starts == firstStarts);
        }
    }
    utThreadPool::SetSharedThreadCount(utThreadCount());
}
// A profile whose moves would pass what one toolpath holds (its size counted and stored in 32 bits)
// says so and holds none, on each road its moves are made by, where the count in an int wrapped
// and the toolpath came out empty or cut short without a word. Only measured: nothing near 2 GB is
// asked for.
TEST_F(ProfileToolpath, MovesBeyondWhatAToolpathHoldsAreRefusedOnEveryRoad)
{
    // A zigzag of 10,000 lines: at 3,600 passes some 36 million line moves, 1.15 GB, each.
    auto zigzag = [](double y) {
        auto* c = new vdContour(1, 0.001);
        c->MoveTo(0, y);
        for (int i = 1; i <= 10000; ++i)
            c->LineTo(0.01 * i, y + (i % 2) * 0.01);
        return c;
    };
    struct Case {
        const char* road;
        int contours;  // one contour: in one go; several: side by side, joined in order
        int passes;
        bool ramped;   // a ramp measures its moves twice
        bool refused;
    };
    const Case cases[] = {
        {"one contour, 2.3 GB", 1, 7200, false, true},
        {"two contours side by side, each under 2 GB, 2.3 GB joined", 2, 3600, false, true},
        {"one contour ramped, 2.3 GB", 1, 7200, true, true},
        {"two contours side by side, 3 MB", 2, 5, false, false},
    };
    utThreadPool::SetSharedThreadCount(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        vdContourGroup group;
        for (int k = 0; k < c.contours; ++k)
            group.AddContour(zigzag(10.0 * k));
        Profile s({});
        for (int i = 1; i <= c.passes; ++i)
            s.data.m_passDepths.push_back(0.001 * i);
        if (c.ramped)
            s.Ramp(mcRampStraight, 1.0);
        vdContourGroup* cut = nullptr;
        auto tp = Make(group, s, nullptr, &cut);
        std::unique_ptr<vdContourGroup> owned(cut);
        EXPECT_EQ(tp->HasTooManyMoves(), c.refused);
        if (c.refused) {
            EXPECT_EQ(tp->GetMoveBufferSize(), 0);
            EXPECT_EQ(cut, nullptr);  // no preview of a cut that is not made
        } else {
            EXPECT_GT(tp->GetMoveBufferSize(), 2 * 5 * 10000 * mcMoveHeadSize);
            EXPECT_NE(cut, nullptr);
        }
    }
    utThreadPool::SetSharedThreadCount(utThreadCount());
}

}  // namespace mcProfileToolpath_test
