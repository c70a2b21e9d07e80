#include "view3d/windows/b3dGLView.h"

#include <GL/gl.h>
#include <cstring>
#include <string>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/toplevel.h>

#include <wx/filedlg.h>
#include <wx/weakref.h>

#include "document/BramlexCadDoc.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dViewOptions.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathDrawCache.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/controls/utLanguageBundle.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"
#include "view3d/b3dPictureRules.h"
#include "view3d/windows/b3dGLRenderer.h"
#include "view3d/windows/b3dPictureWriter.h"
#include "view3d/windows/b3dViewPrintout.h"
#include "util/controls/utCommandIds.h"

namespace {

void LoadColumns(const geMatrix4& m)
{
    double values[16];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            values[column * 4 + row] = m[row][column];
    glLoadMatrixd(values);
}

void Vertex(const gePoint3& p) { glVertex3d(p.x, p.y, p.z); }

}  // namespace

b3dGLView* b3dGLView::Create(wxWindow* parent, b3dDrawableList* scene)
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().MinRGBA(8, 8, 8, 8).Depth(16).DoubleBuffer().EndList();
    if (!wxGLCanvas::IsDisplaySupported(attributes)) {
        utMessageBox(L"Failed to load OpenGL library!", 128);
        return nullptr;
    }
    auto* view = new b3dGLView(parent, attributes, scene);
    if (!view->CreateContext()) {
        view->Destroy();
        return nullptr;
    }
    return view;
}

b3dGLView::b3dGLView(wxWindow* parent, const wxGLAttributes& attributes, b3dDrawableList* scene)
    : wxGLCanvas(parent, attributes, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      b3dGraphicsView(scene)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &b3dGLView::OnPaint, this);
    m_arrivals = std::make_shared<ArrivalMailbox>();
    m_arrivals->window = this;
    Bind(wxEVT_THREAD, &b3dGLView::OnBatchArrived, this);
    m_afterWork.SetOwner(this);
    Bind(wxEVT_TIMER, &b3dGLView::OnAfterWorkTimer, this, m_afterWork.GetId());
    // Shown again (its notebook page brought forward), the window draws its scene anew.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        m_frameValid = false;
        m_paintsShown = 0;
        event.Skip();
    });
    Bind(wxEVT_SIZE, &b3dGLView::OnSizeEvent, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MIDDLE_DOWN,
                      wxEVT_MIDDLE_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DCLICK})
        Bind(type, &b3dGLView::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &b3dGLView::OnWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &b3dGLView::OnCaptureLost, this);
    // The picture commands: the main window asks the active view first.
    for (int id : {cmd::Print, cmd::PrintPreview, cmd::Save3dPicture, cmd::Print3dView, cmd::PrintPreview3dView}) {
        Bind(wxEVT_MENU, &b3dGLView::OnPictureCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &b3dGLView::OnPictureCommandState, this, id);
    }
}

bool b3dGLView::CreateContext()
{
    wxGLContextAttrs attributes;
    attributes.CompatibilityProfile().EndList();
    auto context = std::make_unique<wxGLContext>(this, nullptr, &attributes);
    if (!context->IsOK()) {
        utMessageBox(L"wglCreateContext failed.", 128);
        return false;
    }
    m_context = std::move(context);
    // The context needs a realised window; until then the state is set at the first paint.
    if (IsShownOnScreen())
        MakeCurrent();
    return true;
}

void b3dGLView::MakeCurrent()
{
    if (!m_context || !SetCurrent(*m_context))
        return;
    if (m_gl)
        return;
    m_gl = std::make_unique<b3dGLRenderer>(*this);
    SetRenderer(m_gl.get());
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_mesa = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                          std::strstr(renderer, "Software Rasterizer"));
    m_gl->SetClearColour(GetBackgroundTopColour());
    glClearDepth(1.0);
    glDisable(GL_DEPTH_TEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    // Large drawables keep what they draw as batches, drawn from buffers the renderer keeps.
    SetKeepsLineBatches(true);
    // The view starts with the depth test on; the library starts with it off.
    SetDepthTest(false);
    SetDepthTest(true);
    m_needsViewport = true;
}

