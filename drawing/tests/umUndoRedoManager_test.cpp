/*
 * Tests the undo history: its two lists, the memory budget, batches, failing steps, monitors,
 * descriptions and the saved step. States that write their name to a shared log stand in for real
 * edits, so a test checks the order of the calls as well as the counts. A push puts a state on the
 * undo list and empties the redo list; Undo and Redo move states between the two. Markers pushed
 * around a run of states fold it into one composite step. Undo and Redo get a null document, which
 * the log states ignore.
 */
#include "drawing/umUndoRedoManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umCompositeUndoRedoState.h"
#include "drawing/umUndoRedoMonitor.h"
#include "util/utStringTable.h"

namespace {

// A state that records its undos and redos in a shared log.
class LogState : public umUndoRedoState {
public:
    // The log is held by reference and must outlive any undo or redo of the state. The two flags
    // choose what Undo and Redo report, to play a step that fails.
    LogState(std::vector<std::string>& log, std::string name, int32_t size = 32, bool undoWorks = true,
             bool redoWorks = true)
        : umUndoRedoState(100), m_log(log), m_name(std::move(name)), m_size(size), m_undoWorks(undoWorks),
          m_redoWorks(redoWorks)
    {
    }
    bool Undo(umUndoDocument*) override
    {
        // Logged before the result is returned, so a failing step shows up in the log as well.
        m_log.push_back("undo " + m_name);
        return m_undoWorks;
    }
    bool Redo(umUndoDocument*) override
    {
        m_log.push_back("redo " + m_name);
        return m_redoWorks;
    }
    int32_t GetMemorySize() const override { return m_size; }
    const std::string& Name() const { return m_name; }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    int32_t m_size;
    bool m_undoWorks;
    bool m_redoWorks;
};

// A batch is opened and closed by ordinary pushes: a marker with true opens it, one with false
// closes it.
std::unique_ptr<umUndoRedoState> Begin(int32_t kind)
{
    return std::make_unique<umBatchUndoRedoState>(kind, true);
}

std::unique_ptr<umUndoRedoState> End(int32_t kind)
{
    return std::make_unique<umBatchUndoRedoState>(kind, false);
}

class ManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<LogState> State(const std::string& name, int32_t size = 32, bool undoWorks = true,
                                    bool redoWorks = true)
    {
        return std::make_unique<LogState>(log, name, size, undoWorks, redoWorks);
    }
    umUndoRedoManager manager;
    std::vector<std::string> log;
};

// Returns a fixed answer to both questions, where true means that the monitor has dealt with the
// operation itself. Creating one is enough to have it asked, and it is asked until it is
// destroyed.
class TakeOverMonitor : public umUndoRedoMonitor {
public:
    explicit TakeOverMonitor(bool takes) : m_takes(takes) {}
    bool OnUndo(umUndoRedoManager*, umUndoRedoState* next) override
    {
        // Kept for comparison only; the manager may destroy the state later.
        seen.push_back(next);
        return m_takes;
    }
    bool OnRedo(umUndoRedoManager*, umUndoRedoState* next) override
    {
        seen.push_back(next);
        return m_takes;
    }
    std::vector<umUndoRedoState*> seen;

private:
    bool m_takes;
};

class KindStrings : public utStringSource {
public:
    bool Find(unsigned id, std::wstring& text) const override
    {
        // Counted for unknown ids too. The counter is mutable because Find is const.
        ++lookups;
        if (id != 326)
            return false;
        text = L"Delete";
        return true;
    }
    mutable int lookups = 0;
};

}  // namespace

