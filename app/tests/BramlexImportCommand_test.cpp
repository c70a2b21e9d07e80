// The import command on a real main frame: the file chooser is scripted, the drawing is written
// by the test.
#include "app/BramlexImportCommand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "app/MainFrame.h"
#include "app/tests/CancelPresser.h"
#include "import/dxfAuditDialog.h"
#include <wx/statusbr.h>
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "forms/SheetForm.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"

namespace {
namespace fs = std::filesystem;

// A small DXF text of group codes and values on alternating lines: one line on layer Outline and
// one circle on layer Holes. The tests count on these two objects and two layer names.
const char* const kDrawing =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
    "0\nLAYER\n2\nOutline\n70\n0\n62\n1\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nHoles\n70\n0\n62\n5\n6\nCONTINUOUS\n"
    "0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nOutline\n10\n1\n20\n1\n30\n0\n11\n9\n21\n1\n31\n0\n"
    "0\nCIRCLE\n8\nHoles\n10\n5\n20\n5\n30\n0\n40\n2\n"
    "0\nENDSEC\n0\nEOF\n";

// Takes the place of the file dialog. It answers at once with the path a test has set, and records
// the filter and extension it was asked with. An empty path acts as the user pressing Cancel.
class ScriptedChooser : public BramlexFileChooser {
public:
    bool ChooseFileToOpen(wxWindow*, const std::wstring& filter, const std::wstring& extension,
                          std::wstring& chosen) override
    {
        // Counted before the answer is known, so cancelled questions count too.
        ++asked;
        seenFilter = filter;
        seenExtension = extension;
        chosen = path;
        return !path.empty();
    }
    std::wstring path;
    std::wstring seenFilter;
    std::wstring seenExtension;
    int asked = 0;
};

// Gives each test a real, shown main frame, a scripted chooser, answered message boxes and a
// folder of its own. Commands are posted to the frame, so a test has to run the pending events
// before it looks at the result.
class ImportCommand : public ::testing::Test {
protected:
    ImportCommand()
    {
        LoadTestLanguageBundle();
        // The import command keeps a pointer to this member, so the destructor has to take it back
        // before the chooser goes.
        BramlexImportCommand::SetFileChooser(&chooser);
        // The process id keeps test programs running side by side out of each other's folder.
        folder = fs::temp_directory_path() / ("zentu_importcmd_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        frame = new MainFrame;
        frame->Show();
        RunPendingEvents();
    }
    ~ImportCommand() override
    {
        // Closes the job while the frame still exists. Should it ask whether to save, the
        // responder below answers No, so the end of a test neither waits nor writes a file.
        GetBramlexApp().QuerySaveActiveDoc(true);
        frame->Destroy();
        // Destroy() may only queue a top-level window for deletion; running the events lets that
        // happen before the next test makes its frame.
        RunPendingEvents();
        BramlexImportCommand::SetFileChooser(nullptr);
        // With an error code a failed removal is ignored; an exception leaving a destructor would
        // end the program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::wstring Write(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the whole text is in the
        // file before its path is returned. Binary mode writes the line ends as given.
        std::ofstream(folder / name, std::ios::binary) << text;
        return utWidePath(folder / name);
    }
    // Adds up the objects of all layers, so a test need not know which layer an import chose.
    int ObjectCount(BramlexCadDoc& doc)
    {
        int n = 0;
        for (vcCadLayer* layer : doc.GetLayers().GetLayers())
            n += layer->GetObjectCount();
        return n;
    }

    // Answers No to yes/no/cancel boxes and gives the usual answer to others. It also keeps the
    // boxes shown, which tests read through Shown() and reset with Clear().
    utScopedMessageResponder boxes{[](const utMessageRecord& box) {
        return (box.style & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : utDefaultMessageAnswer(box.style);
    }};
    ScriptedChooser chooser;
    fs::path folder;
    MainFrame* frame = nullptr;
};
}  // namespace

TEST(ImportFormat, TheExtensionDecidesWhateverItsCase)
{
    using F = BramlexImportCommand::Format;
    // Only the last extension of the file name counts: drawing.EPS.dxf is a vector file and
    // part.dxf.eps is PostScript. A dot in a folder name, as in /d.dxf/part, does not.
    const std::pair<const wchar_t*, F> cases[] = {
        {L"/d/part.dxf", F::Vector},        {L"/d/PART.DXF", F::Vector},       {L"/d/part.Dwg", F::Vector},
        {L"/d/drawing.EPS.dxf", F::Vector}, {L"/d/part.dxf.eps", F::PostScript},
        {L"/d/part.ai", F::PostScript},     {L"/d/part.PDF", F::PostScript},   {L"/d/part", F::NotImplemented},
        {L"/d.dxf/part", F::NotImplemented}, {L"/d/part.dxfx", F::NotImplemented},
        {L"/d/photo.QLT", F::PhotoCarving},  {L"/d/panel.b3d", F::DesignFile}, {L"/d/rose.B3m", F::ModelFile},
        {L"/d.b3m/part", F::NotImplemented}, {L"/d/rose.b3m.txt", F::NotImplemented},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(BramlexImportCommand::FormatOf(path), format) << std::string(path, path + wcslen(path));
}

TEST_F(ImportCommand, EnabledOnlyWithAJobOpen)
{
    EXPECT_FALSE(frame->IsCommandEnabled(BramlexImportCommand::CmdImport));
    ASSERT_TRUE(frame->NewJob());
    RunPendingEvents();
    // With a job open, enabled unless the job setup form is shown.
    EXPECT_EQ(frame->IsCommandEnabled(BramlexImportCommand::CmdImport), !SheetForm::IsOpen());
    // Without a job the posted command asks nothing.
    GetBramlexApp().QuerySaveActiveDoc(true);
    // Posting goes round the greyed menu item, so this checks that the command itself does nothing
    // without a job.
    frame->PostCommand(BramlexImportCommand::CmdImport);
    RunPendingEvents();
    EXPECT_EQ(chooser.asked, 0);
}

TEST_F(ImportCommand, ThePostedCommandImportsTheChosenDrawingSelectedAsOneUndoStep)
{
    ASSERT_TRUE(frame->NewJob());
    RunPendingEvents();
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    // The capital extension takes the format choice through the whole command, not just through
    // FormatOf.
    chooser.path = Write("plate.DXF", kDrawing);

    frame->PostCommand(BramlexImportCommand::CmdImport);
    RunPendingEvents();
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_EQ(chooser.seenExtension, L"dxf");
    EXPECT_NE(chooser.seenFilter.find(L"*.dxf"), std::wstring::npos);  // string 211
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(ObjectCount(*doc), 2);
    ASSERT_NE(doc->GetLayers().FindLayerByName(L"Outline"), nullptr);
    ASSERT_NE(doc->GetLayers().FindLayerByName(L"Holes"), nullptr);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 2);
    // The two objects and whatever layers they needed go into a single undo step.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    CaptureWindow(frame, "import_command_dxf.png");

    // A second import clears the selection first: only its own objects end selected.
    frame->PostCommand(BramlexImportCommand::CmdImport);
    RunPendingEvents();
    // The same file is added again, not replaced: 2 + 2 objects, with the second line on the
    // existing Outline layer.
    EXPECT_EQ(ObjectCount(*doc), 4);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 2);
    EXPECT_EQ(doc->GetLayers().FindLayerByName(L"Outline")->GetObjectCount(), 2);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 2);

