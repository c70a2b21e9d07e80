#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "document/tests/EditFixture.h"
#include "platform/CArchive.h"
#include "util/utProgressBar.h"
#include "util/controls/utCommandIds.h"
#include "document/bcdCommandTable.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "drawing/vcDistortableContours.h"
#include "geometry/vdEnvelopeDistorter.h"

namespace BramlexCadDocClipboard_test {

namespace {
class Clipboard : public EditFixture {
protected:
    geBox2 SelectionBox() { return doc->GetSelectionList().GetBounds(); }
    // As many squares as make a step run under a bar, in rows of 200; answers how many.
    int AddManySquares()
    {
        const int many = static_cast<int>(BramlexCadDoc::LargeStepObjects);
        for (int i = 0; i < many; ++i)
            Add(EditSquare(i % 200, i / 200 * 2.0), false);
        return many;
    }
    // A test's own shell in the fixture's place; the job outlives it, so the fixture's own is back
    // before it goes.
    struct ShellInPlace {
        EditShell& own;
        ShellInPlace(EditShell& fixtures, EditShell& given) : own(fixtures) { BramlexCadDoc::SetShell(&given); }
        ~ShellInPlace() { BramlexCadDoc::SetShell(&own); }
    };
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

TEST_F(Clipboard, AMillimetreCopyBeginsWithTheVersionUnitsAndTheListClass)
{
    Add(EditSquare(0, 0), true);
    ASSERT_TRUE(doc->OnCommand(57634));
    ASSERT_TRUE(clipboard.hasData);
    EXPECT_FALSE(clipboard.open);
    auto head = Bytes({0x02, 0, 0, 0, 0, 0x01, 0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x00});
    for (char c : std::string("vcCadObjectList"))
        head.push_back(static_cast<uint8_t>(c));
    ASSERT_GE(clipboard.data.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), clipboard.data.begin()));

    // An inch job writes 0 in the units byte.
    GetJobMaterialBlock().SetMetric(false);
    doc->OnCommand(57634);
    EXPECT_EQ(clipboard.data[5], 0);
}

TEST_F(Clipboard, PastingScalesBetweenUnitSystems)
{
    Add(EditSquare(1, 2, 3, 4), true);
    ASSERT_TRUE(doc->CopySelectionToClipboard());

    GetJobMaterialBlock().SetMetric(false);
    ASSERT_TRUE(doc->DoEditPaste(false, true));
    geBox2 box = SelectionBox();
    EXPECT_NEAR(box.minX, 1 * 0.03937007874015748, 1e-12);
    EXPECT_NEAR(box.maxY, 6 * 0.03937007874015748, 1e-12);

    // What an inch job copied grows by 25.4 in a millimetre job.
    ASSERT_TRUE(doc->CopySelectionToClipboard());
    GetJobMaterialBlock().SetMetric(true);
    ASSERT_TRUE(doc->DoEditPaste(false, true));
    box = SelectionBox();
    EXPECT_NEAR(box.minX, 1.0, 1e-9);
    EXPECT_NEAR(box.maxX, 4.0, 1e-9);
}

TEST_F(Clipboard, AnEnvelopePastesWholeAndScalesWithItsArtworkIntoInches)
{
    vcCadContour art(EditSquare(0, 0, 10, 2));
    auto* envelope = new vcContourEnvelopeDistorter({&art}, 0.01, 0);
    Active()->AddObject(envelope, true);
    doc->GetSelectionList().Add(envelope, true, false);
    ASSERT_TRUE(doc->CopySelectionToClipboard());
    GetJobMaterialBlock().SetMetric(false);
    ASSERT_TRUE(doc->DoEditPaste(false, true));
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    auto* pasted = dynamic_cast<vcContourEnvelopeDistorter*>(doc->GetSelectionList().GetHead());
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted->GetGuid(), envelope->GetGuid());
    const double inch = 0.03937007874015748;
    EXPECT_TRUE(pasted->GetMapping()->MapXY(1, 1).IsNear({10 * inch, 2 * inch}, 1e-9));
    // The artwork went with its envelope: the square's top-right corner is the envelope's.
    auto* contents = dynamic_cast<const vcDistortableContours*>(pasted->GetContents());
    ASSERT_NE(contents, nullptr);
    bool corner = false;
    for (const auto& p : contents->GetContour(0)->GetPoints())
        corner = corner || (p.u == 1.0f && p.v == 1.0f && gePoint2(p.x, p.y).IsNear({10 * inch, 2 * inch}, 1e-6));
    EXPECT_TRUE(corner);
}

