// The window the drawing view paints in. It only translates events into calls on its vcCadView core
// and paints: the scene (background and drawing) is drawn into a cached bitmap when it was
// invalidated, the paint handler copies the bitmap and puts the feedback overlay on top. Nothing is
// drawn outside paint events and nothing with XOR, which the desktop does not offer; an overlay
// change repaints only the rectangles it touched, and a short pan moves the cached pixels and
// draws the uncovered strips.
#pragma once
#include <wx/bitmap.h>
#include <wx/region.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "drawing/vcCadView.h"

class vcSceneList;
class vcWxSceneText;
struct vcScenePicture;

class vcCadViewCanvas : public wxWindow {
public:
    vcCadViewCanvas(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~vcCadViewCanvas() override;

    vcCadView& GetView() { return m_core; }
    // Called when the core's document changed.
    std::function<void()> onDocumentChanged;
    // Called after every paint (the rulers follow the mapping).
    std::function<void()> onPainted;
    // Called when the core is asked to come to the front.
    std::function<void()> onBringToFront;

    // How many times the scene was drawn into the cached bitmap (for tests and the benchmark).
    int GetSceneRenderCount() const { return m_sceneRenders; }
    // Draws what is invalid of the scene into the cached bitmap now (what painting does first, or
    // has worker threads do for a slow or big scene).
    void RenderScene();
    // Whether a drawing of the scene is on its way from worker threads.
    bool IsSceneDrawingAway() const;
    // How many recordings made in steps were given up (a change to the job, its mapping or size,
    // or long work begun between two steps), and how many steps the last whole one took.
    int GetDroppedRecordingCount() const { return m_recordingsDropped; }
    int GetLastRecordingSteps() const { return m_lastRecordingSteps; }
    // How long one step of a recording may take (0.12 s unless set; tests set less).
    void SetRecordingStep(double seconds) { m_recordingStep = seconds; }
    // Whether a recording is under way, and what is called before each of its later steps (tests
    // change the job there, as an event between two steps would).
    bool IsRecordingScene() const { return m_recording != nullptr; }
    void SetBeforeRecordingStep(std::function<void()> before) { m_beforeRecordingStep = std::move(before); }
    // How many drawings on their way were dropped as stale (a newer mapping, size or document).
    int GetDroppedSceneDrawingCount() const { return m_sceneJobsDropped; }
    // Called on a drawing's thread before it draws, with its cancel flag (tests hold a drawing
    // on its way with it).
    void SetSceneDrawingHold(std::function<void(const std::atomic<bool>& cancel)> hold) { m_sceneHold = std::move(hold); }
    // How long a drawing of the scene takes for the next ones to wait until the window is idle
    // (0.1 s unless set; tests set 0).
    void SetSlowSceneAfter(double seconds) { m_sceneSlowAfter = seconds; }
    // How long the mapping must stay before a slow drawing follows a zoom or a pan (0.06 s unless
    // set).
    void SetSettleAfterZoom(int milliseconds) { m_settleMs = milliseconds; }
    const wxBitmap& GetSceneBitmap() const { return m_scene; }
    // How many paints showed the last picture moved and scaled to a newer mapping while the
    // drawing at that mapping waited (for tests and the speed walk).
    int GetKeptPictureShowCount() const { return m_keptPictureShows; }

    // The key-state flags of a mouse event (the pressed button counted for down events, the
    // released one not for up events).
    static unsigned MouseFlags(const wxMouseEvent& event);
    // The virtual key code of a wx key code, 0 when the view has none for it.
    static int VirtualKey(int wxKeyCode);

    // The cursor id shown over the window: the current tool's (0, the arrow, without a document).
    int GetShownCursorId() const { return m_cursorId; }
    // Shows the current tool's cursor when it changed (after each mouse event and when idle, so a
    // tool chosen from a menu or a form shows its cursor at once).
    void UpdateCursor();

private:
    class Core : public vcCadView {
    public:
        explicit Core(vcCadViewCanvas& window) : m_window(window) {}
        void Invalidate(bool erase) override;
        void InvalidateRect(const vcPixelRect& rect, bool erase) override;
        void ScrollWindow(int dx, int dy) override;
        void UpdateWindow() override;
        void CaptureMouse() override;
        void ReleaseMouse() override;
        bool IsMouseCaptureHeld() const override;
        void SetScrollBar(bool vertical, int page, int pos) override;
        vcPixel GetCursorPixel() const override;
        vcViewWindowState GetWindowState() const override;
        void OnDocumentChanged() override;
        void BringToFront() override;

    private:
        vcCadViewCanvas& m_window;
    };

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OverlayChanged();
    void InvalidateScene(const wxRect& rect);
    // The scene's drawing (vcCadViewCanvasScene.cpp): the invalid part recorded now and drawn into
    // the bitmap now, or, when mayGoAway and the scene is slow or big, on worker threads.
    struct SceneJob;
    struct SceneMailbox;
    struct SceneRecording;
    void InitScene();
    void EndScene();
    void DrawScene(bool mayGoAway);
    void CancelSceneJob();
    void OnSceneJobDone(wxThreadEvent& event);
    std::shared_ptr<vcSceneList> RecordScene(const wxSize& size);
    // A recording made in steps (a large drawing): the next step, and the recording given up (what
    // it was to renew is invalid again).
    void StepRecording(int id);
    void DropRecording();
    // The bitmap's rows from top into pixels, and pixels (rows from top) into the region of it.
    void ReadScene(vcScenePicture& pixels, int top);
    void WriteScene(vcScenePicture& pixels, int top, const wxRegion& region);
    // Copies between the bitmap and pixels with cairo: into the region of the bitmap, or (none)
    // out of the bitmap's rows.
    void CopyScene(vcScenePicture& pixels, int top, const wxRegion* into);
    // Puts the scene's picture on the paint: as it is at the mapping it was drawn at, or moved and
    // scaled to the view's mapping now (the parts it does not cover in the surround's colour);
    // true for the latter.
    bool ShowScene(wxDC& dc);

    Core m_core;
    wxBitmap m_scene;
    wxRegion m_sceneDirty;
    int m_sceneRenders = 0;
    // The view's mapping the scene's picture shows (drawn at it, or moved to it by a pan).
    struct SceneMapping {
        double originX = 0.0, originY = 0.0, scale = 0.0;
        int height = 0;
        bool operator==(const SceneMapping&) const = default;
    };
    SceneMapping m_sceneMapping;
    SceneMapping CurrentMapping() const;
    // The scene recorded: drawn into the bitmap here, or on worker threads when mayGoAway and the
    // scene is slow or big.
    void LandScene(std::shared_ptr<vcSceneList> scene, const wxRegion& region, const wxRect& box,
                   const SceneMapping& mapping, double recordSeconds, bool mayGoAway);
    int m_keptPictureShows = 0;
    // The scene changed while the program worked: asked now and then whether the work is over,
    // then drawn.
    wxTimer m_afterWork;
    // A scene slow to draw (the last drawing took m_sceneSlowAfter or more) or never drawn yet is
    // drawn once the window is idle: a new layout (a job opened, a bar shown and gone) passes the
    // view through sizes and mappings in a row of events, and only the last one is drawn.
    double m_sceneSlowAfter = 0.1;
    bool m_sceneSlow = false;
    // Drawings on worker threads: the one whose picture is awaited (none when none is), and those
    // dropped whose threads have not ended yet.
    std::unique_ptr<vcWxSceneText> m_sceneText;
    std::vector<std::unique_ptr<SceneJob>> m_sceneJobs;
    SceneJob* m_sceneJob = nullptr;
    int m_sceneJobsDropped = 0;
    std::function<void(const std::atomic<bool>&)> m_sceneHold;
    std::shared_ptr<SceneMailbox> m_mailbox;
    const int m_sceneDoneId = wxWindow::NewControlId();
    bool m_renderWhenIdle = false;
    // A large drawing is recorded a step at a time, the window answering between the steps.
    std::unique_ptr<SceneRecording> m_recording;
    int m_recordingId = 0;
    int m_recordingsDropped = 0;
    int m_lastRecordingSteps = 0;
    double m_recordingStep = 0.12;
    std::function<void()> m_beforeRecordingStep;
    // The next step comes from a timer: the window's input comes in between (events posted to the
    // window itself would all be handled before it).
    wxTimer m_recordingTimer;
    // While a moved and scaled picture stands in for a slow drawing, the drawing waits until the
    // mapping has not changed for a moment: a burst of wheel steps, whose events come apart, is
    // drawn once.
    wxTimer m_settle;
    int m_settleMs = 60;
    SceneMapping m_settleMapping;
    bool m_idleSinceRender = false;
    bool m_closing = false;
    // The rectangles of the overlay items as last shown.
    std::vector<wxRect> m_overlayRects;
    int m_cursorId = -1;
};
