/*
 * Tables of cases for the rules behind saving and printing a picture: image type from a path, the
 * name kept after a save dialog, the filter's entries and the placement on a page. The functions
 * take plain values, so no view is needed.
 */
#include <gtest/gtest.h>
#include <array>
#include <cwchar>

#include "view3d/b3dPictureRules.h"

namespace {

// The last extension of the last path component decides, so a dot in a folder name does not count.
TEST(b3dPictureRules, TheTypeComesFromTheExtensionWhateverItsCase)
{
    const struct {
        const wchar_t* path;
        int type;
    } cases[] = {
        {L"/tmp/x.PNG", b3dImagePNG}, {L"x.png", b3dImagePNG},  {L"a.b/x.Bmp", b3dImageBMP},
        {L"x.jpg", b3dImageJPEG},     {L"x.GIF", b3dImageGIF},  {L"x.tga", b3dImageNone},
        {L"x.jpeg", b3dImageNone},    {L"x", b3dImageNone},     {L"pictures.png/x", b3dImageNone},
        {L"x.png.txt", b3dImageNone}, {L"", b3dImageNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b3dImageTypeFromPath(c.path), c.type) << std::string(c.path, c.path + wcslen(c.path));
}

// The added extension is dropped only if a known image type stands before it and the added one is
// itself known: "my.notes.bmp" and "x.png.tga" stay whole.
TEST(b3dPictureRules, AnExtensionTypedOverTheProposedNameIsTheOneKept)
{
    const struct {
        const wchar_t *returned, *meant;
    } cases[] = {
        {L"/p/pic3d.png.bmp", L"/p/pic3d.png"}, {L"/p/pic3d.JPG.png", L"/p/pic3d.JPG"},
        {L"/p/pic3d.bmp", L"/p/pic3d.bmp"},     {L"/p/my.notes.bmp", L"/p/my.notes.bmp"},
        {L"/p.png/x.bmp", L"/p.png/x.bmp"},     {L"/p/x.png.tga", L"/p/x.png.tga"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b3dTypedImagePath(c.returned), c.meant);
    EXPECT_EQ(b3dFilterEntryOfType(b3dImagePNG), 3);
    EXPECT_EQ(b3dDefaultImageExtension(b3dFilterEntryOfType(b3dImageGIF)), L"gif");
}

TEST(b3dPictureRules, TheFilterListsTheFourTypesWithTheirDefaultExtensions)
{
    // Four entries in the filter's order: BMP, JPEG, PNG, GIF.
    const std::wstring filter = b3dImageSaveFilter();
    EXPECT_LT(filter.find(L"*.bmp"), filter.find(L"*.jpg"));
    EXPECT_LT(filter.find(L"*.jpg"), filter.find(L"*.png"));
    EXPECT_LT(filter.find(L"*.png"), filter.find(L"*.gif"));
    // Entries count from 1, so 0 and 5 lie just outside the four types and give an empty
    // extension.
    const std::wstring extensions[] = {L"", L"bmp", L"jpg", L"png", L"gif", L""};
    for (int entry = 0; entry <= 5; ++entry)
        EXPECT_EQ(b3dDefaultImageExtension(entry), extensions[entry]) << entry;
}

TEST(b3dPictureRules, APictureFillsThePageOneWayAndIsCentredTheOther)
{
    const struct {
        int iw, ih, pw, ph;
        b3dPagePlacement at;
    } cases[] = {
        {2000, 1000, 1000, 1400, {0, 450, 1000, 500}},   // wider than the page
        {500, 1000, 1000, 1400, {150, 0, 700, 1400}},    // taller
        {100, 140, 1000, 1400, {0, 0, 1000, 1400}},      // the page's own shape
        {300, 200, 1001, 1000, {0, 166, 1001, 667}},     // sizes truncated
    };
    // For 300 x 200 on 1001 x 1000 the width fills the page, the height is 1001 x 200 / 300 = 667
    // and y is (1000 - 667) / 2 = 166, fractions dropped.
    for (const auto& c : cases) {
        b3dPagePlacement at;
        ASSERT_TRUE(b3dFitPictureToPage(c.iw, c.ih, c.pw, c.ph, at)) << c.iw << "x" << c.ih;
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
        EXPECT_EQ(at.width, c.at.width);
        EXPECT_EQ(at.height, c.at.height);
    }
    // Sizes of zero or less are refused, and so is a picture that would vanish: 100000 x 1 on a
    // width of 10 has a height of 0.
    b3dPagePlacement at;
    for (auto [iw, ih, pw, ph] : {std::array{0, 10, 10, 10}, std::array{10, -1, 10, 10}, std::array{10, 10, 0, 10},
                                  std::array{10, 10, 10, -5}, std::array{100000, 1, 10, 10}})
        EXPECT_FALSE(b3dFitPictureToPage(iw, ih, pw, ph, at)) << iw << "x" << ih << " on " << pw << "x" << ph;
}

}  // namespace
