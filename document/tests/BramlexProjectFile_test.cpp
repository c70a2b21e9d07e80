/*
 * Saves and opens whole project files on disk through BramlexCadDoc, then checks the bytes, the
 * message boxes and the document. The ProjectFile fixture supplies a document, a recording shell
 * and a temporary folder; FillJob fills the job, and a test typically saves it, swaps in a small
 * empty job and loads the file back. Streams and WriteStreams take a file apart and build an
 * altered one, while Snapshot and Changed show whether a refused load touched the open job.
 * Toolpaths, material, snap spacing and stream hooks are program-wide, so they must be reset
 * before a result can be credited to the file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "components/cmActiveComponentNode.h"
#include "components/BramlexModelManager.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/BramlexVersionInfo.h"
#include "document/bcdDrawDocEventCB.h"
#include "document/bcdPreviewImage.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadMarker.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcCadSheet.h"
#include "drawing/vcCadTool.h"
#include "drawing/vcCadView.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcSnapGrid.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "operations/ToolpathPosForm.h"
#include "platform/CArchive.h"
#include "platform/COleStreamFile.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "util/controls/CSkinProgress.h"
#include "util/controls/uiCancelButton.h"
#include "util/controls/uiFileLoadSaveProgress.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/tests/utSmallDisk.h"
#include "util/tests/utTempFolder.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"
#include "util/utSSFile.h"
#include "util/utSystemError.h"
#include "view3d/CSimulationForm.h"
#include "util/utFilePaths.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/mstream.h>

// POSIX leaves this declaration to the program. OleListing hands it to posix_spawn so that the
// Python process runs with the same environment as the tests.
extern char** environ;

namespace BramlexProjectFile_test {

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Storage and stream of every element a job file holds, in the order they are written.
struct Element {
    std::wstring storage;
    std::wstring stream;
};
// Entries of one storage must stay next to each other. WriteStreams makes a new storage whenever
// the name changes from one entry to the next, so a VectorData entry moved below Toolpaths would
// make VectorData be created twice.
const std::vector<Element> kLayout = {
    {L"VersionData", L"Version"},       {L"PreviewData", L"Preview2D_GIF"}, {L"VectorData", L"MaterialSize"},
    {L"VectorData", L"DocumentData"},   {L"VectorData", L"2dDataV2"},       {L"ModelObjects", L"ObjectData"},
    {L"Toolpaths", L"ToolpathData"},    {L"Toolpaths", L"ToolpathPosData"}, {L"Toolpaths", L"Simulation"},
};

// The joined form, such as "VectorData/2dDataV2", is the key of the stream maps below. Tests spell
// it out by hand and also match on the part before the slash, so a change of separator has to be
// made in those places too.
std::wstring Key(const Element& e)
{
    return e.storage + L"/" + e.stream;
}

// The streams of a file as this program's reader sees them.
std::map<std::wstring, Bytes> Streams(const fs::path& path)
{
    // A file that cannot be opened gives an empty map, and a missing storage or stream is left out
    // of it. The size of the map is therefore the number of known streams present. Streams outside
    // kLayout go unnoticed here, which is why the first test lists the file with olefile as well.
    std::map<std::wstring, Bytes> out;
    utSSFile file;
    if (!file.Open(utWidePath(path)))
        return out;
    for (const Element& e : kLayout) {
        if (!file.OpenStorage(e.storage))
            continue;
        COleStreamFile stream;
        if (file.OpenStream(e.stream, stream, CFile::modeRead)) {
            Bytes bytes(static_cast<size_t>(stream.GetLength()));
            stream.Read(bytes.data(), bytes.size());
            out[Key(e)] = bytes;
        }
        file.CloseStorage();
    }
    return out;
}

// Writes a file of the given streams in the layout's order; the storages named in keep are made
// even when none of their streams is given.
void WriteStreams(const fs::path& path, const std::map<std::wstring, Bytes>& streams,
                  const std::vector<std::wstring>& keep = {})
{
    // An ASSERT that fails in here ends this helper and not the test that called it, because it
    // returns from the enclosing function. The failure is still recorded, but the calling test
    // goes on with whatever file was left.
    utSSFile file;
    ASSERT_TRUE(file.Create(utWidePath(path)));
    // Name of the storage being filled, empty before the first one. It lets several streams share
    // one storage: a storage is made when the name differs from this, and the previous one is
    // closed first.
    std::wstring open;
    for (const Element& e : kLayout) {
        auto it = streams.find(Key(e));
        if (it == streams.end()) {
            // Makes an empty storage for a kept name. The test against open stops a second
            // creation when several streams of that storage are missing. An empty storage and an
            // absent one are different cases for the loader: without VersionData a job loads,
            // while VersionData without its Version stream fails with code 2002.
            if (std::find(keep.begin(), keep.end(), e.storage) != keep.end() && open != e.storage) {
                if (!open.empty())
                    file.CloseStorage();
                ASSERT_TRUE(file.CreateStorage(e.storage, true));
                open = e.storage;
            }
            continue;
        }
        if (open != e.storage) {
            if (!open.empty())
                file.CloseStorage();
            ASSERT_TRUE(file.CreateStorage(e.storage, true));
            open = e.storage;
        }
        COleStreamFile stream;
        ASSERT_TRUE(file.CreateStream(e.stream, stream, CFile::modeReadWrite | CFile::modeCreate));
        stream.Write(it->second.data(), it->second.size());
        stream.Close();
    }
    ASSERT_TRUE(file.Close());
}

// A file that cannot be opened reads as no bytes, so comparing a vanished file with its earlier,
// non-empty contents fails as it should instead of passing.
Bytes FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opening for output empties an existing file first, so a loop can reuse one name without old
// bytes showing behind a shorter content. The stream is a temporary and is closed at the end of
// the statement, before the caller loads the file.
void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// Sorted because a directory iterator gives no particular order. Names that begin with a dot are
// listed too, so the temporary files of a save, named like ".job.tsk.k1Ll3d", show up in the
// comparisons.
std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What olefile, an independent reader, lists: "D storage" and "S storage/stream size" lines.
std::vector<std::string> OleListing(const fs::path& file, const fs::path& work)
{
    // The script path is relative, so the tests have to be run from a folder from which
    // ../../util/tests/data can be reached. The result passes through listing.txt in the work
    // folder, which is deleted again after reading. A failure comes back as a single line of text,
    // so the caller's comparison fails and prints the reason.
    const std::string out = (work / "listing.txt").string();
    std::string python = "/usr/bin/python3", script = "../../util/tests/data/olelist.py", in = file.string();
    char* argv[] = {python.data(), script.data(), in.data(), const_cast<char*>(out.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number directly instead of -1 with errno set, so any result
    // other than 0 means that no child exists to wait for.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return {"spawn failed"};
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {"olefile failed"};
    std::ifstream f(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) {
        std::istringstream words(line);
        std::string kind, path, size;
        words >> kind >> path >> size;
        // Storages carry no size, so a "D" line keeps two words and an "S" line three. Rebuilding
        // the line from its words also evens out the spacing between them.
        lines.push_back(kind == "S" ? kind + " " + path + " " + size : kind + " " + path);
    }
    fs::remove(out);
    return lines;
}

// Stands in for the program's window: it records what the document asks for and shows nothing. A
// test sets answer before a save that asks for a name, and reads the recorded calls afterwards.
class FileShell : public BramlexDocShell {
public:
    void PostCommand(int id) override { posted.push_back(id); }
    void ShowJobSetupForm(BramlexCadDoc& job, bool imported, unsigned caption) override
    {
        // One entry is added per form, holding the imported flag. The size of the vector thus
        // tells how often the form was asked for, and its values tell for what kind of job.
        setupForms.push_back(imported);
        setupJob = &job;
        setupCaption = caption;
    }
    bool AskSaveFileName(const std::wstring& proposed, const std::wstring& filter, const std::wstring& extension,
                         std::wstring& chosen) override
    {
        asked.push_back(proposed);
        askedFilter = filter;
        askedExtension = extension;
        // An empty answer plays the person cancelling the dialog: the call returns false and the
        // save has no name to go on with.
        chosen = answer;
        return !answer.empty();
    }
    std::vector<int> posted;
    std::vector<bool> setupForms;
    BramlexCadDoc* setupJob = nullptr;
    unsigned setupCaption = 0;
    std::vector<std::wstring> asked;
    std::wstring askedFilter, askedExtension, answer;
};

// Builds a closed outline of four lines that ends where it began. Rectangle(10, 10, 50, 20) runs
// through (10, 10), (60, 10), (60, 30) and (10, 30) and back to (10, 10). The contour is new on
// the heap and no pointer to it is kept here, so the receiver has to take it over.
vdContour* Rectangle(double x, double y, double w, double h)
{
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint2(x, y), gePoint2(x + w, y));
    c->LineTo(gePoint2(x + w, y + h));
    c->LineTo(gePoint2(x, y + h));
    c->LineTo(gePoint2(x, y));
    return c;
}

// Builds a toolpath straight from a move buffer, with no calculation behind it. The points start
// at height 20 over the origin, go to (10, 10) at height 5, down to depth, along x to 50 at that
// depth and back up to 5, the same height as the gap set in the position data. A cut below the
// surface needs a negative depth, such as -3. The toolpath is new on the heap and is meant to be
// handed on.
mcToolpath* MovingToolpath(const std::wstring& name, float depth)
{
    const Bytes moves = move_test::Buffer({{9, {0, 0, 20, 0}, {0, 0, 20, 0}},
                                           {2, {0, 0, 20, 0}, {10, 10, 5, 0}},
                                           {7, {10, 10, 5, 0}, {10, 10, depth, 0}},
                                           {3, {10, 10, depth, 0}, {50, 10, depth, 0}},
                                           {8, {50, 10, depth, 0}, {50, 10, 5, 0}},
                                           {10, {}, {}}});
    mcToolpathPosData pos;
    pos.m_safeZGap = 5.0;
    auto* tp = new mcToolpath(name, nullptr, pos, nullptr);
    tp->SetMoveBuffer(moves);
    return tp;
}

// Base of the tests that need an open document. The constructor and destructor both empty the
// toolpath manager and the global position data, so a test neither inherits nor leaves any, even
// if an earlier one stopped halfway at a failed ASSERT.
class ProjectFile : public ::testing::Test {
protected:
    ProjectFile() : strings(utShippedEnglishStrings())
    {
        // The shell is set before the document is made, so what the new document posts lands in
        // the recorder. Those commands are dropped at the end of the constructor, which leaves a
        // test with the ones it causes itself.
        BramlexCadDoc::SetShell(&shell);
        FreeGlobalToolpathPosData();
        theToolpathManager.DeleteAll();
        // The user's simulation settings as the program starts with them: opening a job keeps
        // those the job does not set, so a save after an open writes the same ones.
        CSimulationForm::LoadSettings();
        doc = NewDoc();
        shell.posted.clear();
    }
    ~ProjectFile() override
    {
        // The hook is program-wide and may hold references to a test's local variables, so it is
        // cleared first. The document goes next, while its shell and view still exist, and the
        // shell pointer is taken away last because the shell is a member that is about to be
        // destroyed.
        BramlexCadDoc::SetStreamWriteHook({});
        doc.reset();
        theToolpathManager.DeleteAll();
        FreeGlobalToolpathPosData();
        BramlexCadDoc::SetShell(nullptr);
    }
    // Makes a document with known material. The material block is a global, not part of the
    // document, so a call changes the material for the whole program. Tests that read a file back
    // use NewDoc(10, 10): a width of 1000 afterwards can then come from the file alone, and a
    // width of 10 shows that a refused load left it as it was.
    std::unique_ptr<BramlexCadDoc> NewDoc(double width = 1000, double height = 500)
    {
        auto d = std::make_unique<BramlexCadDoc>();
        d->SetView(&view);
        d->OnNewDocument();
        GetJobMaterialBlock().Define(true, width, height, 20, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface);
        return d;
    }
    fs::path Path(const std::string& name) const { return tmp.Path() / name; }
    std::wstring WPath(const std::string& name) const { return utWidePath(Path(name)); }

    // Everything a job has that this program stores, one or more of each.
    void FillJob()
    {
        // Some numbers set below are repeated as expected values in the tests: 3 sheets, 2
        // toolpaths, 2 guides of which the last is locked, a snap spacing of 2.5, a gap of 4.0 and
        // the Notes text. A change here has to be followed there.
        vcCadLayerManager& layers = doc->GetLayers();
        // Three sheets, as the sheet form lays them out.
        CMemFile sheets;
        {
            // The sheet manager is filled through its own reader: the bytes it expects are written
            // by hand to memory, with the count of 3 ahead of the three sheets. The order and the
            // widths of these values must match what its Serialize reads.
            CArchive ar(&sheets, CArchive::store);
            ar << int32_t(1);
            gePoint2(0, 0).Serialize(ar);
            ar << 1000.0 << 500.0 << 0.0;
            geMatrix3::Identity().Serialize(ar);
            ar << int32_t(3);
            vcCadSheet made[3] = {vcCadSheet(0), vcCadSheet(1), vcCadSheet(2)};
            for (const vcCadSheet& sheet : made)
                ar.WriteObject(&sheet);
            ar.Close();
        }
        // Writing left the position at the end of the memory file, so without this seek the
        // loading archive would find nothing to read.
        sheets.Seek(0, CFile::begin);
        {
            CArchive ar(&sheets, CArchive::load);
            layers.GetSheetManager().Serialize(ar);
        }
        layers.SetSheetLayout(gePoint2(0, 0), 1000, 500);
        vcCadLayer* active = layers.GetActiveLayer();
        // A group within a group: the outer one holds the inner one, with two contours, and a
        // third contour beside it. This makes the drawing stream nest objects instead of holding a
        // flat list.
        auto* inner = new vcCadObjectGroup;
        inner->AddObject(new vcCadContour(Rectangle(10, 10, 50, 20)));
        inner->AddObject(new vcCadContour(Rectangle(70, 10, 20, 20)));
        auto* outer = new vcCadObjectGroup;
        outer->AddObject(inner);
        outer->AddObject(new vcCadContour(Rectangle(100, 100, 30, 30)));
        active->AddObject(outer, true);
        auto* tabbed = new vcCadContour(Rectangle(200, 50, 100, 80));
        // Both tabs lie on the outline, which spans 200 to 300 in x and 50 to 130 in y: (250, 50)
        // is the middle of the bottom side and (300, 90) the middle of the right side.
        tabbed->AddTab(gePoint2(250, 50));
        tabbed->AddTab(gePoint2(300, 90));
        active->AddObject(tabbed, true);
        auto* polyline = new vcCadPolyline;
        polyline->AppendPoint(gePoint2(400, 10));
        polyline->AppendPoint(gePoint2(450, 60));
        polyline->AppendArcPoint(gePoint2(500, 10), 0.5);
        active->AddObject(polyline, true);
        auto* marker = new vcCadMarker;
        marker->SetPosition(gePoint2(600, 300));
        marker->SetLabel(L"Start here");
        active->AddObject(marker, true);
        auto* hidden = new vcCadLayer(L"Hidden and locked");
        hidden->SetVisible(false);
        hidden->SetLocked(true);
        layers.InsertLayer(hidden, -1);
        hidden->AddObject(new vcCadContour(Rectangle(700, 200, 40, 40)), true);
        layers.GetBitmapLayer()->AddObject(new vcCadObject, true);
        // Makes the starting layer the active one again after the others were touched. The
        // envelope test relies on this, since it adds its objects to the active layer and looks
        // for them there after the file is read.
        layers.SetActiveLayer(active);

        // The pointer is kept because the preview added below is tied to this toolpath by its
        // UUID. Both toolpaths go to the global manager, not to the document, so deleting the
        // document does not remove them.
        mcToolpath* tp = MovingToolpath(L"Profile 1", -3.0f);
        ASSERT_TRUE(theToolpathManager.AddToolpath(tp));
        ASSERT_TRUE(theToolpathManager.AddToolpath(MovingToolpath(L"Pocket 2", -6.0f)));
        auto* paths = new vdContourGroup(true);
        paths->AddContour(Rectangle(10, 10, 40, 0.5));
        doc->AddToolpathPreview(paths, tp->GetUUID(), 1, 6.0, true, true);

        doc->SetString(L"Notes", L"Cut the outline last");
        doc->GetGuideLineManager()->AddGuide(new vcGuideLine(gePoint2(120, 0), 90.0));
        auto* locked = new vcGuideLine(gePoint2(0, 250), 0.0);
        locked->SetLocked(true);
        doc->GetGuideLineManager()->AddGuide(locked);
        // The snap spacing and the position data belong to the program, not to the document. A
        // test that wants to see them come from the file sets other values, or frees them, between
        // the save and the load.
        vcSnapGrid::SetSpacing(2.5);
        GlobalToolpathPosData().m_safeZGap = 4.0;
        GlobalToolpathPosData().m_homeZ = 30.0f;
    }
    // What the open job is: the drawing, toolpaths, material and position data as stored, and the
    // document's state, each by name.
    std::map<std::string, Bytes> Snapshot()
    {
        std::map<std::string, Bytes> parts;
        // Runs one serialiser into memory and stores the bytes under a name. The archive is closed
        // before the data is taken, because it may still hold buffered bytes until then.
        auto part = [&](const char* name, const std::function<void(CArchive&)>& f) {
            CMemFile file;
            CArchive ar(&file, CArchive::store);
            f(ar);
            ar.Close();
            parts[name] = file.Data();
        };
        part("drawing", [&](CArchive& ar) { doc->SerializeCadData(ar); });
        part("toolpaths", [&](CArchive& ar) { theToolpathManager.Serialize(ar); });
        part("material", [&](CArchive& ar) { GetJobMaterialBlock().Serialize(ar); });
        part("position", [&](CArchive& ar) { ToolpathPosForm::Serialize(ar); });
        part("state", [&](CArchive& ar) {
            // These values would show a load that failed but had already cleared the undo steps,
            // touched the modified mark or taken over the new path, none of which appears in the
            // four serialised parts.
            ar << vcSnapGrid::GetSpacing() << int32_t(doc->GetUndoManager().GetUndoCount());
            ar << static_cast<uint8_t>(doc->IsModified()) << doc->GetPathName();
        });
        return parts;
    }
    // The parts that differ from an earlier snapshot, by name; empty when none does.
    std::string Changed(const std::map<std::string, Bytes>& before)
    {
        // Builds a readable result for the failure message: if the drawing and the toolpaths
        // differ, it is "drawing toolpaths ", with a space after each name. Comparing with "" thus
        // both checks the job and names what moved.
        std::string changed;
        for (const auto& [name, bytes] : Snapshot())
            if (before.at(name) != bytes)
                changed += name + " ";
        return changed;
    }
    // The message boxes shown while f runs.
    template <typename F>
    std::vector<std::wstring> Boxes(F f)
    {
        // The responder stands in for the message boxes as long as it lives, so f runs without
        // waiting for a person, and the texts are copied out before it goes. An ASSERT inside the
        // lambda passed as f leaves that lambda and not the test.
        utScopedMessageResponder responder;
        f();
        std::vector<std::wstring> texts;
        for (const auto& r : responder.Shown())
            texts.push_back(r.text);
        return texts;
    }

    // Members are destroyed in reverse order, so doc goes before the view it points to, and the
    // strings, which the constructor and the messages need, are made first and go last.
    utScopedStrings strings;
    FileShell shell;
    vcCadView view;
    std::unique_ptr<BramlexCadDoc> doc;
    utTempFolder tmp;
};

// The length is compared first because the subtraction is unsigned: with a text shorter than the
// tail it would wrap round to a huge position.
bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The file error message carries this code (at its end, or before the newer-file explanation).
bool HasCode(const std::wstring& text, int code)
{
    // The number has to be followed by the end of the text or a line break, so one code is not
    // taken for the start of another: 10 is found in "Code 10" but not in "Code 103".
    const std::wstring c = L"\r\nCode " + std::to_wstring(code);
    return EndsWith(text, c) || text.find(c + L"\r\n") != std::wstring::npos;
}
}  // namespace

TEST_F(ProjectFile, ANewJobSavesItsFiveStoragesAndNineStreamsAndNothingElse)
{
    // Set beforehand so that the cleared mark checked below is the work of the save and not the
    // state the document started in.
    doc->SetModifiedFlag(true);
    const fs::path workingFolder = fs::current_path();
    std::vector<std::wstring> boxes = Boxes([&] { EXPECT_TRUE(doc->SaveProjectFile(WPath("job.tsk"))); });
    EXPECT_EQ(fs::current_path(), workingFolder);
    // The text after << is evaluated only when the check fails, so boxes.front() is not reached
    // while boxes is empty.
    EXPECT_TRUE(boxes.empty()) << std::string(boxes.front().begin(), boxes.front().end());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), WPath("job.tsk"));
    EXPECT_EQ(doc->GetTitle(), L"job");
    EXPECT_EQ(FolderEntries(tmp.Path()), std::vector<std::string>{"job.tsk"});

    std::vector<std::string> listing = OleListing(Path("job.tsk"), tmp.Path() / "..");
    std::vector<std::string> kinds;
    // Cuts the size off, since the stream lengths are not the point here. In "S
    // VectorData/2dDataV2 900" the space found from position 2 on is the one ahead of 900, so the
    // cut falls there. In "D VectorData" the last space is at position 1, and the whole line is
    // kept.
    for (const std::string& line : listing)
        kinds.push_back(line.substr(0, line.rfind(' ') == 1 ? line.size() : line.find(' ', 2)));
    const std::vector<std::string> expected = {
        "D ModelObjects",          "D PreviewData",           "D Toolpaths",
        "D VectorData",            "D VersionData",           "S ModelObjects/ObjectData",
        "S PreviewData/Preview2D_GIF", "S Toolpaths/Simulation", "S Toolpaths/ToolpathData",
        "S Toolpaths/ToolpathPosData", "S VectorData/2dDataV2",  "S VectorData/DocumentData",
        "S VectorData/MaterialSize", "S VersionData/Version"};
    EXPECT_EQ(kinds, expected);

    // The preview: a GIF of the 1000 x 500 material, 512 x 256 pixels.
    const auto streams = Streams(Path("job.tsk"));
    const Bytes& gif = streams.at(L"PreviewData/Preview2D_GIF");
    ASSERT_GT(gif.size(), 10u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 4), "GIF8");
    // Bytes 6 to 9 of a GIF hold its width and height, low byte first: 00 02 is 0x0200, or 512,
    // and 00 01 is 0x0100, or 256. The size check above makes sure that these bytes exist.
    EXPECT_EQ(Bytes(gif.begin() + 6, gif.begin() + 10), (Bytes{0x00, 0x02, 0x00, 0x01}));
    // The model objects: version 2, the job's model with its class record (schema 1), the nil GUID.
    const Bytes& objectData = streams.at(L"ModelObjects/ObjectData");
    // In order: the version 2 in four bytes, low byte first; FF FF, which announces a new class in
    // an MFC archive; the schema 1 in two bytes; and the length of the class name, 19, in two
    // bytes. The name follows without a terminating zero.
    Bytes head{2, 0, 0, 0, 0xFF, 0xFF, 1, 0, 19, 0};
    for (char ch : std::string("BramlexModelManager"))
        head.push_back(static_cast<uint8_t>(ch));
    ASSERT_GT(objectData.size(), head.size() + 16);
    EXPECT_EQ(Bytes(objectData.begin(), objectData.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(Bytes(objectData.end() - 16, objectData.end()), Bytes(16, 0));
}

// The save question comes exactly when the job differs from its file: a step undone after a save
// (the flip the person took back) is a change the file does not hold, and undoing or redoing back to
// the saved step is none.
TEST_F(ProjectFile, TheModifiedMarkFollowsUndoAndRedoToAndFromTheSavedStep)
{
    auto* shape = new vcCadContour(Rectangle(10, 10, 50, 20));
    doc->GetLayers().GetActiveLayer()->AddObject(shape, true);
    doc->GetSelectionList().Add(shape, true, false);
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    // The shape is remembered by its GUID and not by its pointer. The key press looks it up and
    // selects it anew, so the test does not depend on the same object surviving an undo or redo.
    const GUID guid = shape->GetGuid();
    auto press = [this, guid](int key) {
        vcSelectionList& selection = doc->GetSelectionList();
        selection.Clear();
        selection.Add(doc->GetLayers().FindObjectByGuid(guid), true, false);
        doc->GetCurrentTool()->OnKeyDown(&view, key, 1, 0, {}, {});
    };
    // The steps build on one another and cannot be reordered. Counting undo steps from the start,
    // the save lies at 2: two undos lead to 0, and two redos come back to 2, where the mark
    // clears. One undo to 1 and a new flip then make a different step 2, so being at 2 or at 1 no
    // longer matches the file.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool modified;
    } steps[] = {
        {"H flips", [&] { press('H'); }, true},
        {"V flips", [&] { press('V'); }, true},
        {"saved", [&] { ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk"))); }, false},
        {"undo after the save", [&] { doc->EditUndo(); }, true},
        {"a second undo", [&] { doc->EditUndo(); }, true},
        {"redo", [&] { doc->EditRedo(); }, true},
        {"redo back to the saved step", [&] { doc->EditRedo(); }, false},
        {"undo", [&] { doc->EditUndo(); }, true},
        {"a new flip drops the redo step the save lies on", [&] { press('H'); }, true},
        {"undo cannot reach the save any more", [&] { doc->EditUndo(); }, true},
        {"saved again", [&] { ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk"))); }, false},
        {"a change no step records", [&] { doc->SetModifiedFlag(true); }, true},
        {"undo leaves it changed", [&] { doc->EditUndo(); }, true},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(doc->IsModified(), step.modified) << step.what;
    }
}

TEST_F(ProjectFile, NoJobIsSavedWhileAComponentIsOpenForEditing)
{
    {
        // The refusal lasts as long as this object lives. It comes without a message box, and the
        // save after the block succeeds with the same document, so it was the open component that
        // stood in the way.
        cmActiveComponentNode active;
        std::vector<std::wstring> boxes = Boxes([&] { EXPECT_FALSE(doc->SaveProjectFile(WPath("job.tsk"))); });
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(fs::exists(Path("job.tsk")));
    }
    EXPECT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
}

TEST_F(ProjectFile, TheVersionStreamAndItsVersionCheck)
{
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    auto streams = Streams(Path("job.tsk"));
    const Bytes& v = streams.at(L"VersionData/Version");
    // The length adds up as follows: 4 bytes for the first integer, 82 for six strings (14 + 18 +
    // 26 + 6 + 14 + 4), 12 for three integers and 18 for the last string. The first 86 bytes are
    // the part that an old stream shares.
    ASSERT_EQ(v.size(), 116u);
    // Builds a string as an MFC archive stores Unicode text: FF FE FF, the length in one byte,
    // then two bytes for each character, low byte first. A text of 5 characters thus takes 4 + 10
    // = 14 bytes and an empty one 4. The one-byte length holds for short strings only, and the
    // zero high byte only for characters below 256.
    auto wide = [](const std::wstring& s) {
        Bytes b{0xFF, 0xFE, 0xFF, static_cast<uint8_t>(s.size())};
        for (wchar_t c : s) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(0);
        }
        return b;
    };
    Bytes expected{1, 0, 0, 0};
    for (const std::wstring& s : {std::wstring(L"Zentu"), std::wstring(L"6.507  "), std::wstring(L"Mar 28 2012"),
                                  std::wstring(L" "), std::wstring(L"Zentu"), std::wstring()}) {
        const Bytes b = wide(s);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    EXPECT_EQ(expected.size(), 86u);
    // Each integer is written low byte first; the cast to unsigned makes the shifts of the
    // negative one well defined. The value -10 becomes F6 FF FF FF.
    for (int32_t i : {-10, 2, 3})
        for (int k = 0; k < 4; ++k)
            expected.push_back(static_cast<uint8_t>(static_cast<uint32_t>(i) >> (8 * k)));
    const Bytes second = wide(L"1.507  ");
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(v, expected);

    // Read back: an old stream ends with the release number after the reserved text.
    BramlexVersionInfo record;
    // The first 86 bytes are kept and the integer 3 put where the current form has -10. The reader
    // has to take it as the release number and stop there, leaving the second version empty.
    Bytes old(v.begin(), v.begin() + 86);
    old.insert(old.end(), {3, 0, 0, 0});
    CMemFile oldFile(old);
    CArchive oldAr(&oldFile, CArchive::load);
    BramlexCadDoc::SerializeVersionInfo(oldAr, record);
    EXPECT_EQ(record.programTitle, L"Zentu");
    EXPECT_EQ(record.releaseNumber, 3);
    EXPECT_TRUE(record.secondVersion.empty());

    // A first integer of 2 fails the load with code 2003.
    streams[L"VersionData/Version"][0] = 2;
    WriteStreams(Path("v2.tsk"), streams);
    // The snapshot is taken after the save, so it holds the path and the cleared mark that the
    // refused load must leave alone.
    const auto before = Snapshot();
    auto boxes = Boxes([&] { EXPECT_FALSE(doc->LoadProjectFile(WPath("v2.tsk"))); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(EndsWith(boxes[0], L"\r\nCode 2003")) << std::string(boxes[0].begin(), boxes[0].end());
    EXPECT_EQ(Changed(before), "");
}

TEST_F(ProjectFile, AJobOfEveryKindReadsBackAndWritesTheSameStreams)
{
    FillJob();
    // Values unlike those the preview is drawn with: the picture comes out 512 by 256, so a view
    // left changed by the save would show in the size, the scale or the origin checked below.
    view.SetClientSize(700, 300);
    view.SetScale(3.5);
    view.SetOrigin(gePoint2(-20, 7));
    ASSERT_TRUE(doc->SaveProjectFile(WPath("first.tsk")));
    const auto first = Streams(Path("first.tsk"));
    // The preview was drawn with the view, which is as it was.
    EXPECT_EQ(view.GetClientWidth(), 700);
    EXPECT_EQ(view.GetClientHeight(), 300);
    EXPECT_DOUBLE_EQ(view.GetScale(), 3.5);
    EXPECT_DOUBLE_EQ(view.GetOrigin().x, -20.0);
    EXPECT_TRUE(view.showAxes);
    EXPECT_TRUE(view.showMaterialBackground);
    const Bytes& gif = first.at(L"PreviewData/Preview2D_GIF");
    wxMemoryInputStream in(gif.data(), gif.size());
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(in, wxBITMAP_TYPE_GIF));
    EXPECT_EQ(picture.GetWidth(), 512);
    EXPECT_EQ(picture.GetHeight(), 256);
    int inked = 0;
    // Counts the pixels that are dark in red or green. A picture of the right size but with
    // nothing drawn would pass the size checks, so this is what shows that the drawing is in it.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            inked += picture.GetRed(x, y) < 128 || picture.GetGreen(x, y) < 128;
    EXPECT_GT(inked, 200);  // the outlines of the drawing

    // Everything the file should bring back is first taken away or set to another value: the
    // toolpaths, the position data, the snap spacing and the material. A load that skipped one of
    // them would then be seen.
    doc.reset();
    theToolpathManager.DeleteAll();
    FreeGlobalToolpathPosData();
    vcSnapGrid::SetSpacing(7.0);
    doc = NewDoc(10, 10);
    shell.posted.clear();
    // Gives the fresh job an undo step, so that the count of 0 after the open shows that opening
    // dropped it.
    doc->AddUndoState(std::make_unique<umUndoRedoState>(293));
    auto boxes = Boxes([&] { ASSERT_TRUE(doc->OnOpenDocument(WPath("first.tsk"))); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
    EXPECT_EQ(doc->GetUndoManager().GetRedoCount(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(theToolpathManager.GetCount(), 2);
    EXPECT_EQ(doc->GetLayers().GetSheetCount(), 3);
    EXPECT_EQ(doc->GetString(L"Notes", L""), L"Cut the outline last");
    EXPECT_DOUBLE_EQ(vcSnapGrid::GetSpacing(), 2.5);
    ASSERT_EQ(doc->GetGuideLineManager()->GetCount(), 2);
    EXPECT_TRUE(doc->GetGuideLineManager()->GetGuides().back()->IsLocked());
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 4.0);
    EXPECT_DOUBLE_EQ(GetJobMaterialBlock().GetWidth(), 1000.0);
    // The commands are compared in the order they were posted, so both a missing refresh and one
    // out of turn fail here.
    EXPECT_EQ(shell.posted, (std::vector<int>{32917, 32922, 32918, 33250, 33047}));

    ASSERT_TRUE(doc->SaveProjectFile(WPath("second.tsk")));
    const auto second = Streams(Path("second.tsk"));
    ASSERT_EQ(first.size(), 9u);
    for (const auto& [name, bytes] : first) {
        if (name == L"PreviewData/Preview2D_GIF")
            continue;
        const Bytes& again = second.at(name);
        // Finds the first byte that differs, for the message alone. If one stream is merely the
        // beginning of the other, this is the length of the shorter one.
        size_t at = 0;
        while (at < again.size() && at < bytes.size() && again[at] == bytes[at])
            ++at;
        EXPECT_EQ(again, bytes) << std::string(name.begin(), name.end()) << " differs from byte " << at << " of "
                                << bytes.size();
    }
}

// Open reads a job while the old one is still open; the new job takes what was read, without a
// second read, and the old job is untouched until then (the file may even be gone meanwhile).
TEST_F(ProjectFile, AJobReadAheadIsWhatTheNextLoadOfItsPathTakes)
{
    FillJob();
    ASSERT_TRUE(doc->SaveProjectFile(WPath("first.tsk")));
    const auto first = Streams(Path("first.tsk"));
    doc.reset();
    theToolpathManager.DeleteAll();
    FreeGlobalToolpathPosData();
    vcSnapGrid::SetSpacing(7.0);
    doc = NewDoc(10, 10);
    // Reads the file into memory while the small job stays open. The checks that follow use the
    // values set just above, 0 toolpaths, a spacing of 7.0 and a width of 10, so a read that
    // already touched the program would show.
    ASSERT_TRUE(doc->PreloadProjectFile(WPath("first.tsk")));
    // The open job, its toolpaths and the program's values are as they were.
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    EXPECT_DOUBLE_EQ(vcSnapGrid::GetSpacing(), 7.0);
    EXPECT_DOUBLE_EQ(GetJobMaterialBlock().GetWidth(), 10.0);
    EXPECT_EQ(doc->GetLayers().GetSheetCount(), 1);

    // With the file moved away, a load of the old path can succeed only from what was read ahead.
    fs::rename(Path("first.tsk"), Path("moved.tsk"));
    doc.reset();
    doc = NewDoc(10, 10);
    auto boxes = Boxes([&] { ASSERT_TRUE(doc->LoadProjectFile(WPath("first.tsk"))); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(theToolpathManager.GetCount(), 2);
    EXPECT_EQ(doc->GetLayers().GetSheetCount(), 3);
    EXPECT_DOUBLE_EQ(vcSnapGrid::GetSpacing(), 2.5);
    EXPECT_DOUBLE_EQ(GetJobMaterialBlock().GetWidth(), 1000.0);
    ASSERT_TRUE(doc->SaveProjectFile(WPath("second.tsk")));
    const auto second = Streams(Path("second.tsk"));
    for (const auto& [name, bytes] : first) {
        if (name != L"PreviewData/Preview2D_GIF") {
            EXPECT_EQ(second.at(name), bytes) << std::string(name.begin(), name.end());
        }
    }

    // Taken once: the next load reads the file, which is gone.
    boxes = Boxes([&] { EXPECT_FALSE(doc->LoadProjectFile(WPath("first.tsk"))); });
    EXPECT_EQ(boxes.size(), 1u);
    // A job read ahead and dropped, or one of another path, is not taken.
    ASSERT_TRUE(doc->PreloadProjectFile(WPath("moved.tsk")));
    BramlexCadDoc::ForgetPreloadedJob();
    fs::rename(Path("moved.tsk"), Path("gone.tsk"));
    boxes = Boxes([&] { EXPECT_FALSE(doc->LoadProjectFile(WPath("moved.tsk"))); });
    EXPECT_EQ(boxes.size(), 1u);
    // The job kept in memory belongs to gone.tsk while the load asks for moved.tsk, which no
    // longer exists. The load must go to the disk and fail instead of handing over the other job,
    // and the kept one is then dropped so that it cannot reach a later load.
    ASSERT_TRUE(doc->PreloadProjectFile(WPath("gone.tsk")));
    boxes = Boxes([&] { EXPECT_FALSE(doc->LoadProjectFile(WPath("moved.tsk"))); });
    BramlexCadDoc::ForgetPreloadedJob();
    // A file that cannot be read is said so, and the open job stays.
    const Bytes whole = FileBytes(Path("gone.tsk"));
    // Half the file is enough to be found and opened but not to be read. The 2 toolpaths and 3
    // sheets checked after it are those of the job loaded earlier in this test.
    WriteBytes(Path("cut.tsk"), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
    boxes = Boxes([&] { EXPECT_FALSE(doc->PreloadProjectFile(WPath("cut.tsk"))); });
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(theToolpathManager.GetCount(), 2);
    EXPECT_EQ(doc->GetLayers().GetSheetCount(), 3);
}

// A click on Open's Cancel made as the last of the file is read, still waiting among the events
// when the reading ends, cancels the open: the job open stays as it was, and nothing is kept for
// a later open to take.
TEST_F(ProjectFile, CancelPressedAsTheLastOfAJobIsReadCancelsItsOpen)
{
    StandInFrame frame;
    FillJob();
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    // A first, undisturbed read finds out which stream comes last: the hook overwrites the name at
    // each stream, so the final one remains. The test therefore does not depend on the reading
    // order. What was read is forgotten again, or the load below would take it from memory.
    std::wstring last;
    BramlexCadDoc::SetStreamReadHook([&last](const std::wstring& stream) { last = stream; });
    ASSERT_TRUE(doc->PreloadProjectFile(WPath("job.tsk")));
    BramlexCadDoc::ForgetPreloadedJob();
    ASSERT_FALSE(last.empty());
    doc.reset();
    theToolpathManager.DeleteAll();
    doc = NewDoc(10, 10);
    int presses = 0;
    BramlexCadDoc::SetStreamReadHook([&](const std::wstring& stream) {
        if (stream != last)
            return;
        ++presses;
        uiCancelButton* cancel = uiFileLoadSaveProgress::GetGlobalProgress()->GetCancelButton();
        // CallAfter puts the press in the event queue instead of pressing at once. It takes effect
        // when events are next handled, which is after the hook has returned and the last stream
        // has been begun.
        wxTheApp->CallAfter([cancel] { cancel->SetPressed(); });
    });
    // The same cancel is tried on reading ahead and then on a direct load. If the cancelled first
    // round had kept its job, the second would take it from memory and succeed.
    for (const bool ahead : {true, false}) {
        bool answer = true;
        const std::vector<std::wstring> boxes = Boxes([&] {
            answer = ahead ? doc->PreloadProjectFile(WPath("job.tsk")) : doc->LoadProjectFile(WPath("job.tsk"));
        });
        EXPECT_FALSE(answer) << (ahead ? "read ahead" : "loaded");
        EXPECT_TRUE(boxes.empty());  // a cancel is no failure to report
        EXPECT_EQ(theToolpathManager.GetCount(), 0);
        EXPECT_DOUBLE_EQ(GetJobMaterialBlock().GetWidth(), 10.0);
        EXPECT_EQ(doc->GetLayers().GetSheetCount(), 1);
    }
    // One press for each round. Without this count the test could pass although the hook never met
    // the last stream.
    EXPECT_EQ(presses, 2);
    // Uncancelled, the same open reads the job.
    BramlexCadDoc::SetStreamReadHook({});
    EXPECT_TRUE(doc->LoadProjectFile(WPath("job.tsk")));
    EXPECT_EQ(theToolpathManager.GetCount(), 2);
}

TEST_F(ProjectFile, ComponentsReadBackIntoTheModelAndWriteTheSameObjectData)
{
    BramlexModelManager* manager = doc->GetModelManager();
    // One master, a flat block of height 4, is used by two instances that refer to it by GUID, so
    // the file has to bring back the master, the two references and the use count of 2.
    auto mesh = std::make_unique<cmMeshModel>(20, 20, 20.0f, 20.0f);
    mesh->Fill(4.0f);
    auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"Block");
    master->UpdateBounds();
    manager->AddMasterModel(master);
    for (const double dx : {100.0, 300.0}) {
        auto* instance = new cmInstanceNode(master->GetGuid(), nullptr, manager);
        instance->SetTransform(geMatrix3::Translation({dx, 100}), false);
        instance->UpdateBounds();
        ASSERT_TRUE(manager->AddNode(instance, true));
    }
    manager->CheckMasterUseCounts();
    ASSERT_TRUE(manager->UpdateCompositeModel(false, false));
    ASSERT_TRUE(doc->SaveProjectFile(WPath("parts.tsk")));
    const auto streams = Streams(Path("parts.tsk"));
    const Bytes& first = streams.at(L"ModelObjects/ObjectData");

    doc.reset();
    theToolpathManager.DeleteAll();
    doc = NewDoc(10, 10);
    auto boxes = Boxes([&] { ASSERT_TRUE(doc->OnOpenDocument(WPath("parts.tsk"))); });
    EXPECT_TRUE(boxes.empty());
    BramlexModelManager* read = doc->GetModelManager();
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, manager);
    EXPECT_EQ(read->GetRoot().GetChildCount(), 2);
    ASSERT_EQ(read->GetMasters().size(), 1u);
    EXPECT_EQ(read->GetMasters().front()->m_useCount, 2);
    ASSERT_NE(read->GetCompositeRelief(), nullptr);  // rendered after the read
    // The second instance was moved to (300, 100), so this point lies 10 further in x and y and
    // must show the block's height of 4.
    EXPECT_NEAR(read->GetCompositeRelief()->GetHeightAt(310, 110), 4.0, 1e-3);
    ASSERT_TRUE(doc->SaveProjectFile(WPath("again.tsk")));
    // A copy and not a reference: the map returned by Streams is gone at the end of this
    // statement.
    const Bytes second = Streams(Path("again.tsk")).at(L"ModelObjects/ObjectData");
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    EXPECT_EQ(second, first) << "differs from byte " << at << " of " << first.size();

    // A file that stored no model (the null object) opens with an empty one.
    auto none = streams;
    // The version 2 in four bytes, then two zero bytes, which are a null object in an MFC archive.
    // The resize adds 16 zero bytes where the GUID belongs, 22 bytes in all.
    none[L"ModelObjects/ObjectData"] = Bytes{2, 0, 0, 0, 0, 0};
    none[L"ModelObjects/ObjectData"].resize(6 + 16, 0);
    WriteStreams(Path("none.tsk"), none);
    doc.reset();
    theToolpathManager.DeleteAll();
    doc = NewDoc(10, 10);
    boxes = Boxes([&] { ASSERT_TRUE(doc->OnOpenDocument(WPath("none.tsk"))); });
    EXPECT_TRUE(boxes.empty());
    ASSERT_NE(doc->GetModelManager(), nullptr);
    EXPECT_TRUE(doc->GetModelManager()->IsEmpty());
    EXPECT_EQ(doc->GetModelManager()->GetCompositeRelief(), nullptr);
}

TEST_F(ProjectFile, ContourEnvelopesSaveOpenAndSaveAgainToTheSameFile)
{
    FillJob();
    vcCadLayer* active = doc->GetLayers().GetActiveLayer();
    vcCadContour first(Rectangle(10, 10, 50, 20));
    vcCadContour second(Rectangle(20, 15, 10, 5));
    auto* boxed = new vcContourEnvelopeDistorter({&first, &second}, 0.01, 0);
    ASSERT_NE(boxed->GetMapping(), nullptr);
    active->AddObject(boxed, true);
    // One bent: its top side has a node more and the top-right corner moved.
    vcCadContour third(Rectangle(100, 10, 40, 40));
    auto* bent = new vcContourEnvelopeDistorter({&third}, 0.01, 0);
    auto* shape = new vdContour(0.001);
    // The nodes are numbered as they are added: 0 at (100, 10), 1 at (140, 10), 2 at (150, 60), 3
    // at (120, 55) and 4 at (100, 50), followed by the line back to the start. That makes five
    // spans, and node 3 is the extra one on the top side.
    shape->AddLine(gePoint2(100, 10), gePoint2(140, 10));
    shape->LineTo(gePoint2(150, 60));
    shape->LineTo(gePoint2(120, 55));
    shape->LineTo(gePoint2(100, 50));
    shape->LineTo(gePoint2(100, 10));
    // The corners are given as node numbers, going round from the lower left. Node 3 is left out,
    // since it lies between the top-right corner 2 and the top-left corner 4.
    const int corners[4] = {0, 1, 2, 4};
    ASSERT_TRUE(bent->InitialiseEnvelope(shape, corners));
    delete shape;
    active->AddObject(bent, true);

    ASSERT_TRUE(doc->SaveProjectFile(WPath("first.tsk")));
    // The whole file is kept as well as its streams, because the last check compares entire files,
    // the preview and the layout of the container included. The streams are compared before that,
    // since they can say where a difference begins.
    const Bytes firstFile = FileBytes(Path("first.tsk"));
    doc.reset();
    theToolpathManager.DeleteAll();
    FreeGlobalToolpathPosData();
    doc = NewDoc(10, 10);
    ASSERT_TRUE(doc->OnOpenDocument(WPath("first.tsk")));
    int envelopes = 0;
    for (vcCadObject* object : doc->GetLayers().GetActiveLayer()->GetObjects().ToVector())
        if (auto* read = dynamic_cast<vcContourEnvelopeDistorter*>(object)) {
            ++envelopes;
            ASSERT_NE(read->GetMapping(), nullptr);
            // Five spans mark the bent envelope among the two. Its mapping must send the far
            // corner (1, 1) to the moved top-right corner (150, 60), so more than the stored
            // corner numbers has to survive the trip.
            if (read->GetSpanCount() == 5) {
                EXPECT_EQ(std::vector<int>(read->GetCorners(), read->GetCorners() + 4), (std::vector<int>{0, 1, 2, 4}));
                EXPECT_TRUE(read->GetMapping()->MapXY(1, 1).IsNear({150, 60}, 1e-9));
            }
        }
    EXPECT_EQ(envelopes, 2);
    ASSERT_TRUE(doc->SaveProjectFile(WPath("second.tsk")));
    const auto before = Streams(Path("first.tsk"));
    const auto after = Streams(Path("second.tsk"));
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, bytes] : before) {
        size_t at = 0;
        const Bytes& again = after.at(name);
        while (at < again.size() && at < bytes.size() && again[at] == bytes[at])
            ++at;
        EXPECT_TRUE(again == bytes) << std::string(name.begin(), name.end()) << " differs from byte " << at << " of "
                                    << bytes.size();
    }
    EXPECT_TRUE(FileBytes(Path("second.tsk")) == firstFile);
}

TEST_F(ProjectFile, MissingStoragesAndOlderDocumentData)
{
    FillJob();
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    const auto streams = Streams(Path("job.tsk"));
    // Copies the streams without those of one storage. Searching backwards from position 0 finds
    // the prefix at the very start or not at all, and the slash keeps a name from matching a
    // longer one. The erase returns the next iterator, since the erased one can no longer be
    // advanced.
    auto without = [&](const std::wstring& storage) {
        auto copy = streams;
        for (auto it = copy.begin(); it != copy.end();)
            it = it->first.rfind(storage + L"/", 0) == 0 ? copy.erase(it) : std::next(it);
        return copy;
    };
    // WriteStreams gets no names to keep here, so the storage itself is absent from the file.
    // These three may be absent without a word, whereas a job without VectorData is refused with
    // code 2.
    for (const std::wstring storage : {L"Toolpaths", L"ModelObjects", L"VersionData"}) {
        WriteStreams(Path("part.tsk"), without(storage));
        auto boxes = Boxes([&] { EXPECT_TRUE(doc->LoadProjectFile(WPath("part.tsk"))); });
        EXPECT_TRUE(boxes.empty()) << std::string(storage.begin(), storage.end());
    }
    WriteStreams(Path("part.tsk"), without(L"VectorData"));
    auto boxes = Boxes([&] { EXPECT_FALSE(doc->LoadProjectFile(WPath("part.tsk"))); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(HasCode(boxes[0], 2));

    // Older document data: version 5 keeps the guides and the snap grid, 6 replaces the guides only.
    auto documentData = [&](int32_t version) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar << version << uint8_t(0) << int32_t(0);
        doc->ParametersSerialize(ar);
        if (version >= 6) {
            vcGuideLineManager guides;
            guides.AddGuide(new vcGuideLine(gePoint2(1, 1), 0.0));
            ar.WriteObject(&guides);
        }
        ar.Close();
        return file.Data();
    };
    for (int32_t version : {5, 6}) {
        // The full job is loaded first in both rounds, to start from 2 guides. Version 5 brings
        // none, so the 2 stay; version 6 brings its own, so 1 is left. The spacing of 9.0, set
        // just before the second load, survives both, since neither form replaces it.
        ASSERT_TRUE(doc->LoadProjectFile(WPath("job.tsk")));
        auto older = streams;
        older[L"VectorData/DocumentData"] = documentData(version);
        WriteStreams(Path("older.tsk"), older);
        vcSnapGrid::SetSpacing(9.0);
        ASSERT_TRUE(doc->LoadProjectFile(WPath("older.tsk"))) << version;
        EXPECT_DOUBLE_EQ(vcSnapGrid::GetSpacing(), 9.0);
        EXPECT_EQ(doc->GetGuideLineManager()->GetCount(), version == 5 ? 2 : 1);
        EXPECT_EQ(doc->GetString(L"Notes", L""), L"Cut the outline last");
    }

    // Without drawing data (version 1): said so, and the rest of the job is read.
    auto old = streams;
    old.erase(L"VectorData/DocumentData");
    WriteStreams(Path("old.tsk"), old);
    // The toolpaths are removed first, so the count of 2 below shows that reading went on after
    // the message.
    theToolpathManager.DeleteAll();
    boxes = Boxes([&] { EXPECT_TRUE(doc->LoadProjectFile(WPath("old.tsk"))); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], BramlexCadDoc::OldProductText);
    EXPECT_EQ(theToolpathManager.GetCount(), 2);
}

TEST_F(ProjectFile, LoadCodesOfMissingAndBrokenStreams)
{
    FillJob();
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    const auto streams = Streams(Path("job.tsk"));
    struct Case {
        const wchar_t* stream;
        bool drop;  // else its first byte is made a huge version
        int code;
    };
    const Case cases[] = {
        {L"VersionData/Version", true, 2002},    {L"VectorData/2dDataV2", true, 3},
        {L"VectorData/2dDataV2", false, 103},    {L"VectorData/DocumentData", false, 102},
        {L"VectorData/MaterialSize", false, 203}, {L"Toolpaths/ToolpathData", true, 9},
        {L"Toolpaths/ToolpathData", false, 10},  {L"Toolpaths/ToolpathPosData", true, 11},
        {L"Toolpaths/ToolpathPosData", false, 12}, {L"Toolpaths/Simulation", true, 13},
        {L"Toolpaths/Simulation", false, 14},    {L"ModelObjects/ObjectData", true, 501},
        {L"ModelObjects/ObjectData", false, 502},
    };
    const auto before = Snapshot();
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so the damage does not add up. Where the stream is kept,
        // byte 3 is changed: it is the highest byte of the four-byte integer at the start, so a
        // version of 2 becomes 0x40000002, more than a thousand million.
        auto copy = streams;
        if (c.drop)
            copy.erase(c.stream);
        else
            copy[c.stream][3] = 0x40;
        // The two kept storages have a single stream each. Without the names here, dropping that
        // stream would drop its storage too, and the job would load instead of failing with 2002
        // or 501.
        WriteStreams(Path("bad.tsk"), copy, {L"VersionData", L"ModelObjects"});
        auto boxes = Boxes([&] { EXPECT_FALSE(doc->LoadProjectFile(WPath("bad.tsk"))) << c.code; });
        ASSERT_EQ(boxes.size(), 1u) << c.code;
        EXPECT_TRUE(HasCode(boxes[0], c.code)) << std::string(boxes[0].begin(), boxes[0].end());
        EXPECT_EQ(Changed(before), "") << c.code;
    }
    // Another class where the model manager belongs is refused before it is made.
    auto copy = streams;
    Bytes& objects = copy[L"ModelObjects/ObjectData"];
    // The same shape as a good stream: version 2, a new class with schema 1, and a name of 11
    // characters, with 16 zero bytes added after it. The class name is what sets it apart, so code
    // 502 comes from that.
    objects = {2, 0, 0, 0, 0xFF, 0xFF, 1, 0, 11, 0};
    for (char ch : std::string("cmModelTree"))
        objects.push_back(static_cast<uint8_t>(ch));
    objects.resize(objects.size() + 16, 0);
    WriteStreams(Path("model.tsk"), copy);
    auto boxes = Boxes([&] { EXPECT_FALSE(doc->LoadProjectFile(WPath("model.tsk"))); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(HasCode(boxes[0], 502));
    // A sibling product's file is refused before any drawing is read.
    copy = streams;
    BramlexVersionInfo morlen = BramlexVersionInfo::ThisProgram(L"Morlen 2");
    // The two titles differ in their case and in the number at the end. The first is refused with
    // a message and the second loads without one, so the check must not be widened to any title
    // that merely resembles the first.
    for (const std::wstring& title : {std::wstring(L"Morlen 2"), std::wstring(L"morlen")}) {
        morlen.programTitle = title;
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        BramlexCadDoc::SerializeVersionInfo(ar, morlen);
        ar.Close();
        copy[L"VersionData/Version"] = file.Data();
        WriteStreams(Path("morlen.tsk"), copy);
        const bool refused = title == L"Morlen 2";
        boxes = Boxes([&] { EXPECT_EQ(doc->LoadProjectFile(WPath("morlen.tsk")), !refused); });
        EXPECT_EQ(boxes.size(), refused ? 1u : 0u);
    }
}

TEST_F(ProjectFile, AFileHeldByAnotherProcessFailsWithCodeOne)
{
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    // The pipe is how the child says that it has the lock. The parent waits in read until the byte
    // arrives, so the load cannot run before the file is held.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string path = Path("job.tsk").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The lock is taken in another process and stays until that process dies. If opening or
        // locking fails, 'n' is sent, so the parent reports it instead of waiting for ever.
        const int fd = ::open(path.c_str(), O_RDONLY);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        // _exit leaves without running exit handlers or flushing buffers copied from the parent,
        // which would otherwise happen twice.
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    auto boxes = Boxes([&] { EXPECT_FALSE(doc->LoadProjectFile(WPath("job.tsk"))); });
    // Saving over it is refused as well, and leaves it as it was.
    const Bytes held = FileBytes(Path("job.tsk"));
    auto saveBoxes = Boxes([&] { EXPECT_FALSE(doc->SaveProjectFile(WPath("job.tsk"))); });
    // The child is ended before the ASSERT lines, since one of them failing would return from the
    // test and leave the child paused. Its death also frees the lock, which the final load needs.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(EndsWith(boxes[0], L"\r\nCode 1")) << std::string(boxes[0].begin(), boxes[0].end());
    ASSERT_EQ(saveBoxes.size(), 1u);
    EXPECT_TRUE(EndsWith(saveBoxes[0], L"\r\nCode 1"));
    EXPECT_EQ(FileBytes(Path("job.tsk")), held);
    EXPECT_TRUE(doc->LoadProjectFile(WPath("job.tsk")));
}

TEST_F(ProjectFile, TruncatedAndFlippedFilesFailWithTheirCodeAndChangeNothing)
{
    FillJob();
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    const Bytes whole = FileBytes(Path("job.tsk"));
    const auto before = Snapshot();
    // Starts with an empty file and adds 512 bytes a time, stopping short of the full length, so
    // each file lacks at least its last byte. The snapshot is compared with ASSERT, because once
    // the job has changed the later rounds would tell nothing.
    for (size_t cut = 0; cut < whole.size(); cut += 512) {
        WriteBytes(Path("cut.tsk"), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        auto boxes = Boxes([&] { EXPECT_FALSE(doc->LoadProjectFile(WPath("cut.tsk"))) << cut; });
        ASSERT_EQ(boxes.size(), 1u) << cut;
        EXPECT_NE(boxes[0].find(L"\r\nCode "), std::wstring::npos);
        ASSERT_EQ(Changed(before), "") << cut;
    }
    const auto streams = Streams(Path("job.tsk"));
    int failed = 0, read = 0;
    for (const wchar_t* name : {L"VectorData/2dDataV2", L"Toolpaths/ToolpathData"}) {
        const Bytes& original = streams.at(name);
        // The writer lays each stream out in one run of the file: flip it there, which is much
        // quicker than writing a new file for every byte.
        const auto found = std::search(whole.begin(), whole.end(), original.begin(), original.end());
        ASSERT_NE(found, whole.end());
        // Where the stream starts in the file, so byte 5 of the stream is flipped at base + 5. The
        // check before it matters: if the stream were not stored in one piece, no such place would
        // be found.
        const size_t base = static_cast<size_t>(found - whole.begin());
        for (size_t at = 0; at < original.size(); ++at) {
            Bytes flipped = whole;
            // XOR with 0xFF turns over all eight bits, so the byte is sure to differ from the
            // original.
            flipped[base + at] ^= 0xFF;
            WriteBytes(Path("flip.tsk"), flipped);
            bool ok = false;
            auto boxes = Boxes([&] { ok = doc->LoadProjectFile(WPath("flip.tsk")); });
            // Some flips still read, for example when the byte merely changes a value. Such a load
            // must come without a message, and the job has then been replaced, so the good file is
            // loaded again before the comparison below.
            if (ok) {
                ++read;
                EXPECT_TRUE(boxes.empty());
                // Back to the job as it was for the next flip.
                ASSERT_TRUE(doc->LoadProjectFile(WPath("job.tsk")));
            } else {
                ++failed;
                ASSERT_EQ(boxes.size(), 1u);
                const int code = std::wstring(name).find(L"2dData") != std::wstring::npos ? 103 : 10;
                EXPECT_TRUE(HasCode(boxes[0], code)) << at;
            }
            ASSERT_EQ(Changed(before), "") << at;
        }
    }
    // Both outcomes have to occur, or one of the two branches above would have gone unchecked.
    EXPECT_GT(failed, 0);
    EXPECT_GT(read, 0);
}

TEST_F(ProjectFile, AFailedSaveLeavesThePreviousFileAsItWas)
{
    FillJob();
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    const Bytes saved = FileBytes(Path("job.tsk"));
    // The job now differs from its file, so an overwritten file would be noticed. The mark and the
    // foreign path are set for the same reason: a failed save must neither clear the one nor
    // replace the other.
    GlobalToolpathPosData().m_safeZGap = 8.0;
    doc->SetModifiedFlag(true);
    doc->SetPathName(L"elsewhere.tsk");
    // The failure comes when the toolpaths are begun, after the streams ahead of them in the
    // layout. The save has thus done part of its work and has something to clean up.
    BramlexCadDoc::SetStreamWriteHook([](const std::wstring& stream) {
        if (stream == L"ToolpathData")
            throw CFileException(CFileException::diskFull);
    });
    auto boxes = Boxes([&] { EXPECT_FALSE(doc->SaveProjectFile(WPath("job.tsk"))); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(EndsWith(boxes[0], L"\r\nCode 9"));
    EXPECT_EQ(FileBytes(Path("job.tsk")), saved);
    EXPECT_EQ(FolderEntries(tmp.Path()), std::vector<std::string>{"job.tsk"});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), L"elsewhere.tsk");
    // A failed preview does not stop the save: the file has no preview then.
    BramlexCadDoc::SetStreamWriteHook([](const std::wstring& stream) {
        if (stream == L"Preview2D_GIF")
            throw CFileException(CFileException::diskFull);
    });
    boxes = Boxes([&] { EXPECT_TRUE(doc->SaveProjectFile(WPath("nopreview.tsk"))); });
    // The save succeeds and still shows a message, so the return value alone does not tell that
    // the preview is absent.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(EndsWith(boxes[0], L"\r\nCode 66003"));
    BramlexCadDoc::SetStreamWriteHook({});
    // Nothing is saved while the program works.
    SetAppWorking(true);
    boxes = Boxes([&] { EXPECT_FALSE(doc->SaveProjectFile(WPath("busy.tsk"))); });
    SetAppWorking(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(fs::exists(Path("busy.tsk")));
}

// Presses the save bar's Cancel, as a click waiting among the events, the first time the bar
// pumps while the new file beside the job holds every byte of the finished save.
struct CancelOnceWhole {
    // The bar calls Pump as a plain function without arguments, so what it works with lies in
    // static members. They outlast a test and must be set before the observer is.
    static inline fs::path folder;
    static inline Bytes finished;
    static inline bool pressed = false;
    static void Pump()
    {
        // One press is enough, and after it the folder is no longer searched or read at each pump.
        if (pressed)
            return;
        // The save writes to a file named ".job.tsk." plus an ending beside the job. While that is
        // shorter than the finished job the bytes differ and nothing happens; the press is queued
        // at the first pump that finds them equal.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind(".job.tsk.", 0) == 0 && FileBytes(e.path()) == finished) {
                pressed = true;
                uiCancelButton* cancel = uiFileLoadSaveProgress::GetGlobalProgress()->GetCancelButton();
                wxTheApp->CallAfter([cancel] { cancel->SetPressed(); });
            }
    }
};

TEST_F(ProjectFile, CancelPressedWhileTheNewFileIsClosedKeepsTheOldFile)
{
    StandInFrame frame;
    FillJob();
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    const Bytes saved = FileBytes(Path("job.tsk"));
    const fs::file_time_type savedTime = fs::last_write_time(Path("job.tsk"));
    GlobalToolpathPosData().m_safeZGap = 8.0;
    // Saving the changed job under another name first gives the exact bytes that the next save of
    // job.tsk will produce. Pump compares with these to know when the new file is complete. The
    // path and the modified mark are then put back as they would be before an ordinary save.
    ASSERT_TRUE(doc->SaveProjectFile(WPath("changed.tsk")));
    doc->SetPathName(WPath("job.tsk"));
    doc->SetModifiedFlag(true);
    // The press comes once the whole new job is written, before it replaces the old one.
    CancelOnceWhole::folder = tmp.Path();
    CancelOnceWhole::finished = FileBytes(Path("changed.tsk"));
    // If the two were equal, an old file that had been replaced could not be told from one that
    // was kept.
    ASSERT_NE(CancelOnceWhole::finished, saved);
    CancelOnceWhole::pressed = false;
    CSkinProgress::SetPumpObserver(&CancelOnceWhole::Pump);
    bool answer = true;
    const std::vector<std::wstring> boxes = Boxes([&] { answer = doc->SaveProjectFile(WPath("job.tsk")); });
    // Taken away before the checks, so that neither a failed ASSERT nor the uncancelled save at
    // the end runs with the observer still in place.
    CSkinProgress::SetPumpObserver(nullptr);
    EXPECT_TRUE(CancelOnceWhole::pressed);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(boxes.empty());  // a cancel is no failure to report
    EXPECT_EQ(FileBytes(Path("job.tsk")), saved);
    // The same time as well as the same bytes: the old file was not rewritten, not even with its
    // own contents.
    EXPECT_EQ(fs::last_write_time(Path("job.tsk")), savedTime);
    EXPECT_EQ(FolderEntries(tmp.Path()), (std::vector<std::string>{"changed.tsk", "job.tsk"}));
    EXPECT_TRUE(doc->IsModified());
    // Uncancelled, the same save replaces it.
    EXPECT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    EXPECT_EQ(FileBytes(Path("job.tsk")), CancelOnceWhole::finished);
}

// What the save's bar pumps see while the preview picture of a drawing is drawn: the stream last
// begun (the version's until the picture is written) and the window view's mapping.
struct PreviewPumps {
    static inline std::wstring stream;
    static inline int whileDrawing = 0;
    static inline bool viewMoved = false;
    static inline vcCadView* view = nullptr;
    static void Pump()
    {
        // The write hook stores the name of the stream begun last. The picture is drawn after
        // Version and before its own stream is begun, so a pump that finds another name falls
        // outside the drawing and is not counted.
        if (stream != L"Version")
            return;
        ++whileDrawing;
        // Once true it stays true, so a view that was moved and put back during the drawing is
        // still caught. The numbers 700 and 3.5 are those the test gives the view and have to
        // change together with them.
        viewMoved = viewMoved || view->GetClientWidth() != 700 || view->GetScale() != 3.5 || !view->showAxes;
    }
};

// Paints nothing, but takes long as a large drawing does, ahead of the layers of every picture
// but the window's.
struct SlowPicture : bcdDrawDocEventCB {
    vcCadView* window = nullptr;
    int pictures = 0;
    bool OnDraw(BramlexCadDoc*, vcCadView* drawn, bool before) override
    {
        // Waits once per picture, on the call ahead of the layers, and leaves the window's own
        // view alone. The pause of 150 ms makes the drawing slow on a fast machine too, so the
        // test does not depend on how long the 2000 contours take.
        if (before && drawn != window) {
            ++pictures;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        return false;
    }
};

TEST_F(ProjectFile, ThePreviewOfALargeDrawingLetsTheWindowAnswerAndLeavesItsViewAlone)
{
    StandInFrame frame;
    vcCadLayer* layer = doc->GetLayers().GetActiveLayer();
    // Lays out 20 rows of 100 rectangles within the 1000 by 500 material. The division of i by 100
    // is a whole-number one and gives the row: the last, i = 1999, is at 99 * 9.5 = 940.5 and 19 *
    // 20 = 380.
    for (int i = 0; i < 2000; ++i)
        layer->AddObject(new vcCadContour(Rectangle(i % 100 * 9.5, i / 100 * 20.0, 8, 8)), true);
    SlowPicture slow;
    slow.window = &view;
    doc->AddDrawCallback(&slow);
    view.SetClientSize(700, 300);
    view.SetScale(3.5);
    view.SetOrigin(gePoint2(-20, 7));
    PreviewPumps::stream.clear();
    PreviewPumps::whileDrawing = 0;
    PreviewPumps::viewMoved = false;
    PreviewPumps::view = &view;
    BramlexCadDoc::SetStreamWriteHook([](const std::wstring& stream) { PreviewPumps::stream = stream; });
    CSkinProgress::SetPumpObserver(&PreviewPumps::Pump);
    EXPECT_TRUE(doc->SaveProjectFile(WPath("large.tsk")));
    CSkinProgress::SetPumpObserver(nullptr);
    // The callback is a local object and the document outlives it, so it has to be removed before
    // the test ends.
    doc->RemoveDrawCallback(&slow);
    EXPECT_EQ(slow.pictures, 1);
    // The bar pumped while the picture was drawn, its drawing by then longer than the tenth of a
    // second a long step may go without; the window's view kept its mapping meanwhile.
    EXPECT_GT(PreviewPumps::whileDrawing, 0);
    EXPECT_FALSE(PreviewPumps::viewMoved);
    const Bytes gif = Streams(Path("large.tsk")).at(L"PreviewData/Preview2D_GIF");
    wxMemoryInputStream in(gif.data(), gif.size());
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(in, wxBITMAP_TYPE_GIF));
    int inked = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            inked += picture.GetRed(x, y) < 128;
    EXPECT_GT(inked, 2000);  // the rectangles
}

TEST_F(ProjectFile, ASaveKilledMidWriteLeavesThePreviousFile)
{
    FillJob();
    doc->SetView(nullptr);  // the child draws nothing
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    const Bytes saved = FileBytes(Path("job.tsk"));
    GlobalToolpathPosData().m_safeZGap = 9.0;
    // Killed while it writes the toolpaths, then at moments of the clock's choosing while it
    // saves over and over.
    for (int round = 0; round < 6; ++round) {
        // Round 0 is exact: the child reports from within the hook and pauses there, so it dies
        // with the toolpaths just begun. In the later rounds it saves without end and is killed
        // after 1.5 ms times the round, from 1.5 to 7.5 ms.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (round == 0) {
                BramlexCadDoc::SetStreamWriteHook([&](const std::wstring& stream) {
                    if (stream == L"ToolpathData") {
                        (void)!::write(ready[1], "x", 1);
                        ::pause();
                    }
                });
                doc->SaveProjectFile(WPath("job.tsk"));
            } else {
                (void)!::write(ready[1], "x", 1);
                for (;;)
                    doc->SaveProjectFile(WPath("job.tsk"));
            }
            _exit(0);
        }
        char x = 0;
        ASSERT_EQ(::read(ready[0], &x, 1), 1);
        if (round > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(1500 * round));
        kill(child, SIGKILL);
        // Waiting makes sure the child is gone before the file is read, so nothing can still
        // replace it.
        waitpid(child, nullptr, 0);
        close(ready[0]);
        close(ready[1]);
        const Bytes now = FileBytes(Path("job.tsk"));
        // Either the old job or a whole new one, never a piece.
        if (now != saved) {
            auto streams = Streams(Path("job.tsk"));
            // Eight and not nine: the document has no view here, so its files hold no preview.
            EXPECT_EQ(streams.size(), 8u) << round;
        } else {
            EXPECT_EQ(now, saved);
        }
        if (round == 0) {
            // In the first round the child died before its new file was complete, so the old bytes
            // are the one right result, not just one of two.
            EXPECT_EQ(now, saved);
        }
    }
    // What killed saves left beside the job goes with the next save, and nothing else does.
    std::ofstream(Path(".job.tsk.k1Ll3d")) << "half a job";
    std::ofstream(Path(".job.tsk.keep")) << "not a save's";
    ASSERT_TRUE(doc->SaveProjectFile(WPath("job.tsk")));
    EXPECT_EQ(FolderEntries(tmp.Path()), (std::vector<std::string>{".job.tsk.keep", "job.tsk"}));
}

TEST_F(ProjectFile, ASaveTheDiskRefusesNamesTheSystemsReason)
{
    utSmallDisk disk(128 * 1024);
    // Where the small disk cannot be mounted the test is skipped with the reason, and not failed.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    FillJob();
    const fs::path job = disk.Path() / "job.tsk";
    ASSERT_TRUE(doc->SaveProjectFile(utWidePath(job)));
    const Bytes saved = FileBytes(job);
    // Fill the disk but for a few blocks.
    {
        std::ofstream filler(disk.Path() / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Writes blocks of 4096 bytes until at most three of them, 12288 bytes, are left by this
        // count, too little for a second copy of the job beside the first. The stream is closed at
        // the end of the block, so the filler is on the disk before the save is tried.
        for (size_t room = 128 * 1024 - saved.size(); room > 3 * 4096; room -= 4096) filler << block;
    }
    struct Case {
        const char* what;
        int error;
    } cases[] = {{"full", ENOSPC}, {"read-only", EROFS}};
    // The order matters: the disk becomes read-only in the second case and stays so. Both cases
    // give code 1, and the line ahead of it is what tells a full disk from a read-only one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error == EROFS) {
            ASSERT_TRUE(disk.MakeReadOnly());
        }
        doc->SetModifiedFlag(true);
        auto boxes = Boxes([&] { EXPECT_FALSE(doc->SaveProjectFile(utWidePath(job))); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(L"\r\n" + utGetSystemErrorText(c.error) + L"\r\nCode 1"), std::wstring::npos)
            << std::string(boxes[0].begin(), boxes[0].end());
        EXPECT_EQ(FileBytes(job), saved);
        // Nothing but the two known files may remain, so a save that ran out of room has also
        // removed what it had written.
        EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "job.tsk"}));
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(ProjectFile, TheFileErrorNamesANewerProgram)
{
    struct Case {
        const wchar_t* version;
        const wchar_t* second;
        bool newer;
    };
    // The program's own version is 6.507, as the version stream shows. The pairs lie above it, at
    // it and below it, and the last has no version at all. The trailing spaces are as such
    // versions are stored and must not upset the comparison.
    for (const Case c : {Case{L"6.600  ", L"1.600  ", true}, Case{L"7.001 ", L"", true}, Case{L"6.507  ", L"1.507  ", false},
                         Case{L"5.900", L"", false}, Case{L"", L"", false}}) {
        BramlexVersionInfo record;
        record.programTitle = L"Zentu";
        record.programVersion = c.version;
        record.secondVersion = c.second;
        const std::wstring text = BramlexCadDoc::FormatFileError(&record, L"/jobs/a.tsk", BramlexCadDoc::IdsLoadFailed, 103);
        const std::wstring head = utGetString(151) + L"\r\n/jobs/a.tsk\r\nCode 103";
        ASSERT_EQ(text.rfind(head, 0), 0u);
        const bool names = text.find(utGetString(278)) != std::wstring::npos;
        EXPECT_EQ(names, c.newer) << std::string(text.begin(), text.end());
        if (c.newer) {
            // The newer program is named by the title and the second version if there is one, and
            // otherwise by its program version as it stands.
            const std::wstring writer = *c.second ? std::wstring(L"Zentu ") + c.second : std::wstring(c.version);
            EXPECT_NE(text.find(writer), std::wstring::npos);
            EXPECT_TRUE(EndsWith(text, L"\r\n"));
        } else {
            // A record with a version that is not newer still adds an empty line after the code,
            // while one without a version ends at the code. This is why HasCode accepts a code
            // that is followed by a line break.
            EXPECT_EQ(text, *c.version ? head + L"\r\n\r\n" : head);
        }
    }
    EXPECT_EQ(BramlexCadDoc::FormatFileError(nullptr, L"b.tsk", BramlexCadDoc::IdsSaveFailed, 9),
              utGetString(150) + L"\r\nb.tsk\r\nCode 9");
}

TEST_F(ProjectFile, OpeningChoosesByExtensionAndImportsIntoANewJob)
{
    // The folder name has a dot of its own, so an extension looked for in the whole path instead
    // of in the file name would be at risk of going wrong.
    fs::create_directories(Path("wing.airfoils"));
    // Two lines on one layer, from (0, 0) to (300, 0) and on to (300, 150). Codes 10 and 20 are
    // the start and 11 and 21 the end. The drawing is therefore 300 wide and 150 high, the size
    // the material is expected to take.
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nCut\n10\n0\n20\n0\n11\n300\n21\n0\n0\nLINE\n8\nCut\n10\n300\n20\n0\n11\n300\n21\n150\n0\nENDSEC\n0\nEOF\n";
    tmp.Write("wing.airfoils/a.dxf", dxf);
    tmp.Write("empty.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    for (const char* name : {"drawing.EPS", "drawing.eps", "x.Pdf", "art.ai"}) {
        // These go to the PostScript import, which finds no vectors in them (and refuses
        // PostScript in a file named as a PDF before converting it).
        tmp.Write(name, "%!PS\nshowpage\n");
        auto boxes = Boxes([&] { EXPECT_FALSE(doc->OnOpenDocument(WPath(name))); });
        ASSERT_EQ(boxes.size(), 1u);
        if (std::string(name) == "x.Pdf")
            EXPECT_NE(boxes[0].find(WPath(name) + L"\" is not a PDF file"), std::wstring::npos) << boxes[0];
        else
            EXPECT_EQ(boxes[0], utGetString(BramlexCadDoc::IdsPostScriptNothing));
    }
    auto boxes = Boxes([&] { EXPECT_FALSE(doc->OnOpenDocument(WPath("missing.tsk"))); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(WPath("missing.tsk")), std::wstring::npos);

    // An import into a job without material defines it from what was imported.
    GetJobMaterialBlock().ClearBox();
    boxes = Boxes([&] { EXPECT_TRUE(doc->OnOpenDocument(WPath("wing.airfoils/a.dxf"))); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(doc->IsImportedJob());
    EXPECT_DOUBLE_EQ(GetJobMaterialBlock().GetWidth(), 300.0);
    EXPECT_DOUBLE_EQ(GetJobMaterialBlock().GetHeight(), 150.0);
    EXPECT_DOUBLE_EQ(GetJobMaterialBlock().GetThickness(), 25.0);
    EXPECT_EQ(shell.setupForms, std::vector<bool>{true});
    EXPECT_EQ(shell.setupJob, doc.get());
    EXPECT_EQ(shell.setupCaption, BramlexCadDoc::IdsJobSetupCaption);
    EXPECT_GE(doc->GetLayers().GetObjectCount(), 1);

    // Nothing imported into a job without material fails the open.
    doc = NewDoc();
    GetJobMaterialBlock().ClearBox();
    Boxes([&] { EXPECT_FALSE(doc->OnOpenDocument(WPath("empty.dxf"))); });

    // Saving an imported job asks for a project name beside it.
    doc->SetPathName(WPath("wing.airfoils/a.dxf"));
    // Three saves in a row: with no answer the first is cancelled and keeps the path, the second
    // gets a name and takes it over, and the third has a project path and no longer asks. That
    // leaves two questions in all.
    shell.answer.clear();
    EXPECT_FALSE(doc->SaveFile());
    ASSERT_EQ(shell.asked.size(), 1u);
    EXPECT_EQ(shell.asked[0], WPath("wing.airfoils/a.tsk"));
    EXPECT_EQ(shell.askedExtension, L"tsk");
    EXPECT_EQ(shell.askedFilter, utGetString(241));
    shell.answer = WPath("wing.tsk");
    EXPECT_TRUE(doc->SaveFile());
    EXPECT_EQ(doc->GetPathName(), WPath("wing.tsk"));
    EXPECT_TRUE(doc->SaveFile());
    EXPECT_EQ(shell.asked.size(), 2u);
}

TEST(ProjectPreview, PictureSizeFollowsTheMaterial)
{
    int w = 0, h = 0;
    // The longer side takes the limit and the other follows in proportion: 500 * 512 / 1000 = 256,
    // and for the upright one 300 * 512 / 700 = 219.4, which gives 219.
    ASSERT_TRUE(bcdPreviewSize(1000, 500, 512, w, h));
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 256);
    ASSERT_TRUE(bcdPreviewSize(300, 700, 512, w, h));
    EXPECT_EQ(w, 219);
    EXPECT_EQ(h, 512);
    // A height of 0.0001 would come to far less than one pixel, so no size is given. The next case
    // has good proportions and is refused for its limit of 9.
    EXPECT_FALSE(bcdPreviewSize(1000, 0.0001, 512, w, h));
    EXPECT_FALSE(bcdPreviewSize(100, 100, 9, w, h));
}

}  // namespace BramlexProjectFile_test