TEST_F(Clipboard, TwoPastesGiveNewIdentitiesAndTheSecondIsSelectedAlone)
{
    auto* original = Add(EditSquare(0, 0), true);
    ASSERT_TRUE(doc->CopySelectionToClipboard());
    ASSERT_TRUE(doc->DoEditPaste(false, true));
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    auto* first = doc->GetSelectionList().GetHead();
    ASSERT_TRUE(doc->DoEditPaste(false, true));
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    auto* second = doc->GetSelectionList().GetHead();
    EXPECT_NE(first, second);
    EXPECT_NE(first->GetGuid(), original->GetGuid());
    EXPECT_NE(second->GetGuid(), first->GetGuid());
    EXPECT_FALSE(first->IsSelected());
    EXPECT_EQ(UserObjectCount(), 3);
    EXPECT_EQ(UndoText(), L"Paste");
}

TEST_F(Clipboard, ShiftPasteReturnsObjectsToTheirOwnLayers)
{
    auto* home = new vcCadLayer(L"Home");
    doc->GetLayers().InsertLayer(home, -1);
    auto* other = new vcCadLayer(L"Other");
    doc->GetLayers().InsertLayer(other, -1);
    Add(EditSquare(0, 0), true, home);
    ASSERT_TRUE(doc->CopySelectionToClipboard());
    doc->GetLayers().SetActiveLayer(other);

    keys.Hold({VK_SHIFT});
    ASSERT_TRUE(doc->OnCommand(57637));
    EXPECT_EQ(home->GetObjectCount(), 2);
    EXPECT_EQ(other->GetObjectCount(), 0);

    keys.Hold({});
    ASSERT_TRUE(doc->OnCommand(57637));
    EXPECT_EQ(other->GetObjectCount(), 1);
}

TEST_F(Clipboard, CutIsOneStepWhoseUndoBringsTheObjectsBack)
{
    auto* a = Add(EditSquare(0, 0), true);
    Add(EditSquare(2, 0), true);
    const UUID id = a->GetGuid();
    ASSERT_TRUE(doc->OnCommand(57635));
    EXPECT_EQ(UserObjectCount(), 0);
    EXPECT_TRUE(clipboard.hasData);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    EXPECT_EQ(UndoText(), L"Cut");
    doc->EditUndo();
    EXPECT_EQ(UserObjectCount(), 2);
    EXPECT_NE(doc->GetLayers().FindObjectByGuid(id), nullptr);

    // A copy that fails deletes nothing.
    doc->GetSelectionList().Clear();
    for (auto* o : Active()->GetObjects())
        doc->GetSelectionList().Add(o, true, false);
    clipboard.refuseSet = true;
    doc->OnCommand(57635);
    EXPECT_EQ(UserObjectCount(), 2);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Copy failed");
}

TEST_F(Clipboard, ABusyClipboardFailsACopyQuietlyAndAPasteAfterOneRetry)
{
    Add(EditSquare(0, 0), true);
    clipboard.busyCount = 1;
    EXPECT_FALSE(doc->CopySelectionToClipboard());
    EXPECT_TRUE(boxes.Shown().empty());
    ASSERT_TRUE(doc->CopySelectionToClipboard());

    clipboard.busyCount = 1;  // the retry gets it
    EXPECT_TRUE(doc->DoEditPaste(false, true));
    clipboard.busyCount = 2;
    clipboard.opens = 0;
    EXPECT_FALSE(doc->DoEditPaste(false, true));
    EXPECT_EQ(clipboard.opens, 2);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Clipboard busy");
    EXPECT_FALSE(clipboard.open);
}

