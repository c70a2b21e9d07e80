// The view's own pictures and dropped files on the virtual display: the page picture, the print
// preview opened and closed by real keys and clicks (openbox, xdotool), and a file let go over the
// drawing.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/print.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>


#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewPrint.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "drawing/vcDroppedFiles.h"
#include "drawing/windows/vcWxCanvas.h"
#include "geometry/vdContour.h"
#include "tools/mcMaterialBlock.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utAppServices.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"

namespace vcCadViewServices_test {

using namespace std::chrono_literals;

namespace {

// Checks what the view produces besides its normal painting: a transparent layer, a picture of the
// page, a print preview and the answer to dropped files. The fixture builds a job in a shown frame
// for each of its tests, and the tests read the result back as pixels, as windows found or as a
// list of recorded calls. Snapshots of the view's mapping, taken before and after a picture is
// made, show that the view was put back. The job's material and the drop importer factory live
// outside the fixture, so whoever changes them has to reset them.
vcCadContour* Rectangle(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour;
    c->AddLine(gePoint2(x0, y0), gePoint2(x1, y0));
    c->AddLine(gePoint2(x1, y0), gePoint2(x1, y1));
    c->AddLine(gePoint2(x1, y1), gePoint2(x0, y1));
    c->AddLine(gePoint2(x0, y1), gePoint2(x0, y0));
    return new vcCadContour(c);
}

// All three channels must be below 100, so a grey of 99 counts as dark while pure red or blue does
// not.
bool IsDark(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
}

// Exact on purpose of the checks below: even a very light grey background fails, which tells bare
// paper from a filled material.
bool IsWhite(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
}

constexpr int kPreviewItem = 1000;

// A 600 x 400 millimetre job with a rectangle, shown in a frame whose menu offers the print preview.
class ViewServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, mcMaterialBlock::XYBottomLeft, {0, 0}, 0));
        doc = std::make_unique<BramlexCadDoc>();
        doc->GetLayers().InsertLayer(new vcCadLayer(L"Layer 1"), -1);
        doc->GetLayers().EnsureActiveLayer();
        // The tests look for the left edge of this rectangle at (100, 150) and (100, 110), so
        // moving it means changing those points too.
        doc->GetLayers().GetActiveLayer()->AddObject(Rectangle(100, 100, 300, 200), true);
        frame = new StandInFrame();
        auto* file = new wxMenu;
        // Menu items carry ids below 0x7fff; the item stands in for the command, as the main
        // window's menus do.
        file->Append(kPreviewItem, "Print pre&view\tCtrl+Shift+V");
        auto* bar = new wxMenuBar;
        bar->Append(file, "&File");
        frame->SetMenuBar(bar);
        frame->SetClientSize(720, 520);
        window = new vcCadViewWindow(frame, doc.get());
        frame->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                wxCommandEvent command(wxEVT_MENU, vcCadViewWindow::CmdPrintPreview);
                frame->ProcessWindowEvent(command);
            },
            kPreviewItem);
        // Lets the frame fit the view window to its client area before it is shown.
        frame->SendSizeEvent();
        frame->Show();
        // The first drawn scene means the view has its size and zoom, which the tests read
        // straight away.
        ASSERT_TRUE(RunEventsUntil([&] { return window->GetCanvas()->GetSceneRenderCount() > 0; }));
        RunPendingEvents();
    }
    void TearDown() override
    {
        // wxWidgets deletes a top-level window later, from the event loop. Running the events here
        // lets the view window go while the document it was given still exists.
        frame->Destroy();
        RunPendingEvents();
        doc.reset();
        GetJobMaterialBlock().ClearBox();
    }
    vcCadView& View() { return window->GetView(); }

    std::unique_ptr<BramlexCadDoc> doc;
    // The frame owns the view window as its child and goes through Destroy, so both are bare
    // pointers.
    StandInFrame* frame = nullptr;
    vcCadViewWindow* window = nullptr;
};

// The settings of the view that a picture could leave changed. The comparison is exact, doubles
// included, so the view must get its old values back and not nearly equal ones.
struct Mapping {
    gePoint2 origin;
    double scale;
    int width, height;
    bool outline, axes, background;
    bool operator==(const Mapping&) const = default;
};

