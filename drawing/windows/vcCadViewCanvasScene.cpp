// The view window's scene: recorded on the window's thread, drawn into pixels by vcSceneRaster,
// kept in a bitmap, shown. The recording is made in steps of about a tenth of a second
// (vcCadViewRecording), the window handling its input between them; a change to the job, a new
// mapping or size, or long work begun between two steps starts it again. A drawing that is slow,
// or the first of a big job, is drawn on worker threads while the window goes on showing its last
// picture; what they drew is posted back and put into the bitmap unless a newer mapping, size or
// document made it stale first.
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewSceneJob.h"

#include <cairo.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "drawing/vcCadViewRecording.h"
#include "drawing/vcDrawingHost.h"
#include "drawing/vcSceneList.h"
#include "drawing/windows/vcSceneRaster.h"
#include "drawing/windows/vcWxCanvas.h"
#include "drawing/windows/vcWxSceneText.h"
#include "geometry/vdRegionRunner.h"
#include "util/utAppServices.h"
#include "util/utThreadPool.h"

namespace {
constexpr uint32_t noDocumentColour = 0xDCDCDC;
// A recording of more points than this is drawn away from the window's thread even when it is
// the first (a job just opened): its drawing takes a good part of a second.
constexpr size_t bigScenePoints = 100000;

// A colour (0x00BBGGRR) as cairo's RGB24 holds it.
uint32_t Rgb24(uint32_t colour)
{
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

void vcCadViewCanvas::InitScene()
{
    m_sceneText = std::make_unique<vcWxSceneText>();
    m_mailbox = std::make_shared<SceneMailbox>();
    m_mailbox->window = this;
    Bind(wxEVT_THREAD, &vcCadViewCanvas::OnSceneJobDone, this, m_sceneDoneId);
    m_recordingTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_recording)
            StepRecording(m_recording->id);
    }, m_recordingTimer.GetId());
}

void vcCadViewCanvas::EndScene()
{
    m_recordingTimer.Stop();
    m_recording.reset();
    {
        std::lock_guard<std::mutex> hold(m_mailbox->lock);
        m_mailbox->window = nullptr;
    }
    m_sceneJob = nullptr;
    for (const auto& job : m_sceneJobs)
        job->cancel.store(true);
    for (const auto& job : m_sceneJobs)
        if (job->thread.joinable())
            job->thread.join();
    m_sceneJobs.clear();
}

bool vcCadViewCanvas::IsSceneDrawingAway() const
{
    return m_sceneJob != nullptr || m_recording != nullptr;
}

void vcCadViewCanvas::DropRecording()
{
    if (!m_recording)
        return;
    m_sceneDirty.Union(m_recording->region);
    m_recording.reset();
    ++m_recordingsDropped;
    if (!m_sceneDirty.IsEmpty())
        RefreshRect(m_sceneDirty.GetBox(), false);
}

void vcCadViewCanvas::CancelSceneJob()
{
    DropRecording();
    if (!m_sceneJob)
        return;
    m_sceneJob->cancel.store(true);
    m_sceneJob = nullptr;
    ++m_sceneJobsDropped;
    m_sceneDirty.Union(wxRect(GetClientSize()));
}

void vcCadViewCanvas::InvalidateScene(const wxRect& rect)
{
    const wxRect client(GetClientSize());
    const wxRect clipped = rect.Intersect(client);
    if (clipped.IsEmpty())
        return;
    // A drawing on its way at another mapping or size is stale: it is dropped, and the window
    // draws again. One at this mapping still lands, and what changed since is drawn after it: a
    // drawing dropped at every change would never land while changes come faster than it.
    if (m_sceneJob && (m_sceneJob->size != client.GetSize() || !(m_sceneJob->mapping == CurrentMapping())))
        CancelSceneJob();
    // A recording under way may have recorded some of the drawing before this change and the
    // rest after it: it starts again.
    DropRecording();
    m_sceneDirty.Union(clipped);
    RefreshRect(clipped, false);
}

std::shared_ptr<vcSceneList> vcCadViewCanvas::RecordScene(const wxSize& size)
{
    auto scene = std::make_shared<vcSceneList>(size.x, size.y, m_sceneText.get());
    if (m_core.GetDocument())
        m_core.OnDraw(*scene);
    else
        scene->FillRect({0, 0, size.x, size.y}, noDocumentColour);
    return scene;
}

