// The project file: which storages and streams a job is saved into, in which order, how each is
// framed, how a save replaces the old file, how every failure is reported, and how a file is read
// back into the document and the program's job objects.
#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <functional>

#include "components/cmActiveComponentNode.h"
#include "util/utFileKind.h"
#include "components/BramlexModelManager.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/CSimulationFormLink.h"
#include "document/bcdJobPosition.h"
#include "document/BramlexDocShell.h"
#include "document/BramlexVersionInfo.h"
#include "document/bcdLoadedJob.h"
#include "document/bcdPreviewImage.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcSnapGrid.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/HeapReserve.h"
#include "platform/COleStreamFile.h"
#include "util/controls/uiFileLoadSaveProgress.h"
#include "util/utFilePaths.h"
#include "util/utLongWork.h"
#include "util/utMessageBox.h"
#include "util/utSSFile.h"
#include "util/utStringTable.h"
#include "util/utSystemError.h"
#include "util/controls/utCommandIds.h"

namespace {
BramlexCadDoc::StreamWriteHook g_writeHook;
BramlexCadDoc::StreamWriteHook g_readHook;

constexpr unsigned kMessageStyle = MB_USERICON;
constexpr unsigned kCreateStream = CFile::modeReadWrite | CFile::modeCreate;
constexpr unsigned kStorageMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;
constexpr unsigned kOpenMode = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr int32_t kObjectDataVersion = 2;
// Only an absent storage or stream passed this code is accepted without a report.
constexpr int kAccepted = 0;

std::wstring Text(unsigned id, const wchar_t* fallback)
{
    std::wstring text;
    return utLoadString(id, text) && !text.empty() ? text : fallback;
}

// The text of a format string with one %ls, or the fallback when the bundle's text lacks it.
std::wstring FormatOne(unsigned id, const wchar_t* fallback, const std::wstring& argument)
{
    std::wstring format;
    if (!utLoadFormatString(id, "%ls", format) || format.empty())
        format = fallback;
    const size_t at = format.find(L"%ls");
    if (at != std::wstring::npos)
        format.replace(at, 3, argument);
    return format;
}

void SaveError(const std::wstring& path, int code, int systemError = 0)
{
    BramlexCadDoc::ReportFileError(nullptr, path, BramlexCadDoc::IdsSaveFailed, code, systemError);
}

void LoadError(const BramlexVersionInfo& record, const std::wstring& path, int code)
{
    BramlexCadDoc::ReportFileError(&record, path, BramlexCadDoc::IdsLoadFailed, code);
}

// One archive written into a new stream of the current storage.
bool WriteArchiveStream(utSSFile& file, const wchar_t* name, const std::wstring& path, int createCode, int writeCode,
                        const std::function<void(CArchive&)>& serialise)
{
    if (uiFileLoadSaveProgress::IsGlobalCancelled())
        return false;
    COleStreamFile stream;
    if (!file.CreateStream(name, stream, kCreateStream)) {
        SaveError(path, createCode);
        return false;
    }
    try {
        if (g_writeHook)
            g_writeHook(name);
        CArchive ar(&stream, CArchive::store);
        serialise(ar);
        // The archive writes straight into the stream, which hands its bytes over to the file when
        // it closes; closing the archive first would hand them over once more as a copy.
        stream.Close();
    } catch (const std::exception&) {
        // What the serialiser throws (its own text, an archive or file error, no memory) fails
        // the stream; the half-written file is abandoned by the caller. Cancel says nothing.
        if (!uiFileLoadSaveProgress::IsGlobalCancelled())
            SaveError(path, writeCode);
        return false;
    }
    return true;
}

// One archive read from a stream of the current storage. An absent stream is accepted when
// absentCode is kAccepted (found, when given, then says so).
bool ReadArchiveStream(utSSFile& file, const wchar_t* name, const std::wstring& path, const BramlexVersionInfo& record,
                       int absentCode, int readCode, const std::function<void(CArchive&)>& serialise,
                       bool* found = nullptr)
{
    if (uiFileLoadSaveProgress::IsGlobalCancelled())
        return false;
    COleStreamFile stream;
    if (found)
        *found = false;
    if (!file.OpenStream(name, stream, CFile::modeRead)) {
        if (absentCode == kAccepted)
            return true;
        LoadError(record, path, absentCode);
        return false;
    }
    try {
        CArchive ar(&stream, CArchive::load);
        serialise(ar);
        if (g_readHook)
            g_readHook(name);
    } catch (const std::exception&) {
        if (!uiFileLoadSaveProgress::IsGlobalCancelled())
            LoadError(record, path, readCode);
        return false;
    }
    if (found)
        *found = true;
    return true;
}

// Enters a storage of the root for reading; false when it is absent.
bool EnterStorage(utSSFile& file, const wchar_t* name)
{
    return file.OpenStorage(name, kOpenMode);
}

bool HasExtension(const std::wstring& path, std::initializer_list<const wchar_t*> extensions)
{
    std::wstring ext = utWidePath(utFsPath(path).extension());
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
    return std::any_of(extensions.begin(), extensions.end(), [&](const wchar_t* e) { return ext == e; });
}

// The job's units follow a block read from a file while the rest of the file is read (toolpaths
// and position data convert into them), and go back when the read fails.
class ScopedJobUnits {
public:
    ScopedJobUnits() : m_metric(GetJobMaterialBlock().IsMetric()) {}
    ~ScopedJobUnits()
    {
        if (m_active)
            GetJobMaterialBlock().SetMetric(m_metric);
    }
    ScopedJobUnits(const ScopedJobUnits&) = delete;
    ScopedJobUnits& operator=(const ScopedJobUnits&) = delete;
    void Keep() { m_active = false; }

private:
    bool m_metric;
    bool m_active = true;
};

// The heap a job file of this size is expected to take once read: its objects take one and a half
// to two times their stored bytes (a pocket's regions 1.6, a profile of circles 1.3).
std::size_t ExpectedHeapBytes(const std::wstring& path)
{
    constexpr std::size_t kHeapPerFileByte = 2;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(std::filesystem::path(utNativePath(path)), ec);
    return ec ? 0 : static_cast<std::size_t>(bytes) * kHeapPerFileByte;
}

// The wait cursor for as long as the object lives.
class WaitCursor {
public:
    WaitCursor() { BramlexCadDoc::GetShell().SetWaitCursor(true); }
    ~WaitCursor() { BramlexCadDoc::GetShell().SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The snap grid's values are program-wide and a grid read from a file sets them at once; a failed
// load puts them back.
class ScopedGridValues {
public:
    ScopedGridValues()
        : m_visible(vcSnapGrid::IsVisible()), m_snap(vcSnapGrid::IsSnapEnabled()), m_spacing(vcSnapGrid::GetSpacing())
    {
    }
    ~ScopedGridValues()
    {
        if (!m_active)
            return;
        vcSnapGrid::SetVisible(m_visible);
        vcSnapGrid::SetSnapEnabled(m_snap);
        vcSnapGrid::SetSpacing(m_spacing);
    }
    ScopedGridValues(const ScopedGridValues&) = delete;
    ScopedGridValues& operator=(const ScopedGridValues&) = delete;
    void Keep() { m_active = false; }

private:
    bool m_visible;
    bool m_snap;
    double m_spacing;
    bool m_active = true;
};
}  // namespace

void BramlexCadDoc::SetStreamReadHook(StreamWriteHook hook)
{
    g_readHook = std::move(hook);
}

void BramlexCadDoc::SetStreamWriteHook(StreamWriteHook hook)
{
    g_writeHook = std::move(hook);
}

// ---------------------------------------------------------------------------------------------
// Error message

std::wstring BramlexCadDoc::FormatFileError(const BramlexVersionInfo* record, const std::wstring& file, unsigned stringId,
                                            int code, int systemError)
{
    std::wstring text = Text(stringId, stringId == IdsSaveFailed ? L"The job could not be saved." : L"The job could not be opened.");
    text += L"\r\n" + file;
    if (systemError != 0)
        text += L"\r\n" + utGetSystemErrorText(systemError);
    text += L"\r\nCode " + std::to_wstring(code);
    if (!record || record->programVersion.empty())
        return text;
    text += L"\r\n\r\n";
    if (record->IsNewerProgram()) {
        const std::wstring writer = record->secondVersion.empty() ? record->programVersion
                                                                  : record->programTitle + L" " + record->secondVersion;
        text += Text(IdsNewerFile, L"The file was written by a newer version of the program.");
        text += L"\r\n\r\n";
        text += FormatOne(IdsNewerFileFormat, L"It was written by %ls.", writer);
        text += L"\r\n";
    }
    return text;
}

void BramlexCadDoc::ReportFileError(const BramlexVersionInfo* record, const std::wstring& file, unsigned stringId, int code,
                                    int systemError)
{
    utMessageBox(FormatFileError(record, file, stringId, code, systemError), kMessageStyle);
}

// ---------------------------------------------------------------------------------------------
// Save

bool BramlexCadDoc::SaveProjectFile(const std::wstring& target)
{
    if (IsAppWorking()) {
        utMessageBoxId(IdsBusy, kMessageStyle);
        return false;
    }
    // A component open for editing lives outside the tree and is never stored: the job waits.
    if (cmActiveComponentNode::GetLiveCount() > 0)
        return false;
    WaitCursor wait;
    uiFileLoadSaveProgress progress(target, this);
    // The file is written beside the target as each stream is made and renamed over it when it is
    // closed, so until then the old file is untouched; a failed step abandons the new one.
    utSSFile file;
    if (!file.CreateWriteThrough(target, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE)) {
        SaveError(target, 1, file.GetLastError());
        return false;
    }
    UUID nil;
    utCreateNilUuid(nil);
    if (!WriteVersionInfo(file, target)) {
        file.Abandon();
        return false;
    }
    WritePreviewImage(file, target, &progress);
    if (!WriteVectorData(file, target, &progress) || !WriteModelObjects(file, target, nil, &progress) ||
        !WriteToolpaths(file, target, &progress)) {
        file.Abandon();
        return false;
    }
    // Cancel counts until the new file replaces the old one: the last look is taken once the new
    // file is whole on the disk, right before the rename, and sees a press that came while a
    // stream without steps was written or while the file was closed (still waiting among the
    // events). A cancelled save leaves the old file and says nothing. While the disk catches up
    // (a second or more for a big job) the bar keeps moving.
    if (!file.Close([&] { return !progress.TakeCancel(); }, [&] { progress.Update(); })) {
        if (!progress.IsCancelled())
            SaveError(target, 1, file.GetLastError());
        return false;
    }
    SetPathName(target);
    UpdateTitleFromPath();
    SetModifiedFlag(false);
    return true;
}

bool BramlexCadDoc::SaveFile()
{
    if (HasExtension(m_path, {L".tsk"}))
        return SaveProjectFile(m_path);
    return SaveFileAs();
}

bool BramlexCadDoc::SaveFileAs()
{
    std::wstring proposed = m_title;
    if (!m_path.empty())
        proposed = utWidePath(utFsPath(m_path).replace_extension(".tsk"));
    const std::wstring filter = Text(IdsSaveFilter, L"Jobs (*.tsk)|*.tsk|All files (*)|*");
    std::wstring chosen;
    if (!GetShell().AskSaveFileName(proposed, filter, L"tsk", chosen) || chosen.empty())
        return false;
    return SaveProjectFile(chosen);
}

bool BramlexCadDoc::WriteVersionInfo(utSSFile& file, const std::wstring& path)
{
    if (!file.CreateStorage(L"VersionData", true, kStorageMode)) {
        SaveError(path, 2000);
        return false;
    }
    BramlexVersionInfo record = BramlexVersionInfo::ThisProgram(GetApplicationTitle());
    const bool ok = WriteArchiveStream(file, L"Version", path, 2002, 2003,
                                       [&](CArchive& ar) { SerializeVersionInfo(ar, record); });
    file.CloseStorage();
    return ok;
}

bool BramlexCadDoc::WritePreviewImage(utSSFile& file, const std::wstring& path, uiFileLoadSaveProgress* progress)
{
    static bool s_warnedImage = false;
    if (!GetView())
        return false;
    std::vector<uint8_t> gif;
    bcdPreviewResult made;
    {
        // The picture of a large drawing takes a second or more: the bar moves and the window
        // answers meanwhile. A Cancel is taken at the next stream.
        const utLongWorkScope answering([progress] {
            if (progress)
                progress->Update();
        });
        made = bcdCreatePreviewGif(*this, *GetView(), 512, gif);
    }
    switch (made) {
    case bcdPreviewResult::ok:
        break;
    case bcdPreviewResult::noBitmap:
        utMessageBox(L"Failed to create preview bitmap for file", MB_OK);
        return false;
    case bcdPreviewResult::noImage:
        if (!s_warnedImage) {
            s_warnedImage = true;
            utMessageBox(L"WARNING: Failed to create preview image for file", MB_OK);
        }
        return false;
    case bcdPreviewResult::noBuffer:
        utMessageBox(L"WARNING: Failed to create preview image memory buffer", MB_OK);
        return false;
    }
    if (!file.CreateStorage(L"PreviewData", true, kStorageMode)) {
        SaveError(path, 66000);
        return false;
    }
    bool ok = true;
    // The picture goes in raw, without an archive, for file browsers to show.
    COleStreamFile stream;
    if (!file.CreateStream(L"Preview2D_GIF", stream, kCreateStream)) {
        SaveError(path, 66002);
        ok = false;
    } else {
        try {
            if (g_writeHook)
                g_writeHook(L"Preview2D_GIF");
            stream.Write(gif.data(), gif.size());
            stream.Close();
        } catch (const std::exception&) {
            SaveError(path, 66003);
            ok = false;
        }
    }
    file.CloseStorage();
    return ok;
}

bool BramlexCadDoc::WriteVectorData(utSSFile& file, const std::wstring& path, uiFileLoadSaveProgress* progress)
{
    if (progress)
        progress->ShowVectorDataText();
    if (!file.CreateStorage(L"VectorData", true, kStorageMode)) {
        SaveError(path, 2);
        return false;
    }
    auto step = [&] {
        if (progress)
            progress->Update();
    };
    bool ok = WriteArchiveStream(file, L"MaterialSize", path, 202, 203,
                                 [](CArchive& ar) { GetJobMaterialBlock().Serialize(ar); });
    if (ok) {
        step();
        ok = WriteArchiveStream(file, L"DocumentData", path, 101, 102, [this](CArchive& ar) {
            int32_t version = 0;
            DoSerialize(ar, version);
        });
    }
    if (ok) {
        step();
        ok = WriteArchiveStream(file, L"2dDataV2", path, 3, 103, [this](CArchive& ar) { SerializeCadData(ar); });
    }
    if (ok)
        step();
    file.CloseStorage();
    return ok;
}

bool BramlexCadDoc::WriteModelObjects(utSSFile& file, const std::wstring& path, const UUID& guid,
                                      uiFileLoadSaveProgress* progress)
{
    if (progress)
        progress->ShowModelText();
    if (!file.CreateStorage(L"ModelObjects", true, kStorageMode)) {
        SaveError(path, 7);
        return false;
    }
    const bool ok = WriteArchiveStream(file, L"ObjectData", path, 108, 109, [&](CArchive& ar) {
        uint8_t bytes[16];
        utUuidToBytes(guid, bytes);
        ar << kObjectDataVersion;
        ar.WriteObject(m_manager.get());
        ar.Write(bytes, 16);
    });
    file.CloseStorage();
    return ok;
}

bool BramlexCadDoc::WriteToolpaths(utSSFile& file, const std::wstring& path, uiFileLoadSaveProgress* progress)
{
    if (progress)
        progress->ShowToolpathText();
    if (!file.CreateStorage(L"Toolpaths", true, kStorageMode)) {
        SaveError(path, 7);
        return false;
    }
    const bool ok =
        WriteArchiveStream(file, L"ToolpathData", path, 8, 9, [this](CArchive& ar) { GetToolpaths().Serialize(ar); }) &&
        WriteArchiveStream(file, L"ToolpathPosData", path, 10, 11, [this](CArchive& ar) { bcdJobPosition::Serialize(ar, m_job.PositionData()); }) &&
        WriteArchiveStream(file, L"Simulation", path, 12, 13, [](CArchive& ar) {
            CSimulationFormLink& link = CSimulationFormLink::Get();
            link.Serialize(ar, link.Settings());
        });
    file.CloseStorage();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Load

namespace {
// A job read whole ahead of opening it (while the old job was still open), with the program-wide
// values the read set and then gave back.
struct PreloadedJob {
    std::wstring path;
    std::unique_ptr<bcdLoadedJob> job;
    bool gridVisible = false;
    bool gridSnap = false;
    double gridSpacing = 0;
};
std::unique_ptr<PreloadedJob> g_preloaded;
}  // namespace

void BramlexCadDoc::ForgetPreloadedJob()
{
    g_preloaded.reset();
}

bool BramlexCadDoc::PreloadProjectFile(const std::wstring& path)
{
    ForgetPreloadedJob();
    if (!utSSFile::IsStorageFile(path))
        return true;
    auto preloaded = std::make_unique<PreloadedJob>();
    preloaded->path = path;
    preloaded->job = std::make_unique<bcdLoadedJob>();
    BramlexVersionInfo record;
    {
        ScopedJobUnits units;
        ScopedGridValues grid;
        WaitCursor wait;
        uiFileLoadSaveProgress progress(path, this, true);
        // The last look at Cancel once the whole file is read: from here the job is opened, and
        // a Cancel left on the bar would take a click that stops nothing.
        if (!ReadProjectFile(path, record, *preloaded->job, false) || progress.TakeCancel())
            return false;
        preloaded->gridVisible = vcSnapGrid::IsVisible();
        preloaded->gridSnap = vcSnapGrid::IsSnapEnabled();
        preloaded->gridSpacing = vcSnapGrid::GetSpacing();
    }
    g_preloaded = std::move(preloaded);
    return true;
}

bool BramlexCadDoc::LoadProjectFile(const std::wstring& path)
{
    // Read whole before anything is put in place.
    std::unique_ptr<bcdLoadedJob> job;
    ScopedJobUnits units;
    ScopedGridValues grid;
    if (g_preloaded && g_preloaded->path == path) {
        const std::unique_ptr<PreloadedJob> preloaded = std::move(g_preloaded);
        job = std::move(preloaded->job);
        vcSnapGrid::SetVisible(preloaded->gridVisible);
        vcSnapGrid::SetSnapEnabled(preloaded->gridSnap);
        vcSnapGrid::SetSpacing(preloaded->gridSpacing);
    } else {
        ForgetPreloadedJob();
        job = std::make_unique<bcdLoadedJob>();
        BramlexVersionInfo record;
        WaitCursor wait;
        uiFileLoadSaveProgress progress(path, this, true);
        if (!ReadProjectFile(path, record, *job, false) || progress.TakeCancel())
            return false;
    }
    InstallLoadedJob(*job);
    units.Keep();
    grid.Keep();

    if (GetToolpaths().GetCount() > 0 && IsMaterialDefined())
        SimulateToolpath();
    auto& shell = GetShell();
    shell.PostCommand(cmd::View3d);
    m_undo.Clear();
    shell.PostCommand(cmd::UpdateTitle);
    shell.PostCommand(cmd::View2d);
    SetModifiedFlag(false);
    return true;
}

bool BramlexCadDoc::RefuseWrongFileKind(const std::wstring& path, bool opening)
{
    const utFileKind kind = utSniffFileKind(path);
    if (kind == utFileKind::Missing || (opening && kind == utFileKind::Compound))
        return false;
    const wchar_t* fallback = nullptr;
    unsigned id = 0;
    if (HasExtension(path, {L".tsk"}) && kind != utFileKind::Compound) {
        id = IdsNotAJobFile;
        fallback = L"%ls is not a job file: it is %ls. It was not opened.";
    } else if (opening && HasExtension(path, {L".eps", L".ai", L".pdf"})) {
        return false;  // the PostScript reader decides
    } else if (kind != utFileKind::Dxf && kind != utFileKind::Text) {
        // What is left is read as a DXF. A text that is no DXF is left to the reader, which says
        // where it goes wrong.
        id = IdsNotADxfFile;
        fallback = L"%ls is not a DXF file: it is %ls. It was not read.";
    } else {
        return false;
    }
    std::wstring text;
    if (!utLoadFormatString(id, "%ls%ls", text) || text.empty())
        text = fallback;
    for (const std::wstring& part : {path, utDescribeFileKind(path)})
        if (const size_t at = text.find(L"%ls"); at != std::wstring::npos)
            text.replace(at, 3, part);
    utMessageBox(text, kMessageStyle);
    return true;
}

bool BramlexCadDoc::OpenProjectHeader(utSSFile& file, const std::wstring& path, BramlexVersionInfo& record)
{
    if (!file.Open(path, kOpenMode)) {
        LoadError(record, path, 1);
        return false;
    }
    if (!ReadVersionInfo(file, path, record))
        return false;
    if (record.programTitle.find(L"Morlen") != std::wstring::npos) {
        utMessageBoxId(IdsSiblingProductFile, kMessageStyle);
        return false;
    }
    return true;
}

bool BramlexCadDoc::ProbeProjectFile(const std::wstring& path)
{
    if (RefuseWrongFileKind(path, true))
        return false;
    if (!utSSFile::IsStorageFile(path))
        return true;
    // Only what decides whether the file is a job this program reads: the compound file, its
    // version record and its drawing storage. The load itself reads the rest.
    utSSFile file;
    BramlexVersionInfo record;
    if (!OpenProjectHeader(file, path, record))
        return false;
    if (!EnterStorage(file, L"VectorData")) {
        LoadError(record, path, 2);
        return false;
    }
    file.CloseStorage();
    return true;
}

bool BramlexCadDoc::ReadProjectFile(const std::wstring& path, BramlexVersionInfo& record, bcdLoadedJob& job, bool probing)
{
    UUID guid;
    utCreateNilUuid(guid);
    utSSFile file;
    // A file without a material stream leaves the job without extents.
    job.material = GetJobMaterialBlock();
    job.material.ClearBox();
    job.probing = probing;
    if (!OpenProjectHeader(file, path, record))
        return false;
    // The job's objects come out of room made for them at once, on huge pages: most of a large
    // job's reading time would otherwise be the first touch of every fresh 4 KB page of them.
    HeapReserve room(HeapReserve::Bounded(ExpectedHeapBytes(path)));
    room.PrepareAhead();
    return ReadVectorData(file, 1, path, record, job) && ReadToolpaths(file, path, record, job) &&
           ReadModelObjects(file, path, record, job, guid);
}

void BramlexCadDoc::InstallLoadedJob(bcdLoadedJob& job)
{
    m_selection.Clear();
    GetJobMaterialBlock() = job.material;
    // The old toolpaths go first: their previews leave the old drawing, not the new one.
    GetToolpaths().TakeContents(job.toolpaths);
    if (job.hasPosData)
        m_job.PositionData() = job.posData;
    if (job.hasSimulation) {
        // The job's settings become the user's defaults.
        CSimulationFormLink& link = CSimulationFormLink::Get();
        link.Settings() = job.simulation;
        if (!(job.simulation == job.storedSimulation))
            link.SaveSettings(link.Settings());
    }
    if (job.hasDocumentData) {
        m_parameters = job.parameters.GetParameterList();
        if (job.guides)
            m_guides = std::move(job.guides);
        if (job.snapGrid)
            m_snapGrid = std::move(job.snapGrid);
    }
    if (job.hasLayers) {
        m_layers.TakeContents(job.layers);
        m_layers.EnsureActiveLayer();
    }
    InstallModelManager(std::move(job.manager));
    RedrawView(true);
}

bool BramlexCadDoc::ReadVersionInfo(utSSFile& file, const std::wstring& path, BramlexVersionInfo& record)
{
    if (!EnterStorage(file, L"VersionData"))
        return true;
    const bool ok = ReadArchiveStream(file, L"Version", path, record, 2002, 2003,
                                      [&](CArchive& ar) { SerializeVersionInfo(ar, record); });
    file.CloseStorage();
    return ok;
}

bool BramlexCadDoc::ReadVectorData(utSSFile& file, int32_t initialVersion, const std::wstring& path,
                                   const BramlexVersionInfo& record, bcdLoadedJob& job)
{
    if (!EnterStorage(file, L"VectorData")) {
        LoadError(record, path, 2);
        return false;
    }
    bool ok = ReadArchiveStream(file, L"MaterialSize", path, record, kAccepted, 203,
                                [&](CArchive& ar) { job.material.Serialize(ar); }, &job.hasMaterial);
    // What follows converts into the units of the job being read.
    if (ok && job.hasMaterial)
        GetJobMaterialBlock().SetMetric(job.material.IsMetric());
    job.documentVersion = initialVersion;
    if (ok)
        ok = ReadArchiveStream(file, L"DocumentData", path, record, kAccepted, 102,
                               [&](CArchive& ar) { DoSerialize(ar, job); }, &job.hasDocumentData);
    if (ok && job.documentVersion <= 1) {
        // An older product's drawing, which this program cannot read; the rest of the job can be.
        if (!job.probing)
            utMessageBox(OldProductText, MB_OK);
    } else if (ok) {
        ok = ReadArchiveStream(file, L"2dDataV2", path, record, 3, 103,
                               [&](CArchive& ar) { SerializeCadData(ar, job.layers); }, &job.hasLayers);
    }
    file.CloseStorage();
    return ok;
}

bool BramlexCadDoc::ReadToolpaths(utSSFile& file, const std::wstring& path, const BramlexVersionInfo& record,
                                  bcdLoadedJob& job)
{
    if (!EnterStorage(file, L"Toolpaths"))
        return true;
    // The stream sets every simulation setting but these two, which stay the user's.
    CSimulationFormLink& link = CSimulationFormLink::Get();
    job.simulation = link.Settings();
    link.LoadSettings(job.simulation);
    job.storedSimulation = job.simulation;
    const bool drawTool = job.simulation.drawTool;
    const bool animate = job.simulation.animateSimulation;
    const bool ok =
        ReadArchiveStream(file, L"ToolpathData", path, record, 9, 10,
                          [&](CArchive& ar) { job.toolpaths.Serialize(ar); }) &&
        ReadArchiveStream(file, L"ToolpathPosData", path, record, 11, 12,
                          [&](CArchive& ar) { bcdJobPosition::Serialize(ar, job.posData); }, &job.hasPosData) &&
        ReadArchiveStream(file, L"Simulation", path, record, 13, 14,
                          [&](CArchive& ar) { link.Serialize(ar, job.simulation); }, &job.hasSimulation);
    job.simulation.drawTool = drawTool;
    job.simulation.animateSimulation = animate;
    file.CloseStorage();
    return ok;
}

bool BramlexCadDoc::ReadModelObjects(utSSFile& file, const std::wstring& path, const BramlexVersionInfo& record,
                                     bcdLoadedJob& job, UUID& guid)
{
    if (!EnterStorage(file, L"ModelObjects"))
        return true;
    const bool ok = ReadArchiveStream(file, L"ObjectData", path, record, 501, 502, [&](CArchive& ar) {
        int32_t version = 0;
        ar >> version;
        if (version > kObjectDataVersion)
            throw PersistError(L"BramlexCadDoc::Read model objects - wrong version");
        // Read by its expected class: anything else stored there fails the stream before it is
        // made. A file that stored none (the null object) opens with an empty model.
        job.manager.reset(static_cast<BramlexModelManager*>(ar.ReadObject(RUNTIME_CLASS(BramlexModelManager))));
        if (version >= 2) {
            uint8_t bytes[16];
            ar.ReadExact(bytes, 16);
            utUuidFromBytes(guid, bytes);
        }
    });
    file.CloseStorage();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Open

bool BramlexCadDoc::OnOpenDocument(const std::wstring& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(utNativePath(path)), ec)) {
        utMessageBox(FormatOne(IdsFileNotFound, L"The file %ls does not exist.", path), kMessageStyle);
        return false;
    }
    geBox2 imported;
    if (RefuseWrongFileKind(path, true))
        return false;
    if (!utSSFile::IsStorageFile(path)) {
        const bool ok = HasExtension(path, {L".eps", L".ai", L".pdf"}) ? ImportPostScriptFile(path, imported)
                                                                         : ImportVectorFile(path, imported);
        if (!ok)
            return false;
        m_imported = true;
    } else if (!LoadProjectFile(path)) {
        return false;
    }
    SetPathName(path);
    UpdateTitleFromPath();
    auto& shell = GetShell();
    shell.CloseFormAndSwitchPanes(false);
    shell.CloseFormAndRefresh(true);
    mcMaterialBlock& block = GetJobMaterialBlock();
    if (!IsMaterialDefined()) {
        if (imported.IsEmpty())
            return false;
        const bool metric = block.IsMetric();
        const double width = imported.GetWidth(), height = imported.GetHeight();
        const gePoint2 corner(imported.minX, imported.minY);
        if (!block.Define(metric, width, height, metric ? 25.0 : 1.0, mcMaterialBlock::XYBottomLeft, corner,
                          block.GetZOriginMode()))
            return false;
        CloseDrawingForm();
        shell.ShowJobSetupForm(*this, m_imported, IdsJobSetupCaption);
    }
    shell.PostCommand(cmd::RestoreWindowLayout);
    UpdateSheetLayout();
    shell.PostCommand(cmd::ZoomToExtents);
    return true;
}