TEST_F(ManagerTest, BudgetTrimsOldestButKeepsTheMinimum)
{
    struct Case {
        const char* name;
        std::vector<int32_t> sizes;
        int kept;
        int64_t used;
    } cases[] = {
        {"six of a million", std::vector<int32_t>(6, 1000000), 6, 6000000},
        {"seven of a million", std::vector<int32_t>(7, 1000000), 6, 6000000},
        {"one larger than the budget after five", {10, 10, 10, 10, 10, 9000000}, 6, 9000050},
        {"small states are never trimmed", std::vector<int32_t>(20, 1000), 20, 20000},
    };
    // Trimming stops at six states even when they are over the budget: five of 10 and one of
    // 9,000,000 all stay, 9,000,050 in total. Seven of a million lose the oldest, while twenty of
    // 1,000 all stay, so six is a minimum and not a limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        umUndoRedoManager m;
        for (size_t i = 0; i < c.sizes.size(); ++i)
            ASSERT_TRUE(m.Push(State(std::to_string(i), c.sizes[i])));
        EXPECT_EQ(m.GetUndoCount(), c.kept);
        EXPECT_EQ(m.GetMemoryUsed(), c.used);
    }
    // The seventh push destroyed the oldest: undoing everything reaches state 1 last.
    umUndoRedoManager m;
    for (int i = 0; i < 7; ++i)
        m.Push(State(std::to_string(i), 1000000));
    log.clear();
    // Undo returns false once the list is empty, which ends the loop.
    while (m.Undo(nullptr)) {
    }
    EXPECT_EQ(log.back(), "undo 1");
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(ManagerTest, UndoRedoAndEveryPushEmptiesTheRedoList)
{
    // A null state is refused.
    EXPECT_FALSE(manager.Push(nullptr));
    manager.Push(State("a"));
    manager.Push(State("b"));
    ASSERT_TRUE(manager.Undo(nullptr));
    EXPECT_EQ(manager.GetRedoCount(), 1);
    ASSERT_TRUE(manager.Redo(nullptr));
    EXPECT_EQ(manager.GetUndoCount(), 2);
    EXPECT_FALSE(manager.Redo(nullptr));
    manager.Undo(nullptr);
    // The undone "b" is on the redo list at this point and is lost with the push.
    manager.Push(State("c"));
    EXPECT_EQ(manager.GetRedoCount(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"undo b", "redo b", "undo b"}));
    // An end marker without a batch is refused, but has emptied the redo list like any push.
    manager.Undo(nullptr);
    EXPECT_FALSE(manager.Push(End(7)));
    EXPECT_EQ(manager.GetRedoCount(), 0);
    EXPECT_EQ(manager.GetUndoCount(), 1);
}

TEST_F(ManagerTest, BatchBecomesOneCompositeUndoneNewestFirst)
{
    manager.Push(Begin(306));
    EXPECT_EQ(manager.GetBatchDepth(), 1);
    manager.Push(State("first"));
    manager.Push(State("second"));
    EXPECT_TRUE(manager.Push(End(306)));
    EXPECT_EQ(manager.GetBatchDepth(), 0);
    ASSERT_EQ(manager.GetUndoCount(), 1);
    auto* composite = dynamic_cast<umCompositeUndoRedoState*>(manager.PeekUndo());
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->GetKind(), 306);
    // The two states count 32 each and the composite adds 32 for itself.
    EXPECT_EQ(composite->GetMemorySize(), 32 + 32 + 32);
    ASSERT_TRUE(manager.Undo(nullptr));
    ASSERT_TRUE(manager.Redo(nullptr));
    // Redo runs the states in the order they were pushed, the reverse of undo.
    EXPECT_EQ(log, (std::vector<std::string>{"undo second", "undo first", "redo first", "redo second"}));
}

TEST_F(ManagerTest, EmptyBatchStoresNothingAndNestedBatchesFoldInsideOut)
{
    manager.Push(State("before"));
    manager.Push(Begin(345));
    // The end marker reports false because no step came of the batch, and the begin marker is gone
    // from the list too.
    EXPECT_FALSE(manager.Push(End(345)));
    EXPECT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetBatchDepth(), 0);

    manager.Push(Begin(324));
    manager.Push(State("a"));
    manager.Push(Begin(326));
    manager.Push(State("b"));
    // The inner batch folds into one state of kind 326 while the outer one is still open, so the
    // outer batch ends up with three states and not four.
    EXPECT_TRUE(manager.Push(End(326)));
    EXPECT_EQ(manager.GetBatchDepth(), 1);
    manager.Push(State("c"));
    EXPECT_TRUE(manager.Push(End(324)));
    ASSERT_EQ(manager.GetUndoCount(), 2);
    auto* outer = dynamic_cast<umCompositeUndoRedoState*>(manager.PeekUndo());
    ASSERT_TRUE(outer);
    ASSERT_EQ(outer->GetStates().size(), 3u);
    // The composite keeps its states oldest first, so the front is "a" and the inner batch comes
    // second.
    EXPECT_EQ(outer->GetStates().front()->GetKind(), 100);
    EXPECT_EQ((*std::next(outer->GetStates().begin()))->GetKind(), 326);
    manager.Undo(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"undo c", "undo b", "undo a"}));
}

