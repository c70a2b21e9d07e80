// Shows what a lenient read of a drawing found: information lines in one list, errors with the value
// found, what it was checked against and what replaced it in the other.
#pragma once

#include "import/reader/dxfAuditReport.h"

#include <wx/dialog.h>

#include <vector>

class wxListCtrl;

class dxfAuditDialog : public wxDialog {
public:
    static constexpr int TemplateId = 147;
    static constexpr int InfoListId = 1021;
    static constexpr int ErrorListId = 1020;

    // Refers to the reports; owns nothing of them.
    dxfAuditDialog(wxWindow* parent, const std::vector<dxfAuditReport>& reports);

    // One report as the last item of its list.
    void AddReport(const dxfAuditReport& report);
    // Widens the columns, and the dialog within the screen, to what they show.
    void FitColumns();

    wxListCtrl* GetInfoList() const { return m_info; }
    wxListCtrl* GetErrorList() const { return m_errors; }

private:
    wxListCtrl* m_info;
    wxListCtrl* m_errors;
};
