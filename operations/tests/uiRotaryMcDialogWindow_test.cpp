// The rotary output dialog's window from its shipped layout under Xvfb, in the toolbox frame and
// as the modal dialog the save form shows.
#include "operations/uiRotaryMcDialogWindow.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "forms/tests/XScreenshot.h"
#include "operations/tests/FormHost.h"
#include "util/utMessagePresenter.h"
#include "util/utStringTable.h"

namespace {
// Works the window by control ids as a user would, then reads the result back from the dialog
// object, which the window edits by reference.
TEST(uiRotaryMcDialogWindow, ShowsTheProposalAndTakesTheUsersValuesOnOK)
{
    utScopedMessageResponder boxes;
    uiRotaryMcDialog dialog(true, 40.0, 314.159, false, true);
    FormHost host(wxSize(420, 420));
    auto* window = new uiRotaryMcDialogWindow(dialog);
    int ended = 0;
    // The callback only notes the button, so the window stays usable after OK and the Cancel click
    // further down can still be checked.
    window->SetEnd([&ended](int button) { ended = button; });
    ASSERT_TRUE(host.Adopt(window, uiRotaryMcDialog::TemplateId));

    auto* diameter = dynamic_cast<wxTextCtrl*>(window->FindWindow(uiRotaryMcDialog::IdDiameter));
    ASSERT_TRUE(diameter);
    EXPECT_EQ(diameter->GetValue(), "40.0");
    EXPECT_EQ(window->FindWindow(uiRotaryMcDialog::IdTitle)->GetLabel(), wxString(utGetString(524)));
    EXPECT_EQ(window->FindWindow(uiRotaryMcDialog::IdUnit)->GetLabel(), "mm");
    // The angle is the wrapped length over the circumference: 314.159 / (pi * 40) is 2.5 turns,
    // which gives 900 degrees.
    EXPECT_NE(window->FindWindow(uiRotaryMcDialog::IdAngle)->GetLabel().Find(" 900 "), wxNOT_FOUND);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(window->FindWindow(uiRotaryMcDialog::IdZOnAxis))->GetValue());
    ASSERT_TRUE(window->FindImage(uiRotaryMcDialog::IdPictureX));
    EXPECT_TRUE(window->FindImage(uiRotaryMcDialog::IdPictureX)->image.IsOk());
    SaveScreenshot(&host, "operations_rotary_output_dialog.png");

    // A diameter of 0 turns OK off and empties the angle; OK does nothing then.
    diameter->SetValue("0");
    EXPECT_FALSE(window->FindWindow(uiRotaryMcDialog::IdOK)->IsEnabled());
    EXPECT_EQ(window->FindWindow(uiRotaryMcDialog::IdAngle)->GetLabel(), "");
    ClickControl(window, uiRotaryMcDialog::IdOK);
    EXPECT_EQ(ended, 0);

    diameter->SetValue("50");
    EXPECT_TRUE(window->FindWindow(uiRotaryMcDialog::IdOK)->IsEnabled());
    ClickControl(window, uiRotaryMcDialog::IdZOnSurface);
    ClickControl(window, uiRotaryMcDialog::IdOK);
    EXPECT_EQ(ended, uiRotaryMcDialog::IdOK);
    EXPECT_DOUBLE_EQ(dialog.GetDiameter(), 50.0);
    EXPECT_TRUE(dialog.IsZOnSurface());
    ClickControl(window, uiRotaryMcDialog::IdCancel);
    EXPECT_EQ(ended, uiRotaryMcDialog::IdCancel);
    EXPECT_TRUE(boxes.Shown().empty());
    host.Drop(window);
}

TEST(uiRotaryMcDialogWindow, RunsModallyUntilAButtonEndsIt)
{
    struct Case {
        int button;
        const char* typed;
        double diameter;
    };
    for (const Case& c : {Case{uiRotaryMcDialog::IdOK, "25", 25.0}, Case{uiRotaryMcDialog::IdCancel, nullptr, 40.0}}) {
        uiRotaryMcDialog dialog(false, 40.0, 100.0, true, true);
        // The modal call below does not return until a button is clicked, so the click has to be
        // queued first; it then runs inside the dialog's own event loop. The case is captured by
        // value, so the queued call does not depend on the loop variable.
        wxTheApp->CallAfter([c] {
            for (wxWindow* top : wxTopLevelWindows) {
                auto* shell = dynamic_cast<wxDialog*>(top);
                // Other top-level windows may be open, so the search skips whatever is not a modal
                // dialog.
                if (!shell || !shell->IsModal())
                    continue;
                auto* edit = dynamic_cast<wxTextCtrl*>(shell->FindWindow(uiRotaryMcDialog::IdDiameter));
                if (edit && c.typed)
                    edit->SetValue(c.typed);
                // This click is what ends the modal loop; without it the test would hang.
                ClickControl(shell, c.button);
            }
        });
        EXPECT_EQ(uiRunRotaryMcDialog(dialog), c.button);
        EXPECT_DOUBLE_EQ(dialog.GetDiameter(), c.diameter);
    }
}
}  // namespace
