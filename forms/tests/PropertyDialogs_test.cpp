// The property dialogs of the drawing's objects as windows: a right click on a guide in the main
// frame's 2D view (real X input through xdotool) opens the guide dialog, whose Delete removes the
// guide; the node dialog's OK waits for an edit; the bitmap dialog's slider sets the fade.
#include <gtest/gtest.h>
#include <wx/spinctrl.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cmath>
#include <memory>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdCommandTable.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/vdContour.h"
#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "drawing/vcGuideLine.h"
#include "drawing/vcGuideLineManager.h"
#include "forms/tests/XScreenshot.h"
#include "forms/uiBitmapPropertiesDialog.h"
#include "forms/uiGeometrySelectorDialog.h"
#include "forms/uiGuidePropertiesDialog.h"
#include "forms/uiMeasureFormDialog.h"
#include "forms/uiNodePropertiesDialog.h"
#include "forms/uiPropertyDialogs.h"
#include "forms/uiTracePictureDialog.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utImage.h"
#include "util/utMessagePresenter.h"

namespace PropertyDialogs_test {

namespace {

// Runs a program and waits for it to end. The argument list needs a closing null pointer. With
// wxEXEC_NOEVENTS no wx events are handled meanwhile, so the input that xdotool sends stays queued
// until the caller runs the event loop.
void XRun(std::initializer_list<const char*> args)
{
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NOEVENTS);
}

// Moves the real pointer to a screen position and clicks there; "1" is the left button and "3" the
// right. With --sync xdotool waits until the pointer has arrived before it clicks. The click goes
// to whichever window lies under that point, so the target must be visible and uncovered.
void XClickAt(const wxPoint& screen, const char* button = "1")
{
    // Kept in named strings because XRun is handed pointers into them.
    const std::string x = std::to_string(screen.x), y = std::to_string(screen.y);
    XRun({"xdotool", "mousemove", "--sync", x.c_str(), y.c_str(), "click", button});
}

// The centre in screen coordinates, as XClickAt wants it: a control of 80 by 30 at (100, 200)
// gives (140, 215).
wxPoint CentreOf(wxWindow* control)
{
    return control->GetScreenRect().GetPosition() + control->GetSize() / 2;
}

// The first top-level window of type T that is shown, or null. Hidden windows are passed over, so
// a dialog that has closed but is not yet deleted does not count.
template <typename T>
T* ShownTopLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShown())
            return found;
    return nullptr;
}

// Opens a main frame with a new job past its setup form and installs the property dialogs, so each
// test starts in the working layout with a job in doc. Input is mostly real X input, whose effect
// arrives later; the tests therefore wait for the effect and do not check right after a click.
class PropertyDialogWindows : public ::testing::Test {
protected:
    PropertyDialogWindows()
    {
        LoadTestLanguageBundle();
        // The material has to be stored before the frame and the job are made, as the new job
        // starts from it.
        GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0);
        GetJobMaterialBlock().SaveToRegistry(BramlexApp::NewFileMaterialSection);
        m_frame = new MainFrame;
        m_frame->Show();
        RunPendingEvents();
        // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(m_frame->NewJob());
        RunPendingEvents();
        // Presses OK on the job setup form, which brings the working layout.
        if (utTaskPanelDlg* form = m_frame->GetStartupToolbox()->GetForm()) {
            wxCommandEvent ok(wxEVT_BUTTON, 1);
            form->GetEventHandler()->ProcessEvent(ok);
        }
        RunPendingEvents();
        // Null if the job did not open, which is why tests that use doc assert it first.
        doc = GetActiveCadDoc();
        uiInstallPropertyDialogs();
    }
    ~PropertyDialogWindows() override
    {
        // The runners and the bitmap dialog are set through free functions and would outlast this
        // fixture, so they are taken out before the frame they work with goes.
        vcSetNodePropertiesRunner({});
        vcSetGuidePropertiesRunner({});
        vcSetBitmapPropertiesDialog(nullptr);
        if (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc()) {
            job->SetModifiedFlag(false);
            GetBramlexApp().CloseDocument(job);
        }
        // The frame is deleted in a later pass of the event loop, which the next line runs.
        m_frame->Destroy();
        RunPendingEvents();
    }

    MainFrame* m_frame = nullptr;
    BramlexCadDoc* doc = nullptr;
    // As a member it is in place before the constructor's body runs and goes after the
    // destructor's, so it covers the opening and closing of the frame and the job too.
    utScopedMessageResponder boxes;
};

}  // namespace

