// The text form's list of font faces: each entry shows a picture of the face's kind, its name in
// the dialog's font and a sample drawn in the face itself. Only faces drawn from outlines are
// listed, since only they can become vectors. The samples of the open list line up after the
// widest name; in the closed box the sample follows the chosen name.
#pragma once
#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/odcombo.h>

#include <map>
#include <memory>
#include <string>

#include "forms/uiFontFaces.h"

class uiFontPreviewCombo : public wxOwnerDrawnComboBox {
    wxDECLARE_DYNAMIC_CLASS(uiFontPreviewCombo);

public:
    static constexpr int DefaultPreviewHeight = 16;
    static constexpr unsigned PictureTrueType = 341;
    static constexpr unsigned PictureOther = 610;
    static constexpr const wchar_t* SampleText = L"abcdeABCDE123";

    uiFontPreviewCombo();
    ~uiFontPreviewCombo() override;

    // Where the faces come from (not owned; null: fontconfig). Takes effect at the next fill.
    void SetFaceSource(uiFontFaceSource* source) { m_source = source; }
    // Faces whose names begin with "@" (vertical faces) are listed too. Fontconfig names none so.
    void SetVerticalFacesAllowed(bool on) { m_verticalAllowed = on; }
    // A new preview height; the list is refilled when asked. The same height changes nothing.
    void SetFontHeight(int height, bool refill);
    int GetFontHeight() const { return m_height; }
    // Rebuilds the list: the outline faces of the source, a preview font each, every item measured.
    void Fill();
    int GetFillCount() const { return m_fills; }

    // The face's item data: its kind.
    int GetFaceType(int item) const;
    const wxFont* GetPreviewFont(const wxString& face) const;
    int GetWidestName() const { return m_widestName; }
    int GetWidestSample() const { return m_widestSample; }
    // Where an item's sample starts: after its own name in the closed box, after the widest name in
    // the open list.
    int GetSampleX(int item, int left, bool paintingControl) const;
    // Scroll bar + 15 + widest name + widest sample + 20.
    int GetDropDownWidth() const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;

private:
    void DeleteFonts();
    void AddFont(const uiFontFace& face);
    // Raises the widest name and sample by the item's; its height, or -1 when no font was made.
    int MeasureItem(size_t item) const;
    int NameWidth(const wxString& name) const;
    void OnDropDown(wxCommandEvent& event);

    std::wstring m_sample = SampleText;
    wxColour m_sampleColour;
    std::unique_ptr<wxImageList> m_trueTypePictures;
    std::unique_ptr<wxImageList> m_otherPictures;
    std::map<wxString, std::unique_ptr<wxFont>> m_fonts;
    int m_height = DefaultPreviewHeight;
    mutable int m_widestName = 0;
    mutable int m_widestSample = 0;
    bool m_verticalAllowed = false;
    uiFontFaceSource* m_source = nullptr;
    int m_fills = 0;
};
