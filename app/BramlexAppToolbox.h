// A toolbox: the content of one docking pane of the main frame (start-up, drawing, toolpaths). It
// shows its icon groups (rows of command icons; a click posts the command to the main window)
// and at most one task-panel form below them, inside its scrolled task panel.
//
// Showing a form in a toolbox (what every form's opening command does):
//
//     auto* form = new RectangleEllipseForm(...);   // constructed without a window
//     MainFrame* frame = GetMainFrame();
//     BramlexAppToolbox* toolbox = frame->GetActiveToolbox();   // the drawing toolbox
//     if (form->IsFullHeight())
//         toolbox->CloseForm();                  // icon groups go; the frame rebuilds them later
//     if (!toolbox->ShowForm(form, 234, 213, 234)) // layout dialogs/234.xrc, caption 213, picture 234
//         delete form;                           // not shown: still the caller's
//
// ShowForm first removes the form already shown (a toolbox never holds two), creates the form's
// window from its layout in the language bundle (utTaskPanelDlg::CreateFromTemplate) inside a
// group of its own, captioned with the caption string and the picture, and sizes the group to the
// form. A form built in code instead creates its window first with GetFormParent() as parent;
// ShowForm then adopts that window. From then on the toolbox owns the form: RemoveForm,
// CloseForm, a later ShowForm or the toolbox's end destroy it (after the current event, so a form
// may close itself from its own button handler). The form closes itself through
// MainFrame::CloseForm(form). A form with its full-height flag shown in the toolpath toolbox
// hides the toolpath list until it is removed. Removing a form is refused while the program is
// working ("Error: Removing dialog box while app is working !").
#pragma once
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/BramlexToolboxModel.h"

class BramlexTaskPanel;
class BramlexTaskPanelGroup;
class BramlexTaskPanelPaintManager;
class utTaskPanelDlg;

// What holds a toolbox below another window it can hide (the toolpath pane's splitter).
class BramlexToolboxRowHost {
public:
    virtual ~BramlexToolboxRowHost() = default;
    virtual void HideUpperRow() = 0;
    virtual void ShowUpperRow() = 0;
};

// Where a 32-bit picture comes from.
enum class BramlexPictureSource { LanguageBundle, ProductOptions };
// A picture with its alpha channel: PNG with alpha only, so icons keep their transparency;
// anything else (no such picture, no alpha, not a PNG) gives an invalid bitmap.
wxBitmap LoadBitmap32(int bitmapId, BramlexPictureSource source = BramlexPictureSource::LanguageBundle);

class BramlexAppToolbox : public wxPanel {
public:
    // iconsOnly: icon groups show icons without captions, with the compact panel margins (the
    // drawing and toolpath toolboxes); clear for the start-up toolbox.
    BramlexAppToolbox(wxWindow* parent, bool iconsOnly);
    ~BramlexAppToolbox() override;

    // Shows form (a utTaskPanelDlg, usually without window yet) in a group whose id is
    // templateId, captioned with string captionId (0: no caption) and picture pictureId. Returns
    // the form's group, or null when it could not be shown (no layout for templateId, or the
    // form shown now may not be removed); the form is then still the caller's.
    BramlexTaskPanelGroup* ShowForm(utTaskPanelDlg* form, int templateId, int captionId, int pictureId);
    // Removes and destroys the form shown. True when there was none or it is gone; false when
    // refused (the program is working; a message says so) or its group was lost.
    bool RemoveForm();
    // Removes the form, then every icon group.
    void CloseForm();
    bool HasForm() const { return m_form != nullptr; }
    utTaskPanelDlg* GetForm() const { return m_form; }
    BramlexTaskPanelGroup* GetFormGroup() const { return m_formGroup; }
    // The parent a form built in code creates its window under before ShowForm.
    wxWindow* GetFormParent();

    // Adds the icons of toolbar resource toolbarId (bundle "toolbars/<id>.txt": the command ids in
    // order, 0 a separator) to the group whose caption is string key, making the group when it is
    // new. commands: the ids to show in order (0 or -1 an empty gap; ids without icon are left
    // out), or null for every id with an icon, last to first; an empty list shows nothing but
    // still adds the icons to the panel's pictures. bitmapId: 0 no icons, -1 the toolbar's own
    // strip "bitmaps/<toolbarId>.png", else that strip (square icons side by side). False when the
    // icons cannot be loaded or the group cannot be made.
    bool AddGroup(int toolbarId, int key, const std::vector<int>* commands, wxSize iconSize = wxSize(16, 16),
                  bool special = false, int bitmapId = -1);
    bool AddGroup(int toolbarId, int key, std::initializer_list<int> commands, wxSize iconSize, int bitmapId);
    const BramlexToolboxModel::Group* FindGroup(int key) const { return m_model.FindGroup(key); }
    BramlexTaskPanelGroup* FindPanelGroup(int key) const;
    void ShowAllGroups();
    void CollapseAllGroups();
    bool HideGroup(int key);
    bool HasNoGroups() const { return m_model.HasNoGroups(); }
    const BramlexToolboxModel& GetModel() const { return m_model; }

    // Pictures of the panel by id: from the language bundle, or (32-bit) from another source.
    bool AddPicture(int bitmapId, int pictureId);
    bool AddPicture32(int bitmapId, BramlexPictureSource source, int pictureId);
    // The panel owns its theme.
    void SetPanelTheme(std::unique_ptr<BramlexTaskPanelPaintManager> theme);

    BramlexTaskPanel* GetTaskPanel() const { return m_panel; }
    bool IsIconsOnly() const { return m_iconsOnly; }
    // The splitter the toolbox lies in, if any.
    void SetRowHost(BramlexToolboxRowHost* host) { m_rowHost = host; }
    // Where a clicked icon's command goes (the main frame posts it to itself).
    void SetCommandHandler(std::function<void(int)> handler);
    // Told after ShowForm has shown a form: the main frame brings the toolbox's pane out of its
    // strip, so that a form never opens in a folded pane.
    void SetFormShownHandler(std::function<void()> handler) { m_formShown = std::move(handler); }

    // The command ids of a toolbar resource in order, 0 for a separator; false when the bundle has
    // no such toolbar or it is not a list of numbers.
    static bool ReadToolbar(int toolbarId, std::vector<int>& ids);
    // The toolbox's pictures of a toolbar strip, by command id (tests and the menu use them).
    static bool LoadToolbarIcons(int toolbarId, int bitmapId, std::vector<int>& withIcons,
                                 std::vector<wxBitmap>& icons);

private:
    void OnSize(wxSizeEvent& event);
    void ApplyMargins();

    BramlexTaskPanel* m_panel = nullptr;
    BramlexToolboxModel m_model;
    bool m_iconsOnly;
    utTaskPanelDlg* m_form = nullptr;
    BramlexTaskPanelGroup* m_formGroup = nullptr;
    BramlexToolboxRowHost* m_rowHost = nullptr;
    std::function<void()> m_formShown;
};