TEST_F(PropertyDialogWindows, ARightClickOnAGuideOpensItsDialogAndDeleteRemovesIt)
{
    ASSERT_TRUE(doc);
    auto* viewWindow = dynamic_cast<vcCadViewWindow*>(m_frame->GetActiveMdiView());
    ASSERT_TRUE(viewWindow);
    // A guide through (300, 0) at 90 degrees is vertical, so the point (300, 200) clicked below
    // lies on it.
    doc->AddGuideLine(new vcGuideLine(300, 0, 90), doc->GetView(), true);
    RunPendingEvents();
    // From world to canvas pixel and then to the screen, because xdotool works in screen
    // coordinates.
    const vcPixel pixel = doc->GetView()->WorldToClient({300, 200});
    const wxPoint onGuide = viewWindow->GetCanvas()->ClientToScreen(wxPoint(pixel.x, pixel.y));

    // While the modal dialog runs, a timer looks at it and presses Delete as a person would.
    int shownAt = -1;
    wxString current;
    wxTimer watch;
    int ticks = 0;
    // The timer keeps firing inside the dialog's own modal loop, where the test's code is held up
    // until the dialog closes. The handler refers to the test's locals, so the timer is stopped
    // before they go.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        auto* dialog = ShownTopLevel<uiGuidePropertiesDialog>();
        // Acts once, on the first tick that finds the dialog. Later ticks still count but must not
        // press Delete again.
        if (!dialog || shownAt >= 0)
            return;
        shownAt = ticks;
        // The label is read here because the dialog is gone by the time the test goes on.
        if (auto* label = dynamic_cast<wxStaticText*>(dialog->Control(uiGuidePropertiesDialog::IdCurrent)))
            current = label->GetLabel();
        EXPECT_FALSE(dialog->Control(uiGuidePropertiesDialog::IdMove)->IsEnabled());
        EXPECT_FALSE(dialog->Control(uiGuidePropertiesDialog::IdCopies)->IsEnabled());
        SaveScreenshot(dialog, "forms_guide_properties_dialog.png");
        XClickAt(CentreOf(dialog->Control(uiGuidePropertiesDialog::IdDelete)));
    });
    watch.Start(100);
    XClickAt(onGuide, "3");
    // The right click is handled inside this wait, and so is the whole life of the modal dialog,
    // up to the Delete that brings the count of guides to 0.
    EXPECT_TRUE(RunEventsUntil([&] { return doc->GetGuideLineManager()->GetCount() == 0; }, std::chrono::seconds(10)));
    watch.Stop();
    // Tells a dialog that never opened from one whose Delete did nothing.
    EXPECT_GE(shownAt, 0) << "no guide dialog opened";
    EXPECT_TRUE(current.StartsWith("300")) << current;
    EXPECT_FALSE(ShownTopLevel<uiGuidePropertiesDialog>());
}

TEST_F(PropertyDialogWindows, TheNodeDialogsOkWaitsForAnEdit)
{
    // Shown with Show and not modally, so the test itself can drive the dialog and read its result
    // afterwards.
    uiNodePropertiesDialog dialog(m_frame, {12.5, 4});
    ASSERT_TRUE(dialog.IsReady());
    dialog.Show();
    RunPendingEvents();
    auto* x = dynamic_cast<wxTextCtrl*>(dialog.Control(uiNodePropertiesDialog::IdX));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->GetValue(), "12.5");
    wxWindow* ok = dialog.Control(uiNodePropertiesDialog::IdOK);
    EXPECT_FALSE(ok->IsEnabled());
    // The click gives the field the focus and ctrl+a selects the 12.5, so the typed 20 replaces it
    // and is not added to it.
    XClickAt(CentreOf(x));
    XRun({"xdotool", "key", "ctrl+a"});
    XRun({"xdotool", "type", "--delay", "40", "20"});
    // The keys come in through the X server, so OK is waited for and not checked at once. It also
    // must be enabled before the click below can reach it.
    EXPECT_TRUE(RunEventsUntil([&] { return ok->IsEnabled(); }, std::chrono::seconds(5)));
    SaveScreenshot(&dialog, "forms_node_properties_dialog.png");
    XClickAt(CentreOf(ok));
    EXPECT_TRUE(RunEventsUntil([&] { return !dialog.IsShown(); }, std::chrono::seconds(5)));
    EXPECT_EQ(dialog.GetResult().result, 1);
    EXPECT_TRUE(dialog.GetResult().changed);
    EXPECT_DOUBLE_EQ(dialog.GetResult().x, 20);
    // The y field was not touched and keeps the 4 the dialog was opened with.
    EXPECT_DOUBLE_EQ(dialog.GetResult().y, 4);
}

