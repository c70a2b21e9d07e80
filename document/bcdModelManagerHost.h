// The document's side of its model manager: the job's grid and material, the views, the status
// bar, the pictures on the drawing and the simulation form, as the manager in the core asks for
// them.
#pragma once
#include "components/cmModelManagerHost.h"

class BramlexCadDoc;
class vcCadLayer;

class bcdModelManagerHost : public cmModelManagerHost {
public:
    explicit bcdModelManagerHost(BramlexCadDoc& document) : m_document(document) {}

    void GetSimulationGrid(geBox3& box, int& columns, int& rows, const cmMeshModel* gridTemplate) override;
    double GetMaterialThickness() const override;
    bool IsZZeroOnMaterialSurface() const override;
    void RedrawView() override;
    void Redraw3dViews() override;
    void Show3dView() override;
    std::unique_ptr<utProgressBar> CreateProgressBar(const std::wstring& text) override;
    bool IsWorkingPreviewOn() const override;
    cmPreviewPicture* CreatePreviewPicture(std::unique_ptr<utImage> image, double x, double y, double width,
                                           double height, const std::wstring& name) override;
    bool CreateComponentPreview(cmObjectNode* node, const GUID& previewId) override;
    // The active component's markers and previews, and the vectors of a split
    // (bcdModelManagerHostActive.cpp).
    double GetDefaultTolerance() const override;
    std::unique_ptr<vdContourGroup> GetSelectionContours(double tolerance) override;
    bool AddActiveComponentPreview(const GUID& sourcePreview, GUID& marker, GUID& layer) override;
    int CountActiveComponentPreviews() const override;
    bool DeleteActiveComponentPreview(const GUID& marker) override;
    int DeleteActiveComponentPreviews() override;
    bool PlaceComponentPreview(cmObjectNode* node, const GUID& previewId, const GUID& layer,
                               const GUID& after) override;
    bool PlaceComponentEnvelope(cmDistortedInstanceNode* node, const GUID& objectId, const vdContour* curve,
                                const vdContour* secondCurve, const GUID& layerId, bool select,
                                GUID& madeId) override;
    void RecordComponentDistortion(const GUID& node, const GUID& object, const GUID& source) override;
    void FreeSimulationTextures() override;
    void ApplyMaterialShading(rlfDrawableRelief* relief) override;
    bool FindTextureByName(const std::wstring& name, std::wstring& path) override;

    std::vector<SelectedObject> GetSelectedObjects() override;
    void ClearSelection() override;
    bool SelectObject(const GUID& object) override;
    bool GetComponentOfObject(const GUID& object, GUID& node) override;
    bool DeleteComponentObject(const GUID& object) override;
    void SetModified() override;
    void BeginUndoBatch(int kind) override;
    void EndUndoBatch(int kind) override;
    bool PushComponentCreate(int kind, cmObjectNode* instance, bool refill) override;
    bool PushComponentDelete(int kind, const std::vector<GUID>& nodes) override;
    bool PushComponentGroup(int kind, const GUID& groupPreview, const GUID& group,
                            const std::vector<GUID>& memberPreviews, const std::vector<GUID>& rootOrder) override;
    bool PushComponentUngroup(int kind, const GUID& groupPreview, const std::vector<GUID>& memberPreviews,
                              cmObjectNode* group, const std::vector<GUID>& members, const GUID& position) override;

    // The program-wide switch of the working-model preview (command 33219), on at start.
    static bool GetWorkingPreviewOption();
    static void SetWorkingPreviewOption(bool on);

private:
    // The layer of that id, or the active layer for a nil or unknown id.
    vcCadLayer* LayerOrActive(const GUID& layerId) const;

    BramlexCadDoc& m_document;
};