b3dGLView::~b3dGLView()
{
    {
        std::lock_guard<std::mutex> hold(m_arrivals->lock);
        m_arrivals->window = nullptr;
    }
    // The batches on their way are for this view's paints: their workers end now, and the next
    // view that shows the toolpaths asks for them again.
    mcStopAllDrawBuilds();
    m_afterWork.Stop();
    SetRenderer(nullptr);
    if (GetScene()->GetView() == this)
        GetScene()->SetView(nullptr);
}

bool b3dGLView::HasSwapHint() const { return m_gl && m_gl->HasSwapHint(); }

bool b3dGLView::LoadOverlayBitmap(const wxString& pngPath)
{
    wxImage image;
    if (!wxFileExists(pngPath) || !image.LoadFile(pngPath, wxBITMAP_TYPE_PNG))
        image = wxImage();
    return SetOverlayImage(image);
}

bool b3dGLView::InstallButtonStrip()
{
    wxImage image;
    if (b3dGetDisplaySettings().buttonStripMode != 2 || !utLoadPicture(303, image))
        image = wxImage();
    return SetOverlayImage(image);
}

bool b3dGLView::SetOverlayImage(const wxImage& image)
{
    // Only a picture with its own alpha (32 bits a pixel) is blended over the scene.
    if (!image.IsOk() || !image.HasAlpha())
        return SetOverlayBitmap({}, 0, 0, true, 0, 0);  // no strip
    const int w = image.GetWidth(), h = image.GetHeight();
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        std::memcpy(&rgba[i * 4], &rgb[i * 3], 3);
        rgba[i * 4 + 3] = alpha[i];
    }
    return SetOverlayBitmap(rgba, w, h, true, 7, 5);
}

void b3dGLView::Redraw(bool)
{
    InvalidateSavedImage();
    m_sceneChanged = true;
    Refresh(false);
}

void b3dGLView::PostCommand(int id)
{
    wxWindow* target = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!target)
        target = this;
    wxQueueEvent(target, new wxCommandEvent(wxEVT_MENU, id));
}

void b3dGLView::SetMouseCapture(bool on)
{
    if (on && !HasCapture())
        CaptureMouse();
    else if (!on && HasCapture())
        ReleaseMouse();
}

bool b3dGLView::GetMainWindowSize(int& width, int& height) const
{
    const wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!main || main == this)
        return false;
    main->GetSize(&width, &height);
    return width > 0 && height > 0;
}

bool b3dGLView::IsApplicationWorking() const { return IsAppWorking(); }

void b3dGLView::PostCommandToView(int id)
{
    wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, id));
}

int b3dGLView::ApplyRotaryWrap(int mode)
{
    // The wrap is sized from the material; the job then shows its material wrapped (or flat
    // again) and sizes the cylinder by its own rotary parameters when it keeps them.
    const utAppServices* app = FindAppServices();
    if (app && app->HasOpenCadDoc())
        mcSetRotaryWrap(mode, GetJobMaterialBlock(), 0);
    else
        mcSetRotaryWrap(mode, 0.0, 0, 0);
    if (BramlexCadDoc* doc = GetActiveCadDoc())
        doc->UpdateWrappedMaterialDisplay();
    return mcIsRotaryWrapActive() ? mcGetRotaryWrapAxis() : 0;
}

std::wstring b3dGLView::SaveFailureText(const std::wstring& path, const std::wstring& reason)
{
    return L"The picture could not be saved as\n\n" + path + L"\n\n" + reason;
}

void b3dGLView::SaveCapturedImage(const b3dCapturedImage& image, const std::wstring& path, int type)
{
    b3dPictureOptions options;
    // The picture's background is plain when the view's is, or when it is taken on white.
    const b3dViewOptions* viewOptions = b3dFindViewOptions();
    options.plainBackground = (viewOptions && !viewOptions->Get3dViewShaded()) || GetBackgroundTopColour() == GetBackgroundBottomColour();
    options.backgroundColour = GetBackgroundTopColour();
    std::wstring reason;
    if (b3dWritePicture(image, path, type, options, reason))
        return;
    // Not from inside the paint: the message comes after it.
    const std::wstring text = SaveFailureText(path, reason);
    CallAfter([text] { utMessageBox(text, 128); });
}

