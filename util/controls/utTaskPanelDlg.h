// The base of every form shown in a toolbox pane: a background that follows the hosting group's
// colour, pictures taken from the layout's bitmap statics and drawn by the form (so they can be
// shown, hidden, moved and anchored), tooltips per static control, key accelerators that become
// commands of the main window, Enter and Escape that never close the form (Escape is swallowed
// while the program is working), and the operations through which the toolbox drives it.
#pragma once
#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

class utXPGroupBox;

// The hosting toolbox's group, as the form sees it.
class utTaskPanelGroup {
public:
    virtual ~utTaskPanelGroup() = default;
    virtual wxColour GetBackColour() const = 0;
};

struct utAccelerator {
    int virtualKey = -1;  // the key code of the key-down (wx key codes: 'Z', WXK_F5...)
    unsigned char shift = 0;
    unsigned char ctrl = 0;
    int commandId = 0;
};

struct utTaskPanelDlgImage {
    enum Anchor { AnchorNone = 0, AnchorLeft = 1, AnchorRight = 2 };
    int controlId = -1;
    wxRect rect;  // client coordinates of the form
    bool visible = true;
    bool insideGroupBox = false;
    int commandId = 0;
    wxBitmap image;  // none when the bundle has no picture of the id
    wxWindow* anchor = nullptr;
    int anchorDx = 0;
    int anchorDy = 0;
    int anchorMode = AnchorNone;
};

struct utXPGroupBoxInfo {
    utXPGroupBox* box = nullptr;
    wxRect rect;  // client coordinates of the form
    wxColour brush;
};

class utTaskPanelDlg : public wxPanel {
public:
    static constexpr int NoCommand = -1;

    // templateId 0 (every task-panel form): the form paints its own background.
    explicit utTaskPanelDlg(wxWindow* parent = nullptr, int templateId = 0);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);
    // Creates the form from the layout dialogs/<templateId>.xrc of the language bundle (a panel
    // named after the number), gives controls with all-digit names those numbers as ids, and
    // runs OnInitDialog. False when the bundle has no such layout.
    bool CreateFromTemplate(wxWindow* parent, int templateId);
    ~utTaskPanelDlg() override;

    // Run once the form's controls exist (after its layout is loaded): collects group boxes,
    // pictures and static bounds. False when the form has no window.
    virtual bool OnInitDialog();

    virtual void SetTaskPanelGroup(utTaskPanelGroup* group);
    virtual void OnTaskPanelGroupSet() {}
    virtual void RefreshForm() {}
    // Overrides the group's colour for this form.
    bool SetBackgroundColour(const wxColour& colour) override;
    virtual bool UpdateControls() { return true; }
    virtual wxString GetToolTipText(int controlId);
    virtual void OnOK() {}
    virtual void OnCancel() {}

    void AddAccelerator(int virtualKey, bool ctrl, bool shift, int commandId);
    // Previous visibility; false when no picture has the id.
    bool ShowImage(int controlId, bool show, bool redraw = true);
    bool MoveImage(int controlId, int dx, int dy);
    bool AnchorImage(int controlId, wxWindow* anchor, int mode);
    void RepositionImages();
    bool SetImageCommand(int controlId, int commandId);
    wxColour GetGroupBackColour() const;
    void OnGroupBoxColourChanged(utXPGroupBox* box);
    // Draws the pictures inside box, with the box's client origin at origin in dc.
    void DrawGroupBoxImages(utXPGroupBox* box, wxDC& dc, const wxPoint& origin);

    // The colour the form fills its background with: the group's, red without a group (so a
    // form shown outside a toolbox is noticed), or the override.
    wxColour GetPanelColour() const;
    void SetTransparent(bool transparent) { m_transparent = transparent; }

    // Flags the hosting toolbox reads. Full height: the form wants the whole toolbox pane (its
    // icon groups are cleared first and, in the toolpath pane, the toolpath list is hidden while
    // it is shown). Framed: the form is centred under a caption bar inside a rounded frame.
    void SetFullHeight(bool on) { m_fullHeight = on; }
    bool IsFullHeight() const { return m_fullHeight; }
    void SetFramed(bool on) { m_framed = on; }
    bool IsFramed() const { return m_framed; }
    void SetButtonBackColour(const wxColour& colour) { m_buttonBack = colour; }
    bool HasOwnBackground() const { return m_ownBackground; }

    // Key handling as a key-down reaches the form: true when consumed (an accelerator fired, or
    // Escape while working).
    bool TranslateKey(int keyCode, bool shift, bool ctrl);
    // The static control whose bounds hold the point (client coordinates), or -1.
    int StaticAt(const wxPoint& point) const;

    const std::vector<utAccelerator>& GetAccelerators() const { return m_accelerators; }
    const std::vector<std::unique_ptr<utTaskPanelDlgImage>>& GetImages() const { return m_images; }
    const std::vector<std::unique_ptr<utXPGroupBoxInfo>>& GetGroupBoxes() const { return m_groupBoxes; }
    utTaskPanelDlgImage* FindImage(int controlId) const;

protected:
    void BindHandlers();
    void OnPaint(wxPaintEvent&);
    void OnCharHook(wxKeyEvent&);
    void OnLeftDown(wxMouseEvent&);
    void OnLeftUp(wxMouseEvent&);
    void OnMotion(wxMouseEvent&);
    void ApplyControlColours();
    void DrawImage(utTaskPanelDlgImage& image, wxDC& dc, const wxPoint& offset);
    void Reanchor(utTaskPanelDlgImage& image, bool invalidate);

private:
    struct StaticBounds {
        int controlId;
        wxRect rect;
    };

    utTaskPanelGroup* m_group = nullptr;
    bool m_ownBackground;
    bool m_transparent = false;
    wxColour m_override;    // not ok: none
    wxColour m_buttonBack;  // not ok: none
    std::vector<utAccelerator> m_accelerators;
    std::vector<std::unique_ptr<utTaskPanelDlgImage>> m_images;
    std::vector<StaticBounds> m_statics;
    std::vector<std::unique_ptr<utXPGroupBoxInfo>> m_groupBoxes;
    bool m_fullHeight = false;
    bool m_framed = false;
    int m_pressedImage = NoCommand;
    int m_tipControl = -1;
};
