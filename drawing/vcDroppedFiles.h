// Files dragged from the desktop onto the drawing view: component clipart (".3DCLIP"), single 3D
// model files (".B3M") and the sibling products' 3D designs (".TSK3D"), each handed to the
// document's import at the point where it was dropped. One file at a time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "drawing/vcCanvas.h"

class vcDrawingHost;

enum class vcDropKind { none, model, design, clipart };

// The kind of a file by its extension, compared in upper case; none for any other.
vcDropKind vcDropFileKind(const std::wstring& path);
inline bool vcIsAcceptedDropFile(const std::wstring& path)
{
    return vcDropFileKind(path) != vcDropKind::none;
}
// The one file of a drop; false for a drop of several files, of none, or of an empty name.
bool vcGetDroppedFileName(const std::vector<std::wstring>& files, std::wstring& name);

// What a drop asks of the document. Points are client pixels of the view, where the file was let
// go.
class vcDropImporter {
public:
    virtual ~vcDropImporter() = default;
    virtual void DeselectAll() = 0;
    // ".B3M": the model's toolpaths and relief outline.
    virtual bool ImportModelFile(const std::wstring& path, const vcPixel& screenPoint) = 0;
    // ".TSK3D": the design's composite model as a component named name.
    virtual bool ImportDesignFile(const std::wstring& path, const std::wstring& name, const vcPixel& screenPoint) = 0;
    // ".3DCLIP": the clipart as a component named name, selected.
    virtual bool ImportClipartFile(const std::wstring& path, const std::wstring& name, const vcPixel& screenPoint) = 0;
    virtual void SetModified() = 0;
};

// The document's side for the host under the view: the imports of the host's own factory (the
// document installs it) unless a factory is installed in their place (the tests script it); none
// without either.
using vcDropImporterFactory = std::unique_ptr<vcDropImporter> (*)(vcDrawingHost& host);
vcDropImporterFactory vcSetDropImporterFactory(vcDropImporterFactory factory);
void vcSetHostDropImporterFactory(vcDropImporterFactory factory);
std::unique_ptr<vcDropImporter> vcMakeDropImporter(vcDrawingHost& host);

// Text 564 about a file whose import failed.
constexpr unsigned vcIdsDropImportFailed = 564;

// Imports the one accepted file of a drop: the selection is cleared, the file imported; success
// marks the document modified, a failure shows 564 with the path and leaves it as it was. False
// for a refused drop or a failed import.
bool vcDispatchDroppedFiles(vcDropImporter& importer, const std::vector<std::wstring>& files,
                            const vcPixel& screenPoint);
