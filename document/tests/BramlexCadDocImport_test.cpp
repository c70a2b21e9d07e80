/*
 * Writes small DXF, PostScript and other files to a temporary folder, imports them into a new
 * document and checks the layers, selection, bounds, undo count and messages that result. The
 * user's side is scripted: ScriptedImportUI answers for the Shift key and the progress bar and
 * records what it is shown, while utScopedMessageResponder answers and records message boxes. The
 * import UI is installed through a static call, so the fixture sets it before making the document
 * and clears it after the document is gone. Imports given a name record one undo step; the
 * overloads taking just a path and bounds record none.
 */
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "util/utFileKind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/bcdImportUI.h"
#include "drawing/vcCadLayer.h"
#include "geometry/veEntityGroup.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utFilePaths.h"

namespace {

namespace fs = std::filesystem;

// Layer "Parts" with two lines and a circle of radius 5 about (50, 50).
const char* const kDrawing =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n"
    "0\nLAYER\n2\nParts\n70\n0\n62\n1\n6\nCONTINUOUS\n"
    "0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nParts\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
    "0\nLINE\n8\nParts\n10\n0\n20\n5\n30\n0\n11\n10\n21\n5\n31\n0\n"
    "0\nCIRCLE\n8\nParts\n10\n50\n20\n50\n30\n0\n40\n5\n"
    "0\nENDSEC\n0\nEOF\n";

// The window layer's side, scripted.
class ScriptedImportUI : public bcdImportUI {
public:
    // Writes what it is told into the owning ScriptedImportUI, because the importer owns the bar
    // and the tests read the record after it is gone.
    class Bar : public utProgressBar {
    public:
        explicit Bar(ScriptedImportUI& ui) : m_ui(ui) {}
        // The step is recorded before the cancel test, so the step that passes the limit is
        // counted and is itself the first to return false.
        bool SetPercent(int percent) override
        {
            m_ui.percents.push_back(percent);
            return !IsCancelled();
        }
        bool Update() override { return !IsCancelled(); }
        bool IsCancelled() override
        {
            // With cancelAfter at 30, thirty recorded steps still go on and the 31st cancels; with
            // 0 the first step cancels. A negative value, the default, never cancels.
            return m_ui.cancelAfter >= 0 && static_cast<int>(m_ui.percents.size()) > m_ui.cancelAfter;
        }
        bool SetText(const std::wstring&, bool) override { return true; }

    private:
        ScriptedImportUI& m_ui;
    };

    bool IsShiftDown() override { return shift; }
    std::unique_ptr<utProgressBar> MakeProgressBar(const std::wstring&) override
    {
        ++bars;
        return std::make_unique<Bar>(*this);
    }
    // Keeps the size of each batch: the length of audits tells how often a list was shown, and an
    // element tells how many reports that list held.
    void ShowAuditReports(const std::vector<dxfAuditReport>& reports) override { audits.push_back(reports.size()); }
    void ShowStatusText(const std::wstring& text) override { statusTexts.push_back(text); }

