/*
 * Checks how events are routed to controllers, what a typed equals sign does in the calculating
 * edit box, and how the font controls derive their fonts. The routing test works on plain objects,
 * while the others create real controls in a frame. The edit box test sends simulated keys, so the
 * field needs the focus first and the pending events have to run before its value is read.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "util/controls/CCalcEdit.h"
#include "util/controls/CFontCtrl.h"
#include "util/controls/FL_ControlDisp.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utMessagePresenter.h"

namespace {
// Stores the events it receives, so a test can see which controller was picked and how often.
class Recorder : public FLbase_Controller {
public:
    explicit Recorder(int kind) : FLbase_Controller(kind) {}
    void OnEvent(int event, FLtextControl*) override { events.push_back(event); }
    std::vector<int> events;
};

class TextStub : public FLtextControl {
public:
    std::wstring GetWindowText() const override { return text; }
    void SetWindowText(const std::wstring& t) override { text = t; }
    std::wstring text;
};

// Types into the field as a user would and waits for the field to settle.
void Type(CCalcEdit* field, const wxString& keys)
{
    // The focus is requested only when it is elsewhere, and the pending events run so that it has
    // settled before the keys are sent.
    if (wxWindow::FindFocus() != field) {
        field->SetFocus();
        RunPendingEvents();
    }
    // A failed ASSERT leaves only this helper, which is why it returns void; the calling test
    // carries on with the failure recorded.
    ASSERT_TRUE(PointerOverForKeys(field));
    wxUIActionSimulator sim;
    sim.Text(keys.utf8_str());
    RunPendingEvents();
}
}  // namespace

TEST(FL_ControlDisp, FirstControllerOfTheKindGetsTheEvent)
{
    FL_ControlDisp disp;
    // Two controllers share kind 2, so the order of adding decides between them.
    Recorder other(1), first(2), second(2);
    disp.AddController(&other);
    disp.AddController(&first);
    disp.AddController(&second);
    disp.Dispatch(2, 1);
    EXPECT_TRUE(first.events.empty());  // no control yet: nothing
    TextStub control;
    disp.SetControl(&control);
    disp.Dispatch(2, 1);
    // No controller has kind 3, so this event must not turn up in any list below.
    disp.Dispatch(3, 1);
    EXPECT_EQ(first.events, (std::vector<int>{1}));
    EXPECT_TRUE(second.events.empty());
    EXPECT_TRUE(other.events.empty());
}

TEST(CCalcEdit, TypingEqualsAtTheEndEvaluates)
{
    StandInFrame frame;
    utScopedMessageResponder boxes;
    auto* field = new CCalcEdit(&frame, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1));
    Type(field, "2*3=");
    EXPECT_EQ(field->GetValue(), "6");
    EXPECT_EQ(field->GetInsertionPoint(), field->GetLastPosition());

    // ChangeValue sends no text event, so the reset cannot be taken for typing.
    field->ChangeValue("");
    Type(field, "=");
    EXPECT_EQ(field->GetValue(), "=");  // nothing to evaluate

    // An "=" typed in the middle is only a character.
    field->ChangeValue("12+");
    // Puts the caret between "12" and "+", so the sign lands before the last character.
    field->SetSelection(2, 2);
    Type(field, "=");
    EXPECT_EQ(field->GetValue(), "12=+");
    EXPECT_TRUE(boxes.Shown().empty());
    field->Destroy();
}

TEST(CFontCtrl, BoldLabelKeepsTheDialogsFaceAndHeight)
{
    StandInFrame frame;
    const wxFont dialogFont = frame.GetFont();
    auto* bold = new CBoldCtrl<wxStaticText>(&frame, wxID_ANY, "Tool");
    EXPECT_EQ(bold->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(bold->GetFont().GetFaceName(), dialogFont.GetFaceName());
    EXPECT_EQ(bold->GetFont().GetPointSize(), dialogFont.GetPointSize());

    auto* plain = new CFontCtrl<wxButton>(&frame, wxID_ANY, "Apply");
    EXPECT_FALSE(plain->GetOwnFont().IsOk());  // no settings: the dialog's font stays
    EXPECT_EQ(plain->GetFont().GetWeight(), dialogFont.GetWeight());

    // Applying again starts from the font of the first application.
    auto* label = new CFontCtrl<wxStaticText>(&frame, wxID_ANY, "Depth");
    label->SetAddFlags(FC_ITALIC | FC_UNDERLINE);
    label->ApplyFont(true);
    // Nothing adds italic in the second round, so the italic style expected below can only come
    // from the first one, while the remove flag takes the underline away.
    label->SetAddFlags(0);
    label->SetRemoveFlags(FC_UNDERLINE);
    label->ApplyFont(true);
    EXPECT_EQ(label->GetFont().GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_FALSE(label->GetFont().GetUnderlined());
    label->SetFontHeight(20);
    label->ApplyFont(false);
    EXPECT_NEAR(label->GetFont().GetPixelSize().y, 20, 1);  // the font system rounds
}
