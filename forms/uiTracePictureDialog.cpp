/*
 * Shows a picture with its traced outlines while the settings are tuned, then traces it again into
 * the drawing. A change of a control restarts a short timer, whose end starts a trace on a worker;
 * the result comes back to the window's thread and is dropped if a newer trace has begun. Painting
 * draws from a kept bitmap that each start and each accepted result make invalid. Run leads the
 * whole course: the modal dialog, the settings taken from it, the trace that adds the outlines,
 * and the message about its outcome.
 */
#include "forms/uiTracePictureDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdPictureTrace.h"
#include "document/uiFormShell.h"
#include "drawing/vcCadBitmap.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utNumberFormat.h"
#include "util/utProfile.h"
#include "util/utProgressBar.h"
#include "util/utStringTable.h"
#include "util/utWorkingFlag.h"

namespace {
constexpr unsigned kIdsTitle = 1100, kIdsProgress = 1101, kIdsNothing = 1103, kIdsThreshold = 1104,
                   kIdsAutomatic = 1105, kIdsInvert = 1106, kIdsArea = 1107, kIdsCorners = 1108, kIdsTolerance = 1109,
                   kIdsSummary = 1110, kIdsApply = 1111, kIdsCancel = 1112, kIdsTracing = 1121, kIdsOverLimit = 1122,
                   kIdsTooMany = 1123;
// The preview's trace waits this long after a change, so that typing a number traces once.
constexpr int kPreviewDelayMs = 150;
// How often the bar follows the preview's trace.
constexpr int kProgressMs = 100;

// The string table's text, or the given fallback when the table yields an empty one.
wxString Text(unsigned id, const wchar_t* fallback)
{
    const std::wstring text = utGetString(id);
    return wxString(text.empty() ? std::wstring(fallback) : text);
}

// A count as a person reads it: 200,000.
wxString TraceCount(int n)
{
    return wxString(utReadableNumberW(n));
}

// Where the picture lies in a panel: its scale and the panel pixel of its top-left corner.
struct Placement {
    double scale = 1;
    double left = 0;
    double top = 0;
    // Picture y grows upwards and panel y downwards, hence height - y. With height 100, scale 2
    // and top 10, the picture's upper edge y = 100 lands on panel row 10 and its lower edge y = 0
    // on row 210.
    wxPoint Map(double x, double y, int height) const
    {
        return {static_cast<int>(std::lround(left + x * scale)), static_cast<int>(std::lround(top + (height - y) * scale))};
    }
};

// Fits the picture into the panel with its proportions kept, centred, with 4 pixels free on each
// side in the tighter direction. A picture of 800 x 600 in a panel of 440 x 340 gets the smaller
// of 0.54 and 0.553, so scale 0.54, left 4 and top 8. A picture without width or height gets the
// default placement, which avoids a division by zero.
Placement Place(const wxSize& panel, int width, int height)
{
    Placement p;
    if (width <= 0 || height <= 0)
        return p;
    p.scale = std::min((panel.x - 8) / static_cast<double>(width), (panel.y - 8) / static_cast<double>(height));
    p.left = (panel.x - width * p.scale) / 2;
    p.top = (panel.y - height * p.scale) / 2;
    return p;
}
}  // namespace

// The settings last applied, shared by all dialogs of the run and not written to the profile from
// here.
imgTraceSettings& uiTracePictureDialog::Remembered()
{
    static imgTraceSettings settings;
    return settings;
}