    bool shift = false;
    int bars = 0;
    int cancelAfter = -1;  // the bar's cancel button is pressed once this many steps were shown
    std::vector<int> percents;
    std::vector<std::size_t> audits;
    std::vector<std::wstring> statusTexts;
};

class DocImport : public ::testing::Test {
protected:
    DocImport()
        : strings({{162, L"Not converted (error %d)."},
                   {163, L"No vectors."},
                   {318, L"Layer 1"},
                   {469, L"Import"},
                   {531, L"Page %d"},
                   {635, L"Untitled"},
                   {714, L"Read it again, leaving out what is damaged?"}})
    {
        BramlexCadDoc::SetImportUI(&ui);
        GetJobMaterialBlock().SetMetric(true);
        doc = std::make_unique<BramlexCadDoc>();
        doc->OnNewDocument();
        // Set a second time so that the job is in millimetres whatever OnNewDocument does to the
        // units; the bounds expected below depend on it.
        GetJobMaterialBlock().SetMetric(true);
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process share the name, so the destructor must empty it for the next
        // one.
        folder = fs::temp_directory_path() / ("zentu_docimport_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~DocImport() override
    {
        // The document goes first, while the import UI it may use is still installed.
        doc.reset();
        BramlexCadDoc::SetImportUI(nullptr);
        std::error_code ec;
        // This overload reports failure through ec instead of throwing a filesystem error, which
        // from a destructor would end the whole test run.
        fs::remove_all(folder, ec);
    }
    std::wstring Write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        // Binary mode writes the bytes unchanged, including line ends and zero bytes. The stream
        // is a temporary, so it is flushed and closed at the end of this statement, before the
        // importer opens the file.
        std::ofstream(path, std::ios::binary) << text;
        return utWidePath(path);
    }
    // Sums over all layers, so an object left on an unexpected layer is still noticed.
    int ObjectCount()
    {
        int n = 0;
        for (vcCadLayer* layer : doc->GetLayers().GetLayers())
            n += layer->GetObjectCount();
        return n;
    }
    // A drawing of count lines, large enough to need the progress bar.
    static std::string LargeDrawing(int count)
    {
        std::string text = "0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < count; ++i)
            text += "0\nLINE\n8\nBig\n10\n" + std::to_string(i * 20) + "\n20\n0\n30\n0\n11\n" +
                    std::to_string(i * 20 + 10) + "\n21\n0\n31\n0\n";
        return text + "0\nENDSEC\n0\nEOF\n";
    }

    utScopedStrings strings;
    ScriptedImportUI ui;
    std::unique_ptr<BramlexCadDoc> doc;
    fs::path folder;
};

TEST_F(DocImport, ANamedImportIsOneUndoStepWithItsObjectsSelected)
{
    utScopedMessageResponder boxes;
    const int layersBefore = doc->GetLayers().GetLayerCount();
    geBox2 bounds;
    ASSERT_TRUE(doc->ImportVectorFile(Write("parts.dxf", kDrawing), L"parts", &bounds, true));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(doc->GetLayers().GetLayerCount(), layersBefore + 1);
    ASSERT_NE(doc->GetLayers().FindLayerByName(L"Parts"), nullptr);
    EXPECT_EQ(ObjectCount(), 3);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 3);
    // The circle reaches furthest right: centre 50 plus radius 5. The lines end at x 10.
    EXPECT_DOUBLE_EQ(bounds.maxX, 55);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ui.bars, 0);  // a small file shows no bar
    // The new layer and its three objects are one step together, so the single undo below must
    // remove both.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);

    doc->EditUndo();
    EXPECT_EQ(doc->GetLayers().GetLayerCount(), layersBefore);
    EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(DocImport, TheOpeningImportRecordsNothingAndSelectsNothing)
{
    geBox2 bounds;
    // This overload takes the bounds by reference and has no name for a layer or a step. The
    // drawing arrives as before, but undo list and selection stay empty.
    ASSERT_TRUE(doc->ImportVectorFile(Write("parts.dxf", kDrawing), bounds));
    EXPECT_EQ(ObjectCount(), 3);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
    EXPECT_DOUBLE_EQ(bounds.minY, 0);
}

TEST_F(DocImport, ADamagedDrawingAsksAndAYesReadsLenientlyAndListsTheLoss)
{
    std::string cut(kDrawing);
    // The text found is 8 characters long, so adding 10 keeps the line end and the group code 8
    // after CIRCLE but not the layer name that belongs to it. Both lines before it are whole,
    // which is why a lenient read yields 2 objects.
    cut.resize(cut.find("0\nCIRCLE") + 10);
    const std::wstring path = Write("cut.dxf", cut);
    struct Case {
        int answer;
        bool ok;
        int objects;
    };
    // The refusal must come first: both cases share one document, and the accepted read leaves 2
    // objects in it, which would break the refusal's count of 0.
    for (const Case& c : {Case{IDNO, false, 0}, Case{IDYES, true, 2}}) {
        SCOPED_TRACE(c.answer);
        ui.audits.clear();
        // The scripted answer goes to the yes/no question alone; a plain message, such as the
        // failure report after a No, is answered with OK.
        utScopedMessageResponder boxes([&](const utMessageRecord& box) {
            return (box.style & MB_TYPEMASK) == MB_YESNO ? c.answer : IDOK;
        });
        const int undoBefore = doc->GetUndoManager().GetUndoCount();
        EXPECT_EQ(doc->ImportVectorFile(path, L"cut", nullptr, true), c.ok);
        const auto shown = boxes.Shown();
        ASSERT_GE(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find(L"cut short"), std::wstring::npos);  // the reason comes first
        EXPECT_NE(shown[0].text.find(L"Read it again"), std::wstring::npos);
        if (c.ok) {
            ASSERT_EQ(shown.size(), 1u);
            ASSERT_EQ(ui.audits.size(), 1u);
            EXPECT_GT(ui.audits[0], 0u);
            EXPECT_EQ(ObjectCount(), c.objects);
            EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoBefore + 1);
        } else {
            // A No brings a second box, the failure report. A Yes ends with the question, and the
            // loss goes to the audit list instead.
            ASSERT_EQ(shown.size(), 2u);
            // rfind with position 0 can match at the very start alone, so comparing its result
            // with 0 asks whether the text begins with this phrase. The tests below use the same
            // form.
            EXPECT_EQ(shown[1].text.rfind(L"Failed to import data\nThe drawing is cut short", 0), 0u);
            EXPECT_EQ(shown[1].style, MB_USERICON);
            EXPECT_TRUE(ui.audits.empty());
            EXPECT_EQ(ObjectCount(), 0);
            EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoBefore);
        }
    }
}