TEST_F(PropertyDialogWindows, TheBitmapDialogsSliderSetsTheFade)
{
    // A fade of 230 is 100 percent and anything above stays at 100. Fractions are cut off, not
    // rounded: 115 x 100 / 230 = 50, while 2 x 100 / 230 = 0.87 gives 0.
    const std::pair<int, int> fades[] = {{115, 50}, {230, 100}, {0, 0}, {255, 100}, {2, 0}};
    for (auto [fade, percent] : fades)
        EXPECT_EQ(uiBitmapPropertiesDialog::PercentOfFade(fade), percent) << fade;
    EXPECT_EQ(uiBitmapPropertiesDialog::FadeOfPercent(100), 230);
    // 1 percent of 230 is 2.3, cut to 2. Turned back, that fade reads as 0 percent, so the two
    // conversions do not always undo each other.
    EXPECT_EQ(uiBitmapPropertiesDialog::FadeOfPercent(1), 2);

    auto* image = new utImage;
    image->Create(4, 2, 8);
    vcCadBitmap bitmap;
    ASSERT_TRUE(bitmap.SetImage(image, {0, 0}, 40, 20));
    bitmap.SetFadeLevel(115);
    uiBitmapPropertiesDialog dialog(m_frame, *doc, bitmap);
    ASSERT_TRUE(dialog.IsReady());
    dialog.Show();
    RunPendingEvents();
    auto* slider = dynamic_cast<wxSlider*>(dialog.Control(uiBitmapPropertiesDialog::IdSlider));
    ASSERT_TRUE(slider);
    // The slider opens at the bitmap's own fade, 115 of 230.
    EXPECT_EQ(slider->GetValue(), 50);
    auto* text = dynamic_cast<wxStaticText*>(dialog.Control(uiBitmapPropertiesDialog::IdPercent));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetLabel(), "50 %");
    SaveScreenshot(&dialog, "forms_bitmap_properties_dialog.png");
    // Calls the slider's handler directly with a percentage; the bitmap's fade follows at once,
    // without OK.
    dialog.OnSliderMoved(100);
    EXPECT_EQ(bitmap.GetFadeLevel(), 230);
    dialog.OnSliderMoved(1);
    EXPECT_EQ(bitmap.GetFadeLevel(), 2);
    // The text shows the slider's own position. Worked out again from the fade of 2 it would read
    // 0 %.
    EXPECT_EQ(text->GetLabel(), "1 %");
}

