/*
 * Checks how a composite toolpath keeps its children and passes work on to them: chaining each
 * child's start to the end of the one before, nesting limits, output, stepped simulation, ordering
 * and the stored form. Most tests build small trees from Composite and Leaf, walk them into a
 * recording sink and count or index the moves. A leaf yields four moves, which is where the
 * expected totals come from. A child that was accepted belongs to its composite, while a refused
 * one stays with the test.
 */
#include "toolpath/mcCompositeToolpath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/CException.h"
#include "toolpath/mcToolpathInfo.h"
#include "platform/tests/ArchiveBytes.h"
#include "geometry/mcSequencingData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"
#include "tools/mcEndMillTool.h"
#include "toolpath/mcSimulationState.h"

namespace mcCompositeToolpath_test {

using namespace archive_bytes;
using namespace move_test;

namespace {
class CompositeToolpath : public ToolpathTestJob {};

// A new tool on every call; whoever receives it takes it over.
mcTool* Mill()
{
    mcToolData data;
    data.SetInMM(true);
    return new mcEndMillTool(data);
}

// From home down at (x, y), a feed of 10 along X and up again.
mcToolpath* Leaf(float x, float y)
{
    // Of the six records the first and last only open and close the buffer. The other four reach
    // the sink: a rapid, a plunge of 7 from 6 to -1, a feed of 10 and a lift.
    auto* tp = new mcToolpath(L"L", Mill(), mcToolpathPosData(), nullptr);
    const mcMovePoint home{0, 0, 20, 0}, top{x, y, 6, 0}, down{x, y, -1, 0}, along{x + 10, y, -1, 0},
        up{x + 10, y, 6, 0};
    tp->SetMoveBuffer(Buffer({{9, home, home}, {2, home, top}, {7, top, down}, {3, down, along}, {8, along, up},
                              {10, up, up}}));
    return tp;
}

// Without a tool the stored form is shorter and simpler, which suits the tests that change its
// bytes.
std::unique_ptr<mcCompositeToolpath> Composite(bool withTool = true)
{
    return std::make_unique<mcCompositeToolpath>(L"C", withTool ? Mill() : nullptr, mcToolpathPosData(), nullptr);
}

// Finds a record by a fixed stride, which holds for a leaf because its records are all as long as
// a head. Index 0 is the start record and index 1 the first rapid.
mcMoveRecord Record(const mcToolpath& tp, int index)
{
    mcMoveRecord r;
    mcReadMoveRecord(tp.GetMoveBuffer(), tp.GetMoveBufferSize(), index * mcMoveHeadSize, r);
    return r;
}

// Compares exactly, which works because the tests use whole numbers; the fourth value of the
// points is left out.
bool Same(const mcMovePoint& a, const mcMovePoint& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
}  // namespace

TEST_F(CompositeToolpath, EmptyCompositeHasNoPositionsNoExtentsAndOutputsNothing)
{
    auto c = Composite();
    EXPECT_TRUE(c->HasNoChildren());
    // IsEmpty asks something other than HasNoChildren and stays false for a composite without
    // children.
    EXPECT_FALSE(c->IsEmpty());
    EXPECT_EQ(c->GetMoveBuffer(), nullptr);
    EXPECT_EQ(c->GetEndPosition(), mcMovePoint::MakeUnset());
    EXPECT_EQ(c->GetFirstCutPosition(), mcMovePoint::MakeUnset());
    // The unset mark is the largest float, written out here so that a changed mark is noticed.
    EXPECT_EQ(c->GetEndPosition().x, 3.4028235e38f);
    EXPECT_TRUE(c->GetCutExtents2D().IsEmpty());
    RecordingSink sink;
    EXPECT_TRUE(c->OutputMoves(&sink, true, nullptr));
    EXPECT_TRUE(sink.moves.empty());
    mcSimulationState state(c.get(), &sink, nullptr);
    EXPECT_TRUE(c->Simulate(nullptr, 0, &sink, &state, 0, nullptr));
    EXPECT_TRUE(sink.moves.empty());
}

TEST_F(CompositeToolpath, ChildrenAreChainedAndForwardedTo)
{
    auto c = Composite();
    mcToolpath* a = Leaf(100, 0);
    mcToolpath* b = Leaf(0, 50);
    ASSERT_TRUE(c->AddToolpath(a));
    ASSERT_TRUE(c->AddToolpath(b));
    EXPECT_FALSE(c->AddToolpath(nullptr));
    EXPECT_FALSE(c->AddToolpath(c.get()));
    // The second child's start record and first rapid start at the first child's end.
    EXPECT_TRUE(Same(Record(*b, 0).to, {110, 0, 6, 0}));
    EXPECT_TRUE(Same(Record(*b, 1).from, {110, 0, 6, 0}));
    EXPECT_TRUE(Same(c->GetEndPosition(), {10, 50, 6, 0}));
    EXPECT_TRUE(Same(c->GetFirstCutPosition(), {100, 0, 6, 0}));
    const geBox2 box = c->GetCutExtents2D();
    // The second child cuts from x 0 to 10 and the first from 100 to 110, so the box spans both.
    EXPECT_EQ(box.minX, 0.0);
    EXPECT_EQ(box.maxX, 110.0);
    EXPECT_EQ(box.maxY, 50.0);
    // The bounding box takes in the rapid from home at height 20, not just the cuts.
    EXPECT_EQ(c->GetBoundingBox().maxZ, 20.0);

    const mcMoveStatistics& stats = c->GetMoveStatistics();
    // Two feeds of 10 make 20, and two plunges from 6 to -1 make 14.
    EXPECT_DOUBLE_EQ(stats.feedLength, 20.0);
    EXPECT_DOUBLE_EQ(stats.plungeLength, 14.0);

    // Moving the composite's start moves the first child only.
    c->SetStartPosition({5, 5, 30, 0});
    EXPECT_TRUE(Same(Record(*a, 1).from, {5, 5, 30, 0}));
    EXPECT_TRUE(Same(Record(*b, 1).from, {110, 0, 6, 0}));

    // Both calls reach the children: the lowest point rises from -1 to 0, then the greatest x
    // doubles from 110 to 220.
    c->ClampMinimumZ(0.0);
    EXPECT_EQ(c->GetMoveStatistics().lowestZ, 0.0);
    c->ScaleMoves(2.0);
    EXPECT_EQ(c->GetCutExtents2D().maxX, 220.0);
}

TEST_F(CompositeToolpath, NestingIsLimitedToTenLevels)
{
    // Built downwards: the tenth composite cannot take an eleventh.
    auto root = Composite();
    // The root is level 1, so after the loop inner is the composite at level 10.
    mcCompositeToolpath* inner = root.get();
    for (int level = 2; level <= 10; ++level) {
        auto next = Composite();
        // Released only after the parent has accepted it; if the check fails, the unique_ptr still
        // deletes it.
        ASSERT_TRUE(inner->AddToolpath(next.get())) << level;
        inner = next.release();
    }
    auto eleventh = Composite();
    EXPECT_FALSE(inner->AddToolpath(eleventh.get()));
    // A plain toolpath fits into the tenth composite and does not add to the depth.
    EXPECT_TRUE(inner->AddToolpath(Leaf(0, 0)));
    EXPECT_EQ(root->GetNestingDepth(), 10);

    // Built upwards: a composite of depth 10 cannot go into another.
    auto top = Composite();
    // Released so that the test holds the tree as a raw pointer; the refusals below leave it
    // unowned until the delete.
    mcCompositeToolpath* tenDeep = root.release();
    EXPECT_FALSE(top->AddToolpath(tenDeep));
    // Nor can a child that already has a parent, nor a composite holding the new parent.
    auto owner = Composite();
    mcCompositeToolpath* held = static_cast<mcCompositeToolpath*>(tenDeep->GetChild(0));
    EXPECT_FALSE(owner->AddToolpath(held));
    auto outer = Composite();
    auto middle = Composite();
    // Kept because release empties middle; the object itself lives on as a child of outer.
    mcCompositeToolpath* m = middle.get();
    ASSERT_TRUE(outer->AddToolpath(middle.release()));
    EXPECT_FALSE(m->AddToolpath(outer.get()));
    // Takes all ten levels with it, held included, since owner never accepted that one.
    delete tenDeep;

    // All ten levels are walked.
    RecordingSink sink;
    auto chain = Composite();
    mcCompositeToolpath* at = chain.get();
    for (int level = 2; level <= 10; ++level) {
        auto* next = new mcCompositeToolpath(L"C", Mill(), mcToolpathPosData(), nullptr);
        ASSERT_TRUE(at->AddToolpath(next));
        at = next;
    }
    at->AddToolpath(Leaf(0, 0));
    EXPECT_TRUE(chain->OutputMoves(&sink, true, nullptr));
    // The one leaf sits at the tenth level, so its four moves arrive only if the walk goes all the
    // way down.
    EXPECT_EQ(sink.moves.size(), 4u);
}

TEST_F(CompositeToolpath, NestedCompositesOutputEveryChildOnce)
{
    auto c = Composite();
    auto first = Composite();
    first->AddToolpath(Leaf(0, 0));
    first->AddToolpath(Leaf(0, 10));
    auto second = Composite();
    second->AddToolpath(Leaf(0, 20));
    c->AddToolpath(first.release());
    c->AddToolpath(second.release());
    c->AddToolpath(Leaf(0, 30));
    RecordingSink sink;
    ASSERT_TRUE(c->OutputMoves(&sink, true, nullptr));
    // Four moves a leaf; the sibling composite at the same level is walked too.
    ASSERT_EQ(sink.moves.size(), 16u);
    // The flag marks the start of the whole walk, not of each child: move 4 opens the second leaf
    // and does not carry it.
    EXPECT_TRUE(sink.moves[0].first);
    EXPECT_FALSE(sink.moves[4].first);
    // Leaf n, counted from 0, fills moves 4n to 4n + 3, so 9 is the second move of the third leaf
    // and 13 that of the fourth.
    EXPECT_EQ(sink.moves[9].y, 20.0);
    EXPECT_EQ(sink.moves[13].y, 30.0);

    // A child that fails stops the walk.
    RecordingSink failing;
    // The sink records a move before it answers, so refusing index 5 leaves six moves, and the ten
    // that would follow never come.
    failing.failAfter = 5;
    EXPECT_FALSE(c->OutputMoves(&failing, true, nullptr));
    EXPECT_EQ(failing.moves.size(), 6u);
}

// Children handed over outlive the composite they left: a composite among them is nobody's child
// any more and can join another, and every move is still there.
TEST_F(CompositeToolpath, TakenChildrenOutliveTheirCompositeAndCanJoinAnother)
{
    auto c = Composite();
    auto nested = Composite();
    nested->AddToolpath(Leaf(0, 0));
    nested->AddToolpath(Leaf(0, 10));
    c->AddToolpath(nested.release());
    c->AddToolpath(Leaf(0, 20));
    std::vector<mcToolpath*> taken = c->TakeChildren();
    // The nested composite is handed over as one entry with its two leaves still inside.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(c->HasNoChildren());
    // Deleting the old parent here would take the children along if it still owned them.
    c.reset();

    auto other = Composite();
    // A child that still had a parent would be refused, so acceptance shows that the link was
    // cleared.
    for (mcToolpath* child : taken)
        ASSERT_TRUE(other->AddToolpath(child));
    RecordingSink sink;
    ASSERT_TRUE(other->OutputMoves(&sink, true, nullptr));
    ASSERT_EQ(sink.moves.size(), 12u);
    // Three leaves in their old order: moves 4 and 8 open the second and the third.
    EXPECT_EQ(sink.moves[4].y, 10.0);
    EXPECT_EQ(sink.moves[8].y, 20.0);
}

TEST_F(CompositeToolpath, SteppingSimulationMovesOnOnlyWhenAChildHasFinished)
{
    auto c = Composite();
    mcToolpath* a = Leaf(0, 0);
    mcToolpath* b = Leaf(0, 10);
    c->AddToolpath(a);
    c->AddToolpath(b);
    RecordingSink sink;
    mcSimulationState state(c.get(), &sink, nullptr);
    // In this mode a call puts out at most one move, which the check inside the loop relies on.
    state.mode = 2;
    int calls = 0;
    std::vector<mcToolpath*> visited;
    // The same state goes into every call and carries the position on. The loop ends when the
    // status is Finished and the composite's own level has no current child left (index below 0);
    // fifty calls are the cap in case that never happens.
    do {
        ASSERT_TRUE(c->Simulate(nullptr, 0, &sink, &state, 0, nullptr));
        // Entry 0 is the composite's own level, so this is the child being simulated after the
        // call.
        visited.push_back(state.children[0].toolpath);
        EXPECT_LE(sink.moves.size(), static_cast<size_t>(calls + 1));
    } while (++calls < 50 && !(state.status == mcSimulationState::Finished && state.children[0].index < 0));
    // Output is begun once for the whole composite, not again for the second child.
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.moves.size(), 8u);
    EXPECT_EQ(state.status, mcSimulationState::Finished);
    // Every step of the first child comes before any step of the second.
    const auto firstOfB = std::find(visited.begin(), visited.end(), b);
    ASSERT_NE(firstOfB, visited.end());
    // Once the second child has appeared, the first must not come back.
    EXPECT_EQ(std::count(firstOfB, visited.end(), a), 0);
    EXPECT_EQ(sink.moves[3].y, 0.0);
    EXPECT_EQ(sink.moves[4].y, 10.0);
}

namespace {
// Simulate receives its sink in a unique_ptr, so the sink may be gone when the call returns. What
// it saw is kept here instead, and the test clears it before use.
struct SinkLog {
    int begins = 0, ends = 0;
    size_t moves = 0;
    std::string header;
} g_log;

class LoggingSink : public RecordingSink {
public:
    bool BeginOutput(mcToolpathInfo* header, bool, utParameterList*) override
    {
        ++g_log.begins;
        g_log.header = header->toolpathName;
        return true;
    }
    bool OutputMove(const mcOutputMove& m, bool first) override
    {
        ++g_log.moves;
        return RecordingSink::OutputMove(m, first);
    }
    bool EndOutput() override
    {
        ++g_log.ends;
        return true;
    }
};
}  // namespace

TEST_F(CompositeToolpath, ASimulationWithItsOwnSinkBeginsAndEndsItOnce)
{
    auto c = Composite();
    c->SetName(L"Whole");
    c->AddToolpath(Leaf(0, 0));
    c->AddToolpath(Leaf(0, 10));
    g_log = SinkLog();
    // The maker is set for the whole class, not for this composite. It is taken out again right
    // after the call and before the checks, so other tests do not inherit it.
    mcToolpath::SetSimulationSinkMaker([](mcToolpath*, cmMeshModel*, int, int, void*) {
        return std::unique_ptr<mcToolpathOutput>(new LoggingSink);
    });
    const bool ok = c->Simulate(nullptr, 0, nullptr, nullptr, 0, nullptr);
    mcToolpath::SetSimulationSinkMaker(nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(g_log.begins, 1);
    EXPECT_EQ(g_log.ends, 1);
    EXPECT_EQ(g_log.moves, 8u);
    // The header names the composite, not the leaves, which are called "L".
    EXPECT_EQ(g_log.header, "Whole");
    EXPECT_FALSE(c->Simulate(nullptr, 0, nullptr, nullptr, 0, nullptr));  // no sink can be made
}

TEST_F(CompositeToolpath, OrderingChainsTheChildrenFromTheStart)
{
    auto c = Composite();
    // Added out of order on purpose. From the origin the nearest next child is 0, then 150 (10 is
    // closer to it than to 300), then 300 and 600.
    for (float x : {300.0f, 0.0f, 600.0f, 150.0f})
        c->AddToolpath(Leaf(x, 0));
    mcSequencingData data;
    EXPECT_TRUE(c->OptimiseChildOrder(data, mcMovePoint{}, true, true));
    std::vector<float> order;
    for (int i = 0; i < c->GetChildCount(); ++i)
        order.push_back(c->GetChild(i)->GetFirstCutPosition().x);
    EXPECT_EQ(order, (std::vector<float>{0, 150, 300, 600}));
    // This child was chained to the end of the one at 300, at (310, 0, 6). Now that it comes
    // first, it starts at height 20, where the former first child began.
    EXPECT_TRUE(Same(Record(*c->GetChild(0), 1).from, {0, 0, 20, 0}));
    for (int i = 1; i < c->GetChildCount(); ++i)
        EXPECT_TRUE(Same(Record(*c->GetChild(i), 1).from, c->GetChild(i - 1)->GetEndPosition())) << i;

    // Ordering the children's own cuts: a child's two contours come nearest first.
    auto cuts = Composite();
    auto* twoContours = new mcToolpath(L"Two", Mill(), mcToolpathPosData(), nullptr);
    const mcMovePoint home{0, 0, 20, 0};
    // Records of types 0 and 1 enclose the cuts of a contour. Its rapid is written as starting at
    // the contour's own top, since the lambda does not know what comes before.
    auto contour = [](float x) {
        const mcMovePoint top{x, 0, 6, 0}, down{x, 0, -1, 0}, along{x + 10, 0, -1, 0}, up{x + 10, 0, 6, 0};
        return std::vector<Rec>{{2, top, top}, {0, top, top}, {7, top, down}, {3, down, along}, {8, along, up},
                                {1, up, up}};
    };
    std::vector<Rec> recs = {{9, home, home}};
    for (float x : {500.0f, 0.0f}) {
        const auto c = contour(x);
        recs.insert(recs.end(), c.begin(), c.end());
    }
    recs.push_back({10, home, home});
    // Record 0 is the start record, so this is the first contour's rapid, which has to leave from
    // home.
    recs[1].from = home;
    twoContours->SetMoveBuffer(Buffer(recs));
    cuts->AddToolpath(twoContours);
    // A second child is needed, because with a single one the ordering changes nothing, as the
    // last part shows.
    cuts->AddToolpath(Leaf(900, 0));
    EXPECT_EQ(twoContours->GetFirstCutPosition().x, 500.0f);
    EXPECT_TRUE(cuts->OptimiseChildOrder(data, mcMovePoint{}, true, true));
    EXPECT_EQ(twoContours->GetFirstCutPosition().x, 0.0f);

    // One child: nothing happens.
    auto one = Composite();
    mcToolpath* only = Leaf(40, 0);
    one->AddToolpath(only);
    const std::vector<uint8_t> before(only->GetMoveBuffer(), only->GetMoveBuffer() + only->GetMoveBufferSize());
    // The same point the leaf already starts from, so the bytes copied before this call still
    // hold.
    one->SetStartPosition({0, 0, 20, 0});
    EXPECT_TRUE(one->OptimiseChildOrder(data, mcMovePoint{}, true, true));
    EXPECT_EQ(std::vector<uint8_t>(only->GetMoveBuffer(), only->GetMoveBuffer() + only->GetMoveBufferSize()), before);
}

TEST_F(CompositeToolpath, StoredFormRoundTripsAndRefusesBadForms)
{
    auto c = Composite();
    auto inner = Composite();
    inner->AddToolpath(Leaf(0, 0));
    c->AddToolpath(inner.release());
    c->AddToolpath(Leaf(50, 0));
    mcToolpathManager manager;
    // The manager takes the composite over; storing goes through it, so the root is written as an
    // entry of its list.
    manager.AddToolpath(c.release());
    const Bytes stream = Store([&](CArchive& ar) { manager.Serialize(ar); });
    mcToolpathManager other;
    Load(stream, [&](CArchive& ar) { other.Serialize(ar); });
    ASSERT_EQ(other.GetCount(), 1);
    auto* back = dynamic_cast<mcCompositeToolpath*>(other.GetToolpath(0));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetChildCount(), 2);
    EXPECT_NE(dynamic_cast<mcCompositeToolpath*>(back->GetChild(0)), nullptr);
    // Storing what was read gives the same bytes, which also covers values not checked one by one.
    EXPECT_EQ(Store([&](CArchive& ar) { other.Serialize(ar); }), stream);

    auto read = [](const Bytes& bytes) {
        mcCompositeToolpath* tp = nullptr;
        Load(bytes, [&](CArchive& ar) { ar >> tp; });
        delete tp;
    };
    // Turns the outcome into text: the error's message when reading throws, "read" when it
    // succeeds.
    auto message = [&](const Bytes& bytes) -> std::wstring {
        try {
            read(bytes);
        } catch (const PersistError& e) {
            return e.Text();
        }
        return L"read";
    };
    // An empty composite: its version and count close the stored form.
    auto empty = Composite(false);
    const Bytes e = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(empty.get()); });
    // The last eight bytes are the version, 1, and the child count, 0, each four bytes with the
    // lowest first. The cases below change them by their distance from the end.
    ASSERT_TRUE(std::equal(e.end() - 8, e.end(), Cat({Le32(1), Le32(0)}).begin()));
    EXPECT_EQ(message(e), L"read");
    Bytes v2 = e;
    // The lowest byte of the version.
    v2[v2.size() - 8] = 2;
    EXPECT_EQ(message(v2), L"mcCompositeToolpath::Serialize - wrong version");
    Bytes negative = e;
    // The highest byte of the count; 0x80 sets the sign bit and makes the count negative.
    negative[negative.size() - 1] = 0x80;
    EXPECT_EQ(message(negative), L"mcCompositeToolpath::Serialize - invalid data");
    // A child that is a reference back to the composite itself (the class takes index 1).
    Bytes cycle = e;
    // The count becomes 1, and the two bytes added after it refer to object 2, the composite that
    // is still being read.
    cycle[cycle.size() - 4] = 1;
    cycle = Cat({cycle, Bytes{0x02, 0x00}});
    EXPECT_EQ(message(cycle), L"mcCompositeToolpath::Serialize - invalid object");

    // Ten levels read; eleven are refused. Every level after the first has the same stored length.
    auto chain = [](int levels) {
        auto root = Composite(false);
        mcCompositeToolpath* at = root.get();
        for (int i = 1; i < levels; ++i) {
            auto* next = new mcCompositeToolpath(L"C", nullptr, mcToolpathPosData(), nullptr);
            at->AddToolpath(next);
            at = next;
        }
        return Store([&](CArchive& ar) { ar << static_cast<const CObject*>(root.get()); });
    };
    // One inner level is the difference between the two lengths, and the outermost is what remains
    // of ten after nine of those.
    const Bytes ten = chain(10), nine = chain(9);
    const size_t level = ten.size() - nine.size();
    const size_t firstLevel = ten.size() - 9 * level;
    EXPECT_EQ(message(ten), L"read");
    // Puts a second copy of level 2 behind level 1: one, the copy, and the remaining nine make
    // eleven. AddToolpath refuses to build such a chain, so the bytes are joined by hand.
    const Bytes eleven = Cat({Bytes(ten.begin(), ten.begin() + static_cast<long>(firstLevel)),
                              Bytes(ten.begin() + static_cast<long>(firstLevel),
                                    ten.begin() + static_cast<long>(firstLevel + level)),
                              Bytes(ten.begin() + static_cast<long>(firstLevel), ten.end())});
    EXPECT_EQ(message(eleven), L"mcCompositeToolpath::Serialize - nesting too deep");
}