TEST_F(Clipboard, DataThatDoesNotReadPastesNothingAndShowsNothing)
{
    Add(EditSquare(0, 0), true);
    std::vector<uint8_t> good;
    ASSERT_TRUE(doc->CopySelectionToBlock(good));
    doc->GetSelectionList().Clear();
    const int undo = doc->GetUndoManager().GetUndoCount();

    auto wrongVersion = good;
    wrongVersion[0] = 3;
    auto truncated = good;
    truncated.resize(good.size() / 2);
    // The list says two objects, the second a reference to the first: one object, two owners.
    auto shared = good;
    const size_t countAt = 6 + 6 + 15 + 4 + 1;
    ASSERT_EQ(shared[countAt], 1);
    shared[countAt] = 2;
    shared.push_back(0x04);  // index 4: the contour object (1 list class, 2 list, 3 contour class)
    shared.push_back(0x00);
    // A class the program does not know.
    auto unknown = good;
    const std::string name = "vcCadContour";
    auto at = std::search(unknown.begin(), unknown.end(), name.begin(), name.end());
    ASSERT_NE(at, unknown.end());
    at[name.size() - 1] = 'x';
    // A list of a billion objects in a few bytes.
    auto huge = good;
    huge[countAt] = 0x00;
    huge[countAt + 3] = 0x40;

    for (const auto* block : {&wrongVersion, &truncated, &shared, &unknown, &huge}) {
        clipboard.data = *block;
        clipboard.hasData = true;
        EXPECT_FALSE(doc->DoEditPaste(false, true));
        EXPECT_FALSE(clipboard.open);
    }
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(UserObjectCount(), 1);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undo);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
}

TEST_F(Clipboard, PasteIsEnabledOnlyWithOurFormatOnTheClipboard)
{
    struct UI : bcdCommandUI {
        void Enable(bool on) override { enabled = on; }
        void SetCheck(bool) override {}
        void SetText(const std::wstring&) override {}
        bool enabled = true;
    } ui;
    doc->OnUpdateCommand(57637, ui);
    EXPECT_FALSE(ui.enabled);
    Add(EditSquare(0, 0), true);
    doc->CopySelectionToClipboard();
    doc->OnUpdateCommand(57637, ui);
    EXPECT_TRUE(ui.enabled);
    SetAppWorking(true);
    doc->OnUpdateCommand(57637, ui);
    EXPECT_FALSE(ui.enabled);
    SetAppWorking(false);
}
}  // namespace

// Select all, copy, cut and paste of a drawing of many objects run under a bar named by the step,
// shown with the window repainted before any object is touched, moving with the objects, gone
// once the step is done; the program counts as working meanwhile, so the views draw once, after.
// A smaller drawing shows none.
TEST_F(Clipboard, SelectAllCopyCutAndPasteOfManyObjectsRunUnderABarShownFirst)
{
    struct Event {
        std::string what;
        std::wstring text;
        int percent;
        int objects, selected;
        bool working;
    };
    struct Shell : EditShell {
        struct Bar : utProgressBar {
            Shell& shell;
            explicit Bar(Shell& s) : shell(s) {}
            ~Bar() override { shell.Note("bar gone"); }
            bool SetPercent(int) override { return false; }
            void ShowPercent(int percent) override { shell.Note("percent", {}, percent); }
            bool Update() override { return true; }
            bool IsCancelled() override { return false; }
            bool SetText(const std::wstring&, bool) override { return true; }
        };
        std::unique_ptr<utProgressBar> CreateProgressBar(const std::wstring& text) override
        {
            Note("bar", text);
            return std::make_unique<Bar>(*this);
        }
        void RepaintNow() override { Note("repaint"); }
        void SetWaitCursor(bool on) override { Note(on ? "wait on" : "wait off"); }
        void Note(const std::string& what, const std::wstring& text = {}, int percent = -1)
        {
            events.push_back({what, text, percent, count(), selected(), IsAppWorking()});
        }
        std::function<int()> count, selected;
        std::vector<Event> events;
    } shell;
    shell.count = [this] { return UserObjectCount(); };
    shell.selected = [this] { return doc->GetSelectionList().GetCount(); };
    const std::map<unsigned, std::wstring> shipped = utShippedEnglishStrings();
    ASSERT_TRUE(shipped.count(BramlexCadDoc::IdsSelectingAll) && shipped.count(BramlexCadDoc::IdsCopying) &&
                shipped.count(BramlexCadDoc::IdsCutting) && shipped.count(BramlexCadDoc::IdsPasting));
    const utScopedStrings texts(shipped);
    const int many = AddManySquares();
    const ShellInPlace inPlace(EditFixture::shell, shell);

    struct Step {
        int command;
        unsigned text;
        int objectsAfter, selectedAfter;
    };
    for (const Step& step : {Step{cmd::SelectAll, BramlexCadDoc::IdsSelectingAll, many, many},
                             Step{cmd::Copy, BramlexCadDoc::IdsCopying, many, many},
                             Step{cmd::Cut, BramlexCadDoc::IdsCutting, 0, 0},
                             Step{cmd::Paste, BramlexCadDoc::IdsPasting, many, many}}) {
        const int objects = UserObjectCount(), selected = doc->GetSelectionList().GetCount();
        shell.events.clear();
        ASSERT_TRUE(doc->OnCommand(step.command)) << step.command;
        EXPECT_EQ(UserObjectCount(), step.objectsAfter) << step.command;
        EXPECT_EQ(doc->GetSelectionList().GetCount(), step.selectedAfter) << step.command;
        const std::vector<Event>& e = shell.events;
        ASSERT_GE(e.size(), 6u) << step.command;
        EXPECT_EQ(e[0].what, "bar") << step.command;
        EXPECT_EQ(e[0].text, shipped.at(step.text)) << step.command;
        EXPECT_EQ(e[1].what, "percent") << step.command;
        EXPECT_EQ(e[2].what, "repaint") << step.command;
        EXPECT_EQ(e[3].what, "wait on") << step.command;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(e[i].objects, objects) << step.command << " " << e[i].what;
            EXPECT_EQ(e[i].selected, selected) << step.command << " " << e[i].what;
            EXPECT_TRUE(e[i].working) << step.command << " " << e[i].what;
        }
        const int moves = static_cast<int>(std::count_if(e.begin(), e.end(), [](const Event& event) {
            return event.what == "percent" && event.percent > 0;
        }));
        EXPECT_GE(moves, 30) << step.command;
        const auto gone = std::find_if(e.begin(), e.end(), [](const Event& event) { return event.what == "bar gone"; });
        ASSERT_NE(gone, e.end()) << step.command;
        EXPECT_EQ(gone->objects, step.objectsAfter) << step.command;
        EXPECT_EQ(e.back().what, "wait off") << step.command;
        EXPECT_FALSE(IsAppWorking());
    }

    // Half as many: the steps show no bar (a paste judges by the clipboard's bytes).
    doc->OnCommand(cmd::SelectAll);
    doc->OnCommand(cmd::Cut);
    for (int i = 0; i < many / 2; ++i)
        Add(EditSquare(i % 200, i / 200 * 2.0), false);
    shell.events.clear();
    for (int command : {cmd::SelectAll, cmd::Copy, cmd::Cut, cmd::Paste})
        ASSERT_TRUE(doc->OnCommand(command)) << command;
    EXPECT_EQ(UserObjectCount(), many / 2);
    for (const Event& event : shell.events)
        EXPECT_NE(event.what, "bar");
}