TEST_F(ManagerTest, MismatchedEndKeepsTheStatesAndLowersTheDepth)
{
    manager.Push(Begin(345));
    manager.Push(State("a"));
    manager.Push(State("b"));
    // The result is false, yet the batch is closed and its states are folded. Leaving the depth at
    // 1 would keep the batch open for the pushes that follow.
    EXPECT_FALSE(manager.Push(End(326)));
    EXPECT_EQ(manager.GetBatchDepth(), 0);
    ASSERT_EQ(manager.GetUndoCount(), 1);
    auto* step = dynamic_cast<umCompositeUndoRedoState*>(manager.PeekUndo());
    ASSERT_TRUE(step);
    // The step takes its kind from the end marker, not from the begin marker's 345.
    EXPECT_EQ(step->GetKind(), 326);
    EXPECT_EQ(step->GetStates().size(), 2u);
    ASSERT_TRUE(manager.Undo(nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"undo b", "undo a"}));
    manager.Redo(nullptr);

    // The budget works again.
    for (int i = 0; i < 8; ++i)
        manager.Push(State("big", 1000000));
    // The composite and eight large states make nine, of which the oldest three are trimmed.
    EXPECT_EQ(manager.GetUndoCount(), 6);
}

TEST_F(ManagerTest, BatchWithoutItsBeginStaysOneStep)
{
    // The begin marker was handed to the caller by TakeLastUndo, so the close runs out of states.
    manager.Push(Begin(345));
    EXPECT_EQ(manager.TakeLastUndo(), nullptr);  // not while a batch is open
    // Clear removes the begin marker but leaves the depth at 1, so the end marker below finds only
    // "a" and no begin marker.
    manager.Clear();
    EXPECT_EQ(manager.GetBatchDepth(), 1);
    manager.Push(State("a"));
    EXPECT_FALSE(manager.Push(End(345)));
    EXPECT_EQ(manager.GetBatchDepth(), 0);
    ASSERT_EQ(manager.GetUndoCount(), 1);
    EXPECT_TRUE(dynamic_cast<umCompositeUndoRedoState*>(manager.PeekUndo()));
}

TEST_F(ManagerTest, AStepThatFailsIsDroppedAloneAndTheRestOfTheHistoryStays)
{
    manager.Push(State("a"));
    manager.Push(State("b"));
    manager.Push(State("broken", 32, false));
    EXPECT_FALSE(manager.Undo(nullptr));
    // The failed step goes to neither list, so the next undo reaches "b" at once and does not try
    // it again.
    EXPECT_EQ(manager.GetUndoCount(), 2);
    EXPECT_EQ(manager.GetRedoCount(), 0);
    EXPECT_TRUE(manager.Undo(nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"undo broken", "undo b"}));
    EXPECT_TRUE(manager.Redo(nullptr));  // the history behind the failure still works both ways

    manager.Clear();
    log.clear();
    manager.Push(State("c"));
    manager.Push(State("breaks on redo", 32, true, false));
    manager.Push(State("d"));
    // Two undos put "d" and then "breaks on redo" on the redo list, so the failing one is next to
    // be redone.
    manager.Undo(nullptr);
    manager.Undo(nullptr);
    EXPECT_FALSE(manager.Redo(nullptr));
    EXPECT_EQ(manager.GetUndoCount(), 1);
    // Only the failed state is dropped: "c" stays undoable and "d" redoable.
    EXPECT_EQ(manager.GetRedoCount(), 1);
    EXPECT_TRUE(manager.Redo(nullptr));
    EXPECT_EQ(log.back(), "redo d");
    // "c" and "d" are left at 32 each; the dropped state no longer counts.
    EXPECT_EQ(manager.GetMemoryUsed(), 2 * 32);
}

