/*
 * Tests the import of pictures, from the bytes of a file to the bitmap placed in a document. The
 * DocBitmap tests write real files into a temporary folder and import them into a document, then
 * check placement, colours, transparency, undo, saving and the message for a refused file. The
 * PictureDecode tests need no document: they give the decoder and the header check buffers that
 * were encoded or patched in memory. The shell and the material block are shared by the whole
 * process, so the fixture's destructor clears the one and restores the other.
 */
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdPictureFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcSelectionList.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTestStrings.h"
#include "util/utAppServices.h"
#include "util/utFilePaths.h"
#include "util/utImage.h"
#include "util/utMessagePresenter.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the file dialog. The path in answer is the user's choice and an empty one means
// Cancel; the filter and extension of each call are kept, so a test can also count how often the
// dialog was asked for.
class ScriptedShell : public BramlexDocShell {
public:
    bool AskOpenFileName(const std::wstring& filter, const std::wstring& extension, std::wstring& chosen) override
    {
        filters.push_back(filter);
        extensions.push_back(extension);
        chosen = answer;
        return !answer.empty();
    }
    std::wstring answer;
    std::vector<std::wstring> filters;
    std::vector<std::wstring> extensions;
};

// The picture reduced to a palette picture, which is what a GIF holds.
wxImage WithPalette(const wxImage& image)
{
    wxImage reduced;
    wxPalette* palette = nullptr;
    // The flag makes Quantize fill the reduced image itself, with at most 256 colours.
    EXPECT_TRUE(wxQuantize::Quantize(image, reduced, &palette, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE));
    // Quantize allocates the palette and leaves it to the caller. The image shares the palette's
    // data by reference count, so the pointer can be deleted here.
    if (palette) {
        reduced.SetPalette(*palette);
        delete palette;
    }
    return reduced;
}

// A GIF87a of 120 x 90 whose first frame gives an LZW code size of 49 (GIF allows 2 to 8), 182
// bytes: the toolkit's own GIF decoder ended the program on it.
std::vector<uint8_t> GifWithCodeSize49()
{
    // The code size stands at byte 29, after 13 bytes of signature and screen, 6 of colour table
    // and 10 of frame; a later test patches it by that index. Code size, block length, 149 bytes
    // of data, the end block and the trailer bring the total to 182.
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '7', 'a', 120, 0, 90, 0, 0x80, 0, 0,  // screen, 2 colours
                                0, 0, 0, 255, 255, 255,                                  // colour table
                                0x2C, 0, 0, 0, 0, 120, 0, 90, 0, 0,                      // the frame
                                49, 149};                                                // code size, block
    // Gives 11, 48, 85 and so on, cut to a byte: no real LZW stream, but the same on every run.
    for (int i = 0; i < 149; ++i)
        gif.push_back(static_cast<uint8_t>(i * 37 + 11));
    // An empty block ends the frame's data, and 0x3B ends the file.
    gif.push_back(0);
    gif.push_back(0x3B);
    return gif;
}

// Each test gets a new document, an empty folder and a string table of its own. The short texts
// let a test compare a whole message: the format 1500 joins file name and reason, as in
// "notes.png: unknown kind".
class DocBitmap : public ::testing::Test {
protected:
    DocBitmap()
        : strings({{414, L"Pictures|*.png"},
                   {415, L"Unreadable picture."},
                   {416, L"Import picture"},
                   {1500, L"%ls: %ls"},
                   {1501, L"unopened"},
                   {1502, L"too large"},
                   {1503, L"unknown kind"},
                   {1504, L"header damaged"},
                   {1505, L"gif code size"},
                   {1506, L"data damaged"}})
    {
        BramlexCadDoc::SetShell(&shell);
        doc = std::make_unique<BramlexCadDoc>();
        doc->OnNewDocument();
        // The process number keeps test programs that run at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("zentu_docbitmap_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~DocBitmap() override
    {
        // The document goes while its shell is still set, the reverse of the order in the
        // constructor.
        doc.reset();
        BramlexCadDoc::SetShell(nullptr);
        GetJobMaterialBlock() = saved;
        // With an error code remove_all does not throw for a file it cannot delete, which in a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // A picture of width x height pixels at the resolution given (none: 0) in the toolkit's format.
    std::wstring WritePicture(const std::string& name, int width, int height, int dpi, wxBitmapType type)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 200, 40, 10);
        // One quarter in another colour makes a mirrored or upside-down import show.
        image.SetRGB(wxRect(0, 0, width / 2, height / 2), 10, 40, 200);
        if (dpi > 0) {
            image.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
            image.SetOption(wxIMAGE_OPTION_RESOLUTIONX, dpi);
            image.SetOption(wxIMAGE_OPTION_RESOLUTIONY, dpi);
        }
        // wxWidgets saves a GIF only from an image that has a palette.
        if (type == wxBITMAP_TYPE_GIF)
            image = WithPalette(image);
        const fs::path path = folder / name;
        EXPECT_TRUE(image.SaveFile(wxString(utWidePath(path)), type)) << name;
        return utWidePath(path);
    }
    std::vector<vcCadBitmap*> Bitmaps()
    {
        // Goes through the layers, and through the objects of each, in their own order. The
        // placement test counts on the newest bitmap coming last.
        std::vector<vcCadBitmap*> found;
        for (vcCadLayer* layer : doc->GetLayers().GetLayers())
            for (vcCadObject* o : layer->GetObjects().ToVector())
                if (auto* b = dynamic_cast<vcCadBitmap*>(o))
                    found.push_back(b);
        return found;
    }
    static geBox2 Frame(const vcCadBitmap* b) { return b->GetFrame()->GetBounds(); }

