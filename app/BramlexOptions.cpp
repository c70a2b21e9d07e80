#include "app/BramlexOptions.h"

#include <wx/button.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>

#include "util/utStringTable.h"

namespace {
wxString OptionText(unsigned id)
{
    return wxString(utGetString(id));
}

// Colours are kept as 0x00BBGGRR.
wxColour ToColour(unsigned value)
{
    return wxColour(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

unsigned FromColour(const wxColour& colour)
{
    return colour.Red() | (colour.Green() << 8) | (colour.Blue() << 16);
}

wxString ItemName(size_t index)
{
    return wxString::Format("item%zu", index);
}
}  // namespace

BramlexOptions::BramlexOptions(wxWindow* parent)
    : wxDialog(parent, TemplateId, OptionText(IdsCaption), wxDefaultPosition, wxSize(520, 560),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_grid = new wxPropertyGrid(this, GridId, wxDefaultPosition, wxDefaultSize,
                                wxPG_SPLITTER_AUTO_CENTER | wxPG_DEFAULT_STYLE | wxPG_BOLD_MODIFIED);
    m_grid->SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    sizer->Add(m_grid, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK), 0, wxALL, 4);
    buttons->Add(new wxButton(this, ResetId, OptionText(ResetId)), 0, wxALL, 4);
    sizer->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxBOTTOM, 6);
    SetSizer(sizer);
    FillPropertyGrid();
    Bind(wxEVT_PG_CHANGED, &BramlexOptions::OnChanged, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReset(); }, ResetId);
}

void BramlexOptions::FillPropertyGrid()
{
    wxPropertyGrid::SetBoolChoices(OptionText(BramlexOptionsModel::TrueText), OptionText(BramlexOptionsModel::FalseText));
    const auto& items = BramlexOptionsModel::Items();
    for (unsigned category : BramlexOptionsModel::Categories) {
        wxPGProperty* parent = m_grid->Append(new wxPropertyCategory(OptionText(category), wxString::Format("cat%u", category)));
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            if (item.category != category)
                continue;
            wxPGProperty* property = nullptr;
            switch (item.kind) {
            case BramlexOptionsModel::Kind::Bool: property = new wxBoolProperty(OptionText(item.caption), ItemName(i)); break;
            case BramlexOptionsModel::Kind::Colour: property = new wxColourProperty(OptionText(item.caption), ItemName(i)); break;
            case BramlexOptionsModel::Kind::Number: property = new wxIntProperty(OptionText(item.caption), ItemName(i)); break;
            case BramlexOptionsModel::Kind::Real:
                property = new wxFloatProperty(OptionText(item.caption), ItemName(i));
                property->SetAttribute(wxPG_FLOAT_PRECISION, 4);
                break;
            }
            m_grid->AppendIn(parent, property);
            if (item.description != 0)
                property->SetHelpString(OptionText(item.description));
        }
        parent->SetExpanded(true);
    }
    RefreshGrid();
}

void BramlexOptions::RefreshGrid()
{
    const auto& items = BramlexOptionsModel::Items();
    for (size_t i = 0; i < items.size(); ++i) {
        wxPGProperty* property = m_grid->GetPropertyByName(ItemName(i));
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(m_model.*field)>;
                if constexpr (std::is_same_v<T, bool>)
                    property->SetValue(wxVariant(m_model.*field));
                else if constexpr (std::is_same_v<T, int>)
                    property->SetValue(wxVariant(static_cast<long>(m_model.*field)));
                else if constexpr (std::is_same_v<T, double>)
                    property->SetValue(wxVariant(m_model.*field));
                else {
                    wxVariant value;
                    value << ToColour(m_model.*field);
                    property->SetValue(value);
                }
            },
            items[i].field);
    }
    m_grid->Refresh();
}

void BramlexOptions::OnChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* property = event.GetProperty();
    const auto& items = BramlexOptionsModel::Items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (property->GetName() != ItemName(i))
            continue;
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(m_model.*field)>;
                wxVariant value = property->GetValue();
                if constexpr (std::is_same_v<T, bool>)
                    m_model.*field = value.GetBool();
                else if constexpr (std::is_same_v<T, int>)
                    m_model.*field = static_cast<int>(value.GetLong());
                else if constexpr (std::is_same_v<T, double>)
                    m_model.*field = value.GetDouble();
                else {
                    wxColour colour;
                    colour << value;
                    m_model.*field = FromColour(colour);
                }
            },
            items[i].field);
    }
}

void BramlexOptions::OnReset()
{
    m_model.Reset();
    RefreshGrid();
}

void RunOptionsDialog(wxWindow* parent)
{
    BramlexOptions dialog(parent);
    dialog.ShowModal();
    // Closing it in any way applies what it holds.
    dialog.GetModel().ApplyOptions();
}
