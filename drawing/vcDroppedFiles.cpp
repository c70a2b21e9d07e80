/*
 * Sorts a drop by file extension and passes it to the matching import of a vcDropImporter.
 * vcMakeDropImporter picks the importer from two static factory slots, and vcDispatchDroppedFiles
 * then runs the drop through the name check, the kind check and the import. A refused drop ends
 * before the importer is touched, so it changes nothing and shows no message.
 */
#include "drawing/vcDroppedFiles.h"

#include <cwctype>

#include "util/utMessageBox.h"
#include "util/utStringTable.h"

namespace {
vcDropImporterFactory s_factory = nullptr;
vcDropImporterFactory s_hostFactory = nullptr;

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

// The file's name with its extension, without the folder.
std::wstring FileName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void ShowFailure(const std::wstring& path)
{
    std::wstring format;
    if (!utLoadFormatString(vcIdsDropImportFailed, "%ls", format) || format.empty())
        format = L"%ls could not be imported.";
    // The path goes in as it stands: a long one must not be cut by a fixed buffer.
    const size_t at = format.find(L"%ls");
    std::wstring text = format.substr(0, at) + path + format.substr(at + 3);
    for (size_t p = 0; (p = text.find(L"%%", p)) != std::wstring::npos; ++p)
        text.erase(p, 1);
    utMessageBox(text, MB_USERICON);
}
}  // namespace

vcDropKind vcDropFileKind(const std::wstring& path)
{
    // The folder is cut off first, so a dot in a folder name is not taken for an extension:
    // "a.b3m\notes" leaves "notes", which is none.
    const std::wstring name = FileName(path);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos)
        return vcDropKind::none;
    // The last dot counts and stays in the text compared: "part.v2.b3m" gives ".B3M".
    const std::wstring extension = Upper(name.substr(dot));
    if (extension == L".B3M")
        return vcDropKind::model;
    if (extension == L".TSK3D")
        return vcDropKind::design;
    if (extension == L".3DCLIP")
        return vcDropKind::clipart;
    return vcDropKind::none;
}

bool vcGetDroppedFileName(const std::vector<std::wstring>& files, std::wstring& name)
{
    // Cleared first, so a refused drop never leaves an earlier name behind.
    name.clear();
    if (files.size() != 1 || files[0].empty())
        return false;
    name = files[0];
    return true;
}

vcDropImporterFactory vcSetDropImporterFactory(vcDropImporterFactory factory)
{
    // The former factory goes back to the caller, who can install it again afterwards.
    const vcDropImporterFactory previous = s_factory;
    s_factory = factory;
    return previous;
}

void vcSetHostDropImporterFactory(vcDropImporterFactory factory)
{
    s_hostFactory = factory;
}

// The result can be null, so the caller tests it before vcDispatchDroppedFiles, which takes a
// reference.
std::unique_ptr<vcDropImporter> vcMakeDropImporter(vcDrawingHost& host)
{
    if (s_factory)
        return s_factory(host);
    return s_hostFactory ? s_hostFactory(host) : nullptr;
}

bool vcDispatchDroppedFiles(vcDropImporter& importer, const std::vector<std::wstring>& files,
                            const vcPixel& screenPoint)
{
    std::wstring path;
    if (!vcGetDroppedFileName(files, path))
        return false;
    const vcDropKind kind = vcDropFileKind(path);
    if (kind == vcDropKind::none)
        return false;
    // Runs only once the drop is accepted, but before the import, so a failed import still leaves
    // the selection cleared.
    importer.DeselectAll();
    bool ok = false;
    switch (kind) {
    case vcDropKind::model:
        ok = importer.ImportModelFile(path, screenPoint);
        break;
    case vcDropKind::design:
        ok = importer.ImportDesignFile(path, FileName(path), screenPoint);
        break;
    case vcDropKind::clipart:
        ok = importer.ImportClipartFile(path, FileName(path), screenPoint);
        break;
    case vcDropKind::none:
        break;
    }
    if (ok)
        importer.SetModified();
    else
        ShowFailure(path);
    return ok;
}