Mapping MappingOf(const vcCadView& v)
{
    // The values follow the order of the members in Mapping; two of the three flags swapped here
    // would still compile.
    return {v.GetOrigin(), v.GetScale(), v.GetClientWidth(), v.GetClientHeight(),
            v.showMaterialOutline, v.showAxes, v.showMaterialBackground};
}

}  // namespace

TEST(WxCanvasLayer, ALayerIsTransparentWhereNothingWasDrawnIntoIt)
{
    wxBitmap surface(60, 40, 24);
    wxMemoryDC dc(surface);
    {
        vcWxCanvas canvas(dc);
        canvas.FillRect({0, 0, 60, 40}, 0xFFFFFF);
        canvas.FillRect({0, 0, 10, 40}, 0xFF0000);  // a blue strip on the left
        std::unique_ptr<vcCanvasLayer> layer = canvas.MakeLayer(60, 40);
        ASSERT_NE(layer, nullptr);
        vcCanvas& into = layer->BeginDrawing();
        into.SetPen(0x0000FF, false);  // red
        const vcPixel line[] = {{0, 20}, {59, 20}};
        into.DrawLines(line, 2);
        layer->EndDrawing();
        // Put on twice: the same picture each time.
        canvas.DrawLayer(*layer);
        canvas.DrawLayer(*layer);
    }
    // The bitmap has to be released from the device context before it is read; the canvas drawing
    // on that context has already ended with the block above.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = surface.ConvertToImage();
    // The canvas takes colours with red in the low byte, while this puts red in the high byte. The
    // strip filled with 0xFF0000 therefore reads back as 0x0000FF, and the pen 0x0000FF as
    // 0xFF0000.
    auto rgb = [&](int x, int y) { return image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y); };
    EXPECT_EQ(rgb(30, 20), 0xFF0000);  // the line
    EXPECT_EQ(rgb(5, 20), 0xFF0000);   // over the strip too
    EXPECT_EQ(rgb(30, 10), 0xFFFFFF);  // elsewhere what was there
    EXPECT_EQ(rgb(5, 10), 0x0000FF);
    EXPECT_EQ(rgb(30, 30), 0xFFFFFF);
}

TEST_F(ViewServicesTest, ThePagePictureHasTheAskedSizeShowsTheVisibleAreaAndPutsTheViewBack)
{
    // Zoomed into the rectangle's lower-left corner.
    View().ZoomToBox(geBox2({80, 80}, {120, 120}), 0.0, true);
    RunPendingEvents();
    const Mapping before = MappingOf(View());

    // Where the picture's mapping puts world points: a view of the same size zoomed the same way.
    const auto expected = [](const geBox2& box, int w, int h, const gePoint2& p) {
        vcCadView probe;
        probe.SetClientSize(w, h);
        // The 5% margin has to agree with the one used for the picture, or the points looked up
        // below miss their lines.
        probe.ZoomToBox(box, 0.05, false);
        return probe.WorldToClient(p);
    };

    // The first flag asks for the material's outline, the second for the whole material instead of
    // the visible area.
    const wxBitmap material = vcCreatePreviewImage(View(), 301, 157, true, true);
    ASSERT_TRUE(material.IsOk());
    EXPECT_EQ(material.GetWidth(), 301);
    EXPECT_EQ(material.GetHeight(), 157);
    EXPECT_EQ(MappingOf(View()), before);
    const wxImage m = material.ConvertToImage();
    const geBox2 block({0, 0}, {600, 400});
    // The outline at the material's corner, white paper outside it, no grey background.
    const vcPixel corner = expected(block, 301, 157, {0, 0});
    // Client y grows downwards, so five pixels less is a point on the material's left edge just
    // above its lower-left corner.
    EXPECT_TRUE(IsDark(m, corner.x, corner.y - 5));
    EXPECT_TRUE(IsWhite(m, 1, 1));
    // This point is inside the material but above the rectangle, so a grey material background
    // would show here.
    EXPECT_TRUE(IsWhite(m, 150, 20));

    // Without the outline the corner is paper; the rectangle's edge is still drawn.
    const wxImage plain = vcCreatePreviewImage(View(), 301, 157, false, true).ConvertToImage();
    EXPECT_TRUE(IsWhite(plain, corner.x, corner.y - 5));
    const vcPixel edge = expected(block, 301, 157, {100, 150});
    // Only asks for something other than white, so the colour of the contour does not matter.
    EXPECT_FALSE(IsWhite(plain, edge.x, edge.y));

    // The visible area: the rectangle's corner fills the picture.
    const geBox2 visible = View().GetVisibleBox();
    const wxImage zoomed = vcCreatePreviewImage(View(), 200, 200, true, false).ConvertToImage();
    const vcPixel c = expected(visible, 200, 200, {100, 110});
    EXPECT_FALSE(IsWhite(zoomed, c.x, c.y));
    // Thirty pixels to the right is still inside the rectangle and clear of its edges, where the
    // paper shows through.
    EXPECT_TRUE(IsWhite(zoomed, c.x + 30, c.y));
    EXPECT_EQ(MappingOf(View()), before);

    // Too small a picture, or a material too thin to draw: nothing, and the view as it was.
    EXPECT_FALSE(vcCreatePreviewImage(View(), 9, 100, true, true).IsOk());
    // The material is now 0.00005 wide and 400 high. TearDown clears this box along with the rest.
    GetJobMaterialBlock().SetBox(0, 0, 0, 0.00005, 400, 18);
    EXPECT_FALSE(vcCreatePreviewImage(View(), 100, 100, true, true).IsOk());
    EXPECT_EQ(MappingOf(View()), before);
}

