/*
 * Checks the byte layout of move buffers and the functions that write, check and walk them. A
 * plain record takes 32 bytes, with its type at byte 0 and its size at byte 28; an arc is an
 * 88-byte head, with its piece count at byte 80, followed by 32-byte pieces. Writing takes two
 * passes: a null cursor measures, then a cursor of the measured size is filled at offsets the
 * caller keeps. ArcBuffer goes through both passes, and its result also feeds the soundness and
 * walking tests, which damage copies of good buffers or step through them.
 */
#include "toolpath/mcMoveBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "geometry/vdArcSpan.h"
#include "toolpath/tests/MoveTestSupport.h"

using namespace move_test;

namespace {
const mcMovePoint P0{0, 0, -1, 0};

// Overwrites four bytes in place to change one field of a record. There is no bounds check, so
// offset + 4 must lie within the buffer.
void PutI32(std::vector<uint8_t>& b, int offset, int32_t v)
{
    std::memcpy(b.data() + offset, &v, 4);
}

// A half circle of radius 10 from (0, 0) to (20, 0) at Z -1, written in two passes.
std::vector<uint8_t> ArcBuffer(int* pieces)
{
    // A bulge is the tangent of a quarter of the sweep, so 1.0 means 180 degrees.
    const vdArcSpan span({0, 0, -1}, {20, 0, -1}, 1.0);
    const mcMovePoint from{0, 0, -1, 0}, to{20, 0, -1, 0};
    std::vector<gePoint3> scratch;
    // With a null cursor nothing is written; the return value is the number of bytes the arc
    // needs.
    const int measured = mcWriteArcOrLineMoves(span, from, to, nullptr, 32, 0.01, scratch);
    // Room for the start record, the arc and the end record, with nothing to spare.
    mcMoveCursor cursor(32 + measured + 32);
    mcWritePointMove(mcMoveToolpathStart, from, &cursor, 0);
    // Must get the same span, points, offset and tolerance as the measuring call, or the size
    // could differ from the room set aside.
    const int written = mcWriteArcOrLineMoves(span, from, to, &cursor, 32, 0.01, scratch);
    mcWritePointMove(mcMoveToolpathEnd, to, &cursor, 32 + written);
    EXPECT_EQ(written, measured);
    EXPECT_FALSE(cursor.Overflowed());
    mcArcHead arc;
    // The arc head follows the 32-byte start record, and its piece count depends on the tolerance,
    // so tests take it from here instead of assuming a number.
    EXPECT_TRUE(mcReadArcHead(cursor.Data().data(), cursor.GetSize(), 32, arc));
    *pieces = arc.pieces;
    return cursor.Data();
}
}  // namespace

TEST(MoveBuffer, AnArcRecordHoldsItsHeadAndPiecesAtTheStartZ)
{
    int n = 0;
    const std::vector<uint8_t> b = ArcBuffer(&n);
    ASSERT_GT(n, 2);
    // Start record, arc head, n pieces and end record.
    EXPECT_EQ(static_cast<int>(b.size()), 32 + 88 + 32 * n + 32);
    mcArcHead arc;
    ASSERT_TRUE(mcReadArcHead(b.data(), static_cast<int>(b.size()), 32, arc));
    EXPECT_NEAR(arc.radius, 10.0, 1e-9);
    EXPECT_GT(arc.bulge, 0.0);
    EXPECT_NEAR(arc.sweep, 180.0, 1e-6);
    EXPECT_NEAR(arc.centre.x, 10.0f, 1e-5);
    EXPECT_EQ(arc.centre.z, -1.0f);
    EXPECT_NEAR(arc.mid.y, -10.0f, 1e-4);  // counter-clockwise from (0,0) to (20,0) passes below
    // The pieces run from the arc's start to its end, each from the previous one's end.
    mcMoveRecord r;
    float lastX = 0, lastY = 0;
    for (int i = 0; i < n; ++i) {
        // The first piece is at 32 + 88 = 120.
        ASSERT_TRUE(mcReadMoveRecord(b.data(), static_cast<int>(b.size()), 120 + 32 * i, r));
        EXPECT_EQ(r.type, mcMoveTypeFeed);
        // Compared exactly: a piece must start at the very float values where the previous one
        // ended, or the path would have gaps.
        EXPECT_EQ(r.from.x, lastX);
        EXPECT_EQ(r.from.y, lastY);
        EXPECT_EQ(r.to.z, -1.0f);
        lastX = r.to.x;
        lastY = r.to.y;
    }
    EXPECT_NEAR(lastX, 20.0f, 1e-5);
    EXPECT_NEAR(lastY, 0.0f, 1e-5);
    EXPECT_TRUE(mcIsMoveBufferSound(b.data(), static_cast<int>(b.size())));
}