void vcCadViewCanvas::ReadScene(vcScenePicture& pixels, int top)
{
    if (!m_scene.IsOk() || m_scene.GetWidth() != pixels.width || m_scene.GetHeight() < top + pixels.height) {
        // A new size: nothing beneath yet.
        std::fill(pixels.pixels.begin(), pixels.pixels.end(), 0xFF000000u | Rgb24(vcCadView::surroundColour));
        return;
    }
    CopyScene(pixels, top, nullptr);
}

void vcCadViewCanvas::WriteScene(vcScenePicture& pixels, int top, const wxRegion& region)
{
    const wxSize size = GetClientSize();
    if (!m_scene.IsOk() || m_scene.GetSize() != size)
        m_scene = wxBitmap(size.x, size.y, 24);
    CopyScene(pixels, top, &region);
}

void vcCadViewCanvas::CopyScene(vcScenePicture& pixels, int top, const wxRegion* into)
{
    wxMemoryDC dc(m_scene);
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    auto* native = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (!native)
        return;
    cairo_surface_t* bitmap = cairo_get_target(native);
    cairo_surface_t* rows = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.pixels.data()), CAIRO_FORMAT_RGB24, pixels.width, pixels.height,
        pixels.width * 4);
    cairo_t* cr = cairo_create(into ? bitmap : rows);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (into) {
        cairo_set_source_surface(cr, rows, 0, top);
        for (wxRegionIterator it(*into); it; ++it)
            cairo_rectangle(cr, it.GetX(), it.GetY(), it.GetW(), it.GetH());
        cairo_fill(cr);
    } else {
        cairo_set_source_surface(cr, bitmap, 0, -top);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(into ? bitmap : rows);
    cairo_surface_destroy(rows);
}

void vcCadViewCanvas::RenderScene()
{
    // What would come from the workers is drawn now.
    CancelSceneJob();
    DrawScene(false);
}

void vcCadViewCanvas::DrawScene(bool mayGoAway)
{
    const wxSize size = GetClientSize();
    if (m_recording && (!mayGoAway || m_recording->size != size || !(m_recording->mapping == CurrentMapping())))
        DropRecording();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (m_recording)
        return;  // its next step is on its way
    if (!m_scene.IsOk() || m_scene.GetSize() != size)
        m_sceneDirty = wxRegion(wxRect(size));
    if (m_sceneDirty.IsEmpty())
        return;
    const auto started = std::chrono::steady_clock::now();
    const wxRect box = m_sceneDirty.GetBox().Intersect(wxRect(size));
    if (box.IsEmpty()) {
        m_sceneDirty.Clear();
        return;
    }
    // While the program works the drawing is recorded at once, as a long step's pumps may change
    // the job between two steps.
    if (!mayGoAway || !m_core.GetDocument() || IsAppWorking()) {
        const wxRegion region = m_sceneDirty;
        m_sceneDirty.Clear();
        std::shared_ptr<vcSceneList> scene = RecordScene(size);
        LandScene(std::move(scene), region, box, CurrentMapping(), SecondsSince(started), mayGoAway);
        return;
    }
    auto recording = std::make_unique<SceneRecording>();
    recording->scene = std::make_shared<vcSceneList>(size.x, size.y, m_sceneText.get());
    recording->steps = std::make_unique<vcCadViewRecording>(m_core, *recording->scene);
    recording->region = m_sceneDirty;
    recording->box = box;
    recording->mapping = CurrentMapping();
    recording->size = size;
    recording->id = ++m_recordingId;
    m_sceneDirty.Clear();
    m_recording = std::move(recording);
    StepRecording(m_recordingId);
}

