/*
 * Exercises mcToolpath from the raw move buffer outward: building records, walking them into a
 * sink, editing them in place and storing them in an archive. Most tests build a buffer with the
 * helpers below, hand it to a toolpath and compare the records, or what a RecordingSink received,
 * with values worked out by hand. A walk needs a tool, so tests that output moves use
 * MakeCuttingToolpath, while tests that only edit or measure moves do without one. An
 * mcSimulationState carries the position from one OutputMoves call to the next, which is how the
 * step modes are tested. The wrap and the job's material block are global settings that the last
 * test changes.
 */
#include "toolpath/mcToolpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/veEntityGroup.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdArcSpan.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "toolpath/mcRotaryWrap.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dRecordingView.h"
#include "toolpath/mcSimulationState.h"

using namespace archive_bytes;
using namespace move_test;

namespace {
// Adds nothing to the job fixture; it gives these tests their suite name and the same job set-up
// before each one.
class Toolpath : public ToolpathTestJob {};

// Safe Z 5 and start Z 1 in the job above (Z 0 on the surface).
std::unique_ptr<mcToolpath> MakeToolpath(std::vector<uint8_t> moves = {})
{
    mcToolpathPosData pos;
    pos.m_safeZGap = 5.0;
    pos.m_startZGap = 1.0;
    auto tp = std::make_unique<mcToolpath>(L"P1", nullptr, pos, nullptr);
    tp->SetMoveBuffer(std::move(moves));
    return tp;
}

// The same with an end mill, as every toolpath that is output has a tool.
std::unique_ptr<mcToolpath> MakeCuttingToolpath(std::vector<uint8_t> moves = {})
{
    // The tool below is a local that is gone once this returns, so callers can walk the toolpath
    // only because SetTool keeps a tool of its own.
    auto tp = MakeToolpath(std::move(moves));
    mcToolData data;
    data.SetInMM(true);
    const mcEndMillTool mill(data);
    EXPECT_TRUE(tp->SetTool(&mill));
    return tp;
}

// Builds start record, half circle and end record, and answers in n how many line pieces follow
// the arc head. The chord is 20 long, so the radius is 10, the centre (10, 0) and the arc's middle
// (10, -10). The buffer holds 32 bytes of start, 88 of arc head, 32 for each piece and 32 of end,
// hence n = (size - 64 - 88) / 32.
std::vector<uint8_t> ArcToolpathMoves(int* n)
{
    const vdArcSpan span({0, 0, -1}, {20, 0, -1}, 1.0);
    const mcMovePoint from{0, 0, -1, 0}, to{20, 0, -1, 0};
    std::vector<gePoint3> scratch;
    // Runs twice over the same code: with a null cursor it only adds up sizes, then with a cursor
    // of that size it writes. Both passes must take the same path, or the buffer would not fit
    // what is written.
    auto write = [&](mcMoveCursor* c) {
        int off = mcWritePointMove(mcMoveToolpathStart, from, c, 0);
        off += mcWriteArcOrLineMoves(span, from, to, c, off, 0.01, scratch);
        return off + mcWritePointMove(mcMoveToolpathEnd, to, c, off);
    };
    mcMoveCursor cursor(write(nullptr));
    write(&cursor);
    *n = (cursor.GetSize() - 64 - 88) / 32;
    return cursor.Data();
}

// Writes a link from current to next and answers the record types written.
std::vector<int32_t> Link(const mcToolpath& tp, mcMovePoint current, const mcMovePoint& next)
{
    // The current position goes in by reference and may be moved on by the sizing pass, so the
    // writing pass starts from a copy taken beforehand. Otherwise the second call would link from
    // the wrong point and its size could differ.
    mcMovePoint again = current;
    const int size = tp.WriteLinkMove(current, next, nullptr, 0);
    mcMoveCursor cursor(size);
    EXPECT_EQ(tp.WriteLinkMove(again, next, &cursor, 0), size);
    std::vector<int32_t> types;
    // A step of 32 is enough because links consist of plain records; an 88 byte arc head in
    // between would put every later read out of place.
    for (int off = 0; off < size; off += 32) {
        mcMoveRecord r;
        mcReadMoveRecord(cursor.Data().data(), size, off, r);
        types.push_back(r.type);
    }
    return types;
}
}  // namespace