    // Cancelling the chooser changes nothing.
    chooser.path.clear();
    frame->PostCommand(BramlexImportCommand::CmdImport);
    RunPendingEvents();
    EXPECT_EQ(chooser.asked, 3);
    EXPECT_EQ(ObjectCount(*doc), 4);
}

TEST_F(ImportCommand, OtherFormatsAreNotImplementedAndChangeNothing)
{
    ASSERT_TRUE(frame->NewJob());
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    for (const char* name : {"notes.txt", "art.svg"}) {
        SCOPED_TRACE(name);
        boxes.Clear();
        // The content is a valid drawing, so only the extension can be the reason for the refusal.
        chooser.path = Write(name, kDrawing);
        frame->PostCommand(BramlexImportCommand::CmdImport);
        RunPendingEvents();
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, L"Format Not Implemented");
        // Compares the whole style, so extra buttons or another icon would fail as well.
        EXPECT_EQ(shown[0].style, MB_USERICON);
        EXPECT_EQ(ObjectCount(*doc), 0);
        EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
    }
}

TEST_F(ImportCommand, APostScriptDrawingOfTwoPagesComesInSelectedOnALayerEachAsOneUndoStep)
{
    ASSERT_TRUE(frame->NewJob());
    RunPendingEvents();
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    // Taken before the import, so the undo check does not depend on how many layers a new job
    // starts with.
    const int layersBefore = doc->GetLayers().GetLayerCount();
    // Each showpage ends a page: one stroked triangle on the first, a filled rectangle and a
    // filled triangle on the second, hence 1 and 2 objects and 3 selected. The name has two
    // extensions, and the last one decides.
    chooser.path = Write("two pages.PS.eps",
                         "%!PS-Adobe-3.0\n%%EndComments\n"
                         "newpath 10 10 moveto 100 10 lineto 100 100 lineto closepath stroke\nshowpage\n"
                         "newpath 120 20 moveto 200 20 lineto 200 90 lineto 120 90 lineto closepath fill\n"
                         "newpath 130 30 moveto 150 30 lineto 150 50 lineto closepath fill\nshowpage\n");
    frame->PostCommand(BramlexImportCommand::CmdImport);
    RunPendingEvents();
    EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? std::wstring() : boxes.Shown()[0].text);
    vcCadLayer* first = doc->GetLayers().FindLayerByName(L"Page 1");
    vcCadLayer* second = doc->GetLayers().FindLayerByName(L"Page 2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetObjectCount(), 1);
    EXPECT_EQ(second->GetObjectCount(), 2);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 3);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    frame->PostCommand(32800);  // zoom to the drawing
    RunPendingEvents();
    CaptureWindow(frame, "import_command_postscript.png");

    // One undo must take away the page layers too, not only their objects.
    doc->EditUndo();
    RunPendingEvents();
    EXPECT_EQ(ObjectCount(*doc), 0);
    EXPECT_EQ(doc->GetLayers().GetLayerCount(), layersBefore);
}

