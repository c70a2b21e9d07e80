/*
 * Fills, measures and paints a combo box whose entries show a font sample beside the name. Fill
 * takes the faces from the source, AddFont filters them and stores a preview font for each, and
 * MeasureItem raises the two widest widths. Those widths then set both the popup's width and the
 * column where the open list's samples start. They only grow between fills, so Fill resets them
 * before measuring again.
 */
#include "forms/uiFontPreviewCombo.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>

#include "util/controls/utLanguageBundle.h"

wxIMPLEMENT_DYNAMIC_CLASS(uiFontPreviewCombo, wxOwnerDrawnComboBox);

namespace {
constexpr int PictureWidth = 15;

// Gives null when the picture cannot be loaded, and OnDrawItem then leaves the picture out. A
// picture that already has alpha or a mask keeps it.
std::unique_ptr<wxImageList> PictureList(unsigned id)
{
    wxImage image;
    if (!utLoadPicture(id, image) || !image.IsOk())
        return nullptr;
    if (!image.HasAlpha() && !image.HasMask())
        image.SetMaskColour(255, 255, 255);  // white is the background
    auto list = std::make_unique<wxImageList>(PictureWidth, image.GetHeight(), true, 1);
    list->Add(wxBitmap(image));
    return list;
}

wxFont PreviewFont(const wxString& face, int height)
{
    // A width of 0 leaves the font's natural proportions; the height is in pixels.
    return wxFont(wxFontInfo(wxSize(0, height)).FaceName(face));
}
}  // namespace

uiFontPreviewCombo::uiFontPreviewCombo() : m_sampleColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT))
{
    Bind(wxEVT_COMBOBOX_DROPDOWN, &uiFontPreviewCombo::OnDropDown, this);
}

uiFontPreviewCombo::~uiFontPreviewCombo()
{
    DeleteFonts();
}

void uiFontPreviewCombo::DeleteFonts()
{
    m_fonts.clear();
}

void uiFontPreviewCombo::SetFontHeight(int height, bool refill)
{
    if (height == m_height)
        return;
    // Without a refill the stored preview fonts keep their old height until the next Fill.
    m_height = height;
    if (refill)
        Fill();
}

void uiFontPreviewCombo::Fill()
{
    ++m_fills;
    m_trueTypePictures = PictureList(PictureTrueType);
    m_otherPictures = PictureList(PictureOther);
    Clear();
    DeleteFonts();
    // Reset before measuring, or a longer name from the previous list would keep the columns too
    // wide.
    m_widestName = m_widestSample = 0;
    uiFontconfigFaces installed;
    for (const uiFontFace& face : (m_source ? m_source : &installed)->GetFaces())
        AddFont(face);
    for (size_t i = 0; i < GetCount(); ++i)
        MeasureItem(i);
    // A refill does not keep the earlier choice: the first entry becomes selected.
    if (GetCount() > 0)
        SetSelection(0);
    SetPopupMinWidth(GetDropDownWidth());
}

void uiFontPreviewCombo::AddFont(const uiFontFace& face)
{
    if (!face.outline || face.type == uiFontFace::Raster)
        return;
    if (!m_verticalAllowed && !face.name.empty() && face.name.front() == L'@')
        return;
    const wxString name(face.name);
    // The kind itself is stored in the client data pointer, which points to nothing; GetFaceType
    // casts it back.
    Append(name, reinterpret_cast<void*>(static_cast<intptr_t>(face.type)));
    // One font per face, made once per fill and kept for every paint.
    m_fonts[name] = std::make_unique<wxFont>(PreviewFont(name, m_height));
}

int uiFontPreviewCombo::GetFaceType(int item) const
{
    if (item < 0 || item >= static_cast<int>(GetCount()))
        return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(GetClientData(static_cast<unsigned>(item))));
}

// The font belongs to the combo box, and the pointer is good only until the next Fill. An unlisted
// face gives null.
const wxFont* uiFontPreviewCombo::GetPreviewFont(const wxString& face) const
{
    auto it = m_fonts.find(face);
    return it == m_fonts.end() ? nullptr : it->second.get();
}