TEST_F(CompositeToolpath, RegionsStoringTheToolTheyShareReadOneToolAndStoreItAsBefore)
{
    // The regions of a pocket hold one tool; a last region holds a copy that differs in one value.
    std::shared_ptr<mcTool> shared(Mill());
    std::shared_ptr<mcTool> other = shared->Clone(true);
    // A single differing value is enough that this tool must not be merged with the shared one.
    other->GetToolData().SetStepover(other->GetToolData().GetStepover() + 0.25);
    auto pocket = Composite();
    for (int i = 0; i < 3; ++i)
        pocket->AddToolpath(new mcToolpath(L"R", shared, mcToolpathPosData(), nullptr));
    pocket->AddToolpath(new mcToolpath(L"R", other, mcToolpathPosData(), nullptr));
    mcToolpathManager manager;
    manager.AddToolpath(pocket.release());
    const Bytes stream = Store([&](CArchive& ar) { manager.Serialize(ar); });

    mcToolpathManager back;
    Load(stream, [&](CArchive& ar) { back.Serialize(ar); });
    auto* read = dynamic_cast<mcCompositeToolpath*>(back.GetToolpath(0));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetChildCount(), 4);
    // Pointers are compared here, not values: the first three regions must hold the very same tool
    // object.
    const mcTool* tool = read->GetChild(0)->GetTool();
    ASSERT_NE(tool, nullptr);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(read->GetChild(i)->GetTool(), tool) << "region " << i << " read a copy of its own";
    const mcTool* last = read->GetChild(3)->GetTool();
    ASSERT_NE(last, nullptr);
    // The last region keeps a tool of its own, with the changed stepover.
    EXPECT_NE(last, tool);
    EXPECT_EQ(last->GetToolData().GetStepover(), other->GetToolData().GetStepover());
    // Sharing the tool after reading leaves no trace in the stored form.
    EXPECT_EQ(Store([&](CArchive& ar) { back.Serialize(ar); }), stream);
}

