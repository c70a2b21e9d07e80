/*
 * Walks a structured-storage design file in a fixed order and passes each part to a virtual hook.
 * Read runs Walk, turns its result or an exception into one kind and code, reports that and closes
 * the file. Scope objects carry the position in the file: ioB3dStorage enters a storage and leaves
 * it on destruction, and ioB3dStream does the same for a stream and its archive, so names are
 * looked up in whatever storage is current. The version data is read first and stays available to
 * the hooks until Close.
 */
#include "components/ioB3dFile.h"

#include <cstdio>

#include "components/ioB3dJobClasses.h"
#include "platform/CException.h"
#include "util/utClassData.h"
#include "util/utMessageBox.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"
#include "util/utStringTable.h"

namespace {
constexpr unsigned kFirstErrorString = 500;
constexpr unsigned kReportStyle = MB_USERICON;
}  // namespace

ioB3dStream::ioB3dStream(utSSFile& file, const wchar_t* name)
{
    // When the stream does not open, m_archive stays empty and IsOpen answers false; Archive and
    // ReadObject may be used only after that check.
    if (file.OpenStream(name, m_stream, CFile::modeRead))
        m_archive.emplace(&m_stream, CArchive::load);
}

// m_archive is declared after m_stream and is therefore destroyed first, while the stream it works
// on still exists.
ioB3dStream::~ioB3dStream()
{
    // Nothing was written: the archive and the stream only let go.
    if (m_archive)
        m_archive->Abort();
}

CObject* ioB3dStream::ReadObject(const CRuntimeClass* expected)
{
    // The class is null when no job classes are installed; the exception then ends the walk as a
    // content error.
    if (!expected)
        throw CArchiveException(CArchiveException::badClass, "no class to read the object as");
    bool created = false;
    CObject* obj = m_archive->ReadObject(expected, &created);
    // An object that was not created by this call is a reference to one read earlier, and
    // returning it would give one object two owners.
    if (!obj || !created)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("no ") + expected->m_lpszClassName + " of its own in the stream");
    return obj;
}

ioB3dStorage::ioB3dStorage(utSSFile& file, const wchar_t* name) : m_file(file), m_open(file.OpenStorage(name)) {}

ioB3dStorage::~ioB3dStorage()
{
    // CloseStorage takes no name, so nested storages must be left in the reverse order of entry.
    // Block scope sees to that, also when an exception unwinds the walk.
    if (m_open)
        m_file.CloseStorage();
}

ioB3dFile::ioB3dFile() = default;

ioB3dFile::~ioB3dFile() { Close(); }

void ioB3dFile::Close()
{
    m_file.Close();
    m_path.clear();
    m_versionData.reset();
}

// Exceptions of the three caught types all become content error 1. By the time a handler runs,
// unwinding has already closed the streams and storages Walk had open.
bool ioB3dFile::Read(const std::wstring& path, CObject* materialBlock)
{
    Close();
    m_path = path;
    Failure failure;
    try {
        failure = Walk(materialBlock);
    } catch (const PersistError&) {
        failure = {ErrorContent, 1};
    } catch (const CArchiveException&) {
        failure = {ErrorContent, 1};
    } catch (const CFileException&) {
        failure = {ErrorContent, 1};
    }
    // Reporting comes before Close because ReportError shows m_path, which Close clears.
    if (failure.kind != 0)
        ReportError(failure.kind, failure.code);
    Close();
    return failure.kind == 0;
}

