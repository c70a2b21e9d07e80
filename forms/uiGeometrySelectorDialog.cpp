/*
 * Lets the user choose which vectors to select, by shape, circle diameter and layer, and updates
 * the selection while the dialog is open. Control events lead to TakeValues, which writes the
 * controls into the presenter's filter, and then to UpdateControls, which enables controls from it
 * and has the presenter renew the selection. That order matters, since UpdateControls works from
 * the presenter and not from the controls. Typed sizes wait for a timer, and each way out goes
 * through End, which stops it.
 */
#include "forms/uiGeometrySelectorDialog.h"

#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

#include "drawing/vcViewHost.h"
#include "drawing/vcGeometryFilter.h"
#include "forms/uiLayerDialogBody.h"
#include "util/controls/utEditFields.h"
#include "util/controls/utLanguageBundle.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"
#include "util/utStringTable.h"

namespace {
// Gives null both for a missing control and for one of another class, so callers need a single
// test and a layout may lack a control.
template <typename T>
T* As(wxWindow* window)
{
    return dynamic_cast<T*>(window);
}
}  // namespace

uiGeometrySelectorDialog::uiGeometrySelectorDialog(wxWindow* parent, uiGeometrySelectorPresenter& presenter, bool option)
    : wxDialog(parent, wxID_ANY, "Select Vectors", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      m_presenter(presenter), m_typing(this), m_option(option)
{
    // Without a body the constructor stops here, and Run checks IsReady before it shows the
    // dialog.
    m_body = uiMakeLayerDialogBody(this, uiGeometrySelectorPresenter::TemplateId, [this] { End(wxID_CANCEL); });
    if (!m_body)
        return;
    m_list = As<wxListCtrl>(Control(IdLayerList));
    if (wxWindow* box = Control(IdOption))
        box->Show(presenter.IsOptionOffered());
    if (auto* box = As<wxCheckBox>(Control(IdOption)))
        box->SetValue(m_option);
    if (m_list) {
        // The column is made slightly narrower than the list.
        m_list->InsertColumn(0, wxString(utGetString(uiGeometrySelectorPresenter::IdsLayerColumn)), wxLIST_FORMAT_LEFT,
                             m_list->GetClientSize().x - 4);
        // SetImageList does not take ownership, so the images are kept in a member for as long as
        // the list uses them.
        m_images = uiMakeLayerRowImages();
        m_list->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
        m_list->EnableCheckBoxes(true);
        const auto checked = [this](wxListEvent& event) {
            // CheckItem sends the same events as a click. Without this test, filling the list
            // would report each mark back to the presenter as the user's choice.
            if (m_refilling)
                return;
            const long item = event.GetIndex();
            auto* layer = reinterpret_cast<vcCadLayer*>(m_list->GetItemData(item));
            // A hidden layer's mark cannot be changed: it is put back.
            if (!m_presenter.SetLayerChecked(layer, m_list->IsItemChecked(item))) {
                // Putting the mark back sends another event, which the flag makes this handler
                // ignore.
                m_refilling = true;
                m_list->CheckItem(item, !m_list->IsItemChecked(item));
                m_refilling = false;
                return;
            }
            UpdateControls();
        };
        m_list->Bind(wxEVT_LIST_ITEM_CHECKED, checked);
        m_list->Bind(wxEVT_LIST_ITEM_UNCHECKED, checked);
    }
    const wxString unit(GetAppServices().GetUnitLabel());
    for (int id : {IdDiameterUnit, IdToleranceUnit})
        if (auto* label = As<wxStaticText>(Control(id)))
            label->SetLabel(unit);

    // Any of these controls causes all values to be read again, so a handler need not know which
    // one changed.
    const auto reread = [this](wxCommandEvent&) {
        TakeValues();
        UpdateControls();
    };
    for (int id : {IdSelectOpen, IdSelectClosed, IdAnyDiameter, IdToolDiameter, IdGivenDiameter})
        m_body->Bind(wxEVT_CHECKBOX, reread, id);
    for (int id : {IdAnyShape, IdCirclesOnly})
        m_body->Bind(wxEVT_RADIOBUTTON, reread, id);
    for (int id : {IdAllLayers, IdCheckedLayers})
        m_body->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            // The filter takes the new layer choice first, so that the presenter gives the rows
            // and the selection for that choice.
            TakeValues();
            RefreshLayerList();
            UpdateControls();
        }, id);
    for (int id : {IdDiameter, IdTolerance}) {
        // The selection follows a pause in typing, or leaving the field.
        m_body->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_typing.StartOnce(TypingPauseMs); }, id);
        // Leaving the field takes the value at once. The event is skipped so that the text control
        // still sees the loss of focus, and the timer is stopped so that the same update does not
        // run a second time.
        if (wxWindow* field = Control(id))
            field->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
                event.Skip();
                m_typing.Stop();
                TakeValues();
                UpdateControls();
            });
    }
    // The typing timer was created with this dialog as its owner, so its events arrive here.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        TakeValues();
        UpdateControls();
    });
    // Kept in the dialog only; Run passes it to the caller after OK.
    m_body->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { m_option = event.IsChecked(); }, IdOption);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Read once more, because OK can come before the typing pause has ended and the last
        // digits would be lost.
        TakeValues();
        End(wxID_OK);
    }, IdOK);
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { End(wxID_CANCEL); }, IdCancel);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { End(wxID_CANCEL); });

    // The controls are given the filter's values before the first update, which already renews the
    // selection, so the dialog opens showing the result of the current filter.
    ShowValues();
    RefreshLayerList();
    UpdateControls();
    const auto& rect = uiGeometrySelectorPresenter::lastRect;
    // Without a remembered rectangle the size stays as it was built, and Run centres the dialog.
    if (rect.width > 0 && rect.height > 0)
        SetSize(rect.x, rect.y, rect.width, rect.height);
}