// Cancel on the bar of a copy, a cut or a paste of many objects, pressed once the step is a
// quarter through, stops it while the clipboard's block is written or read: the clipboard, the
// drawing, the selection and the undo steps stay as they were. Without Cancel each step is done.
TEST_F(Clipboard, CancelOnTheBarOfACopyCutOrPasteLeavesEverythingAsItWas)
{
    struct Shell : EditShell {
        struct Bar : utProgressBar {
            int& pressAt;
            explicit Bar(int& at) : pressAt(at) {}
            int shown = 0;
            bool SetPercent(int) override { return true; }
            void ShowPercent(int percent) override { shown = percent; }
            bool Update() override { return true; }
            bool IsCancelled() override { return pressAt >= 0 && shown >= pressAt; }
            bool SetText(const std::wstring&, bool) override { return true; }
        };
        int pressAt = -1;
        int cancellable = 0;
        std::unique_ptr<utProgressBar> CreateProgressBar(const std::wstring&) override
        {
            return std::make_unique<Bar>(pressAt);
        }
        std::unique_ptr<utProgressBar> CreateCancellableProgressBar(const std::wstring&) override
        {
            ++cancellable;
            return std::make_unique<Bar>(pressAt);
        }
    } shell;
    const int many = AddManySquares();
    const ShellInPlace inPlace(EditFixture::shell, shell);
    ASSERT_TRUE(doc->OnCommand(cmd::SelectAll));
    // What the clipboard held before: one square's copy.
    clipboard.data = {1, 2, 3};
    clipboard.hasData = true;
    const std::vector<uint8_t> held = clipboard.data;
    const int undo = doc->GetUndoManager().GetUndoCount();

    shell.pressAt = 25;
    for (int command : {cmd::Copy, cmd::Cut}) {
        ASSERT_TRUE(doc->OnCommand(command)) << command;
        EXPECT_EQ(clipboard.data, held) << command;
        EXPECT_EQ(UserObjectCount(), many) << command;
        EXPECT_EQ(doc->GetSelectionList().GetCount(), many) << command;
        EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undo) << command;
    }
    EXPECT_EQ(shell.cancellable, 2);
    // Copied whole, then a paste cancelled.
    shell.pressAt = -1;
    ASSERT_TRUE(doc->OnCommand(cmd::Copy));
    ASSERT_NE(clipboard.data, held);
    shell.pressAt = 25;
    ASSERT_TRUE(doc->OnCommand(cmd::Paste));
    EXPECT_EQ(UserObjectCount(), many);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), many);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undo);
    EXPECT_EQ(shell.cancellable, 4);
    shell.pressAt = -1;
    ASSERT_TRUE(doc->OnCommand(cmd::Paste));
    EXPECT_EQ(UserObjectCount(), 2 * many);
}

