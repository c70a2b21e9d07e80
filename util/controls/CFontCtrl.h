// A static or button with a font derived from the one it starts with: bold, italic, underlined,
// struck out, another height. CBoldCtrl<wxStaticText> is the emphasised label of the forms.
#pragma once
#include <wx/font.h>
#include <wx/window.h>

#include <cstdlib>
#include <utility>

enum { FC_BOLD = 1, FC_ITALIC = 2, FC_UNDERLINE = 4, FC_STRIKEOUT = 8 };

template <class T>
class CFontCtrl : public T {
public:
    CFontCtrl() = default;
    // Creates the window and applies the font.
    template <typename... Args>
    explicit CFontCtrl(wxWindow* parent, Args&&... args) : T(parent, std::forward<Args>(args)...)
    {
        ApplyFont(false);
    }
    template <typename... Args>
    bool Create(wxWindow* parent, Args&&... args)
    {
        if (!T::Create(parent, std::forward<Args>(args)...))
            return false;
        ApplyFont(false);
        return true;
    }

    void SetAddFlags(unsigned flags) { m_add = flags; }
    void SetRemoveFlags(unsigned flags) { m_remove = flags; }
    // Character height in pixels; 0 keeps the height of the starting font.
    void SetFontHeight(int height) { m_height = height; }

    void ApplyFont(bool redraw)
    {
        if (!m_add && !m_remove && !m_height) {
            if (m_font.IsOk())
                SetOwnFontAndRedraw(redraw);
            return;
        }
        // A second call starts from the font of the first.
        wxFont font = m_font.IsOk() ? m_font : T::GetFont();
        if (!font.IsOk())
            return;  // the window keeps the system font
        if (m_add & FC_BOLD) font.SetWeight(wxFONTWEIGHT_BOLD);
        if (m_add & FC_ITALIC) font.SetStyle(wxFONTSTYLE_ITALIC);
        if (m_add & FC_UNDERLINE) font.SetUnderlined(true);
        if (m_add & FC_STRIKEOUT) font.SetStrikethrough(true);
        if (m_remove & FC_BOLD) font.SetWeight(wxFONTWEIGHT_NORMAL);
        if (m_remove & FC_ITALIC) font.SetStyle(wxFONTSTYLE_NORMAL);
        if (m_remove & FC_UNDERLINE) font.SetUnderlined(false);
        if (m_remove & FC_STRIKEOUT) font.SetStrikethrough(false);
        if (m_height)
            font.SetPixelSize(wxSize(0, std::abs(m_height)));
        m_font = font;
        SetOwnFontAndRedraw(redraw);
    }

    const wxFont& GetOwnFont() const { return m_font; }

private:
    void SetOwnFontAndRedraw(bool redraw)
    {
        T::SetFont(m_font);
        T::InvalidateBestSize();
        if (redraw)
            T::Refresh();
    }

    wxFont m_font;
    unsigned m_add = 0;
    unsigned m_remove = 0;
    int m_height = 0;
};

template <class T, unsigned Add, unsigned Remove>
class CFontCtrlEx : public CFontCtrl<T> {
public:
    CFontCtrlEx() { Init(); }
    template <typename... Args>
    explicit CFontCtrlEx(wxWindow* parent, Args&&... args)
    {
        Init();
        CFontCtrl<T>::Create(parent, std::forward<Args>(args)...);
    }

private:
    void Init()
    {
        this->SetAddFlags(Add);
        this->SetRemoveFlags(Remove);
    }
};

template <class T>
class CBoldCtrl : public CFontCtrlEx<T, FC_BOLD, 0> {
public:
    using CFontCtrlEx<T, FC_BOLD, 0>::CFontCtrlEx;
};
