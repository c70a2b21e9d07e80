// The document's members for the sibling products' files: the readers live in bcdSiblingFiles.
#include "components/cmModelNode.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdImportUI.h"
#include "document/bcdSiblingFiles.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utStringTable.h"

std::wstring BramlexCadDoc::MakeImportedToolpathName(const std::wstring& path, const std::wstring& toolpathName) const
{
    // The name test goes in as a callback, so the helper can check names against this document's
    // toolpaths without knowing the toolpath manager.
    return bcdImportedToolpathName(
        path, toolpathName, [this](const std::wstring& name) { return GetToolpaths().IsToolpathNameUsed(name); });
}

bool BramlexCadDoc::ImportSiblingFile()
{
    std::wstring chosen;
    // A cancelled dialog and an empty path end the same way: false, before a reader is made.
    if (!GetImportUI().ChooseFileToOpen(utGetString(IdsSiblingFilter), L"qlt", chosen) || chosen.empty())
        return false;
    // A file picked in the dialog has no drop position, hence the null drop point.
    return ImportSiblingFile(chosen, nullptr);
}

bool BramlexCadDoc::ImportSiblingFile(const std::wstring& path, const vcPixel* dropPoint)
{
    // The reader is a temporary bound to this document and gone when the call returns, so no
    // reader state carries over from one import to the next.
    return bcdSiblingFiles(*this).Import(path, dropPoint);
}

bool BramlexCadDoc::ReadB3x_file(const std::wstring& path, const vcPixel* dropPoint)
{
    return bcdSiblingFiles(*this).ReadModelFile(path, dropPoint);
}

bool BramlexCadDoc::ImportDesignFile(const std::wstring& path)
{
    return bcdSiblingFiles(*this).ReadDesignFile(path);
}

bool BramlexCadDoc::ImportPhotoCarvingFile(const std::wstring& path)
{
    return bcdSiblingFiles(*this).ReadPhotoCarvingFile(path);
}
