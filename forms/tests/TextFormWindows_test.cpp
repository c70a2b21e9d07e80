// The text form, its font list and the notes dialog as windows on the virtual display: the text
// form opened by its commands in the main frame's drawing toolbox and used with real X input
// (xdotool), the font list over a fonts folder of ours, and the notes dialog from its layout.
// Screenshots go to the build's screenshots folder.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/BramlexAppToolbox.h"
#include "app/BramlexTaskPanelGroup.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdCommandTable.h"
#include "drawing/vcDrawingForm.h"
#include "forms/uiFontPreviewCombo.h"
#include "forms/uiLargeEditDialog.h"
#include "forms/uiNotesDialog.h"
#include "forms/uiTextAutoLayoutFormDialog.h"
#include "forms/tests/XScreenshot.h"
#include "text/windows/txtBlock.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"

namespace {

// A click in the middle of the window.
bool ClickOn(wxWindow* window)
{
    // The click only goes out if the move succeeded. The position is in screen coordinates, so a
    // window at x 200 that is 80 wide is clicked at x 240.
    const wxRect r = window->GetScreenRect();
    return RunXdotool({"mousemove", "--sync", std::to_string(r.x + r.width / 2), std::to_string(r.y + r.height / 2)}) &&
           RunXdotool({"click", "1"});
}

// The faces of our fonts folder, through fontconfig.
uiFontconfigFaces& FolderFaces()
{
    // Built on the first call and kept until the process ends, because a combo works from the
    // address it is given.
    static uiFontconfigFaces faces(ZENTU_TEST_FONTS_DIR);
    return faces;
}

// A face list that does not depend on the installed fonts, with one face for each case the list
// has to tell apart.
class FixedFaces : public uiFontFaceSource {
public:
    std::vector<uiFontFace> GetFaces() override
    {
        // The default filter drops the raster face and the one whose name starts with @, which
        // leaves two. Allowing vertical faces brings the @ one back, which makes three.
        return {{L"DejaVu Sans", uiFontFace::TrueType, true},
                {L"Fixed Pixels", uiFontFace::Raster, false},
                {L"@DejaVu Sans", uiFontFace::TrueType, true},
                {L"Nimbus Roman", uiFontFace::Device, true}};
    }
};

// Puts the settings that outlive a single test into a known state before each one: the language
// bundle, the new-file material, the text form's run values and the profile's font name.
class TextWindows : public ::testing::Test {
protected:
    TextWindows()
    {
        LoadTestLanguageBundle();
        // The 600 x 400 material is saved to the new-file section as well as set in memory. The
        // auto-layout form's box width of 600 is checked against it.
        GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0);
        GetJobMaterialBlock().SaveToRegistry(BramlexApp::NewFileMaterialSection);
        // The run values are shared by the forms through Run(), so without this reset a test would
        // start with what the previous one left behind.
        uiTextAutoLayoutForm::Run() = uiTextAutoLayoutForm::RunValues{};
        utCreateNilUuid(uiTextAutoLayoutForm::Run().lastText);
        utWriteProfileString(L"CreateText", L"FontName", L"DejaVu Sans");
    }
};