TEST_F(Toolpath, ArcsReachASinkAsOneArcOrAsTheirPieces)
{
    int n = 0;
    auto tp = MakeCuttingToolpath(ArcToolpathMoves(&n));
    RecordingSink arcs;
    // The same buffer gives one arc or n feeds depending on what the sink says it can do. With
    // arcs supported the line pieces behind the head are skipped.
    arcs.features = {mcFeatureArcs};
    EXPECT_TRUE(tp->OutputMoves(&arcs, true, nullptr));
    ASSERT_EQ(arcs.moves.size(), 1u);
    EXPECT_EQ(arcs.moves[0].kind, mcMoveCcwArc);
    EXPECT_NEAR(arcs.full[0].arcCentreX, 10.0, 1e-5);
    EXPECT_NEAR(arcs.full[0].radius, 10.0, 1e-9);
    EXPECT_NEAR(arcs.full[0].angle, 180.0, 1e-6);

    RecordingSink lines;
    mcSimulationState state(tp.get(), &lines, nullptr);
    EXPECT_TRUE(tp->OutputMoves(&lines, true, &state));
    // Without the arc feature the head itself sends nothing and its n pieces arrive as ordinary
    // feeds, ending at x = 20 like the arc.
    EXPECT_EQ(lines.Kinds(), std::vector<int>(n, mcMoveFeed));
    EXPECT_NEAR(lines.moves.back().x, 20.0, 1e-5);
    EXPECT_EQ(state.status, mcSimulationState::Finished);
    // The state's count ends one above the n feeds the sink saw, so it can't be used as the number
    // of moves sent.
    EXPECT_EQ(state.moveCount, n + 1);
}

TEST_F(Toolpath, LinksWriteOnlyTheMovesNeeded)
{
    auto tp = MakeToolpath();
    const double tol = mcGetMoveTolerance();
    const mcMovePoint below{10, 10, -2, 0};
    // Half a tolerance off in X and Z counts as already there, so no record is written. The
    // offsets are cast to float because that is how move points hold their coordinates.
    EXPECT_TRUE(Link(*tp, below, {10.0f + static_cast<float>(tol / 2), 10, -2.0f + static_cast<float>(tol / 2), 0}).empty());
    // Same XY and a lower Z needs no retract: the tool goes straight down. At safe Z a rapid is
    // enough, and only a change of XY below it takes all three moves.
    EXPECT_EQ(Link(*tp, below, {10, 10, -4, 0}), (std::vector<int32_t>{mcMoveTypePlunge}));
    EXPECT_EQ(Link(*tp, {0, 0, 5, 0}, {30, 0, 5, 0}), (std::vector<int32_t>{mcMoveTypeRapid}));
    EXPECT_EQ(Link(*tp, below, {30, 0, -2, 0}),
              (std::vector<int32_t>{mcMoveTypeRetract, mcMoveTypeRapid, mcMoveTypePlunge}));
    mcMovePoint cur = below;
    // With a null cursor nothing is written, yet the position still moves up to the safe Z, 5
    // above the surface at 0. Sizing passes depend on this, since the next link starts from that
    // position.
    tp->WriteRetractMove(cur, nullptr, 0);
    EXPECT_EQ(cur.z, 5.0f);
}

TEST_F(Toolpath, APlungeFromAboveTheStartZComesAsARapidAndAPlungeWhereTheSinkAsks)
{
    // Record types are written as numbers in these buffers: 9 starts and 10 ends the toolpath, 2
    // is a rapid, 7 a plunge, 3 a feed and 8 a retract. This one is a single plunge from 5 to -3
    // past the start Z at 1.
    auto tp = MakeCuttingToolpath(Buffer({{9, {0, 0, 5, 0}, {0, 0, 5, 0}}, {7, {0, 0, 5, 0}, {0, 0, -3, 0}}, {10, {}, {}}}));
    RecordingSink sink;
    sink.features = {mcFeatureRapidPlunge};
    EXPECT_TRUE(tp->OutputMoves(&sink, true, nullptr));
    ASSERT_EQ(sink.Kinds(), (std::vector<int>{mcMoveRapid, mcMovePlunge}));
    // The plunge is split at the start Z: a rapid from 5 down to 1, then a plunge from 1 to -3.
    // The split-off rapid carries the mark of the walk's first rapid, although the buffer holds no
    // rapid record.
    EXPECT_EQ(sink.moves[0].z, 1.0);
    EXPECT_TRUE(sink.moves[0].first);
    EXPECT_EQ(sink.moves[1].z, -3.0);

    // A plunge that starts below the start Z stays one plunge; so does one into a plain sink.
    auto low = MakeCuttingToolpath(Buffer({{9, {}, {}}, {7, {0, 0, 0.5f, 0}, {0, 0, -3, 0}}, {10, {}, {}}}));
    // Starting at 0.5, below the start Z of 1, there is no stretch left to cover as a rapid, so
    // even a sink that asks for the split gets one move.
    RecordingSink second;
    second.features = {mcFeatureRapidPlunge};
    low->OutputMoves(&second, true, nullptr);
    EXPECT_EQ(second.Kinds(), (std::vector<int>{mcMovePlunge}));
    RecordingSink plain;
    tp->OutputMoves(&plain, true, nullptr);
    EXPECT_EQ(plain.Kinds(), (std::vector<int>{mcMovePlunge}));
}

