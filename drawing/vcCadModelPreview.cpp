/*
 * Ties a picture on the drawing to a component in the active job's model tree. The preview holds
 * only the component's id and looks the node up again at each use, so a missing document, tree or
 * node is an ordinary case that the methods check for. Changes to the component go to the node
 * first, then into a newly rendered picture, and at last into the composite model. Destroying a
 * preview also removes its node, from a tree that depends on whether a ClosedJobScope is alive.
 */
#include "drawing/vcCadModelPreview.h"

#include "components/cmModelTree.h"
#include "components/cmObjectNode.h"
#include "drawing/vcDrawingHost.h"
#include "drawing/vcCadObjectGroup.h"
#include "components/vcModelManagerLink.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(vcCadModelPreview, vcCadBitmap, 1)

vcModelManagerLink* vcActiveModelManager()
{
    // The active job: a preview is stored without a link to its job, and finds the components
    // (and whether the job is closing) there.
    vcDrawingHost* document = vcDrawingHost::GetActive();
    return document ? document->GetModelManagerLink() : nullptr;
}

cmModelTree* vcActiveModelTree()
{
    vcModelManagerLink* manager = vcActiveModelManager();
    return manager ? manager->GetModelTree() : nullptr;
}

// Groups are searched recursively, so previews in nested groups are reached too. Other objects
// pass through unchanged.
void vcDuplicateCopiedComponents(vcCadObject* object)
{
    if (auto* preview = dynamic_cast<vcComponentPreview*>(object))
        preview->DuplicateComponent();
    if (auto* group = dynamic_cast<vcCadObjectGroup*>(object))
        for (vcCadObject* member : group->GetMembers())
            vcDuplicateCopiedComponents(member);
}

vcCadModelPreview::vcCadModelPreview() { SetFlag(vcFlagDrawAlways, false); }

vcCadModelPreview::vcCadModelPreview(cmObjectNode* node)
{
    SetFlag(vcFlagDrawAlways, false);
    if (!node)
        return;
    m_componentId = node->GetGuid();
    MakePicture(node);
}

namespace {
bool g_inClosedJob = false;
vcModelManagerLink* g_closedJobsTree = nullptr;
}  // namespace

// The scope saves the previous values and its destructor puts them back, so scopes may nest but
// must end in reverse order of their creation.
vcCadModelPreview::ClosedJobScope::ClosedJobScope(vcModelManagerLink* closedJobsTree)
    : m_outer(g_closedJobsTree), m_outerActive(g_inClosedJob)
{
    g_inClosedJob = true;
    g_closedJobsTree = closedJobsTree;
}

vcCadModelPreview::ClosedJobScope::~ClosedJobScope()
{
    g_inClosedJob = m_outerActive;
    g_closedJobsTree = m_outer;
}

vcCadModelPreview::~vcCadModelPreview()
{
    // Deleting the preview deletes its component.
    if (utIsNilUuid(m_componentId))
        return;
    // The active document must not be consulted here, since it may hold a different component
    // under the same id.
    if (g_inClosedJob) {
        // Without a rebuild: the job has closed.
        cmModelTree* tree = g_closedJobsTree ? g_closedJobsTree->GetModelTree() : nullptr;
        if (tree && tree->FindNode(m_componentId))
            delete tree->RemoveNode(m_componentId);
        return;
    }
    vcDrawingHost* document = vcDrawingHost::GetActive();
    vcModelManagerLink* manager = document ? document->GetModelManagerLink() : nullptr;
    cmModelTree* tree = manager ? manager->GetModelTree() : nullptr;
    if (!tree || !tree->FindNode(m_componentId))
        return;
    // RemoveNode hands the node over, and it is deleted before the composite model is updated, so
    // the update no longer finds it. A closing document skips that update.
    delete tree->RemoveNode(m_componentId);
    if (!document->IsClosing())
        manager->UpdateCompositeModel(true, true);
}

