/*
 * Joins the controls of the simulation form's window to a CSimulationForm, which holds the
 * settings and decides what a command does. A user's action reaches OnButton, which reads the
 * controls into one Values and passes it to the form's method for that control. The way back is
 * the refresher given to the form in the constructor: it shows the form's values and enables
 * controls by its rules. While values are being shown, m_showing keeps OnButton from taking the
 * changes for the user's. Controls are looked up by id at each use, and one that is absent is
 * passed over.
 */
#include "view3d/windows/CSimulationFormWindow.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/colordlg.h>
#include <wx/radiobut.h>

#include "util/controls/utLanguageBundle.h"
#include "util/utStringTable.h"

namespace {
// Red is in the lowest byte: 0x000096 gives red 150, green 0, blue 0.
wxColour ColourToWx(uint32_t c)
{
    return wxColour(static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                    static_cast<unsigned char>((c >> 16) & 0xFF));
}

// The inverse of ColourToWx; alpha is dropped and the top byte stays 0.
uint32_t FromWx(const wxColour& c)
{
    return static_cast<uint32_t>(c.Red()) | (static_cast<uint32_t>(c.Green()) << 8) |
           (static_cast<uint32_t>(c.Blue()) << 16);
}

// Null both when no window has the id and when it is a control of another type, so callers test
// the result.
template <class T>
T* FindControl(const wxWindow* owner, int id)
{
    return dynamic_cast<T*>(owner->FindWindow(id));
}
}  // namespace

CSimulationFormWindow::CSimulationFormWindow(bool extraGroup)
    : m_form(std::make_unique<CSimulationForm>(extraGroup))
{
    // The form may ask for a refresh while the window has no handle; there is nothing to show
    // then, and OnInitDialog fills the controls later.
    m_form->SetViewRefresher([this] {
        if (GetHandle()) {
            ShowValues(m_form->ToControls());
            UpdateControls();
        }
    });
}

CSimulationFormWindow::~CSimulationFormWindow()
{
    // The form is still alive in this body, as members go after it. Clearing the refresher keeps
    // it from calling into a window that is being taken down.
    m_form->SetViewRefresher({});
}

