/*
 * Tests the desktop image loader and display source mostly through the classes that use them,
 * b3dTextureImage and b3dScreenLayout. The fixture installs both services before each test,
 * removes them afterwards, and provides a scratch folder for the picture files.
 */
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/image.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "view3d/b3dDisplaySource.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dImageLoader.h"
#include "view3d/b3dScreenLayout.h"
#include "geometry/b3dTextureImage.h"
#include "view3d/windows/b3dDesktopServices.h"
#include "util/utFilePaths.h"

namespace {

class DesktopServicesTest : public ::testing::Test {
protected:
    DesktopServicesTest() { b3dInstallDesktopServices(scene); }
    ~DesktopServicesTest() override
    {
        // Runs while the scene member still exists. The last test has already uninstalled by then,
        // so a second call has to be harmless.
        b3dUninstallDesktopServices(scene);
        std::filesystem::remove_all(folder);
    }
    b3dDrawableList scene;
    const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / "b3dDesktopServices_test";
        std::filesystem::create_directories(f);
        return f;
    }();
};

TEST_F(DesktopServicesTest, TexturesLoadFromTheCommonPictureFormats)
{
    // Three pixels wide, two high: red, green, blue over white, black, grey.
    wxImage picture(3, 2);
    const unsigned char rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
    // Column i % 3, row i / 3: i = 4 is the black pixel at column 1 of the lower row.
    for (int i = 0; i < 6; ++i)
        picture.SetRGB(i % 3, i / 3, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    struct Format {
        const char* extension;
        wxBitmapType type;
    };
    for (const Format f : {Format{"png", wxBITMAP_TYPE_PNG}, Format{"bmp", wxBITMAP_TYPE_BMP},
                           Format{"tif", wxBITMAP_TYPE_TIF}}) {
        // The name says nothing: the contents tell the format.
        const std::wstring path = utWidePath(folder / (std::string("picture-") + f.extension + ".dat"));
        ASSERT_TRUE(picture.SaveFile(wxString(path), f.type)) << f.extension;
        b3dTextureImage texture(path, L"Test");
        ASSERT_TRUE(texture.HasImage()) << f.extension;
        EXPECT_EQ(texture.GetImageWidth(), 3);
        EXPECT_EQ(texture.GetImageHeight(), 2);
        // Texture rows count from the bottom and red is the low byte. The picture's top row is
        // therefore y = 1, its blue pixel reads 0xFF0000, and the grey at the lower right is at
        // (2, 0).
        EXPECT_EQ(texture.GetImagePixel(0, 1), 0x0000FFu) << f.extension;  // top-left, red
        EXPECT_EQ(texture.GetImagePixel(2, 1), 0xFF0000u) << f.extension;
        EXPECT_EQ(texture.GetImagePixel(2, 0), 0x808080u) << f.extension;
    }
    const std::wstring jpeg = utWidePath(folder / "picture.jpg");
    wxImage big = picture.Scale(30, 20);
    ASSERT_TRUE(big.SaveFile(wxString(jpeg), wxBITMAP_TYPE_JPEG));
    b3dTextureImage texture(jpeg, L"Test");
    // JPEG is lossy, so the size is compared and not the pixels.
    EXPECT_EQ(texture.GetImageWidth(), 30);

    const std::filesystem::path text = folder / "notes.png";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader opens it.
    std::ofstream(text) << "not a picture";
    EXPECT_FALSE(b3dTextureImage(utWidePath(text), L"Test").HasImage());
    // A GIF whose frame gives an LZW code size of 49 (GIF allows 2 to 8) is refused, not decoded.
    std::string gif = "GIF87a";
    // Screen 120 x 90 in little-endian pairs, then a flag for a two-colour table, black and white.
    // The braces keep the zero bytes, at which a string literal would end.
    gif += std::string{120, 0, 90, 0, char(0x80), 0, 0, 0, 0, 0, char(255), char(255), char(255)};
    // The image descriptor, the code size 49, then one data block of 149 bytes preceded by its
    // length.
    gif += std::string{0x2C, 0, 0, 0, 0, 120, 0, 90, 0, 0, 49, char(149)} + std::string(149, char(0xA5));
    // The empty block and the trailer complete the file, so it is not refused for being cut short.
    gif += std::string{0, 0x3B};
    const std::filesystem::path damaged = folder / "damaged.gif";
    std::ofstream(damaged, std::ios::binary) << gif;
    EXPECT_FALSE(b3dTextureImage(utWidePath(damaged), L"Test").HasImage());
}

TEST_F(DesktopServicesTest, TheMonitorsAreTheToolkitsDisplays)
{
    b3dScreenLayout layout;
    layout.Refresh();
    ASSERT_EQ(layout.GetCount(), static_cast<int>(wxDisplay::GetCount()));
    ASSERT_GE(layout.GetCount(), 1);
    const wxRect first = wxDisplay(0u).GetGeometry();
    // GetRight and GetBottom name the last pixel inside, while b3dRect holds the edge just past
    // it: a display 1920 wide at 0 gives 1919 + 1.
    EXPECT_EQ(layout.GetMonitors()[0], (b3dRect{first.x, first.y, first.GetRight() + 1, first.GetBottom() + 1}));
    b3dScreenLayout again;
    again.Refresh();
    EXPECT_TRUE(again.IsSameLayout(layout));
}

TEST_F(DesktopServicesTest, UninstallingLeavesNoLoaderOrDisplays)
{
    EXPECT_EQ(b3dGetImageLoader(), &b3dDesktopImageLoader());
    EXPECT_EQ(b3dGetDisplaySource(), &b3dDesktopDisplaySource());
    b3dUninstallDesktopServices(scene);
    EXPECT_EQ(b3dGetImageLoader(), nullptr);
    EXPECT_EQ(b3dGetDisplaySource(), nullptr);
}

}  // namespace
