/*
 * Builds a property grid from the item table of BramlexOptionsModel and keeps grid and model in
 * step. Values flow from the model to the grid in RefreshGrid, and one at a time back to the model
 * in OnChanged. The link between a table entry and its grid row is the name ItemName makes from
 * the entry's index. RunOptionsDialog shows the dialog modally and then writes the model to the
 * program options.
 */
#include "app/BramlexOptions.h"

#include <wx/button.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "util/controls/utTaskPanelDlg.h"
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

// The inverse of ToColour, without the alpha: red 0x12, green 0x34 and blue 0x56 give 0x12 |
// 0x3400 | 0x560000 = 0x563412.
unsigned FromColour(const wxColour& colour)
{
    return colour.Red() | (colour.Green() << 8) | (colour.Blue() << 16);
}

// The index counts from 0 in the whole of Items(), not within a category. FillPropertyGrid,
// RefreshGrid and OnChanged must all name properties this way, since captions change with the
// language and cannot serve as keys.
wxString ItemName(size_t index)
{
    return wxString::Format("item%zu", index);
}
}  // namespace

BramlexOptions::BramlexOptions(wxWindow* parent)
    : wxDialog(parent, TemplateId, OptionText(IdsCaption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    const long gridStyle = wxPG_SPLITTER_AUTO_CENTER | wxPG_DEFAULT_STYLE | wxPG_BOLD_MODIFIED;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* form = new utTaskPanelDlg(nullptr, TemplateId);
    if (form->CreateFromTemplate(this, TemplateId)) {
        m_form = form;
        m_form->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        // The grid takes the placeholder's place and size, and grows with the dialog.
        wxWindow* placeholder = m_form->FindWindow(PlaceholderId);
        // Without a placeholder the grid gets a fixed rectangle, 6 pixels in from the form's
        // corner.
        const wxRect where = placeholder ? placeholder->GetRect() : wxRect(wxPoint(6, 6), wxSize(500, 440));
        m_grid = new wxPropertyGrid(m_form, GridId, where.GetPosition(), where.GetSize(), gridStyle);
        if (placeholder) {
            // Replace puts the grid into the placeholder's sizer slot but does not destroy the
            // placeholder, so it is hidden below; otherwise both windows would show in one place.
            if (wxSizer* holder = placeholder->GetContainingSizer())
                holder->Replace(placeholder, m_grid);
            placeholder->Hide();
        }
        sizer->Add(m_form, 1, wxEXPAND);
    } else {
        delete form;
        // With no form the dialog itself is the grid's parent, and m_form stays null.
        m_grid = new wxPropertyGrid(this, GridId, wxDefaultPosition, wxSize(500, 440), gridStyle);
        sizer->Add(m_grid, 1, wxEXPAND | wxALL, 6);
    }
    m_grid->SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    SetSizerAndFit(sizer);
    // The grid has to exist by now, and m_model is already filled, because its constructor reads
    // the options before this body runs.
    FillPropertyGrid();
    Bind(wxEVT_PG_CHANGED, &BramlexOptions::OnChanged, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReset(); }, ResetId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Ends an edit still open in the grid's editor, so that a value typed without Enter
        // reaches OnChanged before the dialog closes.
        m_grid->CommitChangesFromEditor();
        if (IsModal())
            EndModal(wxID_OK);
        else
            Hide();
    }, OkId);
}

void BramlexOptions::FillPropertyGrid()
{
    // These texts are static in wxWidgets: they apply to the bool properties of every grid in the
    // program.
    wxPropertyGrid::SetBoolChoices(OptionText(BramlexOptionsModel::TrueText), OptionText(BramlexOptionsModel::FalseText));
    const auto& items = BramlexOptionsModel::Items();
    // The whole table is walked once per category, so rows keep their table order within a group,
    // and a category without items still gets its heading.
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
    // The properties were made without values. This must follow the loops, because RefreshGrid
    // looks up every item by name and uses the result without a null check.
    RefreshGrid();
}

void BramlexOptions::RefreshGrid()
{
    const auto& items = BramlexOptionsModel::Items();
    for (size_t i = 0; i < items.size(); ++i) {
        wxPGProperty* property = m_grid->GetPropertyByName(ItemName(i));
        // Visiting the member pointer compiles the lambda once for each field type, and the if
        // constexpr chain picks the matching wxVariant form. An int goes in as long, the type
        // wxIntProperty works with; an unsigned field is taken as a colour.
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
                    // wxColour goes into a wxVariant through the stream operator, as wxVariant has
                    // no constructor for it.
                    value << ToColour(m_model.*field);
                    property->SetValue(value);
                }
            },
            items[i].field);
    }
    m_grid->Refresh();
}

// Finds the table entry by the property's name and stores the new value in the bound model field.
// Setting values in RefreshGrid does not raise this event, so the two do not call each other in a
// loop.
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
    // The model comes first: RefreshGrid only shows what m_model holds.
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
