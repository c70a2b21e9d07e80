#include "forms/uiTracePictureDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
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
#include "drawing/vcCadBitmap.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utProgressBar.h"
#include "util/utStringTable.h"
#include "util/utWorkingFlag.h"

namespace {
constexpr unsigned kIdsTitle = 1100, kIdsProgress = 1101, kIdsNothing = 1103, kIdsThreshold = 1104,
                   kIdsAutomatic = 1105, kIdsInvert = 1106, kIdsArea = 1107, kIdsCorners = 1108,
                   kIdsTolerance = 1109, kIdsSummary = 1110, kIdsApply = 1111, kIdsCancel = 1112;
// The preview's trace waits this long after a change, so that typing a number traces once.
constexpr int kPreviewDelayMs = 150;

wxString Text(unsigned id, const wchar_t* fallback)
{
    const std::wstring text = utGetString(id);
    return wxString(text.empty() ? std::wstring(fallback) : text);
}

// Where the picture lies in a panel: its scale and the panel pixel of its top-left corner.
struct Placement {
    double scale = 1;
    double left = 0;
    double top = 0;
    wxPoint Map(double x, double y, int height) const
    {
        return {static_cast<int>(std::lround(left + x * scale)), static_cast<int>(std::lround(top + (height - y) * scale))};
    }
};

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

imgTraceSettings& uiTracePictureDialog::Remembered()
{
    static imgTraceSettings settings;
    return settings;
}

uiTracePictureDialog::uiTracePictureDialog(wxWindow* parent, const vcCadBitmap& picture)
    : wxDialog(parent, wxID_ANY, Text(kIdsTitle, L"Trace Picture"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_picture(bcdPictureGrey(picture)), m_timer(this)
{
    m_histogram = imgGreyHistogram(m_picture);
    m_automatic = imgOtsuThreshold(m_histogram);
    Build();
    imgTraceSettings settings = Remembered();
    settings.threshold = m_automatic;
    SetSettings(settings);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TraceNow(); });
}

uiTracePictureDialog::~uiTracePictureDialog()
{
    m_timer.Stop();
}

void uiTracePictureDialog::Build()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_previewPanel = new wxPanel(this, IdPreview, wxDefaultPosition, wxSize(440, 340), wxBORDER_SUNKEN);
    m_previewPanel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_previewPanel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintPreview(m_previewPanel); });
    m_previewPanel->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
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
            const int code = event.GetKeyCode();
            const bool character = code >= WXK_SPACE && code < WXK_DELETE && !event.HasAnyModifiers();
            if (!character || std::isdigit(code) || (digits > 0 && code == '.'))
                event.Skip();
            else
                wxBell();
        });
        spin->Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent&) { Changed(); });
        spin->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Changed(); });
        return spin;
    };
    m_area = number(IdSmallestArea, kIdsArea, L"Smallest area kept (pixels)", 0, 1000000, 1, 0);
    m_corners = number(IdCorners, kIdsCorners, L"Corners (lower keeps more corners)", 0.1, 1.4, 0.05, 2);
    m_tolerance = number(IdTolerance, kIdsTolerance, L"Fitting tolerance (pixels)", 0.05, 5, 0.05, 2);
    side->Add(grid, 0, wxEXPAND | wxBOTTOM, 8);
    m_summary = new wxStaticText(this, IdSummary, wxEmptyString);
    side->Add(m_summary, 0, wxEXPAND | wxBOTTOM, 8);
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

void uiTracePictureDialog::SetSettings(const imgTraceSettings& settings)
{
    m_settingUp = true;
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
    m_histogramPanel->Refresh();
    m_timer.StartOnce(kPreviewDelayMs);
}

void uiTracePictureDialog::TraceNow()
{
    m_timer.Stop();
    m_preview = imgTracePicture(m_picture, GetSettings());
    wxString summary = Text(kIdsSummary, L"Outlines: %d, holes: %d, spans: %d");
    m_summary->SetLabel(wxString::Format(summary, m_preview.outlines, m_preview.holes, m_preview.spans));
    FindWindow(IdApply)->Enable(m_preview.contours != nullptr);
    m_previewPanel->Refresh();
    m_histogramPanel->Refresh();
}

