// The trace form of a picture: the threshold over the picture's own histogram (or the automatic
// level), invert, the smallest area kept, the corners and the fitting tolerance, with a preview
// of the traced outlines over the picture that follows every change. The preview traces on a
// thread of its own, its progress in a bar under the summary line, so the form answers while a
// large picture traces; a change cancels the trace under way and starts the next. Apply traces
// the picture onto a new layer as one undo step (bcdAddTracedPicture) under the program's bar;
// Cancel changes nothing.
#pragma once
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>

#include "document/bcdPictureTrace.h"
#include "forms/uiPreviewTrace.h"
#include "import/trace/imgPictureTrace.h"

class wxButton;
class wxGauge;
class wxImage;
class wxCheckBox;
class wxPanel;
class wxSlider;
class wxSpinCtrlDouble;
class wxStaticText;
class BramlexCadDoc;
class vcCadBitmap;
class vdContourGroup;

class uiTracePictureDialog : public wxDialog {
public:
    enum : int {
        IdThreshold = 1900,
        IdAutomatic,
        IdInvert,
        IdSmallestArea,
        IdCorners,
        IdTolerance,
        IdSummary,
        IdPreview,
        IdHistogram,
        IdProgress,
        IdApply = wxID_OK,
        IdCancel = wxID_CANCEL
    };

    uiTracePictureDialog(wxWindow* parent, const vcCadBitmap& picture);
    ~uiTracePictureDialog() override;

    // The settings the controls show; setting them moves the controls and traces the preview again.
    imgTraceSettings GetSettings() const;
    void SetSettings(const imgTraceSettings& settings);
    // Starts the preview's trace at once (the controls otherwise wait a moment for the typing);
    // the preview shows it when it ends.
    void TraceNow();
    // Whether the preview's trace is under way: GetPreview still holds the one before.
    bool IsTracing() const { return m_tracing; }
    const imgPictureTraceResult& GetPreview() const { return m_preview; }
    int GetAutomaticThreshold() const { return m_automatic; }
    const imgGreyPicture& GetPicture() const { return *m_picture; }

    // The settings with the program's limits of a trace (the settings "TraceMostContours" and
    // "TraceMostSpans" of section "Settings", else the defaults).
    static imgTraceSettings WithLimits(imgTraceSettings settings);

    // Opens the form for the job's picture over the main window; on Apply traces it into the job
    // with a progress bar that can cancel. Answers whether vectors were added.
    static bool Run(BramlexCadDoc& job, vcCadBitmap& picture);
    // What Apply says when it added nothing: nothing traced, or the trace passed the limits.
    static void TellOutcome(bcdTraceOutcome outcome, const imgTraceSettings& settings);
    // The settings the form opens with next time (the threshold is the picture's own).
    static imgTraceSettings& Remembered();

private:
    void Build();
    void Changed();
    void PaintPreview(wxPanel* panel);
    wxImage DrawPreview(const wxSize& size) const;
    void PaintHistogram(wxPanel* panel);
    void Traced(unsigned ticket, std::shared_ptr<uiPreviewTrace::Result> result);
    void ShowSummary();

    std::shared_ptr<const imgGreyPicture> m_picture;
    imgHistogram m_histogram{};
    int m_automatic = 128;
    imgPictureTraceResult m_preview;
    std::shared_ptr<const uiPreviewTrace::Result> m_lines;  // the preview's outlines as points
    // The preview as last drawn (the picture, its traced pixels tinted, the outlines): drawn again
    // only when it changes, not at every paint.
    wxBitmap m_drawn;
    bool m_drawnValid = false;
    bool m_tracing = false;
    wxTimer m_timer;
    // Moves the bar while the preview traces.
    wxTimer m_progressTimer;
    wxSlider* m_threshold = nullptr;
    wxCheckBox* m_invert = nullptr;
    wxSpinCtrlDouble* m_area = nullptr;
    wxSpinCtrlDouble* m_corners = nullptr;
    wxSpinCtrlDouble* m_tolerance = nullptr;
    wxStaticText* m_summary = nullptr;
    wxGauge* m_progress = nullptr;
    wxPanel* m_previewPanel = nullptr;
    wxPanel* m_histogramPanel = nullptr;
    bool m_settingUp = false;
    // Last, so that it goes first: its threads are cancelled and joined before the rest goes.
    uiPreviewTrace m_trace;
};
