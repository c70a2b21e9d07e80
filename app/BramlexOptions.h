// The options dialog: the program options in a property grid (control 442), with OK and Reset
// (1025). Editing changes only the dialog's model; RunOptionsDialog applies it when the dialog
// closes, however it closes.
#pragma once
#include <wx/dialog.h>

#include "app/BramlexOptionsModel.h"

class wxPropertyGrid;
class wxPropertyGridEvent;

class BramlexOptions : public wxDialog {
public:
    static constexpr int TemplateId = 602;
    static constexpr int GridId = 442;
    static constexpr int ResetId = 1025;
    static constexpr unsigned IdsCaption = 718;

    explicit BramlexOptions(wxWindow* parent);

    BramlexOptionsModel& GetModel() { return m_model; }
    wxPropertyGrid* GetGrid() const { return m_grid; }
    // Reset: the defaults written at once, then read into the grid.
    void OnReset();

private:
    void FillPropertyGrid();
    void RefreshGrid();
    void OnChanged(wxPropertyGridEvent& event);

    BramlexOptionsModel m_model;
    wxPropertyGrid* m_grid = nullptr;
};

// Command 33251: runs the dialog modally and applies what it holds when it closes.
void RunOptionsDialog(wxWindow* parent);
