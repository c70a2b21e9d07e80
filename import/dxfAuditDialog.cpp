/*
 * Builds a dialog with two stacked report lists and fills them from the audit reports. The
 * constructor creates the controls and the columns, passes each report to AddReport, which picks
 * the list by the report's error flag, and then lets FitColumns measure the finished contents. A
 * report added later is not measured until FitColumns runs again.
 */
#include "import/dxfAuditDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

dxfAuditDialog::dxfAuditDialog(wxWindow* parent, const std::vector<dxfAuditReport>& reports)
    : wxDialog(parent, TemplateId, wxS("Drawing audit"), wxDefaultPosition, wxSize(460, 420),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, wxS("Information")), 0, wxLEFT | wxTOP, 6);
    m_info = new wxListCtrl(this, InfoListId, wxDefaultPosition, wxSize(-1, 120), wxLC_REPORT | wxLC_SINGLE_SEL);
    sizer->Add(m_info, 1, wxEXPAND | wxALL, 6);
    sizer->Add(new wxStaticText(this, wxID_ANY, wxS("Errors")), 0, wxLEFT, 6);
    m_errors = new wxListCtrl(this, ErrorListId, wxDefaultPosition, wxSize(-1, 160), wxLC_REPORT | wxLC_SINGLE_SEL);
    sizer->Add(m_errors, 1, wxEXPAND | wxALL, 6);
    sizer->Add(CreateButtonSizer(wxOK), 0, wxALIGN_RIGHT | wxALL, 6);
    // The dialog now owns the sizer, and as their parent window it also destroys both lists, so
    // the member pointers must not be deleted.
    SetSizer(sizer);

    m_info->InsertColumn(0, wxS("Name"), wxLIST_FORMAT_LEFT, 400);
    m_info->DeleteAllItems();
    const wchar_t* columns[4] = {L"Name", L"Value", L"Validation", L"Default value"};
    for (long c = 0; c < 4; ++c) m_errors->InsertColumn(c, wxString(columns[c]), wxLIST_FORMAT_LEFT, 100);
    m_errors->DeleteAllItems();
    // Columns must exist before this, as AddReport fills them by index.
    for (const dxfAuditReport& report : reports) AddReport(report);
    FitColumns();
}

void dxfAuditDialog::FitColumns()
{
    // Every column as wide as its widest text or its header, and the dialog wide enough to show
    // them all, within the screen.
    int widest = 0;
    for (wxListCtrl* list : {m_info, m_errors}) {
        int total = 0;
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
            const int header = list->GetColumnWidth(c);
            list->SetColumnWidth(c, wxLIST_AUTOSIZE);
            // A header 60 wide over text 90 wide gives max(60, 90) + 8 = 98.
            list->SetColumnWidth(c, std::max(header, list->GetColumnWidth(c)) + 8);
            total += list->GetColumnWidth(c);
        }
        // The lists are stacked, so the wider one decides, not their sum.
        widest = std::max(widest, total);
    }
    // Without a parent, or with one on no display, display 0 is used.
    const int index = GetParent() ? wxDisplay::GetFromWindow(GetParent()) : wxNOT_FOUND;
    const int screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea().GetWidth();
    // The screen limit is applied last and wins: on a 1000 wide screen, columns totalling 1200
    // give min(1240, 900) = 900.
    const int width = std::min(std::max(GetSize().GetWidth(), widest + 40), screen * 9 / 10);
    SetSize(width, GetSize().GetHeight());
}

void dxfAuditDialog::AddReport(const dxfAuditReport& report)
{
    if (!report.isError) {
        // An information line keeps only its name; its other fields are dropped.
        m_info->InsertItem(m_info->GetItemCount(), wxString(report.name));
        return;
    }
    // InsertItem fills column 0 and returns the row that the next three calls need.
    long item = m_errors->InsertItem(m_errors->GetItemCount(), wxString(report.name));
    m_errors->SetItem(item, 1, wxString(report.value));
    m_errors->SetItem(item, 2, wxString(report.validation));
    m_errors->SetItem(item, 3, wxString(report.defaultValue));
}