bool CSimulationFormWindow::OnInitDialog()
{
    using F = CSimulationForm;
    // The form paints its group boxes itself and keeps their windows hidden (one shown would lie
    // over the controls inside it and take their clicks): without the extra group its box goes
    // before the form takes the group boxes up.
    if (wxWindow* group = FindWindow(F::IdExtraGroup); group && !m_form->HasExtraGroup())
        group->Destroy();
    if (!utTaskPanelDlg::OnInitDialog())
        return false;
    if (auto* list = FindControl<wxChoice>(this, F::IdMaterialList)) {
        // The position in the list is the material number that ReadControls and ShowValues
        // exchange with the form, so the names must keep the form's order.
        list->Clear();
        for (const std::wstring& name : F::GetMaterialNames())
            list->Append(wxString(name));
    }
    // The pickers open our colour dialog, whose palette holds the user colours, in place of GTK's
    // own chooser (which keeps its custom colours to itself): a click or the keys that press the
    // button are taken before the button sees them.
    for (int i = 0; i < 3; ++i)
        m_colourData.SetCustomColour(i, ColourToWx(UserColours[i]));
    for (int id : {F::IdInlayColour, F::IdMaterialColour, F::IdToolpathColour}) {
        auto* picker = FindControl<wxColourPickerCtrl>(this, id);
        if (!picker)
            continue;
        picker->Bind(wxEVT_COLOURPICKER_CHANGED, [this, id](wxColourPickerEvent&) { OnButton(id); });
        if (wxControl* button = picker->GetPickerCtrl()) {
            // The dialog is modal, so it is opened through CallAfter once the mouse event is done
            // with. Without Skip the button does not see the click.
            button->Bind(wxEVT_LEFT_DOWN, [this, id](wxMouseEvent&) { CallAfter([this, id] { ChooseColour(id); }); });
            // Swallowed as well, or the second click of a double-click would reach the button and
            // open its own chooser.
            button->Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
            button->Bind(wxEVT_KEY_DOWN, [this, id](wxKeyEvent& e) {
                const int key = e.GetKeyCode();
                if (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
                    CallAfter([this, id] { ChooseColour(id); });
                else
                    e.Skip();
            });
        }
    }
    // The controls into the settings, with animate and draw-tool as the settings keep them.
    ShowValues(m_form->ToControls());
    // The three arrays run in step. A picture that can't be loaded leaves the button's label as it
    // was, but the tooltip is still set.
    for (int i = 0; i < 5; ++i) {
        if (auto* button = FindControl<wxBitmapButton>(this, IconButtons[i])) {
            wxImage image;
            if (utLoadPicture(static_cast<unsigned>(Icons[i]), image) && image.IsOk())
                button->SetBitmapLabel(wxBitmap(image));
            button->SetToolTip(wxString(utGetString(ToolTips[i])));
        }
    }
    // Command events travel up from the control to its parent, so binding on the window by id also
    // works for a control that the layout lacks.
    for (int id : {F::IdReset, F::IdSaveImage, F::IdSimulateCurrent, F::IdSimulateAll, F::IdKeepCutFree,
                   F::IdSimulateVisible, F::CmdAnimate, F::CmdStop, F::CmdNextMove, F::CmdStep, F::IdClose,
                   F::IdApplyToolpathColour})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnButton(id); }, id);
    for (int id : {F::IdAnimate, F::IdDrawTool})
        Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) { OnButton(id); }, id);
    for (int id : {F::IdFillMaterial, F::IdFillInlay, F::IdFillToolpath})
        Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { OnButton(id); }, id);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnButton(F::IdMaterialList); }, F::IdMaterialList);
    UpdateControls();
    m_form->OnInitialised();
    return true;
}

bool CSimulationFormWindow::ChooseColour(int pickerId)
{
    auto* picker = FindControl<wxColourPickerCtrl>(this, pickerId);
    // The call was queued by CallAfter, so the picker may have been disabled since the click.
    if (!picker || !picker->IsEnabled())
        return false;
    m_colourData.SetColour(picker->GetColour());
    wxColourDialog dialog(this, &m_colourData);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The palette as the user left it serves the next picker too.
    m_colourData = dialog.GetColourData();
    picker->SetColour(m_colourData.GetColour());
    // Told directly, as if the picker had reported the change itself: the form then gets the new
    // colour through ReadControls.
    OnButton(pickerId);
    return true;
}

CSimulationForm::Values CSimulationFormWindow::ReadControls() const
{
    using F = CSimulationForm;
    // Starting from the form's own values means that a missing control, or a list with nothing
    // selected, leaves its setting unchanged.
    CSimulationForm::Values v = m_form->ToControls();
    // Relies on the three fill mode ids being consecutive, starting at IdFillMaterial.
    for (int i = 0; i < 3; ++i)
        if (auto* radio = FindControl<wxRadioButton>(this, F::IdFillMaterial + i); radio && radio->GetValue())
            v.fillRadio = i;
    if (auto* list = FindControl<wxChoice>(this, F::IdMaterialList); list && list->GetSelection() >= 0)
        v.material = list->GetSelection();
    if (auto* p = FindControl<wxColourPickerCtrl>(this, F::IdInlayColour))
        v.inlayColour = FromWx(p->GetColour());
    if (auto* p = FindControl<wxColourPickerCtrl>(this, F::IdMaterialColour))
        v.materialColour = FromWx(p->GetColour());
    if (auto* p = FindControl<wxColourPickerCtrl>(this, F::IdToolpathColour))
        v.toolpathColour = FromWx(p->GetColour());
    if (auto* c = FindControl<wxCheckBox>(this, F::IdAnimate))
        v.animate = c->GetValue();
    if (auto* c = FindControl<wxCheckBox>(this, F::IdDrawTool))
        v.drawTool = c->GetValue();
    return v;
}

