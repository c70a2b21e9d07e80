/*
 * Lets an envelope distort a model component by wrapping the component's preview and forwarding
 * drawing, hit testing, bounds and transforms to it. The distortion itself is held by the
 * component's node: ApplyMapping gives that node the envelope, rebuilds the image and then updates
 * the composite model. The preview is owned here, while the envelope is only pointed back to.
 * After a change of identity the node is linked to the envelope's id again, so that the component
 * leads to the envelope and not to the inner preview. Without a preview the operations do nothing
 * or answer false, null or an empty id.
 */
#include "drawing/vcDistortableComponentPreview.h"

#include "components/cmDistortedInstanceNode.h"
#include "components/vcModelManagerLink.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcComponentEnvelopeDistorter.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(vcDistortableComponentPreview, vcDistortableObject, 1)

namespace {
// Lives as long as the program, so GetComponentId can return a reference even when there is no
// preview.
const UUID nilId{};

// A node counts only if it is a distorted instance that already has a distorter, so callers may
// use GetDistorter() without testing it.
cmDistortedInstanceNode* DistortedNodeOf(const vcCadModelPreview* preview)
{
    auto* node = preview ? dynamic_cast<cmDistortedInstanceNode*>(preview->GetComponentNode()) : nullptr;
    return node && node->GetDistorter() ? node : nullptr;
}
}  // namespace

vcDistortableComponentPreview::vcDistortableComponentPreview() = default;

vcDistortableComponentPreview::vcDistortableComponentPreview(vcCadModelPreview* preview, geBox2* box)
{
    // Ownership passes here at once, so the caller must not use the pointer afterwards. If the
    // node is unsuitable the preview is deleted, this object stays empty and the box is left
    // untouched.
    std::unique_ptr<vcCadModelPreview> taken(preview);
    cmDistortedInstanceNode* node = DistortedNodeOf(taken.get());
    if (!node) {
        // Deleting it must not take the component with it: the component is not ours.
        if (taken)
            taken->ClearComponentId();
        return;
    }
    if (box)
        *box = node->GetDistorter()->GetEnvelopeExtents();
    m_preview = std::move(taken);
}

vcDistortableComponentPreview::~vcDistortableComponentPreview() = default;

cmDistortedInstanceNode* vcDistortableComponentPreview::GetDistortedNode() const
{
    return DistortedNodeOf(m_preview.get());
}

vcDistortableObject* vcDistortableComponentPreview::Clone() const
{
    if (!m_preview)
        return nullptr;
    std::unique_ptr<vcCadObject> copy(m_preview->Clone());
    auto* preview = dynamic_cast<vcCadModelPreview*>(copy.get());
    if (!preview)
        return nullptr;
    // Released only after the cast has succeeded; until then the unique_ptr would free a copy of
    // the wrong type.
    copy.release();
    auto* clone = new vcDistortableComponentPreview;
    // Only the preview is copied. The envelope pointer is not, so the clone must be attached to
    // its own envelope separately.
    clone->m_preview.reset(preview);
    return clone;
}

bool vcDistortableComponentPreview::GetBounds(geBox2& box)
{
    if (!m_preview)
        return false;
    // The qualified call runs the base class version, bypassing any override in the preview's
    // class.
    box = m_preview->vcCadObject::GetBounds();
    return !box.IsEmpty();
}

bool vcDistortableComponentPreview::GetSourceBounds(geBox2& box)
{
    cmDistortedInstanceNode* node = GetDistortedNode();
    if (!node)
        return false;
    // The extents of the envelope stored in the node, unlike GetBounds, which measures the preview
    // as an object.
    box = node->GetDistorter()->GetEnvelopeExtents();
    return !box.IsEmpty();
}

void vcDistortableComponentPreview::TransformXY(const geMatrix3& m)
{
    if (m_preview)
        m_preview->Transform(m);
}

bool vcDistortableComponentPreview::ApplyMapping(vdMapper* mapper)
{
    if (!m_preview || !mapper)
        return false;
    // Only a mapper owned by an envelope distorter with sides can be applied; others are refused
    // before the node is touched.
    auto* distorter = dynamic_cast<vdEnvelopeDistorter*>(mapper->GetOwnerObject());
    cmDistortedInstanceNode* node = GetDistortedNode();
    if (!distorter || !distorter->HasSides() || !node)
        return false;
    // The order matters: the image is rebuilt from the node's new envelope, and the composite
    // model is updated last. A false from a later step does not undo the earlier ones.
    if (!node->SetEnvelope(distorter))
        return false;
    if (!m_preview->RebuildImage())
        return false;
    vcModelManagerLink* manager = vcActiveModelManager();
    return manager && manager->UpdateCompositeModel(true, true);
}

void vcDistortableComponentPreview::DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour)
{
    if (m_preview)
        m_preview->DrawTransformed(view, m, colour);
}

void vcDistortableComponentPreview::Draw(vcCadView* view, const vcCadLayer* layer, vcCadObject*, bool)
{
    if (m_preview)
        m_preview->Draw(view, layer, nullptr);
}