bool vcCadModelPreview::MakePicture(cmObjectNode* node)
{
    geBox2 box;
    std::unique_ptr<utImage> picture = node->MakePreviewImage(PreviewPixels, box, 0);
    if (!picture) {
        DeletePicture();
        return false;
    }
    // release() passes the image's ownership to SetImage; the box gives the picture's place and
    // size in drawing units.
    return SetImage(picture.release(), {box.minX, box.minY}, box.GetWidth(), box.GetHeight());
}

cmObjectNode* vcCadModelPreview::GetComponentNode() const
{
    if (utIsNilUuid(m_componentId))
        return nullptr;
    cmModelTree* tree = vcActiveModelTree();
    return tree ? tree->FindNode(m_componentId) : nullptr;
}

// The node keeps the id of its preview object, so it must follow the change. On a copy,
// DuplicateComponent has to run first: while both previews share a component id, this would point
// the original's node at the copy.
void vcCadModelPreview::NewGuid()
{
    vcCadBitmap::NewGuid();
    if (cmObjectNode* node = GetComponentNode())
        node->SetPreviewObjectId(GetGuid());
}

bool vcCadModelPreview::DuplicateComponent()
{
    cmModelTree* tree = vcActiveModelTree();
    if (!tree)
        return false;
    cmObjectNode* node = GetComponentNode();
    if (!node) {
        // The id leads to no node in the active tree, so it is dropped and the destructor then has
        // nothing to look for.
        ClearComponentId();
        return false;
    }
    cmObjectNode* copy = node->Clone();
    if (!copy || copy->IsInvalid()) {
        delete copy;
        return false;
    }
    m_componentId = copy->GetGuid();
    copy->SetPreviewObjectId(GetGuid());
    if (!tree->InsertNodeAfter(copy, node->GetGuid()) && !tree->FindNode(copy->GetGuid()))
        delete copy;  // not taken: no tree holds it
    return true;
}

bool vcCadModelPreview::RebuildImage()
{
    cmObjectNode* node = GetComponentNode();
    if (!node)
        return false;
    const bool made = MakePicture(node);
    m_paletteState = 0;
    return made;
}

void vcCadModelPreview::Transform(const geMatrix3& m)
{
    InvalidateBounds();
    cmObjectNode* node = GetComponentNode();
    if (!node)
        return;
    // The component moves; its picture is rendered again rather than transformed.
    node->Transform(m, true);
    RebuildImage();
    // The composite model is updated even when the picture could not be made, because the
    // component itself has moved.
    if (HasComponent())
        if (vcModelManagerLink* manager = vcActiveModelManager())
            manager->UpdateCompositeModel(true, true);
}

bool vcCadModelPreview::GetBounds(geBox2* box)
{
    if (!box)
        return false;
    *box = vcCadObject::GetBounds();
    return true;
}

bool vcCadModelPreview::IsInBox(const geBox2& box, bool crossing, vcCadView* view)
{
    // With the draw-always flag cleared by the constructors and after reading, a hidden preview
    // cannot be caught by a selection box.
    if (!(GetFlags() & vcFlagDrawAlways) && !IsVisible())
        return false;
    return vcCadObject::IsInBox(box, crossing, view);
}

void vcCadModelPreview::SetSelected(bool on)
{
    SetState(vcStateSelected, on);
    if (cmObjectNode* node = GetComponentNode())
        node->SetSelected(on);
}

void vcCadModelPreview::Serialize(CArchive& ar)
{
    vcCadBitmap::Serialize(ar);
    if (ar.IsStoring()) {
        uint8_t bytes[16];
        utUuidToBytes(m_componentId, bytes);
        ar << int32_t(1);
        ar.Write(bytes, 16);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"vcCadModelPreview::Serialize - wrong version");
    uint8_t bytes[16];
    ar.ReadExact(bytes, 16);
    utUuidFromBytes(m_componentId, bytes);
    if (m_picture) {
        m_picture->SetTransparentIndex(0);
        m_picture->SetTransparentColour(0x00FF00);
    }
    // The flag word just read may carry this bit; vcCadObject::Serialize even sets it for its
    // versions below 4.
    SetFlag(vcFlagDrawAlways, false);
}
