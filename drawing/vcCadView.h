// The drawing view's core: the mapping between world coordinates (job units, y upwards) and client
// pixels (y downwards), zooming, panning and the scroll bars, the job's background, the pick
// tolerance, the one cached pen, the highlight of selected objects, the scratch point array and the
// small drawing toolkit that objects, tools and forms draw with, and the routing of mouse and key
// events to the document's current tool. It draws on whatever vcCanvas the window hands it;
// feedback that the tools remove by drawing it a second time goes to the feedback overlay instead,
// since the desktop cannot XOR onto a window. The window is a thin layer that translates its events
// into the On... calls below and overrides the window services.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/vcCanvas.h"
#include "drawing/vcFeedbackOverlay.h"
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "drawing/vcCommandIds.h"

class vcDrawingHost;
class vcComponentHost;
class vcDrawingEdits;
class vcGuideHost;
class vcToolHost;
class vcToolpathPreviewHost;
class vcUndoHost;
class vcViewHost;
class vcKeptPicture;
class mcMachineProperties;
class umUndoRedoState;
class vcCadTool;
// A highlight colour that draws each selected object in its own colour.
constexpr uint32_t vcHighlightOwnColour = 0xFFFFFFFEu;

inline constexpr uint32_t vcRGB(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// What SaveBackground keeps: the overlay item that stands for the covered rectangle until
// RestoreBackground takes it away.
struct vcSavedBackground {
    unsigned id = 0;
    vcPixelRect rect;
};

// What the window knows of itself when it is sized (see vcCadView::OnSize).
struct vcViewWindowState {
    bool visible = true;
    bool activeView = true;
    bool mainMaximized = false;
    // The main window's size; 0 when there is none to compare with.
    int mainWidth = 0;
    int mainHeight = 0;
};

class vcCadView {
public:
    static constexpr double minScale = 0.00001;
    static constexpr double maxScale = 100000.0;
    static constexpr int maxLabelLines = 20;
    // Both scroll bars run from 0 to this.
    static constexpr int scrollResolution = 1000;
    // Scroll-bar request codes.
    enum ScrollCode { lineUp = 0, lineDown = 1, pageUp = 2, pageDown = 3, thumbPosition = 4, thumbTrack = 5,
                      endScroll = 8 };
    // The view's commands.
    enum Command {
        cmdSelectTool = cmd::SelectTool,
        cmdNodeEditTool = cmd::NodeEditTool,
        cmdToggleNodeEditing = cmd::ToggleNodeEditing,
        cmdZoomToExtents = cmd::ZoomToExtents,
        cmdZoomToExtentsMaximized = cmd::ZoomToExtentsMaximized,
        cmdZoomToMachineBed = cmd::ZoomToMachineBed
    };
    // Colours of the background.
    static constexpr uint32_t surroundColour = 0xDCDCDC;  // RGB(220, 220, 220)
    static constexpr uint32_t shadowColour = 0x808080;
    static constexpr uint32_t axesColour = 0xC8C8C8;     // RGB(200, 200, 200)
    static constexpr uint32_t materialColour = 0xFFFFFF;

    vcCadView();
    virtual ~vcCadView();
    vcCadView(const vcCadView&) = delete;
    vcCadView& operator=(const vcCadView&) = delete;

    // The document shown (not owned); the view attaches itself to it and detaches on destruction.
    void SetDocument(vcDrawingHost* document);
    // This view draws the job another view shows, as that view draws it (its document, pens,
    // highlight, options and mapping), for a picture made aside (a saved job's preview); the job
    // does not take it as its view, so the window keeps its own view, mapping and painting meanwhile.
    void DrawAsideOf(const vcCadView& shown);
    vcDrawingHost* GetDocument() const { return m_document; }
    // The roles of the job it works through, each null without a job: a caller includes the role
    // it uses, not the whole job.
    vcViewHost* GetViewHost() const;
    vcUndoHost* GetUndoHost() const;
    vcToolHost* GetToolHost() const;
    vcGuideHost* GetGuideHost() const;
    vcDrawingEdits* GetEdits() const;
    vcComponentHost* GetComponentHost() const;
    vcToolpathPreviewHost* GetPreviewHost() const;

    // Mapping.
    void WorldToClient(const gePoint2& world, vcPixel& pixel) const;
    vcPixel WorldToClient(const gePoint2& world) const;
    void ClientToWorld(const vcPixel& pixel, gePoint2& world) const;
    gePoint2 ClientToWorld(const vcPixel& pixel) const;
    // Records the client size and recomputes the visible box; true.
    bool SetClientSize(int width, int height);
    int GetClientWidth() const { return m_clientWidth; }
    int GetClientHeight() const { return m_clientHeight; }
    const geBox2& GetVisibleBox() const { return m_visibleBox; }
    gePoint2 GetOrigin() const { return {m_originX, m_originY}; }
    double GetScale() const { return m_scale; }
    // Set the mapping directly (zooming and panning); the visible box follows.
    void SetOrigin(const gePoint2& origin);
    void SetScale(double scale);
    // The pick tolerance in world units.
    double GetWorldPickTolerance() const { return pickTolerance / m_scale; }

    // Hit and snap distance in pixels.
    int pickTolerance = 4;

    // What painting shows besides the drawing (the preview pictures switch them for one rendering).
    bool showMaterialOutline = false;
    bool showAxes = true;
    bool showMaterialBackground = true;
    // Set after a saved window layout was restored: the next effective size zooms to the material.
    bool zoomOnNextSize = false;

    // Redraw: the whole client area, or the client rectangle over a world box grown by a margin in
    // pixels and clipped to the client area (nothing for an empty box or rectangle).
    void Redraw(bool erase) { Invalidate(erase); }
    void RedrawWorldBox(const geBox2& box, int margin);

    // Zooming and panning.
    void ZoomToBox(const geBox2& box, double margin, bool redraw);
    void ZoomToDrawing(bool useSheets, double margin);
    // A positive direction zooms in (x1.25 for 1), a negative one out (x0.8 for -1), about the pixel.
    void ZoomAtPoint(int x, int y, int direction);
    // Moves the drawing so that the world point from lies where to was; false (nothing done) for an
    // unset point or a move of less than one pixel.
    bool Pan(const gePoint2& from, const gePoint2& to);

    // Scroll bars.
    void UpdateScrollBars();
    // Sets one bar for the range [lo, hi] and the visible interval [vlo, vhi]; page gets the thumb
    // size. Nothing for an empty range.
    void UpdateScrollBar(bool vertical, double lo, double hi, double vlo, double vhi, int& page);
    // The world distance a scroll request moves the visible interval [vlo, vlo + vlen] within
    // [lo, hi]; page is the bar's thumb size.
    static double ScrollDelta(int code, unsigned thumb, double vlo, double vlen, double lo, double hi, int page);
    void OnHScroll(int code, unsigned thumb);
    void OnVScroll(int code, unsigned thumb);
    // The world box the scroll bars range over before each side is extended: the material box grown
    // by the machine bed; empty without a document or material.
    geBox2 GetScrollRangeBox() const;
    int GetHorizontalPage() const { return m_hPage; }
    int GetVerticalPage() const { return m_vPage; }

    // The window was sized to cx by cy.
    void OnSize(int cx, int cy);

    // Painting: the background, the material outline and the axes as switched on, then the
    // document's drawing, all onto canvas. Nothing without a document.
    void OnDraw(vcCanvas& canvas);
    // The grey surround, the frame (the machine bed, or the material without a machine or a bed
    // shown) and the material in it.
    void DrawMaterialBackground(const mcMachineProperties* machine);
    // Paints the material box into the inner pixel rectangle (edges inclusive): bed colour around,
    // the material colour inside, black unclipped edges and, with shadow, a grey shadow. False
    // (nothing drawn) when the material lies wholly outside.
    bool DrawMaterialInBed(const vcPixelRect& inner, uint32_t bedColour, const geBox2& material,
                           uint32_t materialColour, bool shadow);
    void DrawBoxEdges(const vcPixelRect& box, bool clipLeft, bool clipRight, bool clipTop, bool clipBottom,
                      bool shadow);
    void DrawMaterialOutline();
    void DrawAxes();

    // Events from the window: flags are the MK_ bits of vcKeyState.h, pixels client pixels. The
    // world point goes to the document's current tool with the pixel; the view keeps for itself
    // the Shift+right zoom drag, the Ctrl+right and middle pan drags and the wheel.
    void OnLButtonDown(unsigned flags, vcPixel pixel);
    void OnLButtonUp(unsigned flags, vcPixel pixel);
    void OnLButtonDblClk(unsigned flags, vcPixel pixel);
    void OnRButtonDown(unsigned flags, vcPixel pixel);
    void OnRButtonUp(unsigned flags, vcPixel pixel);
    void OnMButtonDown(unsigned flags, vcPixel pixel);
    void OnMButtonUp(unsigned flags, vcPixel pixel);
    void OnMouseMove(unsigned flags, vcPixel pixel);
    // One zoom step about the cursor per message, whatever the delta; nothing with a button held.
    // Always true (handled).
    bool OnMouseWheel(unsigned flags, int delta, vcPixel pixel);
    // The cursor pixel is asked of the window; outside the client area the tool gets an unset point.
    // Only a key the tool takes reaches it; false when the key is not the tool's (it goes on to the
    // menus' accelerators).
    bool OnKeyDown(int key, int repeat, unsigned flags);
    // The window lost the mouse capture: a pan or zoom drag ends as its release would, and a tool
    // that holds the capture is told.
    void OnCaptureLost();
    // The left button went down in a ruler: a vertical guide from the left one, a horizontal one
    // from the top one. Only the select tool in its normal mode and the node-editing tool take it.
    void StartGuideDrag(bool fromLeft, vcPixel pixel);
    // The ruler corner was clicked: shows the guides, or hides them.
    void ToggleGuides();
    bool IsPanning() const { return m_panning; }
    bool IsZoomDragging() const { return m_zoomDragging; }

    // The view's commands; false for an id that is not the view's.
    bool OnCommand(int id);
    void OnSelectTool();
    void OnNodeEditTool();
    void OnToggleNodeEditing();
    void OnZoomToExtents();
    void OnZoomToMachineBed();

    // Hands an undo state to the document; false without one.
    bool AddUndoState(umUndoRedoState* state);

    // Highlight of selected objects.
    uint32_t GetHighlightColour() const { return m_highlightColour; }
    bool IsHighlightDotted() const { return m_highlightDotted; }
    void SetHighlight(uint32_t colour, bool dotted);
    void ResetHighlight() { SetHighlight(vcRGB(255, 0, 255), true); }

    // Paints what draw paints, through a picture kept in kept while the mapping, the client size
    // and content (what the drawing hangs on besides them) stay as they were when it was made: a
    // large object costs one drawing per mapping. Straight onto the canvas where it keeps no
    // pictures.
    void DrawKept(vcKeptPicture& kept, uint64_t content, const std::function<void()>& draw);
    // DrawKept in pieces, for a recording made in steps: draw(first) draws from piece first on and
    // gives the piece to go on from, 0 once done. Between the steps the picture in the making
    // waits here, and the view's canvas stays the picture's (the recording keeps it). An object's
    // picture begun anew (from 0, or another object's) drops one in the making.
    size_t DrawKeptFrom(vcKeptPicture& kept, uint64_t content, size_t from, const std::function<size_t(size_t)>& draw);
    // The picture in the making dropped (a recording given up).
    void DropKeptInMaking() { m_keptInMaking.reset(); }

    // The scratch array drawing code fills with world points and draws with DrawPointArray.
    std::vector<gePoint2>& GetScratchPoints() { return m_scratch; }

    // The canvas drawing goes to (none: drawing does nothing); a new canvas gets the cached pen.
    void SetCanvas(vcCanvas* canvas);
    vcCanvas* GetDrawingCanvas() const { return m_canvas; }
    // Where drawing goes and with what pen, saved and put back as it stands (no pen is made): a
    // recording made in steps keeps its own between the steps.
    struct DrawingState {
        vcCanvas* canvas = nullptr;
        uint32_t penColour = 0;
        bool penDotted = false;
    };
    DrawingState GetDrawingState() const { return {m_canvas, m_penColour, m_penDotted}; }
    void SetDrawingState(const DrawingState& state)
    {
        m_canvas = state.canvas;
        m_penColour = state.penColour;
        m_penDotted = state.penDotted;
    }
    vcFeedbackOverlay& GetOverlay() { return m_overlay; }

    // Drawing toolkit.
    // Makes the pen current unless it is the cached one already (or when forced).
    void SelectPen(uint32_t colour, bool dotted, bool force = false);
    uint32_t GetPenColour() const { return m_penColour; }
    bool IsPenDotted() const { return m_penDotted; }
    void DrawPolyline(const gePoint2* points, int count, bool xorMode);
    void DrawPixelPolyline(const vcPixel* points, int count, bool xorMode);
    // DrawPolyline over the first count points; throws std::invalid_argument for an empty array.
    void DrawPointArray(const std::vector<gePoint2>& points, int count, bool xorMode);
    // Rubber band: a second identical call removes it. The cached pen is left as it was.
    void DrawXorRectangle(const vcPixel& corner1, const vcPixel& corner2, bool dotted, uint32_t colour);
    // A filled polygon (world points) outlined with a one-pixel pen of the same colour.
    void DrawFilledPolygon(const gePoint2* points, int count, uint32_t colour);
    // A filled disc of a world radius, outlined in the same colour.
    void DrawFilledDisc(const gePoint2& centre, double radius, uint32_t colour);
    void DrawMarkerSquare(const gePoint2& centre, int halfSize, uint32_t colour, bool xorMode, bool fill,
                          uint32_t fillColour);
    // Placement: 0 above right, 1 above centred, 2 above left, 3 centred, 4 below left, 5 below
    // centred, other below right of (x, y). box gets the covered rectangle. With saved, the label
    // is shown as feedback until RestoreBackground (saved). False for empty text.
    bool DrawTextLabel(const std::wstring& text, int x, int y, vcPixelRect& box, vcSavedBackground* saved,
                       bool transparent, int placement, uint32_t textColour);
    void SaveBackground(const vcPixelRect& rect, vcSavedBackground& saved);
    void RestoreBackground(vcSavedBackground& saved, const vcPixelRect& rect);

    // Window services; the window layer overrides them, the plain core has no window.
    virtual void Invalidate(bool /*erase*/) {}
    virtual void InvalidateRect(const vcPixelRect& /*rect*/, bool /*erase*/) {}
    // Moves the pixels already shown by (dx, dy); the uncovered strips are invalidated separately.
    virtual void ScrollWindow(int /*dx*/, int /*dy*/) {}
    // Repaints what is invalid now.
    virtual void UpdateWindow() {}
    virtual void CaptureMouse() {}
    virtual void ReleaseMouse() {}
    // Whether any window holds the mouse capture.
    virtual bool IsMouseCaptureHeld() const { return false; }
    // Range 0 to scrollResolution, thumb size page, thumb position pos.
    virtual void SetScrollBar(bool /*vertical*/, int /*page*/, int /*pos*/) {}
    // Where the cursor is, in client pixels.
    virtual vcPixel GetCursorPixel() const { return {-1, -1}; }
    virtual vcViewWindowState GetWindowState() const { return {}; }
    // Shows the view in front with the document's title (the main window switching back from the
    // 3D view).
    virtual void BringToFront() {}
    // After SetDocument changed the document (none when it went).
    virtual void OnDocumentChanged() {}
    // The machine whose bed is shown: the application's.
    virtual const mcMachineProperties* GetMachine() const;

private:
    void UpdateVisibleBox();
    std::vector<vcPixel> ToPixels(const gePoint2* points, int count) const;
    void Lines(std::vector<vcPixel> pixels, bool xorMode);
    vcCadTool* GetTool() const;
    void EndPan();
    void EndZoomDrag();

    vcDrawingHost* m_document = nullptr;
    double m_originX = 0.0;
    double m_originY = 0.0;
    geBox2 m_visibleBox;
    double m_scale = 10.0;
    int m_clientHeight = 0;
    int m_clientWidth = 0;
    int m_hPage = 1;
    int m_vPage = 1;
    uint32_t m_penColour = vcRGB(1, 2, 3);  // no caller asks for it, so the first request makes a pen
    bool m_penDotted = false;
    uint32_t m_highlightColour = vcRGB(255, 0, 255);
    bool m_highlightDotted = true;
    bool m_panning = false;
    bool m_panByRight = false;
    gePoint2 m_panAnchor;  // unset while no pan drag runs
    bool m_zoomDragging = false;
    vcPixel m_lastZoomPixel;
    vcPixel m_lastMousePixel{-1, -1};
    std::vector<gePoint2> m_scratch;
    std::vector<vcPixel> m_pixels;
    vcCanvas* m_canvas = nullptr;
    vcFeedbackOverlay m_overlay;
    struct KeptInMaking;
    std::shared_ptr<KeptInMaking> m_keptInMaking;
};
