// The drawing side of the 3D view: what drawables call to put lines on the screen. The OpenGL
// window implements the primitives; tests use b3dRecordingView. Plain C++, so drawables never
// depend on the window toolkit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/geBox3.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/CBallController.h"
#include "geometry/b3dRect.h"
#include "geometry/b3dRenderer.h"
#include "geometry/b3dViewProjection.h"
#include "geometry/b3dViewDocument.h"
#include "geometry/geMatrix4.h"

class b3dDrawableList;
class b3dLineBatch;
class b3dGraphicsView;
struct rlfViewDescription;

// RGBA pixels, rows bottom-up as the graphics library reads and writes them.
struct b3dImageBuffer {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int GetBytesPerRow() const { return 4 * width; }
};

// A picture of the view: 24-bit RGB, rows top-down, as it is printed and saved.
struct b3dCapturedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// The 3D display switches: program-wide, read directly by the drawables. Colours 0x00BBGGRR.
struct b3dDisplaySettings {
    uint32_t topColour = 0xFFB4B4;
    uint32_t bottomColour = 0xFFE2E2;
    bool drawOrigin = false;
    bool lightAttachedToModel = false;
    // Set at start-up: the button strip's form (2 the five view buttons, 0 no strip), the
    // view's plain-background state and whether the relief centres itself in its box.
    int buttonStripMode = 0;
    int plainBackgroundState = 0;
    bool reliefCentring = false;
    // The relief is lit from a fixed direction; 32889 then ties that light to the model, so the
    // light turns with it.
    bool fixedLight = true;
    // Printed pictures keep the screen's background (else they are taken on white); the window
    // side copies the program option in before each print.
    bool printShadedBackground = false;
};
b3dDisplaySettings& b3dGetDisplaySettings();
// Puts the application's background options into the settings (nothing without an application).
void b3dReadBackgroundOptions(b3dDisplaySettings& display);

// What a double-click handler is told beside the view, the keys and the point.
struct b3dViewEventRecord {
    uint32_t reserved = 0;
    float scale = 1.0f;
    bool flag1 = false, flag2 = false;
};
// True when the click is dealt with (later handlers are not asked).
using b3dDblClkCallback = bool (*)(b3dGraphicsView* view, unsigned keyFlags, int x, int y,
                                   const b3dViewEventRecord& record, b3dViewDocument* document);

// The buttons and keys of a mouse event.
struct b3dMouseFlags {
    bool left = false, right = false, middle = false, control = false, shift = false;
};

class b3dGraphicsView : protected b3dMatrixSink {
public:
    // The scene it shows (theDrawableList unless told otherwise).
    explicit b3dGraphicsView(b3dDrawableList* scene = nullptr);
    ~b3dGraphicsView() override;
    // The projection hands its matrices to this view: a copy would feed the original.
    b3dGraphicsView(const b3dGraphicsView&) = delete;
    b3dGraphicsView& operator=(const b3dGraphicsView&) = delete;

    // Colours are 0x00BBGGRR (red in the low byte).
    uint32_t GetPenColour() const { return m_penColour; }
    // Sets the colour of the lines drawn from now on; nothing when it is already the pen colour.
    void SetPenColour(uint32_t colour);