TEST_F(DocImport, ShiftHeldReadsLenientlyWithoutAsking)
{
    std::string cut(kDrawing);
    cut.resize(cut.find("0\nCIRCLE") + 10);
    utScopedMessageResponder boxes;
    ui.shift = true;
    ASSERT_TRUE(doc->ImportVectorFile(Write("cut.dxf", cut), L"cut", nullptr, true));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(ObjectCount(), 2);
    // One list was shown, as after a Yes to the question; Shift skips the asking, not the account
    // of what was lost.
    EXPECT_EQ(ui.audits.size(), 1u);

    // A sound drawing read leniently has nothing to list.
    ui.audits.clear();
    ASSERT_TRUE(doc->ImportVectorFile(Write("parts.dxf", kDrawing), L"parts", nullptr, true));
    EXPECT_TRUE(ui.audits.empty());
}

TEST_F(DocImport, AnImportOfNothingIsNoStepAndOneMessageSaysWhy)
{
    // A drawing that is sound but holds a single HATCH, which yields no object. The read succeeds
    // and still counts as nothing imported, and the message names the entity and its number.
    const std::string hatch = "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n0\n"
                              "75\n0\n76\n1\n98\n0\n0\nENDSEC\n0\nEOF\n";
    struct Case {
        const char* file;
        std::string text;
        const wchar_t* message;
    };
    for (const Case& c : {Case{"hatch.dxf", hatch, L"Nothing was imported: the drawing holds 1 HATCH."},
                          Case{"empty.dxf", "", L"Failed to import data\nThe file is empty."}}) {
        SCOPED_TRACE(c.file);
        utScopedMessageResponder boxes;
        // Taken anew for each case and compared afterwards, so a layer made during the attempt and
        // left behind empty would be noticed.
        const int layersBefore = doc->GetLayers().GetLayerCount();
        EXPECT_FALSE(doc->ImportVectorFile(Write(c.file, c.text), L"nothing", nullptr, true));
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);  // no question of a lenient read either
        EXPECT_EQ(shown[0].text.rfind(c.message, 0), 0u) << std::string(shown[0].text.begin(), shown[0].text.end());
        EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
        EXPECT_EQ(doc->GetLayers().GetLayerCount(), layersBefore);
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_F(DocImport, AFileNamedAsADxfThatHoldsSomethingElseIsSaidToBeNoDxf)
{
    struct Case {
        const char* file;
        std::string bytes;
        const wchar_t* kind;
    };
    // The lengths are given because the data contains zero bytes: built from the bare literal, the
    // string would stop at the first one, leaving the picture case 8 of its 16 bytes.
    for (const Case& c : {Case{"picture.dxf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), L"a PNG picture"},
                          Case{"job.dxf", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), L"a job file"},
                          Case{"paper.dxf", "%PDF-1.4\n", L"a PDF document"}}) {
        SCOPED_TRACE(c.file);
        utScopedMessageResponder boxes;
        EXPECT_FALSE(doc->ImportVectorFile(Write(c.file, c.bytes), L"other", nullptr, true));
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);  // no question of a lenient read
        EXPECT_NE(shown[0].text.find(L"is not a DXF file: it is " + std::wstring(c.kind)), std::wstring::npos)
            << std::string(shown[0].text.begin(), shown[0].text.end());
        // The message must blame the kind of file and not describe it as a damaged drawing, which
        // would lead to the offer of a lenient read.
        EXPECT_EQ(shown[0].text.find(L"cut short"), std::wstring::npos);
        EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
        EXPECT_FALSE(doc->IsModified());
    }
}

