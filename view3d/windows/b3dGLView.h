// The 3D view's window: an OpenGL canvas (RGBA 8 bits a channel, 16-bit depth, double buffered,
// a compatibility context) that owns the context, turns the toolkit's events into the view's
// handlers and paints through the graphics library.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include "geometry/b3dGraphicsView.h"

class b3dGLRenderer;

class b3dGLView : public wxGLCanvas, public b3dGraphicsView {
public:
    // The view in the parent, or none after the message when the display offers no usable
    // OpenGL (the program goes on without a 3D view).
    static b3dGLView* Create(wxWindow* parent, b3dDrawableList* scene = nullptr);
    ~b3dGLView() override;

    // The renderer is a software rasteriser (llvmpipe, softpipe or the plain software one).
    bool IsMesaBuild() const { return m_mesa; }
    // Partial swaps go through GLX_MESA_copy_sub_buffer.
    bool HasSwapHint() const;
    // The strip's picture (the 125 x 20 view buttons) from a PNG; false leaves no strip.
    bool LoadOverlayBitmap(const wxString& pngPath);
    bool SetOverlayImage(const class wxImage& image);
    // The five view buttons from picture 303 of the language bundle, when the start-up set the
    // strip's five-button form; false leaves no strip.
    bool InstallButtonStrip();
    // The renderer (none until the context was first made current).
    b3dGLRenderer* GetGLRenderer() const { return m_gl.get(); }

    // 33122: asks for a file and saves the next paint's picture there.
    void OnSaveImage();
    // The chosen file and filter entry: false (string 224, nothing saved) for a type pictures
    // are not saved as; otherwise the entry is remembered and the next paint saves.
    bool SaveImageAs(const wxString& path, int filterEntry);
    // The message after a save that failed (the path and the system's reason); tests answer it.
    static std::wstring SaveFailureText(const std::wstring& path, const std::wstring& reason);

    // The program changed what the view shows: the next paint draws the scene (while the
    // program works, once the work is over; see OnPaint).
    void Redraw(bool erase) override;
    // Whether the last paint's picture is kept to be shown again, and how many paints showed it.
    bool HasKeptPicture() const { return m_frameValid; }
    int GetKeptPictureShows() const { return m_keptShows; }
    int GetPaintsShown() const { return m_paintsShown; }
    // A paint that took this long keeps its picture.
    static constexpr std::chrono::milliseconds keepPictureAfter{30};
    // Makes the context current; the view's drawing must run with it.
    void MakeCurrent();

protected:
    void PostCommand(int id) override;
    void PostCommandToView(int id) override;
    void SaveCapturedImage(const b3dCapturedImage& image, const std::wstring& path, int type) override;
    int ApplyRotaryWrap(int mode) override;
    bool DrawPixelLines(const std::vector<int>& ends) override;
    void SetMouseCapture(bool on) override;
    bool HasMouseCapture() const override { return HasCapture(); }
    bool GetMainWindowSize(int& width, int& height) const override;
    bool IsApplicationWorking() const override;
    void OnPictureDrawn() override;
    bool PaintsInSteps() const override;
    void OnPaintStepLeft() override;
    std::function<void()> GetBatchArrival() const override;

    void LoadMatrices(const geMatrix4& projection, const geMatrix4& modelView) override;
    void ApplyPenColour(uint32_t colour) override;
    bool DrawLineStrip(const gePoint3* points, int count) override;
    bool DrawLineBatchPrimitive(const b3dLineBatch& batch) override;
    void ApplyDepthTest(bool on) override;
    void ApplyState(StateSwitch which, bool on) override;
    void ApplyPolygonMode(PolygonMode mode) override;
    void ApplyColour(uint32_t colour, int alpha) override;
    bool DrawQuadPrimitive(const gePoint3& normal, const gePoint3 corners[4]) override;
    bool DrawTrianglePrimitives(const std::vector<gePoint3>& vertices, const std::vector<int>& indices,
                                const std::vector<gePoint3>& normals) override;
    void ApplyPushMatrix(const geMatrix4& transform) override;
    void ApplyPopMatrix() override;

private:
    b3dGLView(wxWindow* parent, const wxGLAttributes& attributes, b3dDrawableList* scene);
    bool CreateContext();

    void OnPaint(wxPaintEvent& event);
    // A batch made on a worker arrived: the scene is drawn again with it.
    void OnBatchArrived(wxThreadEvent& event);
    // While a paint waits for the work to end: asks now and then whether it has.
    void OnAfterWorkTimer(wxTimerEvent& event);
    // Shows the kept picture when it still is the scene (an expose, the panes laid out again),
    // or when the scene changed while the program works; false when the scene must be drawn.
    bool ShowKeptPicture();
    void OnSizeEvent(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnPictureCommand(wxCommandEvent& event);
    void OnPictureCommandState(wxUpdateUIEvent& event);
    void EndPrinting();

    // How a worker that made a batch tells the window: never once the window is going.
    struct ArrivalMailbox {
        std::mutex lock;
        wxEvtHandler* window = nullptr;
        void Post();
    };
    std::shared_ptr<ArrivalMailbox> m_arrivals;
    std::unique_ptr<wxGLContext> m_context;
    std::unique_ptr<b3dGLRenderer> m_gl;
    bool m_mesa = false;
    bool m_needsViewport = false;
    // The last slow paint's picture (RGBA rows bottom-up) and what it shows.
    std::vector<uint8_t> m_frame;
    int m_frameWidth = 0, m_frameHeight = 0;
    bool m_frameValid = false;
    unsigned m_swapsAtFrame = 0;
    bool m_sceneChanged = true;
    wxTimer m_afterWork;
    int m_keptShows = 0;
    bool m_inPaintEvent = false;
    // Full paints shown since the window last came onto the screen.
    int m_paintsShown = 0;
    std::chrono::steady_clock::time_point m_paintStart;
};
