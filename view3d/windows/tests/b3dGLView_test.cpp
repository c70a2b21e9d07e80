#include <gtest/gtest.h>

#include <GL/gl.h>
#include <chrono>
#include <functional>
#include <cstdio>
#include <vector>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <wx/frame.h>
#include <wx/printdlg.h>

#include "app/BramlexAppDefaults.h"
#include "components/triModel.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "geometry/b3dDrawableList.h"
#include "toolpath/mcRotaryWrap.h"
#include "tools/mcJobServices.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTestAppServices.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"
#include "view3d/b3dPictureRules.h"
#include "view3d/windows/b3dViewPrintout.h"
#include "view3d/b3dPlane.h"
#include "view3d/windows/b3dGLRenderer.h"
#include "view3d/windows/b3dGLView.h"
#include "geometry/b3dLineBatch.h"
#include "toolpath/mcToolpathDrawCache.h"
// X11 last: its macros (None, Status) must not reach the toolkit's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

// Real pointer input through the X server: xdotool with the arguments, while the view's events
// run. False when it could not be run.
bool Xdo(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    std::atomic<int> status{-1};
    std::thread waiter([&] {
        int s = 0;
        waitpid(pid, &s, 0);
        status = s;
    });
    RunEventsUntil([&] { return status.load() != -1; }, std::chrono::seconds(20));
    waiter.join();
    RunPendingEvents();
    return status == 0;
}

// The view, 400 x 300, in a stand-in main frame on the virtual display, painted once.
class GLViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new StandInFrame;
        frame->SetSize(900, 700);
        view = b3dGLView::Create(frame, &scene);
        ASSERT_NE(view, nullptr);
        b3dGetDisplaySettings().drawOrigin = false;
        view->SetSize(0, 0, 400, 300);
        frame->Show();
        ASSERT_TRUE(RunEventsUntil([&] { return view->IsGLReady() && view->GetWidth() == 400; }));
        scene.SetView(view);
        Repaint();
    }
    void TearDown() override
    {
        scene.SetView(nullptr);
        if (frame)
            frame->Destroy();
        RunPendingEvents();
    }
    // Paints now and leaves the picture in both buffers' place on screen.
    void Repaint()
    {
        view->MakeCurrent();
        view->Paint();
        glFinish();
    }
    // RGB of the drawn picture (the back buffer, which the swap copies) at a pixel, top-left
    // origin.
    uint32_t Pixel(int x, int y)
    {
        view->MakeCurrent();
        glReadBuffer(GL_BACK);
        unsigned char rgb[3] = {0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, view->GetHeight() - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }

    b3dDrawableList scene;
    StandInFrame* frame = nullptr;
    b3dGLView* view = nullptr;
};

TEST_F(GLViewTest, AnEmptySceneIsTheBackgroundEverywhere)
{
    EXPECT_TRUE(view->IsMesaBuild());
    for (int y = 0; y < 300; y += 13)
        for (int x = 0; x < 400; x += 17)
            ASSERT_EQ(Pixel(x, y), 0xB4B4FFu) << x << "," << y;  // (180, 180, 255)
    ASSERT_EQ(Pixel(399, 299), 0xB4B4FFu);
    const wxImage shot = CaptureWindow(view, "b3dGLView_empty.png");
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetRed(200, 150), 180);
    EXPECT_EQ(shot.GetBlue(200, 150), 255);
}

TEST_F(GLViewTest, AnOutlinePlaneIsDrawnWhereItsCornersProject)
{
    b3dPlane plane;
    plane.SetOutlineOnly(true);
    plane.SetFrame({0, 0, 0}, {1, 0, 0}, 100, {0, 1, 0}, 60);
    scene.Add(&plane, false);
    view->OnCommand(32800);
    Repaint();
    gePoint3 corners[5];
    ASSERT_TRUE(plane.GetOutline(corners));
    for (int i = 0; i < 4; ++i) {
        int x = 0, y = 0;
        ASSERT_TRUE(view->ProjectToPixel(corners[i], x, y));
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = Pixel(x + dx, y + dy) == 0xC8C8C8u;
        EXPECT_TRUE(found) << "corner " << i << " at " << x << "," << y;
    }
    // Midway between two corners, on the edge, and the middle of the plane stays background.
    int x0, y0, x1, y1;
    view->ProjectToPixel(corners[0], x0, y0);
    view->ProjectToPixel(corners[2], x1, y1);
    EXPECT_EQ(Pixel((x0 + x1) / 2, (y0 + y1) / 2), 0xB4B4FFu);
    CaptureWindow(view, "b3dGLView_plane.png");
    scene.Remove(&plane, false);
}

// Whether the colour is at the pixel or one beside it (lines may fall either side of a centre).
bool NearPixel(const std::function<uint32_t(int, int)>& pixel, int x, int y, uint32_t colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (pixel(x + dx, y + dy) == colour)
                return true;
    return false;
}

