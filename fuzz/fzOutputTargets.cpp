// Fuzz targets for what users put into the program's data folders and then work with: a
// post-processor definition dropped into the post folder (scanned as at start-up, then a small
// job written through it when it is valid), and a tool database worked on with the tool list's
// commands, saved and read back.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "util/utAppServices.h"
#include "fuzz/fzTarget.h"
#include "post/mcConfigPostProcessor.h"
#include "post/mcPostProcessorScanner.h"
#include "toolpath/mcToolpathInfo.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcStarterTools.h"
#include "tools/mcToolDatabaseFile.h"
#include "tools/mcToolListModel.h"
#include "util/utMessagePresenter.h"
#include "util/utParameterList.h"
#include "util/utFilePaths.h"

namespace {
namespace fs = std::filesystem;

// The length stops at the terminating zero, which is not part of the seed.
fzBytes Text(const char* text) { return fzBytes(text, text + std::strlen(text)); }

// A private folder for the definition and the machine files, emptied before each input and
// removed at exit.
struct ScratchFolder {
    // Fixed for the life of the process; the process id keeps parallel runs in folders of their
    // own.
    fs::path path;
    ScratchFolder()
    {
        // An empty TMPDIR counts as unset. Without it, process 4321 works in
        // /tmp/zentu-fuzz-post-4321.
        const char* tmp = std::getenv("TMPDIR");
        path = fs::path(tmp && *tmp ? tmp : "/tmp") / ("zentu-fuzz-post-" + std::to_string(::getpid()));
    }
    ~ScratchFolder()
    {
        // The error code overload matters here, since an exception must not leave a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Removing before creating means the scan can't meet a definition or job file left by the
    // previous input.
    const fs::path& Fresh()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
        fs::create_directories(path, ec);
        return path;
    }
};

// Sets the kind and the end point only; the arc fields keep the defaults of mcOutputMove until Arc
// fills them.
mcOutputMove Move(int kind, double x, double y, double z)
{
    mcOutputMove m;
    m.kind = kind;
    m.x = x, m.y = y, m.z = z;
    return m;
}

mcOutputMove Arc(int kind, double x, double y)
{
    // Arcs run at z = -1, the depth to which the first toolpath of WriteSmallJob plunges.
    mcOutputMove m = Move(kind, x, y, -1);
    m.arcStartX = x - 5, m.arcStartY = y;
    m.arcCentreX = x - 5, m.arcCentreY = y - 5;
    m.arcMidX = x - 1.46, m.arcMidY = y - 1.46;
    m.radius = 5;
    // The sign of the angle gives the direction: -90 for a clockwise arc, 90 for the other.
    m.angle = kind == mcMoveCwArc ? -90 : 90;
    return m;
}

// Two toolpaths with two tools, every kind of move, through a header as the saver fills it.
void WriteSmallJob(mcConfigPostProcessor& pp, const fs::path& folder)
{
    // The job's material is shared by the program, so it is defined anew for each post and must be
    // set before the header takes it over with SetJob.
    GetJobMaterialBlock().Define(true, 300, 200, 20, mcMaterialBlock::XYBottomLeft, gePoint2{0.0, 0.0},
                                 mcMaterialBlock::ZSurface);
    mcToolpathInfo header;
    header.SetJob(GetJobMaterialBlock());
    // The output lies in the scratch folder, so the next call of Fresh clears it away with the
    // definition.
    header.SetOutputName(utWidePath(folder / "job.out"));
    header.toolpathName = "Profile 1";
    mcToolpathPosData pos;
    pos.SetUnits(true);
    pos.m_safeZGap = 5;
    pos.m_homeZ = 20;
    header.position.Set(pos);
    header.tool.SetInMM(true);
    header.tool.SetRateUnits(1);
    header.tool.SetFeedRate(1000);
    header.tool.SetPlungeRate(300);
    header.tool.SetSpindleSpeed(18000);
    header.tool.SetToolNumber(1);
    header.tool.SetName("End Mill (6 mm)");
    // This list is shared too. Emptying it first keeps variables of an earlier run from reaching
    // this one.
    utParameterList& list = mcGetPostVariableList();
    list.RemoveAll();
    // Both tools and both toolpaths are named now, because the list is handed over in BeginOutput,
    // before the second toolpath begins.
    list.SetString(L"ppToolsUsed", L"1 = End Mill (6 mm)\r\n2 = V-Bit\r\n");
    list.SetString(L"ppToolpathsOutput", L"Profile 1\r\nV-Carve 1\r\n");
    if (!pp.BeginOutput(&header, true, &list))
        return;
    const mcOutputMove first[] = {Move(mcMoveRapid, 10, 10, 5), Move(mcMovePlunge, 10, 10, -1),
                                  Move(mcMoveFeed, 40, 10, -1), Arc(mcMoveCcwArc, 45, 15),
                                  Arc(mcMoveCwArc, 50, 10), Move(mcMoveFeed, 40, 10, -1),
                                  Move(mcMoveRetract, 40, 10, 5)};
    bool ok = true;
    // The flag is true only for the first move of a toolpath. The loop ends at the first move the
    // post refuses, and the job is then dropped without EndOutput.
    for (size_t i = 0; ok && i < std::size(first); ++i) ok = pp.OutputMove(first[i], i == 0);
    if (!ok)
        return;
    // The same header object is changed between the toolpaths. Tool number 1 becomes 2 and the
    // speed goes from 18000 to 24000, so the post has a tool change to write.
    header.toolpathName = "V-Carve 1";
    header.tool.SetToolNumber(2);
    header.tool.SetSpindleSpeed(24000);
    pp.BeginToolpath(&header);
    // Every third move is a rapid at z = 5 and the others feed at -0.5, which makes 14 rapids and
    // 26 feeds. Move 4, for one, feeds to (4, 8, -0.5).
    for (int i = 0; ok && i < 40; ++i)
        ok = pp.OutputMove(Move(i % 3 == 0 ? mcMoveRapid : mcMoveFeed, i, 2 * i, i % 3 == 0 ? 5 : -0.5), i == 0);
    if (ok)
        pp.EndOutput();
}

void PostDefinitionInput(const uint8_t* data, size_t size)
{
    // Static, so the folder's path is made once and the destructor runs at exit, not after each
    // input.
    static ScratchFolder scratch;
    utScopedMessageResponder boxes;
    const fs::path& folder = scratch.Fresh();
    // The stream is a temporary that ends with this statement, so the file is written out and
    // closed before the scan opens it.
    std::ofstream(folder / "dropped.pp", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The scanner is shared and lives on between inputs, so it must scan again each time to
    // replace the list from the previous definition.
    mcPostProcessorScanner& scanner = mcGetPostProcessorScanner();
    scanner.SetFolder(utWidePath(folder));
    scanner.Scan();
    std::vector<mcPostPInfo> posts;
    scanner.CopyPostList(posts);
    // A definition the scanner doesn't list leaves nothing to do here. One that is listed is
    // loaded again from its path and must still pass IsInvalid before the job is written.
    for (const mcPostPInfo& post : posts) {
        mcConfigPostProcessor pp(post.path);
        if (!pp.IsInvalid())
            WriteSmallJob(pp, folder);
    }
}
void PostDefinitionSeeds(std::vector<fzBytes>& seeds)
{
    // This seed has a section for each kind of move in the small job, and for the tool change and
    // new segment that its second toolpath brings.
    seeds.push_back(Text(
        "+ G-code with arcs and a tool change\n"
        "POST_NAME = \"Seed arcs (mm)\"\nFILE_EXTENSION = \"ngc\"\nUNITS = MM\n"
        "LINE_NUMBER_START = 10\nLINE_NUMBER_INCREMENT = 10\nLINE_NUMBER_MAXIMUM = 99990\n"
        "LINE_ENDING = \"[13][10]\"\nSUBSTITUTE = \"({)}\"\n"
        "VAR LINE_NUMBER = [N|A|N|1.0]\nVAR SPINDLE_SPEED = [S|A|S|1.0]\nVAR FEED_RATE = [F|C|F|1.1]\n"
        "VAR X_POSITION = [X|C|X|1.3]\nVAR Y_POSITION = [Y|C|Y|1.3]\nVAR Z_POSITION = [Z|C|Z|1.3]\n"
        "VAR ARC_CENTRE_I_INC_POSITION = [I|A|I|1.3]\nVAR ARC_CENTRE_J_INC_POSITION = [J|A|J|1.3]\n"
        "begin HEADER\n\"( [TP_FILENAME] [DATE] [TIME] )\"\n\"( Tools: [TOOLS_USED] )\"\n\"G21 G90\"\n\"T[T] M6\"\n\"[S] M3\"\n"
        "begin TOOLCHANGE\n\"M5\"\n\"T[T] M6\"\n\"[S] M3\"\n"
        "begin NEW_SEGMENT\n\"( [TOOLPATH_NAME] )\"\n"
        "begin INITIAL_RAPID_MOVE\n\"G0 [X] [Y] [Z]\"\n"
        "begin RAPID_MOVE\n\"G0 [X] [Y] [Z]\"\n"
        "begin FIRST_PLUNGE_MOVE\n\"G1 [X] [Y] [Z] [F]\"\n"
        "begin PLUNGE_MOVE\n\"G1 [X] [Y] [Z]\"\n"
        "begin FIRST_FEED_MOVE\n\"G1 [X] [Y] [Z] [F]\"\n"
        "begin FEED_MOVE\n\"G1 [X] [Y] [Z]\"\n"
        "begin FIRST_CW_ARC_MOVE\n\"G2 [X] [Y] [I] [J] [F]\"\n"
        "begin CW_ARC_MOVE\n\"G2 [X] [Y] [I] [J]\"\n"
        "begin FIRST_CCW_ARC_MOVE\n\"G3 [X] [Y] [I] [J] [F]\"\n"
        "begin CCW_ARC_MOVE\n\"G3 [X] [Y] [I] [J]\"\n"
        "begin RETRACT_MOVE\n\"G0 [Z]\"\n"
        "begin FOOTER\n\"M5\"\n\"M30\"\n"));
    // This one has no sections for arcs, plunges, retracts or tool changes, so the same job meets
    // a post that lacks them.
    seeds.push_back(Text(
        "POST_NAME = \"Seed split (mm)\"\nFILE_EXTENSION = \"tap\"\nUNITS = MM\n"
        "TAPE_SPLITTING = 12 2 \"%s-%03d.tap\" 1 YES\n"
        "SPINDLE_SPEED_RANGE = 0 1000 0 24000\n"
        "begin HEADER\n\"%\"\n\"[S]\"\n"
        "begin RAPID_MOVE\n\"G0X[X]Y[Y]Z[Z]\"\n"
        "begin FEED_MOVE\n\"G1X[X]Y[Y]Z[Z]\"\n"
        "begin FEED_RATE_CHANGE\n\"F[F]\"\n"
        "begin FOOTER\n\"M30\"\n\"%\"\n"));
}
FZ_TARGET(post_definition, PostDefinitionInput, PostDefinitionSeeds);

// The tool database dialog's list: every command on every entry of a read file, then the list
// stored and read back, which must give the same entries.
void ToolListInput(const uint8_t* data, size_t size)
{
    utScopedMessageResponder boxes;
    mcToolList read;
    mcToolDatabaseFile::LoadBytes(read, fzBytes(data, data + size), L"fuzz.tool_db");
    // The cut is made by count alone and may separate a group's start from its end, which the
    // commands then have to cope with.
    if (read.size() > 64)
        read.resize(64);  // the commands below are quadratic in the list's length
    mcToolListModel model(std::move(read));
    // Taken before the loop, because Copy and NewGroup make the list longer; without it the loop
    // would chase its own additions. The limit of 256 is tested only between passes, so one pass
    // may go a little beyond it.
    const size_t n = model.Size();
    for (size_t i = 0; i < n && model.Size() < 256; ++i) {
        model.Copy(i);
        model.NewGroup(model.At(i), L"New group");
        // The remainder keeps the target inside the list as it stands now: with i = 5 and 20
        // entries, 38 % 20 = 18.
        model.Drop(i, (i * 7 + 3) % model.Size(), i % 2 == 0);
        // Every third entry is moved up, the others down. At i = 0 this asks the first entry to
        // move above the top of the list.
        model.MoveBy(i, i % 3 == 0 ? -1 : 1);
        model.ParentGroup(i);
        model.InitialSelection(model.At(i), {mcToolEndMill, mcToolVBit});
    }
    // The size is read again on each pass because the list shrinks. If one entry goes at a time, a
    // list of 10 loses those at 0, 3 and 6 and ends with 7.
    for (size_t i = 0; i < model.Size(); i += 3) model.Remove(i);

    const fzBytes stored = mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(model.Entries()));
    mcToolList again;
    // The file must be read to its end and give the same number of entries; their contents are not
    // compared.
    if (mcToolDatabaseFile::LoadBytes(again, stored, L"fuzz.tool_db") != mcToolFileRead::Complete
        || again.size() != model.Size())
        std::abort();  // a database the program saves must read back whole
}
void ToolListSeeds(std::vector<fzBytes>& seeds)
{
    seeds.push_back(mcToolDatabaseFile::StoreBytes(mcToolDatabaseFile::View(mcMakeStarterTools())));
    // A database in which a later entry refers back to one whose kind was altered in the bytes, so
    // that the commands also start from a damaged file.
    seeds.push_back(fzToolDatabaseWithDroppedEntry());
}
FZ_TARGET(tool_list_commands, ToolListInput, ToolListSeeds);
}  // namespace