TEST_F(Toolpath, StepModesRunToTheNextRapidAfterCuttingOrOneMoveAtATime)
{
    auto tp = MakeCuttingToolpath(TypeBuffer({9, 2, 7, 3, 3, 8, 2, 10}));
    RecordingSink sink;
    mcSimulationState state(tp.get(), &sink, nullptr);
    // Mode 1 stops in front of the first rapid that follows cutting. The opening rapid doesn't
    // stop it, as nothing has been cut yet; the seventh record does, so five moves go out and the
    // last rapid waits for the next call.
    state.mode = 1;
    EXPECT_TRUE(tp->OutputMoves(&sink, true, &state));
    EXPECT_EQ(sink.Kinds(), (std::vector<int>{mcMoveRapid, mcMovePlunge, mcMoveFeed, mcMoveFeed, mcMoveRetract}));
    EXPECT_EQ(state.status, mcSimulationState::MoreToDo);
    tp->OutputMoves(&sink, true, &state);
    EXPECT_EQ(sink.moves.size(), 6u);
    EXPECT_FALSE(sink.moves[5].first);  // only the walk's first rapid is marked
    EXPECT_EQ(state.status, mcSimulationState::Finished);

    int n = 0;
    auto arc = MakeCuttingToolpath(ArcToolpathMoves(&n));
    RecordingSink steps;
    mcSimulationState one(arc.get(), &steps, nullptr);
    // Mode 2 handles one step for each call, and a step may send nothing or many moves.
    one.mode = 2;
    arc->OutputMoves(&steps, true, &one);  // the start record leads up to the arc
    EXPECT_EQ(steps.moves.size(), 0u);
    arc->OutputMoves(&steps, true, &one);  // the arc's pieces run as one step
    EXPECT_EQ(static_cast<int>(steps.moves.size()), n);
    // The end record needs no call of its own: once the last cutting step is out, the walk is
    // finished.
    EXPECT_EQ(one.status, mcSimulationState::Finished);
}

TEST_F(Toolpath, ASinkThatFailsStopsTheWalk)
{
    auto tp = MakeCuttingToolpath(TypeBuffer({9, 2, 7, 3, 3, 8, 10}));
    RecordingSink sink;
    // The sink stores a move before refusing it, so with a limit of 2 the third move is recorded
    // as well. The feed and retract after it don't arrive, and the state keeps the failure apart
    // from a normal finish.
    sink.failAfter = 2;
    mcSimulationState state(tp.get(), &sink, nullptr);
    EXPECT_FALSE(tp->OutputMoves(&sink, true, &state));
    EXPECT_EQ(sink.moves.size(), 3u);
    EXPECT_EQ(state.status, mcSimulationState::SinkFailed);
}

TEST_F(Toolpath, ARotaryToolpathNeedsASinkWithRotaryMoves)
{
    auto tp = MakeCuttingToolpath(TypeBuffer({9, 2, 10}));
    tp->SetBool(L"IsRotaryToolpath", true);
    RecordingSink sink;
    // The sink is asked for the rotary feature before anything is sent, so a refusal leaves it
    // without a single move rather than with half a toolpath.
    EXPECT_FALSE(tp->OutputMoves(&sink, true, nullptr));
    EXPECT_TRUE(sink.moves.empty());
    sink.features = {mcFeatureRotary};
    EXPECT_TRUE(tp->OutputMoves(&sink, true, nullptr));
    EXPECT_EQ(sink.moves.size(), 1u);
}

TEST_F(Toolpath, AToolpathWithoutAToolCannotBeWalked)
{
    auto tp = MakeToolpath(TypeBuffer({9, 2, 7, 3, 8, 10}));
    RecordingSink sink;
    EXPECT_FALSE(tp->OutputMoves(&sink, true, nullptr));
    mcSimulationState state(tp.get(), &sink, nullptr);
    // A state made for a toolpath without a tool is failed from the start, and a walk given that
    // state refuses too. The sink's begin count stays 0, so nothing has to be closed on this path.
    EXPECT_TRUE(state.IsFailed());
    EXPECT_FALSE(tp->OutputMoves(&sink, true, &state));
    EXPECT_TRUE(sink.moves.empty());
    EXPECT_EQ(sink.begins, 0);
}

