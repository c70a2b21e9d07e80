// The document's side of the toolpath engine: it watches the toolpath manager (a removed toolpath
// takes its previews off the drawing) and answers the manager's requests of the open document.
#pragma once
#include "toolpath/mcToolpathDocument.h"
#include "toolpath/mcToolpathMonitor.h"

class BramlexCadDoc;
class cmMeshModel;

class bcdToolpathLink : public mcToolpathMonitor, public mcToolpathDocument {
public:
    // Attaches to the document's toolpath list and becomes its open document.
    explicit bcdToolpathLink(BramlexCadDoc& document);
    ~bcdToolpathLink() override;

    void OnToolpathRemoved(mcToolpath* toolpath) override;

    void SelectEntityGroup(const veEntityGroup* group) override;
    void ActivateSelectTool(int mode) override;
    void CloseDrawingForm() override;
    bool FindToolpathPreview(const UUID& toolpath) override;
    void RedrawView(bool erase) override;
    void DeselectAll() override;
    void SetModified() override;
    UUID CloneToolpathOutline(const veEntityGroup* group) override;
    void AddToolpathToOutline(const UUID& outline, const UUID& toolpath) override;

private:
    BramlexCadDoc& m_document;
};

// The height-field model that the machining builders drape a toolpath onto when its project option
// is on: the model manager's composite model, or none (no document, no manager, no model). With
// none the builders hand over their flat toolpath.
cmMeshModel* bcdGetProjectionModel(const BramlexCadDoc* document);