TEST_F(ImportCommand, AYesToTheRetryQuestionReadsLenientlyAndShowsTheAuditDialog)
{
    ASSERT_TRUE(frame->NewJob());
    RunPendingEvents();
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    std::string cut(kDrawing);
    // Ten characters past the match keep "0", "CIRCLE" and the group code 8, but not its value.
    // The file so breaks off inside the circle, while the line before it is complete.
    cut.resize(cut.find("0\nCIRCLE") + 10);
    chooser.path = Write("cut.dxf", cut);
    // Replaces the fixture's responder: Yes to the retry question, and still No to the question
    // about saving when the fixture closes the job.
    boxes.SetResponder([](const utMessageRecord& box) {
        const unsigned type = box.style & MB_TYPEMASK;
        return type == MB_YESNO ? IDYES : type == MB_YESNOCANCEL ? IDNO : utDefaultMessageAnswer(box.style);
    });
    // The dialog is modal: a timer reads and closes it.
    long findings = -1;
    wxTimer closer;
    // The modal dialog runs its own event loop inside the import, so code after PostCommand cannot
    // reach it, but timer events still arrive. EndModal is valid only for a dialog shown modally,
    // hence the IsModal test.
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* audit = dynamic_cast<dxfAuditDialog*>(top); audit && audit->IsModal() && findings < 0) {
                closer.Stop();
                findings = audit->GetErrorList()->GetItemCount() + audit->GetInfoList()->GetItemCount();
                audit->EndModal(wxID_OK);
            }
    });
    closer.Start(50);
    frame->PostCommand(BramlexImportCommand::CmdImport);
    // The findings are read before the dialog closes, so the wait also asks for the imported
    // object.
    RunEventsUntil([&] { return findings >= 0 && ObjectCount(*doc) > 0; });
    // Needed when the dialog never came up and the timer was not stopped from inside.
    closer.Stop();
    EXPECT_GT(findings, 0);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);  // the retry question only
    EXPECT_EQ(shown[0].style & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(ObjectCount(*doc), 1);  // the line before the cut
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
}