TEST_F(Toolpath, RepairOfImportedMovesKeepsOneContourAndEndsAtHome)
{
    // TypeBuffer gives each record its own point, with x equal to the record's index. Types 0 and
    // 1 open and close a contour, so this is two contours joined by a rapid.
    auto tp = MakeToolpath(TypeBuffer({9, 2, 0, 3, 1, 2, 0, 3, 1, 10}));
    tp->GetPosData().m_homeX = 7.0f;
    ASSERT_TRUE(tp->CompactLegacyMoves());
    const std::vector<uint8_t> moves(tp->GetMoveBuffer(), tp->GetMoveBuffer() + tp->GetMoveBufferSize());
    // Ten records become eight: contour end, rapid and contour start between the two feeds give
    // way to one feed, leaving a single contour from the first 0 to the last 1.
    EXPECT_EQ(Types(moves), (std::vector<int32_t>{9, 2, 0, 3, 3, 3, 1, 10}));
    // The last contour end was record 8, so its x is 8. The terminator is now record 7 and goes to
    // the home x of 7, but GetEndPosition looks at the move before it.
    EXPECT_EQ(tp->GetEndPosition().x, 8.0f);  // the last contour end, before the new terminator
    mcMoveRecord end;
    mcReadMoveRecord(moves.data(), static_cast<int>(moves.size()), 7 * 32, end);
    EXPECT_EQ(end.to.x, 7.0f);

    // Without contour marks there is nothing to join, and the call answers false.
    auto none = MakeToolpath(TypeBuffer({9, 2, 3, 10}));
    EXPECT_FALSE(none->CompactLegacyMoves());
}

TEST_F(Toolpath, StatisticsAddUpLengthsByKindAndKeepTheLowestZ)
{
    auto empty = MakeToolpath();
    // No moves gives 0 for the lowest Z, not some large starting value, so callers may use the
    // result without testing for an empty toolpath first.
    const mcMoveStatistics& e = empty->GetMoveStatistics();
    EXPECT_EQ(e.feedLength + e.plungeLength + e.retractLength + e.rapidLength, 0.0);
    EXPECT_EQ(e.lowestZ, 0.0);
    EXPECT_TRUE(empty->GetBoundingBox().IsEmpty());

    auto tp = MakeToolpath(Buffer({{9, {0, 0, 5, 0}, {0, 0, 5, 0}},
                                   {2, {0, 0, 5, 0}, {3, 4, 5, 0}},
                                   {7, {3, 4, 5, 0}, {3, 4, -2, 0}},
                                   {3, {3, 4, -2, 0}, {13, 4, -2, 0}},
                                   {8, {13, 4, -2, 0}, {13, 4, 5, 0}},
                                   {10, {}, {}}}));
    // The rapid is a 3-4-5 triangle, so 5 long; plunge and retract run between 5 and -2, so 7
    // each; the feed goes from x 3 to 13. Each length is added to its own kind only.
    const mcMoveStatistics& s = tp->GetMoveStatistics();
    EXPECT_DOUBLE_EQ(s.rapidLength, 5.0);
    EXPECT_DOUBLE_EQ(s.plungeLength, 7.0);
    EXPECT_DOUBLE_EQ(s.feedLength, 10.0);
    EXPECT_DOUBLE_EQ(s.retractLength, 7.0);
    EXPECT_DOUBLE_EQ(s.lowestZ, -2.0);
    // The rapid from (0, 0) is left out of the extents, which begin where the tool goes down at
    // (3, 4). The first cut position is the top of that plunge, still at Z 5, and the end position
    // skips the terminator with its zero points.
    const geBox2 cut = tp->GetCutExtents2D();
    EXPECT_EQ(cut.Min(), (gePoint2{3, 4}));
    EXPECT_EQ(cut.Max(), (gePoint2{13, 4}));
    EXPECT_EQ(tp->GetFirstCutPosition(), (mcMovePoint{3, 4, 5, 0}));
    EXPECT_EQ(tp->GetEndPosition(), (mcMovePoint{13, 4, 5, 0}));
    EXPECT_TRUE(empty->GetEndPosition().IsUnset());
}

TEST(ToolpathRotary, AQuarterTurnAtRadiusTenRunsInHalfDegreeSteps)
{
    const double len = mcRotaryMoveLength({0, 0, 10, 0}, {0, 0, 10, 90});
    // A quarter of a circle of radius 10 is 5 pi, about 15.708. The chords fall short of it by
    // roughly 0.00005, well inside the 0.001 allowed here, while the next check pins the number of
    // steps.
    EXPECT_NEAR(len, 5.0 * std::numbers::pi, 1e-3);
    // 181 chords of a half degree each are a little shorter than the arc.
    EXPECT_NEAR(len, 181 * 2 * 10 * std::sin(std::numbers::pi / 2 / 181 / 2), 1e-9);
    // With no change of angle the length is the plain straight distance, here 5 for a 3-4-5
    // triangle.
    EXPECT_DOUBLE_EQ(mcRotaryMoveLength({0, 0, 0, 0}, {3, 4, 0, 0}), 5.0);
}