uiGeometrySelectorDialog::~uiGeometrySelectorDialog()
{
    m_typing.Stop();
}

wxWindow* uiGeometrySelectorDialog::Control(int id) const
{
    return m_body ? m_body->FindWindow(id) : nullptr;
}

// Loads the controls from the filter. Both buttons of a radio pair are set from the same flag, one
// of them inverted, so they cannot disagree.
void uiGeometrySelectorDialog::ShowValues()
{
    const vcGeometryFilter& f = m_presenter.GetFilter();
    const auto check = [this](int id, bool on) {
        if (auto* box = As<wxCheckBox>(Control(id)))
            box->SetValue(on);
    };
    const auto radio = [this](int id, bool on) {
        if (auto* button = As<wxRadioButton>(Control(id)))
            button->SetValue(on);
    };
    check(IdSelectOpen, f.m_selectOpen);
    check(IdSelectClosed, f.m_selectClosed);
    radio(IdAnyShape, !f.m_selectCircles);
    radio(IdCirclesOnly, f.m_selectCircles);
    check(IdAnyDiameter, f.m_circleMatchAll);
    check(IdToolDiameter, f.m_matchToolDia);
    check(IdGivenDiameter, f.m_matchCircleDia);
    radio(IdAllLayers, !f.m_onlyOnLayers);
    radio(IdCheckedLayers, f.m_onlyOnLayers);
    const bool metric = GetAppServices().IsJobMetric();
    if (auto* edit = As<wxTextCtrl>(Control(IdDiameter)))
        utSetEditDouble(edit, f.m_circleDia, metric, -1);
    if (auto* edit = As<wxTextCtrl>(Control(IdTolerance)))
        utSetEditDouble(edit, f.m_circleTolerance, metric, -1);
}