// Adds a shown main frame, whose toolboxes host the forms under test, and closes the job left open
// at the end.
class TextFormInTheMainFrame : public TextWindows {
protected:
    TextFormInTheMainFrame()
    {
        m_frame = new MainFrame;
        m_frame->SetSize(1100, 800);
        m_frame->Show();
        RunPendingEvents();
    }
    ~TextFormInTheMainFrame() override
    {
        // The flag is cleared first so that the job counts as unmodified when it is closed,
        // whatever the test did to it.
        if (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc()) {
            job->SetModifiedFlag(false);
            GetBramlexApp().CloseDocument(job);
        }
        // wxWidgets deletes a top-level window later, from the event loop, so the events must run
        // here or the frame would live on into the next test.
        m_frame->Destroy();
        RunPendingEvents();
    }
    // Opens a new job and accepts its setup form, so callers get a document ready for commands.
    // EXPECT is used because ASSERT cannot return from a function with a result; callers check the
    // pointer.
    BramlexCadDoc* StartJob()
    {
        EXPECT_TRUE(m_frame->NewJob());
        RunPendingEvents();
        utTaskPanelDlg* setup = m_frame->GetStartupToolbox()->GetForm();
        // Id 1 is the form's OK button. The event goes straight to the handler, without the mouse.
        wxCommandEvent ok(wxEVT_BUTTON, 1);
        setup->GetEventHandler()->ProcessEvent(ok);
        RunPendingEvents();
        return GetActiveCadDoc();
    }
    // Calls the command's handler from the command table directly, then takes the form from the
    // drawing toolbox. The result is null when the toolbox holds no form or one of another type,
    // so callers assert it first.
    uiTextAutoLayoutFormDialog* OpenText(BramlexCadDoc& doc, int command)
    {
        bcdCommandTable::Get().Find(command)->handler(doc);
        RunPendingEvents();
        return dynamic_cast<uiTextAutoLayoutFormDialog*>(m_frame->GetDrawingToolbox()->GetForm());
    }

    // Released with Destroy() in the destructor, not with delete.
    MainFrame* m_frame = nullptr;
};

}  // namespace

TEST_F(TextFormInTheMainFrame, TextTypedIntoTheFormIsAppliedOntoTheDrawing)
{
    BramlexCadDoc* doc = StartJob();
    ASSERT_TRUE(doc);
    uiTextAutoLayoutFormDialog* boxed = OpenText(*doc, uiTextAutoLayoutForm::CmdAutoLayoutText);
    ASSERT_TRUE(boxed);
    EXPECT_TRUE(boxed->GetForm().IsAutoLayout());
    EXPECT_TRUE(doc->IsToolActive(L"vcTxtEntryTool"));
    // The id is printed on failure, since the loop would not otherwise tell which field is absent.
    // Field 1073, the box width, is the one the plain form must not have.
    for (int id : {1000, 1073, 1074, 1247, 1248, 1246})
        EXPECT_TRUE(boxed->FindWindow(id)) << id;
    EXPECT_EQ(dynamic_cast<wxChoice*>(boxed->FindWindow(1248))->GetCount(), 4u);
    // The box starts as the job's material.
    EXPECT_EQ(wxAtof(dynamic_cast<wxTextCtrl*>(boxed->FindWindow(1073))->GetValue()), 600.0);
    SaveScreenshot(m_frame, "forms_text_in_a_box_form.png");

    // The second command runs while the first form is still open. From here on the test uses only
    // the form returned now.
    uiTextAutoLayoutFormDialog* plain = OpenText(*doc, uiTextAutoLayoutForm::CmdText);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->GetForm().IsAutoLayout());
    EXPECT_FALSE(plain->FindWindow(1073));
    EXPECT_FALSE(plain->FindWindow(1)->IsEnabled());  // no text yet

    // As a person does it: the text typed, the height and the position typed over, Apply.
    auto* text = dynamic_cast<wxTextCtrl*>(plain->FindWindow(1000));
    // The click gives the field the keyboard focus; xdotool types into whichever window has it.
    ASSERT_TRUE(ClickOn(text));
    ASSERT_TRUE(RunXdotool({"type", "--delay", "40", "Zentu"}));
    EXPECT_EQ(text->GetValue(), "Zentu");
    EXPECT_TRUE(plain->FindWindow(1)->IsEnabled());
    // Height 80, then position 100 and 150. Ctrl+A selects the old value so that typing replaces
    // it instead of adding to it.
    for (auto [id, value] : {std::pair{1074, "80"}, {1075, "100"}, {1076, "150"}}) {
        ASSERT_TRUE(ClickOn(plain->FindWindow(id)));
        ASSERT_TRUE(RunXdotool({"key", "ctrl+a"}));
        ASSERT_TRUE(RunXdotool({"type", "--delay", "40", value}));
    }
    ASSERT_TRUE(ClickOn(plain->FindWindow(1)));
    vcCadLayer* layer = doc->GetLayers().GetActiveLayer();
    // An assertion, because the next step takes the head of the list and needs an object there.
    ASSERT_EQ(layer->GetObjectCount(), 1);
    auto* block = dynamic_cast<txtBlock*>(layer->GetObjects().GetHead());
    ASSERT_TRUE(block);
    const geBox2 bounds = block->GetBounds();
    // The limits are loose because the bounds are those of the shaped letters: the left edge may
    // lie from 88 to 112, and the height typed as 80 may come out between 50 and 90.
    EXPECT_NEAR(bounds.minX, 100, 12);
    EXPECT_GT(bounds.GetHeight(), 50);
    EXPECT_LT(bounds.GetHeight(), 90);
    m_frame->PostCommand(32800);  // zoom to the drawing
    RunPendingEvents();
    SaveScreenshot(m_frame, "forms_text_applied_in_the_view.png");

    // A block of the other variant selected while the plain form is shown: the form comes back
    // as the auto-layout form with the block's values.
    txtAutoLayoutSettings s;
    s.fontName = L"DejaVu Sans";
    s.autoLayout = true;
    // The box runs from x 50 to x 350, which gives the width of 300 expected in the reopened form.
    s.textBox = geBox2(gePoint2(50, 250), gePoint2(350, 350));
    txtBlock* other = s.CreateTextBlock(L"Boxed", true);
    ASSERT_TRUE(other);
    layer->AddObject(other, true);
    doc->DeselectAll();
    // The selection change alone brings the other form, with no command called. It takes effect
    // once the events have run, so the form is fetched from the toolbox again afterwards.
    doc->GetSelectionList().Add(other, true, false);
    RunPendingEvents();
    auto* reopened = dynamic_cast<uiTextAutoLayoutFormDialog*>(m_frame->GetDrawingToolbox()->GetForm());
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->GetForm().IsAutoLayout());
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(reopened->FindWindow(1000))->GetValue(), "Boxed");
    EXPECT_EQ(wxAtof(dynamic_cast<wxTextCtrl*>(reopened->FindWindow(1073))->GetValue()), 300.0);
    SaveScreenshot(m_frame, "forms_text_reopened_in_a_box.png");

    // Id 2 is the form's close button. Closing must empty the toolbox, clear the current drawing
    // form and end the text tool.
    wxCommandEvent close(wxEVT_BUTTON, 2);
    reopened->GetEventHandler()->ProcessEvent(close);
    RunPendingEvents();
    EXPECT_FALSE(m_frame->GetDrawingToolbox()->HasForm());
    EXPECT_EQ(vcGetDrawingForm(), nullptr);
    EXPECT_FALSE(doc->IsToolActive(L"vcTxtEntryTool"));
}