TEST_F(Toolpath, ColourAndSimulationSlotShareOneWordWithoutDisturbingEachOther)
{
    auto tp = MakeToolpath();
    // The colour takes the low three bytes and the simulation slot the top byte: slot 9 over
    // 0x123456 reads 0x09123456. Each setter has to mask out its own part and leave the other, in
    // whichever order they are called.
    EXPECT_EQ(tp->GetColourWord(), 0x00020100u);
    tp->SetSimulationIndex(7);
    tp->SetColour(0x123456);
    EXPECT_EQ(tp->GetSimulationIndex(), 7);
    EXPECT_EQ(tp->GetColour(), 0x123456u);
    tp->SetSimulationIndex(9);
    EXPECT_EQ(tp->GetColourWord(), 0x09123456u);
    // An empty name is ignored and the old one stays.
    tp->SetName(L"");
    EXPECT_EQ(tp->GetName(), L"P1");
}

TEST_F(Toolpath, CopyFromCopiesOnlyWhatIsAsked)
{
    auto a = MakeToolpath();
    auto b = MakeToolpath();
    UUID src;
    utCreateUuid(src);
    a->SetSourceUUID(src);
    a->SetString(L"EditingDialog", L"uiProfileMachineForm");
    a->SetVectorGroup(new veEntityGroup);
    a->GetVectorGroup()->AddGuid(src);
    const UUID before = b->GetUUID();
    // Asking for nothing and copying from null both answer false and leave the target as it was.
    EXPECT_FALSE(b->CopyFrom(a.get(), false, false, false, false));
    EXPECT_FALSE(b->CopyFrom(nullptr, true, true, true, true));
    EXPECT_TRUE(b->GetUUID() == before);
    // The last flag takes over the identity: own UUID and source UUID, but neither the vector
    // group nor the parameters. Those come with the first two flags in the call further down.
    EXPECT_TRUE(b->CopyFrom(a.get(), false, false, false, true));
    EXPECT_TRUE(b->GetUUID() == a->GetUUID());
    EXPECT_TRUE(b->GetSourceUUID() == src);
    EXPECT_EQ(b->GetVectorGroup(), nullptr);
    EXPECT_FALSE(b->HasParameter(L"EditingDialog", utParamString));
    EXPECT_TRUE(b->CopyFrom(a.get(), true, true, false, false));
    EXPECT_EQ(b->GetVectorGroup()->GetCount(), 1);
    EXPECT_EQ(b->GetString(L"EditingDialog", L""), L"uiProfileMachineForm");
}

TEST_F(Toolpath, SetStartPositionRewritesTheStartAndTheFirstRapid)
{
    auto tp = MakeToolpath(TypeBuffer({9, 2, 7, 10}));
    EXPECT_TRUE(tp->SetStartPosition({50, 60, 20, 0}));
    mcMoveRecord r;
    mcReadMoveRecord(tp->GetMoveBuffer(), tp->GetMoveBufferSize(), 32, r);
    // The first rapid has to leave from the new start, or there would be a gap between the start
    // record and the move after it. Its target, x = 1, is not touched.
    EXPECT_EQ(r.from, (mcMovePoint{50, 60, 20, 0}));
    EXPECT_EQ(r.to.x, 1.0f);

    auto bad = MakeToolpath(TypeBuffer({9, 7, 10}));
    // False here means only that no rapid follows the start record. The home point and the start
    // record have been changed all the same, so a caller can't take false to mean that nothing
    // happened.
    EXPECT_FALSE(bad->SetStartPosition({50, 60, 20, 0}));
    EXPECT_EQ(bad->GetPosData().m_homeX, 50.0f);
    mcReadMoveRecord(bad->GetMoveBuffer(), bad->GetMoveBufferSize(), 0, r);
    EXPECT_EQ(r.to, (mcMovePoint{50, 60, 20, 0}));
}