int uiFontPreviewCombo::NameWidth(const wxString& name) const
{
    // Text can be measured only in a device context, and the small bitmap gives the memory context
    // something to draw on.
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetTextExtent(name).GetWidth();
}

// The widths are mutable because the toolkit's const measuring call comes through here too. The
// height is that of the preview font plus 4, so a character height of 19 gives a row of 23.
int uiFontPreviewCombo::MeasureItem(size_t item) const
{
    if (item >= GetCount())
        return -1;
    const wxString name = GetString(static_cast<unsigned>(item));
    const wxFont font = PreviewFont(name, m_height);
    if (!font.IsOk())
        return -1;
    m_widestName = std::max(m_widestName, NameWidth(name));
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    dc.SetFont(font);
    m_widestSample = std::max(m_widestSample, dc.GetTextExtent(m_sample).GetWidth());
    return dc.GetCharHeight() + 4;
}

wxCoord uiFontPreviewCombo::OnMeasureItem(size_t item) const
{
    const int height = MeasureItem(item);
    return height > 0 ? height : wxOwnerDrawnComboBox::OnMeasureItem(item);
}

wxCoord uiFontPreviewCombo::OnMeasureItemWidth(size_t) const
{
    // -1 leaves the item's width to the toolkit; room for the sample comes from the popup's
    // minimum width.
    return -1;
}

int uiFontPreviewCombo::GetSampleX(int item, int left, bool paintingControl) const
{
    const int textLeft = left + PictureWidth;
    int offset = m_widestName;
    if (paintingControl && item >= 0 && item < static_cast<int>(GetCount()))
        offset = NameWidth(GetString(static_cast<unsigned>(item)));
    // The name is drawn 10 after textLeft, so 20 leaves a gap of 10 before the sample. With left
    // 0, a widest name of 120 and an own name of 60, the sample starts at 155 in the open list and
    // at 95 in the closed box.
    return textLeft + 20 + offset;
}

int uiFontPreviewCombo::GetDropDownWidth() const
{
    // The sum ends where the widest sample does, plus the scroll bar: with a bar of 16, a name of
    // 120 and a sample of 100 it is 271, and samples starting at 155 end at 255.
    return wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 15 + m_widestName + m_widestSample + 20;
}

void uiFontPreviewCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    // The closed box is painted with wxNOT_FOUND when nothing is chosen.
    if (item == wxNOT_FOUND || item >= static_cast<int>(GetCount()))
        return;
    const bool control = (flags & wxODCB_PAINTING_CONTROL) != 0;
    const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
    wxDCClipper clip(dc, rect);
    const wxColour back = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : GetBackgroundColour();
    const wxColour text = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : GetForegroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(rect);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The kinds are 1, 2 and 4, so the bit test picks out TrueType alone.
    const wxImageList* pictures =
        (GetFaceType(item) & uiFontFace::TrueType) ? m_trueTypePictures.get() : m_otherPictures.get();
    if (pictures && pictures->GetImageCount() > 0)
        const_cast<wxImageList*>(pictures)->Draw(0, dc, rect.x + 5, rect.y + 4, wxIMAGELIST_DRAW_TRANSPARENT);
    const int textLeft = rect.x + PictureWidth;
    const wxString name = GetString(static_cast<unsigned>(item));
    dc.SetFont(GetFont());
    dc.SetTextForeground(text);
    const wxSize nameSize = dc.GetTextExtent(name);
    dc.DrawText(name, textLeft + 10, rect.y + (rect.height - nameSize.GetHeight()) / 2);
    if (const wxFont* font = GetPreviewFont(name)) {
        dc.SetFont(*font);
        // On the highlight the sample takes the highlight's text colour, so that it stays readable
        // there.
        dc.SetTextForeground(selected ? text : m_sampleColour);
        const wxSize sampleSize = dc.GetTextExtent(m_sample);
        dc.DrawText(m_sample, GetSampleX(item, rect.x, control), rect.y + (rect.height - sampleSize.GetHeight()) / 2);
    }
}

void uiFontPreviewCombo::OnDropDown(wxCommandEvent& event)
{
    // Measuring may have raised the widths since the fill, so the popup's width is set again
    // before it opens.
    SetPopupMinWidth(GetDropDownWidth());
    event.Skip();
}