uiTracePictureDialog::uiTracePictureDialog(wxWindow* parent, const vcCadBitmap& picture)
    : wxDialog(parent, wxID_ANY, Text(kIdsTitle, L"Trace Picture"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_picture(std::make_shared<const imgGreyPicture>(bcdPictureGrey(picture))), m_timer(this), m_progressTimer(this)
{
    // The order counts: the automatic threshold comes from the histogram, and SetSettings at the
    // end needs the controls from Build, since it fills them and starts the first trace.
    m_histogram = imgGreyHistogram(*m_picture);
    m_automatic = imgOtsuThreshold(m_histogram);
    Build();
    imgTraceSettings settings = Remembered();
    // A remembered threshold belonged to another picture's grey levels, perhaps, so each dialog
    // starts from the one computed for its own picture; the other settings carry over.
    settings.threshold = m_automatic;
    // Both timers report to this one handler and are told apart by id: the progress timer
    // refreshes the summary, the delay timer starts the trace.
    Bind(wxEVT_TIMER, [this](wxTimerEvent& e) {
        if (e.GetTimer().GetId() == m_progressTimer.GetId())
            ShowSummary();
        else
            TraceNow();
    });
    SetSettings(settings);
}

uiTracePictureDialog::~uiTracePictureDialog()
{
    m_timer.Stop();
    m_progressTimer.Stop();
    // Its threads hand their results over with CallAfter: they end before the window goes, and
    // what they queued goes with it.
    m_trace.Cancel();
}

// Puts the two limits from the profile into the settings. They have no control in the dialog, so
// GetSettings leaves them at their defaults and each trace passes its settings through here. A
// stored value below 1, such as 0, is replaced by the default.
imgTraceSettings uiTracePictureDialog::WithLimits(imgTraceSettings settings)
{
    const imgTraceSettings defaults;
    settings.mostContours = utGetProfileInt(L"Settings", L"TraceMostContours", defaults.mostContours);
    settings.mostSpans = utGetProfileInt(L"Settings", L"TraceMostSpans", defaults.mostSpans);
    if (settings.mostContours < 1)
        settings.mostContours = defaults.mostContours;
    if (settings.mostSpans < 1)
        settings.mostSpans = defaults.mostSpans;
    return settings;
}

void uiTracePictureDialog::Build()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_previewPanel = new wxPanel(this, IdPreview, wxDefaultPosition, wxSize(440, 340), wxBORDER_SUNKEN);
    // The buffered paint DC used in the paint handlers requires this background style; the
    // handlers then paint the whole panel themselves.
    m_previewPanel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_previewPanel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintPreview(m_previewPanel); });
    m_previewPanel->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        // The picture is scaled to the panel, so a new size needs a full repaint; PaintPreview
        // notices the changed size and draws its bitmap anew.
        m_previewPanel->Refresh();
        e.Skip();
    });
    top->Add(m_previewPanel, 1, wxEXPAND | wxALL, 8);

    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(new wxStaticText(this, wxID_ANY, Text(kIdsThreshold, L"Threshold")), 0, wxTOP, 4);
    m_histogramPanel = new wxPanel(this, IdHistogram, wxDefaultPosition, wxSize(256, 60), wxBORDER_SIMPLE);
    m_histogramPanel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_histogramPanel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintHistogram(m_histogramPanel); });
    side->Add(m_histogramPanel, 0, wxEXPAND | wxTOP, 4);
    m_threshold = new wxSlider(this, IdThreshold, 128, 1, 255, wxDefaultPosition, wxSize(256, -1),
                               wxSL_HORIZONTAL | wxSL_VALUE_LABEL);
    side->Add(m_threshold, 0, wxEXPAND);
    auto* automatic = new wxButton(this, IdAutomatic, Text(kIdsAutomatic, L"Automatic"));
    side->Add(automatic, 0, wxALIGN_RIGHT | wxBOTTOM, 6);
    m_invert = new wxCheckBox(this, IdInvert, Text(kIdsInvert, L"Invert: trace the light parts"));
    side->Add(m_invert, 0, wxBOTTOM, 8);

    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(0);
    // Adds one row to the grid: a label and a number field, which starts at its lowest value until
    // SetSettings fills it.
    const auto number = [&](int id, unsigned label, const wchar_t* fallback, double low, double high, double step,
                            unsigned digits) {
        grid->Add(new wxStaticText(this, wxID_ANY, Text(label, fallback)), 0, wxALIGN_CENTER_VERTICAL);
        auto* spin = new wxSpinCtrlDouble(this, id, wxEmptyString, wxDefaultPosition, wxSize(150, -1),
                                          wxSP_ARROW_KEYS, low, high, low, step);
        spin->SetDigits(digits);
        grid->Add(spin, 0);
        // Only a number is typed here: the field would read letters as 0 (or its lowest) when it
        // is left. Keys that edit or move pass.
        spin->Bind(wxEVT_CHAR, [digits](wxKeyEvent& event) {
            // Printable characters without a modifier are filtered: digits pass, and a point
            // passes in fields with decimals. Codes outside that range, such as Backspace and the
            // arrow keys, and combinations like Ctrl+V go through.
            const int code = event.GetKeyCode();
            const bool character = code >= WXK_SPACE && code < WXK_DELETE && !event.HasAnyModifiers();
            if (!character || std::isdigit(code) || (digits > 0 && code == '.'))
                event.Skip();
            else
                wxBell();
        });
        // Arrows and typing report through different events, and one change may raise both. Each
        // restarts the same delay, so a single trace follows.
        spin->Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent&) { Changed(); });
        spin->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Changed(); });
        return spin;
    };
    m_area = number(IdSmallestArea, kIdsArea, L"Smallest area kept (pixels)", 0, 1000000, 1, 0);
    m_corners = number(IdCorners, kIdsCorners, L"Corners (lower keeps more corners)", 0.1, 1.4, 0.05, 2);
    m_tolerance = number(IdTolerance, kIdsTolerance, L"Fitting tolerance (pixels)", 0.05, 5, 0.05, 2);
    side->Add(grid, 0, wxEXPAND | wxBOTTOM, 8);
    // Two lines: room for the word on a trace stopped at the limits.
    m_summary = new wxStaticText(this, IdSummary, wxEmptyString, wxDefaultPosition,
                                 wxSize(256, 2 * GetCharHeight() + 4), wxST_NO_AUTORESIZE);
    side->Add(m_summary, 0, wxEXPAND | wxBOTTOM, 4);
    // The range of 100 lets ShowSummary set the trace's percentage directly.
    m_progress = new wxGauge(this, IdProgress, 100, wxDefaultPosition, wxSize(256, 8));
    side->Add(m_progress, 0, wxEXPAND | wxBOTTOM, 8);
    side->AddStretchSpacer();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* apply = new wxButton(this, IdApply, Text(kIdsApply, L"Apply"));
    buttons->Add(apply, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, IdCancel, Text(kIdsCancel, L"Cancel")), 0);
    side->Add(buttons, 0, wxALIGN_RIGHT);
    top->Add(side, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    apply->SetDefault();
    SetEscapeId(IdCancel);

    m_threshold->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { Changed(); });
    m_invert->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Changed(); });
    automatic->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Setting the slider from code sends no slider event, so Changed is called by hand.
        m_threshold->SetValue(m_automatic);
        Changed();
    });
}