    // One line strip of the first count points in the pen colour; fewer than two points draw
    // nothing. True unless the drawing failed.
    bool DrawPolyline(const gePoint3* points, int count);
    bool DrawPolyline(const std::vector<gePoint3>& points) { return DrawPolyline(points.data(), static_cast<int>(points.size())); }
    // The same strip with every point at height z.
    bool DrawPolylineAtHeight(const gePoint2* points, double z, int count);
    // While a batch is recorded, the strips drawn (DrawPolyline, DrawPolylineAtHeight) go into it
    // in the pen colour instead of to the window, and the pen changes reach the window no more;
    // the pen is back as it was at the end. A drawable records what it draws once and draws the
    // batch at each paint.
    void BeginLineBatch(b3dLineBatch& batch);
    void EndLineBatch();
    // The points from which a batch counts as large (its making frees much memory).
    static constexpr size_t largeBatchPoints = 1000000;
    bool IsRecordingLineBatch() const { return m_batch != nullptr; }
    // Every strip of the batch in its colour; the pen is left at the last strip's colour. True
    // unless the drawing failed.
    bool DrawLineBatch(const b3dLineBatch& batch);
    // The world distance within which a drawable's kept batch may merge the points of a strip:
    // half a pixel where the view shows the plane Z = 0, rounded down to a power of two so that it
    // changes only as the zoom doubles. 0 while the view keeps no batches (draw directly).
    virtual double GetLineBatchTolerance() const;
    // Views that draw through a buffer they keep switch batches on; a new view keeps none.
    void SetKeepsLineBatches(bool on) { m_keepsBatches = on; }
    // A paint on the screen may be cut in steps: a drawable that has just made a large batch (a
    // walk of millions of moves) leaves drawing it to the next paint, and a drawable that would
    // make one after that leaves making it too; the view shows nothing of a paint so cut and paints
    // again once its window has answered what waits. The picture at the end is the same.
    bool MayLeavePaintStep() const { return !m_lastPaintCut && PaintsInSteps(); }
    // A drawable whose batch takes long to make may make it on a worker thread and draw the rest
    // of the scene meanwhile: what this answers, called from that thread once the batch is made,
    // has the view paint again (it may be called after the view is gone). None where the paint
    // must draw everything now (a picture taken for printing or saving, a view that keeps no
    // batches).
    virtual std::function<void()> GetBatchArrival() const { return {}; }
    void LeavePaintStep() { m_stepLeft = true; }
    bool IsPaintStepLeft() const { return m_stepLeft; }
    // The last paint was cut: it showed nothing.
    bool WasLastPaintCut() const { return m_lastPaintCut; }

    // A plus sign of halfSize pixels each way at the window position of each of the first count
    // points (every point of the vector when count is not above 0), in the pen colour.
    bool DrawCrossMarkers(const gePoint3* points, double halfSize, int count);
    bool DrawCrossMarkers(const std::vector<gePoint3>& points, double halfSize, int count = 0);
    // The points moved by offset as a grey strip over the picture (a dragged outline). rect, when
    // given, receives the pixels it covers (right and bottom exclusive) so that the caller can
    // restore them; toFront presents that rectangle at once.
    bool DrawDragPolyline(const gePoint3* points, int count, const gePoint3& offset, b3dRect* rect, bool toFront);
    // A flat arrow from start along +X (or +Y) of length: a shaft of shaftWidth x length up to
    // length - headLength x length, a head of headWidth x length; filled, or its outline in the
    // colour. Then the letter X (or Y), labelWidth wide and labelHeight high with strokes of
    // labelWidth x labelStroke, labelGap beyond the tip.
    struct ArrowShape {
        double length = 1, shaftWidth = 0.1, headWidth = 0.3, headLength = 0.3;
        double labelGap = 0.1, labelWidth = 0.3, labelHeight = 0.4, labelStroke = 0.2;
    };
    bool DrawArrowX(const gePoint3& start, const ArrowShape& shape, uint32_t colour, bool filled);
    bool DrawArrowY(const gePoint3& start, const ArrowShape& shape, uint32_t colour, bool filled);
    // The twelve edges of the box; nothing for an empty box.
    bool DrawBoxEdges(const geBox3& box);
    // What is drawn until the matching PopMatrix is placed by the transform (applied to the model
    // points before the view's own matrices), as a drawable places a model of its own. The pixel
    // mapping (ProjectToPixel and the rest) stays that of the view. A pop without a push does
    // nothing.
    void PushMatrix(const geMatrix4& transform);
    void PopMatrix();
    int GetMatrixDepth() const { return m_matrixDepth; }
    // 0 shows the job flat; 1 and 2 wrap it round a rotary axis along X or Y (the program-wide
    // rotary wrap, sized from the job's material). The view then fits the scene.
    int GetRotaryDisplayMode() const { return m_rotaryDisplayMode; }
    void SetRotaryDisplayMode(int mode);

