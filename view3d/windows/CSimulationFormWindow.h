// The simulation form's window in the toolpath toolbox, from layout 601: the buttons that cut the
// toolpaths into the block, the run's five icon buttons (animate, stop, next move, step, the
// visible toolpaths), the material list, the fill modes and the three colour pickers. It only
// hands the controls' values to CSimulationForm and shows what it answers.
#pragma once
#include <cstdint>
#include <memory>

#include <wx/colourdata.h>

#include "util/controls/utTaskPanelDlg.h"
#include "view3d/CSimulationForm.h"

class CSimulationFormWindow : public utTaskPanelDlg {
public:
    // The icon buttons: commands, icons and tooltips in this order.
    static constexpr int IconButtons[5] = {CSimulationForm::CmdAnimate, CSimulationForm::CmdStop,
                                           CSimulationForm::CmdNextMove, CSimulationForm::CmdStep,
                                           CSimulationForm::IdSimulateVisible};
    static constexpr int Icons[5] = {632, 631, 634, 633, 630};
    static constexpr unsigned ToolTips[5] = {824, 825, 826, 827, 828};

    explicit CSimulationFormWindow(bool extraGroup = true);
    ~CSimulationFormWindow() override;

    bool OnInitDialog() override;
    void OnCancel() override;
    bool UpdateControls() override;
    CSimulationForm& GetForm() { return *m_form; }

    // The user colours the pickers offer: their colour dialog shows them in its palette.
    static constexpr uint32_t UserColours[3] = {0x000096u, 0x009600u, 0x960000u};  // red, green, blue
    const wxColourData& GetColourData() const { return m_colourData; }
    // The colour dialog of a picker (with the user colours); on OK the picker takes the colour
    // chosen and the form hears of it. False when cancelled or the picker is disabled.
    bool ChooseColour(int pickerId);

    // What the controls hold now, and showing the settings in them.
    CSimulationForm::Values ReadControls() const;
    void ShowValues(const CSimulationForm::Values& values);

private:
    void OnButton(int id);

    std::unique_ptr<CSimulationForm> m_form;
    wxColourData m_colourData;
    bool m_showing = false;
};