void b3dGLView::OnSaveImage()
{
    const int entry = b3dGetSavedFilterEntry();
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString, wxString(b3dImageSaveFilter()),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (entry >= 1 && entry <= 4)
        dialog.SetFilterIndex(entry - 1);
    const wxString extension(b3dDefaultImageExtension(entry));
    if (!extension.empty())
        dialog.SetFilename(wxString("untitled.") + extension);
    if (dialog.ShowModal() != wxID_OK)
        return;
    SaveImageAs(dialog.GetPath(), dialog.GetFilterIndex() + 1);
}

bool b3dGLView::SaveImageAs(const wxString& path, int filterEntry)
{
    // The extension typed over the proposed name decides the file's type and stays its name's.
    const std::wstring chosen = b3dTypedImagePath(path.ToStdWstring());
    const int type = b3dImageTypeFromPath(chosen);
    if (type == b3dImageNone) {
        utMessageBoxId(224, 128);
        return false;
    }
    b3dSetSavedFilterEntry(b3dFilterEntryOfType(type) != 0 ? b3dFilterEntryOfType(type) : filterEntry);
    RequestImageSave(chosen, type);
    return true;
}

void b3dGLView::EndPrinting()
{
    InvalidateSavedImage();
    m_sceneChanged = true;
    Refresh(false);
}

void b3dGLView::OnPictureCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case cmd::Print:
    case cmd::PrintPreview:
        if (const b3dViewOptions* viewOptions = b3dFindViewOptions())
            b3dGetDisplaySettings().printShadedBackground = viewOptions->GetPrintShadedBackground();
        else
            b3dGetDisplaySettings().printShadedBackground = false;
        RequestPrint(event.GetId() == cmd::Print ? PrintPage : PrintPreview);
        break;
    case cmd::Save3dPicture: OnSaveImage(); break;
    case cmd::Print3dView:
    case cmd::PrintPreview3dView: {
        std::shared_ptr<const b3dCapturedImage> image(TakeCapturedImage().release());
        if (!image)
            break;
        // The preview may outlive the view.
        auto ended = [view = wxWeakRef<b3dGLView>(this)] {
            if (view)
                view->EndPrinting();
        };
        if (event.GetId() == cmd::Print3dView)
            b3dPrintPicture(this, image, ended);
        else
            b3dShowPrintPreview(this, image, ended);
        break;
    }
    default:
        event.Skip();
    }
}

void b3dGLView::OnPictureCommandState(wxUpdateUIEvent& event)
{
    event.Enable(IsGLReady());
}

void b3dGLView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    MakeCurrent();
    if (!m_gl)
        return;
    if (m_needsViewport && IsGLReady()) {
        m_gl->SetViewport(GetWidth(), GetHeight());
        m_needsViewport = false;
    }
    // A toolpath that went leaves its buffer behind until now.
    m_gl->DropExpiredBatches();
    if (ShowKeptPicture())
        return;
    m_sceneChanged = false;
    m_afterWork.Stop();
    m_paintStart = std::chrono::steady_clock::now();
    m_inPaintEvent = true;
    Paint();
    m_inPaintEvent = false;
    // A batch made again in this paint (a zoom past its detail) let the one before it go: its
    // buffer goes now rather than at the next paint, which may be long in coming.
    m_gl->DropExpiredBatches();
    // A large batch is handed to the library over several paints, each showing what it has.
    if (m_gl->TakeBatchesLeftInHand())
        CallAfter([view = wxWeakRef<b3dGLView>(this)] {
            if (view) {
                view->m_sceneChanged = true;
                view->Refresh(false);
            }
        });
    // A paint cut in steps showed nothing: the next one is the first shown (the one whose
    // picture, read back, may be black when the window has just come onto the screen).
    if (!WasLastPaintCut())
        ++m_paintsShown;
}

bool b3dGLView::ShowKeptPicture()
{
    // Pictures for printing and saving are taken from a paint of the scene; anything drawn
    // straight onto the screen since (the simulation's cuts, a dragged outline) is not in it.
    if (!m_frameValid || !IsGLReady() || m_frameWidth != GetWidth() || m_frameHeight != GetHeight() ||
        m_swapsAtFrame != m_gl->GetPartialSwaps() || GetPrintRequest() != NoPrint || IsImageSaveRequested())
        return false;
    if (m_sceneChanged) {
        // While the program works its window answers at once: the scene is drawn when the work
        // is over, once, however often it changed meanwhile.
        if (!IsApplicationWorking())
            return false;
        // The work may end in a nested loop or between events: the view asks until it has.
        if (!m_afterWork.IsRunning())
            m_afterWork.Start(100);
    }
    m_gl->DrawPixels(0, 0, m_frameWidth, m_frameHeight, m_frame.data(), false);
    m_gl->SwapBuffers();
    ++m_keptShows;
    return true;
}