// DXF files as writers make them stay DXF files: leading blanks, a byte-order mark, a comment first,
// the binary form; a text whose first line is no group code is text.
TEST(FileKind, DxfFilesAreToldFromOtherFilesByTheirFirstBytes)
{
    struct Case {
        std::string head;
        utFileKind kind;
    };
    // A number on the first line is not enough: 0 before SECTION makes a DXF, 12 makes text. The
    // byte-order mark is a literal of its own because a hex escape takes in all hex digits that
    // follow, so a 0 directly after \xBF would become part of it. The length 22 keeps the closing
    // zero byte of the binary form.
    const Case cases[] = {
        {"0\nSECTION\n", utFileKind::Dxf},
        {"  0\r\nSECTION\r\n", utFileKind::Dxf},
        {"\xEF\xBB\xBF" "0\nSECTION\n", utFileKind::Dxf},
        {"999\ndxfrw 0.6\n0\nSECTION\n", utFileKind::Dxf},
        {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), utFileKind::Dxf},
        {"12\nSECTION\n", utFileKind::Text},
        {"Shopping list\n", utFileKind::Text},
        {"", utFileKind::Text},
        {"%!PS-Adobe-3.0 EPSF-3.0\n", utFileKind::PostScript},
        {std::string("GIF89a\0\0", 8), utFileKind::Picture},
        {std::string("\x01\x02\0\x03", 4), utFileKind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utSniffFileKind(std::string_view(c.head)), c.kind) << c.head;
}

TEST_F(DocImport, ADrawingInOtherUnitsIsScaledAndTheStatusBarSaysSo)
{
    const std::string inches = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n"
                               "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n1\n20\n1\n30\n0\n40\n0.5\n0\nENDSEC\n0\nEOF\n";
    utScopedMessageResponder boxes;
    geBox2 bounds;
    ASSERT_TRUE(doc->ImportVectorFile(Write("inches.dxf", inches), bounds));
    // The circle about x 1 with radius 0.5 ends at 1.5 inches, and 1.5 times 25.4 is 38.1
    // millimetres.
    EXPECT_NEAR(bounds.maxX, 38.1, 1e-9);
    EXPECT_TRUE(boxes.Shown().empty());
    // Scaling is told in the status bar and not in a message box, so the user has nothing to
    // dismiss.
    ASSERT_EQ(ui.statusTexts.size(), 1u);
    EXPECT_EQ(ui.statusTexts[0], L"The drawing is in inches: scaled by 25.4 into the job's millimetres.");
}

TEST_F(DocImport, ALongImportShowsABarWhoseCancelLeavesTheJobAsItWas)
{
    const std::string big = LargeDrawing(6000);
    // Guards the test itself: below this size no bar appears, and the cancel scripted here would
    // never be reached.
    ASSERT_GE(big.size(), BramlexCadDoc::ImportProgressBytes);
    const std::wstring path = Write("big.dxf", big);
    utScopedMessageResponder boxes;

    ui.cancelAfter = 30;
    geBox2 bounds;
    EXPECT_FALSE(doc->ImportVectorFile(path, L"big", &bounds, true));
    EXPECT_EQ(ui.bars, 1);
    // One more than cancelAfter: the 31st step returns false and no further step is shown after
    // it.
    EXPECT_EQ(ui.percents.size(), 31u);
    EXPECT_TRUE(boxes.Shown().empty());  // a cancel is no failure to report
    EXPECT_TRUE(bounds.IsEmpty());
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(doc->GetLayers().FindLayerByName(L"Big"), nullptr);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);

    // Importing the same file again into the same document shows that the cancel left nothing
    // behind that gets in the way.
    ui.cancelAfter = -1;
    ui.percents.clear();
    ASSERT_TRUE(doc->ImportVectorFile(path, L"big", &bounds, true));
    // The counter runs over both imports: one bar for the cancelled one and one for this.
    EXPECT_EQ(ui.bars, 2);
    ASSERT_FALSE(ui.percents.empty());
    EXPECT_GE(ui.percents.back(), 99);
    EXPECT_EQ(ObjectCount(), 6000);
}