    // Whether what is drawn from now on is hidden behind nearer things (on in a new view).
    bool IsDepthTestOn() const { return m_depthTest; }
    void SetDepthTest(bool on);

    // Fill state for the lit primitives (two-sided lighting, colour material, blending with
    // source alpha over one minus source alpha). Each call reaches the window only on a change.
    enum PolygonMode { PolygonFill, PolygonLines };
    void SetLighting(bool on);
    void SetTwoSidedLighting(bool on);
    void SetColourMaterial(bool on);
    void SetBlending(bool on);
    void SetPolygonMode(PolygonMode mode);
    bool IsLightingOn() const { return m_lighting; }
    bool IsTwoSidedLightingOn() const { return m_twoSided; }
    bool IsColourMaterialOn() const { return m_colourMaterial; }
    bool IsBlendingOn() const { return m_blending; }
    PolygonMode GetPolygonMode() const { return m_polygonMode; }
    // The colour of the filled primitives from now on: 0x00BBGGRR and an alpha of 0 to 255.
    void SetColour(uint32_t colour, int alpha);
    // An opacity of 0 to 1 as an alpha of 0 to 255 (truncated; anything outside clamped).
    static int AlphaFromOpacity(double opacity);
    // What the lit primitives leave behind: fill mode, one-sided lighting, depth test, blending,
    // colour material and lighting off, colour white.
    void ResetPrimitiveState();
    // One flat quad, or triangles given by index triples into the vertices with one normal each.
    bool DrawQuad(const gePoint3& normal, const gePoint3 corners[4]);
    bool DrawTriangles(const std::vector<gePoint3>& vertices, const std::vector<int>& indices,
                       const std::vector<gePoint3>& normals);

    // Relief surfaces are drawn, picked and counted in the extents while shown.
    bool AreSurfacesShown() const { return m_surfacesShown; }
    // The view draws into a back buffer and presents it (rectangles through SwapRect).
    virtual bool DrawsIntoBackBuffer() const { return true; }
    void SetSurfacesShown(bool shown) { m_surfacesShown = shown; }

    // The projection and the mapping between model points and pixels (see b3dViewProjection).
    b3dViewProjection& GetProjection() { return m_projection; }
    const b3dViewProjection& GetProjection() const { return m_projection; }
    bool FitToBox(const geBox3& box) { return m_projection.FitToBox(box); }
    bool SetupPerspective(const geBox3& box) { return m_projection.SetupPerspective(box); }
    void RebuildModelView() { m_projection.RebuildModelView(); }
    void CaptureMatrices() { m_projection.CaptureMatrices(); }
    // Zooms (positive direction in) and repaints.
    void Zoom(int direction, double x);
    // Fits the scene (surfaces counted while shown) and repaints.
    bool ZoomToExtents(b3dDrawableList& scene);
    bool ProjectToPixel(const gePoint3& p, int& x, int& y) const { return m_projection.ProjectToPixel(p, x, y); }
    bool ProjectBoxToScreenRect(const geBox3& box, b3dRect& rect, bool clip) const
    {
        return m_projection.ProjectBoxToScreenRect(box, rect, clip);
    }
    gePoint3 TransformPoint(const gePoint3& p) const { return m_projection.TransformPoint(p); }
    gePoint3 GetTransformedOrigin() const { return m_projection.GetTransformedOrigin(); }
    gePoint3 PixelToWorld(int x, int y, double z) const { return m_projection.PixelToWorld(x, y, z); }
    gePoint3 GetPixelPoint(int x, int y) const { return m_projection.GetPixelPoint(x, y); }

    // Marks the view's picture invalid and asks for a repaint (erase: clear the background first).
    virtual void Redraw(bool erase) = 0;