TEST_F(TextFormInTheMainFrame, OpeningAndClosingTheFormOverATextChangesNothingAndItIsTitledForEditing)
{
    BramlexCadDoc* doc = StartJob();
    ASSERT_TRUE(doc);
    vcCadLayer* layer = doc->GetLayers().GetActiveLayer();
    txtAutoLayoutSettings s;
    s.fontName = L"DejaVu Sans";
    s.autoLayout = false;
    s.anchor = gePoint2(100, 100);
    s.height = 40;
    txtBlock* block = s.CreateTextBlock(L"Plaque", true);
    ASSERT_TRUE(block);
    layer->AddObject(block, true);
    // Nothing typed, nothing selected: the form creates.
    uiTextAutoLayoutFormDialog* form = OpenText(*doc, uiTextAutoLayoutForm::CmdText);
    ASSERT_TRUE(form);
    // The caption depends on the selection: the block is already on the layer here but not
    // selected, so the form is titled for creating.
    EXPECT_EQ(m_frame->GetDrawingToolbox()->GetFormGroup()->GetCaption(), wxString(utGetString(uiTextAutoLayoutForm::IdsCreateText)));
    wxCommandEvent close(wxEVT_BUTTON, 2);
    form->GetEventHandler()->ProcessEvent(close);
    RunPendingEvents();

    // The text selected in a job as it was saved: the form edits it, and opening and closing it
    // leaves the job unchanged.
    doc->GetSelectionList().Add(block, true, false);
    // Cleared after the block was added and selected, so that only opening or closing the form
    // could set it again.
    doc->SetModifiedFlag(false);
    form = OpenText(*doc, uiTextAutoLayoutForm::CmdText);
    ASSERT_TRUE(form);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(form->FindWindow(1000))->GetValue(), "Plaque");
    EXPECT_EQ(m_frame->GetDrawingToolbox()->GetFormGroup()->GetCaption(), wxString(utGetString(uiTextAutoLayoutForm::IdsEditText)));
    SaveScreenshot(m_frame, "forms_text_editing.png");
    form->GetEventHandler()->ProcessEvent(close);
    RunPendingEvents();
    EXPECT_FALSE(m_frame->GetDrawingToolbox()->HasForm());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(layer->GetObjectCount(), 1);
}

