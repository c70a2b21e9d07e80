#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"
#include "view3d/b3dPictureRules.h"
#include "view3d/windows/b3dPictureWriter.h"
#include "view3d/windows/b3dViewPrintout.h"

namespace {

// A picture with a plain (180, 180, 255) background and a block of two other colours, or a
// gradient of far more than 256 colours.
b3dCapturedImage MakePicture(int width, int height, bool gradient)
{
    b3dCapturedImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgb[(static_cast<size_t>(y) * width + x) * 3];
            if (gradient) {
                p[0] = static_cast<uint8_t>(x * 255 / width);
                p[1] = static_cast<uint8_t>(y * 255 / height);
                p[2] = static_cast<uint8_t>((x + y) & 0xFF);
            } else if (x >= width / 4 && x < width / 2 && y >= height / 4 && y < height / 2) {
                p[0] = 200, p[1] = y % 2 ? 50 : 60, p[2] = 20;
            } else {
                p[0] = 180, p[1] = 180, p[2] = 255;
            }
        }
    return image;
}

// The chunks of a PNG file by name (the first of each).
std::string PngChunk(const std::vector<uint8_t>& png, const char* name)
{
    size_t at = 8;
    while (at + 8 <= png.size()) {
        const uint32_t length = png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], name, 4) == 0)
            return std::string(png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    return {};
}

wxImage Decode(const std::vector<uint8_t>& bytes, wxBitmapType type)
{
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage image;
    image.LoadFile(stream, type);
    return image;
}

