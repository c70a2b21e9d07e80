/*
 * Reads a drawing that breaks off inside its circle, hands the resulting audit reports to the
 * dialog and checks that errors and plain notes land in separate lists.
 */
#include "import/dxfAuditDialog.h"
#include "import/dxfImport.h"

#include "util/controls/tests/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <chrono>
#include <string>

TEST(dxfAuditDialog, CutShortDrawingReadLenientlyListsTheLoss)
{
    std::string full = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n"
                       "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n";
    dxfImport import;
    // The text ends just before the circle's radius group, so the strict read fails and the
    // callback's true agrees to a lenient one.
    ASSERT_TRUE(import.ReadBuffer(full.substr(0, full.find("40\n5")), false, true,
                                  [](const std::wstring&) { return true; }));
    std::vector<dxfAuditReport> reports = import.GetAuditReports();
    // Added by hand with isError false, so the information list has a row too.
    reports.push_back({false, L"1 entity read before the cut", L"", L"", L""});

    StandInFrame frame;
    auto* dialog = new dxfAuditDialog(&frame, reports);
    EXPECT_EQ(dialog->GetId(), 147);
    EXPECT_EQ(dialog->FindWindow(1021), dialog->GetInfoList());
    EXPECT_EQ(dialog->FindWindow(1020), dialog->GetErrorList());
    EXPECT_EQ(dialog->GetInfoList()->GetItemCount(), 1);
    ASSERT_EQ(dialog->GetErrorList()->GetItemCount(), 1);
    EXPECT_EQ(dialog->GetErrorList()->GetItemText(0, 1), wxString("CIRCLE"));
    EXPECT_EQ(dialog->GetErrorList()->GetColumnCount(), 4);
    dialog->Show();
    RunPendingEvents();
    CaptureWindow(dialog, "dxf_audit_dialog.png");
    dialog->Destroy();
}