ioB3dFile::Failure ioB3dFile::Walk(CObject* materialBlock)
{
    if (!m_file.Open(m_path, STGM_READ | STGM_SHARE_EXCLUSIVE))
        return {ErrorOpen, 100};

    {
        ioB3dStream version(m_file, L"Version");
        if (!version.IsOpen())
            return {ErrorMissing, 300};
        int32_t number = 0;
        // The number is read only to bring the archive to the list behind it; its value is not
        // checked.
        version.Archive() >> number;
        bool created = false;
        CObject* list = version.Archive().ReadObject(RUNTIME_CLASS(utParameterList), &created);
        // A list that is missing or not newly created leaves m_versionData null, which
        // CheckVersionData refuses with error 3, code 200.
        if (list && created)
            m_versionData.reset(static_cast<utParameterList*>(list));
        if (!CheckVersionData())
            return {ErrorVersionData, 200};
    }

    if (ioB3dStorage storage(m_file, L"MaterialData"); storage.IsOpen()) {
        // Without a block to fill the stream is not opened, so such a read needs no installed job
        // classes for the material.
        if (materialBlock) {
            if (ioB3dStream stream(m_file, L"MaterialBlock"); stream.IsOpen()) {
                const ioB3dJobClasses* classes = ioGetB3dJobClasses();
                int32_t number = 0;
                stream.Archive() >> number;
                std::unique_ptr<CObject> block(stream.ReadObject(classes ? classes->GetMaterialBlockClass() : nullptr));
                // classes cannot be null here: ReadObject would have thrown on the null class.
                classes->CopyMaterialBlock(*block, *materialBlock);
            }
        }
        if (!OnMaterialData(m_file))
            return {ErrorContent, 1700};
    }

    // An absent ModelData, ReliefData or TriangleModelData storage is skipped, but one that exists
    // must hold its info stream.
    if (ioB3dStorage model(m_file, L"ModelData"); model.IsOpen()) {
        if (ioB3dStorage relief(m_file, L"ReliefData"); relief.IsOpen()) {
            ioB3dStream info(m_file, L"ReliefInfo");
            if (!info.IsOpen())
                return {ErrorContent, 600};
            int32_t a = 0, b = 0;
            uint8_t flag = 0;
            info.Archive() >> a >> b >> flag;
            if (!OnReliefInfo(m_file, a, b, flag))
                return {ErrorMissing, 801};
        }
        if (ioB3dStorage triangles(m_file, L"TriangleModelData"); triangles.IsOpen()) {
            ioB3dStream info(m_file, L"TriangleModelInfo");
            if (!info.IsOpen())
                return {ErrorContent, 800};
            int32_t a = 0, b = 0;
            info.Archive() >> a >> b;
            if (!OnTriangleModelInfo(m_file, a, b))
                return {ErrorContent, 801};
        }
    }

    if (ioB3dStorage machining(m_file, L"MachiningData"); machining.IsOpen()) {
        int32_t version = 0, count = 0;
        bool present = false;
        {
            // The inner block closes the info stream before the hook opens streams of its own. If
            // there is no info stream, present stays false and the hook is skipped without an
            // error.
            ioB3dStream info(m_file, L"MachiningDataInfo");
            if ((present = info.IsOpen()))
                info.Archive() >> version >> count;
        }
        if (present && !OnMachiningDataInfo(m_file, version, count))
            return {ErrorContent, 1200};
    }

    if (ioB3dStorage rotary(m_file, L"RotaryMachiningData"); rotary.IsOpen()) {
        int32_t a = 0, b = 0;
        bool present = false;
        {
            ioB3dStream info(m_file, L"RotaryMachiningDataInfo");
            if ((present = info.IsOpen()))
                info.Archive() >> a >> b;
        }
        if (present && !OnRotaryMachiningDataInfo(m_file, a, b))
            return {ErrorContent, 1200};
    }

    if (ioB3dStorage classData(m_file, L"ClassData"); classData.IsOpen()) {
        if (ioB3dStream defaults(m_file, L"DefaultData"); defaults.IsOpen()) {
            int32_t number = 0;
            defaults.Archive() >> number;
            auto* data = static_cast<utClassData*>(defaults.ReadObject(RUNTIME_CLASS(utClassData)));
            // The hook takes ownership of data, whichever answer it gives, so nothing is deleted
            // here.
            if (!OnClassData(data))
                return {ErrorContent, 1410};
        }
    }

    {
        // The storage must exist, but the block leaves it again at once, so OnApplicationData
        // starts outside it. OnMaterialData, in contrast, runs inside its storage.
        ioB3dStorage application(m_file, L"ApplicationData");
        if (!application.IsOpen())
            return {ErrorContent, 1800};
    }
    if (!OnApplicationData(m_file))
        return {ErrorContent, 1900};
    return {};
}

bool ioB3dFile::CheckVersionData() const
{
    if (!m_versionData)
        return false;
    static const struct {
        const wchar_t* name;
        int type;
    } kEntries[] = {
        {L"ParametersVersion", utParamInt}, {L"ProgramName", utParamString},
        {L"ProgramVersion", utParamString}, {L"BuildDate", utParamString},
        {L"Author", utParamString},         {L"ProductId", utParamInt},
        {L"MajorVersion", utParamInt},      {L"MinorVersion", utParamInt},
    };
    // Name and type must both match; the values are not looked at.
    for (const auto& entry : kEntries)
        if (!m_versionData->HasParameter(entry.name, entry.type))
            return false;
    return true;
}

bool ioB3dFile::OnReliefInfo(utSSFile&, int32_t, int32_t, uint8_t) { return true; }
bool ioB3dFile::OnTriangleModelInfo(utSSFile&, int32_t, int32_t) { return true; }
bool ioB3dFile::OnMachiningDataInfo(utSSFile&, int32_t, int32_t) { return true; }
bool ioB3dFile::OnRotaryMachiningDataInfo(utSSFile&, int32_t, int32_t) { return true; }

bool ioB3dFile::OnClassData(utClassData* data)
{
    // An override that does not call this one must delete or keep the object itself.
    delete data;
    return true;
}

bool ioB3dFile::OnMaterialData(utSSFile&) { return true; }
bool ioB3dFile::OnApplicationData(utSSFile&) { return true; }

void ioB3dFile::ReportError(int kind, int code)
{
    utMessageBox(ioB3dErrorText(kind, code, m_path), kReportStyle);
}

std::wstring ioB3dErrorText(int kind, int code, const std::wstring& path)
{
    std::wstring text = L"Internal Error";
    // Kind 5 with code 1200 looks up string 505 and ends in "[1200]"; kinds such as 0 or 6 keep
    // "Internal Error".
    if (kind >= 1 && kind <= 5) {
        text = utGetString(kFirstErrorString + static_cast<unsigned>(kind));
        if (text.empty())
            text = utUnknownStringText;
    }
    // An int needs at most 11 characters, so with line break, brackets and terminator at most 16
    // of the 32 are used.
    wchar_t number[32];
    std::swprintf(number, 32, L"\r\n[%d]", code);
    return text + L"\r\n\r\n" + path + number;
}
