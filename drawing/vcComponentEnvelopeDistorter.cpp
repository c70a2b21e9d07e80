/*
 * Ties an envelope to the component node whose mapping it shows, with the node's picture as its
 * contents. A new guid or selected state goes to the base class first and then on to the picture
 * or node, reached through GetComponentContents. Contents deleted while tied to the component take
 * it with them, so ClearComponentId or ReleaseContentsComponent cuts the tie where the node must
 * survive.
 */
#include "drawing/vcComponentEnvelopeDistorter.h"

#include <memory>

#include "components/cmDistortedInstanceNode.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcDistortableComponentPreview.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(vcComponentEnvelopeDistorter, vcEnvelopeDistorter, 1)

vcComponentEnvelopeDistorter::vcComponentEnvelopeDistorter()
{
    m_showGrid = true;
    SetFlag(vcFlagDrawAlways, false);
}

vcComponentEnvelopeDistorter::vcComponentEnvelopeDistorter(cmDistortedInstanceNode* node)
    : vcComponentEnvelopeDistorter()
{
    if (!node || !node->GetDistorter())
        return;
    auto* preview = new vcCadModelPreview(node);
    preview->SetOutlineWhenSelected(false);
    auto contents = std::make_unique<vcDistortableComponentPreview>(preview, nullptr);
    if (contents->IsEmpty())
        return;
    // What would make the envelope refuse its contents is tested first: refused contents are
    // deleted, and the picture must not take the node with it.
    const vdEnvelopeDistorter* mapping = node->GetDistorter();
    const geBox2 box = mapping->GetEnvelopeExtents();
    // The size test refuses a box only when both sides are below 0.00001; one thin side alone does
    // not fail it.
    if (!mapping->HasSides() || box.IsEmpty() || (box.GetWidth() < 0.00001 && box.GetHeight() < 0.00001)) {
        // The unique_ptr deletes the contents on return, so the tie to the node has to be cut
        // before.
        contents->ClearComponentId();
        return;
    }
    // Linked first, so the picture counts as this object's from the first mapping on.
    contents->SetEnvelope(this);
    // Ownership passes with release(), and refused contents are deleted, so contents must not be
    // used after this call.
    if (!InitialiseFromBox(contents.release(), nullptr, mapping))
        return;
    // Reached only on success, so the node is not given the guid of an envelope that failed to
    // form.
    node->SetPreviewObjectId(GetGuid());
}

void vcComponentEnvelopeDistorter::ReleaseComponent()
{
    ReleaseContentsComponent();
}

vcDistortableComponentPreview* vcComponentEnvelopeDistorter::GetComponentContents() const
{
    // Null for no contents as well as for contents of another class, so callers test the result.
    return dynamic_cast<vcDistortableComponentPreview*>(GetContents());
}

void vcComponentEnvelopeDistorter::SetGuid(const UUID& guid)
{
    vcEnvelopeDistorter::SetGuid(guid);
    // The node knows its drawing object by guid and would go on naming the old one.
    if (vcDistortableComponentPreview* contents = GetComponentContents())
        if (cmObjectNode* node = contents->GetComponentNode())
            node->SetPreviewObjectId(GetGuid());
}

void vcComponentEnvelopeDistorter::NewGuid()
{
    vcEnvelopeDistorter::NewGuid();
    if (vcDistortableComponentPreview* contents = GetComponentContents())
        contents->NewGuid();
}

void vcComponentEnvelopeDistorter::SetSelected(bool on)
{
    vcEnvelopeDistorter::SetSelected(on);
    // Selecting the envelope selects the component, as selecting a preview does.
    if (vcDistortableComponentPreview* contents = GetComponentContents())
        if (vcCadModelPreview* preview = contents->GetPreview())
            preview->SetSelected(on);
}

bool vcComponentEnvelopeDistorter::SyncPreviewSelection()
{
    vcDistortableComponentPreview* contents = GetComponentContents();
    vcCadModelPreview* preview = contents ? contents->GetPreview() : nullptr;
    if (!preview)
        return false;
    // Copied at each drawing, so the picture shows the envelope's state even if the two had come
    // apart.
    preview->SetState(vcStateSelected, IsSelected());
    return true;
}

void vcComponentEnvelopeDistorter::Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner)
{
    // Without a component's picture nothing is drawn, not even the envelope itself.
    if (SyncPreviewSelection())
        vcEnvelopeDistorter::Draw(view, layer, owner);
}

void vcComponentEnvelopeDistorter::DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour)
{
    if (SyncPreviewSelection())
        vcEnvelopeDistorter::DrawTransformed(view, m, colour);
}

void vcComponentEnvelopeDistorter::BeginDrag(vcCadView* view)
{
    // The drag goes to the picture alone; the base class is not called.
    if (vcDistortableComponentPreview* contents = GetComponentContents())
        if (vcCadModelPreview* preview = contents->GetPreview())
            preview->BeginDrag(view);
}

void vcComponentEnvelopeDistorter::EndDrag(vcCadView* view)
{
    if (vcDistortableComponentPreview* contents = GetComponentContents())
        if (vcCadModelPreview* preview = contents->GetPreview())
            preview->EndDrag(view);
}

void vcComponentEnvelopeDistorter::Serialize(CArchive& ar)
{
    // The base part comes first in both directions, so reading meets the version number where
    // storing put it.
    vcEnvelopeDistorter::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1) {
        // Done before the throw, so that deleting the half-read envelope does not delete the
        // component too.
        ReleaseContentsComponent();
        throw PersistError(L"vcComponentEnvelopeDistorter::Serialize - wrong version");
    }
}