void CSimulationFormWindow::ShowValues(const CSimulationForm::Values& v)
{
    using F = CSimulationForm;
    // Setting a control may raise the event a user's change would; OnButton returns at once while
    // this is set, so half-shown values don't go back to the form.
    m_showing = true;
    if (auto* radio = FindControl<wxRadioButton>(this, F::IdFillMaterial + (v.fillRadio == 1 ? 1 : 0)))
        radio->SetValue(true);
    // A material number past the end of the list leaves the selection alone.
    if (auto* list = FindControl<wxChoice>(this, F::IdMaterialList); list && v.material < static_cast<int>(list->GetCount()))
        list->SetSelection(v.material);
    if (auto* p = FindControl<wxColourPickerCtrl>(this, F::IdInlayColour))
        p->SetColour(ColourToWx(v.inlayColour));
    if (auto* p = FindControl<wxColourPickerCtrl>(this, F::IdMaterialColour))
        p->SetColour(ColourToWx(v.materialColour));
    if (auto* p = FindControl<wxColourPickerCtrl>(this, F::IdToolpathColour))
        p->SetColour(ColourToWx(v.toolpathColour));
    if (auto* c = FindControl<wxCheckBox>(this, F::IdAnimate))
        c->SetValue(v.animate);
    if (auto* c = FindControl<wxCheckBox>(this, F::IdDrawTool))
        c->SetValue(v.drawTool);
    m_showing = false;
}

bool CSimulationFormWindow::UpdateControls()
{
    using F = CSimulationForm;
    const CSimulationForm::Rules rules = m_form->GetRules();
    // One rule may govern several controls: the toolpath picker goes with its apply button, the
    // material picker with its label.
    const std::pair<int, bool> enables[] = {
        {F::IdInlayColour, rules.inlayPicker},       {F::IdToolpathColour, rules.toolpathPicker},
        {F::IdApplyToolpathColour, rules.toolpathPicker}, {F::IdMaterialColour, rules.materialPicker},
        {F::IdMaterialColourLabel, rules.materialPicker}, {F::IdDrawTool, rules.drawTool}};
    for (const auto& [id, on] : enables)
        if (wxWindow* w = FindWindow(id))
            w->Enable(on);
    for (const auto& [picture, on] : rules.pictures)
        ShowImage(picture, on, false);
    Refresh();
    return true;
}

void CSimulationFormWindow::OnButton(int id)
{
    using F = CSimulationForm;
    if (m_showing)
        return;
    // Read before the form is called, since the form may run the refresher, which writes its own
    // values over the controls.
    const CSimulationForm::Values values = ReadControls();
    switch (id) {
    case F::IdInlayColour: m_form->OnInlayColourChosen(values); break;
    case F::IdMaterialColour: m_form->OnMaterialColourChosen(values); break;
    case F::IdMaterialList: m_form->OnMaterialChosen(values); break;
    case F::IdFillMaterial:
    case F::IdFillInlay:
    case F::IdFillToolpath: m_form->OnFillModeClicked(values); break;
    // These two only store the values, and the enabling is brought up to date here.
    case F::IdAnimate:
    case F::IdDrawTool:
        m_form->FromControls(values);
        UpdateControls();
        break;
    case F::IdToolpathColour: m_form->OnToolpathColourChosen(values); break;
    case F::IdApplyToolpathColour: m_form->OnToolpathColourToAll(values); break;
    default: m_form->OnCommand(id, values); break;
    }
}

void CSimulationFormWindow::OnCancel()
{
    // Cancelling takes the same way as the close button, leaving it to the form what closing
    // means.
    m_form->OnCommand(CSimulationForm::IdClose, ReadControls());
}