TEST_F(TextWindows, TheFontListShowsTheOutlineFacesOfAFolderWithTheirSamples)
{
    StandInFrame frame;
    frame.SetSize(700, 500);
    auto* combo = new uiFontPreviewCombo;
    ASSERT_TRUE(combo->Create(&frame, 1246, wxEmptyString, wxPoint(10, 10), wxSize(300, 34), 0, nullptr, wxCB_READONLY));
    combo->SetFaceSource(&FolderFaces());
    // The list is filled by this call; no separate Fill() is made in this test.
    combo->SetFontHeight(25, true);
    frame.Show();
    RunEventsUntil([&] { return frame.IsShownOnScreen(); });
    std::vector<wxString> names;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        names.push_back(combo->GetString(i));
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Serif"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Zentu Pixel"), names.end());  // bitmap only
    EXPECT_EQ(combo->GetFaceType(0), uiFontFace::TrueType);
    ASSERT_TRUE(combo->GetPreviewFont("DejaVu Sans"));
    EXPECT_GT(combo->GetWidestName(), 0);
    EXPECT_GT(combo->GetWidestSample(), combo->GetWidestName());

    // The open list: every sample starts after the widest name; in the box it follows the name.
    const int fills = combo->GetFillCount();
    // Setting the same height again must not refill the list, which the fill count shows.
    combo->SetFontHeight(25, true);
    EXPECT_EQ(combo->GetFillCount(), fills);
    // With a widest name of 120, for example, every sample in the open list starts at 15 + 20 +
    // 120 = 155.
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        EXPECT_EQ(combo->GetSampleX(static_cast<int>(i), 0, false), 15 + 20 + combo->GetWidestName());
    // In the box the sample follows its own name, so it starts further left, or at the same place
    // if that name is the widest.
    EXPECT_LE(combo->GetSampleX(0, 0, true), combo->GetSampleX(0, 0, false));
    ASSERT_TRUE(ClickOn(combo));
    RunEventsUntil([&] { return combo->IsPopupShown(); });
    ASSERT_TRUE(combo->IsPopupShown());
    // Scroll bar, margins, widest name and widest sample together. With 16, 120 and 80 pixels that
    // is 16 + 15 + 120 + 80 + 20 = 251.
    const int expected = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, combo) + 15 + combo->GetWidestName() +
                         combo->GetWidestSample() + 20;
    EXPECT_EQ(combo->GetDropDownWidth(), expected);
    EXPECT_GE(combo->GetPopupControl()->GetControl()->GetParent()->GetSize().GetWidth(), expected);
    SaveScreenshot(&frame, "forms_font_list_open.png");
    combo->Dismiss();
    RunPendingEvents();
}