TEST_F(Toolpath, DepthOffsetMovesCuttingZButLeavesSafeZ)
{
    auto tp = MakeToolpath(Buffer({{9, {0, 0, 20, 0}, {0, 0, 20, 0}},
                                   {2, {0, 0, 20, 0}, {0, 0, 5, 0}},
                                   {7, {0, 0, 5, 0}, {0, 0, -1, 0}},
                                   {3, {0, 0, -1, 0}, {9, 0, -1, 0}},
                                   {8, {9, 0, -1, 0}, {9, 0, 5, 0}},
                                   {10, {}, {}}}));
    // The position data is passed back unchanged, so this first call tests the depth offset alone.
    mcToolpathPosData same = tp->GetPosData();
    EXPECT_TRUE(tp->OffsetCuttingDepth(same, -2.0));
    std::vector<float> z;
    for (int off = 32; off < 160; off += 32) {
        mcMoveRecord r;
        mcReadMoveRecord(tp->GetMoveBuffer(), tp->GetMoveBufferSize(), off, r);
        z.push_back(r.from.z);
        z.push_back(r.to.z);
    }
    // Pairs of from and to Z for the four moves between start and end. Only the cutting depth
    // shifts, from -1 to -3; values at the safe Z of 5 and the home Z of 20 stay.
    EXPECT_EQ(z, (std::vector<float>{20, 5, 5, -3, -3, -3, -3, 5}));

    // New position data: the safe Z follows into links and the home point into the start.
    mcToolpathPosData higher = same;
    higher.m_safeZGap = 8.0;
    higher.m_homeZ = 25.0f;
    EXPECT_TRUE(tp->OffsetCuttingDepth(higher, 0.0));
    z.clear();
    for (int off = 0; off < 160; off += 32) {
        mcMoveRecord r;
        mcReadMoveRecord(tp->GetMoveBuffer(), tp->GetMoveBufferSize(), off, r);
        z.push_back(r.from.z);
        z.push_back(r.to.z);
    }
    // The offset is 0 this time, so the cut stays at -3 from the call before. Values at the old
    // safe Z go from 5 to 8 and those at the old home Z from 20 to 25, which keeps each move's
    // start equal to the end of the one before.
    EXPECT_EQ(z, (std::vector<float>{25, 25, 25, 8, 8, -3, -3, -3, -3, 8}));
    EXPECT_EQ(tp->GetPosData().m_safeZGap, 8.0);
}

TEST_F(Toolpath, TransformMovesCarriesArcHeadsAlong)
{
    int n = 0;
    auto tp = MakeToolpath(ArcToolpathMoves(&n));
    tp->TransformMoves(geMatrix3::Translation({100, 50}));
    mcArcHead arc;
    // The arc head sits behind the 32 byte start record and its first piece 88 bytes further on.
    // Both must be moved: a sink with arcs reads the head, one without reads the pieces, and they
    // would otherwise cut in different places.
    ASSERT_TRUE(mcReadArcHead(tp->GetMoveBuffer(), tp->GetMoveBufferSize(), 32, arc));
    EXPECT_NEAR(arc.centre.x, 110.0f, 1e-4);
    EXPECT_NEAR(arc.mid.y, 40.0f, 1e-4);
    EXPECT_NEAR(arc.radius, 10.0, 1e-4);
    mcMoveRecord r;
    mcReadMoveRecord(tp->GetMoveBuffer(), tp->GetMoveBufferSize(), 32 + 88, r);
    EXPECT_EQ(r.from.x, 100.0f);
    EXPECT_EQ(r.from.y, 50.0f);

    // The end goes from x 20 to 120 by the translation and to 60 by the scaling. The clamp then
    // lifts the cut, which was below zero, so the lowest Z is 0.
    tp->ScaleMoves(0.5);
    tp->ClampMinimumZ(0.0);
    EXPECT_NEAR(tp->GetEndPosition().x, 60.0f, 1e-4);
    EXPECT_EQ(tp->GetMoveStatistics().lowestZ, 0.0);
}

TEST_F(Toolpath, StoredFormOfAnEmptyToolpathIsExact)
{
    auto tp = MakeToolpath();
    // The helper's gaps of 5 and 1 are put back to the defaults, as the bytes below hold default
    // position data.
    tp->GetPosData() = mcToolpathPosData();
    uint8_t uuid[16];
    utUuidToBytes(tp->GetUUID(), uuid);
    const Bytes params = Store([](CArchive& ar) { utParameterList().Serialize(ar); });
    // Begins with the archive's class record: new-class tag, schema 1, name length 10 and the
    // name. Version 5 and the UUID follow, then the name as a Unicode string: FF FE FF, length 2
    // and the characters P1 in two bytes each. The final four bytes are the colour word
    // 0x00020100, low byte first. A change to this order makes stored toolpaths unreadable without
    // a new version.
    const Bytes expected = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Ascii("mcToolpath"), Le32(5), Bytes(uuid, uuid + 16),
                                {0xFF, 0xFE, 0xFF, 0x02, 0x50, 0x00, 0x31, 0x00}, {0x00, 0x00},
                                {0x02, 0x00, 0x00, 0x00, 0x01}, F64(6.0), F64(6.0),
                                {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x41, 0, 0, 0, 0}, {0x00}, Le32(0), {0x00}, params,
                                Bytes(16, 0), {0x00}, Le32(0), {0x00, 0x01, 0x02, 0x00}});
    EXPECT_EQ(Store([&](CArchive& ar) { ar << static_cast<const CObject*>(tp.get()); }), expected);
}

