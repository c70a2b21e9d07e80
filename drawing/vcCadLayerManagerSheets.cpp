// The layer manager's drawing of the sheets other than the current one.
#include <cwchar>

#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadView.h"
#include "util/utStringTable.h"

// The index goes into the label as it is, counted from zero: with the format "Sheet %d", index 2
// gives "Sheet 2". An empty firstLabel sends sheet 0 through the format like the others.
std::wstring vcCadLayerManager::SheetLabel(int index, const std::wstring& labelFormat,
                                           const std::wstring& firstLabel) const
{
    if (index == 0 && !firstLabel.empty())
        return firstLabel;
    // The format comes from the language bundle: use it only when it asks for exactly one integer.
    if (utFormatConversions(labelFormat) != "%d")
        return std::to_wstring(index);
    // Room for 255 characters and the terminator. Unlike snprintf, swprintf answers a negative
    // value when the text does not fit, so an overlong label ends as the bare number.
    wchar_t text[256];
    if (std::swprintf(text, sizeof text / sizeof text[0], labelFormat.c_str(), index) < 0)
        return std::to_wstring(index);
    return text;
}

void vcCadLayerManager::DrawSheets(vcCadView* view, const std::wstring& labelFormat, const std::wstring& firstLabel)
{
    if (!view || !m_sheets.IsLayoutSet())
        return;
    // Drawing below changes the view's pen, so its colour is kept here and selected again at the
    // end.
    const uint32_t penColour = view->GetPenColour();
    const uint32_t outline = vcRGB(200, 200, 200);
    const uint32_t labelColour = vcRGB(150, 150, 150);
    const uint32_t preview = vcRGB(100, 100, 100);

    for (int i = 0; i < m_sheets.GetSheetCount(); ++i) {
        const vcCadSheet* sheet = m_sheets.GetSheet(i);
        const geBox2 rect = m_sheets.GetSheetRect(*sheet);
        const gePoint2 corners[5] = {{rect.minX, rect.minY}, {rect.maxX, rect.minY}, {rect.maxX, rect.maxY},
                                     {rect.minX, rect.maxY}, {rect.minX, rect.minY}};
        view->SelectPen(outline, false);
        view->DrawPolyline(corners, 5, false);
        // The current sheet gets its outline and both diagonals but no preview of its objects; its
        // label is drawn after the loop, at a point worked out differently.
        if (i == m_currentSheet) {
            const gePoint2 rising[2] = {corners[0], corners[2]};
            const gePoint2 falling[2] = {corners[3], corners[1]};
            view->DrawPolyline(rising, 2, false);
            view->DrawPolyline(falling, 2, false);
            continue;
        }
        if (!labelFormat.empty()) {
            const vcPixel at = view->WorldToClient(sheet->GetLabelPoint());
            vcPixelRect box;
            view->DrawTextLabel(SheetLabel(i, labelFormat, firstLabel), at.x, at.y, box, nullptr, true, 3,
                                labelColour);
        }
        for (vcCadLayer* layer : m_layers) {
            if (!layer->IsVisible())
                continue;
            // The layers are walked again for each sheet, so the work grows with the number of
            // sheets times the number of objects.
            for (vcCadObject* object : layer->GetObjects())
                if (object->GetSheetIndex() == i && object->IsVisible())
                    object->DrawTransformed(view, sheet->GetPlacement(), preview);
        }
    }

    const vcCadSheet* current = m_sheets.GetSheet(m_currentSheet);
    if (current && !labelFormat.empty()) {
        // Half the width along x from the origin and half the gap down in y: a width of 3000 and a
        // gap of 200 give an offset of (1500, -100).
        const gePoint2 labelPoint =
            m_sheets.GetOrigin() + gePoint2(m_sheets.GetWidth() / 2, -current->GetGap() / 2);
        const vcPixel at = view->WorldToClient(labelPoint);
        vcPixelRect box;
        view->DrawTextLabel(SheetLabel(m_currentSheet, labelFormat, firstLabel), at.x, at.y, box, nullptr, true, 3,
                            labelColour);
    }
    view->SelectPen(penColour, false);
}