TEST_F(PropertyDialogWindows, TheTraceFormPreviewsTheOutlinesOfItsSettingsAtEveryChange)
{
    // A dark grey square with a white hole in it on white, faded on the drawing as pictures are:
    // the form reads the picture's own colours.
    auto* image = new utImage;
    ASSERT_TRUE(image->Create(60, 40, 8));
    const uint8_t palette[] = {255, 255, 255, 0, 60, 60, 60, 0};
    ASSERT_TRUE(image->SetPalette(palette, 2));
    // Index 1 fills a square of 40 by 30 pixels, x from 10 to 49 and y from 5 to 34. The 10 by 10
    // pixels from (25, 15) to (34, 24) get index 0 and form the hole.
    for (int y = 5; y < 35; ++y)
        for (int x = 10; x < 50; ++x)
            image->SetPixelIndex(x, y, (x >= 25 && x < 35 && y >= 15 && y < 25) ? 0 : 1);
    vcCadBitmap bitmap;
    ASSERT_TRUE(bitmap.SetImage(image, {0, 0}, 60, 40));
    bitmap.SetFadeLevel(200);
    uiTracePictureDialog dialog(m_frame, bitmap);
    dialog.Show();
    // The preview traces in the background from the start.
    const auto traced = [&] { return RunEventsUntil([&] { return !dialog.IsTracing(); }, std::chrono::seconds(10)); };
    // The wait runs events while the trace goes on in the background; nothing about the preview is
    // read before it has ended.
    ASSERT_TRUE(traced()) << "the first preview did not end";
    // The automatic level parts the grey from the white.
    EXPECT_GT(dialog.GetAutomaticThreshold(), 60);
    EXPECT_LE(dialog.GetAutomaticThreshold(), 255);
    // Until someone changes it, the level in use is the automatic one.
    EXPECT_EQ(dialog.GetSettings().threshold, dialog.GetAutomaticThreshold());
    // The square's edge is the one outline, and the white patch inside it the one hole.
    EXPECT_EQ(dialog.GetPreview().outlines, 1);
    EXPECT_EQ(dialog.GetPreview().holes, 1);
    auto* summary = dynamic_cast<wxStaticText*>(dialog.FindWindow(uiTracePictureDialog::IdSummary));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->GetLabel().StartsWith("Outlines: 1, holes: 1")) << summary->GetLabel();
    SaveScreenshot(&dialog, "forms_trace_picture_dialog.png");

    // A real click on Invert traces the white instead: the picture's edge round the square, and
    // the hole's white as an outline of its own.
    auto* invert = dynamic_cast<wxCheckBox*>(dialog.FindWindow(uiTracePictureDialog::IdInvert));
    ASSERT_TRUE(invert);
    // The click lands on whatever window is on top at that point, so the dialog is brought to the
    // front first.
    dialog.Raise();
    RunPendingEvents();
    XClickAt(CentreOf(invert));
    // Waits for the result and not for the end of tracing: right after the click no new trace may
    // have begun, and a wait on IsTracing could end at once with the old preview.
    ASSERT_TRUE(RunEventsUntil([&] { return dialog.GetPreview().outlines == 2; }, std::chrono::seconds(10)))
        << "the preview did not follow the click on Invert";
    EXPECT_TRUE(dialog.GetSettings().invert);
    // The hole is now the dark square inside the white frame, and the white patch within it is the
    // second outline.
    EXPECT_EQ(dialog.GetPreview().holes, 1);

    // Below the grey nothing is traced, and Apply waits for something to apply.
    imgTraceSettings settings = dialog.GetSettings();
    settings.invert = false;
    // 40 lies below the square's grey of 60, so no pixel counts as dark and the preview has no
    // contours.
    settings.threshold = 40;
    dialog.SetSettings(settings);
    ASSERT_TRUE(traced());
    EXPECT_FALSE(dialog.GetPreview().contours);
    EXPECT_FALSE(dialog.FindWindow(uiTracePictureDialog::IdApply)->IsEnabled());
    // Automatic brings the level back.
    wxCommandEvent automatic(wxEVT_BUTTON, uiTracePictureDialog::IdAutomatic);
    // Sent to the button itself, from where a command event goes up to the dialog as a real press
    // would.
    dialog.FindWindow(uiTracePictureDialog::IdAutomatic)->GetEventHandler()->ProcessEvent(automatic);
    dialog.TraceNow();
    ASSERT_TRUE(traced());
    EXPECT_EQ(dialog.GetSettings().threshold, dialog.GetAutomaticThreshold());
    EXPECT_TRUE(dialog.FindWindow(uiTracePictureDialog::IdApply)->IsEnabled());

    // Letters typed over the smallest area are not taken, so leaving the field keeps its number
    // (it read them as 0); digits are.
    auto* area = dynamic_cast<wxSpinCtrlDouble*>(dialog.FindWindow(uiTracePictureDialog::IdSmallestArea));
    ASSERT_TRUE(area);
    settings = dialog.GetSettings();
    // Put in through the settings, which also fill the field, so 7 is the number the letters must
    // not displace.
    settings.smallestArea = 7;
    dialog.SetSettings(settings);
    const wxRect field = area->GetScreenRect();
    // Twelve pixels in from the left edge lands in the text and not on the spin buttons.
    XClickAt(field.GetPosition() + wxSize(12, field.height / 2));
    XRun({"xdotool", "key", "ctrl+a"});
    XRun({"xdotool", "type", "--delay", "30", "abc"});
    // Tab moves the focus away, and leaving the field is what makes it read its text.
    XRun({"xdotool", "key", "Tab"});
    // Nothing is meant to change here, so there is no condition to wait for; a fixed time gives a
    // wrong change the chance to show.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(area->GetTextValue(), "7");
    EXPECT_EQ(dialog.GetSettings().smallestArea, 7);
    XClickAt(field.GetPosition() + wxSize(12, field.height / 2));
    XRun({"xdotool", "key", "ctrl+a"});
    XRun({"xdotool", "type", "--delay", "30", "12"});
    XRun({"xdotool", "key", "Tab"});
    // The same steps with digits do reach the settings, which shows that the letters were refused
    // and that the keys had arrived in the field.
    ASSERT_TRUE(RunEventsUntil([&] { return dialog.GetSettings().smallestArea == 12; }, std::chrono::seconds(3)))
        << area->GetTextValue();
}