TEST_F(ManagerTest, ABatchThatFailsHalfWayTakesBackWhatItDid)
{
    manager.Push(State("before"));
    manager.Push(Begin(345));
    manager.Push(State("first", 32, true, false));
    manager.Push(State("second", 32, false));
    manager.Push(State("third"));
    ASSERT_TRUE(manager.Push(End(345)));
    EXPECT_FALSE(manager.Undo(nullptr));
    // Undo goes newest first, so "third" is already undone when "second" fails and is redone to
    // restore it. "first" is never reached, so its failing redo plays no part.
    EXPECT_EQ(log, (std::vector<std::string>{"undo third", "undo second", "redo third"}));
    // The failed batch is dropped as a whole, leaving only "before".
    EXPECT_EQ(manager.GetUndoCount(), 1);

    log.clear();
    manager.Push(Begin(345));
    manager.Push(State("one"));
    manager.Push(State("two", 32, true, false));
    manager.Push(State("three"));
    ASSERT_TRUE(manager.Push(End(345)));
    ASSERT_TRUE(manager.Undo(nullptr));
    log.clear();
    EXPECT_FALSE(manager.Redo(nullptr));
    // In the other direction, "one" is undone again after "two" fails, and "three" is never
    // reached.
    EXPECT_EQ(log, (std::vector<std::string>{"redo one", "redo two", "undo one"}));
    EXPECT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetRedoCount(), 0);
}

TEST_F(ManagerTest, MonitorsMayTakeTheOperationOver)
{
    manager.Push(State("a"));
    TakeOverMonitor older(false);
    {
        TakeOverMonitor newer(true);
        // Undo reports success because the monitor took it over, but the manager changes neither
        // list and "a" is not called.
        EXPECT_TRUE(manager.Undo(nullptr));
        EXPECT_EQ(manager.GetUndoCount(), 1);
        EXPECT_TRUE(log.empty());
        ASSERT_EQ(newer.seen.size(), 1u);
        // The monitor is shown the state that is next to be undone while it is still on the list.
        EXPECT_EQ(newer.seen[0], manager.PeekUndo());
        EXPECT_TRUE(older.seen.empty());  // the newest monitor is asked first
        EXPECT_TRUE(NotifyUndoRedoMonitors(1, &manager, nullptr));
        // This monitor accepts both undo and redo, so a false answer means that operation 2 asked
        // it neither.
        EXPECT_FALSE(NotifyUndoRedoMonitors(2, &manager, nullptr));
    }
    // With the newer monitor destroyed, the older one is asked. It declines, so the manager does
    // the undo itself.
    EXPECT_TRUE(manager.Undo(nullptr));
    EXPECT_EQ(older.seen.size(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"undo a"}));
}

TEST_F(ManagerTest, TakeLastUndoHandsTheNewestStateOver)
{
    EXPECT_EQ(manager.TakeLastUndo(), nullptr);
    manager.Push(State("a"));
    manager.Push(State("b"));
    manager.Undo(nullptr);
    // The caller becomes the owner of "a". Taking it also empties the redo list, where "b" was
    // waiting.
    std::unique_ptr<umUndoRedoState> taken = manager.TakeLastUndo();
    ASSERT_TRUE(taken);
    EXPECT_EQ(static_cast<LogState*>(taken.get())->Name(), "a");
    EXPECT_EQ(manager.GetUndoCount(), 0);
    EXPECT_EQ(manager.GetRedoCount(), 0);
}