void b3dGLView::OnPictureDrawn()
{
    // A picture that was quick to draw is drawn again; a slow one is kept for the paints that
    // only show it again. The drags draw coarsely and are followed by a full paint.
    m_frameValid = false;
    // A window not on the screen (a notebook page behind another) draws into nothing there, and
    // the first paint after it came onto the screen may read back as black: neither is kept.
    if (!m_inPaintEvent || !IsShownOnScreen() || m_paintsShown == 0 || IsFastDrawing() ||
        std::chrono::steady_clock::now() - m_paintStart < keepPictureAfter) {
        m_frame.clear();
        m_frame.shrink_to_fit();
        return;
    }
    m_frame.resize(static_cast<size_t>(GetWidth()) * GetHeight() * 4);
    m_frameValid = m_gl && m_gl->ReadPixels(0, 0, GetWidth(), GetHeight(), m_frame.data());
    m_frameWidth = GetWidth();
    m_frameHeight = GetHeight();
    m_swapsAtFrame = m_gl ? m_gl->GetPartialSwaps() : 0;
}

bool b3dGLView::PaintsInSteps() const
{
    return m_inPaintEvent && IsShownOnScreen() && GetPrintRequest() == NoPrint && !IsImageSaveRequested();
}

void b3dGLView::OnPaintStepLeft()
{
    // The kept picture is of the scene before: the next paint draws the scene.
    m_frameValid = false;
    m_frame.clear();
    m_frame.shrink_to_fit();
    CallAfter([view = wxWeakRef<b3dGLView>(this)] {
        if (view)
            view->Refresh(false);
    });
}

void b3dGLView::ArrivalMailbox::Post()
{
    std::lock_guard<std::mutex> hold(lock);
    if (window)
        wxQueueEvent(window, new wxThreadEvent(wxEVT_THREAD));
}

std::function<void()> b3dGLView::GetBatchArrival() const
{
    // A picture for printing or saving is drawn whole, in the paint that takes it.
    if (!PaintsInSteps())
        return {};
    return [mailbox = m_arrivals] { mailbox->Post(); };
}

void b3dGLView::OnBatchArrived(wxThreadEvent&)
{
    // The relief's saved pixels still hold: only the lines change.
    m_sceneChanged = true;
    Refresh(false);
}

void b3dGLView::OnAfterWorkTimer(wxTimerEvent&)
{
    if (IsApplicationWorking())
        return;
    m_afterWork.Stop();
    Refresh(false);
}

void b3dGLView::OnSizeEvent(wxSizeEvent& event)
{
    event.Skip();
    const wxSize size = GetClientSize();
    if (IsShownOnScreen())
        MakeCurrent();
    if (OnSize(size.x, size.y) && !m_gl)
        m_needsViewport = true;
}

void b3dGLView::OnMouse(wxMouseEvent& event)
{
    const int x = event.GetX(), y = event.GetY();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN)
        SetFocus();
    if (type == wxEVT_LEFT_DOWN)
        OnLButtonDown(x, y);
    else if (type == wxEVT_LEFT_UP)
        OnLButtonUp(x, y);
    else if (type == wxEVT_RIGHT_DOWN)
        OnRButtonDown(x, y);
    else if (type == wxEVT_RIGHT_UP)
        OnRButtonUp(x, y);
    else if (type == wxEVT_MIDDLE_DOWN)
        OnMButtonDown(x, y);
    else if (type == wxEVT_MIDDLE_UP)
        OnMButtonUp(x, y);
    else if (type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DCLICK) {
        const unsigned keys = (event.ShiftDown() ? 4u : 0u) | (event.ControlDown() ? 8u : 0u);
        if (type == wxEVT_LEFT_DCLICK)
            OnLButtonDblClk(keys, x, y);
        else
            OnRButtonDblClk(keys, x, y);
    } else if (type == wxEVT_MOTION) {
        b3dMouseFlags flags;
        flags.left = event.LeftIsDown();
        flags.right = event.RightIsDown();
        flags.middle = event.MiddleIsDown();
        flags.control = event.ControlDown();
        flags.shift = event.ShiftDown();
        OnMouseMove(flags, x, y);
    }
}