TEST_F(Toolpath, WritingAndReadingKeepsEverything)
{
    auto tp = MakeToolpath(TypeBuffer({9, 2, 7, 3, 8, 10}));
    mcToolData data;
    data.SetInMM(true);
    // The tool is destroyed at the end of this statement, so the store below can write it only
    // from the toolpath's own copy.
    tp->SetTool(std::make_unique<mcEndMillTool>(data).get());
    UUID src;
    utCreateUuid(src);
    tp->SetSourceUUID(src);
    tp->SetVectorGroup(new veEntityGroup);
    tp->GetVectorGroup()->AddGuid(src);
    tp->SetNotes(L"notes");
    tp->SetUseOwnColour(true);
    tp->SetColour(0xABCDEF);
    tp->SetSimulationIndex(4);
    b3dDrawableList scene;
    scene.Add(tp.get(), false);
    const Bytes bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(tp.get()); });
    mcToolpath* back = nullptr;
    Load(bytes, [&](CArchive& ar) { ar >> back; });
    // Reading creates the object and leaves it to the caller, so it goes into a unique_ptr before
    // any check can return early.
    std::unique_ptr<mcToolpath> owned(back);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetUUID() == tp->GetUUID());
    EXPECT_TRUE(back->GetSourceUUID() == src);
    EXPECT_EQ(back->GetName(), L"P1");
    ASSERT_NE(back->GetTool(), nullptr);
    // The tool comes back as its own class, not as a general tool, because the archive stores the
    // class name with it.
    EXPECT_STREQ(back->GetTool()->GetRuntimeClass()->m_lpszClassName, "mcEndMillTool");
    EXPECT_EQ(back->GetPosData().m_safeZGap, 5.0);
    EXPECT_EQ(back->GetVectorGroup()->GetCount(), 1);
    EXPECT_EQ(back->GetMoveBufferSize(), tp->GetMoveBufferSize());
    EXPECT_TRUE(std::equal(back->GetMoveBuffer(), back->GetMoveBuffer() + back->GetMoveBufferSize(), tp->GetMoveBuffer()));
    EXPECT_EQ(back->GetNotes(), L"notes");
    EXPECT_TRUE(back->IsVisible());
    EXPECT_TRUE(back->UsesOwnColour());
    EXPECT_EQ(back->GetColourWord(), 0x04ABCDEFu);

    // A hidden toolpath reads back hidden.
    tp->SetVisible(false, false);
    const Bytes hidden = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(tp.get()); });
    Load(hidden, [&](CArchive& ar) { ar >> back; });
    // The second read has made another object; reset frees the first one and takes over the new
    // one that back now points to.
    owned.reset(back);
    EXPECT_FALSE(back->IsVisible());
}

TEST_F(Toolpath, MovesOfSeveralMegabytesReadBackWhole)
{
    // Over four megabytes of feeds, each to its own point: read in more than one piece.
    std::vector<int32_t> types(140000, 3);
    // 140000 records of 32 bytes are 4480000 bytes, above the 4194304 that the check below asks
    // for.
    types.front() = 9;
    types.back() = 10;
    auto tp = MakeToolpath(TypeBuffer(types));
    ASSERT_GT(tp->GetMoveBufferSize(), 4 << 20);
    const Bytes bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(tp.get()); });
    mcToolpath* back = nullptr;
    Load(bytes, [&](CArchive& ar) { ar >> back; });
    std::unique_ptr<mcToolpath> owned(back);
    ASSERT_EQ(back->GetMoveBufferSize(), tp->GetMoveBufferSize());
    EXPECT_TRUE(std::equal(back->GetMoveBuffer(), back->GetMoveBuffer() + back->GetMoveBufferSize(), tp->GetMoveBuffer()));
}