void vcCadViewCanvas::StepRecording(int id)
{
    if (m_beforeRecordingStep && m_recording && m_recording->id == id && m_recording->steps->GetStepCount() > 0)
        m_beforeRecordingStep();
    if (!m_recording || m_recording->id != id)
        return;
    if (IsAppWorking()) {
        // Long work began between two steps: what it changes is drawn once it is over.
        DropRecording();
        if (!m_afterWork.IsRunning())
            m_afterWork.Start(100);
        return;
    }
    if (m_recording->size != GetClientSize() || !(m_recording->mapping == CurrentMapping())) {
        DropRecording();
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    const bool whole = m_recording->steps->Step(started + std::chrono::microseconds(
                                                              static_cast<int64_t>(m_recordingStep * 1e6)));
    m_recording->seconds += SecondsSince(started);
    if (!whole) {
        // The next step once the window has handled what came meanwhile.
        m_recordingTimer.StartOnce(1);
        return;
    }
    std::unique_ptr<SceneRecording> done = std::move(m_recording);
    m_lastRecordingSteps = done->steps->GetStepCount();
    done->steps.reset();
    LandScene(std::move(done->scene), done->region, done->box, done->mapping, done->seconds, true);
}

void vcCadViewCanvas::LandScene(std::shared_ptr<vcSceneList> scene, const wxRegion& region, const wxRect& box,
                                const SceneMapping& mapping, double recordSeconds, bool mayGoAway)
{
    const auto started = std::chrono::steady_clock::now();
    const wxSize size = GetClientSize();
    auto job = std::make_unique<SceneJob>();
    job->scene = std::move(scene);
    job->top = box.GetTop();
    job->bottom = box.GetBottom() + 1;
    job->pixels.width = size.x;
    job->pixels.height = job->bottom - job->top;
    job->pixels.pixels.assign(static_cast<size_t>(size.x) * job->pixels.height, 0xFF000000u);
    ReadScene(job->pixels, job->top);
    job->region = region;
    job->mapping = mapping;
    job->size = size;
    m_idleSinceRender = false;
    if (mayGoAway && (m_sceneSlow || job->scene->GetPointCount() > bigScenePoints)) {
        job->recordSeconds = recordSeconds + SecondsSince(started);
        SceneJob* away = job.get();
        m_sceneJob = away;
        m_sceneJobs.push_back(std::move(job));
        away->thread = std::thread([away, mailbox = m_mailbox, id = m_sceneDoneId, hold = m_sceneHold] {
            if (hold)
                hold(away->cancel);
            const auto began = std::chrono::steady_clock::now();
            try {
                away->drawn = vcSceneRaster::Draw(*away->scene, away->top, away->bottom, away->pixels,
                                                  utThreadPool::Shared(), &away->cancel);
            } catch (const std::exception&) {
                // Out of memory for a band: the window is told and draws again.
                away->drawn = false;
            }
            away->rasterSeconds = SecondsSince(began);
            away->done.store(true);
            mailbox->Post(id);
        });
        return;
    }
    // While a long step runs, the pool's workers are busy with its pieces: the window's thread draws
    // the bands itself, as it drew the whole scene before, rather than wait behind them.
    static utThreadPool onThisThread(1);
    vcSceneRaster::Draw(*job->scene, job->top, job->bottom, job->pixels,
                        vdPoolHeldByStep() ? onThisThread : utThreadPool::Shared());
    WriteScene(job->pixels, job->top, job->region);
    ++m_sceneRenders;
    m_sceneMapping = job->mapping;
    m_sceneSlow = recordSeconds + SecondsSince(started) >= m_sceneSlowAfter;
}

void vcCadViewCanvas::OnSceneJobDone(wxThreadEvent&)
{
    for (auto it = m_sceneJobs.begin(); it != m_sceneJobs.end();) {
        SceneJob& job = **it;
        if (!job.done.load()) {
            ++it;
            continue;
        }
        job.thread.join();
        if (&job == m_sceneJob) {
            m_sceneJob = nullptr;
            if (job.drawn && job.size == GetClientSize() && job.mapping == CurrentMapping()) {
                WriteScene(job.pixels, job.top, job.region);
                ++m_sceneRenders;
                m_sceneMapping = job.mapping;
                m_sceneSlow = job.recordSeconds + job.rasterSeconds >= m_sceneSlowAfter;
                m_idleSinceRender = false;
            } else {
                m_sceneDirty.Union(wxRect(GetClientSize()));
            }
            Refresh(false);
        }
        it = m_sceneJobs.erase(it);
    }
}

void vcCadViewCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_sceneJob || m_recording) {
        // A drawing is on its way: the window shows what it has meanwhile.
    } else if (!m_sceneDirty.IsEmpty() && IsAppWorking() && m_scene.IsOk() && m_scene.GetSize() == GetClientSize()) {
        // While the program works the window shows the picture it has: what changed meanwhile is
        // drawn once, when the work is over, so a long step's bar is never held up by the drawing.
        if (!m_afterWork.IsRunning())
            m_afterWork.Start(100);
    } else if (!m_sceneDirty.IsEmpty() && (m_sceneSlow || m_sceneRenders == 0) && !m_idleSinceRender) {
        // A paint alone (after a timer, or the desktop's expose) does not make the loop send an
        // idle event again: ask for one, or the scene would wait for the next mouse move.
        m_renderWhenIdle = true;
        wxWakeUpIdle();
    } else {
        DrawScene(true);
    }
    if (!m_scene.IsOk()) {
        dc.Clear();
    } else if (ShowScene(dc) && m_renderWhenIdle) {
        // Only a new mapping puts the drawing off again (paints of the overlay do not).
        m_renderWhenIdle = false;
        const SceneMapping now = CurrentMapping();
        if (!m_settle.IsRunning() || !(now == m_settleMapping)) {
            m_settleMapping = now;
            m_settle.StartOnce(m_settleMs);
        }
    }
    vcWxCanvas canvas(dc);
    m_core.GetOverlay().Paint(canvas);
    if (onPainted)
        onPainted();
}