TEST_F(GLViewTest, ATriangleModelInOutlineModeShowsItsEdgesWhereTheyProject)
{
    // A plate of two triangles, 60 x 40, moved by its transform; its outline in magenta.
    auto mesh = std::make_unique<triIndexedTriMesh>();
    const std::vector<triVertexArray::Vertex> corners = {{0, 0, 0}, {60, 0, 0}, {60, 40, 0}, {0, 40, 0}};
    mesh->SetGeometry(std::make_unique<triVertexArray>(corners), {{{0, 1, 2}, {0, 0, 1}}, {{0, 2, 3}, {0, 0, 1}}});
    triModel model;
    model.AddMesh(std::move(mesh));
    const geMatrix4 moved = geMatrix4::Translation({3, 2, 0});
    model.SetTransform(moved);
    model.SetOutlineMode(true);
    model.SetOutlineColour(0xFF00FF);
    model.SetShowAxes(true);
    scene.Add(&model, false);
    // Room for the moved plate and the arrows and letters beside it.
    geBox3 room;
    room.AddXYZ(-20, -20, 0);
    room.AddXYZ(75, 55, 1);
    ASSERT_TRUE(view->FitToBox(room));
    Repaint();
    auto pixel = [&](int x, int y) { return Pixel(x, y); };
    auto at = [&](double x, double y) {
        int px = 0, py = 0;
        EXPECT_TRUE(view->ProjectToPixel(moved.TransformPoint(gePoint3(x, y, 0)), px, py));
        return std::pair{px, py};
    };
    // Every edge of both triangles, the diagonal too, at a quarter and three quarters along.
    const std::pair<int, int> edges[] = {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}};
    for (auto [a, b] : edges)
        for (double t : {0.25, 0.75}) {
            const auto [x, y] = at(corners[a].x + t * (corners[b].x - corners[a].x),
                                   corners[a].y + t * (corners[b].y - corners[a].y));
            EXPECT_TRUE(NearPixel(pixel, x, y, 0xFF00FFu)) << a << "-" << b << " at " << t << ": " << x << "," << y;
        }
    // Outline only: inside a triangle the background shows.
    const auto [cx, cy] = at(40, 13);
    EXPECT_EQ(Pixel(cx, cy), 0xB4B4FFu);
    // The arrows at the untransformed box's corner: L = 20, red along X at y = -6, green along Y at
    // x = -6 (their shafts' middles).
    int rx = 0, ry = 0, gx = 0, gy = 0;
    ASSERT_TRUE(view->ProjectToPixel({10, -6, 0}, rx, ry));
    ASSERT_TRUE(view->ProjectToPixel({-6, 10, 0}, gx, gy));
    EXPECT_EQ(Pixel(rx, ry), 0xC80000u);
    EXPECT_EQ(Pixel(gx, gy), 0x009600u);
    CaptureWindow(view, "triModel_outline.png");

    // Filled: the inside is the lit model now.
    model.SetOutlineMode(false);
    model.SetShowAxes(false);
    Repaint();
    EXPECT_NE(Pixel(cx, cy), 0xB4B4FFu);
    EXPECT_NE(Pixel(rx, ry), 0xC80000u);
    CaptureWindow(view, "triModel_filled.png");
    scene.Remove(&model, false);
}

TEST_F(GLViewTest, CrossMarkersArePixelSizedPlusSigns)
{
    Repaint();
    view->MakeCurrent();
    view->SetPenColour(0x0000FF);  // red
    const gePoint3 point(3, 2, 0);
    ASSERT_TRUE(view->DrawCrossMarkers(&point, 2, 1));
    glFinish();
    int x = 0, y = 0;
    ASSERT_TRUE(view->ProjectToPixel(point, x, y));
    for (auto [dx, dy] : {std::pair{0, 0}, std::pair{-2, 0}, std::pair{2, 0}, std::pair{0, -2}, std::pair{0, 2}})
        EXPECT_EQ(Pixel(x + dx, y + dy), 0xFF0000u) << dx << "," << dy;
    for (auto [dx, dy] : {std::pair{-3, 0}, std::pair{3, 0}, std::pair{1, 1}, std::pair{0, 3}})
        EXPECT_EQ(Pixel(x + dx, y + dy), 0xB4B4FFu) << dx << "," << dy;
}