// The sagitta is the bulge times half the chord. In the second case that is 0.001 * 10 = 0.01,
// under the tolerance of 0.1, so a straight feed is close enough and no arc head is written.
TEST(MoveBuffer, FlatArcsAreWrittenAsOneFeed)
{
    struct Case {
        const char* what;
        double bulge;
        double tolerance;
    } cases[] = {
        {"bulge below 1e-6", 0.0000005, 0.001},
        {"sagitta below the tolerance", 0.001, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vdArcSpan span({0, 0, 0}, {20, 0, 0}, c.bulge);
        std::vector<gePoint3> scratch;
        mcMoveCursor cursor(32);
        EXPECT_EQ(mcWriteArcOrLineMoves(span, P0, {20, 0, -1, 0}, &cursor, 0, c.tolerance, scratch), 32);
        mcMoveRecord r;
        ASSERT_TRUE(mcReadMoveRecord(cursor.Data().data(), 32, 0, r));
        EXPECT_EQ(r.type, mcMoveTypeFeed);
        EXPECT_EQ(r.to.x, 20.0f);
    }
}

// The first record fills bytes 0 to 31 of 40. The second would need bytes up to 63, so it sets the
// overflow flag and leaves the last eight bytes at zero.
TEST(MoveBuffer, AFillingPassThatWritesMoreThanWasMeasuredOverflowsWithoutWriting)
{
    mcMoveCursor cursor(40);
    EXPECT_EQ(mcWritePointMove(mcMoveToolpathStart, P0, &cursor, 0), 32);
    EXPECT_FALSE(cursor.Overflowed());
    // The size is returned even though the record did not fit, so the return value alone does not
    // show a failure; Overflowed() must be asked.
    EXPECT_EQ(mcWritePointMove(mcMoveToolpathEnd, P0, &cursor, 32), 32);
    EXPECT_TRUE(cursor.Overflowed());
    for (int i = 32; i < 40; ++i)
        EXPECT_EQ(cursor.Data()[i], 0);
    // One byte short of an 88-byte arc head.
    mcMoveCursor arcs(87);
    mcWriteArcMove(mcMoveTypeArc, P0, P0, &arcs, 0, 1, 1, P0, P0, 90, 0);
    EXPECT_TRUE(arcs.Overflowed());
}

// Pieces of one block written side by side each go through a window on their own room: a write
// that reaches outside the room (before it, past it, or a room that is not inside the block)
// overflows the window and leaves every byte of the block as it was.
TEST(MoveBuffer, AWindowWritesAtTheBlocksOffsetsAndOnlyInsideItsRoom)
{
    mcMoveCursor block(128);
    // The room covers bytes 32 to 95 of the block. Offsets given to a window count from the start
    // of the block, not of the room, so the two records go to 32 and 64.
    mcMoveCursor window(block, 32, 64);
    EXPECT_EQ(mcWritePointMove(mcMoveToolpathStart, P0, &window, 32), 32);
    EXPECT_EQ(mcWritePointMove(mcMoveToolpathEnd, P0, &window, 64), 32);
    EXPECT_FALSE(window.Overflowed());
    mcMoveRecord r;
    ASSERT_TRUE(mcReadMoveRecord(block.Data().data(), 128, 64, r));
    EXPECT_EQ(r.type, mcMoveToolpathEnd);
    // A snapshot to compare with after each refused write.
    const std::vector<uint8_t> written = block.Data();

    struct Case {
        const char* what;
        int from, count, at;
    } cases[] = {
        {"before the room", 32, 64, 0},
        {"running past the room's end", 32, 48, 64},
        {"past the room", 32, 64, 96},
        {"a room past the block's end", 112, 32, 112},
        {"a room before the block", -32, 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, so that an overflow from an earlier case cannot make this
        // one pass. The write at 96 would fit the block but not its room, and the last two rooms
        // reach outside the block, which is enough to refuse them.
        mcMoveCursor outside(block, c.from, c.count);
        mcWritePointMove(mcMoveContourStart, {1, 2, 3, 0}, &outside, c.at);
        EXPECT_TRUE(outside.Overflowed());
        EXPECT_TRUE(block.Data() == written);
    }
}

// Each bad case changes one thing in a copy of a buffer that passes, so a refusal can be put down
// to that change.
TEST(MoveBuffer, SoundnessCheckRefusesRecordsThatDoNotFitOrNeverEnd)
{
    int n = 0;
    const std::vector<uint8_t> arc = ArcBuffer(&n);
    const std::vector<uint8_t> plain = TypeBuffer({9, 2, 7, 3, 8, 10});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool sound;
    };
    std::vector<Case> cases;
    cases.push_back({"plain", plain, true});
    cases.push_back({"arc", arc, true});
    {
        auto b = plain;
        // Byte 28 of the second record is its size.
        PutI32(b, 32 + 28, 16);
        cases.push_back({"size below 32", b, false});
    }
    {
        auto b = plain;
        // The type changes but the size stays at 32, which is too small for a rotary record.
        PutI32(b, 32, mcMoveRotaryRapid);
        cases.push_back({"rotary record of 32 bytes", b, false});
    }
    {
        auto b = plain;
        b.resize(b.size() - 32);
        cases.push_back({"no terminator", b, false});
    }
    {
        auto b = plain;
        // The last record starts at 160 in a buffer of 192 bytes, so a size of 64 would end at
        // 224.
        PutI32(b, 32 * 5 + 28, 64);
        cases.push_back({"terminator past the end", b, false});
    }
    {
        auto b = arc;
        // One extra piece would end exactly at the end of the buffer by taking in the terminator;
        // two go 32 bytes past it.
        PutI32(b, 32 + 80, n + 2);
        cases.push_back({"arc pieces past the end", b, false});
    }
    {
        auto b = arc;
        PutI32(b, 32 + 80, -1);
        cases.push_back({"negative piece count", b, false});
    }
    {
        auto b = arc;
        PutI32(b, 32 + 28, 40);
        cases.push_back({"arc head below 88", b, false});
    }
    {
        auto b = arc;
        // The first piece's size field; pieces have to be 32 bytes each.
        PutI32(b, 120 + 28, 200);
        cases.push_back({"piece of another size", b, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mcIsMoveBufferSound(c.bytes.data(), static_cast<int>(c.bytes.size())), c.sound);
    }
}

TEST(MoveBuffer, WalksStepOverBlocksAndStopAtTheTerminatorOrTheEnd)
{
    std::vector<uint8_t> b = TypeBuffer({9, 3, 3, 3, 3, 10});
    // The block covers bytes 32 to 95, so the walk goes from 0 straight to 96, and the terminator
    // at 160 is not visited either.
    PutI32(b, 32, mcMoveBlock64);  // records 1 and 2 form one 64-byte block
    const int size = static_cast<int>(b.size());
    std::vector<int> visited;
    for (int off = mcFirstMoveRecord(b.data(), size, false); off >= 0; off = mcNextMoveRecord(b.data(), size, off, false))
        visited.push_back(off);
    EXPECT_EQ(visited, (std::vector<int>{0, 96, 128}));
    // Without a terminator a walk ends at the end of the block.
    b.resize(b.size() - 32);
    visited.clear();
    // size still holds the length before the resize, so 32 is taken off here.
    for (int off = mcFirstMoveRecord(b.data(), size - 32, false); off >= 0;
         off = mcNextMoveRecord(b.data(), size - 32, off, false))
        visited.push_back(off);
    EXPECT_EQ(visited, (std::vector<int>{0, 96, 128}));
    // A buffer of 9 bytes or fewer holds no moves.
    EXPECT_EQ(mcFirstMoveRecord(b.data(), 9, false), -1);
}

// The flag decides how an arc is seen: true stops at its head and then steps over the pieces,
// false passes the head and visits each piece as a move of its own.
TEST(MoveBuffer, TheNextRecordRuleVisitsArcHeadsOrTheirPieces)
{
    int n = 0;
    const std::vector<uint8_t> b = ArcBuffer(&n);
    const int size = static_cast<int>(b.size());
    bool head = false;
    int pieces = 0;
    EXPECT_EQ(mcNextMoveRecord(b.data(), size, 0, true, &head, &pieces), 32);
    EXPECT_TRUE(head);
    EXPECT_EQ(pieces, n);
    EXPECT_EQ(mcNextMoveRecord(b.data(), size, 0, false), 120);
    EXPECT_EQ(mcNextMoveRecord(b.data(), size, 32, true), -1);  // over the pieces to the terminator
    int count = 0;
    // Starting at the first piece, the walk takes all n pieces and ends at the terminator.
    for (int off = 120; off >= 0; off = mcNextMoveRecord(b.data(), size, off, false))
        ++count;
    EXPECT_EQ(count, n);
}
