/*
 * Implements what drawing objects have in common: identity, colour and state, named values, cached
 * bounds, contour gathering and storage. Derived classes supply RecomputeBounds and GetContour,
 * and the base builds its box test and contour copies on them. The parameter list is made only
 * when a value is first set, so getters must cope without one. Serialize writes the newest layout
 * but also reads older ones, filling in defaults for what they lack.
 */
#include "drawing/vcCadObject.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vcCadObject, CObject, 1)

namespace {

void WriteUuid(CArchive& ar, const UUID& id)
{
    uint8_t bytes[16];
    utUuidToBytes(id, bytes);
    ar.Write(bytes, 16);
}

void ReadUuid(CArchive& ar, UUID& id)
{
    uint8_t bytes[16];
    ar.ReadExact(bytes, 16);
    utUuidFromBytes(id, bytes);
}

}  // namespace

vcCadObject::vcCadObject()
{
    utCreateUuid(m_guid);
    utCreateNilUuid(m_layerId);
}

vcCadObject::~vcCadObject() = default;

// A null layer leaves the earlier layer id in place; it does not detach the object.
void vcCadObject::SetLayer(const vcCadLayer* layer)
{
    if (layer)
        m_layerId = layer->GetGuid();
}

void vcCadObject::SetFlag(uint32_t bit, bool on)
{
    m_flags = on ? (m_flags | bit) : (m_flags & ~bit);
}

void vcCadObject::SetState(uint32_t bit, bool on)
{
    m_state = on ? (m_state | bit) : (m_state & ~bit);
}

uint32_t vcCadObject::GetEffectiveColour(const vcCadLayer* layer) const
{
    if ((m_flags & vcFlagColourByLayer) && layer)
        return layer->GetColour();
    return m_colour;
}

void vcCadObject::SelectPen(vcCadView* view, const vcCadLayer* layer) const
{
    if (!view)
        return;
    const uint32_t colour = GetEffectiveColour(layer);
    if (IsSelected()) {
        const uint32_t highlight = view->GetHighlightColour();
        // vcHighlightOwnColour is a marker value, not a colour to draw with: the object then keeps
        // its own colour, and only the dotted setting can tell it apart as selected.
        view->SelectPen(highlight == vcHighlightOwnColour ? colour : highlight, view->IsHighlightDotted());
    } else {
        view->SelectPen(colour, false);
    }
}

bool vcCadObject::HasParameter(std::wstring_view name, int type) const
{
    return m_parameters && m_parameters->HasParameter(name, type);
}

// Without a list the default is returned and add has no effect, since only the setters create the
// list.
double vcCadObject::GetParameterDouble(std::wstring_view name, double def, bool add)
{
    return m_parameters ? m_parameters->GetDouble(name, def, add) : def;
}

int32_t vcCadObject::GetParameterInt(std::wstring_view name, int32_t def, bool add)
{
    return m_parameters ? m_parameters->GetInt(name, def, add) : def;
}

bool vcCadObject::GetParameterBool(std::wstring_view name, bool def, bool add)
{
    return m_parameters ? m_parameters->GetBool(name, def, add) : def;
}

std::wstring vcCadObject::GetParameterString(std::wstring_view name, std::wstring_view def, bool add)
{
    return m_parameters ? m_parameters->GetString(name, def, add) : std::wstring(def);
}

utParameterList* vcCadObject::EnsureParameters()
{
    if (!m_parameters)
        m_parameters = std::make_unique<utParameterList>();
    return m_parameters.get();
}

void vcCadObject::SetParameterDouble(std::wstring_view name, double value) { EnsureParameters()->SetDouble(name, value); }
void vcCadObject::SetParameterInt(std::wstring_view name, int32_t value) { EnsureParameters()->SetInt(name, value); }
void vcCadObject::SetParameterBool(std::wstring_view name, bool value) { EnsureParameters()->SetBool(name, value); }
void vcCadObject::SetParameterString(std::wstring_view name, std::wstring_view value)
{
    EnsureParameters()->SetString(name, value);
}