vcCadViewCanvas::SceneMapping vcCadViewCanvas::CurrentMapping() const
{
    const gePoint2 origin = m_core.GetOrigin();
    return {origin.x, origin.y, m_core.GetScale(), m_core.GetClientHeight()};
}

bool vcCadViewCanvas::ShowScene(wxDC& dc)
{
    const SceneMapping now = CurrentMapping();
    const SceneMapping& was = m_sceneMapping;
    const wxSize client = GetClientSize();
    const wxColour surround = vcWxCanvas::Colour(vcCadView::surroundColour);
    if (now == was || was.scale <= 0.0 || now.scale <= 0.0) {
        if (m_scene.GetSize() != client) {
            // A new size whose drawing is on its way: the surround beside the last picture.
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(surround));
            dc.DrawRectangle(wxRect(client));
        }
        dc.DrawBitmap(m_scene, 0, 0, false);
        return false;
    }
    // A zoom or a pan whose drawing waits: the last picture, moved and scaled to where its
    // pixels are at the new mapping, shows at once. A world point at column x of the picture is at
    // x * k + (x0 - x1) * s1 now; rows count from the bottom, so the same holds upwards from it.
    ++m_keptPictureShows;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(surround));
    dc.DrawRectangle(wxRect(client));
    const double k = now.scale / was.scale;
    const double left = (was.originX - now.originX) * now.scale;
    const double bottom = (was.originY - now.originY) * now.scale;  // rows above the bottom row
    const double width = m_scene.GetWidth() * k;
    const double height = m_scene.GetHeight() * k;
    const double top = (now.height - 1) - bottom - (was.height - 1) * k;
    // Only the part of the picture inside the window is scaled, so a deep zoom scales a few pixels.
    const double l = std::max(left, 0.0);
    const double t = std::max(top, 0.0);
    const double r = std::min(left + width, double(client.x));
    const double b = std::min(top + height, double(client.y));
    if (r - l < 1.0 || b - t < 1.0)
        return true;
    const int sx = std::clamp(int(std::floor((l - left) / k)), 0, m_scene.GetWidth() - 1);
    const int sy = std::clamp(int(std::floor((t - top) / k)), 0, m_scene.GetHeight() - 1);
    const int sr = std::clamp(int(std::ceil((r - left) / k)), sx + 1, m_scene.GetWidth());
    const int sb = std::clamp(int(std::ceil((b - top) / k)), sy + 1, m_scene.GetHeight());
    const int dl = int(std::lround(left + sx * k));
    const int dt = int(std::lround(top + sy * k));
    const int dr = int(std::lround(left + sr * k));
    const int db = int(std::lround(top + sb * k));
    if (dr <= dl || db <= dt)
        return true;
    wxMemoryDC from(m_scene);
    dc.StretchBlit(dl, dt, dr - dl, db - dt, &from, sx, sy, sr - sx, sb - sy);
    return true;
}