imgTraceSettings uiTracePictureDialog::GetSettings() const
{
    imgTraceSettings settings;
    settings.threshold = m_threshold->GetValue();
    settings.invert = m_invert->GetValue();
    settings.smallestArea = m_area->GetValue();
    settings.cornerThreshold = m_corners->GetValue();
    settings.fitTolerance = m_tolerance->GetValue();
    return settings;
}

// Fills the controls and traces at once, without the delay. While m_settingUp is set, events
// raised by filling the fields are ignored by Changed; otherwise they would start the delay timer
// for half-filled settings.
void uiTracePictureDialog::SetSettings(const imgTraceSettings& settings)
{
    m_settingUp = true;
    // The slider runs from 1 to 255, so a threshold of 0 becomes 1 and one of 300 becomes 255.
    m_threshold->SetValue(std::clamp(settings.threshold, 1, 255));
    m_invert->SetValue(settings.invert);
    m_area->SetValue(settings.smallestArea);
    m_corners->SetValue(settings.cornerThreshold);
    m_tolerance->SetValue(settings.fitTolerance);
    m_settingUp = false;
    TraceNow();
}

void uiTracePictureDialog::Changed()
{
    if (m_settingUp)
        return;
    // The threshold line follows the slider immediately; just the trace waits. Starting the timer
    // again drops the time already run, so the trace begins after the last change in a quick
    // series.
    m_histogramPanel->Refresh();
    m_timer.StartOnce(kPreviewDelayMs);
}