TEST_F(ManagerTest, DescriptionsComeFromTheStringTableOnFirstUse)
{
    auto strings = std::make_shared<KindStrings>();
    // The string source is shared by the whole program, so the earlier one is kept and put back
    // below.
    const auto previous = utGetStringSource();
    utSetStringSource(strings);
    std::wstring text;
    EXPECT_FALSE(manager.GetUndoDescription(text));
    manager.Push(std::make_unique<umBatchUndoRedoState>(326, true));
    ASSERT_TRUE(manager.GetUndoDescription(text));
    EXPECT_EQ(text, L"Delete");
    manager.GetUndoDescription(text);
    // Two requests cost one lookup, because the state keeps its text after the first.
    EXPECT_EQ(strings->lookups, 1);
    umUndoRedoState unknown(999);
    EXPECT_EQ(unknown.GetDescription(), L"");
    utSetStringSource(previous);

    umUndoRedoState a(1), b(1);
    // The declarators are initialised left to right, so "b" is the next state made after "a".
    // Equal kinds still get different identifiers.
    EXPECT_EQ(b.GetSequenceNumber(), a.GetSequenceNumber() + 1);
    EXPECT_FALSE(utIsEqualUuid(a.GetGuid(), b.GetGuid()));
}

// The step a job was saved at: the job is as saved exactly when the undo list stands there.
// Each case is a run of actions (p push, B push a state of 1,000,000 bytes, x push a state whose undo
// fails, s save, u undo, r redo, [ and ] a batch, t take the last step back, c clear) and, after
// each, whether the list stands at the saved step.
TEST_F(ManagerTest, TheSavedStepIsReachedOnlyWhileEveryStepBetweenIsKept)
{
    struct Case {
        const char* name;
        const char* actions;
        const char* atSaved;
    } cases[] = {
        {"undo and redo move off the saved step and back", "ppsuruurr", "001010001"},
        {"a new step after an undo drops the redo branch the save lies on", "ppsupus", "0010001"},
        {"a save among undone steps stays reachable after a new step", "ppuspu", "000101"},
        {"a batch after the save is one step to undo", "ps[pp]u", "0100001"},
        {"a save at the end of an open batch is the batch's step", "[ps]u", "00110"},
        {"a save in the middle of a batch cannot be reached", "[psp]u", "001000"},
        {"trimming the step after the save keeps it reachable", "BsBBBBBBuuuuuu", "01000000000001"},
        {"trimming the step the save stands on loses it", "sBBBBBBBuuuuuu", "10000000000000"},
        {"a failed undo leaves the job changed until saved", "psxuus", "010001"},
        {"a step taken back returns to where it stood", "psptt", "01010"},
        {"clearing keeps a job that was as saved", "pscpc", "01100"},
    };
    // In "BsBBBBBBuuuuuu" the seventh large push trims the first B. Six undos then empty the list,
    // which stands just after that B, where the save was made, so the last digit is 1. In
    // "sBBBBBBBuuuuuu" the save comes before the first B. Trimming that B leaves no way back past
    // it, so the last digit stays 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        umUndoRedoManager m;
        EXPECT_TRUE(m.IsAtSavedStep());  // a new history is the job as opened
        std::string seen;
        // One digit is added per action. For "psxuus" they are 0, 1, 0, 0, 0, 1: the failed undo
        // of x leaves the list at the saved p, but the job counts as changed until the next save.
        for (const char* a = c.actions; *a; ++a) {
            switch (*a) {
            case 'p': m.Push(State("p")); break;
            case 'B': m.Push(State("B", 1000000)); break;
            case 'x': m.Push(State("x", 32, false)); break;
            case 's': m.MarkSaved(); break;
            case 'u': m.Undo(nullptr); break;
            case 'r': m.Redo(nullptr); break;
            // Opening a batch already leaves the saved step, as the third digit of "ps[pp]u"
            // shows.
            case '[': m.Push(Begin(5)); break;
            case ']': m.Push(End(5)); break;
            case 't': m.TakeLastUndo(); break;
            case 'c': m.Clear(); break;
            default: FAIL() << "unknown action " << *a;
            }
            seen += m.IsAtSavedStep() ? '1' : '0';
        }
        EXPECT_EQ(seen, c.atSaved);
    }
}