void vcCadObject::NewGuid()
{
    utCreateUuid(m_guid);
}

geBox2 vcCadObject::GetBounds()
{
    // An empty box means "not known yet". Whatever changes the geometry must reset the box, or the
    // old one is answered; an object that really has no extent is recomputed at each call.
    if (m_bounds.IsEmpty())
        RecomputeBounds();
    return m_bounds;
}

bool vcCadObject::IsInBox(const geBox2& box, bool, vcCadView*)
{
    const geBox2 bounds = GetBounds();
    // The whole object must lie inside the box; touching or crossing it is not enough here. Empty
    // bounds never match.
    return !bounds.IsEmpty() && box.ContainsBox(bounds);
}

bool vcCadObject::AppendContours(vdContourGroup& group, double, bool* allMarked)
{
    vdContour* contour = GetContour();
    return AppendContourCopy(group, contour ? contour->Clone() : nullptr, allMarked);
}

// On success the copy is passed to the group, and it carries this object's UUID so that the
// contour can be traced back to it. allMarked is only ever cleared here, so the caller sets it to
// true before gathering several objects.
bool vcCadObject::AppendContourCopy(vdContourGroup& group, vdContour* copy, bool* allMarked)
{
    if (!copy)
        return false;
    copy->SetUuid(m_guid);
    group.AddContour(copy);
    if (allMarked && (!TestState(vcStateMark20) || !TestState(vcStateMark40)))
        *allMarked = false;
    return true;
}

void vcCadObject::CopyAttributes(const vcCadObject* other)
{
    if (!other)
        return;
    m_layerId = other->m_layerId;
    m_colour = other->m_colour;
    m_reserved = other->m_reserved;
    m_flags = other->m_flags;
    m_state = other->m_state;
    m_editCount = other->m_editCount;
    // The copied state may include the selected bit: 0x3A becomes 0x2A. Going through the virtual
    // SetSelected lets derived classes act on it as well.
    SetSelected(false);
}

void vcCadObject::RefuseShared(bool created, const char* what)
{
    if (!created)
        throw CArchiveException(CArchiveException::badIndex, std::string(what) + " already has an owner");
}

void vcCadObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(5);
        WriteUuid(ar, m_guid);
        WriteUuid(ar, m_layerId);
        // Selection is not stored, so the bit is masked out of what is written while the object
        // itself stays selected.
        ar << m_colour << m_reserved << m_flags << (m_state & ~uint32_t(vcStateSelected)) << m_editCount
           << m_legacyId;
        ar.WriteOwnedObject(m_parameters.get());
        ar << m_sheetIndex;
        return;
    }

    int32_t version = 0;
    ar >> version;
    if (version < 0 || version > 5)
        throw PersistError(L"vcCadObject::Serialize - wrong version");
    ReadUuid(ar, m_guid);
    ReadUuid(ar, m_layerId);
    ar >> m_colour >> m_reserved >> m_flags >> m_state >> m_editCount;
    // Later fields exist only from a certain version on: the legacy id from 2, the parameter list
    // from 3, the sheet index from 5. A version 1 object thus ends with legacy id -1 and sheet 0.
    m_legacyId = -1;
    if (version >= 2)
        ar >> m_legacyId;
    if (version >= 3) {
        bool created = false;
        CObject* list = ar.ReadObject(RUNTIME_CLASS(utParameterList), &created);
        if (list) {
            // The unique_ptr below becomes the sole owner, so a list the archive had already made
            // for another reference must be refused, or it would be deleted twice.
            RefuseShared(created, "parameter list");
            m_parameters.reset(static_cast<utParameterList*>(list));
        }
    }
    m_sheetIndex = 0;
    if (version >= 5)
        ar >> m_sheetIndex;
    // Objects stored before version 4 get both bits whatever they held: flags of 0 become 0x82,
    // the same as initialFlags.
    if (version < 4)
        m_flags |= vcFlagColourByLayer | vcFlagDrawAlways;
    // Bounds are not stored; the empty box makes the next GetBounds work them out from the
    // geometry read.
    m_bounds.Reset();
}