void uiTracePictureDialog::TraceNow()
{
    // This trace takes the present settings, so a delayed one still waiting would merely repeat
    // it.
    m_timer.Stop();
    // The worker hands its result to this window's thread; a newer trace's start drops it there.
    m_trace.Start(m_picture, WithLimits(GetSettings()),
                  [this](unsigned ticket, std::shared_ptr<uiPreviewTrace::Result> result) {
                      CallAfter([this, ticket, result] { Traced(ticket, result); });
                  });
    // Set before ShowSummary and the repaint, which both read it: the summary turns to the
    // percentage and the preview leaves out the outlines.
    m_tracing = true;
    m_progressTimer.Start(kProgressMs);
    ShowSummary();
    // The picture tinted by the new settings, without the outlines of the old ones.
    m_drawnValid = false;
    m_previewPanel->Refresh();
    m_histogramPanel->Refresh();
}

// Runs on the window's thread, through CallAfter. If the result with ticket 4 arrives when 5 is
// the latest, it is dropped and m_tracing stays set, because trace 5 is still to report.
void uiTracePictureDialog::Traced(unsigned ticket, std::shared_ptr<uiPreviewTrace::Result> result)
{
    if (ticket != m_trace.LatestTicket() || !result)
        return;
    // The trace is moved out of the result into m_preview, so result->trace must not be read
    // afterwards. The result itself is kept in m_lines for the points and ends that DrawPreview
    // uses.
    m_preview = std::move(result->trace);
    m_lines = result;
    m_drawnValid = false;
    m_tracing = false;
    m_progressTimer.Stop();
    ShowSummary();
    m_previewPanel->Refresh();
    m_histogramPanel->Refresh();
}

// Shows one of three states: the percentage of a running trace, the note that a limit stopped it,
// or the counts of a finished one. A running trace is tested first, since m_preview still holds
// the previous result then.
void uiTracePictureDialog::ShowSummary()
{
    wxString text;
    if (m_tracing) {
        const int percent = m_trace.Percent();
        text = wxString::Format(Text(kIdsTracing, L"Tracing... %d %%"), percent);
        m_progress->SetValue(percent);
    } else if (m_preview.overLimit) {
        const imgTraceSettings limits = WithLimits(GetSettings());
        text =
            wxString::Format(Text(kIdsOverLimit, L"Stopped at %s contours or %s spans: raise the smallest area kept"),
                             TraceCount(limits.mostContours), TraceCount(limits.mostSpans));
        m_progress->SetValue(0);
    } else {
        text = wxString::Format(Text(kIdsSummary, L"Outlines: %s, holes: %s, spans: %s"), TraceCount(m_preview.outlines),
                                TraceCount(m_preview.holes), TraceCount(m_preview.spans));
        m_progress->SetValue(0);
    }
    // The progress timer calls here every 100 ms, so a label that already reads the same is left
    // alone. Wrap puts line breaks into the label; the tooltip keeps the text unbroken.
    if (m_summary->GetLabel() != text) {
        m_summary->SetLabel(text);
        m_summary->Wrap(m_summary->GetClientSize().x);
    }
    m_summary->SetToolTip(text);
    // The command traces again: it may go on while the preview traces, not once the preview found
    // nothing or passed a limit.
    FindWindow(IdApply)->Enable(m_tracing || m_preview.contours != nullptr);
}

void uiTracePictureDialog::PaintPreview(wxPanel* panel)
{
    wxAutoBufferedPaintDC dc(panel);
    const wxSize size = panel->GetClientSize();
    // Drawing goes pixel by pixel, so the bitmap is kept and a plain repaint just copies it. It is
    // drawn again after a trace started or ended, or when the panel's size changed.
    if (!m_drawnValid || !m_drawn.IsOk() || m_drawn.GetSize() != size) {
        m_drawn = wxBitmap(DrawPreview(size));
        m_drawnValid = true;
    }
    dc.DrawBitmap(m_drawn, 0, 0);
}