    // Where the paint cycle's own drawing goes (none: nothing is painted).
    void SetRenderer(b3dRenderer* renderer) { m_renderer = renderer; }
    b3dRenderer* GetRenderer() const { return m_renderer; }
    b3dDrawableList* GetScene() const { return m_scene; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsGLReady() const { return m_glReady; }
    bool IsPainting() const { return m_painting; }

    // A new client size. Ignored when not smaller than the main window; the first valid size sets
    // the viewport and shows the top view. False when the size was ignored.
    bool OnSize(int width, int height);
    // One paint: the scene (its surfaces from the saved image while that is valid), the origin
    // axes, the button strip, then the buffers are swapped. Nothing before the first valid size.
    void Paint();

    // The saved image of the drawn surfaces: created at the view's size when absent (invalid until
    // drawn or captured); none without a size or memory.
    b3dImageBuffer* GetImageBuffer();
    bool IsSavedImageValid() const { return m_savedImageValid; }
    void InvalidateSavedImage() { m_savedImageValid = false; }
    // Reads the back buffer into the saved image and marks it valid.
    bool CaptureSavedImage();
    void DrawSavedImage();
    // Redraws a rectangle (top-left origin, right and bottom exclusive) from the saved image, the
    // whole image when the rectangle does not fit the scratch.
    void RestoreSavedRect(const b3dRect& rect);
    // Presents only the rectangle (right and bottom exclusive) when the library can.
    void SwapRect(const b3dRect& rect);
    b3dRect ClipRectToView(const b3dRect& rect) const;

    // The background the surfaces paint, 0x00BBGGRR; white while a printed, previewed or saved
    // picture is being taken without the shaded print background.
    uint32_t GetBackgroundTopColour() const;
    uint32_t GetBackgroundBottomColour() const;
    // After the options change: the colours from the options, then a repaint.
    void ApplyBackgroundColours();
    bool IsLightAttachedToModel() const;
    // The simulation's inlay fill: whether the material shows the inlay colour, and the colour
    // (0x00BBGGRR), from the simulation settings.
    virtual bool UsesInlayColour() const;
    virtual uint32_t GetInlayColour() const;
    // The relief's light from a fixed point above the model instead of from the viewer.
    // The option (command 32889) or the view's own switch.
    bool IsFixedLight() const;
    void SetFixedLight(bool on) { m_fixedLight = on; }
    // While a navigation drag runs the drawables may draw coarsely (the relief renders every second
    // pixel of every second row); the release repaints in full.
    bool IsFastDrawing() const { return m_fastDrawing || m_leftDragging || m_rightDragging || m_middleDragging; }
    void SetFastDrawing(bool on) { m_fastDrawing = on; }
    // Left and top not below 0, right not above the width, bottom not above the height - 1.
    void ClipBoundsToView(int& left, int& top, int& right, int& bottom) const;
    // What the relief renders from: the saved image, the pixel plane, the viewer, the colours and
    // the drawing states; its rendered rectangles are restored from the saved image to the screen.
    bool DescribeForRelief(rlfViewDescription& description);

    // The outline arrows of the three axes at the origin, each in two planes.
    void DrawOriginAxes(double a, double b, double c, double d);

    // Printing and saving pictures: a request is served by the next paint, which captures the
    // finished scene before the button strip is drawn over it.
    enum PrintRequest { NoPrint = 0, PrintPreview = 1, PrintPage = 2 };
    // 57609 (preview) and 57607 (print): drop the last picture and repaint to take a new one.
    void RequestPrint(PrintRequest request);
    PrintRequest GetPrintRequest() const { return m_printRequest; }
    // The picture the last print or preview paint took (none before or after printing).
    const b3dCapturedImage* GetCapturedImage() const { return m_capturedImage.get(); }
    std::unique_ptr<b3dCapturedImage> TakeCapturedImage() { return std::move(m_capturedImage); }
    void DeleteCapturedImage() { m_capturedImage.reset(); }
    // The back buffer as a picture; none when it cannot be read.
    std::unique_ptr<b3dCapturedImage> CaptureImage();
    // Asks the next paint to save its picture to the path in the image type (1 BMP, 2 GIF,
    // 3 JPEG, 4 PNG).
    void RequestImageSave(const std::wstring& path, int imageType);
    bool IsImageSaveRequested() const { return m_saveRequested; }

    // The view's commands. False when the command is not the view's.
    bool OnCommand(int id);
    // Whether the command is the view's, and its check state.
    bool GetCommandCheck(int id, bool& checked) const;
    // 32869: shows or hides the surfaces; hidden, the projection is orthographic on white.
    void ToggleSurfaces();
    // The standard views 32978 (top), 32977 (iso), 33046 (front), 33045 (side), then a fit.
    void ShowStandardView(int command);

    // Navigation (pixel positions, top-left origin).
    CBallController& GetTrackball() { return m_trackball; }
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnRButtonUp(int x, int y);
    void OnMButtonDown(int x, int y);
    void OnMButtonUp(int x, int y);
    void OnMouseMove(const b3dMouseFlags& flags, int x, int y);
    // One notch in the delta's direction (forward zooms in): 20 %, with Ctrl 40 %. Handled.
    bool OnMouseWheel(int delta, bool control);
    void OnLButtonDblClk(unsigned keyFlags, int x, int y) { CallDblClk(m_leftDblClk, keyFlags, x, y); }
    void OnRButtonDblClk(unsigned keyFlags, int x, int y) { CallDblClk(m_rightDblClk, keyFlags, x, y); }
    // False when the same handler and document are registered already.
    bool AddLButtonDblClkCallback(b3dDblClkCallback callback, b3dViewDocument* document)
    {
        return AddDblClk(m_leftDblClk, callback, document);
    }
    bool AddRButtonDblClkCallback(b3dDblClkCallback callback, b3dViewDocument* document)
    {
        return AddDblClk(m_rightDblClk, callback, document);
    }

    // The button strip: RGBA rows top-down, five equal cells. Too few pixels: no strip.
    bool SetOverlayBitmap(const std::vector<uint8_t>& rgbaTopDown, int width, int height, bool fromTop, int offset,
                          int rightMargin);
    bool HasOverlayBitmap() const { return !m_strip.empty(); }
    void ShowOverlayBitmap(bool shown) { m_stripShown = shown; }
    bool IsOverlayBitmapShown() const { return m_stripShown; }
    // The command of the strip's button under the pixel, 0 for none.
    int HitTestViewButtons(int x, int y) const;

protected:
    // What the window around the view provides.
    virtual void PostCommand(int id) = 0;
    // Posts a command to the view's own window (the print and preview paint's hand-over).
    virtual void PostCommandToView(int id) { PostCommand(id); }
    // Writes a picture the paint took; the window reports a failure.
    virtual void SaveCapturedImage(const b3dCapturedImage&, const std::wstring&, int) {}
    // Sets the program-wide rotary wrap for the display mode, sized from the open job's
    // material; answers the mode the display then shows (0 when nothing can be wrapped).
    virtual int ApplyRotaryWrap(int mode) { return mode; }
    // The whole picture of a paint is in the back buffer, about to be shown.
    virtual void OnPictureDrawn() {}
    // Whether this paint may be cut in steps (see MayLeavePaintStep): a window's own paint on the
    // screen, not a picture taken for printing or saving.
    virtual bool PaintsInSteps() const { return false; }
    // A paint was cut: the view paints again once its window has answered.
    virtual void OnPaintStepLeft() {}
    virtual void SetMouseCapture(bool on) = 0;
    virtual bool HasMouseCapture() const = 0;
    // The main window's size; false when there is none.
    virtual bool GetMainWindowSize(int&, int&) const { return false; }
    virtual bool IsApplicationWorking() const { return false; }

    // Loads the matrices the projection computed (light 0 placed under an identity model view).
    void LoadMatrices(const geMatrix4&, const geMatrix4&) override {}
    // The primitives a real view implements.
    virtual void ApplyPenColour(uint32_t colour) = 0;
    // At least two points.
    virtual bool DrawLineStrip(const gePoint3* points, int count) = 0;
    // The batch's strips (at least one); the plain form draws them one by one through the pen.
    virtual bool DrawLineBatchPrimitive(const b3dLineBatch& batch);
    // Straight lines between pixel positions (top-left origin), x0 y0 x1 y1 for each, in the pen
    // colour over the picture.
    // A view without a pixel overlay draws none.
    virtual bool DrawPixelLines(const std::vector<int>&) { return true; }
    virtual void ApplyDepthTest(bool) {}
    enum StateSwitch { StateLighting, StateTwoSidedLighting, StateColourMaterial, StateBlending };
    virtual void ApplyState(StateSwitch which, bool on) = 0;
    virtual void ApplyPolygonMode(PolygonMode mode) = 0;
    virtual void ApplyColour(uint32_t colour, int alpha) = 0;
    virtual bool DrawQuadPrimitive(const gePoint3& normal, const gePoint3 corners[4]) = 0;
    // Index triples already checked against the vertices; one normal per triple.
    virtual bool DrawTrianglePrimitives(const std::vector<gePoint3>& vertices, const std::vector<int>& indices,
                                        const std::vector<gePoint3>& normals) = 0;
    // Saves the model view and multiplies it by the transform; restores the saved one.
    virtual void ApplyPushMatrix(const geMatrix4& transform) = 0;
    virtual void ApplyPopMatrix() = 0;

private:
    void Switch(bool& state, StateSwitch which, bool on);
    struct DblClkRecord {
        b3dDblClkCallback callback;
        b3dViewDocument* document;
    };
    static bool AddDblClk(std::vector<DblClkRecord>& list, b3dDblClkCallback callback, b3dViewDocument* document);
    void CallDblClk(const std::vector<DblClkRecord>& list, unsigned keyFlags, int x, int y);
    void ApplyTrackball();
    void ChangedByNavigation();
    void RecentreAfterPan();
    void DrawOverlayBitmap();
    bool DrawArrow(int axis, const gePoint3& start, const ArrowShape& shape, uint32_t colour, bool filled);
    // Serves a pending save and print request; true when the picture was painted on the print
    // background only and the screen needs its own.
    bool ServeCaptureRequests();
    // A print, preview or saved picture is being taken without the shaded print background.
    bool TakesPictureOnPrintBackground() const;

    b3dDrawableList* m_scene;
    b3dRenderer* m_renderer = nullptr;
    b3dLineBatch* m_batch = nullptr;
    bool m_stepLeft = false;
    bool m_lastPaintCut = false;  // never two paints cut in a row: the one after a cut draws whole
    uint32_t m_penBeforeBatch = 0;
    bool m_keepsBatches = false;
    int m_width = -1, m_height = -1;
    bool m_glReady = false;
    bool m_painting = false;
    std::unique_ptr<b3dImageBuffer> m_savedImage;
    bool m_savedImageValid = false;
    std::vector<uint8_t> m_restoreScratch;
    bool m_rememberedOrthographic = false;
    CBallController m_trackball{0.8f};
    bool m_leftDragging = false, m_rightDragging = false, m_middleDragging = false;
    int m_lastX = 0, m_lastY = 0;
    bool m_moved = false;
    std::vector<uint8_t> m_strip;  // RGBA rows bottom-up
    int m_stripWidth = 0, m_stripHeight = 0, m_stripOffset = 0, m_stripMargin = 0;
    bool m_stripFromTop = true, m_stripShown = true;
    std::vector<DblClkRecord> m_leftDblClk, m_rightDblClk;

    b3dViewProjection m_projection;
    bool m_surfacesShown = true;
    bool m_lighting = false;
    bool m_twoSided = false;
    bool m_colourMaterial = false;
    bool m_blending = false;
    PolygonMode m_polygonMode = PolygonFill;
    uint32_t m_penColour = 0;
    bool m_depthTest = true;
    bool m_fixedLight = false;
    bool m_fastDrawing = false;
    int m_rotaryDisplayMode = 0;
    int m_matrixDepth = 0;
    PrintRequest m_printRequest = NoPrint;
    std::unique_ptr<b3dCapturedImage> m_capturedImage;
    bool m_saveRequested = false;
    std::wstring m_savePath;
    int m_saveType = 0;
};
