// The options dialog: the layout 602 of the language bundle, whose placeholder (1888) gives way to
// the program options in a property grid (control 442), with OK (1) and Reset (1025) below it.
// Editing changes only the dialog's model; RunOptionsDialog applies it when the dialog closes,
// however it closes.
#pragma once
#include <wx/dialog.h>

#include "app/BramlexOptionsModel.h"

class utTaskPanelDlg;
class wxPropertyGrid;
class wxPropertyGridEvent;

class BramlexOptions : public wxDialog {
public:
    static constexpr int TemplateId = 602;
    static constexpr int GridId = 442;
    static constexpr int PlaceholderId = 1888;
    static constexpr int OkId = 1;
    static constexpr int ResetId = 1025;
    static constexpr int NoteId = 1890;
    static constexpr unsigned IdsCaption = 718;

    explicit BramlexOptions(wxWindow* parent);

    BramlexOptionsModel& GetModel() { return m_model; }
    wxPropertyGrid* GetGrid() const { return m_grid; }
    // The form loaded from the layout; null when the bundle has none (the grid then fills the
    // dialog on its own and the window's close box ends it).
    utTaskPanelDlg* GetForm() const { return m_form; }
    // Reset: the defaults written at once, then read into the grid.
    void OnReset();

private:
    void FillPropertyGrid();
    void RefreshGrid();
    void OnChanged(wxPropertyGridEvent& event);

    BramlexOptionsModel m_model;
    utTaskPanelDlg* m_form = nullptr;
    wxPropertyGrid* m_grid = nullptr;
};

// Command 33251: runs the dialog modally and applies what it holds when it closes.
void RunOptionsDialog(wxWindow* parent);