// Builds the preview on white: the picture first, with the pixels to be traced tinted, then the
// outlines of the finished trace. It reads the controls for the tint, so the tint can already show
// settings whose trace is still running.
wxImage uiTracePictureDialog::DrawPreview(const wxSize& size) const
{
    wxImage image(std::max(1, size.x), std::max(1, size.y));
    image.SetRGB(wxRect(image.GetSize()), 255, 255, 255);
    const int w = m_picture->width, h = m_picture->height;
    if (w <= 0 || h <= 0)
        return image;
    const Placement at = Place(size, w, h);
    // The picture as the tracer sees it: traced pixels in a pale blue over the grey levels.
    const int width = image.GetWidth(), height = image.GetHeight();
    const int left = static_cast<int>(at.left), top = static_cast<int>(at.top);
    // At least one pixel each way, so that a very narrow or flat picture does not vanish when
    // scaled down.
    const int iw = std::max(1, static_cast<int>(w * at.scale)), ih = std::max(1, static_cast<int>(h * at.scale));
    const imgTraceSettings settings = GetSettings();
    unsigned char* rgb = image.GetData();
    for (int row = 0; row < ih; ++row) {
        if (top + row < 0 || top + row >= height)
            continue;
        // Picture rows count from the bottom, image rows from the top. With h = 600 and scale 0.5,
        // row 0 reads y = 599 and row 299 reads y = 1. The clamp catches rounding past the edge.
        const int y = std::clamp(h - 1 - static_cast<int>(row / at.scale), 0, h - 1);
        for (int column = 0; column < iw; ++column) {
            if (left + column < 0 || left + column >= width)
                continue;
            const int x = std::clamp(static_cast<int>(column / at.scale), 0, w - 1);
            const uint8_t g = m_picture->At(x, y);
            const bool ink = imgIsInk(g, settings);
            unsigned char* p = rgb + 3 * (static_cast<size_t>(top + row) * width + left + column);
            // Grey levels are lifted into the upper half, 0 to 128 and 255 to 255, so that the
            // outlines stand out. Ink then loses red and some green: a black ink pixel becomes 96,
            // 112, 128, a pale blue.
            const int light = 128 + g / 2;
            p[0] = static_cast<unsigned char>(ink ? light * 3 / 4 : light);
            p[1] = static_cast<unsigned char>(ink ? light * 7 / 8 : light);
            p[2] = static_cast<unsigned char>(light);
        }
    }
    // During a trace m_lines still holds the outlines of the previous settings, so they are left
    // out until the new result is in.
    if (m_tracing || !m_lines)
        return image;
    // The outlines in red, two pixels wide, straight into the picture's pixels.
    const auto plot = [&](int x, int y) {
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < width && y + dy < height) {
                    unsigned char* p = rgb + 3 * (static_cast<size_t>(y + dy) * width + x + dx);
                    p[0] = 220;
                    p[1] = 30;
                    p[2] = 30;
                }
    };
    // The points lie flat as x, y pairs, and each entry of ends is the point index just past one
    // line. With ends 5 and 9, the first line has points 0 to 4 and four segments, the second
    // points 5 to 8 and three. No segment joins one line to the next.
    const std::vector<float>& points = m_lines->points;
    uint32_t first = 0;
    for (const uint32_t end : m_lines->ends) {
        for (uint32_t i = first; i + 1 < end; ++i) {
            const wxPoint a = at.Map(points[2 * i], points[2 * i + 1], h);
            const wxPoint b = at.Map(points[2 * i + 2], points[2 * i + 3], h);
            // As many steps as the longer axis has pixels, so the dots leave no gap: from (10, 10)
            // to (14, 12) there are 4 steps and 5 dots. Two equal points give 0 steps, and t is
            // then set to 0 instead of dividing by zero.
            const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
            for (int s = 0; s <= steps; ++s) {
                const double t = steps ? static_cast<double>(s) / steps : 0.0;
                // Moved back by one, so the two-pixel dot covers the point itself and its
                // neighbours to the left and above.
                plot(static_cast<int>(std::lround(a.x + (b.x - a.x) * t)) - 1,
                     static_cast<int>(std::lround(a.y + (b.y - a.y) * t)) - 1);
            }
        }
        first = end;
    }
    return image;
}