TEST_F(ViewServicesTest, ThePrintPreviewOpensByKeyHasNoZoomAndClosesByItsButton)
{
    // Has to live until the test ends, because raising windows and giving them the keyboard depend
    // on the running window manager.
    GuiWindowManager manager;
    ASSERT_TRUE(GuiWindowManager::Running());
    frame->Raise();
    RunPendingEvents();
    const wxPoint at = window->GetCanvas()->GetScreenRect().GetPosition() + wxPoint(200, 200);
    // The click gives the window the keyboard before the shortcut is sent, and --sync waits until
    // the pointer has arrived.
    ASSERT_TRUE(RunXdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y), "click", "1"}));
    ASSERT_TRUE(RunXdotool({"key", "ctrl+shift+v"}));
    vcPreviewView* preview = nullptr;
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            // The cast stores into the outer variable, so once the wait succeeds preview points at
            // the shown window.
            for (wxWindow* w : wxTopLevelWindows)
                if ((preview = dynamic_cast<vcPreviewView*>(w)))
                    return preview->IsShown();
            return false;
        },
        10s));
    RunPendingEvents("the preview's layout");
    wxWindow* close = preview->FindWindow(wxID_PREVIEW_CLOSE);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(preview->FindWindow(wxID_PREVIEW_ZOOM_IN), nullptr);
    EXPECT_EQ(preview->FindWindow(wxID_PREVIEW_ZOOM_OUT), nullptr);
    EXPECT_EQ(preview->FindWindow(wxID_PREVIEW_ZOOM), nullptr);
    // Finding this button shows that the lookup reaches the control bar, so the nulls above mean
    // the zoom controls are absent.
    EXPECT_NE(preview->FindWindow(wxID_PREVIEW_NEXT), nullptr);
    const wxImage shot = CaptureWindow(preview, "print_preview.png");
    ASSERT_TRUE(shot.IsOk());
    // The page shows the drawing: dark outline pixels on the white page.
    int dark = 0;
    // Looks at every second pixel in both directions, about a quarter of the picture.
    for (int y = 0; y < shot.GetHeight(); y += 2)
        for (int x = 0; x < shot.GetWidth(); x += 2)
            dark += IsDark(shot, x, y) ? 1 : 0;
    EXPECT_GT(dark, 20);

    // The middle of the button in screen coordinates, which the real pointer needs.
    const wxPoint button = close->GetScreenRect().GetPosition() + close->GetSize() / 2;
    ASSERT_TRUE(RunXdotool({"mousemove", "--sync", std::to_string(button.x), std::to_string(button.y), "click", "1"}));
    // Waits for the preview to leave the list of top-level windows, not just to be hidden; preview
    // and close must not be used after this.
    EXPECT_TRUE(RunEventsUntil(
        [&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<vcPreviewView*>(w))
                    return false;
            return true;
        },
        5s));
}