// The undo of a big import takes a while: before any object is touched a progress bar naming the
// step is shown and the window repainted (the menu that asked for it closes on screen); the bar
// then moves with the objects done, counted, not timed; the wait cursor shows for exactly the
// step's length.
TEST_F(DocImport, UndoAndRedoOfALargeImportShowProgressFromTheStartUnderTheWaitCursor)
{
    // objects is the job's object count at the moment of the event, which ties the bar's movement
    // to the work done so far. percent is -1 for events that carry none.
    struct Event {
        std::string what;
        std::wstring text;
        int percent;
        int objects;
    };
    // Logs the calls the document makes to its shell in the order they come; the bar writes to the
    // same log, so its end can be placed against the wait cursor.
    struct Shell : BramlexDocShell {
        struct Bar : utProgressBar {
            Shell& shell;
            explicit Bar(Shell& s) : shell(s) {}
            ~Bar() override { shell.Note("bar gone"); }
            bool SetPercent(int) override { return false; }  // would let clicks in halfway: never used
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
            events.push_back({what, text, percent, count()});
        }
        std::function<int()> count;
        std::vector<Event> events;
    } shell;
    // Must be set before the document can reach the shell, since Note calls it for each event and
    // an empty std::function throws.
    shell.count = [this] { return ObjectCount(); };
    // The shipped texts: the step's name and the bar's.
    std::map<unsigned, std::wstring> shipped = utShippedEnglishStrings();
    // The fixture's own texts include neither number, so without the shipped ones the titles
    // checked below could not be formed.
    ASSERT_TRUE(shipped.count(970) && shipped.count(509));
    const utScopedStrings texts(shipped);
    ASSERT_TRUE(doc->ImportVectorFile(Write("big.dxf", LargeDrawing(6000)), L"big", nullptr, true));
    // Installed after the import, so the log starts with the undo.
    BramlexCadDoc::SetShell(&shell);

    // from and to are the object counts before and after the step. A failed ASSERT in here leaves
    // the lambda alone, and the test goes on with its next line.
    const auto check = [&](const std::wstring& title, int from, int to) {
        const std::vector<Event>& e = shell.events;
        ASSERT_GE(e.size(), 5u);
        // The bar, at 0, then the repaint that shows it, then the wait cursor, all before the work.
        EXPECT_EQ(e[0].what, "bar");
        EXPECT_EQ(e[0].text, title);
        EXPECT_EQ(e[1].what, "percent");
        EXPECT_EQ(e[1].percent, 0);
        EXPECT_EQ(e[2].what, "repaint");
        EXPECT_EQ(e[3].what, "wait on");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(e[i].objects, from) << e[i].what;
        // The bar moves with the work, step by step from its first hundredth on.
        std::vector<const Event*> moves;
        for (const Event& event : e)
            if (event.what == "percent" && event.percent > 0)
                moves.push_back(&event);
        // Fifty or more separate moves over 6000 objects rule out a bar that jumps from start to
        // end in a few leaps.
        ASSERT_GE(moves.size(), 50u);
        EXPECT_LE(moves.front()->percent, 2);
        // The first move must come within 300 objects of the start, a twentieth of the work. abs
        // serves both directions, as undo counts down from 6000 and redo up from 0.
        EXPECT_LE(std::abs(moves.front()->objects - from), 6000 / 20);
        for (size_t i = 1; i < moves.size(); ++i)
            EXPECT_GT(moves[i]->percent, moves[i - 1]->percent);
        EXPECT_GE(moves.back()->percent, 90);
        // Gone before the cursor, with the step done.
        const auto gone = std::find_if(e.begin(), e.end(), [](const Event& event) { return event.what == "bar gone"; });
        ASSERT_NE(gone, e.end());
        // The count has already reached its final value when the bar is destroyed, so the bar
        // covers the whole of the work.
        EXPECT_EQ(gone->objects, to);
        EXPECT_EQ(e.back().what, "wait off");
        EXPECT_LT(gone - e.begin(), static_cast<long>(e.size()) - 1);
    };
    doc->EditUndo();
    EXPECT_EQ(ObjectCount(), 0);
    check(L"Undoing Import Vectors...", 6000, 0);
    // check reads the log from its first entry, so the undo's events must go before the redo is
    // logged.
    shell.events.clear();
    doc->EditRedo();
    EXPECT_EQ(ObjectCount(), 6000);
    check(L"Redoing Import Vectors...", 0, 6000);

    // A small step shows no bar.
    shell.events.clear();
    ASSERT_TRUE(doc->ImportVectorFile(Write("small.dxf", LargeDrawing(20)), L"small", nullptr, true));
    doc->EditUndo();
    BramlexCadDoc::SetShell(nullptr);
    // The undo took back the 20 lines of the small import and left the large one alone.
    EXPECT_EQ(ObjectCount(), 6000);
    for (const Event& event : shell.events)
        EXPECT_NE(event.what, "bar");
}