void b3dGLView::OnWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
        return;
    // The keyboard as it is now, as the zoom step asks for.
    OnMouseWheel(event.GetWheelRotation(), wxGetKeyState(WXK_CONTROL));
}

void b3dGLView::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse: end the drags as their releases would.
    OnLButtonUp(0, 0);
    OnRButtonUp(0, 0);
    OnMButtonUp(0, 0);
}

void b3dGLView::LoadMatrices(const geMatrix4& projection, const geMatrix4& modelView)
{
    if (!m_gl)
        return;
    glMatrixMode(GL_PROJECTION);
    LoadColumns(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {1, 1, -100, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_LIGHT0);
    LoadColumns(modelView);
}

void b3dGLView::ApplyPenColour(uint32_t) {}

bool b3dGLView::DrawPixelLines(const std::vector<int>& ends)
{
    // Over the picture in window pixels (top-left origin); the scene's state comes back after.
    const uint32_t c = GetPenColour();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, GetWidth(), GetHeight(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(0.5, 0.5, 0);  // pixel centres
    glColor4ub(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255);
    glBegin(GL_LINES);
    for (size_t i = 0; i + 3 < ends.size(); i += 4) {
        glVertex2i(ends[i], ends[i + 1]);
        glVertex2i(ends[i + 2], ends[i + 3]);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    return true;
}

bool b3dGLView::DrawLineBatchPrimitive(const b3dLineBatch& batch)
{
    return m_gl ? m_gl->DrawLineBatch(batch, PaintsInSteps()) : b3dGraphicsView::DrawLineBatchPrimitive(batch);
}

bool b3dGLView::DrawLineStrip(const gePoint3* points, int count)
{
    const uint32_t c = GetPenColour();
    glColor4ub(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255);
    std::vector<double> vertices;
    vertices.reserve(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
        vertices.push_back(points[i].x);
        vertices.push_back(points[i].y);
        vertices.push_back(points[i].z);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, vertices.data());
    glDrawArrays(GL_LINE_STRIP, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
    return true;
}

void b3dGLView::ApplyDepthTest(bool on)
{
    if (on)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

void b3dGLView::ApplyState(StateSwitch which, bool on)
{
    switch (which) {
    case StateTwoSidedLighting:
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE);
        return;
    case StateBlending:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default:
        break;
    }
    const GLenum cap = which == StateLighting ? GL_LIGHTING : which == StateColourMaterial ? GL_COLOR_MATERIAL : GL_BLEND;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void b3dGLView::ApplyPolygonMode(PolygonMode mode)
{
    glPolygonMode(GL_FRONT_AND_BACK, mode == PolygonLines ? GL_LINE : GL_FILL);
}

void b3dGLView::ApplyColour(uint32_t colour, int alpha)
{
    glColor4ub(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, static_cast<GLubyte>(alpha));
}

bool b3dGLView::DrawQuadPrimitive(const gePoint3& normal, const gePoint3 corners[4])
{
    glBegin(GL_QUADS);
    glNormal3d(normal.x, normal.y, normal.z);
    for (int i = 0; i < 4; ++i)
        Vertex(corners[i]);
    glEnd();
    return true;
}

void b3dGLView::ApplyPushMatrix(const geMatrix4& transform)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    double values[16];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            values[column * 4 + row] = transform[row][column];
    glMultMatrixd(values);
}

void b3dGLView::ApplyPopMatrix()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

bool b3dGLView::DrawTrianglePrimitives(const std::vector<gePoint3>& vertices, const std::vector<int>& indices,
                                       const std::vector<gePoint3>& normals)
{
    glBegin(GL_TRIANGLES);
    for (size_t t = 0; t < indices.size() / 3; ++t) {
        glNormal3d(normals[t].x, normals[t].y, normals[t].z);
        for (int k = 0; k < 3; ++k)
            Vertex(vertices[static_cast<size_t>(indices[3 * t + k])]);
    }
    glEnd();
    return true;
}