TEST_F(CompositeToolpath, ANewPositionIsTakenByTheWholeAndTheChildrenStayChained)
{
    auto c = Composite();
    mcToolpath* a = Leaf(0, 0);
    mcToolpath* b = Leaf(50, 0);
    c->AddToolpath(a);
    c->AddToolpath(b);
    mcToolpathPosData moved;
    moved.m_safeZGap = 8.0;
    moved.m_homeX = 5;
    moved.m_homeY = 5;
    moved.m_homeZ = 30;
    // The depth offset is 0, so the changes below come from the new position data alone.
    ASSERT_TRUE(c->OffsetCuttingDepth(moved, 0.0));
    EXPECT_EQ(c->GetPosData().m_safeZGap, 8.0);
    EXPECT_EQ(c->GetPosData().m_homeZ, 30.0f);
    // The first child's rapid leaves from the new home.
    EXPECT_TRUE(Same(Record(*a, 1).from, {5, 5, 30, 0}));
    // The lift used to end at 6 and now ends at 8, the new safe gap above the surface at Z 0.
    EXPECT_TRUE(Same(a->GetEndPosition(), {10, 0, 8, 0}));
    // The second child follows the raised end, so its rapid starts at (10, 0, 8) and not at the
    // old height.
    EXPECT_TRUE(Same(Record(*b, 1).from, a->GetEndPosition()));
}

}  // namespace mcCompositeToolpath_test