bool vcDistortableComponentPreview::HitTest(vCursorHitQuery& query, vcCadObject* owner)
{
    if (!m_preview || !m_preview->HitTest(query))
        return false;
    // The hit names the envelope, which is what the tools work on.
    if (const vCursorHitInfo* found = query.GetResult()) {
        // Copied first, because SetResult replaces the result that found points to. The new hit
        // carries no span and index -1, as there is no contour span behind it.
        const gePoint2 at = found->hitPoint;
        query.SetResult(new vcCadContourHitInfo(vCursorHitInfo::node, dynamic_cast<vcCadContour*>(owner), at,
                                                query.point, 0.0, nullptr, -1));
    }
    return true;
}

bool vcDistortableComponentPreview::IsInBox(const geBox2& box, bool any, vcCadView* view)
{
    return m_preview && m_preview->IsInBox(box, any, view);
}

// ---------------------------------------------------------------------------------------------
// The component interface

vcCadObject* vcDistortableComponentPreview::GetObject()
{
    // Callers of the component interface get the envelope as the drawing object, not the preview
    // inside it.
    return m_envelope;
}

const UUID& vcDistortableComponentPreview::GetComponentId() const
{
    return m_preview ? m_preview->GetComponentId() : nilId;
}

void vcDistortableComponentPreview::ClearComponentId()
{
    // Makes the preview let go of its component, so that deleting the preview afterwards leaves
    // the component in place.
    if (m_preview)
        m_preview->ClearComponentId();
}

void vcDistortableComponentPreview::SetComponentId(const UUID& id)
{
    if (m_preview)
        m_preview->SetComponentId(id);
}

void vcDistortableComponentPreview::LinkNodeToEnvelope()
{
    if (!m_envelope)
        return;
    if (cmObjectNode* node = GetComponentNode())
        node->SetPreviewObjectId(m_envelope->GetGuid());
}

void vcDistortableComponentPreview::NewGuid()
{
    if (!m_preview)
        return;
    // The link is made after the preview has its new id, so the envelope's id is the last one the
    // node receives.
    m_preview->NewGuid();
    LinkNodeToEnvelope();
}

bool vcDistortableComponentPreview::DuplicateComponent()
{
    if (!m_preview || !m_preview->DuplicateComponent())
        return false;
    // The duplicate is a different component with its own node, which has to learn the envelope's
    // id as well.
    LinkNodeToEnvelope();
    return true;
}

cmObjectNode* vcDistortableComponentPreview::GetComponentNode() const
{
    return m_preview ? m_preview->GetComponentNode() : nullptr;
}

bool vcDistortableComponentPreview::HasComponent() const
{
    return m_preview && m_preview->HasComponent();
}

bool vcDistortableComponentPreview::RebuildImage()
{
    return m_preview && m_preview->RebuildImage();
}

void vcDistortableComponentPreview::DeleteImage()
{
    if (m_preview)
        m_preview->DeleteImage();
}

void vcDistortableComponentPreview::Transform(const geMatrix3& m)
{
    TransformXY(m);
}

bool vcDistortableComponentPreview::GetBounds(geBox2* box)
{
    return box && GetBounds(*box);
}

// ---------------------------------------------------------------------------------------------
// Storage

void vcDistortableComponentPreview::Serialize(CArchive& ar)
{
    vcDistortableObject::Serialize(ar);
    if (ar.IsStoring()) {
        // Reading must follow the same order: version, preview, envelope. The envelope is written
        // as an object reference, which the archive resolves to the one already being stored.
        ar << int32_t(1);
        ar.WriteObject(m_preview.get());
        ar.WriteObject(m_envelope);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 0 || version > 1)
        throw PersistError(L"vcDistortableComponentPreview::Serialize - wrong version");
    m_preview.reset();
    m_envelope = nullptr;
    bool created = false;
    if (CObject* preview = ar.ReadObject(RUNTIME_CLASS(vcCadModelPreview), &created)) {
        m_preview.reset(static_cast<vcCadModelPreview*>(preview));
        // An object the archive had already read belongs to someone else. It is released before
        // the throw, or it would be deleted twice.
        if (!created) {
            m_preview.release();
            throw CArchiveException(CArchiveException::badIndex, "distorted component preview already has an owner");
        }
    }
    CObject* envelope = nullptr;
    try {
        envelope = ar.ReadObject(RUNTIME_CLASS(vcComponentEnvelopeDistorter), &created);
    } catch (...) {
        // The half-read preview will be destroyed while the exception unwinds, and without this it
        // would take its component along.
        ClearComponentId();
        throw;
    }
    if (created) {
        // Only a reference back to an envelope already being read is accepted: a new one here
        // would have no owner. It is dropped without touching the component it names.
        auto* stray = static_cast<vcComponentEnvelopeDistorter*>(envelope);
        // The stray envelope may hold a component preview of its own, whose component must be let
        // go before the delete.
        if (auto* contents = dynamic_cast<vcDistortableComponentPreview*>(stray->GetContents()))
            contents->ClearComponentId();
        delete stray;
        ClearComponentId();
        throw CArchiveException(CArchiveException::genericException, "distorted component preview's envelope");
    }
    // Kept as a plain back pointer; it can be null if none was stored.
    m_envelope = static_cast<vcComponentEnvelopeDistorter*>(envelope);
}