    // Copied before the constructor's body runs, so it holds the block as it was before the new
    // document or a test could change it.
    const mcMaterialBlock saved = GetJobMaterialBlock();
    utScopedStrings strings;
    ScriptedShell shell;
    std::unique_ptr<BramlexCadDoc> doc;
    fs::path folder;
};

TEST_F(DocBitmap, APictureTakesItsResolutionAndFitsInsideTheMaterialCentred)
{
    utScopedMessageResponder boxes;
    // Every file is 600 x 300 pixels: 2 x 1 inches, or 50.8 x 25.4 mm, at 300 dpi. A picture
    // larger than the block shrinks by the smaller of the two ratios, a smaller one is not
    // enlarged, and what remains is halved for the margins. On the 1 x 1 inch block the ratios are
    // 0.5 and 1, so the picture becomes 1 x 0.5 and minY is (1 - 0.5) / 2 = 0.25.
    struct Case {
        const char* name;
        wxBitmapType type;
        bool metric;
        double blockW, blockH;
        int dpi;
        // The expected frame in the block's units. For the 40 x 200 mm block the width ratio 40 /
        // 50.8 brings the height of 25.4 to 20, so minY is (200 - 20) / 2 = 90.
        double minX, minY, w, h;
    } cases[] = {
        // 2 x 1 inches shrink by half onto the 1-inch square.
        {"wide.png", wxBITMAP_TYPE_PNG, false, 1, 1, 300, 0, 0.25, 1, 0.5},
        {"wide.bmp", wxBITMAP_TYPE_BMP, false, 1, 1, 300, 0, 0.25, 1, 0.5},
        {"wide.jpg", wxBITMAP_TYPE_JPEG, false, 1, 1, 300, 0, 0.25, 1, 0.5},
        {"wide.tif", wxBITMAP_TYPE_TIFF, false, 1, 1, 300, 0, 0.25, 1, 0.5},
        // In millimetres, on a block large enough: its own size, centred.
        {"mm.png", wxBITMAP_TYPE_PNG, true, 300, 200, 300, 150 - 25.4, 100 - 12.7, 50.8, 25.4},
        {"mm.bmp", wxBITMAP_TYPE_BMP, true, 300, 200, 300, 150 - 25.4, 100 - 12.7, 50.8, 25.4},
        // 150 dpi: twice the size.
        {"half.png", wxBITMAP_TYPE_PNG, true, 300, 200, 150, 150 - 50.8, 100 - 25.4, 101.6, 50.8},
        // A GIF states no resolution: 300 dpi.
        {"plain.gif", wxBITMAP_TYPE_GIF, true, 300, 200, 0, 150 - 25.4, 100 - 12.7, 50.8, 25.4},
        // Too high a block for the width only: the height ratio is 1 and the width decides.
        {"tall.png", wxBITMAP_TYPE_PNG, true, 40, 200, 300, 0, 100 - 10, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unit and block have to be set before the import, which takes its scale and centre from
        // them.
        GetJobMaterialBlock().SetMetric(c.metric);
        GetJobMaterialBlock().SetBox(0, 0, 0, c.blockW, c.blockH, 1);
        const std::wstring path = WritePicture(c.name, 600, 300, c.dpi, c.type);
        // The document stays the same from case to case, so the bitmaps pile up. The one selected
        // by the case before has to lose its selection for the count of 1 below to hold.
        const size_t before = Bitmaps().size();
        // With true the new bitmap ends up selected; the next test passes false and finds the
        // selection empty.
        ASSERT_TRUE(doc->ImportBitmap(path, true));
        const std::vector<vcCadBitmap*> all = Bitmaps();
        ASSERT_EQ(all.size(), before + 1);
        vcCadBitmap* b = all.back();
        const geBox2 box = Frame(b);
        EXPECT_NEAR(box.minX, c.minX, 1e-9);
        EXPECT_NEAR(box.minY, c.minY, 1e-9);
        EXPECT_NEAR(box.GetWidth(), c.w, 1e-9);
        EXPECT_NEAR(box.GetHeight(), c.h, 1e-9);
        EXPECT_EQ(b->GetPixelWidth(), 600);
        EXPECT_EQ(b->GetPixelHeight(), 300);
        EXPECT_EQ(b->GetFileName(), path);
        // Selected alone, on the bitmap layer.
        EXPECT_EQ(doc->GetSelectionList().GetCount(), 1);
        EXPECT_TRUE(b->IsSelected());
        EXPECT_TRUE(doc->GetLayers().GetBitmapLayer()->GetObjects().Contains(b));
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DocBitmap, ThePictureKeepsItsColoursAndRowsAndOneUndoTakesItAway)
{
    utScopedMessageResponder boxes;
    GetJobMaterialBlock().SetMetric(false);
    GetJobMaterialBlock().SetBox(0, 0, 0, 10, 10, 1);
    vcCadLayer* layer = doc->GetLayers().GetBitmapLayer();
    // Hidden beforehand, so the import has to show the layer itself.
    layer->SetVisible(false);
    const int steps = doc->GetUndoManager().GetUndoCount();
    ASSERT_TRUE(doc->ImportBitmap(WritePicture("colours.png", 40, 20, 300, wxBITMAP_TYPE_PNG), false));
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);
    ASSERT_EQ(Bitmaps().size(), 1u);
    const utImage* picture = Bitmaps()[0]->GetImage();
    // The blue quarter is the picture's top left; rows count from the bottom.
    // Colours as 0x00BBGGRR, within what the reduction to a palette may move them.
    const auto near = [](uint32_t colour, int r, int g, int b) {
        // Red is the lowest byte: 0x00C8280A is red 10, green 40, blue 200. Each part may differ
        // by up to 8.
        return std::abs(static_cast<int>(colour & 0xFF) - r) <= 8 &&
               std::abs(static_cast<int>((colour >> 8) & 0xFF) - g) <= 8 &&
               std::abs(static_cast<int>((colour >> 16) & 0xFF) - b) <= 8;
    };
    // The picture shows faded colours; the true palette keeps the file's own.
    const auto& palette = Bitmaps()[0]->GetTruePalette();
    const auto trueColour = [&](int x, int y) {
        // A palette entry takes four bytes in the order blue, green, red and one not read here, so
        // index 3 starts at byte 12. The result has red lowest, as near expects.
        const size_t i = 4u * picture->GetPixelIndex(x, y);
        return static_cast<uint32_t>(palette[i + 2] | (palette[i + 1] << 8) | (palette[i] << 16));
    };
    // The picture is 20 rows high, so row 19 is the top one.
    const uint32_t topLeft = trueColour(0, 19);
    const uint32_t bottomLeft = trueColour(0, 0);
    EXPECT_TRUE(near(topLeft, 10, 40, 200)) << std::hex << topLeft;
    EXPECT_TRUE(near(bottomLeft, 200, 40, 10)) << std::hex << bottomLeft;
    // Showing the hidden layer adds no undo step of its own.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps + 1);
    doc->EditUndo();
    EXPECT_TRUE(Bitmaps().empty());
    doc->EditRedo();
    EXPECT_EQ(Bitmaps().size(), 1u);
}

TEST_F(DocBitmap, ASeeThroughBackgroundStaysSeeThroughWhenPlacedAndAfterTheJobIsSavedAndOpened)
{
    utScopedMessageResponder boxes;
    GetJobMaterialBlock().SetMetric(false);
    GetJobMaterialBlock().SetBox(0, 0, 0, 10, 10, 1);
    // A black square and a white one on a background with no cover (black underneath, as
    // drawing programs leave it), and a column half covered.
    wxImage image(20, 10);
    image.SetRGB(wxRect(0, 0, 20, 10), 0, 0, 0);
    // Without an argument SetAlpha allocates the channel but does not set its values, so all 20 x
    // 10 = 200 bytes are filled next.
    image.SetAlpha();
    std::fill(image.GetAlpha(), image.GetAlpha() + 200, 0);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x) {
            // The black square covers columns 2 to 7, the white one columns 10 to 15. Black on a
            // black background is the hard case: only the alpha tells the two apart, so the square
            // must not share the see-through palette entry.
            image.SetAlpha(x, y, 255);
            image.SetAlpha(x + 8, y, 255);
            image.SetRGB(x + 8, y, 255, 255, 255);
        }
    for (int y = 0; y < 10; ++y)
        image.SetAlpha(19, y, 200);  // mostly covered: shown, laid over white
    const fs::path png = folder / "sign.png";
    ASSERT_TRUE(image.SaveFile(wxString(utWidePath(png)), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(doc->ImportBitmap(utWidePath(png), false));
    ASSERT_EQ(Bitmaps().size(), 1u);
    const auto seeThrough = [](const utImage& picture) {
        // Rows count from the bottom: (x, 9 - y) is the file's (x, y).
        std::string out;
        // Column 0 is the background, 4 the black square, 12 the white one and 19 the partly
        // covered column. Only the first may be see-through, hence "Tooo".
        for (int x : {0, 4, 12, 19})
            out += picture.IsTransparent(x, 9 - 4) ? 'T' : 'o';
        return out;
    };
    // A copy, as is the palette below: the document that holds this bitmap is destroyed before the
    // comparison.
    const utImage placed = *Bitmaps()[0]->GetImage();
    EXPECT_EQ(seeThrough(placed), "Tooo");
    ASSERT_GE(placed.GetTransparentIndex(), 0);
    const auto palette = Bitmaps()[0]->GetTruePalette();

    const fs::path job = folder / "sign.tsk";
    ASSERT_TRUE(doc->SaveProjectFile(utWidePath(job)));
    // The job is read by a second document after the first is gone, so what is compared at the end
    // can only come from the file.
    auto reopened = std::make_unique<BramlexCadDoc>();
    doc.swap(reopened);
    reopened.reset();
    doc->OnNewDocument();
    ASSERT_TRUE(doc->LoadProjectFile(utWidePath(job)));
    ASSERT_EQ(Bitmaps().size(), 1u);
    const utImage& back = *Bitmaps()[0]->GetImage();
    EXPECT_EQ(seeThrough(back), "Tooo");
    // The index must come back as well as the look, because the pixels refer to the see-through
    // entry by its number.
    EXPECT_EQ(back.GetTransparentIndex(), placed.GetTransparentIndex());
    EXPECT_EQ(Bitmaps()[0]->GetTruePalette(), palette);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DocBitmap, ARefusedFileShowsItsNameAndReasonAndChangesNothing)
{
    GetJobMaterialBlock().SetBox(0, 0, 0, 100, 100, 1);
    // A picture placed beforehand gives the refused imports something they could spoil: the bitmap
    // and the undo count are compared at the end.
    ASSERT_TRUE(doc->ImportBitmap(WritePicture("kept.png", 30, 30, 300, wxBITMAP_TYPE_PNG), false));
    const int undo = doc->GetUndoManager().GetUndoCount();
    std::ofstream(folder / "notes.png") << "not a picture";
    // Creates a file of no bytes, which is reported in the same words as a missing one.
    std::ofstream(folder / "empty.bmp").close();
    const std::vector<uint8_t> damaged = GifWithCodeSize49();
    ASSERT_EQ(damaged.size(), 182u);
    std::ofstream(folder / "damaged.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    // A PNG cut short inside its pixel data.
    const std::wstring whole = WritePicture("whole.png", 300, 300, 300, wxBITMAP_TYPE_PNG);
    fs::copy_file(utFsPath(whole), folder / "cut.png");
    // Half the length keeps the start of the file with its header, so the expected reason is
    // damaged data and not a damaged header.
    fs::resize_file(folder / "cut.png", fs::file_size(folder / "cut.png") / 2);
    const struct {
        const char* file;
        const wchar_t* shown;
    } cases[] = {
        {"damaged.gif", L"damaged.gif: gif code size"}, {"notes.png", L"notes.png: unknown kind"},
        {"cut.png", L"cut.png: data damaged"},          {"missing.png", L"missing.png: unopened"},
        {"empty.bmp", L"empty.bmp: unopened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new responder for each case, so exactly one message has to come from this import.
        utScopedMessageResponder boxes;
        EXPECT_FALSE(doc->ImportBitmap(utWidePath(folder / c.file), true));
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        // The message names the file without its folder.
        EXPECT_EQ(shown[0].text, c.shown);
    }
    // The picture placed before is there as it was.
    EXPECT_EQ(Bitmaps().size(), 1u);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undo);
    // An empty path is refused too.
    EXPECT_FALSE(doc->ImportBitmap(L"", true));

    // Without the reasons in the table the general message stands.
    utScopedStrings general({{415, L"Unreadable picture."}});
    utScopedMessageResponder boxes;
    EXPECT_FALSE(doc->ImportBitmap(utWidePath(folder / "damaged.gif"), true));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Unreadable picture.");
}

TEST_F(DocBitmap, TheCommandAsksForAFileAndImportsIt)
{
    utScopedMessageResponder boxes;
    GetJobMaterialBlock().SetBox(0, 0, 0, 100, 100, 1);
    shell.answer.clear();
    // The command counts as handled even though the dialog was cancelled.
    ASSERT_TRUE(doc->OnCommand(33125));
    EXPECT_TRUE(Bitmaps().empty());
    ASSERT_EQ(shell.filters.size(), 1u);
    EXPECT_EQ(shell.filters[0], L"Pictures|*.png");
    EXPECT_EQ(shell.extensions[0], L"bmp");

    shell.answer = WritePicture("asked.png", 30, 30, 300, wxBITMAP_TYPE_PNG);
    doc->OnCommand(33125);
    ASSERT_EQ(Bitmaps().size(), 1u);
    EXPECT_TRUE(Bitmaps()[0]->IsSelected());

    // Not while a calculation runs.
    SetAppWorking(true);
    doc->OnCommand(33125);
    // The flag belongs to the whole program and would carry over into later tests.
    SetAppWorking(false);
    // Two questions, from the cancelled call and the successful one: the third call stopped before
    // the dialog.
    EXPECT_EQ(shell.filters.size(), 2u);
}

TEST(PictureDecode, ResolutionFromTheFileAndOnlyTheBytesGiven)
{
    wxImage image(8, 4);
    image.SetRGB(wxRect(0, 0, 8, 4), 1, 2, 3);
    wxMemoryOutputStream out;
    ASSERT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_BMP));
    std::vector<uint8_t> bmp(out.GetSize());
    out.CopyTo(bmp.data(), bmp.size());
    // 96 dpi across (3780 pixels per metre, which pixels per centimetre would make 94) and 200 down.
    const auto put = [&](size_t at, uint32_t v) {
        // Lowest byte first, as BMP stores its numbers: 3780 is 0x0EC4 and becomes C4 0E 00 00.
        for (int k = 0; k < 4; ++k)
            bmp[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    // Bytes 38 and 42 of a BMP hold the pixels per metre across and down. 3780 x 0.0254 is 96.01
    // and 7874 x 0.0254 is 199.9996, so only rounding, not cutting off, gives the 200 expected
    // below.
    put(38, 3780);
    put(42, 7874);
    utImage picture;
    bcdPictureResolution resolution;
    ASSERT_TRUE(bcdDecodePicture(bmp.data(), bmp.size(), picture, resolution));
    EXPECT_EQ(resolution.dpiX, 96);
    EXPECT_EQ(resolution.dpiY, 200);
    // Placement works with a single resolution. Here it is the mean, (96 + 200) / 2 = 148; a
    // picture that states none gets 300.
    EXPECT_EQ(bcdPlacementResolution(resolution), 148);
    EXPECT_EQ(picture.GetWidth(), 8);
    EXPECT_EQ(picture.GetPixelColour(7, 3), 0x030201u);
    EXPECT_EQ(bcdPlacementResolution({}), 300);

    // Every shorter prefix of the file is refused, without reading past it.
    for (size_t n : {size_t{0}, size_t{2}, size_t{20}, size_t{54}, bmp.size() - 1}) {
        // The prefix gets a buffer of its own, with none of the picture's bytes behind it. The
        // lengths stop after nothing, after the signature, inside the header, after the 54 header
        // bytes, and one byte before the end.
        std::vector<uint8_t> prefix(bmp.begin(), bmp.begin() + static_cast<long>(n));
        utImage none;
        EXPECT_FALSE(bcdDecodePicture(prefix.data(), prefix.size(), none, resolution)) << n;
        EXPECT_FALSE(none.IsValid());
    }
}

// A GIF goes through the image library's reader: its colours, rows and see-through colour arrive as
// the toolkit's reader gave them.
TEST(PictureDecode, AGifKeepsItsColoursRowsAndSeeThroughColour)
{
    // A red ground with a blue block at the top left and a green one at the bottom right, so each
    // corner tested tells which way the rows and columns run.
    wxImage image(12, 6);
    image.SetRGB(wxRect(0, 0, 12, 6), 200, 40, 10);
    image.SetRGB(wxRect(0, 0, 4, 3), 10, 40, 200);
    image.SetRGB(wxRect(8, 3, 4, 3), 0, 255, 0);
    image = WithPalette(image);
    // The colours as the palette holds them.
    const auto colour = [&](int x, int y) {
        // Takes the toolkit's coordinates, with row 0 at the top, and packs red lowest as
        // GetPixelColour does.
        return uint32_t(image.GetRed(x, y)) | uint32_t(image.GetGreen(x, y)) << 8 | uint32_t(image.GetBlue(x, y)) << 16;
    };
    // Pixel (11, 5) lies in the green block, so that block becomes the see-through part.
    image.SetMaskColour(image.GetRed(11, 5), image.GetGreen(11, 5), image.GetBlue(11, 5));
    wxMemoryOutputStream out;
    ASSERT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_GIF));
    std::vector<uint8_t> gif(out.GetSize());
    out.CopyTo(gif.data(), gif.size());
    utImage picture;
    bcdPictureResolution resolution;
    // Starts as a fault, so the check for None shows that a successful call sets it.
    bcdPictureFault fault = bcdPictureFault::DataDamaged;
    ASSERT_TRUE(bcdDecodePicture(gif.data(), gif.size(), picture, resolution, &fault));
    EXPECT_EQ(fault, bcdPictureFault::None);
    ASSERT_EQ(picture.GetWidth(), 12);
    ASSERT_EQ(picture.GetHeight(), 6);
    // Rows count from the bottom: the file's top left corner is row 5.
    EXPECT_EQ(picture.GetPixelColour(0, 5), colour(0, 0));
    EXPECT_EQ(picture.GetPixelColour(11, 5), colour(11, 0));
    EXPECT_NE(colour(0, 0), colour(11, 0));
    // Row 0 is the file's bottom row, 5. Columns 0 and 7 are ground there, 7 being the last before
    // the green block, and column 11 is inside it.
    EXPECT_FALSE(picture.IsTransparent(0, 0));
    EXPECT_TRUE(picture.IsTransparent(11, 0));
    EXPECT_FALSE(picture.IsTransparent(7, 0));
    // 0 stands for no resolution stated.
    EXPECT_EQ(resolution.dpiX, 0);

    const std::vector<uint8_t> damaged = GifWithCodeSize49();
    utImage none;
    EXPECT_FALSE(bcdDecodePicture(damaged.data(), damaged.size(), none, resolution, &fault));
    EXPECT_EQ(fault, bcdPictureFault::GifCodeSize);
    EXPECT_FALSE(none.IsValid());
    // Bytes that start no block after the colour table, then a frame of 30720 x 23040 the header
    // check never reached: the reader is not given it.
    const std::vector<uint8_t> hidden = {
        'G', 'I', 'F', '8', '7', 'a', 0x78, 0, 0x5a, 0, 0x80, 0, 0x42, 0x4d, 0xb6, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xff, 0xff, 0xff, 0x2c, 0, 0, 0x30, 0, 0, 0x78, 0, 0x5a, 0, 0, 0x31, 0x95, 0x0b, 0x30, 0x55, 0x7a, 0x6f, 0, 0x3b};
    // The colour table ends with byte 18, and byte 19 is 0, which opens no frame, extension or
    // trailer. The header check passes the file, so the refusal has to come from the decoding
    // step.
    ASSERT_TRUE(bcdIsPictureHeaderSound(hidden.data(), hidden.size()));
    EXPECT_FALSE(bcdDecodePicture(hidden.data(), hidden.size(), none, resolution, &fault));
    EXPECT_EQ(fault, bcdPictureFault::DataDamaged);
    // The same frame with a code size allowed but data that is no LZW stream: refused or decoded,
    // never more.
    std::vector<uint8_t> noise = damaged;
    // 8 is the largest code size GIF allows, so the header no longer gives a reason to refuse.
    noise[29] = 8;
    // The call before left DataDamaged here, which would let the check below pass without being
    // set again.
    fault = bcdPictureFault::None;
    if (!bcdDecodePicture(noise.data(), noise.size(), none, resolution, &fault)) {
        EXPECT_EQ(fault, bcdPictureFault::DataDamaged);
    }
}

// The header is checked before any decoder runs: a header cut short, a size of nothing or more
// pixels than the bytes could encode refuse the picture, for every kind the program reads.
TEST(PictureDecode, HeadersCutShortOrClaimingTooManyPixelsAreRefusedBeforeDecoding)
{
    using Bytes = std::vector<uint8_t>;
    auto encode = [](wxBitmapType type) {
        // Each kind is made from the same 40 x 20 picture; the last check of the test relies on
        // that width.
        wxImage image(40, 20);
        image.SetRGB(wxRect(0, 0, 40, 20), 90, 160, 30);
        if (type == wxBITMAP_TYPE_GIF)
            image = WithPalette(image);
        wxMemoryOutputStream out;
        EXPECT_TRUE(image.SaveFile(out, type)) << type;
        Bytes bytes(out.GetSize());
        out.CopyTo(bytes.data(), bytes.size());
        return bytes;
    };
    // Takes the bytes by value, so each case patches its own copy and the encoded files stay
    // whole. at() throws if an offset lies outside the file.
    auto put = [](Bytes b, size_t at, std::initializer_list<uint8_t> values) {
        for (uint8_t v : values)
            b.at(at++) = v;
        return b;
    };
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    // Returns the size of the buffer when nothing is found, which is why the results are compared
    // with the size before they serve as an index.
    auto find = [](const Bytes& b, std::initializer_list<uint8_t> what, size_t from = 0) {
        return static_cast<size_t>(std::search(b.begin() + static_cast<long>(from), b.end(), what.begin(), what.end()) -
                                   b.begin());
    };
    const Bytes png = encode(wxBITMAP_TYPE_PNG), jpeg = encode(wxBITMAP_TYPE_JPEG), tiff = encode(wxBITMAP_TYPE_TIFF),
                bmp = encode(wxBITMAP_TYPE_BMP), gif = encode(wxBITMAP_TYPE_GIF);
    // FF C0 opens the frame header of a baseline JPEG; height and width follow from its sixth byte
    // on.
    const size_t sof = find(jpeg, {0xFF, 0xC0});
    // The first frame follows the screen and its colour table.
    const size_t frame = find(gif, {0x2C, 0, 0, 0, 0}, 13 + ((gif[10] & 0x80) ? 3u << ((gif[10] & 7) + 1) : 0));
    ASSERT_LT(frame + 10, gif.size());
    // A frame may bring a colour table of its own between its 10 bytes and the code size. Flag
    // 0x80 says so, and the low three bits n give 3 x 2^(n+1) bytes: 3 << 8 = 768 for n = 7.
    // Without the flag the code size follows at once.
    const size_t codeSize = frame + 10 + ((gif[frame + 9] & 0x80) ? 3u << ((gif[frame + 9] & 7) + 1) : 0);
    ASSERT_LT(codeSize, gif.size());
    ASSERT_GE(gif[codeSize], 2);
    ASSERT_LT(sof, jpeg.size());
    // The TIFF's first directory and its ImageWidth entry (the toolkit writes little-endian files).
    ASSERT_EQ(tiff[0], 'I');
    // Bytes 4 to 7 hold the directory's offset, lowest byte first: 08 00 00 00 is 8.
    const size_t directory = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | size_t{tiff[7]} << 24;
    size_t widthEntry = 0;
    // The directory starts with a two-byte count, then come entries of 12 bytes. ImageWidth is tag
    // 256, stored as 0, 1; the search ends at the first match, and 0 means not found.
    for (size_t e = directory + 2; e + 12 <= tiff.size() && !widthEntry; e += 12)
        if (tiff[e] == 0 && tiff[e + 1] == 1)
            widthEntry = e;
    ASSERT_NE(widthEntry, 0u);
    // Type 3 is a 16-bit value and type 4 a 32-bit one. The width of 16,777,216 used below needs
    // 32 bits, so that case also patches the type when it is not 4 already.
    const uint16_t widthType = static_cast<uint16_t>(tiff[widthEntry + 2]);

    const struct {
        const char* what;
        Bytes bytes;
        // The expected answer of both the header check and the decoder. The patched numbers follow
        // each format's byte order: PNG and JPEG put the high byte first, so 60000 is EA 60, while
        // BMP, GIF and this TIFF put the low byte first, so it is 60 EA. In the BMP, D8 FF FF FF
        // is a width of -40.
        bool sound;
    } cases[] = {
        {"png", png, true},
        {"jpeg", jpeg, true},
        {"tiff", tiff, true},
        {"bmp", bmp, true},
        {"gif", gif, true},
        {"png cut inside its header", cut(png, 20), false},
        {"png 60000 x 60000", put(png, 16, {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60}), false},
        {"png of no width", put(png, 16, {0, 0, 0, 0}), false},
        {"jpeg cut before its frame", cut(jpeg, sof), false},
        {"jpeg cut inside its frame", cut(jpeg, sof + 6), false},
        {"jpeg 65535 x 65535", put(jpeg, sof + 5, {0xFF, 0xFF, 0xFF, 0xFF}), false},
        {"jpeg of no height", put(jpeg, sof + 5, {0, 0}), false},
        {"jpeg with a broken segment", put(jpeg, 2, {0x12, 0x34}), false},
        {"tiff cut before its directory", cut(tiff, directory), false},
        {"tiff cut inside its directory", cut(tiff, widthEntry + 6), false},
        {"tiff 16 million wide", widthType == 4 ? put(tiff, widthEntry + 8, {0, 0, 0, 1})
                                                : put(put(tiff, widthEntry + 2, {4, 0}), widthEntry + 8, {0, 0, 0, 1}),
         false},
        {"tiff of no width", put(tiff, widthEntry + 8, {0, 0, 0, 0}), false},
        {"tiff whose directory lies past the end", put(tiff, 4, {0xF0, 0xFF, 0xFF, 0x7F}), false},
        {"bmp cut inside its header", cut(bmp, 24), false},
        {"bmp 60000 x 60000", put(bmp, 18, {0x60, 0xEA, 0, 0, 0x60, 0xEA, 0, 0}), false},
        {"bmp of negative width", put(bmp, 18, {0xD8, 0xFF, 0xFF, 0xFF}), false},
        {"gif cut inside its screen", cut(gif, 9), false},
        {"gif screen 65535 x 65535", put(gif, 6, {0xFF, 0xFF, 0xFF, 0xFF}), false},
        {"gif frame 65535 x 65535", put(gif, frame + 5, {0xFF, 0xFF, 0xFF, 0xFF}), false},
        {"gif of code size 49", put(gif, codeSize, {49}), false},
        {"gif of code size 12", put(gif, codeSize, {12}), false},
        {"gif of code size 1", put(gif, codeSize, {1}), false},
        {"gif cut before its code size", cut(gif, codeSize), false},
        {"another kind", Bytes{'P', '6', '\n', '4', '0', ' ', '2', '0', '\n', '2', '5', '5', '\n'}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bcdIsPictureHeaderSound(c.bytes.data(), c.bytes.size()), c.sound);
        utImage picture;
        bcdPictureResolution resolution;
        // The decoder has to agree with the header check in every case, so a sound header here
        // also means a picture that decodes.
        EXPECT_EQ(bcdDecodePicture(c.bytes.data(), c.bytes.size(), picture, resolution), c.sound);
        // A refused file must leave the picture invalid, which counts as width 0 here.
        EXPECT_EQ(picture.IsValid() ? picture.GetWidth() : 0, c.sound ? 40 : 0);
    }
}

}  // namespace