namespace {
// Writes down the calls a drop makes instead of importing anything. The record is static because
// the factory hands the importer away, leaving the test no instance to ask; it has to be cleared
// before each drop that is checked.
class RecordingImporter : public vcDropImporter {
public:
    static inline std::vector<std::wstring> calls;
    // Stays at (-1, -1) until an import is called.
    static inline vcPixel point{-1, -1};
    static inline bool answer = true;
    void DeselectAll() override { calls.push_back(L"deselect"); }
    bool ImportModelFile(const std::wstring& path, const vcPixel& at) override
    {
        calls.push_back(L"model " + path);
        point = at;
        return answer;
    }
    bool ImportDesignFile(const std::wstring& path, const std::wstring&, const vcPixel& at) override
    {
        calls.push_back(L"design " + path);
        point = at;
        return answer;
    }
    bool ImportClipartFile(const std::wstring&, const std::wstring& name, const vcPixel& at) override
    {
        // Records the name and not the path, so /art/Leaf.3dclip appears as "clipart Leaf.3dclip".
        calls.push_back(L"clipart " + name);
        point = at;
        return answer;
    }
    void SetModified() override { calls.push_back(L"modified"); }
};
}  // namespace

TEST_F(ViewServicesTest, AFileLetGoOverTheDrawingIsImportedWhereItWasDropped)
{
    utScopedMessageResponder boxes;
    wxDropTarget* target = window->GetCanvas()->GetDropTarget();
    auto* files = dynamic_cast<wxFileDropTarget*>(target);
    ASSERT_NE(files, nullptr);
    wxArrayString one;
    one.Add("/art/Leaf.3dclip");
    const vcDropImporterFactory previous = vcSetDropImporterFactory([](vcDrawingHost&) -> std::unique_ptr<vcDropImporter> {
        return std::make_unique<RecordingImporter>();
    });
    RecordingImporter::calls.clear();
    EXPECT_TRUE(files->OnDropFiles(120, 80, one));
    // The comparison covers the order too: the selection is cleared before the import, and the job
    // is marked modified after it.
    EXPECT_EQ(RecordingImporter::calls,
              (std::vector<std::wstring>{L"deselect", L"clipart Leaf.3dclip", L"modified"}));
    EXPECT_EQ(RecordingImporter::point, (vcPixel{120, 80}));

    RecordingImporter::calls.clear();
    wxArrayString two = one;
    two.Add("/art/Rose.3dclip");
    // Two files at once are refused before any importer call, and without a message.
    EXPECT_FALSE(files->OnDropFiles(120, 80, two));
    EXPECT_TRUE(RecordingImporter::calls.empty());
    EXPECT_TRUE(boxes.Shown().empty());
    // The factory outlives this test; left in place, it would give later drops the recording
    // importer instead of the document's own imports.
    vcSetDropImporterFactory(previous);
}

// The document's own imports: a model file, a clipart file or a sibling product's design that does
// not read says so and leaves the job as it was.
TEST_F(ViewServicesTest, FailedDropsOnTheJobShow564AndLeaveItUnmodified)
{
    utScopedStrings strings({{564, L"Not imported: %ls"}});
    auto* files = dynamic_cast<wxFileDropTarget*>(window->GetCanvas()->GetDropTarget());
    ASSERT_NE(files, nullptr);
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string folder = "/tmp/zentu_drop_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string model = folder + "/Broken.B3M";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the drop reads it.
    std::ofstream(model) << "not a model file";
    // Only the .B3M file exists, with unreadable content; the other two paths name files that were
    // never created.
    for (const std::string& path : {model, folder + "/missing.3dclip", folder + "/Vase.tsk3d"}) {
        SCOPED_TRACE(path);
        // A new responder for each path, so a message from the previous one cannot satisfy the
        // checks.
        utScopedMessageResponder boxes;
        // Cleared each time round, so a modified job can only come from this drop.
        doc->SetModifiedFlag(false);
        wxArrayString one;
        one.Add(wxString::FromUTF8(path));
        EXPECT_FALSE(files->OnDropFiles(100, 100, one));
        EXPECT_FALSE(doc->IsModified());
        const auto shown = boxes.Shown();
        ASSERT_FALSE(shown.empty());
        // Compares the last message only; others may come before it. The path takes the place of
        // %ls in the text set above.
        EXPECT_EQ(shown.back().text, L"Not imported: " + wxString::FromUTF8(path).ToStdWstring());
    }
    std::filesystem::remove_all(folder);
}

}  // namespace vcCadViewServices_test