TEST_F(ImportCommand, TheCancelButtonOfTheStatusBarBarStopsALongImport)
{
    ASSERT_TRUE(frame->NewJob());
    RunPendingEvents();
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    std::string big = "0\nSECTION\n2\nENTITIES\n";
    // Each line is half a unit long: number 7 runs from x 7 to 7.5.
    for (int i = 0; i < 20000; ++i)
        big += "0\nLINE\n8\nBig\n10\n" + std::to_string(i) + "\n20\n0\n30\n0\n11\n" + std::to_string(i) +
               ".5\n21\n0\n31\n0\n";
    big += "0\nENDSEC\n0\nEOF\n";
    // Makes sure the file is large enough for the progress bar whose button this test presses.
    ASSERT_GE(big.size(), BramlexCadDoc::ImportProgressBytes);
    chooser.path = Write("big.dxf", big);

    // The bar goes into the program's main window, as at start-up.
    struct MainWindow {
        utWindowHandle* before = GetBramlexApp().GetMainWnd();
        // Restoring in a destructor also covers an ASSERT that leaves the test early. It runs
        // before the fixture destroys the frame, so the program does not keep the handle of a
        // window that is gone.
        ~MainWindow() { GetBramlexApp().SetMainWnd(before); }
    } restore;
    GetBramlexApp().SetMainWnd(utHandleOf(frame));
    // Pressed as soon as the bar's cancel button shows.
    CancelPresser presser(frame->GetStatusBar());
    frame->PostCommand(BramlexImportCommand::CmdImport);
    // The working flag alone is not enough: it is also false before the posted command has
    // started. The chooser count shows that it has.
    RunEventsUntil([&] { return chooser.asked == 1 && !IsAppWorking(); });
    // Without this the presser could cancel the second import as well.
    presser.Stop();
    ASSERT_TRUE(presser.Pressed());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(ObjectCount(*doc), 0);
    // A cancelled import leaves no layer behind either.
    EXPECT_EQ(doc->GetLayers().FindLayerByName(L"Big"), nullptr);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);

    // Left alone the bar runs to the end.
    frame->PostCommand(BramlexImportCommand::CmdImport);
    RunEventsUntil([&] { return ObjectCount(*doc) > 0; });
    EXPECT_EQ(ObjectCount(*doc), 20000);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
}

TEST_F(ImportCommand, SiblingFilesGoToTheirReadersAndAFailureNamesTheFile)
{
    ASSERT_TRUE(frame->NewJob());
    BramlexCadDoc* doc = GetActiveCadDoc();
    ASSERT_NE(doc, nullptr);
    // Not a compound file: the reader of its kind refuses it.
    for (const char* name : {"rose.B3M", "panel.b3d"}) {
        SCOPED_TRACE(name);
        boxes.Clear();
        chooser.path = Write(name, kDrawing);
        frame->PostCommand(BramlexImportCommand::CmdImport);
        RunPendingEvents();
        // (The design file's reader has said why before: the file is not a compound file.)
        const auto shown = boxes.Shown();
        // The design file gets two boxes, the reader's reason and then the general message, so the
        // last one is compared.
        ASSERT_EQ(shown.size(), std::string(name) == "panel.b3d" ? 2u : 1u);
        EXPECT_EQ(shown.back().text, L"The file " + chooser.path + L" could not be imported.");
        EXPECT_EQ(ObjectCount(*doc), 0);
    }
    // A photo-carving file that does not read says nothing.
    boxes.Clear();
    chooser.path = Write("photo.qlt", kDrawing);
    frame->PostCommand(BramlexImportCommand::CmdImport);
    RunPendingEvents();
    EXPECT_TRUE(boxes.Shown().empty());

    // The toolpath import asks with its own filter and default extension.
    EXPECT_TRUE(frame->IsCommandEnabled(BramlexImportCommand::CmdImportSiblingFile));
    // The chooser has been asked several times by now, so only the increase is checked.
    const int asked = chooser.asked;
    chooser.path = Write("other.b3m", kDrawing);
    frame->PostCommand(BramlexImportCommand::CmdImportSiblingFile);
    RunPendingEvents();
    EXPECT_EQ(chooser.asked, asked + 1);
    EXPECT_EQ(chooser.seenExtension, L"qlt");
    EXPECT_NE(chooser.seenFilter.find(L"*.b3m"), std::wstring::npos);  // string 280
    // The same kind of failure that gave a message through the general import stays silent through
    // this command.
    EXPECT_TRUE(boxes.Shown().empty());
    GetBramlexApp().QuerySaveActiveDoc(true);
    EXPECT_FALSE(frame->IsCommandEnabled(BramlexImportCommand::CmdImportSiblingFile));
}