void uiTracePictureDialog::PaintHistogram(wxPanel* panel)
{
    wxAutoBufferedPaintDC dc(panel);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxSize size = panel->GetClientSize();
    const uint32_t most = *std::max_element(m_histogram.begin(), m_histogram.end());
    // A picture without pixels has no peak to scale by; the panel then stays white, without the
    // threshold lines.
    if (most == 0)
        return;
    // Square roots, so that a small dark logo on much white still shows its peak.
    dc.SetPen(wxPen(wxColour(90, 90, 110)));
    for (int level = 0; level < 256; ++level) {
        const int x = level * size.x / 256;
        // With a peak of 10,000 and a panel 60 high, a level counted 100 times gets sqrt(0.01) *
        // 58, a bar of 5 pixels; in plain proportion it would be 0.58 and not be drawn.
        const int bar = static_cast<int>(std::sqrt(m_histogram[static_cast<size_t>(level)] / static_cast<double>(most)) *
                                         (size.y - 2));
        if (bar > 0)
            dc.DrawLine(x, size.y - 1, x, size.y - 1 - bar);
    }
    // Placed on the same scale as the bars, so the line stands at the grey level it names. The
    // automatic threshold is drawn after it, dashed in blue, and remains visible when both fall on
    // the same column.
    const int threshold = m_threshold->GetValue() * size.x / 256;
    dc.SetPen(wxPen(wxColour(220, 30, 30), 2));
    dc.DrawLine(threshold, 0, threshold, size.y);
    const int automatic = m_automatic * size.x / 256;
    dc.SetPen(wxPen(wxColour(40, 110, 220), 1, wxPENSTYLE_SHORT_DASH));
    dc.DrawLine(automatic, 0, automatic, size.y);
}

// Returns true when outlines were added to the job. A closed dialog, a cancelled trace, an empty
// result and a passed limit all return false, as does a call while the application is already
// working.
bool uiTracePictureDialog::Run(BramlexCadDoc& job, vcCadBitmap& picture)
{
    if (IsAppWorking())
        return false;
    // The form took the keys; once it is gone the drawing has them again (Delete takes the new
    // outlines away) without a click into the view first.
    struct FocusViewAfter {
        ~FocusViewAfter() { uiGetFormShell().FocusView(); }
    } focusViewAfter;
    // Declared outside the block below, because the settings must outlive the dialog. The dialog
    // is destroyed at the end of that block, which cancels a preview trace still running before
    // the real one begins.
    imgTraceSettings settings;
    {
        uiTracePictureDialog dialog(GetMainWindow(), picture);
        dialog.CentreOnParent();
        if (dialog.ShowModal() != wxID_OK)
            return false;
        settings = dialog.GetSettings();
        // Remembered after OK alone, so cancelling leaves the earlier settings in place. The
        // limits are added afterwards and are read from the profile afresh.
        Remembered() = settings;
        settings = WithLimits(settings);
    }
    int made = 0;
    bcdTraceOutcome outcome;
    {
        // The flag is held for the length of this block. The progress bar, created later, goes
        // first, and both are gone before TellOutcome shows a message.
        utWorkingFlag working;
        // Cancel stops the trace before anything is added: the job stays as it was.
        std::unique_ptr<utProgressBar> progress = BramlexCadDoc::GetShell().CreateCancellableProgressBar(
            Text(kIdsProgress, L"Tracing the picture...").ToStdWstring());
        outcome = bcdAddTracedPicture(job, picture, settings, progress.get(), &made);
    }
    TellOutcome(outcome, settings);
    return outcome == bcdTraceOutcome::Added;
}

// Speaks up for an empty trace and for one that passed a limit; other outcomes give no message. It
// needs the settings the trace ran with, limits included, since the text names them.
void uiTracePictureDialog::TellOutcome(bcdTraceOutcome outcome, const imgTraceSettings& settings)
{
    if (outcome == bcdTraceOutcome::Nothing)
        utMessageBoxId(kIdsNothing, 0x80);
    if (outcome == bcdTraceOutcome::TooMany)
        utMessageBox(
            wxString::Format(Text(kIdsTooMany, L"The trace passed %s contours or %s spans; nothing was added."),
                             TraceCount(settings.mostContours), TraceCount(settings.mostSpans))
                .ToStdWstring(),
            MB_ICONWARNING);
}