TEST(b3dPictureWriter, APlainBackgroundPngIsAPaletteWithTheBackgroundTransparentAtZero)
{
    const b3dCapturedImage picture = MakePicture(40, 30, false);
    b3dPictureOptions plain{true, 0xFFB4B4};
    std::vector<uint8_t> png;
    std::wstring reason;
    ASSERT_TRUE(b3dEncodePicture(picture, b3dImagePNG, plain, png, reason));
    const std::string header = PngChunk(png, "IHDR");
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(header[9], 3);  // palette colour type
    const std::string palette = PngChunk(png, "PLTE");
    ASSERT_EQ(palette.size(), 9u);  // the background and the block's two colours
    EXPECT_EQ(palette.substr(0, 3), std::string("\xB4\xB4\xFF", 3));
    EXPECT_EQ(PngChunk(png, "tRNS"), std::string(1, '\0'));
    // Read back: transparent where the background was, the block opaque and exact.
    const wxImage back = Decode(png, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(back.IsOk());
    EXPECT_EQ(back.GetWidth(), 40);
    EXPECT_TRUE(back.HasAlpha() || back.HasMask());
    if (back.HasAlpha()) {
        EXPECT_EQ(back.GetAlpha(0, 0), 0);
        EXPECT_EQ(back.GetAlpha(12, 9), 255);
    }
    EXPECT_EQ(back.GetGreen(12, 9), 50);

    // The shaded background is opaque truecolour.
    std::vector<uint8_t> shaded;
    ASSERT_TRUE(b3dEncodePicture(picture, b3dImagePNG, b3dPictureOptions{false, 0xFFB4B4}, shaded, reason));
    EXPECT_EQ(PngChunk(shaded, "IHDR")[9], 2);
    EXPECT_TRUE(PngChunk(shaded, "tRNS").empty());
    // More colours than a palette holds: truecolour with the background as its transparent colour.
    std::vector<uint8_t> many;
    b3dCapturedImage gradient = MakePicture(64, 64, true);
    std::memcpy(gradient.rgb.data(), "\xB4\xB4\xFF", 3);
    ASSERT_TRUE(b3dEncodePicture(gradient, b3dImagePNG, plain, many, reason));
    EXPECT_EQ(PngChunk(many, "IHDR")[9], 2);
    EXPECT_EQ(PngChunk(many, "tRNS"), std::string("\0\xB4\0\xB4\0\xFF", 6));
}

TEST(b3dPictureWriter, AGifHasAtMost256ColoursAndABmpIsExact)
{
    // A gradient on the left, one colour no palette entry may hold exactly on the right.
    b3dCapturedImage gradient = MakePicture(120, 90, true);
    for (int y = 0; y < 90; ++y)
        for (int x = 60; x < 120; ++x)
            std::memcpy(&gradient.rgb[(y * 120 + x) * 3], "\x7B\x4D\xC9", 3);
    std::vector<uint8_t> gif;
    std::wstring reason;
    ASSERT_TRUE(b3dEncodePicture(gradient, b3dImageGIF, {}, gif, reason)) << std::string(reason.begin(), reason.end());
    ASSERT_GT(gif.size(), 13u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 3), "GIF");
    const wxImage fromGif = Decode(gif, wxBITMAP_TYPE_GIF);
    ASSERT_TRUE(fromGif.IsOk());
    EXPECT_EQ(fromGif.GetWidth(), 120);
    EXPECT_EQ(fromGif.GetHeight(), 90);
    ASSERT_TRUE(fromGif.HasPalette());
    EXPECT_LE(fromGif.GetPalette().GetColoursCount(), 256);
    // No error diffusion: every pixel of one colour takes the same entry.
    for (int y = 0; y < 90; y += 7)
        for (int x = 60; x < 120; x += 5)
            ASSERT_TRUE(fromGif.GetRed(x, y) == fromGif.GetRed(60, 0) && fromGif.GetGreen(x, y) == fromGif.GetGreen(60, 0) &&
                        fromGif.GetBlue(x, y) == fromGif.GetBlue(60, 0)) << x << "," << y;

    std::vector<uint8_t> bmp;
    ASSERT_TRUE(b3dEncodePicture(gradient, b3dImageBMP, {}, bmp, reason));
    const wxImage fromBmp = Decode(bmp, wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(fromBmp.IsOk());
    ASSERT_EQ(fromBmp.GetWidth(), 120);
    EXPECT_EQ(std::memcmp(fromBmp.GetData(), gradient.rgb.data(), gradient.rgb.size()), 0);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(b3dEncodePicture(gradient, b3dImageJPEG, {}, jpeg, reason));
    EXPECT_EQ(Decode(jpeg, wxBITMAP_TYPE_JPEG).GetHeight(), 90);
    EXPECT_FALSE(b3dEncodePicture(b3dCapturedImage{}, b3dImagePNG, {}, jpeg, reason));
}

TEST(b3dPictureWriter, AFailedWriteLeavesNothingAndSaysWhy)
{
    utTempFolder folder;
    const b3dCapturedImage picture = MakePicture(8, 8, false);
    std::wstring reason;
    // A folder that is a file: nothing can be written below it.
    const std::filesystem::path file = folder.Path() / "file";
    std::ofstream(file) << "x";
    EXPECT_FALSE(b3dWritePicture(picture, utWidePath(file / "x.png"), b3dImagePNG, {}, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(b3dWritePicture(picture, utWidePath(folder.Path() / "missing" / "x.bmp"), b3dImageBMP, {}, reason));
    // Written whole under a name with characters outside ASCII, and nothing else beside it.
    const std::wstring good = folder.WPath() + L"/R\u00e9sum\u00e9 \u00fcber.bmp";
    ASSERT_TRUE(b3dWritePicture(picture, good, b3dImageBMP, {}, reason));
    EXPECT_TRUE(wxImage(wxString::FromUTF8(utNativePath(good)), wxBITMAP_TYPE_BMP).IsOk());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

// The printout on a memory page of the given device size whose page counts 1000 x 1400 pixels.
class PrintoutTest : public ::testing::Test {
protected:
    wxImage PrintOn(const b3dCapturedImage& picture, int deviceWidth, int deviceHeight)
    {
        wxBitmap page(deviceWidth, deviceHeight, 24);
        wxMemoryDC dc(page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        auto shared = std::make_shared<b3dCapturedImage>(picture);
        b3dViewPrintout printout(shared);
        printout.SetDC(&dc);
        printout.SetPageSizePixels(1000, 1400);
        printout.SetPaperRectPixels(wxRect(0, 0, 1000, 1400));
        printout.SetPPIScreen(100, 100);
        printout.SetPPIPrinter(100, 100);
        drawn = printout.DrawPicture();
        dc.SelectObject(wxNullBitmap);
        return page.ConvertToImage();
    }
    bool drawn = false;
};

TEST_F(PrintoutTest, APictureIsPlacedThroughTheSameMappingOnAnyPage)
{
    const b3dCapturedImage wide = MakePicture(200, 100, false);  // drawn 1000 x 500 at (0, 450)
    auto isPicture = [](const wxImage& page, int x, int y) { return page.GetRed(x, y) == 180; };
    // The full page, and one drawn at half the size (a preview), which shows it at half the
    // position too.
    for (int shrink : {1, 2}) {
        const wxImage page = PrintOn(wide, 1000 / shrink, 1400 / shrink);
        ASSERT_TRUE(drawn);
        EXPECT_FALSE(isPicture(page, 500 / shrink, 445 / shrink)) << shrink;
        EXPECT_TRUE(isPicture(page, 5 / shrink, 455 / shrink)) << shrink;
        EXPECT_TRUE(isPicture(page, 995 / shrink, 944 / shrink)) << shrink;
        EXPECT_FALSE(isPicture(page, 500 / shrink, 955 / shrink)) << shrink;
    }
    // A picture with no pixels draws nothing.
    const wxImage none = PrintOn(b3dCapturedImage{}, 100, 140);
    EXPECT_FALSE(drawn);
}

}  // namespace