void uiTracePictureDialog::PaintPreview(wxPanel* panel)
{
    wxAutoBufferedPaintDC dc(panel);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const int w = m_picture.width, h = m_picture.height;
    if (w <= 0 || h <= 0)
        return;
    const Placement at = Place(panel->GetClientSize(), w, h);
    // The picture as the tracer sees it: traced pixels in a pale blue over the grey levels.
    const int iw = std::max(1, static_cast<int>(w * at.scale)), ih = std::max(1, static_cast<int>(h * at.scale));
    const imgTraceSettings settings = GetSettings();
    wxImage image(iw, ih);
    unsigned char* rgb = image.GetData();
    for (int row = 0; row < ih; ++row) {
        const int y = std::clamp(h - 1 - static_cast<int>(row / at.scale), 0, h - 1);
        for (int column = 0; column < iw; ++column) {
            const int x = std::clamp(static_cast<int>(column / at.scale), 0, w - 1);
            const uint8_t g = m_picture.At(x, y);
            const bool ink = imgIsInk(g, settings);
            unsigned char* p = rgb + 3 * (static_cast<size_t>(row) * iw + column);
            const int light = 128 + g / 2;
            p[0] = static_cast<unsigned char>(ink ? light * 3 / 4 : light);
            p[1] = static_cast<unsigned char>(ink ? light * 7 / 8 : light);
            p[2] = static_cast<unsigned char>(light);
        }
    }
    dc.DrawBitmap(wxBitmap(image), static_cast<int>(at.left), static_cast<int>(at.top));
    if (!m_preview.contours)
        return;
    dc.SetPen(wxPen(wxColour(220, 30, 30), 2));
    std::vector<gePoint2> points;
    std::vector<wxPoint> screen;
    for (const vdContour* contour : m_preview.contours->GetContours()) {
        points.clear();
        contour->GetPoints(points, 0.25);
        screen.clear();
        for (const gePoint2& p : points)
            screen.push_back(at.Map(p.x, p.y, h));
        if (screen.size() > 1)
            dc.DrawLines(static_cast<int>(screen.size()), screen.data());
    }
}

void uiTracePictureDialog::PaintHistogram(wxPanel* panel)
{
    wxAutoBufferedPaintDC dc(panel);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxSize size = panel->GetClientSize();
    const uint32_t most = *std::max_element(m_histogram.begin(), m_histogram.end());
    if (most == 0)
        return;
    // Square roots, so that a small dark logo on much white still shows its peak.
    dc.SetPen(wxPen(wxColour(90, 90, 110)));
    for (int level = 0; level < 256; ++level) {
        const int x = level * size.x / 256;
        const int bar = static_cast<int>(std::sqrt(m_histogram[static_cast<size_t>(level)] / static_cast<double>(most)) *
                                         (size.y - 2));
        if (bar > 0)
            dc.DrawLine(x, size.y - 1, x, size.y - 1 - bar);
    }
    const int threshold = m_threshold->GetValue() * size.x / 256;
    dc.SetPen(wxPen(wxColour(220, 30, 30), 2));
    dc.DrawLine(threshold, 0, threshold, size.y);
    const int automatic = m_automatic * size.x / 256;
    dc.SetPen(wxPen(wxColour(40, 110, 220), 1, wxPENSTYLE_SHORT_DASH));
    dc.DrawLine(automatic, 0, automatic, size.y);
}

bool uiTracePictureDialog::Run(BramlexCadDoc& job, vcCadBitmap& picture)
{
    if (IsAppWorking())
        return false;
    imgTraceSettings settings;
    {
        uiTracePictureDialog dialog(GetMainWindow(), picture);
        dialog.CentreOnParent();
        if (dialog.ShowModal() != wxID_OK)
            return false;
        settings = dialog.GetSettings();
        Remembered() = settings;
    }
    int made = 0;
    bcdTraceOutcome outcome;
    {
        utWorkingFlag working;
        std::unique_ptr<utProgressBar> progress =
            BramlexCadDoc::GetShell().CreateProgressBar(Text(kIdsProgress, L"Tracing the picture...").ToStdWstring());
        outcome = bcdAddTracedPicture(job, picture, settings, progress.get(), &made);
    }
    if (outcome == bcdTraceOutcome::Nothing)
        utMessageBoxId(kIdsNothing, 0x80);
    return outcome == bcdTraceOutcome::Added;
}