TEST_F(PropertyDialogWindows, TheGeometrySelectorSelectsLiveAndKeepsHiddenLayersAsTheyAre)
{
    ASSERT_TRUE(doc);
    vcCadLayer* layer = doc->GetLayers().GetActiveLayer();
    // Two closed triangles, from x = 100 and x = 200, each ending exactly on its start point.
    for (double x : {100.0, 200.0}) {
        auto* c = new vdContour(-1, 0.001);
        c->MoveTo(x, 100);
        c->LineTo(x + 50, 100);
        c->LineTo(x + 50, 150);
        c->LineTo(x, 100);
        layer->AddObject(new vcCadContour(c), true);
    }
    // Inserted at -1 it comes after the job's own layer, so it is row 1 of the dialog's list.
    auto* hidden = new vcCadLayer(L"Hidden");
    hidden->SetVisible(false);
    doc->GetLayers().InsertLayer(hidden, -1);

    // Declared before the presenter and the dialog, which write into it as controls change, so it
    // outlives both.
    vcGeometryFilter filter;
    // The last place is static and outlives a dialog. It is cleared so that an earlier dialog's
    // place has no say in this one.
    uiGeometrySelectorPresenter::lastRect = {};
    uiGeometrySelectorPresenter presenter(filter, true, doc);
    auto dialog = std::make_unique<uiGeometrySelectorDialog>(m_frame, presenter, false);
    ASSERT_TRUE(dialog->IsReady());
    dialog->Move(300, 200);
    dialog->Show();
    RunPendingEvents();
    EXPECT_TRUE(dialog->Control(uiGeometrySelectorDialog::IdOption)->IsShown());
    // Nothing is selected yet. The option is shown but stays off until the selection below gives
    // it something to work on.
    EXPECT_FALSE(dialog->Control(uiGeometrySelectorDialog::IdOption)->IsEnabled());

    // Closed vectors ticked through X: both triangles are selected at once.
    XClickAt(CentreOf(dialog->Control(uiGeometrySelectorDialog::IdSelectClosed)));
    // The selection changes while the dialog is still open; no OK is needed.
    EXPECT_TRUE(RunEventsUntil([&] { return doc->GetSelectionList().GetCount() == 2; }, std::chrono::seconds(5)));
    EXPECT_TRUE(dialog->Control(uiGeometrySelectorDialog::IdOption)->IsEnabled());

    // The checked layers only: the hidden layer's check box does not change.
    XClickAt(CentreOf(dialog->Control(uiGeometrySelectorDialog::IdCheckedLayers)));
    wxListCtrl* list = dialog->GetLayerList();
    ASSERT_TRUE(list);
    // The list can be used once the checked layers are chosen, so a click on a row before that
    // would do nothing.
    EXPECT_TRUE(RunEventsUntil([&] { return list->IsEnabled(); }, std::chrono::seconds(5)));
    ASSERT_EQ(list->GetItemCount(), 2);
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(1, row, wxLIST_RECT_BOUNDS));
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(list);
    // Aims at the middle of the row's check box: 6 pixels of inset and half the box's width. With
    // row.x = 0 and a box 16 wide that is x = 14. The row's rectangle is in the list's own
    // coordinates, hence ClientToScreen.
    XClickAt(list->ClientToScreen(wxPoint(row.x + 6 + box.x / 2, row.y + row.height / 2)));
    RunPendingEvents();
    EXPECT_FALSE(list->IsItemChecked(1));
    // The click neither ticks the hidden layer nor puts a name in the filter.
    EXPECT_TRUE(filter.m_layerNames.empty());

    // A diameter typed negative counts as its size once typing pauses.
    XClickAt(CentreOf(dialog->Control(uiGeometrySelectorDialog::IdCirclesOnly)));
    XClickAt(CentreOf(dialog->Control(uiGeometrySelectorDialog::IdAnyDiameter)));
    wxWindow* diameter = dialog->Control(uiGeometrySelectorDialog::IdDiameter);
    // A click on a disabled field would not give it the focus, and the typing would go elsewhere.
    EXPECT_TRUE(RunEventsUntil([&] { return diameter->IsEnabled(); }, std::chrono::seconds(5)));
    XClickAt(CentreOf(diameter));
    XRun({"xdotool", "key", "ctrl+a"});
    // The "--" ends xdotool's options, so that -6 is typed as text and not read as an option.
    XRun({"xdotool", "type", "--delay", "40", "--", "-6"});
    // The filter changes a while after the last key, so the value is waited for; -6 arrives as 6.
    EXPECT_TRUE(RunEventsUntil([&] { return filter.m_circleDia == 6.0; }, std::chrono::seconds(5)));
    SaveScreenshot(dialog.get(), "forms_geometry_selector.png");

    // Closed where it stood, it opens there again.
    XClickAt(CentreOf(dialog->Control(uiGeometrySelectorDialog::IdCancel)));
    EXPECT_TRUE(RunEventsUntil([&] { return !dialog->IsShown(); }, std::chrono::seconds(5)));
    // Read while the hidden dialog still exists, as the next line deletes it.
    const wxRect closedAt = dialog->GetRect();
    dialog.reset();
    // Made with the same presenter but without a Move, so its place can come from what the first
    // dialog left behind.
    uiGeometrySelectorDialog again(m_frame, presenter, false);
    EXPECT_EQ(again.GetRect(), closedAt);
}

