// The shaded picture of one component on the drawing. Moving or scaling it transforms the
// component (and the picture is rendered again), deleting it deletes the component, selecting it
// selects the component's node. Unlike a plain bitmap it may be turned and stretched.
#pragma once
#include "drawing/vcCadBitmap.h"
#include "drawing/vcComponentPreview.h"

class cmModelTree;
class vcModelManagerLink;

class vcCadModelPreview : public vcCadBitmap, public vcComponentPreview {
    DECLARE_SERIAL(vcCadModelPreview)
public:
    // The picture's pixel budget.
    static constexpr int PreviewPixels = 500000;

    vcCadModelPreview();
    // Shows the node (none: an empty object).
    explicit vcCadModelPreview(cmObjectNode* node);
    ~vcCadModelPreview() override;

    // While one lives, the previews deleted are a closed job's: the job open now may hold
    // components of the same ids, so a preview takes its component only out of the closed job's
    // own tree, when that tree outlives the job (none: it went with the job).
    class ClosedJobScope {
    public:
        explicit ClosedJobScope(vcModelManagerLink* closedJobsTree);
        ~ClosedJobScope();
        ClosedJobScope(const ClosedJobScope&) = delete;
        ClosedJobScope& operator=(const ClosedJobScope&) = delete;

    private:
        vcModelManagerLink* m_outer;
        bool m_outerActive;
    };

    vcCadObject* GetObject() override { return this; }
    const UUID& GetComponentId() const override { return m_componentId; }
    void ClearComponentId() override { m_componentId = UUID{}; }
    void SetComponentId(const UUID& id) override { m_componentId = id; }
    void NewGuid() override;
    bool DuplicateComponent() override;
    cmObjectNode* GetComponentNode() const override;
    bool HasComponent() const override { return GetComponentNode() != nullptr; }
    bool RebuildImage() override;
    void DeleteImage() override { DeletePicture(); }
    void Transform(const geMatrix3& m) override;
    using vcCadObject::GetBounds;
    bool GetBounds(geBox2* box) override;

    // Version 1 after the bitmap's part.
    void Serialize(CArchive& ar) override;
    bool SupportsOperation(uint32_t /*mask*/) const override { return true; }
    bool IsInBox(const geBox2& box, bool crossing, vcCadView* view) override;
    void SetSelected(bool on) override;

private:
    bool MakePicture(cmObjectNode* node);
};

// The model manager of the active document, and its tree; none without either.
vcModelManagerLink* vcActiveModelManager();
cmModelTree* vcActiveModelTree();
// Pasted and dragged copies of component previews (in groups too) get components of their own
// before they take new ids, so the originals keep theirs.
void vcDuplicateCopiedComponents(vcCadObject* object);