TEST_F(TextWindows, TheFontListLeavesOutBitmapFacesAndVerticalOnesUnlessAllowed)
{
    StandInFrame frame;
    auto* combo = new uiFontPreviewCombo;
    ASSERT_TRUE(combo->Create(&frame, 1246, wxEmptyString, wxPoint(10, 10), wxSize(300, 34), 0, nullptr, wxCB_READONLY));
    FixedFaces faces;
    combo->SetFaceSource(&faces);
    combo->Fill();
    ASSERT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetString(1), "Nimbus Roman");
    EXPECT_EQ(combo->GetFaceType(1), uiFontFace::Device);
    combo->SetVerticalFacesAllowed(true);
    // The list is filled again after the change of the flag, and the first face must still be the
    // selected one.
    combo->Fill();
    EXPECT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetSelection(), 0);
}

TEST_F(TextWindows, TheNotesDialogFromItsLayoutGrowsWithItsFieldAndKeepsItsPlace)
{
    StandInFrame frame;
    frame.Show();
    // The dialog writes the text, the place and the changed flag back into this object, so it has
    // to outlive the dialog.
    uiNotesEditor editor;
    editor.text = L"Oak, 18 mm. Clamp at the corners.";
    // Left, top, right and bottom: 560 - 60 and 450 - 50 give the 500 x 400 size checked below.
    editor.rect = {60, 50, 560, 450};
    auto* dialog = new uiNotesDialog(&frame, editor);
    dialog->Show();
    RunEventsUntil([&] { return dialog->IsShownOnScreen(); });
    RunPendingEvents();
    wxTextCtrl* notes = dialog->GetNotesField();
    ASSERT_TRUE(notes);
    EXPECT_EQ(dialog->GetTitle(), "Job Notes");
    EXPECT_EQ(notes->GetValue(), "Oak, 18 mm. Clamp at the corners.");
    EXPECT_EQ(dialog->GetSize(), wxSize(500, 400));
    wxWindow* ok = dialog->FindWindow(1);
    wxWindow* hint = dialog->FindWindow(uiNotesDialog::HintId);
    ASSERT_TRUE(ok && hint);
    const wxRect field = notes->GetScreenRect(), button = ok->GetScreenRect();
    SaveScreenshot(dialog, "forms_notes_dialog.png");

    // Both sides grow by 100. The field must take all of it with its top left corner fixed, while
    // OK moves by the same amount and keeps its size from the corner.
    dialog->SetSize(600, 500);
    RunPendingEvents();
    EXPECT_EQ(notes->GetScreenRect().GetTopLeft(), field.GetTopLeft());
    EXPECT_EQ(notes->GetScreenRect().GetWidth(), field.GetWidth() + 100);
    EXPECT_EQ(notes->GetScreenRect().GetHeight(), field.GetHeight() + 100);
    EXPECT_EQ(ok->GetScreenRect().GetBottomRight(), button.GetBottomRight() + wxPoint(100, 100));
    // Resizing alone does not count as a change to the notes; typing does.
    EXPECT_FALSE(editor.changed);

    ASSERT_TRUE(ClickOn(notes));
    ASSERT_TRUE(RunXdotool({"type", "--delay", "30", " Done."}));
    EXPECT_TRUE(editor.changed);
    // The text and the rectangle are read from the editor after this call, the width being right
    // minus left.
    dialog->OnOK();
    EXPECT_EQ(editor.text, L"Oak, 18 mm. Clamp at the corners. Done.");
    EXPECT_EQ(editor.rect[2] - editor.rect[0], 600);
    dialog->Destroy();
    RunPendingEvents();
}

TEST_F(TextWindows, TheLargeTextDialogHandsItsTextBack)
{
    StandInFrame frame;
    uiLargeEditDialog dialog(&frame);
    dialog.SetText(L"first line");
    ASSERT_TRUE(dialog.GetField());
    EXPECT_TRUE(dialog.GetField()->IsMultiLine());
    // ChangeValue sets the text without sending a text event, so the dialog gets no notice of the
    // edit and must read the field on OK.
    dialog.GetField()->ChangeValue("first line\nsecond line");
    EXPECT_EQ(dialog.GetText(), L"first line");  // not taken before OK
    dialog.OnOK();
    EXPECT_EQ(dialog.GetText(), L"first line\nsecond line");
}