// Cut and paste of many objects with Cancel pressed at moments through their bar, as a table:
// while the bar shows Cancel, a press leaves the saved drawing and the clipboard byte for byte and
// the undo and redo steps as they were, and shows nothing; once the step changes the job for good,
// its bar has dropped Cancel and the step ends whole. A cut keeps Cancel to the end of its long
// parts (its block and its undo copy); a paste drops it once the block is read.
TEST_F(Clipboard, CancelAtAnyMomentACutOrPasteShowsItLeavesTheJobClipboardAndUndoAsTheyWere)
{
    struct Shell : EditShell {
        struct Bar : utProgressBar {
            Shell& shell;
            explicit Bar(Shell& s) : shell(s) { Show(0); }
            void Show(int percent)
            {
                shell.shown = percent;
                if (!shell.dropped && shell.pressAt >= 0 && percent >= shell.pressAt)
                    shell.pressed = true;
            }
            bool SetPercent(int percent) override
            {
                Show(percent);
                return !IsCancelled();
            }
            void ShowPercent(int percent) override { Show(percent); }
            bool Update() override { return !IsCancelled(); }
            bool IsCancelled() override { return shell.pressed; }
            bool DropCancel() override
            {
                shell.dropped = true;
                shell.droppedAt = shell.shown;
                return shell.pressed;
            }
            bool SetText(const std::wstring&, bool) override { return true; }
        };
        std::unique_ptr<utProgressBar> CreateCancellableProgressBar(const std::wstring&) override
        {
            pressed = dropped = false;
            droppedAt = shown = -1;
            return std::make_unique<Bar>(*this);
        }
        int pressAt = -1, shown = -1, droppedAt = -1;
        bool pressed = false, dropped = false;
    } shell;
    const int many = AddManySquares();
    const ShellInPlace inPlace(EditFixture::shell, shell);
    // Undo and redo both hold a step: a push would empty the redo list.
    Add(EditSquare(0, -10), true);
    ASSERT_TRUE(doc->OnCommand(cmd::Cut));
    Add(EditSquare(0, -20), true);
    ASSERT_TRUE(doc->OnCommand(cmd::Cut));
    doc->EditUndo();
    ASSERT_EQ(doc->GetUndoManager().GetRedoCount(), 1);
    auto drawing = [this] {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        doc->SerializeCadData(ar);
        ar.Close();
        return file.Detach();
    };
    struct Undo {
        int undo, redo;
        const umUndoRedoState *newest, *redone;
        int64_t memory;
        bool operator==(const Undo&) const = default;
    };
    auto undo = [this] {
        const umUndoRedoManager& m = doc->GetUndoManager();
        return Undo{m.GetUndoCount(), m.GetRedoCount(), m.PeekUndo(), m.PeekRedo(), m.GetMemoryUsed()};
    };

    struct Moment {
        int command;
        int pressAt;  // the percentage shown when Cancel is pressed
        bool cancels;
    };
    const Moment moments[] = {
        {cmd::Cut, 0, true},    {cmd::Cut, 1, true},    {cmd::Cut, 30, true},  {cmd::Cut, 49, true},
        {cmd::Cut, 50, true},   {cmd::Cut, 75, true},   {cmd::Cut, 99, true},  {cmd::Paste, 0, true},
        {cmd::Paste, 1, true},  {cmd::Paste, 25, true}, {cmd::Paste, 45, true}, {cmd::Paste, 75, false},
        {cmd::Paste, 99, false},
    };
    for (const Moment& moment : moments) {
        const std::string what = (moment.command == cmd::Cut ? "cut at " : "paste at ") + std::to_string(moment.pressAt);
        // A cut of the whole drawing; a paste of it into the drawing.
        doc->GetSelectionList().Clear();
        for (vcCadLayer* layer : doc->GetLayers().GetLayers())
            if (!layer->IsSystemLayer())
                for (vcCadObject* object : layer->GetObjects())
                    doc->GetSelectionList().Add(object, true, false);
        std::vector<uint8_t> all;
        ASSERT_TRUE(doc->CopySelectionToBlock(all));
        clipboard.data = moment.command == cmd::Cut ? std::vector<uint8_t>{7, 7, 7} : all;
        clipboard.hasData = true;
        const std::vector<uint8_t> heldBefore = clipboard.data, drawingBefore = drawing();
        const Undo undoBefore = undo();
        const int selectedBefore = doc->GetSelectionList().GetCount(), objects = UserObjectCount();

        shell.pressAt = moment.pressAt;
        ASSERT_TRUE(doc->OnCommand(moment.command)) << what;
        EXPECT_EQ(shell.pressed, moment.cancels) << what << ": Cancel " << (shell.pressed ? "pressed" : "gone")
                                                 << ", dropped at " << shell.droppedAt;
        EXPECT_TRUE(boxes.Shown().empty()) << what;
        if (shell.pressed) {
            EXPECT_TRUE(clipboard.data == heldBefore) << what;
            EXPECT_TRUE(drawing() == drawingBefore) << what;
            EXPECT_TRUE(undo() == undoBefore) << what;
            EXPECT_EQ(doc->GetSelectionList().GetCount(), selectedBefore) << what;
            continue;
        }
        // Done whole, the bar without Cancel from before the press on.
        EXPECT_TRUE(shell.dropped) << what;
        EXPECT_LT(shell.droppedAt, moment.pressAt) << what;
        EXPECT_EQ(UserObjectCount(), 2 * objects) << what;
        EXPECT_EQ(UndoText(), L"Paste") << what;
        doc->EditUndo();
        ASSERT_EQ(UserObjectCount(), objects) << what;
    }
    // Without a press: a paste drops Cancel once its block is read, a cut only at its end.
    shell.pressAt = -1;
    ASSERT_TRUE(doc->OnCommand(cmd::Paste));
    EXPECT_GE(shell.droppedAt, 50);
    std::vector<uint8_t> pasted;
    ASSERT_TRUE(doc->CopySelectionToBlock(pasted));
    ASSERT_TRUE(doc->OnCommand(cmd::Cut));
    EXPECT_GE(shell.droppedAt, 95);
    EXPECT_EQ(UserObjectCount(), many + 1);
    EXPECT_TRUE(clipboard.data == pasted);
}