// The reverse of ShowValues. A control the layout lacks leaves its filter value as it was, and for
// each radio pair one button is enough, the other being its opposite.
void uiGeometrySelectorDialog::TakeValues()
{
    vcGeometryFilter& f = m_presenter.GetFilter();
    const auto check = [this](int id, bool& value) {
        if (auto* box = As<wxCheckBox>(Control(id)))
            value = box->GetValue();
    };
    check(IdSelectOpen, f.m_selectOpen);
    check(IdSelectClosed, f.m_selectClosed);
    if (auto* circles = As<wxRadioButton>(Control(IdCirclesOnly)))
        f.m_selectCircles = circles->GetValue();
    check(IdAnyDiameter, f.m_circleMatchAll);
    check(IdToolDiameter, f.m_matchToolDia);
    check(IdGivenDiameter, f.m_matchCircleDia);
    if (auto* only = As<wxRadioButton>(Control(IdCheckedLayers)))
        f.m_onlyOnLayers = only->GetValue();
    // Sizes are lengths: a negative one is taken as its size.
    if (auto* edit = As<wxTextCtrl>(Control(IdDiameter)))
        f.m_circleDia = std::fabs(utGetEditDouble(edit));
    if (auto* edit = As<wxTextCtrl>(Control(IdTolerance)))
        f.m_circleTolerance = std::fabs(utGetEditDouble(edit));
}

void uiGeometrySelectorDialog::RefreshLayerList()
{
    if (!m_list)
        return;
    // Held over the whole refill, because setting the marks below sends check events.
    m_refilling = true;
    m_list->DeleteAllItems();
    long index = 0;
    for (const uiGeometrySelectorPresenter::LayerRow& row : m_presenter.GetLayerRows()) {
        const long item = m_list->InsertItem(index++, wxString(row.name), row.image);
        // The row carries its layer's pointer, which the check handler reads back, so a row must
        // not outlive its layer.
        m_list->SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(row.layer));
        m_list->CheckItem(item, row.checked);
    }
    m_refilling = false;
}

// More than a refresh of the display: each call also renews the selection, so it belongs after
// every change to the filter.
void uiGeometrySelectorDialog::UpdateControls()
{
    const uiGeometrySelectorPresenter::Enabling e = m_presenter.GetEnabling();
    const auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            if (wxWindow* control = Control(id))
                control->Enable(on);
    };
    enable({IdSelectOpen}, e.selectOpen);
    enable({IdAnyShape, IdCirclesOnly}, e.shapeChoice);
    enable({IdAnyDiameter}, e.anyDiameter);
    enable({IdGivenDiameter}, e.givenDiameter);
    enable({IdToolDiameter}, e.toolDiameter);
    enable({IdDiameterLabel, IdDiameter, IdDiameterUnit, IdToleranceLabel, IdTolerance, IdToleranceUnit},
           e.diameterFields);
    enable({IdLayerLabel, IdAllLayers, IdCheckedLayers}, e.layerChoice);
    enable({IdLayerList}, e.layerList);
    const std::wstring message = m_presenter.UpdateSelection();
    if (auto* text = As<wxStaticText>(Control(IdMessage)))
        text->SetLabel(wxString(message));
    // Asked last, after UpdateSelection, so that the answer can depend on the new selection.
    enable({IdOption}, m_presenter.IsOptionEnabled());
}

// The position and size are remembered for Cancel as well as OK, and the next dialog opens there.
// EndModal is allowed only while the dialog is modal; otherwise it is just hidden.
void uiGeometrySelectorDialog::End(int code)
{
    m_typing.Stop();
    const wxRect rect = GetRect();
    uiGeometrySelectorPresenter::lastRect = {rect.x, rect.y, rect.width, rect.height};
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

// A null useFilter means that the option is not offered. When given, it sets the option's first
// state and is written only after OK, so Cancel leaves it unchanged. A dialog that could not be
// built also answers false.
bool uiGeometrySelectorDialog::Run(wxWindow* parent, vcViewHost& job, vcGeometryFilter& filter, bool* useFilter)
{
    // Declared before the dialog, which refers to it and so has to be destroyed first.
    uiGeometrySelectorPresenter presenter(filter, useFilter != nullptr, &job);
    uiGeometrySelectorDialog dialog(parent, presenter, useFilter && *useFilter);
    if (!dialog.IsReady())
        return false;
    if (uiGeometrySelectorPresenter::lastRect.width <= 0)
        dialog.CentreOnParent();
    const bool ok = dialog.ShowModal() == wxID_OK;
    if (ok && useFilter)
        *useFilter = dialog.GetOption();
    return ok;
}
