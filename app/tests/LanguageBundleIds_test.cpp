// What the shell needs of the shipped English bundle: it passes its integrity test, and every
// string the shell names is there with the placeholders the code fills in.
#include <gtest/gtest.h>
#include <wx/image.h>

#include "util/controls/utLanguageBundle.h"
#include "util/utResourceLibrary.h"
#include "util/utStringTable.h"

TEST(ShippedBundle, PassesItsIntegrityTestAndHoldsTheShellsIds)
{
    const std::wstring path = wxString(ZENTU_LANGUAGE_DIR "/ENU/Resources_ENU.zres").ToStdWstring();
    EXPECT_EQ(utVerifyResourceLibrary(path, utResourceLibraryMarker(), utResourceLibraryFiller()), 0);
    auto bundle = utLanguageBundle::Open(path);
    ASSERT_TRUE(bundle);

    std::vector<unsigned> ids = {125, 126, 152, 635, 716, 717, 718, 728, 737, 738, 739, 760, 762, 905, 906, 1025};
    for (unsigned id = 729; id <= 757; ++id) {
        if (id < 737 || id > 739)
            ids.push_back(id);
    }
    for (unsigned id : ids) {
        std::wstring text;
        EXPECT_TRUE(bundle->Find(id, text) && !text.empty()) << id;
        if (id != 152) {
            EXPECT_EQ(utFormatConversions(text), "") << id;
        }
    }
    struct Format {
        unsigned id;
        const char* conversions;
    };
    for (Format f : {Format{152, "%ls"}, Format{789, "%ls"}}) {
        std::wstring text;
        ASSERT_TRUE(bundle->Find(f.id, text)) << f.id;
        EXPECT_EQ(utFormatConversions(text), f.conversions) << f.id;
    }
    wxImage icon;
    EXPECT_TRUE(bundle->LoadPicture(928, icon));
    EXPECT_TRUE(icon.HasAlpha());
}