// ---------------------------------------------------------------------------------------------
// PostScript, EPS, AI and PDF

const char* const kSquareEps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 72 72 144 144\n"
                               "newpath 0 0 moveto 72 0 lineto 72 72 lineto 0 72 lineto closepath fill\n"
                               "newpath 20 20 moveto 50 50 lineto stroke\nshowpage\n";

TEST_F(DocImport, ANamedPostScriptImportIsOneUndoStepOnItsOwnLayer)
{
    utScopedMessageResponder boxes;
    const int layersBefore = doc->GetLayers().GetLayerCount();
    geBox2 bounds;
    veEntityGroup group;
    ASSERT_TRUE(doc->ImportPostScriptFile(Write("square.eps", kSquareEps), L"square", &bounds, &group));
    EXPECT_TRUE(boxes.Shown().empty());
    vcCadLayer* layer = doc->GetLayers().FindLayerByName(L"Import - square");
    ASSERT_NE(layer, nullptr);
    // Two paths make two objects: the filled square and the stroked line inside it.
    EXPECT_EQ(layer->GetObjectCount(), 2);
    EXPECT_EQ(group.GetCount(), 2);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    EXPECT_TRUE(doc->IsModified());
    // Placed on the bounding box, one inch in from the origin, in millimetres.
    EXPECT_NEAR(bounds.minX, 25.4, 1e-6);
    // The square is drawn from 0 to 72 but the bounding box runs from 72 to 144 points. At 72
    // points to the inch that is 1 to 2 inches, or 25.4 to 50.8 millimetres.
    EXPECT_NEAR(bounds.maxY, 50.8, 1e-6);
    // Unlike the small DXF above, even this short file gets a progress bar.
    EXPECT_EQ(ui.bars, 1);

    doc->EditUndo();
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(doc->GetLayers().GetLayerCount(), layersBefore);
    doc->EditRedo();
    EXPECT_EQ(ObjectCount(), 2);
}

// The same drawing imported again, whatever its kind and the case of its name, gets a layer of a
// name of its own; undo takes that layer back alone.
TEST_F(DocImport, AnImportOfADrawingWhoseLayerExistsGetsALayerOfItsOwnName)
{
    utScopedMessageResponder boxes;
    const std::wstring file = Write("art.eps", kSquareEps);
    for (const wchar_t* name : {L"art", L"art", L"ART"})
        ASSERT_TRUE(doc->ImportPostScriptFile(file, name, nullptr, nullptr));
    // Names are compared without regard to case, so ART clashes with both earlier layers and gets
    // the number 3, but it keeps its own spelling.
    for (const wchar_t* layerName : {L"Import - art", L"Import - art 2", L"Import - ART 3"}) {
        vcCadLayer* layer = doc->GetLayers().FindLayerByName(layerName);
        ASSERT_NE(layer, nullptr) << layerName;
        EXPECT_EQ(layer->GetObjectCount(), 2);
    }
    doc->EditUndo();
    EXPECT_EQ(doc->GetLayers().FindLayerByName(L"Import - ART 3"), nullptr);
    EXPECT_NE(doc->GetLayers().FindLayerByName(L"Import - art 2"), nullptr);
    // Three imports of 2 objects made 6, and the undo took back the last 2.
    EXPECT_EQ(ObjectCount(), 4);
}

