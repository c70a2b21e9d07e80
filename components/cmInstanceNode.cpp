/*
 * Places a shared master into the tree by GUID: the height, extents and texture come from the
 * master, while transform, scale, base and colour choice are the instance's own. Outside a render
 * the master is looked up through the tree at each call, but BeginRender stores it for the many
 * height queries and EndRender drops it. GetHeightAt relies on that stored pointer and changes
 * nothing without it. Uses of the master are counted in the tree, added by the linking constructor
 * or AddMasterUse and released by the destructor or ReleaseMasterUse.
 */
#include "components/cmInstanceNode.h"

#include "components/cmModelTree.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(cmInstanceNode, cmObjectNode, 1)

cmInstanceNode::cmInstanceNode() { utCreateNilUuid(m_masterGuid); }

cmInstanceNode::cmInstanceNode(const GUID& master, const cmObjectNode* templateNode, cmModelTree* tree)
    : m_masterGuid(master)
{
    // Without a tree the GUID is kept, but no use is counted and nothing is copied.
    if (!tree || utIsNilUuid(master))
        return;
    tree->AddMasterUse(master);
    CopyFrom(templateNode ? templateNode : tree->FindMaster(master));
}

cmInstanceNode::~cmInstanceNode()
{
    // The tree is reached through the parent, and an unlinked instance has no use to give back.
    if (m_parent && !IsUnlinked())
        if (cmModelTree* tree = FindTree())
            tree->ReleaseMasterUse(m_masterGuid, true);
}

bool cmInstanceNode::AddMasterUse(cmModelTree* tree) { return tree && tree->AddMasterUse(m_masterGuid); }
bool cmInstanceNode::ReleaseMasterUse(cmModelTree* tree) { return tree && tree->ReleaseMasterUse(m_masterGuid, false); }

cmObjectNode* cmInstanceNode::GetMaster() const
{
    // During a render this avoids a GUID search for each point. Outside it, an unlinked or
    // unplaced instance, or a GUID the tree does not know, gives null.
    if (m_master)
        return m_master;
    if (IsUnlinked())
        return nullptr;
    cmModelTree* tree = GetTree();
    return tree ? tree->FindMaster(m_masterGuid) : nullptr;
}

cmObjectNode* cmInstanceNode::Clone() const { return new cmInstanceNode(m_masterGuid, this, GetTree()); }

bool cmInstanceNode::SetColourMode(int mode)
{
    bool ok = cmObjectNode::SetColourMode(mode);
    if (!IsUnlinked() && GetTree()) {
        cmObjectNode* master = GetMaster();
        if (!master)
            return false;
        // Passes on the mode the base settled on, not the one requested. The master is shared, so
        // its other instances are affected as well.
        master->SetColourMode(m_colourMode);
    }
    return ok;
}

bool cmInstanceNode::IsModelContent() const
{
    const cmObjectNode* master = GetMaster();
    return master && master->IsModelContent();
}

bool cmInstanceNode::UsesTextureColour() const
{
    const cmObjectNode* master = GetMaster();
    // Both sides must agree: the instance has to be in texture mode and the master has to supply
    // texture colours.
    return m_colourMode == cmColourTexture && master && master->UsesTextureColour();
}

bool cmInstanceNode::HasTexture() const
{
    const cmObjectNode* master = GetMaster();
    return master && master->HasTexture();
}

bool cmInstanceNode::SetTexture(const std::wstring& path, const std::wstring& name)
{
    // The texture belongs to the master, so a change through one instance shows in all that share
    // it.
    cmObjectNode* master = GetMaster();
    return master && master->SetTexture(path, name);
}

void cmInstanceNode::ClearTexture()
{
    if (cmObjectNode* master = GetMaster())
        master->ClearTexture();
    if (m_colourMode == cmColourTexture)
        m_colourMode = cmColourIncoming;
}

void cmInstanceNode::GetTexturePath(std::wstring& path) const
{
    path.clear();
    if (const cmObjectNode* master = GetMaster())
        master->GetTexturePath(path);
}

void cmInstanceNode::GetTextureName(std::wstring& name) const
{
    name.clear();
    if (const cmObjectNode* master = GetMaster())
        master->GetTextureName(name);
}

void cmInstanceNode::ComputeBounds(geBox2& box)
{
    box.Reset();
    cmObjectNode* master = IsUnlinked() ? nullptr : GetMaster();
    if (!master) {
        m_bounds.Reset();
        return;
    }
    geBox2 masterBox;
    // Run for its effect on the master's local extents. The box it returns is dropped, because the
    // instance maps those extents with its own transform.
    master->ComputeBounds(masterBox);
    m_localExtents = master->GetLocalExtents();
    m_bounds = cmMapBox(m_transform, m_localExtents);
    box = m_bounds;
}

void cmInstanceNode::BeginRender()
{
    // Cleared first, since GetMaster would otherwise return the pointer kept from an earlier
    // render.
    m_master = nullptr;
    if (!IsUnlinked())
        m_master = GetMaster();
}

float cmInstanceNode::GetHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden,
                                  bool workingRender, int column, int row)
{
    if (!m_master)
        return incoming;
    uint32_t masterColour = cmNoColour;
    // The master starts from cmNoHeight, so its answer is its shape alone and combining with the
    // incoming height is left to this instance. Where it has no height, neither height nor colour
    // changes.
    const float v = m_master->GetHeightAt(point, cmNoHeight, &masterColour, includeHidden, workingRender, column, row);
    if (v == cmNoHeight)
        return incoming;
    // With m_xyScale 3, a master height of 2 and a base of 0.5 become 6 and 1.5 before fade and
    // tilt.
    float offset = m_baseHeight * m_xyScale;
    float h = v * m_xyScale;
    ApplyFadeAndTilt(h, offset, point);
    uint32_t chosen = masterColour;
    if (m_colourMode == cmColourOwn)
        chosen = m_colour;
    else if (m_colourMode == cmColourIncoming && colour)
        chosen = *colour;
    return cmCombineHeights(incoming, h, m_combineMode, m_heightScale, offset, chosen, colour);
}

void cmInstanceNode::Serialize(CArchive& ar)
{
    cmObjectNode::Serialize(ar);
    uint8_t bytes[16];
    if (ar.IsStoring()) {
        ar << int32_t(5);
        utUuidToBytes(m_masterGuid, bytes);
        ar.Write(bytes, 16);
        // Fills the two fields that readers of version 3 and later expect after the GUID. For
        // version 5 their values are read and ignored.
        ar << 1.0f << uint8_t(0);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 2 || version > 5)
        throw PersistError(L"cmInstanceNode::Serialize - wrong version");
    ar.ReadExact(bytes, 16);
    utUuidFromBytes(m_masterGuid, bytes);
    // Version 2 ends after the GUID. The scale counts only in version 3, and the texture flag in
    // versions 3 and 4.
    if (version > 2) {
        float xyScale = 1.0f;
        uint8_t textureColours = 0;
        ar >> xyScale >> textureColours;
        if (version < 4)
            m_xyScale = xyScale;
        if (version <= 4 && textureColours)
            m_colourMode = cmColourTexture;
    }
}
