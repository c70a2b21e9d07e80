/*
 * Loads real option libraries built for the tests and checks what the wrapper answers for options
 * and pictures. One library is complete, the other lacks some exports, and a lookup that cannot be
 * met gives the caller's default or false. The last test covers Load itself, whose first outcome,
 * good or bad, stands for the life of the object.
 */
#include "app/BramlexProductOptions.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

TEST(BramlexProductOptions, TheBuiltLibraryAnswersQuickEngraveAndHoldsThePictures)
{
    BramlexProductOptions options;
    ASSERT_TRUE(options.Load(wxString(ZENTU_OPTION_LIBRARY).ToStdWstring()));
    EXPECT_TRUE(options.GetOptionBool(L"QuickEngrave", false));
    // The unknown name is asked with both defaults, which shows that the answer is the caller's
    // own value and not a fixed one.
    EXPECT_FALSE(options.GetOptionBool(L"NoSuchOption", false));
    EXPECT_TRUE(options.GetOptionBool(L"NoSuchOption", true));
    EXPECT_TRUE(options.GetOptionBool(L"", true));
    EXPECT_TRUE(options.HasGetOptionInt());
    EXPECT_TRUE(options.HasGetOptionString());
    struct Picture {
        unsigned id;
        bool alpha;
    };
    for (Picture picture : {Picture{271, false}, Picture{263, false}, Picture{223, true}, Picture{259, true}}) {
        std::string png;
        ASSERT_TRUE(options.GetPicture(picture.id, png)) << picture.id;
        // The stream reads from the string's buffer without copying it, so png must stay unchanged
        // until the image is loaded.
        wxMemoryInputStream in(png.data(), png.size());
        wxImage image;
        ASSERT_TRUE(image.LoadFile(in, wxBITMAP_TYPE_PNG)) << picture.id;
        EXPECT_EQ(image.HasAlpha(), picture.alpha) << picture.id;
    }
    std::string none;
    EXPECT_FALSE(options.GetPicture(150, none));
}

TEST(BramlexProductOptions, MissingExportsAnswerTheirDefaults)
{
    BramlexProductOptions options;
    // A library without all the exports still loads; each missing one is noticed when it is asked
    // for.
    ASSERT_TRUE(options.Load(wxString(ZENTU_PARTIAL_OPTION_LIBRARY).ToStdWstring()));
    EXPECT_FALSE(options.GetOptionBool(L"QuickEngrave", false));
    EXPECT_TRUE(options.HasGetOptionInt());
    EXPECT_FALSE(options.HasGetOptionString());
    std::string png;
    EXPECT_FALSE(options.GetPicture(271, png));
}

TEST(BramlexProductOptions, LoadsOnceAndOnlyByAbsolutePath)
{
    BramlexProductOptions relative;
    EXPECT_FALSE(relative.Load(L"Common/libZentuRes.so"));
    BramlexProductOptions missing;
    EXPECT_FALSE(missing.Load(L"/nonexistent/libZentuRes.so"));
    // The second request answers the state of the first.
    EXPECT_FALSE(missing.Load(wxString(ZENTU_OPTION_LIBRARY).ToStdWstring()));
    // The good path given second was not loaded, so the option still answers its default.
    EXPECT_FALSE(missing.GetOptionBool(L"QuickEngrave", false));

    BramlexProductOptions loaded;
    ASSERT_TRUE(loaded.Load(wxString(ZENTU_OPTION_LIBRARY).ToStdWstring()));
    // The remembered state works the other way too: a bad path after a good load still answers
    // true.
    EXPECT_TRUE(loaded.Load(L"/nonexistent/libZentuRes.so"));
}