// Three pages: a layer for each, named by the page's number, all taken back by one undo.
TEST_F(DocImport, ANamedPostScriptImportOfThreePagesMakesALayerPerPageInOneUndoStep)
{
    utScopedMessageResponder boxes;
    // Each page strokes one line, from (10p, 10) to (100, 20p) for page p, so each layer should
    // hold exactly one object.
    std::string pages = "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 200 200\n";
    for (int page = 1; page <= 3; ++page)
        pages += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\nnewpath " +
                 std::to_string(10 * page) + " 10 moveto 100 " + std::to_string(20 * page) +
                 " lineto stroke\nshowpage\n";
    const int layersBefore = doc->GetLayers().GetLayerCount();
    veEntityGroup group;
    ASSERT_TRUE(doc->ImportPostScriptFile(Write("three.ps", pages), L"three", nullptr, &group));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(doc->GetLayers().GetLayerCount(), layersBefore + 3);
    for (const wchar_t* name : {L"Page 1", L"Page 2", L"Page 3"}) {
        vcCadLayer* layer = doc->GetLayers().FindLayerByName(name);
        ASSERT_NE(layer, nullptr) << std::wstring(name);
        EXPECT_EQ(layer->GetObjectCount(), 1) << std::wstring(name);
    }
    // With several pages the page names take the place of the import's name; no extra layer is
    // made for the file itself.
    EXPECT_EQ(doc->GetLayers().FindLayerByName(L"Import - three"), nullptr);
    EXPECT_EQ(group.GetCount(), 3);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);

    doc->EditUndo();
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(doc->GetLayers().GetLayerCount(), layersBefore);
    EXPECT_EQ(doc->GetLayers().FindLayerByName(L"Page 2"), nullptr);
}

TEST_F(DocImport, AnUnnamedPostScriptImportGoesToTheActiveLayerWithoutUndo)
{
    utScopedMessageResponder boxes;
    vcCadLayer* active = doc->GetLayers().GetActiveLayer();
    ASSERT_NE(active, nullptr);
    geBox2 bounds;
    ASSERT_TRUE(doc->ImportPostScriptFile(Write("square.eps", kSquareEps), bounds));
    // Without a name the objects join the layer that was active beforehand, and no undo step is
    // recorded for them.
    EXPECT_EQ(active->GetObjectCount(), 2);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
    EXPECT_FALSE(bounds.IsEmpty());
}

TEST_F(DocImport, AFailedPostScriptImportSaysWhyAndChangesNothing)
{
    // message must open the text, while cause may stand anywhere in it: the unknown operator, the
    // missing procedure set or the file's own name.
    struct Case {
        const char* name;
        const char* text;
        const wchar_t* message;
        const wchar_t* cause;
    } cases[] = {
        {"broken.ps", "%!PS\n0 0 moveto nosuchoperator\n", L"Not converted (error 3).", L"nosuchoperator"},
        {"needs.ai", "%!PS-Adobe-3.0\n%%DocumentProcSets: Adobe_Missing_Set 2 0\n0 0 moveto 9 9 lineto stroke\n",
         L"No vectors.", L"\"Adobe_Missing_Set\""},
        {"empty.eps", "%!PS-Adobe-3.0\nshowpage\n", L"No vectors.", L""},
        // Not converted at all: the message is only that it is not what its name says.
        {"drawing.pdf", "%!PS-Adobe-3.0\n0 0 moveto 9 9 lineto stroke\n", L"The file \"", L"drawing.pdf\" is not a PDF file"},
    };
    const int layersBefore = doc->GetLayers().GetLayerCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A responder for each case starts with an empty record, so the count of one box below
        // belongs to this file.
        utScopedMessageResponder boxes;
        geBox2 bounds;
        EXPECT_FALSE(doc->ImportPostScriptFile(Write(c.name, c.text), L"art", &bounds, nullptr));
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        const std::wstring& text = shown[0].text;
        EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
        EXPECT_NE(text.find(c.cause), std::wstring::npos) << text;
        EXPECT_TRUE(bounds.IsEmpty());
    }
    // Checked once after the loop: the four failures share one document, so a trace left by an
    // earlier one would still show here.
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(doc->GetLayers().GetLayerCount(), layersBefore);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
}

TEST_F(DocImport, CancellingTheConversionShowsNothingAndImportsNothing)
{
    utScopedMessageResponder boxes;
    // The first step shown already cancels, since one recorded step is more than 0.
    ui.cancelAfter = 0;
    EXPECT_FALSE(doc->ImportPostScriptFile(Write("square.eps", kSquareEps), L"square", nullptr, nullptr));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
}

}  // namespace