// Ctrl+V of many objects shows its bar first when the clipboard tells the size of its copy at
// once (our own copy still on it), and reads it under the bar; a copy of another program's is read
// first, to learn whether it needs a bar.
TEST_F(Clipboard, APasteOfOurOwnManyObjectsShowsItsBarBeforeReadingTheClipboard)
{
    struct Notes : bcdMemoryClipboard {
        std::vector<std::string>* events = nullptr;
        bool sizeKnown = true;
        bool GetData(std::vector<uint8_t>& bytes) override
        {
            events->push_back("read");
            return bcdMemoryClipboard::GetData(bytes);
        }
        size_t KnownDataSize() override { return sizeKnown ? bcdMemoryClipboard::KnownDataSize() : 0; }
    } noting;
    struct Shell : EditShell {
        std::vector<std::string> events;
        std::unique_ptr<utProgressBar> CreateCancellableProgressBar(const std::wstring&) override
        {
            events.push_back("bar");
            return nullptr;
        }
    } shell;
    noting.events = &shell.events;
    const int many = AddManySquares();
    const ShellInPlace inPlace(EditFixture::shell, shell);
    bcdSetClipboard(&noting);
    struct Restore {
        bcdClipboard* fixtures;
        ~Restore() { bcdSetClipboard(fixtures); }
    } restore{&clipboard};
    ASSERT_TRUE(doc->OnCommand(cmd::SelectAll));
    ASSERT_TRUE(doc->OnCommand(cmd::Copy));
    for (const bool known : {true, false}) {
        noting.sizeKnown = known;
        shell.events.clear();
        ASSERT_TRUE(doc->OnCommand(cmd::Paste));
        EXPECT_EQ(shell.events, (known ? std::vector<std::string>{"bar", "read"} : std::vector<std::string>{"read", "bar"}));
    }
    EXPECT_EQ(UserObjectCount(), 3 * many);
}

}  // namespace BramlexCadDocClipboard_test