TEST_F(GLViewTest, ABatchIsDrawnFromBuffersKeptWhileTheBatchLives)
{
    Repaint();
    view->MakeCurrent();
    b3dGLRenderer* gl = view->GetGLRenderer();
    ASSERT_NE(gl, nullptr);
    EXPECT_GT(view->GetLineBatchTolerance(), 0.0);
    const size_t keptBefore = gl->GetBatchBufferCount();
    auto batch = std::make_unique<b3dLineBatch>();
    // A red line along X and a green one along Y through the origin.
    const gePoint3 alongX[] = {{-20, 0, 0}, {0, 0, 0}, {20, 0, 0}};
    const gePoint3 alongY[] = {{0, -20, 0}, {0, 20, 0}};
    view->SetDepthTest(false);  // as the toolpaths draw
    batch->AddStrip(0x0000FF, alongX, 3);
    batch->AddStrip(0x00FF00, alongY, 2);
    for (int paint = 0; paint < 2; ++paint) {
        ASSERT_TRUE(view->DrawLineBatch(*batch));
        EXPECT_EQ(gl->GetBatchBufferCount(), keptBefore + 1) << paint;
    }
    // Each point's coordinates and colour, and each segment's two indices.
    auto bytes = [](size_t points, size_t segments) { return points * (3 * sizeof(float) + 4) + segments * 8; };
    EXPECT_EQ(gl->GetBatchBufferBytes(), bytes(5, 3));
    glFinish();
    // Where the lines run, give or take the pixel the rasteriser picks.
    auto near = [&](const gePoint3& p, uint32_t colour) {
        int x = 0, y = 0;
        if (!view->ProjectToPixel(p, x, y))
            return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Pixel(x + dx, y + dy) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(near({10, 0, 0}, 0xFF0000u));
    EXPECT_TRUE(near({0, 10, 0}, 0x00FF00u));
    EXPECT_FALSE(near({10, 10, 0}, 0xFF0000u));
    EXPECT_EQ(view->GetPenColour(), 0x00FF00u);

    // Once the batch is gone, the next paint frees its buffer (the window's paint asks first).
    batch.reset();
    b3dLineBatch other;
    other.AddStrip(0, alongY, 2);
    ASSERT_TRUE(view->DrawLineBatch(other));
    gl->DropExpiredBatches();
    EXPECT_EQ(gl->GetBatchBufferCount(), keptBefore + 1);
    EXPECT_EQ(gl->GetBatchBufferBytes(), bytes(2, 1));
}

// A toolpath of many children drew a batch each, and every batch drawn looked through all those
// kept for gone ones: one paint cost the square of the children. Now a paint of n batches, made
// afresh as after a change of the moves, looks at each kept buffer a few times at most, and the
// buffers of the batches gone meanwhile do not pile up.
TEST_F(GLViewTest, APaintOfManyBatchesLooksAtTheKeptBuffersAFewTimesAtMost)
{
    Repaint();
    view->MakeCurrent();
    b3dGLRenderer* gl = view->GetGLRenderer();
    ASSERT_NE(gl, nullptr);
    view->SetDepthTest(false);
    constexpr int children = 3000;
    const gePoint3 line[] = {{-1, 0, 0}, {1, 0, 0}};
    std::vector<b3dLineBatch> batches(children);
    for (b3dLineBatch& batch : batches)
        batch.AddStrip(0x0000FF, line, 2);
    for (int paint = 0; paint < 3; ++paint) {
        gl->DropExpiredBatches();
        const size_t visitsBefore = gl->GetBatchBufferVisits();
        // Each paint after the first draws batches made again, as a toolpath rebuilt does.
        if (paint > 0)
            for (b3dLineBatch& batch : batches)
                batch = b3dLineBatch(batch);
        for (const b3dLineBatch& batch : batches)
            ASSERT_TRUE(view->DrawLineBatch(batch));
        EXPECT_LE(gl->GetBatchBufferVisits() - visitsBefore, size_t{8} * children) << paint;
        EXPECT_LE(gl->GetBatchBufferCount(), size_t{3} * children + 64) << paint;
    }
}

// An application whose open job has a material block 10 thick.
class JobHost : public utTestAppServices, public mcJobServices {
public:
    JobHost() { block.Define(true, 100, 50, 10, 0, gePoint2(0, 0), 0); }
    mcMaterialBlock& GetJobMaterialBlock() override { return block; }
    mcMachineProperties* GetMachineProperties() const override { return nullptr; }
    bool HasOpenCadDoc() const override { return open; }
    mcMaterialBlock block;
    bool open = true;
};

TEST_F(GLViewTest, TheRotaryDisplayWrapsTheOpenJobsMaterial)
{
    JobHost host;
    utScopedAppServices installed(host);
    view->SetRotaryDisplayMode(2);
    EXPECT_EQ(view->GetRotaryDisplayMode(), 2);
    EXPECT_EQ(mcGetRotaryWrapAxis(), 2);
    EXPECT_NEAR(mcGetRotaryWrapCircumference(), 2 * 3.14159265 * 10, 1e-3);
    view->OnCommand(33256);
    EXPECT_FALSE(mcIsRotaryWrapActive());
    EXPECT_EQ(view->GetRotaryDisplayMode(), 0);
    host.open = false;  // no job: nothing to wrap
    view->SetRotaryDisplayMode(1);
    EXPECT_EQ(view->GetRotaryDisplayMode(), 0);
    mcResetRotaryWrap();
}

// A drawable that takes its time: a red line along X, drawn slowly enough for the view to keep
// its picture; counts its drawings.
class SlowLine : public b3dDrawable {
public:
    bool Draw(b3dGraphicsView* view) override
    {
        ++draws;
        std::this_thread::sleep_for(b3dGLView::keepPictureAfter + std::chrono::milliseconds(10));
        view->SetDepthTest(false);
        view->SetPenColour(colour);
        const gePoint3 line[] = {{-20, 0, 0}, {20, 0, 0}};
        return view->DrawPolyline(line, 2);
    }
    void ComputeBoundingBox() override { m_boundingBox = geBox3({-20, -1, 0}, {20, 1, 0}); }
    int draws = 0;
    uint32_t colour = 0x0000FF;
};

// A drawable whose moves are walked into a kept batch, as a toolpath's are: a red line of many
// points along X.
class WalkedLine : public b3dDrawable {
public:
    bool Draw(b3dGraphicsView* view) override
    {
        view->SetDepthTest(false);
        mcToolpathDrawCache::Key key;
        key.tolerance = view->GetLineBatchTolerance();
        return mcDrawKeptBatch(m_cache, view, key, [&](mcDrawPass& pass) {
            ++walks;
            std::vector<gePoint3> points;
            for (int i = 0; i <= 400; ++i)
                points.push_back({-20.0 + 0.1 * i, i % 2 * 0.6, 0});
            pass.batch.AddStrip(0x0000FF, points.data(), static_cast<int>(points.size()));
            return true;
        });
    }
    void ComputeBoundingBox() override { m_boundingBox = geBox3({-20, -1, 0}, {20, 1, 0}); }
    int walks = 0;

private:
    std::unique_ptr<mcToolpathDrawCache> m_cache;
};

// The first drawing of a large toolpath is cut in two paints: the one that walked the moves into
// a batch shows nothing and leaves drawing it to the next, which the view asks for itself once
// its window has answered what waited; the batch is walked once and the picture is the line's.
// A small batch, or a picture taken for printing, is drawn in the paint that made it.
TEST_F(GLViewTest, APaintThatMadeALargeBatchLeavesDrawingItToTheNextPaint)
{
    utTestAppServices host;
    utScopedAppServices installed(host);
    b3dGLRenderer* gl = view->GetGLRenderer();
    ASSERT_NE(gl, nullptr);
    struct Restore {
        size_t was = mcToolpathDrawCache::paintStepPoints;
        ~Restore() { mcToolpathDrawCache::paintStepPoints = was; }
    } restore;
    int x = 0, y = 0;
    ASSERT_TRUE(view->ProjectToPixel({10, 0, 0}, x, y));
    const auto red = [&] {
        for (int dy = -1; dy <= 1; ++dy)
            if (Pixel(x, y + dy) == 0xFF0000u)
                return true;
        return false;
    };
    for (const size_t least : {size_t{100}, size_t{100000}}) {
        mcToolpathDrawCache::paintStepPoints = least;
        ASSERT_TRUE(RunPendingEvents());
        view->MakeCurrent();
        gl->DropExpiredBatches();  // the line of the round before
        WalkedLine line;
        scene.Add(&line, false);
        const size_t kept = gl->GetBatchBufferCount();
        const int shown = view->GetPaintsShown();
        view->Redraw(true);
        ASSERT_TRUE(RunEventsUntil([&] { return line.walks > 0; }));
        EXPECT_EQ(gl->GetBatchBufferCount(), least == 100 ? kept : kept + 1) << least;
        // A paint that showed nothing does not count as shown (its picture is not kept).
        EXPECT_EQ(view->GetPaintsShown(), least == 100 ? shown : shown + 1) << least;
        // The view paints again by itself and draws the batch it kept.
        EXPECT_TRUE(RunEventsUntil([&] { return gl->GetBatchBufferCount() == kept + 1; })) << least;
        EXPECT_TRUE(RunEventsUntil([&] { return view->GetPaintsShown() == shown + 1; })) << least;
        ASSERT_TRUE(RunPendingEvents());
        EXPECT_EQ(line.walks, 1) << least;
        view->MakeCurrent();
        EXPECT_TRUE(red()) << least;
        scene.Remove(&line, false);
    }
}

// A drawable whose batch may be made on a worker, as a large toolpath's is: a red line of many
// points along X. Made there, its walk waits at a gate the test opens, and notes its thread.
class AsideLine : public b3dDrawable {
public:
    struct Walks {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
        std::atomic<int> started{0}, made{0};
        std::thread::id thread;
    };
    explicit AsideLine(bool aside) : m_aside(aside) {}
    bool Draw(b3dGraphicsView* view) override
    {
        view->SetDepthTest(false);
        mcToolpathDrawCache::Key key;
        key.tolerance = view->GetLineBatchTolerance();
        const auto fill = [](mcDrawPass& pass) {
            std::vector<gePoint3> points;
            for (int i = 0; i <= 400; ++i)
                points.push_back({-20.0 + 0.1 * i, i % 2 * 0.6, 0});
            pass.batch.AddStrip(0x0000FF, points.data(), static_cast<int>(points.size()));
            return true;
        };
        const mcDrawAside made{[walks = walks, fill](mcDrawPass& pass) {
                                    {
                                        std::unique_lock<std::mutex> hold(walks->lock);
                                        walks->thread = std::this_thread::get_id();
                                        ++walks->started;
                                        // Never for ever: a window that waited for it fails the test instead.
                                        walks->opened.wait_for(hold, std::chrono::seconds(20),
                                                               [&] { return walks->open; });
                                    }
                                    ++walks->made;
                                    return fill(pass);
                                },
                                {}};
        mcMakeDrawAside aside;
        if (m_aside)
            aside = [&](mcDrawAside& away) {
                away = made;
                return true;
            };
        return mcDrawKeptBatch(m_cache, view, key, fill, aside);
    }
    void ComputeBoundingBox() override { m_boundingBox = geBox3({-20, -1, 0}, {20, 1, 0}); }
    void Open()
    {
        std::lock_guard<std::mutex> hold(walks->lock);
        walks->open = true;
        walks->opened.notify_all();
    }
    std::shared_ptr<Walks> walks = std::make_shared<Walks>();

private:
    bool m_aside;
    std::unique_ptr<mcToolpathDrawCache> m_cache;
};

// A green line across Y at x = -10, drawn straight.
class CrossLine : public b3dDrawable {
public:
    bool Draw(b3dGraphicsView* view) override
    {
        view->SetDepthTest(false);
        view->SetPenColour(0x00FF00);
        const gePoint3 line[] = {{-10, -1, 0}, {-10, 1, 0}};
        return view->DrawPolyline(line, 2);
    }
    void ComputeBoundingBox() override { m_boundingBox = geBox3({-10, -1, 0}, {-10, 1, 0}); }
};

// A batch made on a worker: while it is made the window paints the rest of the scene and answers,
// and once it arrives the view paints again by itself and shows it; a large one is handed to the
// library over several paints, each showing what it has. The picture at the end is the one a
// paint that makes the batch itself draws (a picture taken for printing does so).
TEST_F(GLViewTest, ABatchMadeOnAWorkerIsShownByThePaintsAfterItArrivedAsAPaintMakingItShowsIt)
{
    utTestAppServices host;
    utScopedAppServices installed(host);
    struct Restore {
        size_t points = b3dGLRenderer::slicePoints;
        std::chrono::milliseconds time = b3dGLRenderer::sliceTime;
        ~Restore()
        {
            b3dGLRenderer::slicePoints = points;
            b3dGLRenderer::sliceTime = time;
        }
    } restore;
    auto frame = [&] {
        view->MakeCurrent();
        std::vector<uint8_t> rgb(static_cast<size_t>(view->GetWidth()) * view->GetHeight() * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, view->GetWidth(), view->GetHeight(), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    };
    int x = 0, y = 0, crossX = 0, crossY = 0;
    ASSERT_TRUE(view->ProjectToPixel({10, 0, 0}, x, y));
    ASSERT_TRUE(view->ProjectToPixel({-10, 0.5, 0}, crossX, crossY));
    const auto coloured = [&](int px, int py, uint32_t rgb) {
        view->MakeCurrent();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (Pixel(px + dx, py + dy) == rgb)
                    return true;
        return false;
    };
    CrossLine cross;
    scene.Add(&cross, false);
    // What a paint that makes the batch itself shows.
    std::vector<uint8_t> expected;
    {
        AsideLine made(false);
        scene.Add(&made, false);
        Repaint();
        expected = frame();
        scene.Remove(&made, false);
        ASSERT_TRUE(coloured(x, y, 0xFF0000u));
    }
    // The line's 401 points at once, then in slices of 50, one slice a paint.
    for (const size_t slice : {size_t{1} << 18, size_t{50}}) {
        b3dGLRenderer::slicePoints = slice;
        b3dGLRenderer::sliceTime = std::chrono::milliseconds(0);
        ASSERT_TRUE(RunPendingEvents());
        AsideLine line(true);
        scene.Add(&line, false);
        const int shown = view->GetPaintsShown();
        view->Redraw(true);
        // The window paints while the walk waits at its gate: the rest of the scene, not the line.
        ASSERT_TRUE(RunEventsUntil([&] { return line.walks->started == 1 && view->GetPaintsShown() > shown; }))
            << slice;
        EXPECT_NE(line.walks->thread, std::this_thread::get_id()) << slice;
        EXPECT_TRUE(coloured(crossX, crossY, 0x00FF00u)) << slice;
        EXPECT_FALSE(coloured(x, y, 0xFF0000u)) << slice;
        const int waiting = view->GetPaintsShown();
        line.Open();
        // The view paints again by itself once the batch arrived, and shows what the paint that
        // made it would.
        EXPECT_TRUE(RunEventsUntil([&] { return frame() == expected; })) << slice;
        EXPECT_EQ(line.walks->made, 1) << slice;
        // The slices took a paint each after the one that made the buffers.
        if (slice == 50) {
            EXPECT_GE(view->GetPaintsShown() - waiting, 9) << slice;
        }
        ASSERT_TRUE(RunPendingEvents());
        scene.Remove(&line, false);
    }
    scene.Remove(&cross, false);
    EXPECT_EQ(mcDrawBuildsRunning(), 0u);
}

TEST_F(GLViewTest, AnExposeShowsTheKeptPictureAndAChangeWhileTheProgramWorksWaitsForTheEnd)
{
    utTestAppServices host;
    utScopedAppServices installed(host);
    SlowLine line;
    scene.Add(&line, false);
    // Painted through the toolkit, as the window is.
    auto paintedBy = [&](auto ask, auto done) {
        ask();
        return RunEventsUntil(done);
    };
    ASSERT_TRUE(paintedBy([&] { view->Redraw(true); }, [&] { return line.draws == 1; }));
    ASSERT_TRUE(RunPendingEvents());
    EXPECT_TRUE(view->HasKeptPicture());
    // An expose (the window uncovered, the panes laid out again) shows the picture again.
    const int shows = view->GetKeptPictureShows();
    ASSERT_TRUE(paintedBy([&] { view->Refresh(false); }, [&] { return view->GetKeptPictureShows() == shows + 1; }));
    EXPECT_EQ(line.draws, 1);

    // A change while the program works: the kept picture at once, the scene once at the end.
    host.SetWorking(true);
    line.colour = 0x00FF00;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(paintedBy([&] { view->Redraw(true); }, [&] { return view->GetKeptPictureShows() == shows + 2 + i; }));
    ASSERT_TRUE(RunPendingEvents());
    EXPECT_EQ(line.draws, 1);
    host.SetWorking(false);
    ASSERT_TRUE(RunEventsUntil([&] { return line.draws == 2; }));
    ASSERT_TRUE(RunPendingEvents());
    EXPECT_EQ(line.draws, 2);
    int x = 0, y = 0;
    ASSERT_TRUE(view->ProjectToPixel({10, 0, 0}, x, y));
    bool green = false;
    for (int dy = -1; dy <= 1; ++dy)
        green = green || Pixel(x, y + dy) == 0x00FF00u;
    EXPECT_TRUE(green);

    // A change while the program is idle is drawn at once; so is a resize.
    ASSERT_TRUE(paintedBy([&] { view->Redraw(true); }, [&] { return line.draws == 3; }));
    ASSERT_TRUE(paintedBy([&] { view->SetSize(0, 0, 380, 300); }, [&] { return line.draws == 4; }));
    scene.Remove(&line, false);
}

TEST_F(GLViewTest, ASwappedRectangleChangesOnlyThatArea)
{
    ASSERT_TRUE(view->HasSwapHint());  // Xvfb's GLX offers it
    // A saved image of red; restore a rectangle of it and present just that.
    b3dImageBuffer* image = view->GetImageBuffer();
    ASSERT_NE(image, nullptr);
    for (size_t i = 0; i < image->pixels.size(); i += 4) {
        image->pixels[i] = 255;
        image->pixels[i + 1] = image->pixels[i + 2] = 0;
        image->pixels[i + 3] = 255;
    }
    view->MakeCurrent();
    // The back buffer still holds the background: repaint it without swapping by restoring.
    const b3dRect rect{100, 50, 140, 80};
    view->RestoreSavedRect(rect);
    view->SwapRect(rect);
    glFinish();
    // What the display shows, read straight from the X server: no event may run in between, as
    // a repaint would present the whole (now valid) saved image.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const wxPoint at = view->GetScreenPosition();
    XImage* shot = XGetImage(display, DefaultRootWindow(display), at.x, at.y, 400, 300, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    auto screen = [&](int x, int y) { return static_cast<uint32_t>(XGetPixel(shot, x, y) & 0xFFFFFF); };
    EXPECT_EQ(screen(100, 50), 0xFF0000u);
    EXPECT_EQ(screen(139, 79), 0xFF0000u);
    for (auto [x, y] : {std::pair{99, 50}, std::pair{140, 60}, std::pair{120, 49}, std::pair{120, 80},
                        std::pair{5, 5}, std::pair{390, 290}})
        EXPECT_EQ(screen(x, y), 0xB4B4FFu) << x << "," << y;
    XDestroyImage(shot);
    XCloseDisplay(display);
    // The next paint shows the saved image in full.
    RunPendingEvents();
    Repaint();
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    CaptureWindow(view, "b3dGLView_savedimage.png");
}

// The saved picture's settings and files in a folder of their own.
class GLPictureTest : public GLViewTest {
protected:
    void SetUp() override
    {
        GLViewTest::SetUp();
        utSetProfileName(L"GLPictureTest");
        Set3dViewUseShadedBackground(false);
        SetPrintShadedBackground(false);
        b3dGetDisplaySettings().printShadedBackground = false;
        view->ApplyBackgroundColours();
        b3dGetDisplaySettings().buttonStripMode = 2;
        ASSERT_TRUE(view->InstallButtonStrip());  // picture 303 of the bundle
        Repaint();
    }
    void TearDown() override
    {
        b3dGetDisplaySettings().buttonStripMode = 0;
        GLViewTest::TearDown();
    }
    std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    utTempFolder folder;
    utScopedEnv config{"XDG_CONFIG_HOME", folder.Path().string()};
    utScopedMessageResponder messages;
};

TEST_F(GLPictureTest, SavedPicturesFollowTheChosenTypeAndLeaveTheStripOut)
{
    // The strip is on the screen, in the top right corner.
    EXPECT_NE(Pixel(400 - 5 - 125 + 12, 7 + 10), 0xB4B4FFu);
    // An extension pictures are not saved as: string 224, nothing asked of the paint.
    EXPECT_FALSE(view->SaveImageAs((folder.Path() / "x.tga").string(), 1));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, utGetString(224));
    EXPECT_FALSE(view->IsImageSaveRequested());

    const auto png = folder.Path() / "x.PNG";
    ASSERT_TRUE(view->SaveImageAs(png.string(), 3));
    EXPECT_EQ(b3dGetSavedFilterEntry(), 3);
    EXPECT_EQ(b3dDefaultImageExtension(b3dGetSavedFilterEntry()), L"png");
    Repaint();
    const std::vector<uint8_t> bytes = ReadFile(png);
    ASSERT_GT(bytes.size(), 40u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_EQ(bytes[25], 3);  // palette form: the background is plain
    wxImage fromPng(png.string(), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(fromPng.IsOk());
    ASSERT_TRUE(fromPng.HasAlpha() || fromPng.HasMask());
    // Transparent everywhere, also where the strip is on the screen.
    if (fromPng.HasAlpha()) {
        EXPECT_EQ(fromPng.GetAlpha(200, 150), 0);
        EXPECT_EQ(fromPng.GetAlpha(400 - 5 - 125 + 12, 17), 0);
    }

    // "pic3d.png" typed over the proposed "untitled.bmp" comes back from the chooser as
    // "pic3d.png.bmp": a PNG named pic3d.png is written, and PNG is the next proposal.
    b3dSetSavedFilterEntry(1);
    ASSERT_TRUE(view->SaveImageAs((folder.Path() / "pic3d.png.bmp").string(), 1));
    Repaint();
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "pic3d.png.bmp"));
    const std::vector<uint8_t> typed = ReadFile(folder.Path() / "pic3d.png");
    ASSERT_GT(typed.size(), 8u);
    EXPECT_EQ(std::string(typed.begin() + 1, typed.begin() + 4), "PNG");
    EXPECT_EQ(b3dGetSavedFilterEntry(), 3);

    // With the shaded print background chosen a saved picture keeps the screen's own pixels: a BMP
    // equals the back buffer pixel for pixel, without the strip.
    SetPrintShadedBackground(true);
    b3dGetDisplaySettings().printShadedBackground = true;
    const auto bmp = folder.Path() / "x.bmp";
    ASSERT_TRUE(view->SaveImageAs(bmp.string(), 1));
    Repaint();
    const wxImage fromBmp(bmp.string(), wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(fromBmp.IsOk());
    ASSERT_EQ(fromBmp.GetWidth(), 400);
    ASSERT_EQ(fromBmp.GetHeight(), 300);
    std::vector<uint8_t> back(400 * 300 * 3);
    view->MakeCurrent();
    view->ShowOverlayBitmap(false);
    Repaint();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 400, 300, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    view->ShowOverlayBitmap(true);
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        differing += std::memcmp(fromBmp.GetData() + y * 1200, back.data() + (299 - y) * 1200, 1200) != 0;
    EXPECT_EQ(differing, 0);

    // The shaded background makes an opaque PNG.
    Set3dViewUseShadedBackground(true);
    view->ApplyBackgroundColours();
    const auto opaque = folder.Path() / "shaded.png";
    ASSERT_TRUE(view->SaveImageAs(opaque.string(), 3));
    Repaint();
    const std::vector<uint8_t> shaded = ReadFile(opaque);
    ASSERT_GT(shaded.size(), 40u);
    EXPECT_EQ(shaded[25], 2);
    EXPECT_FALSE(wxImage(opaque.string(), wxBITMAP_TYPE_PNG).HasAlpha());
    Set3dViewUseShadedBackground(false);
}

TEST_F(GLPictureTest, ASaveThatCannotWriteNamesTheFileAndWritesNothing)
{
    const auto blocked = folder.Path() / "file";
    std::ofstream(blocked) << "x";
    const std::string path = (blocked / "x.png").string();
    ASSERT_TRUE(view->SaveImageAs(path, 3));
    Repaint();
    ASSERT_TRUE(RunEventsUntil([&] { return !messages.Shown().empty(); }));
    const std::wstring text = messages.Shown()[0].text;
    EXPECT_NE(text.find(std::wstring(path.begin(), path.end())), std::wstring::npos);
    EXPECT_NE(text.find(L"Not a directory"), std::wstring::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);  // config and the file
}

TEST_F(GLPictureTest, APrintPictureIsWhiteBehindTheSceneAndThePreviewHasNoZoom)
{
    b3dPlane plane;
    plane.SetOutlineOnly(true);
    plane.SetFrame({0, 0, 0}, {1, 0, 0}, 100, {0, 1, 0}, 60);
    scene.Add(&plane, false);
    view->OnCommand(32800);
    view->RequestPrint(b3dGraphicsView::PrintPreview);
    Repaint();
    // Taken before the posted command runs, so that no dialog opens here.
    std::shared_ptr<const b3dCapturedImage> picture(view->TakeCapturedImage().release());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 400);
    EXPECT_EQ((std::vector<uint8_t>(picture->rgb.begin(), picture->rgb.begin() + 3)),
              (std::vector<uint8_t>{255, 255, 255}));
    const size_t stripCell = (17 * 400 + 400 - 5 - 125 + 12) * 3;
    EXPECT_EQ(picture->rgb[stripCell], 255);  // no strip
    bool outline = false;
    for (size_t i = 0; i + 2 < picture->rgb.size(); i += 3)
        outline = outline || (picture->rgb[i] == 200 && picture->rgb[i + 1] == 200);
    EXPECT_TRUE(outline);
    EXPECT_EQ(Pixel(5, 5), 0xB4B4FFu);  // the screen keeps its background
    RunPendingEvents();

    ASSERT_TRUE(b3dShowPrintPreview(view, picture));
    wxPreviewFrame* preview = nullptr;
    ASSERT_TRUE(RunEventsUntil([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* p = dynamic_cast<wxPreviewFrame*>(w); p && p->IsShown())
                preview = p;
        return preview != nullptr;
    }));
    RunPendingEvents();
    EXPECT_EQ(preview->FindWindow(wxID_PREVIEW_ZOOM_IN), nullptr);
    EXPECT_EQ(preview->FindWindow(wxID_PREVIEW_ZOOM_OUT), nullptr);
    EXPECT_NE(preview->FindWindow(wxID_PREVIEW_PRINT), nullptr);
    EXPECT_EQ(preview->FindWindow(wxID_PREVIEW_NEXT) == nullptr ||
                  !preview->FindWindow(wxID_PREVIEW_NEXT)->IsEnabled(),
              true);  // one page
    CaptureWindow(preview, "b3dGLView_preview.png");
    preview->Close(true);
    RunPendingEvents();
    scene.Remove(&plane, false);
}

// Real pointer input: the strip's buttons, a trackball drag, the right-button zoom and the wheel.
TEST_F(GLPictureTest, RealPointerInputTurnsZoomsAndPressesTheStrip)
{
    b3dPlane plane;
    plane.SetOutlineOnly(true);
    plane.SetFrame({0, 0, 0}, {1, 0, 0}, 100, {0, 1, 0}, 60);
    scene.Add(&plane, false);
    std::vector<int> posted;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { posted.push_back(e.GetId()); });
    view->OnCommand(32977);  // the iso view
    Repaint();
    CaptureWindow(view, "b3dGLView_input_before.png");
    const wxPoint at = view->GetScreenPosition();
    auto X = [&](int x) { return std::to_string(at.x + x); };
    auto Y = [&](int y) { return std::to_string(at.y + y); };

    // The third cell of the strip: the top view, and no drag.
    ASSERT_TRUE(Xdo({"mousemove", "--sync", X(400 - 70), Y(15), "click", "1"}));
    ASSERT_TRUE(RunEventsUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(posted, std::vector<int>{32978});
    EXPECT_FALSE(view->HasCapture());

    // A left drag turns the model.
    float before[16], after[16];
    view->GetTrackball().GetRotationMatrix(before);
    // A person's pace: the toolkit merges motions that come faster than it draws.
    ASSERT_TRUE(Xdo({"mousemove", "--sync", X(200), Y(150), "mousedown", "1", "sleep", "0.2", "mousemove", "--sync",
                     X(220), Y(150), "sleep", "0.2", "mousemove", "--sync", X(240), Y(160), "sleep", "0.2", "mouseup",
                     "1"}));
    view->GetTrackball().GetRotationMatrix(after);
    EXPECT_GT(std::abs(after[0] - before[0]) + std::abs(after[5] - before[5]), 0.01f);
    EXPECT_FALSE(view->HasCapture());
    Repaint();
    CaptureWindow(view, "b3dGLView_input_turned.png");

    // A wheel notch zooms 20 %; right-dragging up 3 pixels and 3 more zooms in once by 10 %.
    const double width = view->GetProjection().GetViewWidth();
    ASSERT_TRUE(Xdo({"mousemove", "--sync", X(200), Y(200), "click", "4"}));  // wheel forward
    const double wheeled = view->GetProjection().GetViewWidth();
    EXPECT_NEAR(wheeled, width * 0.8, width * 1e-6);
    ASSERT_TRUE(Xdo({"mousedown", "3", "sleep", "0.2", "mousemove", "--sync", X(200), Y(197), "sleep", "0.2",
                     "mousemove", "--sync", X(200), Y(194), "sleep", "0.2", "mouseup", "3"}));
    EXPECT_NEAR(view->GetProjection().GetViewWidth(), wheeled * 0.9, wheeled * 1e-6);
    Repaint();
    CaptureWindow(view, "b3dGLView_input_zoomed.png");
    scene.Remove(&plane, false);
}

}  // namespace
