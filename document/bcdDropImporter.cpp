/*
 * Adapts the drawing's drop interface to the document, so that code handling a drop needs to know
 * only vcDropImporter. Each override forwards to one call on the document, and the two functions
 * at the end build the adapter from a document or from a host.
 */
#include "document/bcdDropImporter.h"

#include "document/BramlexCadDoc.h"

namespace {
class DocumentDropImporter : public vcDropImporter {
public:
    explicit DocumentDropImporter(BramlexCadDoc& document) : m_document(document) {}
    void DeselectAll() override { m_document.DeselectAll(); }
    bool ImportModelFile(const std::wstring& path, const vcPixel& point) override
    {
        return m_document.ReadB3x_file(path, &point);
    }
    // A sibling product's 3D design has a project's layout: its model comes in as a component.
    bool ImportDesignFile(const std::wstring& path, const std::wstring& name, const vcPixel& point) override
    {
        return m_document.ImportProjectAsComponent(path, name, &point, true);
    }
    bool ImportClipartFile(const std::wstring& path, const std::wstring& name, const vcPixel& point) override
    {
        return m_document.ImportComponentFile(path, name, 0, &point, true);
    }
    void SetModified() override { m_document.SetModifiedFlag(true); }

private:
    // Held by reference, so the document must outlive the importer.
    BramlexCadDoc& m_document;
};
}  // namespace

std::unique_ptr<vcDropImporter> bcdMakeDropImporter(BramlexCadDoc& document)
{
    return std::make_unique<DocumentDropImporter>(document);
}

std::unique_ptr<vcDropImporter> bcdMakeHostDropImporter(vcDrawingHost& host)
{
    // Casting the pointer gives null for another kind of host, where casting the reference would
    // throw.
    auto* document = dynamic_cast<BramlexCadDoc*>(&host);
    return document ? bcdMakeDropImporter(*document) : nullptr;
}
