/*
 * Keeps the job rectangle and the list of sheets laid out from it. SetLayout merges new values
 * into the rectangle and has each sheet work out its own placement; GetSheetRect then carries the
 * rectangle through that placement, and both GetExtents and SheetAtPoint build on its result. The
 * list owns its sheets as raw pointers, which DeleteSheets frees on destruction and before a load
 * refills the list.
 */
#include "drawing/vcCadSheetManager.h"

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vcCadSheetManager, CObject, 1)

vcCadSheetManager::vcCadSheetManager()
{
    m_sheets.push_back(new vcCadSheet(0));
}

vcCadSheetManager::~vcCadSheetManager()
{
    DeleteSheets();
}

bool vcCadSheetManager::SetLayout(const gePoint2& origin, double width, double height, double gapFraction)
{
    if (!origin.IsUnset())
        m_origin = origin;
    if (width > 0.0)
        m_width = width;
    if (height > 0.0)
        m_height = height;
    m_gapFraction = gapFraction;
    // The merged members are passed on, not the arguments: after 10 by 10, a call with width 0 and
    // height 20 places the sheets for 10 by 20.
    for (vcCadSheet* sheet : m_sheets)
        sheet->Place(m_origin, m_width, m_height, m_gapFraction, GetSheetCount());
    return true;
}

vcCadSheet* vcCadSheetManager::GetSheet(int index) const
{
    if (index < 0 || index >= GetSheetCount())
        return nullptr;
    return m_sheets[static_cast<size_t>(index)];
}

geBox2 vcCadSheetManager::GetSheetRect(const vcCadSheet& sheet) const
{
    if (m_origin.IsUnset())
        return {};
    const geMatrix3& m = sheet.GetPlacement();
    // Moving two opposite corners is enough because a placement is a translation; a rotating one
    // would need all four.
    return geBox2(m.TransformXY(m_origin), m.TransformXY(m_origin + gePoint2(m_width, m_height)));
}

geBox2& vcCadSheetManager::GetExtents(geBox2& box) const
{
    box.Reset();
    for (const vcCadSheet* sheet : m_sheets)
        box.AddBox(GetSheetRect(*sheet));
    return box;
}

int vcCadSheetManager::SheetAtPoint(const gePoint2& point, bool includeFirst) const
{
    if (point.IsUnset())
        return -1;
    for (int i = includeFirst ? 0 : 1; i < GetSheetCount(); ++i) {
        const geBox2 rect = GetSheetRect(*m_sheets[static_cast<size_t>(i)]);
        if (!rect.IsEmpty() && rect.ContainsStrictly(point, 0.0))
            return i;
    }
    return -1;
}

void vcCadSheetManager::DeleteSheets()
{
    for (vcCadSheet* sheet : m_sheets)
        delete sheet;
    m_sheets.clear();
}

void vcCadSheetManager::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1);
        m_origin.Serialize(ar);
        ar << m_width << m_height << m_gapFraction;
        m_layout.Serialize(ar);
        ar << static_cast<int32_t>(m_sheets.size());
        for (const vcCadSheet* sheet : m_sheets)
            ar.WriteObject(sheet);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"vcCadSheetManager::Serialize - wrong version");
    m_origin.Serialize(ar);
    ar >> m_width >> m_height >> m_gapFraction;
    m_layout.Serialize(ar);
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative sheet count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    DeleteSheets();
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        auto* sheet = static_cast<vcCadSheet*>(ar.ReadObject(RUNTIME_CLASS(vcCadSheet), &created));
        // A null entry is dropped, so later sheets move down one index: a count of 3 with one null
        // gives 2 sheets.
        if (!sheet)
            continue;
        // A sheet that this read did not create is already held elsewhere; adding it too would
        // have it deleted twice.
        if (!created)
            throw CArchiveException(CArchiveException::badIndex, "sheet already has an owner");
        m_sheets.push_back(sheet);
    }
}