TEST_F(Toolpath, AVersionOneRecordLeavesTheLaterFieldsAtTheirDefaults)
{
    // Version 1 ends after the moves: version, a UUID of sevens, the name A, position data and a
    // move block of size 0. The reader must stop there and not look for the source UUID or the
    // colour word, which keep their default values.
    const Bytes v1 = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Ascii("mcToolpath"), Le32(1), Bytes(16, 7),
                          {0xFF, 0xFE, 0xFF, 0x01, 0x41, 0x00}, {0x00, 0x00},
                          Store([](CArchive& ar) { mcToolpathPosData().Serialize(ar); }), {0x00}, Le32(0)});
    mcToolpath* back = nullptr;
    Load(v1, [&](CArchive& ar) { ar >> back; });
    std::unique_ptr<mcToolpath> owned(back);
    EXPECT_EQ(back->GetName(), L"A");
    EXPECT_FALSE(back->HasSourceUUID());
    EXPECT_EQ(back->GetColourWord(), 0x00020100u);
    EXPECT_TRUE(back->IsEmpty());
}

TEST_F(Toolpath, StoredMovesAreCheckedAndLaterVersionsRefused)
{
    auto tp = MakeToolpath(TypeBuffer({9, 2, 10}));
    Bytes bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(tp.get()); });
    // The move block follows its size 96; make the rapid's size run past the block.
    const Bytes size96 = Le32(96);
    // The search starts at 36, after 6 bytes of class record, 10 of class name, 4 of version and
    // 16 of UUID, so random UUID bytes can't be taken for the size. From the match, 4 skips the
    // size, 32 the start record, and 28 reaches the size field at the end of the rapid's record.
    auto at = std::search(bytes.begin() + 36, bytes.end(), size96.begin(), size96.end()) - bytes.begin();
    bytes[at + 4 + 32 + 28] = 0xF0;
    mcToolpath* back = nullptr;
    try {
        Load(bytes, [&](CArchive& ar) { ar >> back; });
        FAIL() << "read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"mcToolpath::Serialize - invalid move data");
    }
    Bytes later = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(tp.get()); });
    // Byte 16 is the low byte of the version, right after the class name. 6 is one above the
    // version written now, and such a record is refused instead of being read by guesswork.
    later[16] = 6;
    EXPECT_THROW(Load(later, [&](CArchive& ar) { ar >> back; }), PersistError);
}

TEST_F(Toolpath, SimulateNeedsAToolMovesAndASink)
{
    auto tp = MakeToolpath(TypeBuffer({9, 2, 7, 3, 8, 10}));
    EXPECT_FALSE(tp->Simulate(nullptr, 0, nullptr, nullptr, 0, nullptr));  // no tool
    mcToolData data;
    tp->SetTool(std::make_unique<mcEndMillTool>(data).get());
    EXPECT_FALSE(tp->Simulate(nullptr, 0, nullptr, nullptr, 0, nullptr));  // no simulation sink
    RecordingSink sink;
    EXPECT_TRUE(tp->Simulate(nullptr, 0, &sink, nullptr, 0, nullptr));
    // The sink is begun once and gets the four moves between start and end.
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.ends, 0);  // a sink the caller gave is the caller's to end
    EXPECT_EQ(sink.moves.size(), 4u);
}

TEST_F(Toolpath, BoundsFollowTheWrappedCylinderAndTolerancesTheJobsUnits)
{
    auto tp = MakeToolpath(Buffer({{9, {0, 0, 10, 0}, {0, 0, 10, 0}}, {3, {0, 0, 10, 0}, {62.8f, 0, 10, 0}}, {10, {}, {}}}));
    EXPECT_EQ(tp->GetBoundingBox(), geBox3({0, 0, 10}, {62.8f, 0, 10}));
    // Wrapped round X on a cylinder of radius 10 (the axis at Z 0): the move runs once round, so
    // its samples reach both sides of the cylinder.
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, 10, 2, 20));
    // The box is cached and doesn't notice a change of the wrap, so it has to be dropped by hand
    // before it is asked for again.
    tp->InvalidateBoundingBox();
    const geBox3 wrapped = tp->GetBoundingBox();
    // The wrap is shared by the whole program. It is reset before the checks so that the other
    // tests don't run wrapped.
    mcResetRotaryWrap();
    // 62.8 is about 2 pi times 10, one full turn, so the box is as wide and deep as the cylinder's
    // diameter of 20. The samples need not hit the outermost points exactly, hence the allowance
    // of 0.5.
    EXPECT_NEAR(wrapped.GetWidth(), 20.0, 0.5);  // X wraps round an axis along Y
    EXPECT_NEAR(wrapped.GetDepth(), 20.0, 0.5);

    EXPECT_EQ(mcGetMoveTolerance(), 0.001);
    ASSERT_TRUE(GetJobMaterialBlock().Define(false, 24, 12, 1, 0, {0, 0}, 2));
    // The job is now in inches, and the same tolerance is 0.001 / 25.4.
    EXPECT_EQ(mcGetMoveTolerance(), 0.00003937007874);
}