// The measure form opened by its command: two clicks in the 2D view (real X input) measure, the
// object mode reads the clicked span, and releasing the right button closes the form.
TEST_F(PropertyDialogWindows, TheMeasureFormReadsWhatTheMouseMeasures)
{
    ASSERT_TRUE(doc);
    auto* viewWindow = dynamic_cast<vcCadViewWindow*>(m_frame->GetActiveMdiView());
    ASSERT_TRUE(viewWindow);
    auto* square = new vdContour(0.001);
    square->MoveTo(100, 100);
    // Three further corners and back to the start: a closed shape of four spans, 200 wide and 150
    // high.
    for (const gePoint2& p : {gePoint2(300, 100), gePoint2(300, 250), gePoint2(100, 250), gePoint2(100, 100)})
        square->LineTo(p);
    doc->GetLayers().GetActiveLayer()->AddObject(new vcCadContour(square), true);
    doc->RedrawView();
    bcdCommandTable::Get().Find(uiMeasureForm::CmdMeasure)->handler(*doc);
    RunPendingEvents();
    auto* form = dynamic_cast<uiMeasureFormDialog*>(m_frame->GetActiveToolbox()->GetForm());
    ASSERT_TRUE(form);
    ASSERT_TRUE(doc->IsToolActive(L"vcMeasureTool"));
    // Gives the screen position of a world point. WorldToClient ends on a whole pixel, so a click
    // can miss the exact point by up to a pixel.
    auto screenOf = [&](const gePoint2& world) {
        const vcPixel pixel = doc->GetView()->WorldToClient(world);
        return viewWindow->GetCanvas()->ClientToScreen(wxPoint(pixel.x, pixel.y));
    };
    // The id must belong to a text control of the form, as the cast is used without a check.
    auto text = [&](int id) { return dynamic_cast<wxTextCtrl*>(form->FindWindow(id))->GetValue(); };

    // Two clicks away from the square's nodes, so nothing snaps.
    const wxPoint a = screenOf({150, 30});
    // From (150, 30) this is 300 along both axes, at an angle of 45 degrees.
    const wxPoint b = screenOf({450, 330});
    XClickAt(a);
    // Lets the view take the first point before the second click is sent.
    RunPendingEvents();
    XClickAt(b);
    RunPendingEvents();
    double dx = 0, dy = 0, distance = 0;
    ASSERT_TRUE(text(uiMeasureForm::OffsetX).ToCDouble(&dx));
    ASSERT_TRUE(text(uiMeasureForm::OffsetY).ToCDouble(&dy));
    // The distance carries its unit after a space, so the number is what stands before it.
    // ToCDouble reads a decimal point whatever the locale.
    ASSERT_TRUE(text(uiMeasureForm::Distance).BeforeFirst(' ').ToCDouble(&distance));
    // The clicks land on whole pixels: the read-outs agree with the points within a pixel.
    const double pixelSize = 1.0 / doc->GetView()->GetScale();
    // Each of the two clicks can be a pixel off, so the offset is allowed two.
    EXPECT_NEAR(dx, 300, 2 * pixelSize);
    EXPECT_NEAR(dy, 300, 2 * pixelSize);
    // Checked against the offsets as shown and not against 424.26, so the pixel error drops out
    // and the small tolerance has to cover just the rounding of the read-outs.
    EXPECT_NEAR(distance, std::hypot(dx, dy), 0.002);
    EXPECT_TRUE(text(uiMeasureForm::Distance).EndsWith(" mm"));
    double angle = 0;
    ASSERT_TRUE(text(uiMeasureForm::Angle).BeforeFirst(' ').ToCDouble(&angle));
    // Also worked out from the shown offsets; 0.051 leaves room for a value rounded to one
    // decimal.
    EXPECT_NEAR(angle, std::atan2(dy, dx) * 180 / M_PI, 0.051);
    SaveScreenshot(m_frame, "forms_measure_two_points.png");

    // The object mode, chosen with the mouse, reads the square's bottom edge.
    XClickAt(CentreOf(form->FindWindow(uiMeasureForm::ModeObject)));
    RunPendingEvents();
    // Stops here if the mode did not change, since the next click would then set a measuring point
    // and not read a span.
    ASSERT_EQ(form->GetForm().GetMode(), 1);
    // The middle of the bottom edge, which runs from (100, 100) to (300, 100), well away from both
    // corners.
    XClickAt(screenOf({200, 100}));
    RunPendingEvents();
    EXPECT_EQ(text(uiMeasureForm::SpanName), "Line");
    // 300 - 100 = 200 for the span, and 200 x 150 = 30000 for the area of the whole contour.
    EXPECT_EQ(text(uiMeasureForm::SpanLength), "200.0 mm");
    EXPECT_EQ(text(uiMeasureForm::ContourSpans), "4");
    EXPECT_EQ(text(uiMeasureForm::ContourArea), "30000.0 sq mm");
    EXPECT_TRUE(form->FindWindow(uiMeasureForm::SpanLength)->IsShown());
    // A straight span has no radius, so that field is hidden and not left empty.
    EXPECT_FALSE(form->FindWindow(uiMeasureForm::Radius)->IsShown());
    SaveScreenshot(m_frame, "forms_measure_object.png");

    // A right click in the view ends measuring: the form goes and the select tool is back.
    XClickAt(screenOf({500, 350}), "3");
    // Whether the wait ran out is not looked at here; the check on the next line reports it.
    RunEventsUntil([&] { return !m_frame->GetActiveToolbox()->HasForm(); });
    EXPECT_FALSE(m_frame->GetActiveToolbox()->HasForm());
    EXPECT_FALSE(doc->IsToolActive(L"vcMeasureTool"));
}

}  // namespace PropertyDialogs_test
